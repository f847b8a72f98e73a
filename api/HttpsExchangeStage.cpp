#include "HttpsExchangeStage.h"

#include <cstddef>
#include <mutex>
#include <stdexcept>

#include <pplx/threadpool.h>

#include "HttpsExchange.h"
#include "ProxyChoice.h"

namespace tallyvane::api {
namespace {

web::http::http_response Carry(const web::http::http_request& request,
                               std::chrono::milliseconds stepTimeout) {
    // The whole bound starts here: the desktop's proxy lookup counts within it.
    const auto deadline = std::chrono::steady_clock::now() + kWholeExchangeTimeout;
    const web::uri target = request.absolute_uri();
    ExchangePlan plan{DestinationOf(target), std::nullopt, {}, stepTimeout, deadline};
    plan.request = RequestHead(request, plan.destination);
    plan.proxy = ProxyRouteFor(utility::conversions::to_utf8string(target.to_string()),
                               plan.destination.host, plan.destination.port);
    const AnswerHead head = ExchangeOverHttps(plan);

    web::http::http_response response(head.status);
    response.set_reason_phrase(utility::conversions::to_string_t(head.reason));
    // Nothing of the body is read: the response carries an empty one, complete.
    response._get_impl()->_complete(0);
    return response;
}

constexpr std::size_t kPoolThreads = 2;

}  // namespace

void HttpsExchangeStage::SizeLibraryPool() {
    static std::once_flag sized;
    std::call_once(sized, [] {
        try {
            crossplat::threadpool::initialize_with_threads(kPoolThreads);
        } catch (const std::runtime_error&) {
            // The pool was started before; it serves as it is.
        }
    });
}

pplx::task<web::http::http_response> HttpsExchangeStage::propagate(
    web::http::http_request request) {
    return pplx::create_task(
        [request, stepTimeout = m_stepTimeout] { return Carry(request, stepTimeout); });
}

}  // namespace tallyvane::api
