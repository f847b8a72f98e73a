// The base URL's host as TLS sees it: a name is sent as the server name (SNI) and checked against
// the certificate's DNS names; an address, IPv4 or IPv6 in brackets, is never sent as a name
// (RFC 6066, 3) and is checked against the certificate's IP addresses. Which certificates are
// trusted is the system's choice, or SSL_CERT_FILE's or SSL_CERT_DIR's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <cpprest/http_client.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include "ApiClientFixture.h"
#include "ApiHelper.h"

namespace {

using tallyvane::testing::CannedAnswer;
using tallyvane::testing::Loopback;
using tallyvane::testing::ServerCertificate;
using tallyvane::testing::TlsTestServer;

class ServerName : public ApiClientTest {};

TEST_F(ServerName, IsSentForNamesOnlyAndTheDocumentArrivesEitherWay) {
    struct Case {
        const char* host;
        Loopback loopback;
        std::optional<std::string> serverName;
    };
    const Case cases[] = {
        {"localhost", Loopback::Ipv4, "localhost"},
        {"127.0.0.1", Loopback::Ipv4, std::nullopt},
        {"[::1]", Loopback::Ipv6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TlsTestServer server(CannedAnswer::Status(200), ServerCertificate::Localhost, c.loopback);
        SendTo("https://" + std::string(c.host) + ":" + std::to_string(server.Port()) + "/api/");
        CApiHelper api;

        EXPECT_TRUE(api.ReportTerminal(AllNoneDocument()));

        const auto requests = server.WaitForRequests(1);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].serverName, c.serverName);
        const std::string host =
            "\r\nHost: " + std::string(c.host) + ":" + std::to_string(server.Port()) + "\r\n";
        EXPECT_NE(requests[0].bytes.find(host), std::string::npos) << requests[0].bytes;
    }
}

// An address that the certificate does not name is refused like a name it does not name.
TEST_F(ServerName, AnAddressMustBeAmongTheCertificatesAddresses) {
    TlsTestServer server(CannedAnswer::Status(200), ServerCertificate::OtherHost);
    SendTo("https://127.0.0.1:" + std::to_string(server.Port()) + "/api/");
    CApiHelper api;
    EXPECT_THROW(api.ReportTerminal(AllNoneDocument()), web::http::http_exception);
    EXPECT_TRUE(server.Requests().empty());
}

// The trust store can also be a folder of certificates named by their subject's hash, as
// `openssl rehash` makes it.
TEST_F(ServerName, TheTrustStoreMayBeAFolderNamedBySslCertDir) {
    const auto& certificates = tallyvane::testing::TrustTestCertificates();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tallyvane-cert-dir-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        std::unique_ptr<FILE, int (*)(FILE*)> pem(std::fopen(certificates.ca.c_str(), "r"),
                                                  std::fclose);
        ASSERT_TRUE(pem);
        std::unique_ptr<X509, void (*)(X509*)> ca(
            PEM_read_X509(pem.get(), nullptr, nullptr, nullptr), X509_free);
        ASSERT_TRUE(ca);
        char name[16];
        std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca.get()));
        std::filesystem::copy_file(certificates.ca, folder / name);
    }
    const std::string file = std::getenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_FILE");
    setenv("SSL_CERT_DIR", folder.c_str(), 1);
    TlsTestServer server;
    SendTo(server.Url("/api/"));
    CApiHelper api;

    EXPECT_TRUE(api.ReportTerminal(AllNoneDocument()));

    unsetenv("SSL_CERT_DIR");
    setenv("SSL_CERT_FILE", file.c_str(), 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
