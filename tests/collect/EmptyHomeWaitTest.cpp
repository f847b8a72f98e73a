// The reader over the product's choice of registry where the home holds no Wine folder at all:
// the wait sleeps on a change notification of the nearest folder that exists, so that the
// seven missing values cost next to no processor time, whatever else happens in the home, and
// a prefix made meanwhile is read at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <ProductRegistry.h>
#include <time.h>

#include <CurrentUserRegistry.h>

#include "StoredValueReader.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;
namespace fs = std::filesystem;

constexpr LPCWSTR kNames[] = {u"Account",  u"AccountName", u"SubscriptionType", u"Tech",
                              u"TechInfo", u"Term",        u"TimeStamp"};
constexpr auto kDeadline = 5000ms;
// How late a reader may return on a loaded two-core machine.
constexpr auto kLateness = 3000ms;
// The processor time one read may take while it waits out its deadline: a twentieth of a
// second per 5 s. A sanitizer multiplies the cost of each wake's search (the address
// sanitizer's run unwinds every allocation fully), so there the bound only tells sleeping on a
// notification from retrying or polling.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kCpuPerRead = 500ms;
#else
constexpr auto kCpuPerRead = 50ms;
#endif
// How soon after the file appears its value must be returned: well inside the 1 s bound on a
// wait that nothing notifies, with room for a few wake-ups (the folders on the way, then the
// file) and a search each on a loaded two-core machine.
constexpr auto kPickUp = 500ms;
constexpr const char* kFrontEndPrefix = ".local/share/bottles/bottles/Quillobar";

// The processor time of the calling thread: the reader's, not a helper thread's.
std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

long long Ms(std::chrono::nanoseconds d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class ProductChoiceOverEmptyHome : public testing::Test {
protected:
    void SetUp() override { tallyvane::prefix::UseProductRegistry(); }
    void TearDown() override { tallyvane::SetCurrentUserRegistryLocator(nullptr); }

    TestHome m_home;
};

struct HomeCase {
    const char* name;
    // Left running beside the reads; returns when `stop` is set.
    void (*meanwhile)(const fs::path& home, const std::atomic<bool>& stop);
};

void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.name; }

class AllMissing : public ProductChoiceOverEmptyHome,
                   public testing::WithParamInterface<HomeCase> {};

TEST_P(AllMissing, SevenReadsSleepThroughTheirDeadlines) {
    std::atomic<bool> stop = false;
    std::thread other([&] { GetParam().meanwhile(m_home.Directory(), stop); });
    for (const LPCWSTR name : kNames) {
        const auto cpuBefore = ThreadCpuTime();
        const Clock::time_point started = Clock::now();
        EXPECT_EQ(ReadStoredValue(name), "none");
        const auto elapsed = Clock::now() - started;
        const auto cpu = ThreadCpuTime() - cpuBefore;
        EXPECT_GT(elapsed, kDeadline) << Ms(elapsed) << " ms";
        EXPECT_LT(elapsed, kDeadline + kLateness) << Ms(elapsed) << " ms";
        EXPECT_LT(cpu, kCpuPerRead) << Ms(cpu) << " ms of processor time";
    }
    stop = true;
    other.join();
}

INSTANTIATE_TEST_SUITE_P(
    Homes, AllMissing,
    testing::Values(
        HomeCase{"Empty",
                 [](const fs::path&, const std::atomic<bool>& stop) {
                     while (!stop) std::this_thread::sleep_for(10ms);
                 }},
        // Many entries, one of them rewritten and touched every 10 ms, none a Wine folder.
        HomeCase{"BusyWithOtherFiles",
                 [](const fs::path& home, const std::atomic<bool>& stop) {
                     for (int i = 0; i < 1000; ++i) {
                         std::ofstream(home / ("file-" + std::to_string(i))) << i;
                     }
                     fs::create_directories(home / ".local/state");
                     for (int i = 0; !stop; ++i) {
                         std::ofstream(home / ".history") << i;
                         fs::permissions(home / "file-0",
                                         i % 2 ? fs::perms::owner_read : fs::perms::owner_all);
                         std::this_thread::sleep_for(10ms);
                     }
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A front-end's prefix made, folders and file, while the read sleeps within a Run's one choice
// of registry: the wake chooses again, and the new file is read at once.
TEST_F(ProductChoiceOverEmptyHome, APrefixMadeDuringTheWaitIsReadAtOnce) {
    UserRegText text;
    text.Section(kLicenseKey).String(u"Account", u"A-1234");
    const std::string made = (m_home.Directory() / kFrontEndPrefix / "user.reg").string();
    Clock::time_point written;
    std::thread writer([&] {
        std::this_thread::sleep_for(2s);
        m_home.WriteUserReg(kFrontEndPrefix, text.Text());
        written = Clock::now();
    });
    const tallyvane::CurrentUserRegistryScope run;
    const Clock::time_point started = Clock::now();
    const std::string value = ReadStoredValue(u"Account");
    const Clock::time_point returned = Clock::now();
    writer.join();

    EXPECT_EQ(value, "A-1234");
    EXPECT_EQ(run.FileRead(), made);
    EXPECT_LT(returned - started, kDeadline);
    EXPECT_LT(returned - written, kPickUp) << Ms(returned - written) << " ms after it was made";
}

}  // namespace
