// For the Run benchmark only, linked into a bench build of the program with --wrap: marks the
// moments that split one Run into its parts (the reads, the client's set-up up to its
// connection, the exchange, the box) on the monotonic clock, and writes them to the file that
// TALLYVANE_BENCH_MARKS names when the box is asked for. TALLYVANE_BENCH_API_BASE_URL points
// the client at the benchmark's server.
#include <minwindef.h>

#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <time.h>

#include <winreg.h>

#include "ApiBaseUrlOverride.h"

namespace {

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Marks {
    long long firstReadStart = 0;
    long long lastReadEnd = 0;
    long long firstConnect = 0;
};

Marks g_marks;

[[maybe_unused]] const bool kBaseUrlSet = [] {
    if (const char* url = std::getenv("TALLYVANE_BENCH_API_BASE_URL"); url && *url) {
        tallyvane::testing::SetApiBaseUrl(url);
    }
    return true;
}();

}  // namespace

// The C++ names of RegGetValueW and AfxMessageBox, as the linker sees them.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming)
extern "C" {
LSTATUS __real__Z12RegGetValueWP6HKEY__PKDsS2_jPjPvS3_(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue,
                                                       DWORD dwFlags, LPDWORD pdwType,
                                                       LPVOID pvData, LPDWORD pcbData);
int __real__Z13AfxMessageBoxPKDsjj(LPCWSTR lpszText, UINT nType, UINT nIDHelp);
int __real_connect(int fd, const sockaddr* address, socklen_t length);

LSTATUS __wrap__Z12RegGetValueWP6HKEY__PKDsS2_jPjPvS3_(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue,
                                                       DWORD dwFlags, LPDWORD pdwType,
                                                       LPVOID pvData, LPDWORD pcbData) {
    if (g_marks.firstReadStart == 0) g_marks.firstReadStart = NowNs();
    const LSTATUS status = __real__Z12RegGetValueWP6HKEY__PKDsS2_jPjPvS3_(
        hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
    g_marks.lastReadEnd = NowNs();
    return status;
}

int __wrap_connect(int fd, const sockaddr* address, socklen_t length) {
    if (g_marks.firstConnect == 0) g_marks.firstConnect = NowNs();
    return __real_connect(fd, address, length);
}

int __wrap__Z13AfxMessageBoxPKDsjj(LPCWSTR lpszText, UINT nType, UINT nIDHelp) {
    const long long box = NowNs();
    if (const char* path = std::getenv("TALLYVANE_BENCH_MARKS"); path && *path) {
        if (FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "read_start=%lld read_end=%lld connect=%lld box=%lld\n",
                         g_marks.firstReadStart, g_marks.lastReadEnd, g_marks.firstConnect, box);
            std::fclose(out);
        }
    }
    g_marks = {};
    return __real__Z13AfxMessageBoxPKDsjj(lpszText, nType, nIDHelp);
}
}
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)
