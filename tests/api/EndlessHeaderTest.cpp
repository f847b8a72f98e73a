// Peers whose answer never ends: a header section without end is stopped at the head's bound
// (64 KiB), endless interim answers at the exchange's (1 MiB); either way the Run ends in the
// error box (an exception), with memory flat and the connection closed. Directly, through a real
// proxy, and from a proxy that never ends its own answer to CONNECT.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

#include "ApiClientFixture.h"
#include "ApiHelper.h"
#include "EndlessAnswerServer.h"
#include "ExchangeLimits.h"
#include "ResidentBytes.h"
#include "TinyProxy.h"

namespace {

using namespace std::chrono_literals;
using tallyvane::api::ExchangeTooLarge;
using tallyvane::api::kMostHeadBytes;
using tallyvane::api::kMostReceivedPerExchange;
using tallyvane::testing::EndlessAnswerServer;
using tallyvane::testing::ServerCertificate;
using tallyvane::testing::TinyProxy;
using tallyvane::testing::TlsTestServer;

constexpr std::size_t kMiB = std::size_t{1024} * 1024;
constexpr std::size_t kAllowedGrowth = 4 * kMiB;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's quarantine and shadow memory grow with every allocation and free: the resident
// size then says nothing of what the client buffers, and only the bound's other effects count.
constexpr bool kResidentSizeIsTheClients = false;
#else
constexpr bool kResidentSizeIsTheClients = true;
#endif
// From the moment the peer has sent the bound to the error: the client reads on as the bytes
// come; the rest is margin for a loaded machine.
constexpr auto kMostLateness = 1s;

using tallyvane::testing::ResidentBytes;

// The highest resident size seen while it lives, sampled every millisecond.
class PeakResidentSize {
public:
    PeakResidentSize() : m_peak(ResidentBytes()), m_sampler([this] { Sample(); }) {}
    ~PeakResidentSize() { Stop(); }
    PeakResidentSize(const PeakResidentSize&) = delete;
    PeakResidentSize& operator=(const PeakResidentSize&) = delete;

    std::size_t Stop() {
        m_stop = true;
        if (m_sampler.joinable()) m_sampler.join();
        return m_peak;
    }

private:
    void Sample() {
        while (!m_stop) {
            m_peak = std::max<std::size_t>(m_peak, ResidentBytes());
            std::this_thread::sleep_for(1ms);
        }
    }

    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};

// An answer whose header section goes on for ever, as a server (or a proxy) may send it.
const std::string kEndlessHead = "HTTP/1.1 200 OK\r\nX-Endless: ";
const std::string kEndlessPiece(16384, 'a');
// Interim answers without end: each is complete and within the head's bound, and none is the
// final one.
const std::string kEarlyHints =
    "HTTP/1.1 103 Early Hints\r\nLink: <" + std::string(16384, 'a') + ">\r\n\r\n";
// The TLS handshake and the records' own bytes take a little of the exchange's bound before the
// answers do.
constexpr std::uint64_t kAnswersWithinTheBound =
    kMostReceivedPerExchange - std::uint64_t{64} * 1024;

class EndlessHeader : public ApiClientTest {
protected:
    void SetUp() override {
        ApiClientTest::SetUp();
        // One ordinary exchange first, so that the library's threads and TLS state exist before
        // the figure that the rest is measured against.
        TlsTestServer warmUp;
        SendTo(warmUp.Url("/api/"));
        CApiHelper api;
        ASSERT_TRUE(api.ReportTerminal(AllNoneDocument()));
    }

    // Sends to the endless peer and checks the outcome: the error soon after the peer has sent
    // `bound` bytes, memory flat, the connection closed.
    static void ExpectStoppedAtTheBound(EndlessAnswerServer& endless, std::uint64_t bound) {
        endless.NoteWhenSentPast(bound);
        const std::size_t before = ResidentBytes();
        PeakResidentSize peak;

        CApiHelper api;
        EXPECT_THROW(api.ReportTerminal(AllNoneDocument()), ExchangeTooLarge);
        const auto failedAt = std::chrono::steady_clock::now();
        const std::size_t highest = peak.Stop();

        EXPECT_FALSE(api.m_busy);
        if (kResidentSizeIsTheClients) {
            EXPECT_LE(highest, before + kAllowedGrowth)
                << "grew by " << (highest - before) / 1024 << " KiB; the peer sent "
                << endless.BytesSent() / 1024 << " KiB";
        }
        const auto boundAt = endless.TimeSentPast();
        ASSERT_TRUE(boundAt.has_value()) << "the peer never got to send the bound";
        EXPECT_LE(failedAt - *boundAt, kMostLateness);
        EXPECT_TRUE(endless.WaitForClientToLeave(5s)) << "the client still holds the connection";
        std::cout
            << "[ figures ] grew by " << (highest - before) / 1024 << " KiB (from " << before / 1024
            << " KiB); error "
            << std::chrono::duration_cast<std::chrono::milliseconds>(failedAt - *boundAt).count()
            << " ms after the peer had sent " << bound / 1024 << " KiB\n";
    }
};

TEST_F(EndlessHeader, FromTheServerDirectly) {
    EndlessAnswerServer server(kEndlessHead, kEndlessPiece);
    SendTo(server.Url("/api/"));
    ExpectStoppedAtTheBound(server, kMostHeadBytes);
}

TEST_F(EndlessHeader, InterimAnswersWithoutEnd) {
    EndlessAnswerServer server(kEarlyHints, kEarlyHints);
    SendTo(server.Url("/api/"));
    ExpectStoppedAtTheBound(server, kAnswersWithinTheBound);
}

TEST_F(EndlessHeader, FromTheServerThroughARealProxy) {
    EndlessAnswerServer server(kEndlessHead, kEndlessPiece);
    TinyProxy proxy("tallyvane-user", "s3cret.pw");
    SendTo(server.Url("/api/"));
    setenv("https_proxy", ("http://tallyvane-user:s3cret.pw@" + proxy.HostPort()).c_str(), 1);
    ExpectStoppedAtTheBound(server, kMostHeadBytes);
}

// The proxy's own answer to CONNECT, read before any TLS, has the same bound.
TEST_F(EndlessHeader, FromTheProxyItself) {
    TlsTestServer target;
    EndlessAnswerServer proxy("HTTP/1.1 200 Connection established\r\nX-Endless: ", kEndlessPiece,
                              ServerCertificate::None);
    SendTo(target.Url("/api/"));
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    ExpectStoppedAtTheBound(proxy, kMostHeadBytes);
    EXPECT_EQ(target.Connections(), 0u);
}

}  // namespace
