// One RegGetValueW on a 20 MB user.reg whose license key is its last section, against the
// least any reader must do: read the file and find that key's header with memmem. The file's
// times are set afresh before each call, so that each call reads it (an unchanged file is not
// read again).
// Both run in the same process; the closing line gives the ratio (target: at most 2).
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <winreg.h>

#include "BenchLicenseValues.h"
#include "RatioReporter.h"
#include "ReadFileForBaseline.h"
#include "WinePrefix.h"

namespace {

using tallyvane::bench::ReadFileForBaseline;
using tallyvane::bench::WholeFile;
using tallyvane::testing::kLicenseKey;
using tallyvane::testing::UserRegText;
using tallyvane::testing::WinePrefix;

constexpr std::size_t kFileSize = 20u << 20;
constexpr std::string_view kLicenseHeader = "[Software\\\\Morrowfen\\\\Quillobar\\\\License]";

// Sections shaped like a real prefix's, then the license key last.
UserRegText BigUserReg() {
    UserRegText text;
    tallyvane::bench::AddLicenseValues(text.FillTo(kFileSize).Section(kLicenseKey));
    return text;
}

WinePrefix* g_prefix = nullptr;

void BM_RegGetValueW(benchmark::State& state) {
    WCHAR buffer[1024];
    const std::string path = g_prefix->UserRegPath().string();
    for (auto _ : state) {
        state.PauseTiming();
        utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        state.ResumeTiming();
        DWORD type = 0;
        DWORD count = sizeof buffer;
        const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kLicenseKey.data(), u"TimeStamp",
                                            RRF_RT_ANY, &type, buffer, &count);
        if (status != ERROR_SUCCESS) state.SkipWithError("value not found");
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_ReadFileAndMemmem(benchmark::State& state) {
    const std::string path = g_prefix->UserRegPath().string();
    for (auto _ : state) {
        const WholeFile file = ReadFileForBaseline(path);
        const void* header =
            memmem(file.bytes.get(), file.size, kLicenseHeader.data(), kLicenseHeader.size());
        if (!header) state.SkipWithError("header not found");
        benchmark::DoNotOptimize(header);
    }
}

BENCHMARK(BM_RegGetValueW)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadFileAndMemmem)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    WinePrefix prefix;
    const UserRegText text = BigUserReg();
    prefix.WriteUserReg(text);
    std::printf("user.reg: %zu bytes, license key in the last section\n", text.Text().size());
    g_prefix = &prefix;
    tallyvane::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_RegGetValueW", "BM_ReadFileAndMemmem", "RegGetValueW / (read + memmem)",
                        2);
    benchmark::Shutdown();
    return 0;
}
