// Test support for HTTPS clients: test certificates, a raw TLS server on 127.0.0.1 (or ::1) that
// records each request byte for byte and answers with a canned answer, and a port that refuses.
//
//   using namespace tallyvane::testing;
//   TlsTestServer server;                              // answers 200 to every request
//   ... send to server.Url("/api/") ...
//   auto requests = server.WaitForRequests(1);
//   EXPECT_EQ(requests.at(0).bytes, "POST /api/tallyvane HTTP/1.1\r\n...");
//
//   TlsTestServer redirect(CannedAnswer::Status(301, {{"Location", other.Url("/")}}));
//   TlsTestServer broken(CannedAnswer::Raw("garbage\r\n\r\n"));
//   TlsTestServer stranger(CannedAnswer::Status(200), ServerCertificate::OtherHost);
//
// Every server trusts nothing and is trusted through the test CA: constructing a server (or
// calling TrustTestCertificates) makes the certificates once per process and sets
// SSL_CERT_FILE to the test CA, before any client thread exists. Each connection gets one
// answer and is then closed; connections are served one after another.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SocketHelpers.h"

namespace tallyvane::testing {

// Certificates made by scripts/make-pki, once per build folder (tests/pki) and shared by the
// test processes.
struct TestCertificates {
    std::filesystem::path ca;             // the CA certificate (PEM)
    std::filesystem::path localhostCert;  // for localhost, 127.0.0.1 and ::1
    std::filesystem::path localhostKey;
    std::filesystem::path otherhostCert;  // for other.invalid only
    std::filesystem::path otherhostKey;
};

// Made once per process; sets SSL_CERT_FILE to `ca`, so that TLS clients in this process trust
// them (and nothing else). Throws std::runtime_error when the script fails.
const TestCertificates& TrustTestCertificates();

// The certificate the server shows.
enum class ServerCertificate {
    Localhost,  // trusted, names localhost, 127.0.0.1 and ::1
    OtherHost,  // trusted, names other.invalid only
    Untrusted,  // names localhost, signed by a CA that nothing trusts
    None,       // no TLS at all: a plain TCP server (a proxy, or plain HTTP on an https URL)
};

// The bytes sent back once a whole request has been read.
struct CannedAnswer {
    std::string bytes;  // sent as they are; empty means close before any status line
    std::chrono::milliseconds delay{0};  // from the request's arrival to the answer

    // "HTTP/1.1 <code> <reason>", the extra headers, Content-Length: 0, Connection: close.
    static CannedAnswer Status(
        int code, const std::vector<std::pair<std::string, std::string>>& headers = {});
    static CannedAnswer Raw(std::string bytes);
    static CannedAnswer CloseBeforeStatusLine();
    // `answer`, sent `delay` after the request has arrived.
    static CannedAnswer Late(std::chrono::milliseconds delay, CannedAnswer answer);
};

struct ReceivedRequest {
    std::string bytes;                               // head and body exactly as received
    std::chrono::steady_clock::time_point accepted;  // when its connection was accepted
    std::optional<std::string> serverName;           // the client's SNI, if it sent one
};

class TlsTestServer {
public:
    explicit TlsTestServer(CannedAnswer answer = CannedAnswer::Status(200),
                           ServerCertificate certificate = ServerCertificate::Localhost,
                           Loopback loopback = Loopback::Ipv4);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::uint16_t Port() const;
    // "https://localhost:<port>" followed by `path` ("http://" for ServerCertificate::None);
    // "https://[::1]:<port>" on IPv6.
    std::string Url(std::string_view path = "/") const;

    // Applies to connections accepted from now on.
    void SetAnswer(CannedAnswer answer);

    // Every complete request so far, in order of arrival. A request is complete when its head
    // (up to the empty line) and as many body bytes as its Content-Length names are in
    // (chunked bodies are not understood).
    std::vector<ReceivedRequest> Requests() const;
    // Waits until `count` requests are in or `timeout` has passed; returns what is in.
    std::vector<ReceivedRequest> WaitForRequests(
        std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // TCP connections accepted so far, whether or not a request came over them.
    std::size_t Connections() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A port on 127.0.0.1 that refuses every connection for as long as this object lives
// (bound, never listening, so nobody else can take it meanwhile).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t Port() const { return m_port; }
    // "https://localhost:<port>" followed by `path`.
    std::string Url(std::string_view path = "/") const;

private:
    int m_socket;
    std::uint16_t m_port;
};

}  // namespace tallyvane::testing
