// The search for the product's prefix in a home directory holding 50 prefixes of 5 MB each,
// one of them the product's, against reading those 50 files in the same process, and against
// one whole `cat` process reading them. A fresh search reads every file; a repeated one (as
// after a wake that changed nothing) finds them unchanged.
//
// Every round runs each side once, in an order rotated by one each round, so that the sides
// share whatever the machine is doing; the lines give each side's median and range over the
// rounds, and each ratio as the median (lowest-highest) of its per-round ratios. Processor
// time is the process's (the children's for cat), which other work on the machine disturbs
// less than wall time. Target: a fresh search at most 1.3 times reading the files.
//
// Usage: tv_prefix_search_bench [ROUNDS]   (default 21)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "PrefixSearch.h"
#include "ReadFileForBaseline.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using tallyvane::bench::ReadFileForBaseline;
using tallyvane::bench::WholeFile;
using tallyvane::prefix::PrefixSearch;
using tallyvane::registry::PageAlignedBuffer;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;

constexpr int kPrefixes = 50;
constexpr std::size_t kFileSize = 5u << 20;
constexpr int kProductPrefix = 31;
constexpr std::size_t kPiece = std::size_t{256} * 1024;

double Seconds(const timespec& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ProcessCpu() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return Seconds(now);
}

double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Side {
    Side(const char* what, std::function<bool()> job, bool inChild = false)
        : name(what), run(std::move(job)), child(inChild) {}

    const char* name;
    std::function<bool()> run;  // false when the side did not do its job
    bool child;                 // its processor time is a child's
    std::vector<double> wall;   // ms, one per round
    std::vector<double> cpu;
};

// "median (lowest-highest)".
std::string Spread(std::vector<double> values, const char* format) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[128];
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), median, values.front(), values.back());
    return text;
}

std::vector<double> PerRound(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
    return ratios;
}

bool CatFiles(std::vector<std::string>& files) {
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (std::string& path : files) argv.push_back(path.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const bool started = posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    TestHome home;
    UserRegText other;
    other.FillTo(kFileSize);
    UserRegText product = other;
    product.Section(kLicenseKey, 1797385699).String(u"Account", u"A-1234");
    std::vector<std::string> files;
    for (int i = 0; i < kPrefixes; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".local/share/wineprefixes/app%02d", i);
        files.push_back(
            home.WriteUserReg(name, (i == kProductPrefix ? product : other).Text()).string());
    }
    const std::string directory = home.Directory().string();
    PrefixSearch repeated(kLicenseKey);
    PageAlignedBuffer piece;
    piece.Reserve(kPiece);

    std::vector<Side> sides = {
        {"read the files (whole, as a plain program does)",
         [&] {
             for (const std::string& path : files) {
                 const WholeFile file = ReadFileForBaseline(path);
                 if (!file.bytes || file.size == 0) return false;
             }
             return true;
         }},
        {"read the files (256 KiB at a time, one buffer)",
         [&] {
             for (const std::string& path : files) {
                 const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                 if (fd < 0) return false;
                 while (read(fd, piece.Data(), piece.Size()) > 0) {}
                 close(fd);
             }
             return true;
         }},
        {"fresh search",
         [&] {
             PrefixSearch search(kLicenseKey);
             return search.Find(directory) == files[kProductPrefix] &&
                    search.FilesReadByLastFind() == kPrefixes;
         }},
        {"repeated search",
         [&] {
             return repeated.Find(directory) == files[kProductPrefix] &&
                    repeated.FilesReadByLastFind() == 0;
         }},
        {"cat of the files (a whole process)", [&] { return CatFiles(files); }, true},
    };
    // Once each, untimed: the files in the page cache, the repeated search primed once their
    // times are old enough to be remembered by.
    usleep(200'000);
    repeated.Find(directory);
    for (Side& side : sides) {
        if (!side.run()) {
            std::fprintf(stderr, "%s failed\n", side.name);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            Side& side = sides[(i + static_cast<std::size_t>(round)) % sides.size()];
            const double cpuBefore = side.child ? ChildrenCpu() : ProcessCpu();
            const auto started = std::chrono::steady_clock::now();
            const bool done = side.run();
            const std::chrono::duration<double, std::milli> wall =
                std::chrono::steady_clock::now() - started;
            const double cpu = (side.child ? ChildrenCpu() : ProcessCpu()) - cpuBefore;
            if (!done) {
                std::fprintf(stderr, "%s failed in round %d\n", side.name, round);
                return 1;
            }
            side.wall.push_back(wall.count());
            side.cpu.push_back(cpu * 1e3);
        }
    }

    std::printf(
        "%d prefixes, user.reg of %zu bytes each, the license key in one of them; "
        "%d rounds, each side once per round, the order rotated each round\n",
        kPrefixes, other.Text().size(), rounds);
    for (const Side& side : sides) {
        std::printf("  %-50s wall %s ms, processor %s ms\n", side.name,
                    Spread(side.wall, "%.1f").c_str(), Spread(side.cpu, "%.1f").c_str());
    }
    const auto ratio = [&](std::size_t a, std::size_t b, bool wallOnly, const char* target) {
        std::printf("  %s / %s: wall %s", sides[a].name, sides[b].name,
                    Spread(PerRound(sides[a].wall, sides[b].wall), "%.2fx").c_str());
        if (!wallOnly) {
            std::printf(", processor %s",
                        Spread(PerRound(sides[a].cpu, sides[b].cpu), "%.2fx").c_str());
        }
        std::printf("%s\n", target);
    };
    std::printf("per-round ratios, median (lowest-highest):\n");
    ratio(2, 0, false, " (target <= 1.3x)");
    ratio(2, 1, false, "");
    ratio(2, 4, true, "");
    ratio(3, 0, false, "");
    return 0;
}
