#include "ResolveBy.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>
#include <netdb.h>
#include <pplx/pplxtasks.h>
#include <sys/socket.h>

namespace tallyvane::api {
namespace {

using boost::asio::ip::tcp;

// The look-up's outcome, shared with the pool thread that may finish after the caller has gone.
struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<int> result;  // getaddrinfo's
    std::vector<tcp::endpoint> endpoints;
};

// getaddrinfo as Asio's resolver calls it by default: stream sockets, the families that this
// host has addresses for.
void LookUp(Lookup& lookup, const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    std::vector<tcp::endpoint> endpoints;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        tcp::endpoint endpoint;
        endpoint.resize(entry->ai_addrlen);
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.port(port);
        endpoints.push_back(endpoint);
    }
    if (found != nullptr) ::freeaddrinfo(found);
    {
        const std::lock_guard lock(lookup.mutex);
        lookup.result = result;
        lookup.endpoints = std::move(endpoints);
    }
    lookup.done.notify_all();
}

}  // namespace

std::vector<tcp::endpoint> ResolveBy(const std::string& host, std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline) {
    boost::system::error_code notAnAddress;
    const auto address = boost::asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) return {tcp::endpoint(address, port)};

    auto lookup = std::make_shared<Lookup>();
    pplx::create_task([lookup, host, port] { LookUp(*lookup, host, port); });
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->result.has_value(); })) {
        throw boost::system::system_error(boost::asio::error::timed_out);
    }
    if (*lookup->result != 0 || lookup->endpoints.empty()) {
        throw boost::system::system_error(boost::asio::error::host_not_found);
    }
    return lookup->endpoints;
}

}  // namespace tallyvane::api
