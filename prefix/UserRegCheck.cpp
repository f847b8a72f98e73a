/*
 * Says why a file cannot serve as a registry, judging by its type and first line alone.
 * CheckUserReg sets at most one field of the result, and Reason turns it into text, or into an
 * empty string when none is set.
 */
#include <cerrno>
#include <cstring>
#include <string_view>

#include <UserRegCheck.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane::prefix {

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";

// Closes the descriptor on every return path; not copyable, as two owners would close the same
// number twice.
class ClosingDescriptor {
public:
    explicit ClosingDescriptor(int fd) : m_fd(fd) {}
    ~ClosingDescriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    ClosingDescriptor(const ClosingDescriptor&) = delete;
    ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::string UserRegCheck::Reason() const {
    if (error != 0) return std::strerror(error);
    if (notRegular) return "not a regular file";
    if (notRegistry) return "not a Wine registry file (no \"WINE REGISTRY Version 2\" line)";
    return {};
}

UserRegCheck CheckUserReg(const std::string& path) {
    UserRegCheck check;
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. The type is then taken
    // from the open descriptor, so it belongs to the very file that is read.
    const ClosingDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        check.error = errno;
        return check;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        check.error = errno;
        return check;
    }
    if (S_ISDIR(info.st_mode)) {
        check.error = EISDIR;
        return check;
    }
    if (!S_ISREG(info.st_mode)) {
        check.notRegular = true;
        return check;
    }
    // The signature, its line end ("\n" or "\r\n"), nothing more.
    char first[kSignature.size() + 2];
    std::size_t got = 0;
    // read() may give fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    while (got < sizeof first) {
        const ssize_t length = read(file.Get(), first + got, sizeof first - got);
        if (length < 0 && errno == EINTR) continue;
        if (length < 0) {
            check.error = errno;
            return check;
        }
        if (length == 0) break;
        got += static_cast<std::size_t>(length);
    }
    std::string_view line(first, got);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Without a line end after it, the signature must end the file.
    const bool ended = got < sizeof first || line.size() < got;
    // With "\r\n" the 25 bytes read are cut to 24 and then 23, the signature's length. "Version
    // 25" leaves 24 and is rejected.
    check.notRegistry = !(line == kSignature && ended);
    return check;
}

}  // namespace tallyvane::prefix
