#include "UserRegFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane::registry {

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
}

FileBytes ReadWholeFile(const std::string& path, std::size_t maxSize) {
    FileBytes file;
    // O_NONBLOCK: a FIFO in the file's place must not block the open.
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        file.status =
            (errno == EACCES || errno == EPERM) ? FileStatus::Denied : FileStatus::Missing;
        return file;
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return file;
    if (static_cast<std::size_t>(info.st_size) > maxSize) {
        file.status = FileStatus::TooLarge;
        return file;
    }
    const auto capacity = static_cast<std::size_t>(info.st_size);
    try {
        file.bytes = std::make_unique_for_overwrite<char[]>(capacity ? capacity : 1);
    } catch (const std::bad_alloc&) {
        file.status = FileStatus::TooLarge;
        return file;
    }
    // A file written in place may shrink or grow meanwhile; what was there up to the size
    // seen at the start is what this attempt reads.
    while (file.size < capacity) {
        const ssize_t got = read(fd.Get(), file.bytes.get() + file.size, capacity - file.size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.bytes.reset();
            file.size = 0;
            return file;
        }
        if (got == 0) break;
        file.size += static_cast<std::size_t>(got);
    }
    file.status = FileStatus::Read;
    return file;
}

namespace {

// Read at a time: small enough to be scanned while still in the processor's cache.
constexpr std::size_t kReadPiece = std::size_t{256} * 1024;

const char* LastLineEnd(const char* bytes, std::size_t size) {
    return static_cast<const char*>(memrchr(bytes, '\n', size));
}

}  // namespace

bool ReadLinePieces(int fd, std::size_t size, PageAlignedBuffer& buffer,
                    const std::function<void(std::string_view)>& scan) {
    buffer.Reserve(kReadPiece);
    std::string pending;  // the start of a line that the last read cut off
    std::size_t left = size;
    while (left > 0) {
        const ssize_t got = read(fd, buffer.Data(), std::min(left, buffer.Size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        left -= static_cast<std::size_t>(got);
        std::string_view bytes(buffer.Data(), static_cast<std::size_t>(got));
        const char* lastEnd = LastLineEnd(bytes.data(), bytes.size());
        if (!lastEnd) {
            pending.append(bytes);
            continue;
        }
        if (!pending.empty()) {
            const auto firstEnd =
                static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
            const auto head = static_cast<std::size_t>(firstEnd - bytes.data()) + 1;
            pending.append(bytes.substr(0, head));
            scan(pending);
            pending.clear();
            bytes.remove_prefix(head);
        }
        const auto whole = static_cast<std::size_t>(lastEnd + 1 - bytes.data());
        if (whole > 0) scan(bytes.substr(0, whole));
        pending.assign(bytes.substr(whole));
    }
    if (!pending.empty()) scan(pending);
    return true;
}

}  // namespace tallyvane::registry
