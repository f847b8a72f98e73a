#include "RegistryWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tallyvane::registry {

namespace {

// What can change the file or the choice of it; not what reading it does (open, access).
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

std::unique_ptr<RegistryWatch> RegistryWatch::Start(const std::vector<std::string>& folders) {
    auto watch = std::make_unique<RegistryWatch>(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch->m_notify.Get() < 0) return nullptr;
    bool watching = false;
    for (const std::string& folder : folders) {
        // A folder that does not exist (yet) is not watched: a caller's bounded wait covers it.
        if (inotify_add_watch(watch->m_notify.Get(), folder.c_str(), kChanges) >= 0) {
            watching = true;
        }
    }
    if (!watching) return nullptr;
    return watch;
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
        // Takes what is queued: any event is a change (an overflow or a folder gone too).
        alignas(inotify_event) char events[4096];
        bool changed = false;
        while (read(m_notify.Get(), events, sizeof events) > 0) changed = true;
        if (changed) return true;
        if (left == 0) return false;
    }
}

}  // namespace tallyvane::registry
