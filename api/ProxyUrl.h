// A proxy URL as users write it in https_proxy, taken apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::api {

// Basic credentials for the proxy. They are secrets: nothing prints or logs them.
struct ProxyCredentials {
    std::string user;
    std::string password;
    bool operator==(const ProxyCredentials&) const = default;
};

struct ProxyAddress {
    std::string url;  // scheme://host[:port], without user information or path
    std::optional<ProxyCredentials> credentials;
    bool operator==(const ProxyAddress&) const = default;
};

// "[scheme://][user[:password]@]host[:port][/...]" as curl reads it: no scheme means http, the
// user information ends at the last '@' before the host, user and password are split at the
// first ':' and percent-decoded each. Credentials come only with a non-empty user name; a
// user without a password has the empty password.
ProxyAddress ParseProxyUrl(std::string_view text);

}  // namespace tallyvane::api
