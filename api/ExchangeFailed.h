// The failure of one exchange, with why it failed as a value: an exception of the HTTP
// library's kind, so that callers that catch those catch it too.
#pragma once

#include <cstdint>
#include <string>

#include <cpprest/http_msg.h>

#include "SendFailure.h"

namespace tallyvane::api {

class ExchangeFailed : public web::http::http_exception {
public:
    ExchangeFailed(SendFailure kind, int errorCode, const std::string& what,
                   std::uint16_t status = 0)
        : web::http::http_exception(errorCode, what), m_kind(kind), m_status(status) {}

    SendFailure Kind() const { return m_kind; }
    // The proxy's status for SendFailure::ProxyAnswer; 0 otherwise.
    std::uint16_t Status() const { return m_status; }

private:
    SendFailure m_kind;
    std::uint16_t m_status;
};

}  // namespace tallyvane::api
