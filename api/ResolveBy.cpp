#include "ResolveBy.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>
#include <netdb.h>
#include <sys/socket.h>

#include "DetachedCall.h"

namespace tallyvane::api {
namespace {

using boost::asio::ip::tcp;

struct Found {
    boost::system::error_code error;
    std::vector<tcp::endpoint> endpoints;
};

// getaddrinfo's failures as Asio's resolver reports them: a resolver that timed out or could not
// be reached (EAI_AGAIN) is a failure for the moment, apart from a name that does not exist.
boost::system::error_code LookUpError(int result) {
    namespace error = boost::asio::error;
    switch (result) {
        case EAI_AGAIN:
            return error::host_not_found_try_again;
        case EAI_FAIL:
            return error::no_recovery;
        case EAI_MEMORY:
            return error::no_memory;
        case EAI_SYSTEM:
            return {errno, boost::system::system_category()};
        default:  // EAI_NONAME, EAI_NODATA, and families or services this host has none of
            return error::host_not_found;
    }
}

// getaddrinfo as Asio's resolver calls it by default: stream sockets, the families that this
// host has addresses for.
Found LookUp(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(list, ::freeaddrinfo);
    Found found;
    if (result != 0) {
        found.error = LookUpError(result);
        return found;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        tcp::endpoint endpoint;
        endpoint.resize(entry->ai_addrlen);
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.port(port);
        found.endpoints.push_back(endpoint);
    }
    if (found.endpoints.empty()) found.error = boost::asio::error::host_not_found;
    return found;
}

}  // namespace

std::vector<tcp::endpoint> ResolveBy(const std::string& host, std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline) {
    boost::system::error_code notAnAddress;
    const auto address = boost::asio::ip::make_address(host, notAnAddress);
    if (!notAnAddress) return {tcp::endpoint(address, port)};

    // The system's resolver cannot be cancelled: a look-up that does not answer is left behind.
    std::optional<Found> found = ResultBy(
        [host, port]() noexcept {
            try {
                return LookUp(host, port);
            } catch (...) {  // out of memory: an error for the caller, never an end of the process
                return Found{boost::asio::error::no_memory, {}};
            }
        },
        deadline);
    if (!found) throw boost::system::system_error(boost::asio::error::timed_out);
    if (found->error) throw boost::system::system_error(found->error);
    return std::move(found->endpoints);
}

}  // namespace tallyvane::api
