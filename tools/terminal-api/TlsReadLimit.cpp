#include "TlsReadLimit.h"

#include <cstdint>

namespace terminal_api {
namespace {

constexpr int kApplicationData = 23;

int CounterIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Called by OpenSSL for each record header it reads or writes on a connection; the cap comes
// as the context's callback argument. The count lives in the connection's own data slot, so
// connections served on other threads do not meet.
void CountRecord(int write_p, int /*version*/, int content_type, const void* buf, size_t len,
                 SSL* ssl, void* max_bytes) {
    if (content_type != SSL3_RT_HEADER || len < 5) {
        return;
    }
    const auto* header = static_cast<const unsigned char*>(buf);
    if (header[0] != kApplicationData) {
        return;
    }
    auto count = reinterpret_cast<std::uintptr_t>(SSL_get_ex_data(ssl, CounterIndex()));
    if (write_p) {
        count = 0;  // an answer went out: the next request starts afresh
    } else {
        count += (std::size_t{header[3]} << 8) | header[4];
        if (count > reinterpret_cast<std::uintptr_t>(max_bytes)) {
            // The record being read is dropped and the read ends as if the peer had closed.
            SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
        }
    }
    SSL_set_ex_data(ssl, CounterIndex(), reinterpret_cast<void*>(count));
}

}  // namespace

void LimitUnansweredBytes(SSL_CTX* context, std::size_t max_bytes) {
    CounterIndex();
    SSL_CTX_set_msg_callback_arg(context, reinterpret_cast<void*>(std::uintptr_t{max_bytes}));
    SSL_CTX_set_msg_callback(context, CountRecord);
}

}  // namespace terminal_api
