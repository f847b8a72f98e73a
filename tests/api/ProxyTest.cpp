#include <string>

#include "ApiClientFixture.h"
#include "ApiHelper.h"

namespace {

using tallyvane::testing::CannedAnswer;
using tallyvane::testing::ServerCertificate;
using tallyvane::testing::TlsTestServer;

// Like the Windows build, which takes the system's proxy, the client takes https_proxy from the
// environment and honours no_proxy. The proxy here refuses the tunnel, so that what reached it
// can be read.
class ProxyFromEnvironment : public ApiClientTest {
protected:
    TlsTestServer m_target;
    TlsTestServer m_proxy{CannedAnswer::Status(403), ServerCertificate::None};

    void SetUp() override {
        ApiClientTest::SetUp();
        SendTo(m_target.Url("/api/"));
        setenv("https_proxy", m_proxy.Url("").c_str(), 1);
    }
};

TEST_F(ProxyFromEnvironment, TunnelIsAskedOfTheProxy) {
    CApiHelper api;
    EXPECT_ANY_THROW(api.ReportTerminal(AllNoneDocument()));

    const auto requests = m_proxy.WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    const std::string connect =
        "CONNECT localhost:" + std::to_string(m_target.Port()) + " HTTP/1.1\r\n";
    EXPECT_EQ(requests[0].bytes.substr(0, connect.size()), connect);
    EXPECT_EQ(requests[0].bytes.find("param"), std::string::npos)
        << "the document went to the proxy";
    EXPECT_EQ(m_target.Connections(), 0u);
}

TEST_F(ProxyFromEnvironment, NoProxyNamingTheHostGoesDirect) {
    setenv("no_proxy", "example.com,localhost", 1);
    CApiHelper api;
    EXPECT_TRUE(api.ReportTerminal(AllNoneDocument()));
    EXPECT_EQ(m_target.WaitForRequests(1).size(), 1u);
    EXPECT_EQ(m_proxy.Connections(), 0u);
}

}  // namespace
