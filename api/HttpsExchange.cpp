#include "HttpsExchange.h"

#include <algorithm>
#include <array>
#include <exception>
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
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <cpprest/http_msg.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "ExchangeFailed.h"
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

// What the exchange was doing when it failed: what a failure means depends on it.
enum class Step { Resolve, Connect, Tunnel, Handshake, Send, Answer };

// The connection ended, or never came, for a reason of the network's or the peer's own.
bool LostTheConnection(const boost::system::error_code& error) {
    return error == asio::error::eof || error == asio::error::connection_reset ||
           error == asio::error::connection_aborted || error == asio::error::connection_refused ||
           error == asio::error::broken_pipe || error == asio::error::network_unreachable ||
           error == asio::error::network_down || error == asio::error::host_unreachable ||
           error == asio::ssl::error::stream_truncated;
}

class Exchange {
public:
    explicit Exchange(const ExchangePlan& plan) : m_plan(plan), m_deadline(plan.deadline) {}

    AnswerHead Run() {
        const std::string& host = m_plan.proxy ? m_plan.proxy->host : m_plan.destination.host;
        const std::uint16_t port =
            m_plan.proxy ? m_plan.proxy->port.value_or(kDefaultProxyPort) : m_plan.destination.port;
        // No timer of the connection's: the look-up keeps its own deadline.
        m_failure = m_plan.proxy ? "Error resolving proxy address" : "Error resolving address";
        m_step = Step::Resolve;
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
    // The exchange, and then the TLS session's close, whatever became of the exchange.
    awaitable<AnswerHead> Talk(std::vector<tcp::endpoint> endpoints) {
        std::exception_ptr failure;
        AnswerHead answer;
        try {
            answer = co_await Converse(std::move(endpoints));
        } catch (...) {
            failure = std::current_exception();
        }
        if (m_tlsUp && !m_connectionLost) co_await CloseTls();
        if (failure) std::rethrow_exception(failure);
        co_return answer;
    }

    awaitable<AnswerHead> Converse(std::vector<tcp::endpoint> endpoints) {
        try {
            Begin(m_plan.proxy ? "Failed to connect to any resolved proxy endpoint"
                               : "Failed to connect to any resolved endpoint",
                  Step::Connect);
            m_tcp.socket() = co_await AsyncRaceConnect(m_io.get_executor(), std::move(endpoints),
                                                       StepDeadline(), use_awaitable);
            // The request follows the handshake's last flight at once, not after its ACK.
            m_tcp.socket().set_option(tcp::no_delay(true));
            if (m_plan.proxy) co_await OpenTunnel();

            Begin("Error in SSL handshake", Step::Handshake);
            ExpectCertificateFor(m_plan.destination.host);
            co_await m_tls.async_handshake(asio::ssl::stream_base::client, use_awaitable);
            m_tlsUp = true;

            Begin("Failed to write request", Step::Send);
            co_await asio::async_write(m_tls, asio::buffer(m_plan.request), use_awaitable);

            co_return co_await ReadFinalHead(m_tls, "Failed to read HTTP status line",
                                             Step::Answer);
        } catch (const boost::system::system_error& error) {
            Fail(error.code());
        }
    }

    awaitable<void> OpenTunnel() {
        Begin("Failed to send connect request to proxy", Step::Tunnel);
        const std::string connect = ConnectHead(m_plan.destination, m_plan.proxy->credentials);
        co_await asio::async_write(m_received, asio::buffer(connect), use_awaitable);
        const AnswerHead answer = co_await ReadFinalHead(
            m_received, "Failed to read HTTP status line from proxy", Step::Tunnel);
        // Any 2xx opens the tunnel (RFC 9110, 9.3.6); anything else is the proxy's refusal, and
        // nothing goes past it.
        if (answer.status / 100 != 2) {
            throw ExchangeFailed(
                SendFailure::ProxyAnswer, 0,
                "Expected a 2xx response from proxy, received: " + std::to_string(answer.status),
                answer.status);
        }
        // Until the client's TLS starts, the tunnel has nothing to say.
        if (!m_pending.empty()) {
            throw ExchangeFailed(SendFailure::Protocol, 0,
                                 "The proxy sent more than its answer to CONNECT");
        }
    }

    // Reads answer heads until a final one; interim ones (100 Continue, 103 Early Hints...)
    // announce it. 101 would switch to another protocol, which no request here asks for.
    template <class Stream>
    awaitable<AnswerHead> ReadFinalHead(Stream& stream, const char* failure, Step step) {
        for (;;) {
            Begin(failure, step);
            const std::string head = co_await ReadHead(stream);
            boost::system::error_code error;
            AnswerHead answer = ParseAnswerHead(head, error);
            if (error) throw boost::system::system_error(error);
            if (answer.status == kSwitchingProtocols) {
                throw ExchangeFailed(SendFailure::Protocol, 0,
                                     "The server answered 101 Switching Protocols");
            }
            if (answer.status / 100 != 1) co_return answer;
        }
    }

    // The next head, whole, taken from what has arrived: every byte of it counts toward
    // kMostHeadBytes, and nothing is read past that bound. What follows it stays pending.
    template <class Stream>
    awaitable<std::string> ReadHead(Stream& stream) {
        std::size_t scanned = 0;
        for (;;) {
            if (const auto end = HeadEnd(m_pending, kMostHeadBytes, scanned)) {
                std::string head = m_pending.substr(0, *end);
                m_pending.erase(0, *end);
                co_return head;
            }
            const std::size_t room = kMostHeadBytes - std::min(kMostHeadBytes, m_pending.size());
            if (room == 0) throw boost::system::system_error(http::error::header_limit);
            const std::size_t got = co_await stream.async_read_some(
                asio::buffer(m_readBuffer.data(), std::min(room, m_readBuffer.size())),
                use_awaitable);
            m_pending.append(m_readBuffer.data(), got);
        }
    }

    // Sends close_notify and gives the peer's a moment; a peer that sends none, or closes
    // without it, ends the wait as well.
    awaitable<void> CloseTls() {
        m_tcp.expires_at(std::min(Clock::now() + kMostCloseWait, m_deadline));
        try {
            co_await m_tls.async_shutdown(use_awaitable);
        } catch (const boost::system::system_error&) {
            // stream_truncated, a time-out, the allowance used up: the connection closes anyway.
        }
    }

    // SNI names a host only by name (RFC 6066, 3); the certificate must be for that name, or for
    // that address among its IP subject alternative names.
    void ExpectCertificateFor(const std::string& host) {
        SSL* ssl = m_tls.native_handle();
        const bool set = IsAddress(host)
                             ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                             : SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 &&
                                   SSL_set1_host(ssl, host.c_str()) == 1;
        if (!set) {
            throw ExchangeFailed(SendFailure::Local, 0,
                                 "Error in SSL handshake: cannot check " + host);
        }
        m_tls.set_verify_mode(asio::ssl::verify_peer);
    }

    Clock::time_point StepDeadline() const {
        return std::min(Clock::now() + m_plan.stepTimeout, m_deadline);
    }

    // The next step may take the step time-out, and no longer than the whole exchange has left.
    void Begin(const char* failure, Step step) {
        m_failure = failure;
        m_step = step;
        m_tcp.expires_at(StepDeadline());
    }

    // What a failure of the current step means for whoever would try again.
    SendFailure KindOf(const boost::system::error_code& error) {
        if (error == beast::error::timeout || error == asio::error::timed_out) {
            return SendFailure::TimedOut;
        }
        switch (m_step) {
            case Step::Resolve:
                return error == asio::error::no_memory ? SendFailure::Local
                                                       : SendFailure::NameLookup;
            case Step::Connect:
            case Step::Send:
                return SendFailure::Connection;
            case Step::Handshake:
                if (SSL_get_verify_result(m_tls.native_handle()) != X509_V_OK) {
                    return SendFailure::Certificate;
                }
                return LostTheConnection(error) ? SendFailure::Connection : SendFailure::Protocol;
            case Step::Tunnel:
            case Step::Answer:
                return LostTheConnection(error) ? SendFailure::Connection : SendFailure::Protocol;
        }
        return SendFailure::Protocol;
    }

    [[noreturn]] void Fail(const boost::system::error_code& error) {
        if (m_received.Exhausted()) {
            throw ExchangeTooLarge("the server or proxy sent more than " +
                                   std::to_string(kMostReceivedPerExchange) +
                                   " bytes for one request");
        }
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            throw ExchangeTooLarge("an answer's head was longer than " +
                                   std::to_string(kMostHeadBytes) + " bytes");
        }
        const SendFailure kind = KindOf(error);
        m_connectionLost = kind == SendFailure::Connection || kind == SendFailure::TimedOut;
        std::string what = m_failure;
        if (kind == SendFailure::TimedOut) {
            what += " (timed out)";
        } else {
            what += ": " + error.message();
        }
        throw ExchangeFailed(kind, error.value(), what);
    }

    const ExchangePlan& m_plan;
    const Clock::time_point m_deadline;
    const char* m_failure = "";
    Step m_step = Step::Resolve;
    bool m_tlsUp = false;
    bool m_connectionLost = false;

    // Declared in the order of their use; destroyed, and so closed, in reverse on this thread.
    asio::io_context m_io{1};
    beast::tcp_stream m_tcp{m_io};
    ReceiveAllowance<beast::tcp_stream> m_received{m_tcp, kMostReceivedPerExchange};
    asio::ssl::stream<ReceiveAllowance<beast::tcp_stream>&> m_tls{m_received, TlsContext()};
    // Bytes that arrived and are not yet part of a head: never more than kMostHeadBytes.
    std::string m_pending;
    std::array<char, 4096> m_readBuffer{};
};

}  // namespace

AnswerHead ExchangeOverHttps(const ExchangePlan& plan) { return Exchange(plan).Run(); }

void PrepareTlsContext() { TlsContext(); }

}  // namespace tallyvane::api
