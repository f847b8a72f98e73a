// A console reporter that keeps each benchmark's fastest repetition, for the closing ratio
// between a case and its baseline measured in the same run: in real time, and in processor
// time, which a machine busy with other work disturbs less.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace tallyvane::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const Times times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            auto [it, inserted] = m_fastest.emplace(name, times);
            if (!inserted) {
                it->second.real = std::min(it->second.real, times.real);
                it->second.cpu = std::min(it->second.cpu, times.cpu);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One line: the case's fastest time over the baseline's, against the target. A baseline
    // that runs in another process (`realOnly`) has no processor time of this one to compare.
    void PrintRatio(const std::string& measured, const std::string& baseline, const char* what,
                    double target, bool realOnly = false) const {
        const auto m = m_fastest.find(measured);
        const auto b = m_fastest.find(baseline);
        if (m == m_fastest.end() || b == m_fastest.end()) return;
        std::printf("\n%s, fastest repetitions: %.3f ms / %.3f ms = %.2fx real", what,
                    m->second.real, b->second.real, m->second.real / b->second.real);
        if (!realOnly) {
            std::printf(", %.3f ms / %.3f ms = %.2fx processor time", m->second.cpu, b->second.cpu,
                        m->second.cpu / b->second.cpu);
        }
        std::printf(" (target <= %gx)\n", target);
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> m_fastest;
};

}  // namespace tallyvane::bench
