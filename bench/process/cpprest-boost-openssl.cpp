// The baseline of `Tallyvane --version`: a C++ program that links only what the tool's command
// line needs besides the standard library (cpprest, Boost and OpenSSL) and prints one line.
// Each library is used, so that the linker keeps it, and none does work that --version skips.
#include <cstdio>
#include <string>

#include <boost/version.hpp>
#include <cpprest/asyncrt_utils.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

int main() {
    const std::string name = utility::conversions::to_utf8string(U("cpprest-boost-openssl"));
    std::printf("%s (Boost %s, %s, TLS client method %s)\n", name.c_str(), BOOST_LIB_VERSION,
                OpenSSL_version(OPENSSL_VERSION), TLS_client_method() ? "present" : "missing");
    return 0;
}
