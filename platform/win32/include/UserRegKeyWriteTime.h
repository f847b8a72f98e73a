// Whether a prefix's user.reg holds a key, and when its sections were written: what a search
// among prefixes asks of each file it looks at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "PageAlignedBuffer.h"

namespace tallyvane::registry {

struct UserRegKeyReading {
    bool opened = false;    // `info` describes the file opened
    bool read = false;      // a regular file within the size bound, and read
    int error = 0;          // the system's error opening or reading it
    bool rejected = false;  // read, but its first line is not "WINE REGISTRY Version 2"
    struct stat info {};
    // The latest write time that the key's section headers carry, when the file holds it.
    std::optional<std::uint64_t> writeTime;
};

// Reads the file at `path` (not following a final link; a FIFO does not block) as far as it
// takes to settle whether it holds `key`. `scratch` is reused between calls.
UserRegKeyReading ReadUserRegKeyWriteTime(const std::string& path, std::u16string_view key,
                                          PageAlignedBuffer& scratch);

}  // namespace tallyvane::registry
