// Which Wine prefix is the product's: the registry that the reader's HKEY_CURRENT_USER is.
#pragma once

#include <string>
#include <vector>

#include <CurrentUserRegistry.h>

namespace tallyvane::prefix {

// A candidate user.reg that is there but could not be read as a registry.
struct UnreadableUserReg {
    std::string path;
    std::string reason;  // in the system's words where it has them
};

struct ProductRegistry {
    CurrentUserRegistry registry;
    // WINEPREFIX named none, so the prefixes were searched for the product's key ...
    bool searched = false;
    // ... and one of them holds it (the one in `registry`).
    bool found = false;
    // The candidates that the search could not read, in the order found.
    std::vector<UnreadableUserReg> unreadable;
};

// Chosen afresh on every call: $WINEPREFIX/user.reg when WINEPREFIX is set and not empty, as
// for Wine itself. Otherwise the prefix, among ~/.wine and those of the Wine front-ends, whose
// user.reg holds the product's license key written last; ~/.wine/user.reg when none holds it.
// Thread-safe.
ProductRegistry FindProductRegistry();

// Where the search looks, as a person reads it, one line per place under the home directory:
// "HOME/.wine", "HOME/.cxoffice/*", "HOME/.config/lutris/games/*.yml".
std::vector<std::string> DescribeSearchedPlaces();

// From now on HKEY_CURRENT_USER is the registry that FindProductRegistry gives at each call.
// The application calls it once, at start-up.
void UseProductRegistry();

}  // namespace tallyvane::prefix
