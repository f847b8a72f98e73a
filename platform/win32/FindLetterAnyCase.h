// The search for one ASCII letter in either case, in one pass over the bytes: what the key
// probe spends most of its time on, as fast as the processor reads its cache.
#pragma once

namespace tallyvane::registry {

// The first byte in [from, end) that is `lower` (an ASCII lower-case letter) or its upper-case
// form; nullptr when there is none.
const char* FindLetterAnyCase(const char* from, const char* end, char lower);

}  // namespace tallyvane::registry
