#include "AnswerHead.h"

#include <limits>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

namespace tallyvane::api {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kCrLf = "\r\n";

// "HTTP/1.1 200", a status line without its reason phrase or the space before it.
bool LacksReasonSpace(std::string_view line) {
    constexpr std::string_view kForm = "HTTP/d.d ddd";
    if (line.size() != kForm.size()) return false;
    for (std::size_t at = 0; at < kForm.size(); ++at) {
        const bool digit = line[at] >= '0' && line[at] <= '9';
        if (kForm[at] == 'd' ? !digit : line[at] != kForm[at]) return false;
    }
    return true;
}

// One line without its end: the LF, and a CR just before it.
std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::size_t> HeadEnd(std::string_view bytes, std::size_t most, std::size_t& scanned) {
    const std::string_view within = bytes.substr(0, most);
    for (auto end = within.find('\n', scanned); end != std::string_view::npos;
         end = within.find('\n', scanned)) {
        const std::string_view line = within.substr(scanned, end - scanned);
        scanned = end + 1;
        if (line.empty() || line == "\r") return scanned;
    }
    return std::nullopt;
}

AnswerHead ParseAnswerHead(std::string_view head, boost::system::error_code& error) {
    // Beast's parser takes CR LF alone; each line goes to it so, and nothing else changes.
    std::string lines;
    lines.reserve(head.size() + head.size() / 2 + 2);
    std::string_view statusLine;
    for (std::size_t start = 0; start < head.size();) {
        const std::size_t end = std::min(head.find('\n', start), head.size() - 1) + 1;
        const std::string_view line = WithoutLineEnd(head.substr(start, end - start));
        if (start == 0) statusLine = line;
        lines.append(line);
        if (start == 0 && LacksReasonSpace(line)) lines.push_back(' ');
        lines.append(kCrLf);
        start = end;
    }

    http::response_parser<http::empty_body> parser;
    // The head's own bound was kept as it was read; the body is never read.
    parser.header_limit(std::numeric_limits<std::uint32_t>::max());
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.eager(false);
    parser.put(boost::asio::buffer(lines), error);
    if (!error && !parser.is_header_done()) error = http::error::partial_message;
    if (error) return {};
    // "HTTP/1.1 503 Service Unavailable": the reason phrase starts after the code's space.
    constexpr std::size_t kReasonAt = std::string_view("HTTP/d.d ddd ").size();
    return AnswerHead{static_cast<std::uint16_t>(parser.get().result_int()),
                      std::string(statusLine.size() > kReasonAt ? statusLine.substr(kReasonAt)
                                                                : std::string_view())};
}

}  // namespace tallyvane::api
