// The text without the blanks (spaces, tabs, line ends) around it, as environment settings are
// often written.
#pragma once

#include <string_view>

namespace tallyvane::api {

inline std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace tallyvane::api
