// Which Wine prefix is the product's: the registry that the reader's HKEY_CURRENT_USER is.
#pragma once

#include <string>
#include <vector>

#include <CurrentUserRegistry.h>

namespace tallyvane::prefix {

struct ProductRegistry {
    CurrentUserRegistry registry;
    // WINEPREFIX named none, so the prefixes were searched for the product's key ...
    bool searched = false;
    // ... and one of them holds it (the one in `registry`).
    bool found = false;
    // Where the search looked, as a person reads it (see DescribePrefixPlaces).
    std::vector<std::string> places;
};

// Chosen afresh on every call: $WINEPREFIX/user.reg when WINEPREFIX is set and not empty, as
// for Wine itself. Otherwise the prefix, among ~/.wine and those of the Wine front-ends, whose
// user.reg holds the product's license key written last; ~/.wine/user.reg when none holds it.
// Thread-safe.
ProductRegistry FindProductRegistry();

// From now on HKEY_CURRENT_USER is the registry that FindProductRegistry gives at each call.
void UseProductRegistry();

}  // namespace tallyvane::prefix
