// The key probe's scan for its anchor letter: either case, wherever it stands in the bytes
// (within the first round of the fast path, on a round's edge, in the tail), the first one.
#include <gtest/gtest.h>

#include <string>

#include "FindLetterAnyCase.h"

namespace {

using tallyvane::registry::FindLetterAnyCase;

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

TEST(FindLetterAnyCase, FindsTheFirstOfEitherCaseAnywhere) {
    const std::string plain = WithoutQ(300);
    const char* const begin = plain.data();
    EXPECT_EQ(FindLetterAnyCase(begin, begin + plain.size(), 'q'), nullptr);
    for (std::size_t at = 0; at < plain.size(); ++at) {
        for (const char form : {'q', 'Q'}) {
            SCOPED_TRACE(std::string(1, form) + " at " + std::to_string(at));
            std::string text = plain;
            text[at] = form;
            if (at + 1 < text.size()) text[at + 1] = form == 'q' ? 'Q' : 'q';
            const char* const start = text.data();
            EXPECT_EQ(FindLetterAnyCase(start, start + text.size(), 'q'), start + at);
            // Not past the end it is given.
            EXPECT_EQ(FindLetterAnyCase(start, start + at, 'q'), nullptr);
        }
    }
}

}  // namespace
