#include "OnlyOwnerCanChange.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane::afx {

namespace {

bool OwnerIsTrusted(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == geteuid();
}

bool OthersCanWrite(const struct stat& status) {
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

bool OnlyOwnerCanChange(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    // From the path itself up to the root; what is checked is the path as given, never a
    // link's target.
    bool isPathItself = true;
    for (std::filesystem::path at = path;; at = at.parent_path()) {
        struct stat status {};
        if (lstat(at.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return false;
        if (!isPathItself && !S_ISDIR(status.st_mode)) return false;
        if (!OwnerIsTrusted(status)) return false;
        const bool stickyAbove = !isPathItself && (status.st_mode & S_ISVTX) != 0;
        if (OthersCanWrite(status) && !stickyAbove) return false;
        if (at == at.root_path()) return true;
        isPathItself = false;
    }
}

}  // namespace tallyvane::afx
