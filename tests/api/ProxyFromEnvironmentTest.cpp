#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ProxyFromEnvironment.h"

namespace {

using tallyvane::api::HttpsProxyFor;

struct ProxyCase {
    const char* host;
    const char* https_proxy;
    const char* no_proxy;
    std::optional<std::string> expected;
};

TEST(HttpsProxyFor, ChoosesProxyUnlessNoProxyNamesTheHost) {
    const ProxyCase cases[] = {
        {"api.example.com", nullptr, nullptr, std::nullopt},
        {"api.example.com", "", nullptr, std::nullopt},
        {"api.example.com", "  ", nullptr, std::nullopt},
        {"api.example.com", "http://proxy:3128", nullptr, "http://proxy:3128"},
        {"api.example.com", "proxy:3128", nullptr, "http://proxy:3128"},
        {"api.example.com", " http://proxy:3128 ", "", "http://proxy:3128"},
        {"api.example.com", "http://proxy:3128", "*", std::nullopt},
        {"api.example.com", "http://proxy:3128", "api.example.com", std::nullopt},
        {"API.Example.COM", "http://proxy:3128", "api.example.com", std::nullopt},
        {"api.example.com", "http://proxy:3128", "example.com", std::nullopt},
        {"api.example.com", "http://proxy:3128", ".example.com", std::nullopt},
        {"api.example.com", "http://proxy:3128", "*.example.com", std::nullopt},
        {"api.example.com", "http://proxy:3128", "other.org, example.com", std::nullopt},
        {"api.example.com", "http://proxy:3128", "example.com:443", std::nullopt},
        {"api.example.com", "http://proxy:3128", "ample.com", "http://proxy:3128"},
        {"api.example.com", "http://proxy:3128", "api.example.com.evil", "http://proxy:3128"},
        {"example.com", "http://proxy:3128", "api.example.com", "http://proxy:3128"},
        {"127.0.0.1", "http://proxy:3128", "localhost,127.0.0.1", std::nullopt},
        {"127.0.0.10", "http://proxy:3128", "127.0.0.1", "http://proxy:3128"},
        {"[::1]", "http://proxy:3128", "::1", std::nullopt},
        {"::1", "http://proxy:3128", "[::1]", std::nullopt},
        {"localhost", "http://proxy:3128", ",, ,", "http://proxy:3128"},
    };
    for (const ProxyCase& c : cases) {
        EXPECT_EQ(HttpsProxyFor(c.host, c.https_proxy, c.no_proxy), c.expected)
            << c.host << " proxy=" << (c.https_proxy ? c.https_proxy : "(unset)")
            << " no_proxy=" << (c.no_proxy ? c.no_proxy : "(unset)");
    }
}

}  // namespace
