#include "HttpsExchange.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <cpprest/http_msg.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "RaceConnect.h"
#include "ReceiveAllowance.h"
#include "ResolveBy.h"

namespace tallyvane::api {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// What an http proxy URL without a port means to the HTTP library.
constexpr std::uint16_t kDefaultProxyPort = 8080;
constexpr unsigned kSwitchingProtocols = 101;

bool IsAddress(const std::string& host) {
    boost::system::error_code notAnAddress;
    asio::ip::make_address(host, notAnAddress);
    return !notAnAddress;
}

// The system's trust store, or the one that SSL_CERT_FILE or SSL_CERT_DIR names.
asio::ssl::context MakeTlsContext() {
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.set_default_verify_paths();
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    return context;
}

// Made once per process, on first use: the trust store is read once, not for every Run. Each
// exchange's host checks are set on its own connection, never here.
asio::ssl::context& TlsContext() {
    static asio::ssl::context context = MakeTlsContext();
    return context;
}

// "HTTP/1.1 200", a status line without its reason phrase or the space before it: RFC 9112 lets
// a client read it by its status code, which Beast's parser does only with the space.
bool LacksReasonSpace(std::string_view line) {
    constexpr std::string_view kForm = "HTTP/d.d ddd";
    if (line.size() != kForm.size()) return false;
    for (std::size_t at = 0; at < kForm.size(); ++at) {
        const bool digit = line[at] >= '0' && line[at] <= '9';
        if (kForm[at] == 'd' ? !digit : line[at] != kForm[at]) return false;
    }
    return true;
}

class Exchange {
public:
    explicit Exchange(const ExchangePlan& plan) : m_plan(plan), m_deadline(plan.deadline) {}

    AnswerHead Run() {
        const std::string& host = m_plan.proxy ? m_plan.proxy->host : m_plan.destination.host;
        const std::uint16_t port =
            m_plan.proxy ? m_plan.proxy->port.value_or(kDefaultProxyPort) : m_plan.destination.port;
        m_failure = m_plan.proxy ? "Error resolving proxy address" : "Error resolving address";
        std::vector<tcp::endpoint> endpoints;
        try {
            endpoints = ResolveBy(host, port, StepDeadline());
        } catch (const boost::system::system_error& error) {
            Fail(error.code());
        }

        std::exception_ptr failure;
        AnswerHead answer;
        asio::co_spawn(m_io, Talk(std::move(endpoints)),
                       [&](std::exception_ptr thrown, AnswerHead head) {
                           failure = std::move(thrown);
                           answer = std::move(head);
                       });
        m_io.run();
        if (failure) std::rethrow_exception(failure);
        return answer;
    }

private:
    awaitable<AnswerHead> Talk(std::vector<tcp::endpoint> endpoints) {
        try {
            Begin(m_plan.proxy ? "Failed to connect to any resolved proxy endpoint"
                               : "Failed to connect to any resolved endpoint");
            m_tcp.socket() = co_await AsyncRaceConnect(m_io.get_executor(), std::move(endpoints),
                                                       StepDeadline(), use_awaitable);
            // The request follows the handshake's last flight at once, not after its ACK.
            m_tcp.socket().set_option(tcp::no_delay(true));
            if (m_plan.proxy) co_await OpenTunnel();

            Begin("Error in SSL handshake");
            ExpectCertificateFor(m_plan.destination.host);
            co_await m_tls.async_handshake(asio::ssl::stream_base::client, use_awaitable);

            Begin("Failed to write request");
            co_await asio::async_write(m_tls, asio::buffer(m_plan.request), use_awaitable);

            co_return co_await ReadFinalHead(m_tls, "Failed to read HTTP status line");
        } catch (const boost::system::system_error& error) {
            Fail(error.code());
        }
    }

    awaitable<void> OpenTunnel() {
        Begin("Failed to send connect request to proxy");
        const std::string connect = ConnectHead(m_plan.destination, m_plan.proxy->credentials);
        co_await asio::async_write(m_received, asio::buffer(connect), use_awaitable);
        const AnswerHead answer =
            co_await ReadFinalHead(m_received, "Failed to read HTTP status line from proxy");
        // Any 2xx opens the tunnel (RFC 9110, 9.3.6); anything else is the proxy's refusal, and
        // nothing goes past it.
        if (answer.status / 100 != 2) {
            throw web::http::http_exception("Expected a 2xx response from proxy, received: " +
                                            std::to_string(answer.status));
        }
        // Until the client's TLS starts, the tunnel has nothing to say.
        if (m_buffer.size() != 0) {
            throw web::http::http_exception("The proxy sent more than its answer to CONNECT");
        }
    }

