// A real server program that a test runs on loopback: started in a temporary folder of its own,
// ready once it accepts connections, stopped and its folder removed when the object goes.
//
//   PeerProcess peer("tinyproxy");                     // the folder's name says whose it is
//   const std::uint16_t port = FreeLoopbackPort(Loopback::Ipv4);
//   ... write a configuration into peer.Folder() that names the port ...
//   if (!peer.Start({"tinyproxy", "-d", "-c", config}, Loopback::Ipv4, port)) ... peer.Output()
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "SocketHelpers.h"

namespace tallyvane::testing {

// A port on the loopback address that was free a moment ago (bound, then closed).
std::uint16_t FreeLoopbackPort(Loopback loopback);

class PeerProcess {
public:
    explicit PeerProcess(const std::string& name);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // Runs `argv` (found on PATH) with its output in the folder's output.log, and waits until it
    // accepts connections on `port`. False when it exits first (the port was taken meanwhile,
    // say) or does not accept in time; then it is stopped.
    bool Start(const std::vector<std::string>& argv, Loopback loopback, std::uint16_t port);
    // SIGTERM, then SIGKILL if it does not go.
    void Stop();

    // The contents of a file in the folder, empty when there is none.
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
};

}  // namespace tallyvane::testing
