#include "UserRegCache.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include <FileIdentity.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UserRegScanner.h"

namespace tallyvane::registry {

namespace {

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
    const std::int64_t readingBegan = FileClockNow();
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
