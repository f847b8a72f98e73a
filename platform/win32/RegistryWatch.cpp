#include "RegistryWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tallyvane::registry {

namespace {

// What can change the file or the choice of it; not what reading it does (open, access).
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// In an ancestor of a missing folder, only the entry on the way to it counts, and only its
// coming or going: files written there are nobody's business here. A change of permissions
// counts only for an entry that cannot be entered (IN_ATTRIB is added then), so that a busy
// home does not wake the wait at every chmod.
constexpr std::uint32_t kPathChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// The folder above `path` ("/" above "/x"); empty above "/" and above a relative name.
std::string Parent(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return {};
    const std::size_t parentEnd = path.find_last_not_of('/', slash);
    return parentEnd == std::string::npos ? "/" : path.substr(0, parentEnd + 1);
}

// The last part of `path`, trailing slashes ignored.
std::string LastPart(const std::string& path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return {};
    const std::size_t slash = path.rfind('/', end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

// The folder is missing, or one on the way is not a folder or cannot be entered.
bool CanClimb(int error) { return error == ENOENT || error == ENOTDIR || error == EACCES; }

}  // namespace

std::unique_ptr<RegistryWatch> RegistryWatch::Start(const std::vector<std::string>& folders) {
    auto watch = std::make_unique<RegistryWatch>(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch->m_notify.Get() < 0) return nullptr;
    bool watching = false;
    for (const std::string& folder : folders) watching = watch->Add(folder) || watching;
    if (!watching) return nullptr;
    return watch;
}

bool RegistryWatch::Add(const std::string& folder) {
    // IN_MASK_ADD: a folder watched whole and as an ancestor keeps the wider mask.
    const int whole = inotify_add_watch(m_notify.Get(), folder.c_str(), kChanges | IN_MASK_ADD);
    if (whole >= 0) {
        m_entries[whole].reset();
        return true;
    }
    if (!CanClimb(errno)) return false;
    // Climb to the nearest folder that exists and can be watched: the entry on the way is
    // made, or made accessible (an attribute change), there. A bounded wait covers the rest.
    std::string missing = folder;
    int why = errno;  // why `missing` could not be watched
    for (std::string above = Parent(missing); !above.empty(); above = Parent(missing)) {
        const std::uint32_t mask = kPathChanges | (why == EACCES ? IN_ATTRIB : 0) | IN_MASK_ADD;
        const int ancestor = inotify_add_watch(m_notify.Get(), above.c_str(), mask);
        if (ancestor >= 0) {
            // A folder already watched whole keeps counting every entry.
            auto& entries = m_entries.try_emplace(ancestor, std::set<std::string>()).first->second;
            if (entries) entries->insert(LastPart(missing));
            return true;
        }
        if (!CanClimb(errno)) return false;
        why = errno;
        missing = above;
    }
    return false;
}

bool RegistryWatch::TakeEvents() {
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = read(m_notify.Get(), events, sizeof events);
        if (length <= 0) return changed;
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, events + at, sizeof event);
            const char* name = events + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            const auto watched = m_entries.find(event.wd);
            // An overflow, a watch gone or a folder moved: anything may have changed.
            if (watched == m_entries.end() || !watched->second ||
                (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) ||
                event.len == 0) {
                changed = true;
                continue;
            }
            if (watched->second->contains(std::string(name, strnlen(name, event.len)))) {
                changed = true;
            }
        }
    }
}

bool RegistryWatch::WaitForChange(DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const long long left = std::clamp<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0,
            INT_MAX);
        pollfd ready{m_notify.Get(), POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        // Takes what is queued: any event that counts is a change.
        if (TakeEvents()) return true;
        if (left == 0) return false;
    }
}

}  // namespace tallyvane::registry
