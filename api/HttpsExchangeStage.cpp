#include "HttpsExchangeStage.h"

#include "HttpsExchange.h"
#include "ProxyChoice.h"

namespace tallyvane::api {
namespace {

web::http::http_response Carry(const web::http::http_request& request,
                               std::chrono::milliseconds stepTimeout) {
    const web::uri target = request.absolute_uri();
    ExchangePlan plan{DestinationOf(target), std::nullopt, RequestHead(request), stepTimeout};
    plan.proxy = ProxyRouteFor(utility::conversions::to_utf8string(target.to_string()),
                               plan.destination.host, plan.destination.port);
    const AnswerHead head = ExchangeOverHttps(plan);

    web::http::http_response response(head.status);
    response.set_reason_phrase(utility::conversions::to_string_t(head.reason));
    // Nothing of the body is read: the response carries an empty one, complete.
    response._get_impl()->_complete(0);
    return response;
}

}  // namespace

pplx::task<web::http::http_response> HttpsExchangeStage::propagate(
    web::http::http_request request) {
    return pplx::create_task(
        [request, stepTimeout = m_stepTimeout] { return Carry(request, stepTimeout); });
}

}  // namespace tallyvane::api
