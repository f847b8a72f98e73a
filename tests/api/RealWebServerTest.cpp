// A Run's document as a real web server receives it: nginx logs the "param" header as it
// arrived, directly and through a real proxy.
#include <string>
#include <vector>

#include "ApiClientFixture.h"
#include "ApiHelper.h"
#include "Nginx.h"
#include "TinyProxy.h"

namespace {

using tallyvane::testing::Nginx;
using tallyvane::testing::TinyProxy;

class RealWebServer : public ApiClientTest {
protected:
    // A document with what a user's values may hold: text beyond ASCII, quotes, a line break.
    static nlohmann::json UsersDocument() {
        nlohmann::json document = AllNoneDocument();
        document["AccountName"] = "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E";  // 山田 太郎
        document["TechInfo"] = "\"quoted\"\nnext line";
        return document;
    }

    Nginx m_server;
};

TEST_F(RealWebServer, ReceivesTheParamByteForByteDirectlyAndThroughAProxy) {
    SendTo(m_server.Url("/api/"));
    CApiHelper api;
    const std::string expected = api.EncodeParam(UsersDocument().dump());

    ASSERT_TRUE(api.ReportTerminal(UsersDocument())) << m_server.Log();
    EXPECT_EQ(m_server.WaitForParams(1), std::vector<std::string>{expected}) << m_server.Log();

    TinyProxy proxy("tallyvane-user", "s3cret.pw");
    setenv("https_proxy", ("http://tallyvane-user:s3cret.pw@" + proxy.HostPort()).c_str(), 1);
    ASSERT_TRUE(api.ReportTerminal(UsersDocument())) << proxy.Log() << m_server.Log();
    EXPECT_EQ(m_server.WaitForParams(2), (std::vector<std::string>{expected, expected}))
        << m_server.Log();
}

}  // namespace
