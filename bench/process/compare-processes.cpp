// Compares whole processes side by side, the one loop that every whole-process benchmark uses:
// each round runs every side once, in turn, the first side rotated from round to round so that
// no side always runs first (or always right after another); one warm-up run of each is not
// counted. Per run it measures the wall time from fork to exit, the processor time (user and
// system, the process's waited-for children included), the peak resident memory and the minor
// page faults; a side started with --reporting adds measures of its own, printed on standard
// output as `name=number` words (a measure of the same name replaces the harness's). It prints
// each measure's median with its lowest and highest value over the rounds, then each figure
// asked for, taken per round (median, lowest, highest) with the round count. A figure whose
// terms vary from round to round by more than their own median (interquartile range) is
// flagged as below what the machine resolves, and its target is not judged. With --instructions
// each side runs once more under callgrind for its instruction count, which the machine's load does
// not change.
//
// Usage: compare-processes [--rounds N] [--print-rounds] [--instructions]
//            [--figure EXPR[<=TARGET]]... --side|--reporting NAME [VAR=VALUE]... PROGRAM
//            [ARG]... [--side|--reporting ...]
//   EXPR is A/B (a ratio) or A alone, each of A and B a side's measure (`tallyvane.wall_ms`)
//   or the difference of two (`show.cpu_ms-version.cpu_ms`). Without --figure: every side's
//   wall_ms, cpu_ms and peak_rss_kb over the first side's. A side's standard input is
//   /dev/null, its standard output /dev/null unless it reports; its standard error is shown
//   only when it fails (exits other than 0), which ends the comparison with status 1. A target
//   missed is printed, not turned into a status. --figure may also come between sides.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kRunTimeoutMs = 180'000;
constexpr std::size_t kMostReportBytes = 1 << 20;

struct Side {
    std::string name;
    bool reports;
    std::vector<std::string> environment;  // VAR=VALUE
    std::vector<std::string> argv;
};

using Measures = std::map<std::string, double>;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The `name=number` words of a side's output.
void AddReported(const std::string& output, Measures& measures) {
    std::istringstream words(output);
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        char* end = nullptr;
        const std::string value = word.substr(equals + 1);
        const double number = std::strtod(value.c_str(), &end);
        if (!value.empty() && end && *end == '\0') measures[word.substr(0, equals)] = number;
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
}

// One run of `argv` with the side's environment: its measures, or nothing (with the reason on
// standard error) when it could not be run, failed or outlived the time-out.
std::optional<Measures> RunOnce(const Side& side, const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int errors = memfd_create("stderr", MFD_CLOEXEC);
    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(null, 0);
        dup2(side.reports ? out[1] : null, 1);
        dup2(errors, 2);
        for (const std::string& assignment : side.environment) putenv(strdup(assignment.c_str()));
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    close(out[1]);
    close(null);
    std::string output;
    bool timedOut = child < 0;
    pollfd fd{out[0], POLLIN, 0};
    while (!timedOut) {
        const int left = static_cast<int>(start + kRunTimeoutMs - NowMs());
        if (left <= 0 || poll(&fd, 1, left) == 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        if (output.size() < kMostReportBytes) output.append(buffer, got);
    }
    close(out[0]);
    if (timedOut && child > 0) kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    if (child > 0) wait4(child, &status, 0, &usage);
    const double wall = NowMs() - start;
    const std::string errorText = ReadAll(errors);
    close(errors);
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "compare-processes: %s %s\n%s", side.name.c_str(),
                     timedOut ? "timed out" : "failed", errorText.c_str());
        return std::nullopt;
    }
    Measures measures{{"wall_ms", wall},
                      {"cpu_ms", Ms(usage.ru_utime) + Ms(usage.ru_stime)},
                      {"user_ms", Ms(usage.ru_utime)},
                      {"sys_ms", Ms(usage.ru_stime)},
                      {"peak_rss_kb", static_cast<double>(usage.ru_maxrss)},
                      {"minor_faults", static_cast<double>(usage.ru_minflt)}};
    AddReported(output, measures);
    return measures;
}

