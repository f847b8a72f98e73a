// Starts a program and measures it as a user meets it: the time from the start of the process
// to its first top-level window being mapped, its peak resident memory up to then, the
// processor time it uses while it then waits for input, and its peak resident memory over its
// whole life (with whatever it prepares while it waits).
// Usage: map-timer IDLE_SECONDS PROGRAM [ARG...]
// Prints: map_ms=… width=… height=… mapped_peak_rss_kb=… idle_cpu_ms=… peak_rss_kb=…
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// User plus system time of a running process, in milliseconds.
double CpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoul(field);
        if (i == 15) stime = std::stoul(field);
    }
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The peak resident memory of a running process so far (VmHWM), in kilobytes; -1 if unknown.
long PeakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map-timer IDLE_SECONDS PROGRAM [ARG...]\n");
        return 2;
    }
    const double idleSeconds = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map-timer: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double mappedAt = -1;
    long mappedPeakRss = -1;
    int width = 0, height = 0;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (mappedAt < 0 && NowMs() - start < 30000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                !event.xmap.override_redirect) {
                mappedAt = NowMs();
                mappedPeakRss = PeakRssKb(child);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes)) {
                    width = attributes.width;
                    height = attributes.height;
                }
                break;
            }
        }
        if (mappedAt < 0) poll(&fd, 1, 100);
    }
    double idleCpu = -1;
    if (mappedAt >= 0) {
        // Let the first paint finish, then watch the waiting program.
        usleep(500000);
        const double before = CpuMs(child);
        usleep(static_cast<useconds_t>(idleSeconds * 1e6));
        idleCpu = CpuMs(child) - before;
    }
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    if (mappedAt < 0) {
        std::fprintf(stderr, "map-timer: no window was mapped\n");
        return 1;
    }
    std::printf(
        "map_ms=%.1f width=%d height=%d mapped_peak_rss_kb=%ld idle_cpu_ms=%.0f peak_rss_kb=%ld\n",
        mappedAt - start, width, height, mappedPeakRss, idleCpu, usage.ru_maxrss);
    return 0;
}
