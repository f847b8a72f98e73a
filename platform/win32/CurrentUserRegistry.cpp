#include <atomic>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <CurrentUserRegistry.h>

namespace tallyvane {

namespace {

std::atomic<CurrentUserRegistryLocator> g_locator{nullptr};

CurrentUserRegistry InPrefix(const std::string& prefix) { return {prefix + "/user.reg", {}}; }

}  // namespace

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

CurrentUserRegistry WineCurrentUserRegistry() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) return InPrefix(prefix);
    return InPrefix(HomeDirectory() + "/.wine");
}

void SetCurrentUserRegistryLocator(CurrentUserRegistryLocator locator) { g_locator = locator; }

CurrentUserRegistry LocateCurrentUserRegistry() {
    const CurrentUserRegistryLocator locator = g_locator;
    return locator ? locator() : WineCurrentUserRegistry();
}

}  // namespace tallyvane
