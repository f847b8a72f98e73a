// The two ways FindLetterAnyCase searches, each on its own, so that tests can run both on any
// processor.
#pragma once

namespace tallyvane::registry::detail {

// Plain memchr passes, in windows, for processors without AVX2.
const char* FindLetterAnyCasePlain(const char* from, const char* end, char lower);

// The AVX2 search; nullptr as the function when the processor has no AVX2.
using FindLetterFunction = const char* (*)(const char* from, const char* end, char lower);
FindLetterFunction FindLetterAnyCaseAvx2();

}  // namespace tallyvane::registry::detail
