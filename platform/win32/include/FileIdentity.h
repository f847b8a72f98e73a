// One state of a file, told without reading it: what a reading of the file may be remembered
// by, so that an unchanged file is not read again.
#pragma once

#include <cstdint>
#include <ctime>

#include <sys/stat.h>

namespace tallyvane {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;  // never 0 for a file, so the default identity matches none
    off_t size = 0;
    std::int64_t modified = 0;  // ns
    std::int64_t changed = 0;   // ns
    bool operator==(const FileIdentity&) const = default;
};

inline std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline FileIdentity IdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

// The wall clock, in the file times' terms.
inline std::int64_t FileClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// A file's times are trusted to show a later write only once they are older than this, when
// the reading began: a write within the same tick of the file system's clock, leaving the
// size alone, would otherwise leave the identity as it was.
inline constexpr std::int64_t kFineTimesSettleNs = 100'000'000;
// For times in whole seconds (nanoseconds 0), as file systems with coarse times give.
inline constexpr std::int64_t kCoarseTimesSettleNs = 2'000'000'000;

// Whether a reading that began at `readingBegan` may be remembered by the file's identity: its
// times are older by a clock tick of the file system. A time ahead of the clock (a file system
// on another machine) never is.
inline bool TimesSettled(const struct stat& info, std::int64_t readingBegan) {
    const bool coarse = info.st_mtim.tv_nsec == 0 && info.st_ctim.tv_nsec == 0;
    const std::int64_t settle = coarse ? kCoarseTimesSettleNs : kFineTimesSettleNs;
    return Nanoseconds(info.st_mtim) < readingBegan - settle &&
           Nanoseconds(info.st_ctim) < readingBegan - settle;
}

// The identity to remember a reading by: the file's, or one that matches no file when its
// times are too recent to be trusted.
inline FileIdentity IdentityToRemember(const struct stat& info, std::int64_t readingBegan) {
    return TimesSettled(info, readingBegan) ? IdentityOf(info) : FileIdentity{};
}

}  // namespace tallyvane
