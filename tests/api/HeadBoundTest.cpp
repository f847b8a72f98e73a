// The head's bound is exact, whatever the head's shape: every byte that came counts once, so a
// head of 65,536 bytes is read and one of 65,537 is not, with CR LF or bare LF line ends, one long
// line or many short ones; from the server, and from a proxy answering CONNECT.
#include <cstddef>
#include <ostream>
#include <string>

#include "ApiClientFixture.h"
#include "ApiHelper.h"
#include "ExchangeLimits.h"

namespace {

using tallyvane::api::ExchangeTooLarge;
using tallyvane::api::kMostHeadBytes;
using tallyvane::api::SendFailure;
using tallyvane::testing::CannedAnswer;
using tallyvane::testing::ServerCertificate;
using tallyvane::testing::TlsTestServer;

enum class Shape { LongField, LongFieldBareLf, LongReason, ManyFields };

struct HeadShape {
    const char* name;
    Shape shape;
};

void PrintTo(const HeadShape& shape, std::ostream* out) { *out << shape.name; }

// A 200 (or a proxy's 200 to CONNECT) head of exactly `size` bytes.
std::string HeadOf(Shape shape, std::size_t size) {
    const std::string end = shape == Shape::LongFieldBareLf ? "\n" : "\r\n";
    const std::string tail = "Content-Length: 0" + end + end;
    std::string head;
    switch (shape) {
        case Shape::LongField:
        case Shape::LongFieldBareLf:
            head = "HTTP/1.1 200 OK" + end + "X-Pad: ";
            head.append(size - head.size() - end.size() - tail.size(), 'a').append(end);
            break;
        case Shape::LongReason:
            head = "HTTP/1.1 200 ";
            head.append(size - head.size() - end.size() - tail.size(), 'r').append(end);
            break;
        case Shape::ManyFields:
            head = "HTTP/1.1 200 OK" + end;
            // Short lines, and one last line that takes what is left (at least a byte of value).
            for (const std::string line = "X-Many: 1234567" + end;
                 size - head.size() - tail.size() >= line.size() + 8;) {
                head += line;
            }
            const std::size_t value = size - head.size() - tail.size() - 3 - end.size();
            head.append("X: ").append(value, 'b').append(end);
            break;
    }
    return head + tail;
}

class HeadBound : public ApiClientTest, public ::testing::WithParamInterface<HeadShape> {};

TEST_P(HeadBound, FromTheServerIsExact) {
    const std::string largest = HeadOf(GetParam().shape, kMostHeadBytes);
    ASSERT_EQ(largest.size(), kMostHeadBytes);
    TlsTestServer server(CannedAnswer::Raw(largest));
    SendTo(server.Url("/api/"));
    CApiHelper api;
    EXPECT_TRUE(api.ReportTerminal(AllNoneDocument()));

    server.SetAnswer(CannedAnswer::Raw(HeadOf(GetParam().shape, kMostHeadBytes + 1)));
    EXPECT_THROW(api.ReportTerminal(AllNoneDocument()), ExchangeTooLarge);
    EXPECT_EQ(server.WaitForRequests(2).size(), 2u);
}

// The proxy closes once it has answered, so a tunnel that opens ends in the handshake; only the
// head past the bound is too large.
TEST_P(HeadBound, FromAProxyIsExact) {
    TlsTestServer target;
    TlsTestServer proxy(CannedAnswer::Raw(HeadOf(GetParam().shape, kMostHeadBytes)),
                        ServerCertificate::None);
    SendTo(target.Url("/api/"));
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    CApiHelper api;
    // Taken whole: the tunnel opened, and the handshake found it closed.
    const ApiAnswer opened = api.ReportTerminalAnswer(AllNoneDocument());
    EXPECT_EQ(opened.failure, SendFailure::Connection) << opened.error;

    proxy.SetAnswer(CannedAnswer::Raw(HeadOf(GetParam().shape, kMostHeadBytes + 1)));
    EXPECT_THROW(api.ReportTerminal(AllNoneDocument()), ExchangeTooLarge);
    EXPECT_EQ(target.Connections(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HeadBound,
                         ::testing::Values(HeadShape{"LongField", Shape::LongField},
                                           HeadShape{"LongFieldBareLf", Shape::LongFieldBareLf},
                                           HeadShape{"LongReason", Shape::LongReason},
                                           HeadShape{"ManyFields", Shape::ManyFields}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
