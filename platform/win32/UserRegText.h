// Text of the per-user registry file: escape decoding, UTF-8 decoding and name folding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "HexDigit.h"

namespace tallyvane::registry {

// Decodes escaped text of one line into UTF-16 code units, one unit (or surrogate pair) at a
// time, so that names can be compared without decoding a whole line.
class EscapedTextReader {
public:
    // Reads `line` from `pos`; `terminator` (']' or '"') ends the text when not escaped.
    EscapedTextReader(std::string_view line, std::size_t pos, char terminator)
        : m_line(line), m_pos(pos), m_terminator(terminator) {}

    // Appends the next code unit(s) to `out`: an escape's, or those of the text up to the
    // next escape. Returns false at the terminator (the position then stands just after it)
    // or at the end of the line (then Terminated() is false).
    bool Next(std::u16string& out);

    bool Terminated() const { return m_terminated; }
    std::size_t Position() const { return m_pos; }

private:
    // Text from the position to the next escape or the terminator.
    void DecodeTextRun(std::u16string& out);

    std::string_view m_line;
    std::size_t m_pos;
    char m_terminator;
    bool m_terminated = false;
};

// Decodes text until its terminator. Returns false when the line ends first.
bool DecodeEscapedText(std::string_view line, std::size_t& pos, char terminator,
                       std::u16string& out);

// Appends the UTF-16 form of UTF-8 text as MultiByteToWideChar gives it: each maximal
// ill-formed subpart becomes U+FFFD.
void AppendUtf8(std::string_view text, std::u16string& out);

char16_t FoldNonAsciiCase(char16_t unit);

// The unit that names are compared by: letters folded to lower case.
inline char16_t FoldCase(char16_t unit) {
    if (unit >= 0x80) return FoldNonAsciiCase(unit);
    return (unit >= 'A' && unit <= 'Z') ? static_cast<char16_t>(unit + 0x20) : unit;
}

// Compares the escaped text at `pos` with an already folded name, unit by unit, stopping at
// the first difference. On a match `pos` stands after the terminator. A trailing backslash
// in the text is accepted when `allowTrailingBackslash` is set.
bool EscapedTextEquals(std::string_view line, std::size_t& pos, char terminator,
                       std::u16string_view foldedName, bool allowTrailingBackslash);

// A name as names are compared: every unit folded.
inline std::u16string FoldName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& unit : folded) unit = FoldCase(unit);
    return folded;
}

inline bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace tallyvane::registry
