#include "UserRegKeyProbe.h"

#include <cstring>

#include "FindLetterAnyCase.h"
#include "UserReg.h"
#include "UserRegText.h"

namespace tallyvane::registry {

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";

// Longer lines are kept only in part; a header is never near this long.
constexpr std::size_t kMaxPending = std::size_t{64} * 1024;

// Whether a line (without its '\n') ends in '\', after one '\r' is taken off as the file's
// line end.
bool EndsInBackslash(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return !line.empty() && line.back() == '\\';
}

std::u16string_view WithoutTrailingBackslashes(std::u16string_view key) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    return key;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

UserRegKeyProbe::UserRegKeyProbe(std::u16string_view key)
    : m_header(FoldName(WithoutTrailingBackslashes(key))) {
    // Letters from the rarest in registry text on; hexadecimal digits fill byte lists.
    constexpr std::string_view kRareFirst = "qjzxkvwyghpmulnoisrtdcfbea";
    if (!m_header.PlainUsable()) return;
    for (const char letter : kRareFirst) {
        if (const std::size_t at = m_header.Plain().find(letter); at != std::string::npos) {
            m_anchor = at;
            m_hasAnchor = true;
            return;
        }
    }
}

void UserRegKeyProbe::Feed(std::string_view bytes) {
    if (Settled() || bytes.empty()) return;
    const void* firstEnd = std::memchr(bytes.data(), '\n', bytes.size());
    if (!firstEnd) {
        AppendPending(bytes);
        return;
    }
    const auto first = static_cast<std::size_t>(static_cast<const char*>(firstEnd) - bytes.data());
    AppendPending(bytes.substr(0, first));
    FinishPendingLine();
    if (Settled()) return;
    const std::size_t last = bytes.rfind('\n');
    // Whole lines, each with its '\n', scanned in place.
    const std::string_view lines = bytes.substr(first + 1, last - first);
    if (!lines.empty()) {
        ScanLines(lines, false);
        m_afterBackslash = EndsInBackslash(lines.substr(0, lines.size() - 1));
    }
    AppendPending(bytes.substr(last + 1));
}

UserRegKeyProbe::Outcome UserRegKeyProbe::Finish() {
    if (!Settled() && (m_firstLine || !m_pending.empty())) FinishPendingLine();
    if (m_rejected) return Outcome::Absent;
    if (m_undecided) return Outcome::Undecided;
    return m_present ? Outcome::Present : Outcome::Absent;
}

void UserRegKeyProbe::AppendPending(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() >= 2) {
        m_pendingLast[0] = bytes[bytes.size() - 2];
    } else {
        m_pendingLast[0] = m_pendingLast[1];
    }
    m_pendingLast[1] = bytes.back();
    const std::size_t room = kMaxPending - m_pending.size();
    if (bytes.size() > room) {
        bytes = bytes.substr(0, room);
        m_pendingCut = true;
    }
    m_pending.append(bytes);
}

void UserRegKeyProbe::FinishPendingLine() {
    if (m_firstLine) {
        m_firstLine = false;
        m_rejected = m_pendingCut || WithoutCarriageReturn(m_pending) != kSignature;
    } else {
        ScanLines(m_pending, m_pendingCut);
    }
    const char last = m_pendingLast[1];
    m_afterBackslash = last == '\\' || (last == '\r' && m_pendingLast[0] == '\\');
    m_pending.clear();
    m_pendingCut = false;
    m_pendingLast[0] = m_pendingLast[1] = 0;
}

// `text` starts at a line start; every line ends in '\n' but maybe the last, which was cut
// short when `lastLineCut`.
void UserRegKeyProbe::ScanLines(std::string_view text, bool lastLineCut) {
    if (!m_hasAnchor) {
        ScanHeaders(text, lastLineCut);
        return;
    }
    ScanAnchors(text, lastLineCut);
}

// Every '[' in the text.
void UserRegKeyProbe::ScanHeaders(std::string_view text, bool lastLineCut) {
    std::size_t from = 0;
    while (from < text.size() && !m_undecided) {
        const void* found = std::memchr(text.data() + from, '[', text.size() - from);
        if (!found) return;
        const auto bracket =
            static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        from = bracket + 1;
        CheckLine(text, bracket, lastLineCut);
    }
}

// Only where the anchor letter, in either case, stands as far after a '[' as in the key's
// header.
void UserRegKeyProbe::ScanAnchors(std::string_view text, bool lastLineCut) {
    // Too short to hold a '[' with the anchor after it; the first place to look would lie
    // past the text's end.
    if (text.size() <= m_anchor + 1) return;
    const char lower = m_header.Plain()[m_anchor];
    const char* const end = text.data() + text.size();
    const char* from = text.data() + m_anchor + 1;
    while (from < end && !m_undecided) {
        const char* found = FindLetterAnyCase(from, end, lower);
        if (!found) return;
        from = found + 1;
        const auto bracket = static_cast<std::size_t>(found - text.data()) - m_anchor - 1;
        if (text[bracket] == '[') CheckLine(text, bracket, lastLineCut);
    }
}

// A '[' that starts a line (after white space) is a header to compare with the key.
void UserRegKeyProbe::CheckLine(std::string_view text, std::size_t bracket, bool lastLineCut) {
    std::size_t lineStart = bracket;
    while (lineStart > 0 && IsLineSpace(text[lineStart - 1])) --lineStart;
    if (lineStart > 0 && text[lineStart - 1] != '\n') return;
    CheckHeader(text, lineStart, bracket, lastLineCut);
}

void UserRegKeyProbe::CheckHeader(std::string_view text, std::size_t lineStart, std::size_t bracket,
                                  bool lastLineCut) {
    // Compared as the prefix writes names; the line end is a plain character that differs.
    // Anything escaped or beyond ASCII where the names part goes to the decoder.
    const UserRegKeyHeader::Raw raw = m_header.CompareRaw(text.substr(bracket + 1));
    if (raw == UserRegKeyHeader::Raw::Differs) return;
    const void* end = std::memchr(text.data() + bracket, '\n', text.size() - bracket);
    const bool cutLine = !end && lastLineCut;
    const std::size_t lineEnd =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - text.data()) : text.size();
    const std::string_view line = WithoutCarriageReturn(text.substr(bracket, lineEnd - bracket));
    std::size_t pos = 1;
    if (raw == UserRegKeyHeader::Raw::Undecided) {
        if (!EscapedTextEquals(line, pos, ']', m_header.FoldedKey(), true)) {
            if (cutLine) m_undecided = true;
            return;
        }
    } else {
        pos = 1 + m_header.Plain().size() + 1;
    }
    // A line after one ending in '\' may continue a byte list rather than start a section.
    const bool afterBackslash =
        lineStart == 0 ? m_afterBackslash : EndsInBackslash(text.substr(0, lineStart - 1));
    if (afterBackslash || cutLine) {
        m_undecided = true;
        return;
    }
    const std::uint64_t written = HeaderWriteTime(line, pos);
    if (!m_present || written > m_writeTime) m_writeTime = written;
    m_present = true;
}

}  // namespace tallyvane::registry
