// Connecting to the first of several addresses that answers, as RFC 8305 (Happy Eyeballs) does:
// the addresses are tried in the resolver's order with the families alternating; when one has
// not connected within kConnectionAttemptDelay (or has failed), the next is tried alongside it.
// The first connection that completes wins; the others are closed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace tallyvane::api {

constexpr std::chrono::milliseconds kConnectionAttemptDelay{250};

// The order of the attempts: the first address's family first, then the families alternating,
// each family in the resolver's order.
std::vector<boost::asio::ip::tcp::endpoint> InterleaveFamilies(
    std::vector<boost::asio::ip::tcp::endpoint> endpoints);

using RaceConnectDone =
    std::function<void(boost::system::error_code, boost::asio::ip::tcp::socket)>;

// Starts the race on `executor`; `done` is called once, there: with the connected socket, or
// with the last attempt's error when every address failed, or timed_out at `deadline`.
void StartRaceConnect(const boost::asio::any_io_executor& executor,
                      std::vector<boost::asio::ip::tcp::endpoint> endpoints,
                      std::chrono::steady_clock::time_point deadline, RaceConnectDone done);

// The same as an asynchronous operation of Asio's (co_await with use_awaitable gives the socket).
template <class CompletionToken>
auto AsyncRaceConnect(const boost::asio::any_io_executor& executor,
                      std::vector<boost::asio::ip::tcp::endpoint> endpoints,
                      std::chrono::steady_clock::time_point deadline, CompletionToken&& token) {
    return boost::asio::async_initiate<CompletionToken, void(boost::system::error_code,
                                                             boost::asio::ip::tcp::socket)>(
        [&executor, deadline](auto handler, std::vector<boost::asio::ip::tcp::endpoint> addresses) {
            // The handler may be move-only; the callback that carries it must be copyable.
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            StartRaceConnect(
                executor, std::move(addresses), deadline,
                [shared](boost::system::error_code error, boost::asio::ip::tcp::socket socket) {
                    (*shared)(error, std::move(socket));
                });
        },
        token, std::move(endpoints));
}

}  // namespace tallyvane::api
