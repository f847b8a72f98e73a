// The baseline of `Tallyvane --version`: a C++ program that links only what the tool's command
// line needs besides the standard library (cpprest, Boost and OpenSSL) and prints one line.
// Each library is used, so that the linker keeps it, and none does work that --version skips.
#include <cstdio>
#include <string>

#include <boost/version.hpp>
#include <cpprest/base_uri.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

int main() {
    // Parsed by the library, so that it is linked and loaded as the tool's is.
    const std::string name = web::uri(U("tallyvane://cpprest-boost-openssl/")).host();
    std::printf("%s (Boost %s, %s, TLS client method %s)\n", name.c_str(), BOOST_LIB_VERSION,
                OpenSSL_version(OPENSSL_VERSION), TLS_client_method() ? "present" : "missing");
    return 0;
}
