// While the answer is late, the process sleeps: no thread wakes to look at anything, directly or
// through a proxy, until the answer arrives or a time-out is due.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "ApiClientFixture.h"
#include "ApiHelper.h"
#include "TinyProxy.h"

namespace {

using namespace std::chrono_literals;
using tallyvane::testing::CannedAnswer;
using tallyvane::testing::TinyProxy;
using tallyvane::testing::TlsTestServer;

constexpr auto kLateness = 3s;
constexpr auto kWatched = 2s;
// "Single digits a second": the watching thread's own sleep is one of them.
constexpr std::uint64_t kMostSwitchesPerSecond = 9;

// The context switches of all the process's threads so far.
std::uint64_t ContextSwitches() {
    std::uint64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                total += std::stoull(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

class QuietWait : public ApiClientTest {};

TEST_F(QuietWait, NoThreadWakesWhileTheAnswerIsLate) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's own thread wakes every 100 ms";
#endif
    for (const bool proxied : {false, true}) {
        SCOPED_TRACE(proxied ? "through a proxy" : "directly");
        TlsTestServer server(CannedAnswer::Late(kLateness, CannedAnswer::Status(200)));
        std::optional<TinyProxy> proxy;
        if (proxied) {
            proxy.emplace("tallyvane-user", "s3cret.pw");
            setenv("https_proxy", ("http://tallyvane-user:s3cret.pw@" + proxy->HostPort()).c_str(),
                   1);
        }
        SendTo(server.Url("/api/"));
        CApiHelper api;
        bool accepted = false;
        std::thread caller([&] { accepted = api.ReportTerminal(AllNoneDocument()); });

        ASSERT_EQ(server.WaitForRequests(1).size(), 1u);
        std::this_thread::sleep_for(100ms);  // the exchange settles into its wait
        const std::uint64_t before = ContextSwitches();
        std::this_thread::sleep_for(kWatched);
        const std::uint64_t during = ContextSwitches() - before;
        caller.join();

        EXPECT_TRUE(accepted);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kWatched).count();
        EXPECT_LE(during, kMostSwitchesPerSecond * static_cast<std::uint64_t>(seconds));
        std::cout << "[ figures ] " << (proxied ? "through a proxy" : "directly") << ": " << during
                  << " context switches in " << seconds << " s of waiting\n";
        ClearProxyEnvironment();
    }
}

}  // namespace
