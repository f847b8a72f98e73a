#include <cstdint>
#include <string>

#include "ApiClientFixture.h"
#include "ApiHelper.h"

namespace {

using tallyvane::testing::CannedAnswer;
using tallyvane::testing::TlsTestServer;

class StatusJudgement : public ApiClientTest {};

// Each code comes back unchanged, only 200 counts as accepted, and no redirect is followed:
// the host named in Location never hears from the client. One object serves every round, so
// each round also shows that the previous one left it ready to send at once.
TEST_F(StatusJudgement, OnlyOkIsSuccessAndEveryCodeComesBackUnchanged) {
    TlsTestServer elsewhere;
    TlsTestServer server;
    SendTo(server.Url("/api/"));
    CApiHelper api;

    const std::uint16_t codes[] = {200, 201, 204, 301, 302, 303, 307, 308, 400, 404, 500, 503};
    std::size_t sent = 0;
    for (const std::uint16_t code : codes) {
        SCOPED_TRACE(code);
        server.SetAnswer(
            CannedAnswer::Status(code, {{"Location", elsewhere.Url("/api/tallyvane")}}));

        EXPECT_EQ(api.Post("tallyvane", AllNoneDocument()), code);
        ASSERT_FALSE(api.m_busy) << "the next ReportTerminal would wait for ever";
        EXPECT_EQ(api.ReportTerminal(AllNoneDocument()), code == 200);
        EXPECT_FALSE(api.m_busy);
        sent += 2;
        EXPECT_EQ(server.WaitForRequests(sent).size(), sent);
    }
    EXPECT_EQ(elsewhere.Connections(), 0u);
}

}  // namespace
