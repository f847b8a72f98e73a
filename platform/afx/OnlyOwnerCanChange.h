// Whether a file or folder can be changed by no one but its owner, who is root or this process's
// effective user: for code loaded from a folder found at run time.
#pragma once

#include <filesystem>

namespace tallyvane::afx {

// True when `path` (absolute, its links already resolved) and every folder above it are owned
// by root or the effective user and writable by no one else. A folder with the sticky bit (as
// /tmp) may be writable by all above the path, since others cannot rename or remove what they do
// not own there, but not as the path's own folder, where they could add files beside ours. A
// link anywhere on the way fails: it was resolved away, so it was put there since.
bool OnlyOwnerCanChange(const std::filesystem::path& path);

}  // namespace tallyvane::afx
