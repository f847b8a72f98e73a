#include "StandardDescriptors.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tallyvane::app {
namespace {

std::array<bool, 3> g_closedAtStart{};

// Runs before the program's other static initializers (the highest priority that a program may
// take), so before anything of the program opens a descriptor. The lowest free number is the
// one that open() takes, so the three are filled in order.
[[gnu::constructor(101)]] void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd < static_cast<int>(g_closedAtStart.size()); ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        g_closedAtStart[static_cast<std::size_t>(fd)] = true;
        if (opened != fd && opened != -1) {
            // Not expected: a lower number was closed meanwhile. The number itself matters.
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace

bool ClosedAtStart(int fd) {
    return fd >= 0 && fd < static_cast<int>(g_closedAtStart.size()) &&
           g_closedAtStart[static_cast<std::size_t>(fd)];
}

}  // namespace tallyvane::app
