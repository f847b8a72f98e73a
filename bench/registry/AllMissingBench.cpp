// The seven license values read where the product's key is missing: each read runs into its
// deadline, about 35 s in all. Once from a prefix whose user.reg (5 MB, as a prefix in use
// holds) lacks the key, once with the product's choice of registry over an empty home, where no
// Wine folder exists at all. What counts is the processor time the process spends meanwhile, as
// a share of one core (target: under 2 %).
#include <chrono>
#include <cstdio>

#include <ProductRegistry.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "StoredValueReader.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;
using tallyvane::testing::WinePrefix;

constexpr std::size_t kFileSize = 5u << 20;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ReadSevenMissingValues(benchmark::State& state) {
    constexpr LPCWSTR kNames[] = {u"Account",  u"AccountName", u"SubscriptionType", u"Tech",
                                  u"TechInfo", u"Term",        u"TimeStamp"};
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        for (const LPCWSTR name : kNames) benchmark::DoNotOptimize(ReadStoredValue(name));
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.counters["wall_s"] = wall.count();
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_percent_of_a_core"] = 100 * cpu / wall.count();
    }
}

void BM_SevenMissingValues(benchmark::State& state) {
    WinePrefix prefix;
    UserRegText text;
    text.FillTo(kFileSize);
    prefix.WriteUserReg(text);
    ReadSevenMissingValues(state);
}

void BM_SevenMissingValuesEmptyHome(benchmark::State& state) {
    const TestHome home;
    tallyvane::prefix::UseProductRegistry();
    ReadSevenMissingValues(state);
}

}  // namespace

BENCHMARK(BM_SevenMissingValues)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SevenMissingValuesEmptyHome)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
