// The prefix that a Lutris game's configuration names, whatever else the YAML holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LutrisGameFile.h"

namespace {

using tallyvane::prefix::LutrisGamePrefix;

// Feeds small YAML texts to LutrisGamePrefix and compares the result with the expected prefix, or
// with nullopt where none is named. Each GameCase becomes one run of the single parameterized
// test. Together the cases fix the rule that only a text value of `prefix` directly under the
// top-level `game` counts, and that unusable input gives nullopt.
struct GameCase {
    const char* what;
    std::string yaml;
    std::optional<std::string> prefix;
};

// GoogleTest finds this overload by the argument's type and prints the case's description when a
// case fails, instead of the raw bytes of the struct.
void PrintTo(const GameCase& c, std::ostream* out) { *out << c.what; }

class LutrisGame : public testing::TestWithParam<GameCase> {};

TEST_P(LutrisGame, NamesItsPrefix) {
    EXPECT_EQ(LutrisGamePrefix(GetParam().yaml), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LutrisGame,
    testing::Values(
        GameCase{"as Lutris writes it",
                 "game:\n  exe: /home/u/Games/q/drive_c/q.exe\n  prefix: /home/u/Games/q\n"
                 "game_slug: q\nname: Q\nrunner: wine\n",
                 "/home/u/Games/q"},
        GameCase{"quoted, with the home as ~", "game:\n  prefix: '~/My Games/q'\n", "~/My Games/q"},
        GameCase{"flow style and escapes", "game: {prefix: \"/p/\\u00e9\"}\n", "/p/\xc3\xa9"},
        GameCase{"prefix outside game", "prefix: /top\ngame:\n  exe: /x\n", std::nullopt},
        GameCase{"prefix deeper inside game", "game:\n  wine:\n    prefix: /deep\n  prefix: /q\n",
                 "/q"},
        GameCase{"game deeper down", "system:\n  game:\n    prefix: /deep\n", std::nullopt},
        GameCase{"empty prefix", "game:\n  prefix:\n", std::nullopt},
        GameCase{"prefix that is not text", "game:\n  prefix: [a, b]\n", std::nullopt},
        GameCase{"a collection as a key", "game:\n  ? {prefix: a}\n  : /no\n  prefix: /yes\n",
                 "/yes"},
        GameCase{"not YAML", "game:\n  prefix: [\n", std::nullopt},
        GameCase{"nesting past any game file", std::string(200, '[') + std::string(200, ']'),
                 std::nullopt}));

}  // namespace
