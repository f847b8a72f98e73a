// The HTTPS listener: hands each request to the judge, stores what it accepts, answers.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace web::http::experimental::listener {
class http_listener;
}

namespace terminal_api {

class ReceivedStore;

struct ServerSettings {
    unsigned short port = 8443;
    std::string certificate;
    std::string key;
    std::optional<unsigned short> forced_status;
    std::size_t max_header_bytes = 0;
};

class ApiServer {
public:
    // Listens on 127.0.0.1 at once; throws when the port, certificate or key cannot be used.
    ApiServer(const ServerSettings& settings, ReceivedStore& store);
    ~ApiServer();  // stops listening and waits for the requests in progress
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

private:
    std::unique_ptr<web::http::experimental::listener::http_listener> m_listener;
};

}  // namespace terminal_api
