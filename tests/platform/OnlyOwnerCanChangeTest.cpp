/*
 * Checks which paths OnlyOwnerCanChange accepts, using real folders and files with set modes,
 * links and owners. Each fixture test builds its paths below a fresh temporary folder that is
 * deleted afterwards. The answer depends on the path itself and on the folders above it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OnlyOwnerCanChange.h"

namespace {

namespace fs = std::filesystem;
using tallyvane::afx::OnlyOwnerCanChange;

// A folder of this test's own under /tmp (sticky, writable by all: allowed above), removed at the
// end.
class OwnFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "only-owner-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        // Links are resolved here because a link on the way makes the answer false; a temporary
        // directory reached through one would fail the cases that expect true.
        m_root = fs::canonical(name);
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    fs::path Make(const fs::path& relative, mode_t mode) const {
        fs::path path = m_root / relative;
        fs::create_directory(path);
        // The mode is set separately because creation is subject to the umask: with 022, a folder
        // meant to be 0777 would come out as 0755.
        chmod(path.c_str(), mode);
        return path;
    }
    fs::path m_root;
};

TEST_F(OwnFolder, NoOneButTheOwnerMayWriteTheFolderOrAnyAbove) {
    const struct {
        mode_t above;
        mode_t own;
        bool trusted;
    } cases[] = {
        {0755, 0755, true},
        {0755, 0775, false},
        {0755, 0757, false},
        {0755, 0777, false},
        {01777, 0755, true},   // sticky above: others cannot move the folder
                               // away
        {0755, 01777, false},  // sticky as its own folder: others could add a module
        {0775, 0755, false},
        {0777, 0755, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A new parent for each case, so that no mode is left over from an earlier one.
        const std::string above = "above" + std::to_string(index++);
        Make(above, c.above);
        const fs::path own = Make(fs::path(above) / "own", c.own);
        EXPECT_EQ(OnlyOwnerCanChange(own), c.trusted) << std::oct << c.above << " " << c.own;
    }
}

TEST_F(OwnFolder, AModuleWritableByOthersIsNotTrusted) {
    const fs::path own = Make("own", 0755);
    for (const mode_t mode : {0644, 0664, 0646}) {
        const fs::path file = own / ("module" + std::to_string(mode));
        std::ofstream(file) << "module";
        chmod(file.c_str(), mode);
        EXPECT_EQ(OnlyOwnerCanChange(file), mode == 0644) << std::oct << mode;
    }
}

TEST_F(OwnFolder, ALinkOnTheWayIsNotTrusted) {
    const fs::path own = Make("own", 0755);
    fs::create_directory_symlink(own, m_root / "link");
    // The folder itself passes, so the refusals below come from the link.
    EXPECT_TRUE(OnlyOwnerCanChange(own));
    EXPECT_FALSE(OnlyOwnerCanChange(m_root / "link"));
    Make("own/inner", 0755);
    EXPECT_FALSE(OnlyOwnerCanChange(m_root / "link" / "inner"));
}

TEST_F(OwnFolder, AnotherUsersFolderIsNotTrusted) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const fs::path own = Make("own", 0755);
    // Changing the owner needs root, hence the skip above.
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(OnlyOwnerCanChange(own));
}

TEST(OnlyOwnerCanChange, ARelativePathIsNotTrusted) {
    EXPECT_FALSE(OnlyOwnerCanChange("lib/tallyvane"));
}

}  // namespace
