#include "ApiServer.h"

#include <iostream>
#include <mutex>

#include <boost/asio/ssl.hpp>
#include <cpprest/http_listener.h>

#include "ReceivedStore.h"
#include "RequestJudge.h"
#include "TlsReadLimit.h"

namespace terminal_api {
namespace {

using web::http::http_request;
using web::http::http_response;
using web::http::experimental::listener::http_listener;
using web::http::experimental::listener::http_listener_config;

RequestFacts FactsOf(const http_request& request) {
    RequestFacts facts;
    facts.method = request.method();
    facts.path = request.relative_uri().path();
    for (const auto& [name, value] : request.headers()) {
        facts.header_bytes += name.size() + value.size() + 4;  // ": " and CR LF on the wire
    }
    // Header names compare without regard to case here.
    const auto param = request.headers().find("param");
    if (param != request.headers().end()) {
        facts.param = param->second;
    }
    return facts;
}

// One line per request, without any value of the document.
void LogRequest(const RequestFacts& facts, const std::string& peer, unsigned short status,
                const std::string& reason) {
    static std::mutex output;
    std::lock_guard lock(output);
    std::cout << facts.method << ' ' << facts.path << " from " << peer << ": " << status;
    if (!reason.empty()) {
        std::cout << " (" << reason << ')';
    }
    std::cout << std::endl;
}

void Answer(http_request& request, unsigned short status, const std::string& text) {
    http_response response(status);
    if (status == 405) {
        response.headers().add("Allow", "POST");
    }
    response.set_body(text + "\n", "text/plain; charset=utf-8");
    request.reply(response);
}

}  // namespace

ApiServer::ApiServer(const ServerSettings& settings, ReceivedStore& store) {
    http_listener_config config;
    config.set_ssl_context_callback([settings](boost::asio::ssl::context& context) {
        context.set_options(boost::asio::ssl::context::default_workarounds |
                            boost::asio::ssl::context::no_sslv2 |
                            boost::asio::ssl::context::no_sslv3);
        context.use_certificate_chain_file(settings.certificate);
        context.use_private_key_file(settings.key, boost::asio::ssl::context::pem);
        LimitUnansweredBytes(context.native_handle(), kDefaultMaxUnansweredBytes);
    });
    const std::string address = "https://127.0.0.1:" + std::to_string(settings.port) + "/";
    m_listener = std::make_unique<http_listener>(address, config);

    m_listener->support([settings, &store](http_request request) {
        const RequestFacts facts = FactsOf(request);
        const std::string peer = request.remote_address();
        Verdict verdict = JudgeRequest(facts, settings.max_header_bytes);
        std::string text = verdict.reason;
        if (verdict.document) {
            verdict.status = settings.forced_status.value_or(200);
            try {
                const auto id = store.Add(*verdict.document, peer, verdict.status);
                text = "stored as #" + std::to_string(id);
                if (settings.forced_status) {
                    verdict.reason = "forced status";
                }
            } catch (const std::exception& failure) {
                verdict.status = 500;
                verdict.reason = failure.what();
                text = "cannot store the document";
            }
        }
        LogRequest(facts, peer, verdict.status, verdict.reason);
        Answer(request, verdict.status, text);
    });
    // The certificate and key are loaded on the first connection; load them once now so that
    // a bad file stops the start instead of every handshake.
    boost::asio::ssl::context probe(boost::asio::ssl::context::tls_server);
    probe.use_certificate_chain_file(settings.certificate);
    probe.use_private_key_file(settings.key, boost::asio::ssl::context::pem);

    m_listener->open().wait();
}

ApiServer::~ApiServer() {
    try {
        m_listener->close().wait();
    } catch (...) {
        // Nothing more to do while stopping.
    }
}

}  // namespace terminal_api
