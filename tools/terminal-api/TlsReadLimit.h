// A cap on what a TLS connection may send before it gets an answer.
//
// The toolkit's listener reads a request header until its blank line into a buffer without
// any limit (a 200 MB header costs the process over 600 MB) and hands it on whole, so it
// never answers 431 itself. The handler answers 431 for headers above the header limit;
// this cap keeps the bytes buffered for one unanswered request bounded, so that an endless
// header cannot exhaust memory: past it, the connection reads as closed by the peer.
#pragma once

#include <cstddef>

#include <openssl/ssl.h>

namespace terminal_api {

inline constexpr std::size_t kDefaultMaxUnansweredBytes = 1024 * 1024;

// Installs the cap on every connection made from this context.
void LimitUnansweredBytes(SSL_CTX* context, std::size_t max_bytes);

}  // namespace terminal_api
