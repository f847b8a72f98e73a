#include <chrono>
#include <thread>

#include "ApiClientFixture.h"
#include "ApiHelper.h"

namespace {

using namespace std::chrono_literals;
using tallyvane::testing::TlsTestServer;

class BusyWait : public ApiClientTest {};

// While m_busy is set, ReportTerminal sends nothing; it goes on at its next look at the flag,
// every 10 ms. The margins are wide so that a loaded machine passes; a wait that never ends,
// or one that looks far less often, does not.
TEST_F(BusyWait, ReportTerminalHoldsBackWhileBusyAndGoesOnSoonAfter) {
    TlsTestServer server;
    SendTo(server.Url("/api/"));
    CApiHelper api;
    ASSERT_TRUE(api.ReportTerminal(AllNoneDocument()));  // the library's start-up is behind us
    ASSERT_EQ(server.WaitForRequests(1).size(), 1u);

    api.m_busy = true;
    bool accepted = false;
    std::thread caller([&] { accepted = api.ReportTerminal(AllNoneDocument()); });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(server.Connections(), 1u) << "sent while busy";

    const auto released = std::chrono::steady_clock::now();
    api.m_busy = false;
    const auto requests = server.WaitForRequests(2);
    caller.join();

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_LT(requests[1].accepted - released, 1s);
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(api.m_busy);
}

}  // namespace
