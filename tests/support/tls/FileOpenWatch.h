// Counts the times a file is opened, by this process or another, from the watch's creation on
// (inotify): how a test sees when, and how often, a trust store is read.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tallyvane::testing {

class FileOpenWatch {
public:
    explicit FileOpenWatch(const std::filesystem::path& file)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd < 0 || inotify_add_watch(m_fd, file.c_str(), IN_OPEN) < 0) {
            if (m_fd >= 0) close(m_fd);
            throw std::runtime_error("cannot watch " + file.string());
        }
    }
    ~FileOpenWatch() { close(m_fd); }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // The opens so far; waits up to `wait` for the first when there has been none.
    int Opens(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->mask & IN_OPEN) ++m_opens;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (m_opens > 0 || left.count() <= 0) return m_opens;
            pollfd fd{m_fd, POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }

private:
    int m_fd;
    int m_opens = 0;
};

}  // namespace tallyvane::testing
