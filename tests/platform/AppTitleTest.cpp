/*
 * Checks how a title is made from a command path, first over a table of paths, then for the
 * running test binary, in UTF-16 and UTF-8.
 */
#include <gtest/gtest.h>

#include "AppTitle.h"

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

// The expected name is the test binary's file name, so renaming its build target means changing it
// here too.
TEST(ApplicationTitle, IsThisProgramsOwnFile) {
    EXPECT_EQ(tallyvane::afx::ModuleTitle(), u"app_title_test");
    EXPECT_EQ(tallyvane::afx::ModuleTitleUtf8(), "app_title_test");
}

}  // namespace
