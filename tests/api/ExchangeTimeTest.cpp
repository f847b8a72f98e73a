// How long a slow peer can hold a Run: each step of the exchange has the HTTP library's time-out
// (30 s), and the whole exchange a bound of its own (60 s), however the peer spreads its bytes.
#include <chrono>
#include <string>

#include <cpprest/http_client.h>

#include "ApiClientFixture.h"
#include "ApiHelper.h"
#include "EndlessAnswerServer.h"
#include "ExchangeLimits.h"

namespace {

using namespace std::chrono_literals;
using tallyvane::api::kWholeExchangeTimeout;
using tallyvane::testing::CannedAnswer;
using tallyvane::testing::EndlessAnswerServer;
using tallyvane::testing::TlsTestServer;

constexpr auto kStepTimeout = 30s;
// Late is what a loaded machine may add; early would be a bound that is not kept.
constexpr auto kMostLateness = 10s;

class ExchangeTime : public ApiClientTest {
protected:
    // Runs one exchange that must fail; returns how long it took.
    std::chrono::steady_clock::duration TimeTheFailure() {
        CApiHelper api;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(api.ReportTerminal(AllNoneDocument()), web::http::http_exception);
        EXPECT_FALSE(api.m_busy);
        return std::chrono::steady_clock::now() - started;
    }
};

// Interim answers a byte a second: each is complete well within its step, so only the bound on
// the whole exchange ends them.
TEST_F(ExchangeTime, APeerThatTricklesIsCutAtTheWholeExchangeBound) {
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    EndlessAnswerServer server(interim, interim);
    server.Trickle(1s);
    SendTo(server.Url("/api/"));

    const auto took = TimeTheFailure();

    EXPECT_GE(took, kWholeExchangeTimeout);
    EXPECT_LE(took, kWholeExchangeTimeout + kMostLateness);
    EXPECT_TRUE(server.WaitForClientToLeave(5s)) << "the client still holds the connection";
}

TEST_F(ExchangeTime, ASilentServerIsCutAtTheStepBound) {
    TlsTestServer server(CannedAnswer::Late(10min, CannedAnswer::Status(200)));
    SendTo(server.Url("/api/"));

    const auto took = TimeTheFailure();

    EXPECT_GE(took, kStepTimeout);
    EXPECT_LE(took, kStepTimeout + kMostLateness);
    EXPECT_EQ(server.WaitForRequests(1).size(), 1u);
}

}  // namespace
