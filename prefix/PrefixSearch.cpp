#include "PrefixSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include <UserRegCheck.h>
#include <UserRegFile.h>
#include <UserRegKeyWriteTime.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LutrisGameFile.h"
#include "PathResolver.h"

namespace tallyvane::prefix {

using registry::FileBytes;
using registry::FileDescriptor;
using registry::FileStatus;
using registry::ReadWholeFile;

namespace {

// Bounds on what one search looks at, whatever a home directory holds.
constexpr std::size_t kMaxEntriesPerPlace = 512;
constexpr std::size_t kMaxGameFileSize = std::size_t{256} * 1024;

// What one call lists of a directory; a folder of prefixes takes one call, and the next says
// that the listing has ended.
constexpr std::size_t kListingBytes = std::size_t{32} * 1024;

// The names in a directory, sorted, at most kMaxEntriesPerPlace of them.
std::vector<std::string> ListDirectory(PathResolver& paths, const std::string& path) {
    std::vector<std::string> names;
    const std::optional<std::string> real = paths.RealPath(path);
    if (!real) return names;
    const FileDescriptor fd(open(real->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return names;
    std::vector<char> listing(kListingBytes);
    bool more = true;
    while (more && names.size() < kMaxEntriesPerPlace) {
        const ssize_t got = getdents64(fd.Get(), listing.data(), listing.size());
        // A signal during the call lists nothing yet; the listing goes on.
        if (got < 0 && errno == EINTR) continue;
        more = got > 0;
        for (std::size_t at = 0;
             more && at < static_cast<std::size_t>(got) && names.size() < kMaxEntriesPerPlace;) {
            // Each record: inode, offset, its length, its type, then the name ending in a zero.
            more = static_cast<std::size_t>(got) - at >= offsetof(dirent64, d_name);
            if (!more) break;
            dirent64 entry{};
            std::memcpy(&entry, listing.data() + at, offsetof(dirent64, d_name));
            more = entry.d_reclen > offsetof(dirent64, d_name) &&
                   at + entry.d_reclen <= static_cast<std::size_t>(got);
            if (!more) break;
            const char* name = listing.data() + at + offsetof(dirent64, d_name);
            at += entry.d_reclen;
            const std::string_view text(name, strnlen(name, listing.data() + at - name));
            if (text != "." && text != "..") names.emplace_back(text);
        }
    }
    std::sort(names.begin(), names.end());
    for (std::string& name : names) name.insert(0, *real + '/');
    return names;
}

}  // namespace

struct PrefixSearch::Candidates {
    struct Found {
        std::string path;
        std::uint64_t writeTime;
    };
    std::vector<Found> holding;  // in the order found
    std::set<std::pair<dev_t, ino_t>> seen;
    std::map<std::string, ProbedFile> probed;
    std::map<std::string, GameFile> games;
    std::set<std::string> folders;
    std::vector<Unreadable> unreadable;
    PathResolver paths;  // for this search only: what it saw may change before the next
};

PrefixSearch::PrefixSearch(std::u16string_view key) : m_key(key) {}

std::optional<std::string> PrefixSearch::Find(const std::string& home,
                                              std::span<const PrefixPlace> places) {
    m_filesRead = 0;
    Candidates found;
    for (const PrefixPlace& place : places) {
        const std::string base = home + '/' + std::string(place.underHome);
        // A place not made yet is watched for where it would appear.
        found.folders.insert(found.paths.RealPath(base).value_or(base));
        switch (place.kind) {
            case PlaceKind::Prefix:
                AddPrefix(base, found);
                break;
            case PlaceKind::PrefixPerEntry:
                for (const std::string& entry : ListDirectory(found.paths, base)) {
                    AddPrefix(
                        place.inside.empty() ? entry : entry + '/' + std::string(place.inside),
                        found);
                }
                break;
            case PlaceKind::LutrisGames:
                for (const std::string& entry : ListDirectory(found.paths, base)) {
                    if (entry.ends_with(".yml")) AddLutrisGame(home, entry, found);
                }
                break;
        }
    }
    // Only what this search saw is remembered, so that the memory stays bounded.
    m_probed = std::move(found.probed);
    m_games = std::move(found.games);
    m_folders.assign(found.folders.begin(), found.folders.end());
    m_unreadable = std::move(found.unreadable);
    const auto newest =
        std::max_element(found.holding.begin(), found.holding.end(),
                         [](const auto& a, const auto& b) { return a.writeTime < b.writeTime; });
    if (newest == found.holding.end()) return std::nullopt;
    // max_element keeps the first of equals: the place earlier in the table wins a tie.
    return newest->path;
}

void PrefixSearch::AddPrefix(const std::string& directory, Candidates& found) {
    const std::optional<std::string> realDirectory = found.paths.RealPath(directory);
    if (realDirectory) found.folders.insert(*realDirectory);
    const std::string named = directory + "/user.reg";
    const std::optional<std::string> path = found.paths.RealPath(named);
    if (!path) {
        // Missing is no news; a folder that cannot be entered is. Below a folder that resolves,
        // the resolver has looked at the file already, by that name.
        int error = 0;
        found.paths.Lstat(realDirectory ? *realDirectory + "/user.reg" : named, error);
        if (error != 0 && error != ENOENT && error != ENOTDIR) {
            found.unreadable.push_back({named, std::strerror(error)});
        }
        return;
    }
    if (found.probed.contains(*path)) return;
    // The real path's last part is no link: its lstat is its stat.
    int error = 0;
    const struct stat* info = found.paths.Lstat(*path, error);
    if (!info) {
        if (error != ENOENT) found.unreadable.push_back({*path, std::strerror(error)});
        return;
    }
    if (!S_ISREG(info->st_mode)) {
        found.unreadable.push_back(
            {*path, S_ISDIR(info->st_mode) ? std::strerror(EISDIR) : "not a regular file"});
        return;
    }
    if (!found.seen.emplace(info->st_dev, info->st_ino).second) return;
    const FileIdentity seen = IdentityOf(*info);
    ProbedFile file{seen, std::nullopt, {}};
    if (const auto known = m_probed.find(*path);
        known != m_probed.end() && known->second.stamp == seen) {
        file = known->second;
    } else {
        file.writeTime = ProbeUserReg(*path, file.stamp, file.problem);
    }
    if (file.writeTime) found.holding.push_back({*path, *file.writeTime});
    if (!file.problem.empty()) found.unreadable.push_back({*path, file.problem});
    found.probed.emplace(*path, file);
}

void PrefixSearch::AddLutrisGame(const std::string& home, const std::string& file,
                                 Candidates& found) {
    const std::optional<std::string> real = found.paths.RealPath(file);
    if (!real) return;
    const std::string& path = *real;
    int error = 0;
    const struct stat* status = found.paths.Lstat(path, error);
    if (!status || !S_ISREG(status->st_mode)) return;
    const struct stat& info = *status;
    const std::int64_t readingBegan = FileClockNow();
    const FileIdentity seen = IdentityOf(info);
    GameFile game;
    if (const auto known = m_games.find(path);
        known != m_games.end() && known->second.stamp == seen) {
        game = known->second;
    } else {
        game.stamp = IdentityToRemember(info, readingBegan);
        const FileBytes text = ReadWholeFile(path, kMaxGameFileSize);
        if (text.status == FileStatus::Read) game.prefix = LutrisGamePrefix(text.View());
    }
    std::optional<std::string> prefix = game.prefix;
    found.games.emplace(path, std::move(game));
    if (!prefix) return;
    // Lutris writes the home directory as '~' where it can.
    if (*prefix == "~" || prefix->starts_with("~/")) prefix = home + prefix->substr(1);
    if (prefix->starts_with('/')) AddPrefix(*prefix, found);
}

std::optional<std::uint64_t> PrefixSearch::ProbeUserReg(const std::string& path,
                                                        FileIdentity& stamp, std::string& problem) {
    const std::int64_t readingBegan = FileClockNow();
    const registry::UserRegKeyReading reading =
        registry::ReadUserRegKeyWriteTime(path, m_key, m_buffer);
    // A file without the key may be no registry at all, or one that could not be opened or
    // read: the reading says which, for the report, except of a file too large to be read.
    if (!reading.writeTime) {
        problem =
            reading.opened && !reading.read && S_ISREG(reading.info.st_mode)
                ? CheckUserReg(path).Reason()
                : UserRegCheck{reading.error, reading.opened && !S_ISREG(reading.info.st_mode),
                               reading.rejected}
                      .Reason();
    }
    if (!reading.opened) return std::nullopt;
    stamp = IdentityToRemember(reading.info, readingBegan);
    if (reading.read) ++m_filesRead;
    return reading.writeTime;
}

}  // namespace tallyvane::prefix
