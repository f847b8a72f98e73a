// The base URL that the API function name is appended to.
#pragma once

#include <string>

namespace tallyvane::api {
// The build's constant, unless a test has put another one in its place.
std::string ApiBaseUrl();
}  // namespace tallyvane::api

namespace tallyvane::testing {
// For tests only: sends to `url` instead of the build's base URL; "" restores the constant.
// The tool never calls this; it reads no URL at run time.
void SetApiBaseUrl(std::string url);
}  // namespace tallyvane::testing
