#include <algorithm>
#include <cerrno>

#include <UserRegFile.h>
#include <UserRegKeyWriteTime.h>
#include <fcntl.h>
#include <unistd.h>

#include "UserReg.h"
#include "UserRegKeyProbe.h"
#include "UserRegScanner.h"

namespace tallyvane::registry {

namespace {

// Read in pieces of this size, each scanned while still in the cache.
constexpr std::size_t kReadPiece = std::size_t{256} * 1024;

}  // namespace

UserRegKeyReading ReadUserRegKeyWriteTime(const std::string& path, std::u16string_view key,
                                          PageAlignedBuffer& scratch) {
    UserRegKeyReading reading;
    // O_NONBLOCK: a FIFO swapped in after the caller's check must not block the open.
    const FileDescriptor fd(
        open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.Get() < 0 || fstat(fd.Get(), &reading.info) != 0) {
        reading.error = errno;
        return reading;
    }
    reading.opened = true;
    if (!S_ISREG(reading.info.st_mode)) return reading;
    if (static_cast<std::size_t>(reading.info.st_size) > kMaxUserRegSize) return reading;
    reading.read = true;
    scratch.Reserve(kReadPiece);
    UserRegKeyProbe probe(key);
    // What was there up to the size seen at the start is what this reading covers.
    auto left = static_cast<std::size_t>(reading.info.st_size);
    while (left > 0 && !probe.Settled()) {
        const ssize_t got = read(fd.Get(), scratch.Data(), std::min(left, scratch.Size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reading.error = errno;
            return reading;
        }
        if (got == 0) break;
        probe.Feed({scratch.Data(), static_cast<std::size_t>(got)});
        left -= static_cast<std::size_t>(got);
    }
    const UserRegKeyProbe::Outcome outcome = probe.Finish();
    reading.rejected = probe.Rejected();
    switch (outcome) {
        case UserRegKeyProbe::Outcome::Present:
            reading.writeTime = probe.WriteTime();
            return reading;
        case UserRegKeyProbe::Outcome::Absent:
            return reading;
        case UserRegKeyProbe::Outcome::Undecided:
            break;
    }
    // Settled line by line from the start of the same file, as far as it was when opened.
    if (lseek(fd.Get(), 0, SEEK_SET) != 0) return reading;
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    UserRegScanner scanner(key);
    if (ReadLinePieces(fd.Get(), static_cast<std::size_t>(reading.info.st_size), scratch,
                       [&scanner](std::string_view piece) { scanner.Feed(piece); })) {
        reading.writeTime = scanner.KeyWriteTime();
    } else {
        reading.error = errno;
    }
    return reading;
}

}  // namespace tallyvane::registry
