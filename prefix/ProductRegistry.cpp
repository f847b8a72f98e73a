/*
 * Chooses the registry file that stands for the current user: from the environment when that names
 * a prefix, otherwise by a search. UseProductRegistry installs LocateProductRegistry as the
 * locator, which runs FindProductRegistry and passes on only its registry part.
 */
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
    std::optional<std::string> found;
    {
        // One search for the process: it remembers what unchanged files held.
        static std::mutex mutex;
        static PrefixSearch search(kLicenseKey);
        // Held over Find and the reads of its results, since another thread's Find would replace
        // them.
        const std::lock_guard lock(mutex);
        // Without a home directory there is nothing to search; `searched` stays true and the
        // default file below is used.
        if (!home.empty()) {
            found = search.Find(home);
            chosen.registry.folders = search.FoldersOfLastFind();
            chosen.unreadable = search.UnreadableOfLastFind();
        }
    }
    if (found) {
        chosen.found = true;
        chosen.registry.file = *std::move(found);
    } else {
        // Wine's default prefix; its own folder is watched by RegNotifyChangeKeyValue, beside the
        // places searched.
        chosen.registry.file = WineCurrentUserRegistry().file;
    }
    return chosen;
}

std::vector<std::string> DescribeSearchedPlaces() {
    return DescribePrefixPlaces(HomeDirectory(), WellKnownPrefixPlaces());
}

void UseProductRegistry() { SetCurrentUserRegistryLocator(&LocateProductRegistry); }

}  // namespace tallyvane::prefix
