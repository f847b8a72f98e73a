// The key probe's scan for its anchor letter: either case, wherever it stands in the bytes
// (within the first round of the fast path, on a round's edge, in the tail), the first one; on
// both ways of searching, and in time proportional to the text when the probe asks after every
// letter found.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "FindLetterAnyCase.h"
#include "FindLetterAnyCasePaths.h"

namespace {

using tallyvane::registry::FindLetterAnyCase;
using tallyvane::registry::detail::FindLetterAnyCaseAvx2;
using tallyvane::registry::detail::FindLetterAnyCasePlain;
using tallyvane::registry::detail::FindLetterFunction;

struct SearchPath {
    const char* name;
    FindLetterFunction find;  // nullptr: not on this processor
};

std::vector<SearchPath> SearchPaths() {
    return {{"Chosen", FindLetterAnyCase},
            {"Plain", FindLetterAnyCasePlain},
            {"Avx2", FindLetterAnyCaseAvx2()}};
}

class FindLetterAnyCaseOn : public testing::TestWithParam<SearchPath> {
protected:
    void SetUp() override {
        if (!GetParam().find) GTEST_SKIP() << "no AVX2 on this processor";
    }
    const char* Find(const char* from, const char* end) const {
        return GetParam().find(from, end, 'q');
    }
};

// Registry text without the letter: every other byte, and the bytes that differ from the
// letter's forms in one bit only.
std::string WithoutQ(std::size_t size) {
    constexpr std::string_view kFill =
        "[Software\\\\Wine] 1700000000\n\"P\"=hex:a1,R,S,\xd1,\xf1,1\n";
    std::string text;
    while (text.size() < size) text += kFill;
    text.resize(size);
    return text;
}

TEST_P(FindLetterAnyCaseOn, FindsTheFirstOfEitherCaseAnywhere) {
    // Past the plain search's first windows too.
    const std::string plain = WithoutQ(600);
    const char* const begin = plain.data();
    EXPECT_EQ(Find(begin, begin + plain.size()), nullptr);
    for (std::size_t at = 0; at < plain.size(); ++at) {
        for (const char form : {'q', 'Q'}) {
            SCOPED_TRACE(std::string(1, form) + " at " + std::to_string(at));
            std::string text = plain;
            text[at] = form;
            if (at + 1 < text.size()) text[at + 1] = form == 'q' ? 'Q' : 'q';
            const char* const start = text.data();
            EXPECT_EQ(Find(start, start + text.size()), start + at);
            // Not past the end it is given.
            EXPECT_EQ(Find(start, start + at), nullptr);
        }
    }
}

// The probe's way of asking: again from just after each letter found. With the upper form at
// every byte and the lower one only at the end, a search that looked for the lower form as far
// as the end at every step would read the text once per letter: hours, not a moment, for this
// much text.
TEST_P(FindLetterAnyCaseOn, ManyUpperAndOneLowerFarAwayFoundOneByOne) {
    constexpr std::size_t kSize = std::size_t{4} * 1024 * 1024;
    std::string text(kSize, 'Q');
    text.back() = 'q';
    const char* const end = text.data() + text.size();
    std::size_t found = 0;
    const char* last = nullptr;
    for (const char* from = text.data(); from < end;) {
        const char* at = Find(from, end);
        if (at != from) break;  // every byte is the letter: each search finds the first
        ++found;
        last = at;
        from = at + 1;
    }
    EXPECT_EQ(found, kSize);
    EXPECT_EQ(last, end - 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, FindLetterAnyCaseOn, testing::ValuesIn(SearchPaths()),
                         [](const testing::TestParamInfo<SearchPath>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
