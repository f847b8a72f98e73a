// For tests only: another base URL in place of the build's constant.
#pragma once

#include <string>

namespace tallyvane::testing {
// Sends to `url` instead of the build's base URL; "" restores the constant. The tool never
// calls this; it reads no URL at run time.
void SetApiBaseUrl(std::string url);
}  // namespace tallyvane::testing
