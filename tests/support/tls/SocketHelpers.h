// Small POSIX socket pieces of the test server.
#pragma once

#include <cstdint>

#include <sys/socket.h>

namespace tallyvane::testing {

// Owns one file descriptor.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();

private:
    int m_fd = -1;
};

// A pipe whose write end wakes a thread that polls the read end.
class WakePipe {
public:
    WakePipe();
    int ReadEnd() const { return m_read.Get(); }
    void Wake();

private:
    FileDescriptor m_read;
    FileDescriptor m_write;
};

// The loopback address that a test server listens on.
enum class Loopback { Ipv4, Ipv6 };

// 127.0.0.1 or ::1 with `port`; `length` is set to the address's size.
sockaddr_storage LoopbackAddress(Loopback loopback, std::uint16_t port, socklen_t& length);

// A TCP socket bound to 127.0.0.1 (or ::1) on a port that the kernel picks (returned in `port`).
FileDescriptor BindLoopback(std::uint16_t& port, Loopback loopback = Loopback::Ipv4);
// The same, listening.
FileDescriptor ListenOnLoopback(std::uint16_t& port, Loopback loopback = Loopback::Ipv4);

// Small exchanges would otherwise wait for delayed acknowledgements.
void SetNoDelay(int socket);
void SetIoTimeout(int socket, int seconds);
// A peer that goes away must not kill the test process when the server writes.
void IgnoreSigpipe();

}  // namespace tallyvane::testing
