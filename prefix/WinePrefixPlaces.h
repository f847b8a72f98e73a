// Where Wine and its front-ends keep prefixes under a home directory.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::prefix {

enum class PlaceKind {
    Prefix,          // the directory is a prefix
    PrefixPerEntry,  // each directory in it is a prefix, or holds one at `inside`
    LutrisGames,     // each *.yml in it is a Lutris game whose `game: prefix:` names one
};

struct PrefixPlace {
    std::string_view underHome;  // relative to the home directory
    PlaceKind kind;
    std::string_view inside = {};
};

// In the order that breaks ties between equally new keys.
std::span<const PrefixPlace> WellKnownPrefixPlaces();

// The places as a person reads them, one per place, under `home`: "HOME/.wine",
// "HOME/.cxoffice/*", "HOME/.steam/steam/steamapps/compatdata/*/pfx",
// "HOME/.config/lutris/games/*.yml".
std::vector<std::string> DescribePrefixPlaces(const std::string& home,
                                              std::span<const PrefixPlace> places);

}  // namespace tallyvane::prefix
