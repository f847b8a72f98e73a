// What RegGetValueW knows of the current user's registry file: the values of the key last
// looked up, read in one pass from the file in the state that its identity (device, inode,
// size, modification and change times) names. A lookup in an unchanged file reads nothing.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <UserRegFile.h>

#include "UserReg.h"

namespace tallyvane::registry {

// A file's times are trusted to show a later write only once they are older than this, when
// the reading began: a write within the same tick of the file system's clock, leaving the
// size alone, would otherwise leave the identity as it was.
inline constexpr std::int64_t kFineTimesSettleNs = 100'000'000;
// For times in whole seconds (nanoseconds 0), as file systems with coarse times give.
inline constexpr std::int64_t kCoarseTimesSettleNs = 2'000'000'000;

struct UserRegLookup {
    FileStatus status = FileStatus::Missing;  // Read: the file was taken, whatever it held
    std::optional<StoredValue> value;
};

// Safe to call from any thread. `key` as FindUserRegValue takes it.
UserRegLookup LookUpUserRegValue(const std::string& path, std::u16string_view key,
                                 std::u16string_view valueName);

// How many times this process has read a registry file through LookUpUserRegValue.
std::size_t UserRegFilesRead();

}  // namespace tallyvane::registry
