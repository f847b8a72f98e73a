// The prefix search on home directories made by the test: what a repeated search reads
// again, and how ties between equally new keys are broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "PrefixSearch.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using tallyvane::prefix::PrefixSearch;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;

std::string WithKey(std::uint64_t written) {
    UserRegText text;
    text.Section(kLicenseKey, written).String(u"Account", u"A");
    return text.Text();
}

std::string WithoutKey() {
    UserRegText text;
    text.Section(u"Software\\Wine", 1).String(u"Version", u"win10");
    return text.Text();
}

TEST(PrefixSearch, ReadsAgainOnlyWhatChanged) {
    TestHome home;
    home.WriteUserReg(".wine", WithoutKey());
    const auto bottle = home.WriteUserReg(".local/share/bottles/bottles/q", WithKey(10));
    const auto tricks = home.WriteUserReg(".local/share/wineprefixes/q", WithoutKey());
    PrefixSearch search(kLicenseKey);

    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 3u);
    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 0u);

    // Replaced by a rename, as the prefix saves: a new file.
    home.WriteUserReg(".local/share/wineprefixes/q", WithKey(20));
    EXPECT_EQ(search.Find(home.Directory()), tricks.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);

    // Written in place: the same file, changed.
    {
        std::ofstream(bottle, std::ios::app)
            << "\n["
               "Software\\\\Morrowfen\\\\Quillobar\\\\License] 30\n";
    }
    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);
}

TEST(PrefixSearch, EquallyNewKeysGoToThePlaceFoundFirst) {
    TestHome home;
    home.WriteUserReg(".local/share/wineprefixes/b", WithKey(10));
    const auto first = home.WriteUserReg(".local/share/wineprefixes/a", WithKey(10));
    home.WriteUserReg(".local/share/bottles/bottles/a", WithKey(10));
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), first.string());

    const auto dotWine = home.WriteUserReg(".wine", WithKey(10));
    EXPECT_EQ(search.Find(home.Directory()), dotWine.string());
}

TEST(PrefixSearch, LutrisGamesNameTheirPrefixesFromTheHome) {
    TestHome home;
    const auto game = home.WriteUserReg("Wine/q", WithKey(10));
    home.WriteFile(".local/share/lutris/games/q-1.yml", "game:\n  prefix: ~/Wine/q\n");
    home.WriteUserReg("Wine/relative", WithKey(20));
    home.WriteFile(".config/lutris/games/r-1.yml", "game:\n  prefix: Wine/relative\n");
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), game.string());
}

TEST(PrefixSearch, OneFileReachedTwiceIsOneCandidate) {
    TestHome home;
    const auto steam =
        home.WriteUserReg(".local/share/Steam/steamapps/compatdata/7/pfx", WithKey(10));
    std::filesystem::create_directories(home.Directory() / ".steam");
    std::filesystem::create_directory_symlink(home.Directory() / ".local/share/Steam",
                                              home.Directory() / ".steam/steam");
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), steam.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);
}

}  // namespace
