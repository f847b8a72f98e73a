// An answer's head as the client reads it: where it ends, whatever pieces it arrives in, and
// what its status line says, with each line ending in CR LF or a bare LF and nothing else taken
// for a line end.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "AnswerHead.h"

namespace {

using tallyvane::api::HeadEnd;
using tallyvane::api::ParseAnswerHead;

struct HeadCase {
    const char* what;
    std::string head;
    bool valid;
    std::uint16_t status;
    const char* reason;
};

// Each head whole, as HeadEnd delimits it, and read by ParseAnswerHead.
TEST(HeadReading, LinesEndInCrLfOrABareLfOnly) {
    const HeadCase cases[] = {
        {"CR LF", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 200, "OK"},
        {"bare LF", "HTTP/1.1 200 OK\nContent-Length: 0\n\n", true, 200, "OK"},
        {"both", "HTTP/1.1 404 Not Found\r\nA: 1\nB: 2\r\n\n", true, 404, "Not Found"},
        {"no reason phrase", "HTTP/1.1 503\r\n\r\n", true, 503, ""},
        {"an empty reason phrase", "HTTP/1.1 503 \n\n", true, 503, ""},
        {"a reason phrase with spaces", "HTTP/1.1 429 Too Many Requests\n\n", true, 429,
         "Too Many Requests"},
        {"a folded field", "HTTP/1.1 200 OK\r\nX-Long: a\r\n b\r\n\r\n", true, 200, "OK"},
        {"a CR inside the status line", "HTTP/1.1 200 OK\rX-Injected: 1\r\n\r\n", false, 0, ""},
        {"a CR inside a field", "HTTP/1.1 200 OK\r\nA: 1\rB: 2\r\n\r\n", false, 0, ""},
        {"a CR before the line end's CR", "HTTP/1.1 200 OK\r\r\n\r\n", false, 0, ""},
        {"not HTTP", "garbage\r\n\r\n", false, 0, ""},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t scanned = 0;
        // What follows the head is not part of it.
        const std::string arrived = c.head + "HTTP/1.1 200 OK\r\n\r\nbody";
        const std::optional<std::size_t> end = HeadEnd(arrived, arrived.size(), scanned);
        ASSERT_EQ(end, std::optional<std::size_t>(c.head.size()));
        boost::system::error_code error;
        const auto answer = ParseAnswerHead(std::string_view(arrived).substr(0, *end), error);
        EXPECT_EQ(!error, c.valid) << error.message();
        if (!c.valid) continue;
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.reason, c.reason);
    }
}

// A head that arrives a byte at a time ends where it ends when it arrives whole; one that does
// not end within the bound is not found, and one that ends on its last byte is.
TEST(HeadReading, EndsAtTheSameByteInAnyPiecesAndWithinTheBound) {
    for (const std::string head : {"HTTP/1.1 200 OK\r\nA: 1\r\n\r\n", "HTTP/1.1 200 OK\nA: 1\n\n",
                                   "HTTP/1.1 200 OK\r\nA: 1\n\r\n"}) {
        SCOPED_TRACE(head);
        const std::string arrived = head + "after";
        std::string soFar;
        std::size_t scanned = 0;
        std::optional<std::size_t> end;
        for (std::size_t at = 0; at < arrived.size() && !end; ++at) {
            soFar += arrived[at];
            end = HeadEnd(soFar, arrived.size(), scanned);
        }
        EXPECT_EQ(end, std::optional<std::size_t>(head.size()));

        std::size_t within = 0;
        EXPECT_EQ(HeadEnd(arrived, head.size(), within), std::optional<std::size_t>(head.size()));
        std::size_t cut = 0;
        EXPECT_EQ(HeadEnd(arrived, head.size() - 1, cut), std::nullopt);
    }
}

}  // namespace