    // Reads answer heads until a final one; interim ones (100 Continue, 103 Early Hints...)
    // announce it. 101 would switch to another protocol, which no request here asks for.
    template <class Stream>
    awaitable<AnswerHead> ReadFinalHead(Stream& stream, const char* failure) {
        for (;;) {
            Begin(failure);
            co_await ReadStatusLine(stream);
            http::response_parser<http::empty_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(kMostHeadBytes));
            // The body is never read, so no length that the head announces is too long. (Boost
            // 1.74 takes "no limit" as a limit below every length, so the highest one it is.)
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            co_await http::async_read_header(stream, m_buffer, parser, use_awaitable);
            const unsigned status = parser.get().result_int();
            if (status == kSwitchingProtocols) {
                throw web::http::http_exception("The server answered 101 Switching Protocols");
            }
            if (status / 100 != 1) {
                co_return AnswerHead{static_cast<std::uint16_t>(status),
                                     std::string(parser.get().reason())};
            }
        }
    }

    // Reads until the buffer holds the status line whole, within the head's bound, and gives a
    // line that lacks the space before an empty reason phrase its space. Nothing else changes.
    template <class Stream>
    awaitable<void> ReadStatusLine(Stream& stream) {
        constexpr std::string_view kLineEnd = "\r\n";
        constexpr std::size_t kMostPerRead = 4096;
        for (;;) {
            const auto held = m_buffer.data();
            const std::string_view text(static_cast<const char*>(held.data()), held.size());
            if (const auto end = text.find(kLineEnd); end != std::string_view::npos) {
                if (LacksReasonSpace(text.substr(0, end))) InsertSpaceAt(end);
                co_return;
            }
            const std::size_t room = m_buffer.max_size() - m_buffer.size();
            if (room == 0) throw boost::system::system_error(http::error::header_limit);
            const std::size_t got = co_await stream.async_read_some(
                m_buffer.prepare(std::min(room, kMostPerRead)), use_awaitable);
            m_buffer.commit(got);
        }
    }

    void InsertSpaceAt(std::size_t at) {
        if (m_buffer.size() == m_buffer.max_size()) {
            throw boost::system::system_error(http::error::header_limit);
        }
        m_buffer.commit(asio::buffer_size(m_buffer.prepare(1)));
        auto* bytes = static_cast<char*>(m_buffer.data().data());
        std::memmove(bytes + at + 1, bytes + at, m_buffer.size() - 1 - at);
        bytes[at] = ' ';
    }

    // SNI names a host only by name (RFC 6066, 3); the certificate must be for that name, or for
    // that address among its IP subject alternative names.
    void ExpectCertificateFor(const std::string& host) {
        SSL* ssl = m_tls.native_handle();
        const bool set = IsAddress(host)
                             ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                             : SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 &&
                                   SSL_set1_host(ssl, host.c_str()) == 1;
        if (!set) throw web::http::http_exception("Error in SSL handshake: cannot check " + host);
        m_tls.set_verify_mode(asio::ssl::verify_peer);
    }

    Clock::time_point StepDeadline() const {
        return std::min(Clock::now() + m_plan.stepTimeout, m_deadline);
    }

    // The next step may take the step time-out, and no longer than the whole exchange has left.
    void Begin(const char* failure) {
        m_failure = failure;
        m_tcp.expires_at(StepDeadline());
    }

    [[noreturn]] void Fail(const boost::system::error_code& error) const {
        if (m_received.Exhausted()) {
            throw ExchangeTooLarge("the server or proxy sent more than " +
                                   std::to_string(kMostReceivedPerExchange) +
                                   " bytes for one request");
        }
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            throw ExchangeTooLarge("an answer's head was longer than " +
                                   std::to_string(kMostHeadBytes) + " bytes");
        }
        std::string what = m_failure;
        if (error == beast::error::timeout || error == asio::error::timed_out) {
            what += " (timed out)";
        } else {
            what += ": " + error.message();
        }
        throw web::http::http_exception(error.value(), what);
    }

    const ExchangePlan& m_plan;
    const Clock::time_point m_deadline;
    const char* m_failure = "";

    // Declared in the order of their use; destroyed, and so closed, in reverse on this thread.
    asio::io_context m_io{1};
    beast::tcp_stream m_tcp{m_io};
    ReceiveAllowance<beast::tcp_stream> m_received{m_tcp, kMostReceivedPerExchange};
    asio::ssl::stream<ReceiveAllowance<beast::tcp_stream>&> m_tls{m_received, TlsContext()};
    beast::flat_buffer m_buffer{kMostHeadBytes};
};

}  // namespace

AnswerHead ExchangeOverHttps(const ExchangePlan& plan) { return Exchange(plan).Run(); }

void PrepareTlsContext() { TlsContext(); }

}  // namespace tallyvane::api
