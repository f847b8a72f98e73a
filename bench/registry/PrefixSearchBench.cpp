// The search for the product's prefix in a home directory holding 50 prefixes of 5 MB each,
// one of them the product's, against reading those 50 files once, all in this process: a fresh
// search reads every file; a repeated one (each value of a Run searches again) finds them
// unchanged. The closing lines give the ratios (target: at most 1.3 times reading). The whole
// process against a whole `cat` is bench/registry/search-vs-cat's.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "PrefixSearch.h"
#include "RatioReporter.h"
#include "ReadFileForBaseline.h"
#include "TestHome.h"
#include "WinePrefix.h"

namespace {

using tallyvane::bench::ReadFileForBaseline;
using tallyvane::bench::WholeFile;
using tallyvane::prefix::PrefixSearch;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::TestHome;
using tallyvane::testing::UserRegText;

constexpr int kPrefixes = 50;
constexpr std::size_t kFileSize = 5u << 20;
constexpr int kProductPrefix = 31;

TestHome* g_home = nullptr;
std::vector<std::string> g_files;

void BM_ReadFilesOnce(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& path : g_files) {
            const WholeFile file = ReadFileForBaseline(path);
            benchmark::DoNotOptimize(file.bytes.get());
        }
    }
}

void BM_FreshSearch(benchmark::State& state) {
    const std::string home = g_home->Directory().string();
    for (auto _ : state) {
        PrefixSearch search(kLicenseKey);
        const auto found = search.Find(home);
        if (!found || *found != g_files[kProductPrefix]) state.SkipWithError("wrong prefix");
    }
}

void BM_RepeatedSearch(benchmark::State& state) {
    const std::string home = g_home->Directory().string();
    PrefixSearch search(kLicenseKey);
    search.Find(home);
    for (auto _ : state) {
        const auto found = search.Find(home);
        if (!found || search.FilesReadByLastFind() != 0) state.SkipWithError("read again");
    }
}

BENCHMARK(BM_ReadFilesOnce)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_FreshSearch)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_RepeatedSearch)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestHome home;
    UserRegText other;
    other.FillTo(kFileSize);
    UserRegText product = other;
    product.Section(kLicenseKey, 1797385699).String(u"Account", u"A-1234");
    for (int i = 0; i < kPrefixes; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".local/share/wineprefixes/app%02d", i);
        g_files.push_back(
            home.WriteUserReg(name, (i == kProductPrefix ? product : other).Text()).string());
    }
    std::printf("%d prefixes, user.reg of %zu bytes each, the license key in one of them\n",
                kPrefixes, other.Text().size());
    g_home = &home;
    tallyvane::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_FreshSearch", "BM_ReadFilesOnce", "fresh search / reading the files",
                        1.3);
    reporter.PrintRatio("BM_RepeatedSearch", "BM_ReadFilesOnce",
                        "repeated search / reading the files", 1.3);
    benchmark::Shutdown();
    return 0;
}
