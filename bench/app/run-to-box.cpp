// Starts the bench build of the program, waits for its dialog, presses Run (Return on the
// dialog, through XTEST, as a keyboard would) and times the press to the message box mapped.
// The program's own marks (RunPhaseMarks.cpp) split that time into its parts.
// Usage: run-to-box MARKS_FILE PROGRAM [ARG...]    (the program's environment names the file)
// Prints: run_to_box_ms=… reads_ms=… setup_ms=… exchange_ms=… box_ms=…
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The next top-level window mapped, and when; 0 when none comes within `timeoutMs`.
Window NextMapped(Display* display, int timeoutMs, long long& when) {
    const long long deadline = NowNs() + static_cast<long long>(timeoutMs) * 1'000'000;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
                !event.xmap.override_redirect) {
                when = NowNs();
                return event.xmap.window;
            }
        }
        const long long left = (deadline - NowNs()) / 1'000'000;
        if (left <= 0) return 0;
        poll(&fd, 1, static_cast<int>(left));
    }
}

double Ms(long long ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: run-to-box MARKS_FILE PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string marksFile = argv[1];
    std::remove(marksFile.c_str());
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "run-to-box: cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 1;
    long long mapped = 0;
    const Window dialog = NextMapped(display, 30000, mapped);
    long long pressed = 0;
    long long boxMapped = 0;
    if (dialog) {
        // The dialog painted and idle, as a user finds it before pressing Run.
        usleep(1'000'000);
        XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
        XSync(display, False);
        const KeyCode returnKey = XKeysymToKeycode(display, XK_Return);
        pressed = NowNs();
        XTestFakeKeyEvent(display, returnKey, True, CurrentTime);
        XTestFakeKeyEvent(display, returnKey, False, CurrentTime);
        XFlush(display);
        if (NextMapped(display, 60000, boxMapped)) status = 0;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (status != 0) {
        std::fprintf(stderr, "run-to-box: %s\n", dialog ? "no box was mapped" : "no dialog");
        return status;
    }
    long long readStart = 0, readEnd = 0, connect = 0, box = 0;
    std::ifstream marks(marksFile);
    std::string line;
    std::getline(marks, line);
    if (std::sscanf(line.c_str(), "read_start=%lld read_end=%lld connect=%lld box=%lld", &readStart,
                    &readEnd, &connect, &box) != 4 ||
        readEnd == 0 || connect == 0) {
        std::fprintf(stderr, "run-to-box: no marks in %s: '%s'\n", marksFile.c_str(), line.c_str());
        return 1;
    }
    std::printf("run_to_box_ms=%.2f reads_ms=%.2f setup_ms=%.2f exchange_ms=%.2f box_ms=%.2f\n",
                Ms(boxMapped - pressed), Ms(readEnd - pressed), Ms(connect - readEnd),
                Ms(box - connect), Ms(boxMapped - box));
    return 0;
}
