// Looks up one value in the text of a Wine prefix's per-user registry file (user.reg).
// Pure: bytes in, value out; no file access, so that it can be fuzzed and measured alone.
#pragma once

#include <minwindef.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::registry {

struct StoredValue {
    DWORD type = 0;
    std::vector<BYTE> data;  // as stored: strings with their terminating zero unit

    bool operator==(const StoredValue&) const = default;
};

// The values of one key, by their names folded as names compare (FoldName).
using UserRegKeyValues = std::map<std::u16string, StoredValue, std::less<>>;

// UTF-16 code units as the registry keeps them: two bytes each, the low byte first.
std::vector<BYTE> Utf16LeBytes(std::u16string_view units);

// `key` is relative to the current user's root, parts separated by '\'; a trailing '\' is
// ignored and "" is the root. `valueName` "" is the unnamed value. Names compare without
// regard to case. Returns nothing when the file is rejected or holds no such value.
// Only the sections of `key` are decoded; the rest of the file is skipped by line starts.
std::optional<StoredValue> FindUserRegValue(std::string_view file, std::u16string_view key,
                                            std::u16string_view valueName);

// Every value of `key`, as FindUserRegValue finds each; none when the file is rejected.
UserRegKeyValues FindUserRegKeyValues(std::string_view file, std::u16string_view key);

// Whether the file holds `key` (a section of its own, not only sections of its subkeys), and
// if so the latest write time that its section headers carry: `[name] seconds` since 1970,
// 0 where a header gives none.
std::optional<std::uint64_t> FindUserRegKeyWriteTime(std::string_view file,
                                                     std::u16string_view key);

// The write time after a key header's closing bracket at `pos`: decimal seconds after
// optional white space; 0 when there are none, the largest value when there are too many.
std::uint64_t HeaderWriteTime(std::string_view line, std::size_t pos);

}  // namespace tallyvane::registry
