// The base URL that the API function name is appended to.
#pragma once

#include <string>

namespace tallyvane::api {
// The build's constant, unless a test has put another one in its place.
std::string ApiBaseUrl();
}  // namespace tallyvane::api
