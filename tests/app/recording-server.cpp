// A tiny HTTPS server for the dialog and send tests: answers every request with one status code and
// appends each request's request line to a log file, one line per request, and the value of
// its param header to LOG.param. After its answer it waits (at most 2 s) for the client to close,
// and appends to LOG.close "close_notify" when the client ended its TLS session so, or
// "no close_notify" when it just closed.
// Usage: recording-server PORT CERT.pem KEY.pem LOG ANSWER [GATE]   (prints "ready" once
// listening). ANSWER is a status code ("HTTP/1.1 503 X"), or one of:
//   bare-lf        200, each line of the head ending in a bare LF
//   CODE-alone     the status line without a reason phrase ("HTTP/1.1 503")
//   head:BYTES     200 with a head of exactly BYTES bytes (from 80)
// With GATE, each answer waits until a file of that name exists (at most 60 s), so
// that a test can look at the client while its request is outstanding.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

void WaitForGate(const std::string& gate) {
    if (gate.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct stat info {};
    while (stat(gate.c_str(), &info) != 0 && std::chrono::steady_clock::now() < deadline) {
        usleep(20 * 1000);
    }
}

// The value of the first header field so named (case-insensitive), without surrounding blanks.
std::string HeaderValue(const std::string& request, const std::string& name) {
    const std::string head = request.substr(0, request.find("\r\n\r\n"));
    for (std::size_t line = head.find("\r\n"); line != std::string::npos;) {
        const std::size_t start = line + 2;
        const std::size_t end = std::min(head.find("\r\n", start), head.size());
        const std::string field = head.substr(start, end - start);
        const std::size_t colon = field.find(':');
        if (colon == name.size() && strncasecmp(field.c_str(), name.c_str(), colon) == 0) {
            const std::size_t first = field.find_first_not_of(" \t", colon + 1);
            const std::size_t last = field.find_last_not_of(" \t");
            return first == std::string::npos ? "" : field.substr(first, last - first + 1);
        }
        line = end < head.size() ? end : std::string::npos;
    }
    return "";
}

std::string Answer(const std::string& kind) {
    constexpr std::string_view kTail = "Content-Length: 0\r\nConnection: close\r\n\r\n";
    if (kind == "bare-lf") return "HTTP/1.1 200 OK\nContent-Length: 0\nConnection: close\n\n";
    if (kind.ends_with("-alone"))
        return "HTTP/1.1 " + kind.substr(0, 3) + "\r\n" + std::string(kTail);
    if (kind.starts_with("head:")) {
        // "X-Pad: aaa...\r\n" fills the head up to its size.
        const std::string start = "HTTP/1.1 200 OK\r\nX-Pad: ";
        const std::size_t size = std::strtoul(kind.c_str() + 5, nullptr, 10);
        const std::size_t fixed = start.size() + 2 + kTail.size();
        return start + std::string(size > fixed ? size - fixed : 0, 'a') + "\r\n" +
               std::string(kTail);
    }
    return "HTTP/1.1 " + kind + " X\r\n" + std::string(kTail);
}

// Whether the client sends close_notify before it closes the connection (RFC 8446, 6.1).
void NoteHowTheClientCloses(SSL* ssl, int client, const std::string& path) {
    timeval wait{2, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    const int got = SSL_read(ssl, &byte, 1);
    const bool notified = got <= 0 && SSL_get_error(ssl, got) == SSL_ERROR_ZERO_RETURN;
    std::ofstream(path, std::ios::app) << (notified ? "close_notify" : "no close_notify") << '\n';
}

void Serve(SSL_CTX* context, int client, const std::string& logPath, const std::string& status,
           const std::string& gate) {
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context));
    SSL_set_fd(ssl.get(), client);
    if (SSL_accept(ssl.get()) != 1) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 1 << 20) {
        const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        // The param header's value first, so that a test that has seen the request line can
        // read the document it carried.
        std::ofstream params(logPath + ".param", std::ios::app);
        params << HeaderValue(request, "param") << '\n';
        params.close();
        std::ofstream log(logPath, std::ios::app);
        log << request.substr(0, request.find("\r\n")) << '\n';
    }
    WaitForGate(gate);
    const std::string answer = Answer(status);
    SSL_write(ssl.get(), answer.data(), static_cast<int>(answer.size()));
    NoteHowTheClientCloses(ssl.get(), client, logPath + ".close");
    SSL_shutdown(ssl.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: recording-server PORT CERT KEY LOG STATUS [GATE]\n");
        return 2;
    }
    // A client that has gone is the next connection's business, not the end of the server.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<SSL_CTX, SslContextFree> context(SSL_CTX_new(TLS_server_method()));
    if (SSL_CTX_use_certificate_chain_file(context.get(), argv[2]) != 1 ||
        SSL_CTX_use_PrivateKey_file(context.get(), argv[3], SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    Socket listener(socket(AF_INET, SOCK_STREAM, 0));
    const int on = 1;
    setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Get(), 16) != 0) {
        std::perror("recording-server");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        Socket client(accept(listener.Get(), nullptr, nullptr));
        if (client.Get() >= 0)
            Serve(context.get(), client.Get(), argv[4], argv[5], argc == 7 ? argv[6] : "");
    }
}
