#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "TestCertificatesInternal.h"
#include "TlsTestServer.h"

namespace tallyvane::testing {
namespace {

namespace fs = std::filesystem;

// Certificates last thirty days (scripts/make-pki); a folder made longer ago than this is made
// again.
constexpr auto kRemakeAfter = std::chrono::hours(24 * 7);

// An exclusive lock on a file, held while the object lives.
class FileLock {
public:
    explicit FileLock(const fs::path& path)
        : m_fd(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0) {
            throw std::system_error(errno, std::generic_category(), "lock " + path.string());
        }
    }
    ~FileLock() { ::close(m_fd); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

// A folder of certificates made by scripts/make-pki once per build folder and shared by every
// test process: three RSA keys take longer to make than most tests take to run. The first
// process to need it makes it under a lock; a folder whose making did not finish (no mark) or
// that is old is made again.
class PkiFolder {
public:
    explicit PkiFolder(const std::string& name) : m_folder(fs::path(TV_TEST_PKI_FOLDER) / name) {
        fs::create_directories(m_folder);
        const FileLock lock(m_folder / ".lock");
        const fs::path made = m_folder / ".made";
        std::error_code error;
        const auto madeAt = fs::last_write_time(made, error);
        if (error || fs::file_time_type::clock::now() - madeAt > kRemakeAfter) {
            for (const auto& entry : fs::directory_iterator(m_folder)) {
                if (entry.path().filename() != ".lock") fs::remove(entry.path());
            }
            const std::string command =
                "sh '" TV_MAKE_PKI_SCRIPT "' '" + m_folder.string() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) {
                throw std::runtime_error("make-pki failed in " + m_folder.string());
            }
            const int mark = ::open(made.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (mark < 0) throw std::system_error(errno, std::generic_category(), made.string());
            ::close(mark);
        }
        m_certificates = {m_folder / "ca.pem", m_folder / "localhost.pem",
                          m_folder / "localhost.key", m_folder / "otherhost.pem",
                          m_folder / "otherhost.key"};
    }

    const TestCertificates& Certificates() const { return m_certificates; }

private:
    fs::path m_folder;
    TestCertificates m_certificates;
};

}  // namespace

const TestCertificates& TrustTestCertificates() {
    static const PkiFolder trusted("trusted");
    static const bool trustedSet = [] {
        return setenv("SSL_CERT_FILE", trusted.Certificates().ca.c_str(), 1) == 0;
    }();
    if (!trustedSet) throw std::runtime_error("cannot set SSL_CERT_FILE");
    return trusted.Certificates();
}

const TestCertificates& UntrustedTestCertificates() {
    // A second authority of the same make, whose CA is never put into SSL_CERT_FILE.
    static const PkiFolder untrusted("untrusted");
    return untrusted.Certificates();
}

}  // namespace tallyvane::testing
