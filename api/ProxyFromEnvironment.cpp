#include "ProxyFromEnvironment.h"

#include <cstdlib>
#include <string_view>

#include "NoProxy.h"
#include "TrimBlanks.h"

namespace tallyvane::api {
namespace {

const char* FirstSet(const char* lower_name, const char* upper_name) {
    const char* value = std::getenv(lower_name);
    return value != nullptr ? value : std::getenv(upper_name);
}

}  // namespace

std::optional<ProxyAddress> HttpsProxyFor(const std::string& host, int port,
                                          const char* https_proxy, const char* no_proxy) {
    if (https_proxy == nullptr) return std::nullopt;
    const std::string_view proxy = TrimBlanks(https_proxy);
    if (proxy.empty()) return std::nullopt;
    if (no_proxy != nullptr && NoProxyExempts(no_proxy, host, port)) return std::nullopt;
    return ParseProxyUrl(proxy);
}

std::optional<ProxyAddress> HttpsProxyFromEnvironment(const std::string& host, int port) {
    return HttpsProxyFor(host, port, FirstSet("https_proxy", "HTTPS_PROXY"),
                         FirstSet("no_proxy", "NO_PROXY"));
}

}  // namespace tallyvane::api
