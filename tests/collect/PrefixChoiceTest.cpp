// Which prefix a Run reads when WINEPREFIX does not name one: home directories laid out as
// Wine and its front-ends leave them, the file chosen and the document that arrives.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <ProductRegistry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CurrentUserRegistry.h>

#include "SendTerminalInfoFixture.h"
#include "TestHome.h"

namespace {

using namespace tallyvane::send_test;
using namespace std::chrono_literals;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;
namespace fs = std::filesystem;

std::string ChosenFile() { return tallyvane::prefix::FindProductRegistry().registry.file; }

// A user.reg as a prefix in use holds it: the prefix's own keys, and the product's license
// key written at `written` with `account` telling the prefixes apart.
std::string WithLicense(const std::string& account, std::uint64_t written) {
    const std::u16string name(account.begin(), account.end());
    UserRegText text;
    text.Section(u"Control Panel\\Desktop", written + 1)
        .String(u"Wallpaper", u"")
        .Section(kLicenseKey, written)
        .String(u"Account", name)
        .String(u"AccountName", u"山田 太郎")
        .String(u"SubscriptionType", u"annual")
        .String(u"Tech", u"t")
        .String(u"TechInfo", u"i")
        .String(u"Term", u"2027-03-31")
        .String(u"TimeStamp", u"1797385699")
        .Section(u"Software\\Wine\\Fonts", written + 2)
        .String(u"Codepages", u"1252,437");
    return text.Text();
}

std::string WithoutLicense() {
    UserRegText text;
    text.Section(u"Software\\Wine\\Fonts", 1900000000).String(u"Codepages", u"1252,437");
    return text.Text();
}

std::string Document(const std::string& account) {
    return "{\"Account\":\"" + account +
           "\",\"AccountName\":\"\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E\","
           "\"SubscriptionType\":\"annual\",\"Tech\":\"t\",\"TechInfo\":\"i\","
           "\"Term\":\"2027-03-31\",\"TimeStamp\":\"1797385699\"}";
}

struct LayoutCase {
    const char* name;
    std::function<void(const TestHome&)> layOut;
    const char* chosen;                  // relative to the home
    std::optional<std::string> account;  // whose values arrive; none when the key is absent
};

// HKEY_CURRENT_USER is the product's choice, as the application installs it at start-up.
class ProductPrefixTest : public SendTerminalInfoTest {
protected:
    void SetUp() override {
        SendTerminalInfoTest::SetUp();
        tallyvane::prefix::UseProductRegistry();
    }
    void TearDown() override {
        tallyvane::SetCurrentUserRegistryLocator(nullptr);
        SendTerminalInfoTest::TearDown();
    }
};

class PrefixChoiceTest : public ProductPrefixTest,
                         public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PrefixChoiceTest, ReadsTheFileThatHoldsTheNewestKey) {
    const LayoutCase& c = GetParam();
    TestHome home;
    c.layOut(home);

    EXPECT_EQ(ChosenFile(), (home.Directory() / c.chosen).string());
    if (!c.account) return;  // a Run would wait out the deadline seven times
    const TimedRun run = RunTimed();
    EXPECT_EQ(run.box.text, kSent);
    EXPECT_EQ(run.document, Document(*c.account));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PrefixChoiceTest,
    ::testing::Values(
        LayoutCase{"OnlyDotWine",
                   [](const TestHome& home) {
                       home.WriteUserReg(".wine", WithLicense("wine", 1797000000));
                   },
                   ".wine/user.reg", "wine"},
        LayoutCase{"BottlesBesideAnEmptyDotWine",
                   [](const TestHome& home) {
                       home.WriteUserReg(".wine", WithoutLicense());
                       home.WriteUserReg(".local/share/bottles/bottles/Quillobar",
                                         WithLicense("bottles", 1797000000));
                   },
                   ".local/share/bottles/bottles/Quillobar/user.reg", "bottles"},
        LayoutCase{"TwoFrontEndsTheNewerKeyWins",
                   [](const TestHome& home) {
                       home.WriteUserReg(".local/share/wineprefixes/quillobar",
                                         WithLicense("winetricks", 1700000000));
                       home.WriteUserReg(".local/share/Steam/steamapps/compatdata/4711/pfx",
                                         WithLicense("proton", 1800000000));
                   },
                   ".local/share/Steam/steamapps/compatdata/4711/pfx/user.reg", "proton"},
        LayoutCase{"LutrisGameNamingAPrefixOutsideGames",
                   [](const TestHome& home) {
                       home.WriteUserReg("Games/other", WithoutLicense());
                       home.WriteUserReg("Wine/quillobar", WithLicense("lutris", 1797000000));
                       home.WriteFile(
                           ".config/lutris/games/quillobar-1700000000.yml",
                           "game:\n  exe: " + (home.Directory() / "Wine/q.exe").string() +
                               "\n  prefix: " + (home.Directory() / "Wine/quillobar").string() +
                               "\nname: Quillobar\nrunner: wine\n");
                   },
                   "Wine/quillobar/user.reg", "lutris"},
        LayoutCase{"WinePrefixNamesAPrefixWithoutTheKey",
                   [](const TestHome& home) {
                       home.WriteUserReg(".local/share/bottles/bottles/Quillobar",
                                         WithLicense("bottles", 1797000000));
                       home.WriteUserReg("custom", WithoutLicense());
                       setenv("WINEPREFIX", (home.Directory() / "custom").c_str(), 1);
                   },
                   "custom/user.reg", std::nullopt},
        LayoutCase{"NoPrefixHoldsTheKey",
                   [](const TestHome& home) {
                       home.WriteUserReg(".local/share/bottles/bottles/Other", WithoutLicense());
                   },
                   ".wine/user.reg", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The product's choice, counted: what UseProductRegistry installs, plus a count of its calls.
std::atomic<int> g_searches = 0;
tallyvane::CurrentUserRegistry CountedProductRegistry() {
    ++g_searches;
    return tallyvane::prefix::FindProductRegistry().registry;
}

// Six prefixes of Wine and its front-ends, one of them holding the key: the seven reads of a
// Run share one search.
TEST_F(ProductPrefixTest, ARunSearchesOnce) {
    TestHome home;
    for (const char* other : {".wine", ".local/share/wineprefixes/office", ".cxoffice/games",
                              ".local/share/Steam/steamapps/compatdata/4711/pfx", "Games/paint"}) {
        home.WriteUserReg(other, WithoutLicense());
    }
    home.WriteFile(".config/lutris/games/paint-1.yml", "game:\n  prefix: ~/Games/paint\n");
    home.WriteUserReg(".local/share/bottles/bottles/Quillobar", WithLicense("bottles", 1797000000));
    tallyvane::SetCurrentUserRegistryLocator(&CountedProductRegistry);
    g_searches = 0;

    EXPECT_EQ(RunTimed().document, Document("bottles"));
    EXPECT_EQ(g_searches, 1);
}

TEST_F(ProductPrefixTest, APrefixInstalledBetweenTwoRunsIsFound) {
    TestHome home;
    home.WriteUserReg(".wine", WithLicense("wine", 1700000000));
    EXPECT_EQ(RunTimed().document, Document("wine"));

    home.WriteUserReg(".cxoffice/Quillobar", WithLicense("crossover", 1800000000));
    EXPECT_EQ(RunTimed().document, Document("crossover"));

    home.WriteUserReg(".wine", WithLicense("wine", 1900000000));
    EXPECT_EQ(RunTimed().document, Document("wine"));
}

// Entries that a plain search could hang on, spend seconds in, or be led astray by. Each of
// them would win if it were read, except the unreadable one, which root can read.
TEST_F(ProductPrefixTest, OddCandidatesAreSkippedAtOnce) {
    TestHome home;
    const fs::path prefixes = home.Directory() / ".local/share/wineprefixes";
    const std::string newest = WithLicense("odd", 1900000000);
    home.WriteUserReg(".local/share/bottles/bottles/Quillobar", WithLicense("good", 1800000000));

    fs::create_directories(prefixes / "fifo");
    ASSERT_EQ(mkfifo((prefixes / "fifo/user.reg").c_str(), 0644), 0);
    fs::create_directories(prefixes / "loop");
    fs::create_symlink("user.reg", prefixes / "loop/user.reg");
    fs::create_directories(prefixes / "no-user-reg");
    const fs::path unreadable = home.WriteUserReg(prefixes / "unreadable", WithLicense("odd", 1));
    fs::permissions(unreadable, fs::perms::none);
    const fs::path huge = home.WriteUserReg(prefixes / "huge", newest);
    fs::resize_file(huge, std::uintmax_t{2} << 30);  // sparse: 2 GiB that take no space
    // The same prefix reached through /proc, and one kept under /dev.
    home.WriteUserReg("elsewhere", newest);
    fs::create_directory_symlink("/proc/self/root" + (home.Directory() / "elsewhere").string(),
                                 prefixes / "through-proc");
    home.WriteFile(
        ".config/lutris/games/through-proc.yml",
        "game:\n  prefix: /proc/self/root" + (home.Directory() / "elsewhere").string() + "\n");
    char shm[] = "/dev/shm/tallyvane-prefix-XXXXXX";
    const bool haveShm = mkdtemp(shm) != nullptr;
    const std::unique_ptr<char, void (*)(char*)> removeShm(haveShm ? shm : nullptr, [](char* dir) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
    if (haveShm) {
        home.WriteUserReg(shm, newest);
        fs::create_directory_symlink(shm, prefixes / "under-dev");
    }
    ASSERT_EQ(mkfifo((home.Directory() / ".config/lutris/games/fifo.yml").c_str(), 0644), 0);

    EXPECT_EQ(ChosenFile(),
              (home.Directory() / ".local/share/bottles/bottles/Quillobar/user.reg").string());
    const TimedRun run = RunTimed();
    EXPECT_EQ(run.document, Document("good"));
    // Every value is there, so the deadline rule allows no wait at all; 5 s is one value's
    // whole deadline, far above what a loaded machine needs for the search.
    EXPECT_LT(run.untilRequest, 5s);
}

}  // namespace
