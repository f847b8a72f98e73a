// Readings of a registry file are remembered only once the file's times are older than a
// clock tick; tests that count readings wait for that.
#pragma once

#include <filesystem>

namespace tallyvane::testing {

// Returns once a reading of `path` that begins now may be remembered by its identity.
void WaitUntilSettled(const std::filesystem::path& path);

}  // namespace tallyvane::testing
