#include <cstdlib>
#include <mutex>
#include <optional>

#include <LicenseKey.h>
#include <ProductRegistry.h>

#include "PrefixSearch.h"
#include "WinePrefixPlaces.h"

namespace tallyvane::prefix {

namespace {

CurrentUserRegistry LocateProductRegistry() { return FindProductRegistry().registry; }

}  // namespace

ProductRegistry FindProductRegistry() {
    ProductRegistry chosen;
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) {
        chosen.registry = WineCurrentUserRegistry();
        return chosen;
    }
    const std::string home = HomeDirectory();
    chosen.searched = true;
    chosen.places = DescribePrefixPlaces(home, WellKnownPrefixPlaces());
    std::optional<std::string> found;
    {
        // One search for the process: it remembers what unchanged files held.
        static std::mutex mutex;
        static PrefixSearch search(kLicenseKey);
        const std::lock_guard lock(mutex);
        if (!home.empty()) found = search.Find(home);
        chosen.registry.folders = search.FoldersOfLastFind();
    }
    if (found) {
        chosen.found = true;
        chosen.registry.file = *std::move(found);
    } else {
        // Wine's default prefix, watched along with the places searched.
        const CurrentUserRegistry fallback = WineCurrentUserRegistry();
        chosen.registry.file = fallback.file;
        chosen.registry.folders.insert(chosen.registry.folders.end(), fallback.folders.begin(),
                                       fallback.folders.end());
    }
    return chosen;
}

void UseProductRegistry() { SetCurrentUserRegistryLocator(&LocateProductRegistry); }

}  // namespace tallyvane::prefix