// Instructions of one run under callgrind, the dynamic loader's included.
std::optional<double> Instructions(const Side& side) {
    char log[] = "/tmp/compare-processes-XXXXXX";
    const int fd = mkstemp(log);
    if (fd < 0) return std::nullopt;
    close(fd);
    std::vector<std::string> argv{"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  std::string("--log-file=") + log};
    argv.insert(argv.end(), side.argv.begin(), side.argv.end());
    std::optional<double> count;
    if (RunOnce(side, argv)) {
        std::ifstream text(log);
        for (std::string line; std::getline(text, line);) {
            if (const auto at = line.find("Collected : "); at != std::string::npos) {
                count = std::strtod(line.c_str() + at + 12, nullptr);
            }
        }
    }
    std::remove(log);
    return count;
}

struct Spread {
    double median, low, high;
    std::size_t count;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return {NAN, NAN, NAN, 0};
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back(), n};
}

std::string Format(const Spread& s, int decimals) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.low,
                  decimals, s.high);
    return text;
}

// A side's measure, or the difference of two: "a.wall_ms" or "a.wall_ms-b.wall_ms".
struct Term {
    std::string plus, minus;  // "side.measure"; minus may be empty
};

std::optional<double> Lookup(const std::map<std::string, Measures>& round, const std::string& ref) {
    const auto dot = ref.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const auto side = round.find(ref.substr(0, dot));
    if (side == round.end()) return std::nullopt;
    const auto value = side->second.find(ref.substr(dot + 1));
    if (value == side->second.end()) return std::nullopt;
    return value->second;
}

std::optional<double> Evaluate(const std::map<std::string, Measures>& round, const Term& term) {
    const auto plus = Lookup(round, term.plus);
    if (!plus || term.minus.empty()) return plus;
    const auto minus = Lookup(round, term.minus);
    if (!minus) return std::nullopt;
    return *plus - *minus;
}

Term ParseTerm(const std::string& text) {
    // A minus between two references: the one after the first reference's measure name.
    const auto dot = text.find('.');
    const auto minus = text.find('-', dot == std::string::npos ? 0 : dot);
    if (minus == std::string::npos) return {text, ""};
    return {text.substr(0, minus), text.substr(minus + 1)};
}

// A ratio of two terms, or one term (no denominator).
struct Figure {
    std::string text;
    Term numerator;
    std::optional<Term> denominator;
    std::optional<double> target;
};

Figure ParseFigure(const std::string& text) {
    Figure figure{text, {}, std::nullopt, std::nullopt};
    std::string expression = text;
    if (const auto at = text.find("<="); at != std::string::npos) {
        figure.target = std::strtod(text.c_str() + at + 2, nullptr);
        expression = text.substr(0, at);
    }
    const auto slash = expression.find('/');
    figure.numerator = ParseTerm(expression.substr(0, slash));
    if (slash != std::string::npos) figure.denominator = ParseTerm(expression.substr(slash + 1));
    return figure;
}

// Whether a term moves between rounds by more than its median (the middle half of the rounds
// spans more than it, so that a few rounds disturbed by other work do not count): then no
// figure of it says anything on this machine.
bool Unresolved(std::vector<double> values) {
    if (values.size() < 4) return false;
    std::sort(values.begin(), values.end());
    const double lowerQuartile = values[values.size() / 4];
    const double upperQuartile = values[values.size() * 3 / 4];
    return upperQuartile - lowerQuartile > std::fabs(SpreadOf(values).median);
}

