// With the license key missing, every read runs into its deadline.
#include "tests/collect/SendTerminalInfoFixture.h"

namespace {

using namespace send_test;
using namespace std::chrono_literals;
using tallyvane::testing::CannedAnswer;
using tallyvane::testing::RefusingPort;
using tallyvane::testing::ServerCertificate;
using tallyvane::testing::TlsTestServer;

TEST_F(SendTerminalInfoTest, MissingKeySendsSevenNonesAfterSevenDeadlines) {
    m_prefix.WriteUserReg(tallyvane::testing::UserRegText().Section(u"Software\\Other").String(u"Account", u"x"));
    TlsTestServer server;

    const auto start = std::chrono::steady_clock::now();
    const ShownBox box = Run(server.Url("/api/"));
    const auto requests = server.WaitForRequests(1);

    ASSERT_EQ(requests.size(), 1u);
    const auto untilRequest = requests[0].accepted - start;
    EXPECT_GT(untilRequest, 35000ms);
    EXPECT_LT(untilRequest, 45000ms);
    EXPECT_EQ(box.text, kSent);
    EXPECT_EQ(DecodedParam(requests[0].bytes),
              "{\"Account\":\"none\",\"AccountName\":\"none\",\"SubscriptionType\":\"none\","
              "\"Tech\":\"none\",\"TechInfo\":\"none\",\"Term\":\"none\",\"TimeStamp\":\"none\"}");
}

}  // namespace
