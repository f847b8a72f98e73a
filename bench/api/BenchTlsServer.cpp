// A local TLS server for the benchmark: answers 200 to every request until its standard input
// ends. Prints "PORT CA_FILE" on one line once it is ready.
#include <iostream>
#include <string>

#include "TlsTestServer.h"

int main() {
    const auto& certificates = tallyvane::testing::TrustTestCertificates();
    tallyvane::testing::TlsTestServer server;
    std::cout << server.Port() << ' ' << certificates.ca.string() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {}
    return 0;
}
