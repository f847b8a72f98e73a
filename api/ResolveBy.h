// Name resolution that ends by a deadline, however long the system's resolver takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

namespace tallyvane::api {

// The addresses of `host` (a name, or an address in text, IPv6 without brackets) with `port`,
// in the order that the system's resolver gives them. A name is looked up on a detached thread of
// its own, so that a resolver that stalls is left behind at `deadline` and holds no thread that
// anything else waits for. Throws boost::system::system_error: host_not_found (no such name),
// host_not_found_try_again (the resolver failed for the moment), no_recovery, no_memory, or
// timed_out.
std::vector<boost::asio::ip::tcp::endpoint> ResolveBy(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline);

}  // namespace tallyvane::api
