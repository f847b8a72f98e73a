// Which file stands for HKEY_CURRENT_USER: the per-user registry of a Wine prefix. The
// registry functions are told which one, as Wine is told by WINEPREFIX.
#pragma once

#include <string>
#include <vector>

namespace tallyvane {

struct CurrentUserRegistry {
    std::string file;  // the user.reg that HKEY_CURRENT_USER reads
    // Folders, besides the file's own, in which a change can change what HKEY_CURRENT_USER
    // reads: those whose contents the choice of the file depends on.
    std::vector<std::string> folders;
};

// Asked afresh by every registry call that reads or watches HKEY_CURRENT_USER.
using CurrentUserRegistryLocator = CurrentUserRegistry (*)();

// Replaces the locator; nullptr restores Wine's own rule. Safe to call from any thread.
void SetCurrentUserRegistryLocator(CurrentUserRegistryLocator locator);

// What the locator gives now.
CurrentUserRegistry LocateCurrentUserRegistry();

// Wine's own rule: $WINEPREFIX/user.reg when WINEPREFIX is set and not empty, else
// ~/.wine/user.reg.
CurrentUserRegistry WineCurrentUserRegistry();

// $HOME, or the user database's home when HOME is unset or empty; "" when neither is known.
std::string HomeDirectory();

}  // namespace tallyvane
