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
