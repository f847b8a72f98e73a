// One RegGetValueW on a 20 MB user.reg whose license key is its last section, against the
// least any reader must do: read the file and find that key's header with memmem.
// Both run in the same process; the closing line gives the ratio (target: at most 2).
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winreg.h>

#include "WinePrefix.h"

namespace {

using tallyvane::testing::kLicenseKey;
using tallyvane::testing::UserRegText;
using tallyvane::testing::WinePrefix;

constexpr std::size_t kFileSize = 20u << 20;
constexpr std::string_view kLicenseHeader = "[Software\\\\Morrowfen\\\\Quillobar\\\\License]";

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Sections shaped like a real prefix's: sorted keys, strings, numbers, continued byte lists.
UserRegText BigUserReg() {
    UserRegText text;
    std::vector<BYTE> blob(60);
    for (int i = 0; text.Text().size() < kFileSize; ++i) {
        char key[96];
        std::snprintf(
            key, sizeof key,
            "Software\\Classes\\CLSID\\{%08X-0000-0000-C000-000000000046}\\InprocServer32", i);
        for (std::size_t b = 0; b < blob.size(); ++b) blob[b] = static_cast<BYTE>(i + b);
        text.Section(Ascii(key))
            .String(u"", u"C:\\windows\\system32\\ole32.dll")
            .String(u"ThreadingModel", i % 7 ? u"Both" : u"\u5c71\u7530 Apartment")
            .Dword(u"Flags", static_cast<DWORD>(i))
            .Bytes(u"Data", REG_BINARY, blob);
    }
    text.Section(kLicenseKey)
        .String(u"Account", u"A-1234")
        .String(u"AccountName", u"\u5c71\u7530 \u592a\u90ce")
        .String(u"SubscriptionType", u"standard")
        .ExpandString(u"Tech", u"%HOME%\\tech")
        .String(u"TechInfo", u"info")
        .String(u"Term", u"2026-12-31")
        .String(u"TimeStamp", u"1797385699");
    return text;
}

WinePrefix* g_prefix = nullptr;

void BM_RegGetValueW(benchmark::State& state) {
    WCHAR buffer[1024];
    for (auto _ : state) {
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
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        fstat(fd, &info);
        const auto size = static_cast<std::size_t>(info.st_size);
        auto bytes = std::make_unique_for_overwrite<char[]>(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = read(fd, bytes.get() + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        const void* header =
            memmem(bytes.get(), done, kLicenseHeader.data(), kLicenseHeader.size());
        if (!header) state.SkipWithError("header not found");
        benchmark::DoNotOptimize(header);
    }
}

BENCHMARK(BM_RegGetValueW)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadFileAndMemmem)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps the fastest repetition of each benchmark, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const double perIteration = run.GetAdjustedRealTime();
            auto [it, inserted] = m_fastest.emplace(name, perIteration);
            if (!inserted) it->second = std::min(it->second, perIteration);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const {
        const auto reg = m_fastest.find("BM_RegGetValueW");
        const auto base = m_fastest.find("BM_ReadFileAndMemmem");
        if (reg == m_fastest.end() || base == m_fastest.end()) return;
        std::printf(
            "\nRegGetValueW / (read + memmem), fastest repetitions: %.3f ms / %.3f ms "
            "= %.2fx (target <= 2x)\n",
            reg->second, base->second, reg->second / base->second);
    }

private:
    std::map<std::string, double> m_fastest;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    WinePrefix prefix;
    const UserRegText text = BigUserReg();
    prefix.WriteUserReg(text);
    std::printf("user.reg: %zu bytes, license key in the last section\n", text.Text().size());
    g_prefix = &prefix;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
