// tinyproxy (Debian's tinyproxy-bin), run by a test on 127.0.0.1 (or ::1) with a configuration
// of its own: it tunnels CONNECT to any port, for one user with Basic authentication, and logs
// into a temporary folder that goes away with it.
//
//   TinyProxy proxy("user", "password");
//   setenv("https_proxy", ("http://user:password@" + proxy.HostPort()).c_str(), 1);
#pragma once

#include <cstdint>
#include <string>

#include "PeerProcess.h"
#include "SocketHelpers.h"

namespace tallyvane::testing {

class TinyProxy {
public:
    // Starts the proxy and waits until it accepts connections; throws std::runtime_error
    // (with the proxy's own output) when it cannot be started.
    TinyProxy(const std::string& user, const std::string& password,
              Loopback loopback = Loopback::Ipv4);
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    std::uint16_t Port() const { return m_port; }
    // "127.0.0.1:<port>" or "[::1]:<port>"
    std::string HostPort() const;
    // What the proxy has logged so far, for failure messages.
    std::string Log() const;

private:
    bool Start(const std::string& user, const std::string& password);

    PeerProcess m_process{"proxy"};
    Loopback m_loopback;
    std::uint16_t m_port = 0;
};

}  // namespace tallyvane::testing
