// What one exchange with the terminal web API may take: its bytes and its time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace tallyvane::api {

// The status line and header section of one answer (an interim answer, the final one, or a
// proxy's answer to CONNECT).
constexpr std::size_t kMostHeadBytes = std::size_t{64} * 1024;

// Everything that the peers of one exchange may send, counted on its TCP connection: the
// proxy's answer, the TLS handshake, interim answers and the final head fit in it many times.
constexpr std::uint64_t kMostReceivedPerExchange = std::uint64_t{1024} * 1024;

// However slowly the peers go, the exchange ends by then. Each of its steps (name resolution,
// connection, the proxy's tunnel, TLS handshake, sending, each answer's head) has the HTTP
// library's own time-out on top of that.
constexpr std::chrono::seconds kWholeExchangeTimeout{60};

// Once the answer is in, the client sends its close_notify and waits this long at most for the
// peer's before it closes the connection (RFC 8446, 6.1): a peer that keeps its own back holds
// nothing up.
constexpr std::chrono::milliseconds kMostCloseWait{200};

// The peers sent more than the client takes; the exchange was ended and its connection closed.
class ExchangeTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tallyvane::api
