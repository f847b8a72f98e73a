#include "TinyProxy.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SocketHelpers.h"

extern char** environ;

namespace tallyvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTimeout = 10s;
constexpr auto kStopTimeout = 5s;
// A port picked free can be taken by someone else before the proxy binds it.
constexpr int kStartAttempts = 3;

std::filesystem::path MakeTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tallyvane-proxy-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

std::uint16_t FreeLoopbackPort(Loopback loopback) {
    // Bound and closed again at once; the port is very likely still free.
    FileDescriptor socket(
        ::socket(loopback == Loopback::Ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    sockaddr_storage address = LoopbackAddress(loopback, 0, length);
    if (!socket.Valid() ||
        ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::system_error(errno, std::generic_category(), "bind a loopback port");
    }
    return ntohs(loopback == Loopback::Ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                            : reinterpret_cast<sockaddr_in&>(address).sin_port);
}

bool Accepts(Loopback loopback, std::uint16_t port) {
    FileDescriptor socket(
        ::socket(loopback == Loopback::Ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    sockaddr_storage address = LoopbackAddress(loopback, port, length);
    return socket.Valid() &&
           ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), length) == 0;
}

// Waits for the child for at most `timeout`; true once it has been reaped.
bool Reap(pid_t pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace

TinyProxy::TinyProxy(const std::string& user, const std::string& password, Loopback loopback)
    : m_folder(MakeTemporaryFolder()), m_loopback(loopback) {
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (Start(user, password)) return;
    }
    const std::string log = Log();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    throw std::runtime_error("tinyproxy did not start (scripts/install-deps installs it):\n" + log);
}

TinyProxy::~TinyProxy() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string TinyProxy::HostPort() const {
    return (m_loopback == Loopback::Ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_port);
}

std::string TinyProxy::Log() const {
    std::ostringstream text;
    for (const char* name : {"output.log", "tinyproxy.log"}) {
        std::ifstream file(m_folder / name);
        // Read as a string: inserting an empty file's buffer would fail the whole stream.
        if (file) {
            text << name << ":\n" << std::string(std::istreambuf_iterator<char>(file), {}) << "\n";
        }
    }
    return text.str();
}

bool TinyProxy::Start(const std::string& user, const std::string& password) {
    m_port = FreeLoopbackPort(m_loopback);
    const char* address = m_loopback == Loopback::Ipv6 ? "::1" : "127.0.0.1";
    const std::filesystem::path config = m_folder / "tinyproxy.conf";
    {
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << m_port << "\n"
            << "Listen " << address << "\n"
            << "Timeout 30\n"
            << "MaxClients 8\n"
            << "Allow " << address << "\n"
            << "LogFile \"" << (m_folder / "tinyproxy.log").string() << "\"\n"
            << "LogLevel Info\n"
            << "DisableViaHeader Yes\n"
            << "BasicAuth " << user << " " << password << "\n";
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = (m_folder / "output.log").string();
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = "tinyproxy";
    std::string foreground = "-d";
    std::string configOption = "-c";
    std::string configPath = config.string();
    char* argv[] = {program.data(), foreground.data(), configOption.data(), configPath.data(),
                    nullptr};
    const int spawned = ::posix_spawnp(&m_pid, "tinyproxy", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        std::ofstream(output, std::ios::app) << "cannot run tinyproxy: " << std::strerror(spawned);
        return false;
    }

    const auto until = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;  // it gave up, most likely because the port was taken meanwhile
            return false;
        }
        if (Accepts(m_loopback, m_port)) return true;
        std::this_thread::sleep_for(20ms);
    }
    Stop();
    return false;
}

void TinyProxy::Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    if (!Reap(m_pid, kStopTimeout)) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

}  // namespace tallyvane::testing