std::string LoadAverage() {
    std::ifstream load("/proc/loadavg");
    std::string one, five;
    load >> one >> five;
    return one + " " + five;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: compare-processes [--rounds N] [--print-rounds] [--instructions] "
                 "[--figure A[/B][<=T]]... --side|--reporting NAME [VAR=VALUE]... PROGRAM "
                 "[ARG]... [--side|--reporting ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 21;
    bool printRounds = false;
    bool instructions = false;
    std::vector<Figure> figures;
    std::vector<Side> sides;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool newSide = arg == "--side" || arg == "--reporting";
        if (arg == "--figure" && i + 1 < argc) {
            figures.push_back(ParseFigure(argv[++i]));
        } else if (!sides.empty() && !newSide) {
            Side& side = sides.back();
            if (side.argv.empty() && arg.find('=') != std::string::npos && arg[0] != '=') {
                side.environment.push_back(arg);
            } else {
                side.argv.push_back(arg);
            }
        } else if (newSide && i + 1 < argc) {
            sides.push_back({argv[i + 1], arg == "--reporting", {}, {}});
            ++i;
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--print-rounds") {
            printRounds = true;
        } else if (arg == "--instructions") {
            instructions = true;
        } else {
            return Usage();
        }
    }
    if (sides.empty() || rounds < 1) return Usage();
    for (const Side& side : sides) {
        if (side.argv.empty()) return Usage();
    }
    if (figures.empty()) {
        for (std::size_t s = 1; s < sides.size(); ++s) {
            for (const char* measure : {"wall_ms", "cpu_ms", "peak_rss_kb"}) {
                figures.push_back(ParseFigure(sides[s].name + "." + measure + "/" + sides[0].name +
                                              "." + measure));
            }
        }
    }

    const std::string loadBefore = LoadAverage();
    for (const Side& side : sides) {
        if (!RunOnce(side, side.argv)) return 1;  // warm-up, not counted
    }
    std::vector<std::map<std::string, Measures>> results;
    for (int r = 0; r < rounds; ++r) {
        std::map<std::string, Measures> round;
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const Side& side = sides[(r + k) % sides.size()];
            const auto measures = RunOnce(side, side.argv);
            if (!measures) return 1;
            round[side.name] = *measures;
        }
        if (printRounds) {
            std::printf("round %d:", r + 1);
            for (const Side& side : sides) {
                std::printf(" %s wall_ms=%.2f cpu_ms=%.2f", side.name.c_str(),
                            round[side.name]["wall_ms"], round[side.name]["cpu_ms"]);
            }
            std::printf("\n");
        }
        results.push_back(std::move(round));
    }

    std::printf(
        "%d rounds, the sides in turn, the first rotated each round; load average %s "
        "before, %s after; median (lowest-highest)\n",
        rounds, loadBefore.c_str(), LoadAverage().c_str());
    for (const Side& side : sides) {
        std::printf("  %s:", side.name.c_str());
        for (const auto& [measure, first] : results.front()[side.name]) {
            if (measure == "user_ms" || measure == "sys_ms") continue;
            std::vector<double> values;
            values.reserve(results.size());
            for (auto& round : results) values.push_back(round[side.name][measure]);
            std::printf(" %s %s;", measure.c_str(), Format(SpreadOf(values), 2).c_str());
        }
        std::printf("\n");
    }
    for (const Figure& figure : figures) {
        std::vector<double> values, numerators, denominators;
        for (const auto& round : results) {
            const auto n = Evaluate(round, figure.numerator);
            const auto d = figure.denominator ? Evaluate(round, *figure.denominator) : 1.0;
            if (!n || !d || *d == 0) continue;
            numerators.push_back(*n);
            if (figure.denominator) denominators.push_back(*d);
            values.push_back(*n / *d);
        }
        if (values.empty()) {
            std::printf("%s: no such measure\n", figure.text.c_str());
            continue;
        }
        const Spread spread = SpreadOf(values);
        std::printf("%s: per round %s, %zu rounds", figure.text.c_str(), Format(spread, 3).c_str(),
                    spread.count);
        if (Unresolved(numerators) || Unresolved(denominators)) {
            std::printf("; BELOW RESOLUTION (a term moves by more than its median)");
        } else if (figure.target) {
            std::printf("; target <= %g %s", *figure.target,
                        spread.median <= *figure.target ? "met" : "NOT met");
        }
        std::printf("\n");
    }
    if (instructions) {
        std::optional<double> first;
        for (const Side& side : sides) {
            const auto count = Instructions(side);
            if (!count) {
                std::printf("  %s: instructions not counted (valgrind)\n", side.name.c_str());
                continue;
            }
            if (!first) first = count;
            std::printf("  %s: %.0f instructions (callgrind, one run), %.3f of %s's\n",
                        side.name.c_str(), *count, *count / *first, sides[0].name.c_str());
        }
    }
    return 0;
}
