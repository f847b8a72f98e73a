// Real paths as one search sees them: every link resolved, as realpath() does, but stepping
// into none of the trees the search never enters, and each path looked at (lstat) once, so
// that the many candidates below one home share the walk of their common folders.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace tallyvane::prefix {

class PathResolver {
public:
    // The path with every link resolved; nothing when it does not exist, loops, or would enter
    // /proc, /dev or /sys (not even to read a link there).
    std::optional<std::string> RealPath(const std::string& path);

    // What lstat() says of `path`: its status, or nothing with `error` set.
    const struct stat* Lstat(const std::string& path, int& error);

private:
    struct Entry {
        int error = 0;
        struct stat info {};
        std::optional<std::string> link;  // a link's target, once read
    };
    Entry& Look(const std::string& path);

    std::map<std::string, Entry> m_seen;
};

}  // namespace tallyvane::prefix
