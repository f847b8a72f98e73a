// The prefix search on home directories made by the test: what a repeated search reads
// again, and how ties between equally new keys are broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "FileSettling.h"
#include "PrefixSearch.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using tallyvane::prefix::PrefixSearch;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;
using tallyvane::testing::WaitUntilSettled;

// Builds home directories holding Wine registry files and checks which one PrefixSearch picks, how
// many files it read, and which candidates and folders it reports. The number given to WithKey is
// the key's time, and the highest one wins. The accessors named after the last Find describe that
// call alone, so each is read before the next search. Searches repeated on one PrefixSearch object
// reuse what it remembers.
std::string WithKey(std::uint64_t written) {
    UserRegText text;
    text.Section(kLicenseKey, written).String(u"Account", u"A");
    return text.Text();
}

// A proper registry without the wanted key: the search has to read it, but can neither choose it
// nor report it as unreadable.
std::string WithoutKey() {
    UserRegText text;
    text.Section(u"Software\\Wine", 1).String(u"Version", u"win10");
    return text.Text();
}

TEST(PrefixSearch, ReadsAgainOnlyWhatChanged) {
    TestHome home;
    const auto dotWine = home.WriteUserReg(".wine", WithoutKey());
    const auto bottle = home.WriteUserReg(".local/share/bottles/bottles/q", WithKey(10));
    const auto tricks = home.WriteUserReg(".local/share/wineprefixes/q", WithoutKey());
    // The waiting comes before the first search, since the counts below expect the second search
    // to take all three files from what the first remembered.
    for (const auto& file : {dotWine, bottle, tricks}) WaitUntilSettled(file);
    PrefixSearch search(kLicenseKey);

    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 3u);
    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 0u);

    // Replaced by a rename, as the prefix saves: a new file.
    WaitUntilSettled(home.WriteUserReg(".local/share/wineprefixes/q", WithKey(20)));
    EXPECT_EQ(search.Find(home.Directory()), tricks.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);

    // Written in place: the same file, changed.
    {
        // The stream is a temporary, so it is closed and its text written out at the end of the
        // statement, before the next search. The file now holds the key twice, at 10 and at 30,
        // and the later section makes it newer than the 20 found before.
        std::ofstream(bottle, std::ios::app)
            << "\n["
               "Software\\\\Morrowfen\\\\Quillobar\\\\License] 30\n";
    }
    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);
}

TEST(PrefixSearch, EquallyNewKeysGoToThePlaceFoundFirst) {
    TestHome home;
    // Made before `a` on purpose of order: `a` still wins, so a tie goes by name and not by which
    // file was created first. The bottle with the same time loses as well, because its place comes
    // later.
    home.WriteUserReg(".local/share/wineprefixes/b", WithKey(10));
    const auto first = home.WriteUserReg(".local/share/wineprefixes/a", WithKey(10));
    home.WriteUserReg(".local/share/bottles/bottles/a", WithKey(10));
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), first.string());

    // The same search object must notice a place that has since appeared, and .wine comes before
    // the others in a tie.
    const auto dotWine = home.WriteUserReg(".wine", WithKey(10));
    EXPECT_EQ(search.Find(home.Directory()), dotWine.string());
}

TEST(PrefixSearch, LutrisGamesNameTheirPrefixesFromTheHome) {
    TestHome home;
    const auto game = home.WriteUserReg("Wine/q", WithKey(10));
    home.WriteFile(".local/share/lutris/games/q-1.yml", "game:\n  prefix: ~/Wine/q\n");
    // This key is the newer one, at 20 against 10, so it would win if a relative prefix were
    // looked up from the home. The expected answer shows that such a prefix is passed over.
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
    // The link gives the same user.reg a second path. One read and the path under .local/share
    // show that it was recognised as the same file.
    std::filesystem::create_directory_symlink(home.Directory() / ".local/share/Steam",
                                              home.Directory() / ".steam/steam");
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), steam.string());
    EXPECT_EQ(search.FilesReadByLastFind(), 1u);
}

// Candidates that are there but are no registry are named with the reason; missing ones and
// those that hold the key are not.
TEST(PrefixSearch, NamesTheCandidatesItCouldNotRead) {
    TestHome home;
    const std::filesystem::path& dir = home.Directory();
    // A directory stands where the registry file is expected, so the name exists but cannot be
    // read as a file.
    std::filesystem::create_directories(dir / ".wine/user.reg");
    const auto text = home.WriteUserReg(".local/share/wineprefixes/text", "just text\n");
    home.WriteUserReg(".local/share/wineprefixes/other", WithoutKey());
    // Line ends of CR LF still make a valid registry, so this file must be missing from the list
    // below.
    home.WriteUserReg(".local/share/wineprefixes/crlf",
                      "WINE REGISTRY Version 2\r\n\n[Software] 1\r\n");
    std::filesystem::create_directories(dir / ".local/share/wineprefixes/fifo");
    // Opening a pipe for reading normally blocks until a writer comes, and there is none here, so
    // the search has to tell by the file's type that it is no candidate.
    ASSERT_EQ(mkfifo((dir / ".local/share/wineprefixes/fifo/user.reg").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / ".local/share/wineprefixes/none");
    PrefixSearch search(kLicenseKey);

    for (int round = 0; round < 2; ++round) {  // the second from what the first remembered
        EXPECT_EQ(search.Find(dir), std::nullopt);
        std::vector<std::pair<std::string, std::string>> named;
        for (const auto& [path, reason] : search.UnreadableOfLastFind()) {
            named.emplace_back(path, reason);
        }
        // The order matters too: .wine comes first, then the folders under wineprefixes by name,
        // `fifo` before `text`.
        EXPECT_EQ(
            named,
            (std::vector<std::pair<std::string, std::string>>{
                {(dir / ".wine/user.reg").string(), "Is a directory"},
                {(dir / ".local/share/wineprefixes/fifo/user.reg").string(), "not a regular file"},
                {text.string(), "not a Wine registry file (no \"WINE REGISTRY Version 2\" line)"},
            }))
            << "round " << round;
    }
}

// Places that do not exist yet are still named among the folders, to be watched for where
// they would appear.
TEST(PrefixSearch, NamesMissingPlacesAmongItsFolders) {
    TestHome home;
    const auto bottle = home.WriteUserReg(".local/share/bottles/bottles/q", WithKey(10));
    PrefixSearch search(kLicenseKey);
    EXPECT_EQ(search.Find(home.Directory()), bottle.string());
    // A reference into the search object, which therefore has to outlive its use here.
    const std::vector<std::string>& folders = search.FoldersOfLastFind();
    for (const char* place :
         {".wine", ".cxoffice", ".local/share/bottles/bottles", ".local/share/bottles/bottles/q"}) {
        const std::string path = (home.Directory() / place).string();
        EXPECT_NE(std::find(folders.begin(), folders.end(), path), folders.end()) << path;
    }
}

}  // namespace
