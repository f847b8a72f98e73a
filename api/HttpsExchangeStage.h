// The HTTP library's pipeline stage that carries the client's requests itself: each request is
// made as one HttpsExchange on a thread of the library's pool, and the library's own network
// stage, which comes after it, is never asked. The library's calls (http_client::request, the
// task and its get(), the response's status code) keep their meaning.
#pragma once

#include <chrono>

#include <cpprest/http_client.h>

namespace tallyvane::api {

class HttpsExchangeStage final : public web::http::http_pipeline_stage {
public:
    // `stepTimeout` bounds each step of an exchange: the client configuration's time-out.
    explicit HttpsExchangeStage(std::chrono::milliseconds stepTimeout)
        : m_stepTimeout(stepTimeout) {}

    // The answer's status and reason, with an empty body; or the exchange's failure (see
    // HttpsExchange.h), or UnusableProxy for a proxy that may be neither used nor bypassed. No
    // redirect is followed.
    pplx::task<web::http::http_response> propagate(web::http::http_request request) override;

    // The library's shared thread pool starts 40 threads for its own network stage, which this
    // stage replaces; the stage needs one for an exchange (its name look-up has a thread of its
    // own), and a second leaves room for the library's own tasks around it. Called before
    // the process's first http_client, it saves their start and end in every Run; later, or
    // when something else started the pool first, it changes nothing.
    static void SizeLibraryPool();

private:
    std::chrono::milliseconds m_stepTimeout;
};

}  // namespace tallyvane::api
