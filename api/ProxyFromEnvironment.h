// The proxy for an https request, chosen from the environment the way command-line tools do.
#pragma once

#include <optional>
#include <string>

namespace tallyvane::api {

// The proxy URL for an https request to `host`: `https_proxy` unless `no_proxy` names the host
// (a comma-separated list of host names, domain suffixes, addresses or "*"). A proxy written
// without a scheme is an http proxy. nullopt means a direct connection. Either may be null.
std::optional<std::string> HttpsProxyFor(const std::string& host, const char* https_proxy,
                                         const char* no_proxy);

// The same from the process environment: https_proxy or HTTPS_PROXY, no_proxy or NO_PROXY.
std::optional<std::string> HttpsProxyFromEnvironment(const std::string& host);

}  // namespace tallyvane::api
