// Host names, addresses and ports as URLs and proxy settings write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::api {

// ASCII letters in lower case; every other byte as it is (host names and URL schemes are
// compared without regard to case, whatever the locale).
std::string LowerAscii(std::string_view text);

// "[::1]" is "::1"; anything not wholly in brackets is returned as it is.
std::string_view StripBrackets(std::string_view host);

// "host", "host:port", "[v6]" or "[v6]:port", taken apart. A text with more than one colon and
// no brackets is an IPv6 address written bare: all host, no port (`bareIpv6`).
struct HostPort {
    std::string_view host;                 // without brackets
    std::optional<std::string_view> port;  // the text after the colon, when there is one
    bool bareIpv6 = false;
};

// nullopt for a '[' without its ']', or anything but ":port" after it.
std::optional<HostPort> SplitHostPort(std::string_view text);

// A port number from 1 to 65535, written in decimal digits only.
std::optional<std::uint16_t> ParsePort(std::string_view text);

}  // namespace tallyvane::api
