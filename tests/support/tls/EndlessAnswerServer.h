// A hostile HTTPS server on 127.0.0.1 whose answer never ends: once a request head is in, it
// sends `head` and then `piece` over and over, for as long as the client takes them, until the
// client closes the connection or the server is destroyed. Connections are served one after
// another. With ServerCertificate::None it speaks plain TCP, as a hostile proxy would.
//
//   EndlessAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\n",
//                              std::string(16384, 'x'));
//   ... send to server.Url("/api/") ...
//   server.WaitForClientToLeave(10s);   // true once the client has closed the connection
//   server.BytesSent();                 // what the client was handed so far
//   server.NoteWhenSentPast(1 << 20);   // then TimeSentPast() says when that much had gone
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TlsTestServer.h"

namespace tallyvane::testing {

class EndlessAnswerServer {
public:
    EndlessAnswerServer(std::string head, std::string piece,
                        ServerCertificate certificate = ServerCertificate::Localhost);
    ~EndlessAnswerServer();
    EndlessAnswerServer(const EndlessAnswerServer&) = delete;
    EndlessAnswerServer& operator=(const EndlessAnswerServer&) = delete;

    std::uint16_t Port() const;
    // "https://localhost:<port>" (http:// for a plain server) followed by `path`.
    std::string Url(std::string_view path = "/") const;

    // Bytes of the answer (head and pieces) that the client's TLS layer has taken so far.
    std::uint64_t BytesSent() const;
    // Marks the moment when the bytes sent first reach `bytes` (set before a client comes).
    void NoteWhenSentPast(std::uint64_t bytes);
    std::optional<std::chrono::steady_clock::time_point> TimeSentPast() const;
    // From now on the pieces go one byte at a time, `pause` apart: a peer that trickles.
    void Trickle(std::chrono::milliseconds pause);
    // Waits until a client has closed a connection in the middle of its answer, or `timeout`.
    bool WaitForClientToLeave(std::chrono::milliseconds timeout) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace tallyvane::testing
