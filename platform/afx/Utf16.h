// UTF-8 to UTF-16, for the names the system gives in bytes. Internal to the framework; the
// other direction is tallyvane::ToUtf8.
#pragma once

#include <string>
#include <string_view>

namespace tallyvane::afx {

// Each sequence that is not UTF-8 (a file name may hold any bytes) becomes U+FFFD.
std::u16string ToUtf16(std::string_view utf8);

}  // namespace tallyvane::afx
