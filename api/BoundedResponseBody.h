// Where the HTTP library puts the body of an answer that the client never reads.
#pragma once

#include <cstddef>

#include <cpprest/streams.h>

namespace tallyvane::api {

// The body room given to each request: more than any answer of the API needs, small enough
// that a server cannot make the tool grow by sending.
constexpr std::size_t kResponseBodyCapacity = std::size_t{64} * 1024;

// A response stream that takes at most `capacity` bytes in all. A write that would go past that
// fails; the library then gives the exchange up and closes its connection, so an answer that
// never ends holds neither memory nor the connection once the status is in. The stream owns
// what it holds, for as long as the library keeps it.
Concurrency::streams::ostream BoundedResponseBody(std::size_t capacity);

}  // namespace tallyvane::api
