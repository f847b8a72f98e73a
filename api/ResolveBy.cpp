#include "ResolveBy.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>
#include <netdb.h>
#include <sys/socket.h>

namespace tallyvane::api {
namespace {

using boost::asio::ip::tcp;

// The look-up's inputs and outcome, shared with its thread, which may finish long after the
// caller has gone.
struct Lookup {
    Lookup(std::string name, std::uint16_t number) : host(std::move(name)), port(number) {}

    const std::string host;
    const std::uint16_t port;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<boost::system::error_code> error;
    std::vector<tcp::endpoint> endpoints;
};

// getaddrinfo as Asio's resolver calls it by default: stream sockets, the families that this
// host has addresses for.
std::vector<tcp::endpoint> LookUp(const Lookup& lookup, boost::system::error_code& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(lookup.host.c_str(), nullptr, &hints, &found);
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, ::freeaddrinfo);
    std::vector<tcp::endpoint> endpoints;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        tcp::endpoint endpoint;
        endpoint.resize(entry->ai_addrlen);
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.port(lookup.port);
        endpoints.push_back(endpoint);
    }
    if (result != 0 || endpoints.empty()) error = boost::asio::error::host_not_found;
    return endpoints;
}

// Runs on a thread of its own. Nothing waits for it to end, so a resolver that does not answer
// holds neither a later exchange nor the end of the process.
void Answer(const std::shared_ptr<Lookup>& lookup) {
    boost::system::error_code error;
    std::vector<tcp::endpoint> endpoints;
    try {
        endpoints = LookUp(*lookup, error);
    } catch (...) {  // out of memory: an error for the caller, never an end of the process
        error = boost::asio::error::no_memory;
    }
    {
        const std::lock_guard lock(lookup->mutex);
        lookup->error = error;
        lookup->endpoints = std::move(endpoints);
    }
    lookup->done.notify_all();
}

}  // namespace

std::vector<tcp::endpoint> ResolveBy(const std::string& host, std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline) {
    boost::system::error_code notAnAddress;
    const auto address = boost::asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) return {tcp::endpoint(address, port)};

    const auto lookup = std::make_shared<Lookup>(host, port);
    std::thread([lookup] { Answer(lookup); }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->error.has_value(); })) {
        throw boost::system::system_error(boost::asio::error::timed_out);
    }
    if (*lookup->error) throw boost::system::system_error(*lookup->error);
    return std::move(lookup->endpoints);
}

}  // namespace tallyvane::api
