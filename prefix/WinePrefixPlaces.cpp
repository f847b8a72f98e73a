/*
 * Keeps the fixed table of places to search and turns such places into readable patterns, without
 * touching the file system. The search and DescribePrefixPlaces each switch on a place's kind, so
 * a new PlaceKind needs a case in both.
 */
#include "WinePrefixPlaces.h"

namespace tallyvane::prefix {

namespace {

// PrefixPerEntry goes down one level only, so a prefix at Games/Heroic/Prefixes/default/x is
// reached by the second Heroic row, not the first. Rows may also meet in one user.reg through
// links; the search works on real paths and takes it once, at the earlier row.
constexpr PrefixPlace kPlaces[] = {
    // Wine's own default.
    {".wine", PlaceKind::Prefix},
    // winetricks.
    {".local/share/wineprefixes", PlaceKind::PrefixPerEntry},
    // Bottles, native and Flatpak.
    {".local/share/bottles/bottles", PlaceKind::PrefixPerEntry},
    {".var/app/com.usebottles.bottles/data/bottles/bottles", PlaceKind::PrefixPerEntry},
    // Lutris, older and newer configuration places, native and Flatpak.
    {".config/lutris/games", PlaceKind::LutrisGames},
    {".local/share/lutris/games", PlaceKind::LutrisGames},
    {".var/app/net.lutris.Lutris/config/lutris/games", PlaceKind::LutrisGames},
    {".var/app/net.lutris.Lutris/data/lutris/games", PlaceKind::LutrisGames},
    // PlayOnLinux.
    {".PlayOnLinux/wineprefix", PlaceKind::PrefixPerEntry},
    // CrossOver's bottles.
    {".cxoffice", PlaceKind::PrefixPerEntry},
    // Heroic, with and without its per-wine folder.
    {"Games/Heroic/Prefixes", PlaceKind::PrefixPerEntry},
    {"Games/Heroic/Prefixes/default", PlaceKind::PrefixPerEntry},
    // Steam's Proton: one prefix per game ID, in each usual Steam library.
    {".steam/steam/steamapps/compatdata", PlaceKind::PrefixPerEntry, "pfx"},
    {".local/share/Steam/steamapps/compatdata", PlaceKind::PrefixPerEntry, "pfx"},
    {".steam/debian-installation/steamapps/compatdata", PlaceKind::PrefixPerEntry, "pfx"},
    {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata",
     PlaceKind::PrefixPerEntry, "pfx"},
};

}  // namespace

// The span points at the table itself, which lives as long as the program, so a caller may keep
// it.
std::span<const PrefixPlace> WellKnownPrefixPlaces() { return kPlaces; }

std::vector<std::string> DescribePrefixPlaces(const std::string& home,
                                              std::span<const PrefixPlace> places) {
    std::vector<std::string> described;
    for (const PrefixPlace& place : places) {
        std::string text = home + '/' + std::string(place.underHome);
        switch (place.kind) {
            case PlaceKind::Prefix:
                break;
            case PlaceKind::PrefixPerEntry:
                text += "/*";
                // An empty `inside` means that the entry itself is the prefix, so nothing follows
                // the star.
                if (!place.inside.empty()) text.append(1, '/').append(place.inside);
                break;
            case PlaceKind::LutrisGames:
                text += "/*.yml";
                break;
        }
        described.push_back(std::move(text));
    }
    return described;
}

}  // namespace tallyvane::prefix
