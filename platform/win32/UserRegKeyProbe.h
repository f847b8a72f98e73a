// Whether a user.reg holds a key, read piece by piece as the file arrives so that each piece
// is scanned while it is still in the processor's cache. It leaves what it cannot settle on
// its own (a header right after a line ending in '\', which may continue a byte list) to
// FindUserRegKeyWriteTime on the whole file.
//
// For speed it does not visit every header: it looks for the rarest letter of the key where
// the key's header, written as the prefix writes ASCII names (as they are, in either case),
// has it. So it finds only headers written that way; one that spells the key's ASCII letters
// with escapes, which the prefix never writes, is not seen. Keys beyond printable ASCII are
// looked for header by header and found however they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UserRegKeyHeader.h"

namespace tallyvane::registry {

class UserRegKeyProbe {
public:
    enum class Outcome { Absent, Present, Undecided };

    // `key` as FindUserRegKeyWriteTime takes it.
    explicit UserRegKeyProbe(std::u16string_view key);

    // The next bytes of the file, in order.
    void Feed(std::string_view bytes);
    // True once more bytes cannot change the outcome (a rejected file, or undecided).
    bool Settled() const { return m_rejected || m_undecided; }
    // After the last Feed. For Present, WriteTime() is what FindUserRegKeyWriteTime gives.
    Outcome Finish();
    std::uint64_t WriteTime() const { return m_writeTime; }
    // The first line is not the registry's signature: the file holds no key at all.
    bool Rejected() const { return m_rejected; }

private:
    void ScanLines(std::string_view text, bool lastLineCut);
    void ScanHeaders(std::string_view text, bool lastLineCut);
    void ScanAnchors(std::string_view text, bool lastLineCut);
    void CheckLine(std::string_view text, std::size_t bracket, bool lastLineCut);
    void CheckHeader(std::string_view text, std::size_t lineStart, std::size_t bracket,
                     bool lastLineCut);
    void FinishPendingLine();
    void AppendPending(std::string_view bytes);

    UserRegKeyHeader m_header;
    std::size_t m_anchor = 0;  // where the rarest letter stands in the key's plain form
    bool m_hasAnchor = false;

    std::string m_pending;  // the start of a line not yet ended, at most kMaxPending bytes
    bool m_pendingCut = false;
    char m_pendingLast[2] = {0, 0};  // the last two bytes of that line, wherever it was cut
    bool m_firstLine = true;
    bool m_afterBackslash = false;  // the line before the next one ends in '\'

    bool m_rejected = false;
    bool m_undecided = false;
    bool m_present = false;
    std::uint64_t m_writeTime = 0;
};

}  // namespace tallyvane::registry
