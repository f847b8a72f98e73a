#include <gtest/gtest.h>

#include "AppTitle.h"
#include "Utf16.h"

namespace {

TEST(ApplicationTitle, IsTheFileNameWithoutDirectoryAndExtension) {
    const struct {
        const char* command;
        const char* title;
    } cases[] = {
        {"Tallyvane", "Tallyvane"},
        {"/usr/bin/Tallyvane", "Tallyvane"},
        {"./build/Other", "Other"},
        {"Tallyvane.exe", "Tallyvane"},
        {"/opt/tool.v2/Tally.vane.bin", "Tally.vane"},  // only the last extension goes
        {"/opt/.hidden", ".hidden"},                    // a leading dot is not an extension
        {"端末検査", "端末検査"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tallyvane::afx::ApplicationTitleFromPath(c.command), c.title) << c.command;
    }
}

TEST(ApplicationTitle, IsThisProgramsOwnFile) {
    EXPECT_EQ(tallyvane::afx::ModuleTitle(), u"app_title_test");
}

// A file name is bytes: what is not UTF-8 in it shows as U+FFFD, one per byte that cannot start
// a character, and the rest of the name survives.
TEST(ApplicationTitle, FileNameBytesAsUtf16) {
    const struct {
        const char* name;
        std::string_view utf8;
        std::u16string_view utf16;
    } cases[] = {
        {"ASCII", "Tallyvane", u"Tallyvane"},
        {"three-byte characters", "端末検査", u"端末検査"},
        {"outside the BMP: a surrogate pair", "a\xF0\x9F\x93\x8B", u"a\U0001F4CB"},
        {"a byte that is never UTF-8",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"an overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"a truncated character at the end", "x\xE7\xAB", u"x\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tallyvane::afx::ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

}  // namespace
