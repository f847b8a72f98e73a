// The order in which a host's addresses are tried: the first address's family first, then the
// families alternating, each in the resolver's order.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "RaceConnect.h"

namespace {

using boost::asio::ip::tcp;

struct Ordering {
    const char* name;
    std::vector<std::string> resolved;
    std::vector<std::string> tried;
};

void PrintTo(const Ordering& ordering, std::ostream* out) { *out << ordering.name; }

std::vector<tcp::endpoint> Endpoints(const std::vector<std::string>& addresses) {
    std::vector<tcp::endpoint> endpoints;
    endpoints.reserve(addresses.size());
    for (const std::string& address : addresses) {
        endpoints.emplace_back(boost::asio::ip::make_address(address), 443);
    }
    return endpoints;
}

class InterleaveFamilies : public ::testing::TestWithParam<Ordering> {};

TEST_P(InterleaveFamilies, AlternatesFromTheFirstAddressFamily) {
    EXPECT_EQ(tallyvane::api::InterleaveFamilies(Endpoints(GetParam().resolved)),
              Endpoints(GetParam().tried));
}

INSTANTIATE_TEST_SUITE_P(
    Orderings, InterleaveFamilies,
    ::testing::Values(Ordering{"None", {}, {}},
                      Ordering{"OneAddress", {"127.0.0.1"}, {"127.0.0.1"}},
                      Ordering{"OneFamily", {"192.0.2.1", "192.0.2.2"}, {"192.0.2.1", "192.0.2.2"}},
                      Ordering{"SixFirst",
                               {"2001:db8::1", "2001:db8::2", "192.0.2.1", "192.0.2.2"},
                               {"2001:db8::1", "192.0.2.1", "2001:db8::2", "192.0.2.2"}},
                      Ordering{"FourFirstAndFewerSix",
                               {"192.0.2.1", "192.0.2.2", "192.0.2.3", "2001:db8::1"},
                               {"192.0.2.1", "2001:db8::1", "192.0.2.2", "192.0.2.3"}},
                      Ordering{"MixedAlready",
                               {"::1", "127.0.0.1", "2001:db8::1"},
                               {"::1", "127.0.0.1", "2001:db8::1"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
