#include "FindLetterAnyCase.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "FindLetterAnyCasePaths.h"

namespace tallyvane::registry {

namespace {

// A letter with this bit set is its lower-case form: 'Q' | 0x20 == 'q', and no byte that is
// neither form of the letter gives the lower one.
constexpr unsigned char kCaseBit = 0x20;

// What one round of the AVX2 search reads.
constexpr std::ptrdiff_t kRound = 128;

// The plain search's windows: small first, so that a letter close by costs little, then
// growing, so that a long way to the letter costs few calls.
constexpr std::ptrdiff_t kFirstWindow = kRound;
constexpr std::ptrdiff_t kLargestWindow = std::ptrdiff_t{4} * 1024;

// Each form in a pass of its own, the upper one only as far as the lower one stands. Callers
// bound [from, end): the pass for the lower form runs to the end even when the upper one stands
// at the start, and the key probe asks again after every letter it finds.
const char* FindEachCase(const char* from, const char* end, char lower) {
    const auto size = static_cast<std::size_t>(end - from);
    const auto* lowerAt = static_cast<const char*>(std::memchr(from, lower, size));
    const auto upperSize = static_cast<std::size_t>((lowerAt ? lowerAt : end) - from);
    const auto* upperAt = static_cast<const char*>(
        std::memchr(from, static_cast<unsigned char>(lower) & ~kCaseBit, upperSize));
    return upperAt ? upperAt : lowerAt;
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) __m256i Hits(const char* at, __m256i caseBit, __m256i wanted) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    return _mm256_cmpeq_epi8(_mm256_or_si256(bytes, caseBit), wanted);
}

// Both forms in one pass, 128 bytes a round; the round that holds one is searched again, and
// only that round.
__attribute__((target("avx2"))) const char* FindBothCases(const char* from, const char* end,
                                                          char lower) {
    const __m256i caseBit = _mm256_set1_epi8(static_cast<char>(kCaseBit));
    const __m256i wanted = _mm256_set1_epi8(lower);
    for (; end - from >= kRound; from += kRound) {
        const __m256i any = _mm256_or_si256(
            _mm256_or_si256(Hits(from, caseBit, wanted), Hits(from + 32, caseBit, wanted)),
            _mm256_or_si256(Hits(from + 64, caseBit, wanted), Hits(from + 96, caseBit, wanted)));
        if (_mm256_movemask_epi8(any) != 0) return FindEachCase(from, from + kRound, lower);
    }
    return FindEachCase(from, end, lower);
}

#endif

}  // namespace

namespace detail {

const char* FindLetterAnyCasePlain(const char* from, const char* end, char lower) {
    std::ptrdiff_t window = kFirstWindow;
    while (from < end) {
        const char* const windowEnd = end - from > window ? from + window : end;
        if (const char* found = FindEachCase(from, windowEnd, lower)) return found;
        from = windowEnd;
        window = std::min(window * 2, kLargestWindow);
    }
    return nullptr;
}

FindLetterFunction FindLetterAnyCaseAvx2() {
#if defined(__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2) return FindBothCases;
#endif
    return nullptr;
}

}  // namespace detail

const char* FindLetterAnyCase(const char* from, const char* end, char lower) {
    static const detail::FindLetterFunction avx2 = detail::FindLetterAnyCaseAvx2();
    if (avx2) return avx2(from, end, lower);
    return detail::FindLetterAnyCasePlain(from, end, lower);
}

}  // namespace tallyvane::registry
