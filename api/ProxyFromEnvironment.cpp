#include "ProxyFromEnvironment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tallyvane::api {
namespace {

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "[::1]" -> "::1"; IPv6 literals are compared without their brackets.
std::string_view StripBrackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return host.substr(1, host.size() - 2);
    }
    return host;
}

// One no_proxy entry as a bare lower-case name: no leading "*." or ".", no port.
std::string EntryName(std::string_view entry) {
    if (entry.starts_with("*.")) entry.remove_prefix(2);
    while (entry.starts_with(".")) entry.remove_prefix(1);
    if (entry.starts_with("[")) {
        const auto close = entry.find(']');
        if (close != std::string_view::npos) entry = entry.substr(1, close - 1);
    } else if (std::count(entry.begin(), entry.end(), ':') == 1) {
        entry = entry.substr(0, entry.find(':'));
    }
    return Lower(entry);
}

bool Bypassed(const std::string& host, std::string_view no_proxy) {
    while (!no_proxy.empty()) {
        const auto comma = no_proxy.find(',');
        const std::string_view entry = Trim(no_proxy.substr(0, comma));
        no_proxy =
            comma == std::string_view::npos ? std::string_view() : no_proxy.substr(comma + 1);
        if (entry == "*") return true;
        const std::string name = EntryName(entry);
        if (name.empty()) continue;
        if (host == name) return true;
        if (host.size() > name.size() && host.ends_with(name) &&
            host[host.size() - name.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

const char* FirstSet(const char* lower_name, const char* upper_name) {
    const char* value = std::getenv(lower_name);
    return value != nullptr ? value : std::getenv(upper_name);
}

}  // namespace

std::optional<std::string> HttpsProxyFor(const std::string& host, const char* https_proxy,
                                         const char* no_proxy) {
    if (https_proxy == nullptr) return std::nullopt;
    const std::string_view proxy = Trim(https_proxy);
    if (proxy.empty()) return std::nullopt;
    if (no_proxy != nullptr && Bypassed(Lower(StripBrackets(host)), no_proxy)) return std::nullopt;
    if (proxy.find("://") == std::string_view::npos) return "http://" + std::string(proxy);
    return std::string(proxy);
}

std::optional<std::string> HttpsProxyFromEnvironment(const std::string& host) {
    return HttpsProxyFor(host, FirstSet("https_proxy", "HTTPS_PROXY"),
                         FirstSet("no_proxy", "NO_PROXY"));
}

}  // namespace tallyvane::api
