// An answer's head (status line and header section) as a client may read it under RFC 9112:
// each line ends in CR LF or in a bare LF, and the reason phrase may be left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

namespace tallyvane::api {

struct AnswerHead {
    std::uint16_t status = 0;
    std::string reason;  // as the server sent it; empty when it sent none
};

// Where the head at the start of `bytes` ends (just past its empty line), looking no further
// than `most` bytes; nullopt while it is not complete there. `scanned` carries, from one call to
// the next on the same growing text, the start of the first line not yet complete.
std::optional<std::size_t> HeadEnd(std::string_view bytes, std::size_t most, std::size_t& scanned);

// The status and reason of a complete head (as HeadEnd delimits it). Every line is checked as
// HTTP/1.1 has it, by Beast's parser; `error` tells what is wrong with one that is not.
AnswerHead ParseAnswerHead(std::string_view head, boost::system::error_code& error);

}  // namespace tallyvane::api
