// Whether a file can serve as a prefix's per-user registry, and if not, why, in the system's
// words: what --show and the prefix search tell the user about a user.reg they cannot use.
#pragma once

#include <string>

namespace tallyvane::prefix {

struct UserRegCheck {
    int error = 0;             // the system's error opening or reading it (EISDIR for a folder)
    bool notRegular = false;   // opened, but neither a regular file nor a folder
    bool notRegistry = false;  // read, but its first line is not "WINE REGISTRY Version 2"

    bool Usable() const { return error == 0 && !notRegular && !notRegistry; }
    // One phrase: the system's text for `error`, else what the file is not. Empty when usable.
    std::string Reason() const;
};

// Opens `path` for reading (a FIFO does not block) and reads its first line.
UserRegCheck CheckUserReg(const std::string& path);

}  // namespace tallyvane::prefix
