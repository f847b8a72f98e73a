#include "ApiHelper.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include <cpprest/http_client.h>
#include <synchapi.h>

#include <sysinfoapi.h>

#include "ApiBaseUrl.h"
#include "ExchangeFailed.h"
#include "ExchangeLimits.h"
#include "HttpsExchangeStage.h"

namespace {

using tallyvane::api::ExchangeFailed;
using tallyvane::api::ExchangeTooLarge;
using tallyvane::api::SendFailure;

constexpr char kFunctionName[] = "tallyvane";
constexpr char kParamHeader[] = "param";
constexpr web::http::status_code kAccepted = web::http::status_codes::OK;
constexpr DWORD kBusyPollIntervalMs = 10;

// Clears the busy flag however Post is left, so that an exchange that failed without a status
// leaves the object usable.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

ApiAnswer Failed(SendFailure kind, std::string what) {
    ApiAnswer answer;
    answer.failure = kind;
    answer.error = std::move(what);
    return answer;
}

bool PassesUnencoded(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    for (const char mark : std::string_view("-._~:/?#[]@!$&'()*+,;=")) {
        if (byte == static_cast<unsigned char>(mark)) return true;
    }
    return false;
}

}  // namespace

CApiHelper::CApiHelper() : m_busy(false) {}

CApiHelper::~CApiHelper() = default;

bool CApiHelper::ReportTerminal(nlohmann::json document) {
    while (m_busy) {
        Sleep(kBusyPollIntervalMs);
    }
    const bool accepted = Post(kFunctionName, document) == kAccepted;
    document = nullptr;
    return accepted;
}

ApiAnswer CApiHelper::ReportTerminalAnswer(nlohmann::json document) {
    while (m_busy) {
        Sleep(kBusyPollIntervalMs);
    }
    ApiAnswer answer;
    try {
        answer = PostAnswer(kFunctionName, document);
    } catch (const ExchangeFailed& failed) {
        answer = Failed(failed.Kind(), failed.what());
        answer.status = failed.Status();
    } catch (const ExchangeTooLarge& tooLarge) {
        answer = Failed(SendFailure::TooLarge, tooLarge.what());
    } catch (const std::exception& error) {
        // The document (text that is not UTF-8), a proxy setting that cannot be used, a request
        // that cannot be written, memory: nothing went out.
        answer = Failed(SendFailure::Local, error.what());
    } catch (...) {
        answer = Failed(SendFailure::Local, "the document could not be sent");
    }
    document = nullptr;
    return answer;
}

std::uint16_t CApiHelper::Post(std::string function, const nlohmann::json& document) {
    return PostAnswer(std::move(function), document).status;
}

ApiAnswer CApiHelper::PostAnswer(std::string function, const nlohmann::json& document) {
    const BusyFlag busy(m_busy);

    const web::uri target(
        utility::conversions::to_string_t(tallyvane::api::ApiBaseUrl() + std::move(function)));
    tallyvane::api::HttpsExchangeStage::SizeLibraryPool();
    web::http::client::http_client client(target);
    // The exchange is made by a stage of ours, ahead of the library's own network stage: bounded
    // in bytes and time, interim answers skipped, the proxy that the environment or the desktop
    // names, no redirect followed (see HttpsExchange.h).
    client.add_handler(std::make_shared<tallyvane::api::HttpsExchangeStage>(
        client.client_config().timeout<std::chrono::milliseconds>()));

    const std::string encoded = EncodeParam(document.dump());
    web::http::http_request request(web::http::methods::POST);
    request.headers().add(kParamHeader, encoded);

    const web::http::http_response response = client.request(request).get();
    ApiAnswer answer;
    answer.accepted = response.status_code() == kAccepted;
    answer.status = response.status_code();
    answer.reason = utility::conversions::to_utf8string(response.reason_phrase());
    return answer;
}

std::string CApiHelper::EncodeParam(const std::string& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (PassesUnencoded(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHexDigits[byte >> 4]);
            encoded.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}
