#include "UserRegCache.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UserRegScanner.h"

namespace tallyvane::registry {

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns
    std::int64_t changed = 0;   // ns
    bool operator==(const FileIdentity&) const = default;
};

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// Whether a later write would change the identity: its times are settled, older by a clock
// tick of the file system than the moment the reading began. A time ahead of the clock (a
// file system on another machine) never is.
bool TimesSettled(const struct stat& info, std::int64_t readingBegan) {
    const bool coarse = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    const std::int64_t settle = coarse ? kCoarseTimesSettleNs : kFineTimesSettleNs;
    return Nanoseconds(info.st_mtim) < readingBegan - settle &&
           Nanoseconds(info.st_ctim) < readingBegan - settle;
}

struct KnownFile {
    std::string path;
    FileIdentity identity;
    std::u16string key;  // folded, without a trailing '\'
    UserRegKeyValues values;
    bool accepted = false;
};

std::mutex g_mutex;
std::optional<KnownFile> g_known;  // only while its identity can be trusted
PageAlignedBuffer g_buffer;
std::atomic<std::size_t> g_filesRead{0};

// Reads the file afresh for the key's values. Anything that is not a readable regular file is
// Missing, except a permission refusal (Denied); a file beyond the size bound is TooLarge.
FileStatus ReadKeyValues(const std::string& path, std::u16string_view key, std::u16string foldedKey,
                         KnownFile& known, bool& settled) {
    const std::int64_t readingBegan = Now();
    // O_NONBLOCK: a FIFO in the file's place must not block the open.
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        return (errno == EACCES || errno == EPERM) ? FileStatus::Denied : FileStatus::Missing;
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileStatus::Missing;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > kMaxUserRegSize) return FileStatus::TooLarge;
    ++g_filesRead;
    // A file written in place may shrink or grow meanwhile; what was there up to the size
    // seen at the start is what this reading covers.
    UserRegScanner scanner(key);
    if (!ReadLinePieces(fd.Get(), size, g_buffer,
                        [&scanner](std::string_view piece) { scanner.Feed(piece); })) {
        return FileStatus::Missing;
    }
    known = {path, IdentityOf(info), std::move(foldedKey), scanner.TakeValues(),
             scanner.Accepted()};
    settled = TimesSettled(info, readingBegan);
    return FileStatus::Read;
}

UserRegLookup ValueIn(const KnownFile& known, std::u16string_view valueName) {
    UserRegLookup lookup{FileStatus::Read, std::nullopt};
    if (!known.accepted) return lookup;
    const auto found = known.values.find(FoldName(valueName));
    if (found != known.values.end()) lookup.value = found->second;
    return lookup;
}

}  // namespace

UserRegLookup LookUpUserRegValue(const std::string& path, std::u16string_view key,
                                 std::u16string_view valueName) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    const std::u16string foldedKey = FoldName(key);
    const std::lock_guard lock(g_mutex);
    if (g_known && g_known->path == path && g_known->key == foldedKey) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            IdentityOf(info) == g_known->identity) {
            return ValueIn(*g_known, valueName);
        }
    }
    g_known.reset();
    KnownFile fresh;
    bool settled = false;
    const FileStatus status = ReadKeyValues(path, key, foldedKey, fresh, settled);
    if (status != FileStatus::Read) return {status, std::nullopt};
    UserRegLookup lookup = ValueIn(fresh, valueName);
    if (settled) g_known = std::move(fresh);
    return lookup;
}

std::size_t UserRegFilesRead() { return g_filesRead; }

}  // namespace tallyvane::registry
