// The OpenSSL server context of the test servers, with the certificate they show.
#pragma once

#include <memory>

#include <openssl/ssl.h>

#include "TlsTestServer.h"

namespace tallyvane::testing {

struct SslCtxFree {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslContext = std::unique_ptr<SSL_CTX, SslCtxFree>;
using SslSession = std::unique_ptr<SSL, SslFree>;

// Null for ServerCertificate::None. Throws std::runtime_error when a certificate cannot be loaded.
SslContext MakeServerContext(ServerCertificate certificate);

}  // namespace tallyvane::testing
