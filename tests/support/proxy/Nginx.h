// nginx (Debian's nginx-light), run by a test on 127.0.0.1 as a real web server would serve the
// terminal web API: TLS with the test CA's localhost certificate, 200 for POST /api/tallyvane,
// and the "param" header of each such request written to a log of its own as it arrived.
//
//   Nginx server;
//   ... send to server.Url("/api/") ...
//   EXPECT_EQ(server.WaitForParams(1), std::vector<std::string>{expected});
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PeerProcess.h"

namespace tallyvane::testing {

class Nginx {
public:
    // Starts nginx and waits until it accepts connections; throws std::runtime_error (with its
    // own output) when it cannot be started.
    Nginx();

    std::uint16_t Port() const { return m_port; }
    // "https://localhost:<port>" followed by `path`.
    std::string Url(std::string_view path) const;

    // The "param" values logged so far, one per request, after waiting until `count` are in or
    // `timeout` has passed.
    std::vector<std::string> WaitForParams(
        std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // nginx's own output and error log, for failure messages.
    std::string Log() const;

private:
    bool Start();

    PeerProcess m_process{"nginx"};
    std::uint16_t m_port = 0;
};

}  // namespace tallyvane::testing
