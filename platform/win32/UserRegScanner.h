// The scanner behind the user.reg lookups (UserReg.h), and the line-level helpers it uses;
// in a header so that the parser's tests and fuzzer can also drive it line by line.
#pragma once

#include <minwindef.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <winnt.h>

#include "UserReg.h"
#include "UserRegKeyHeader.h"
#include "UserRegText.h"

namespace tallyvane::registry {

inline constexpr std::string_view kSignature = "WINE REGISTRY Version 2";

struct Line {
    std::string_view text;  // without its line end
    std::size_t next;       // offset of the following line
};

inline Line LineAt(std::string_view file, std::size_t start) {
    const void* found = std::memchr(file.data() + start, '\n', file.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - file.data())
              : file.size();
    std::string_view text = file.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return {text, found ? end + 1 : end};
}

inline std::size_t SkipSpace(std::string_view line, std::size_t pos) {
    while (pos < line.size() && IsLineSpace(line[pos])) ++pos;
    return pos;
}

inline bool StartsWith(std::string_view line, std::size_t pos, std::string_view prefix) {
    return line.substr(pos, prefix.size()) == prefix;
}

// Skips escaped text up to and past its terminator; false when the line ends first.
inline bool SkipEscapedText(std::string_view line, std::size_t& pos, char terminator) {
    while (pos < line.size()) {
        const char c = line[pos];
        if (c == terminator) {
            ++pos;
            return true;
        }
        pos += (c == '\\') ? 2 : 1;
    }
    return false;
}

enum class ByteList { Done, Continues, Bad };

// Reads comma-separated hexadecimal byte tokens; `out` may be null when only the shape matters.
inline ByteList ParseByteList(std::string_view line, std::size_t pos, std::vector<BYTE>* out) {
    const auto continuesHere = [&] { return line[pos] == '\\' && pos + 1 == line.size(); };
    for (;;) {
        pos = SkipSpace(line, pos);
        if (pos == line.size()) return ByteList::Done;
        if (continuesHere()) return ByteList::Continues;
        int value = HexDigitValue(line[pos]);
        if (value < 0) return ByteList::Bad;
        ++pos;
        if (pos < line.size() && HexDigitValue(line[pos]) >= 0) {
            value = value * 16 + HexDigitValue(line[pos]);
            ++pos;
            if (pos < line.size() && HexDigitValue(line[pos]) >= 0) return ByteList::Bad;
        }
        if (out) out->push_back(static_cast<BYTE>(value));
        pos = SkipSpace(line, pos);
        if (pos == line.size()) return ByteList::Done;
        if (line[pos] == ',') {
            ++pos;
            continue;
        }
        return continuesHere() ? ByteList::Continues : ByteList::Bad;
    }
}

enum class DataForm { String, Number, Bytes, Malformed };

struct DataStart {
    DataForm form = DataForm::Malformed;
    DWORD type = REG_NONE;
    std::size_t pos = 0;  // first character of the data itself
};

inline DataStart ParseDataPrefix(std::string_view line, std::size_t pos) {
    struct Prefix {
        std::string_view text;
        DataForm form;
        DWORD type;
    };
    static constexpr Prefix kPrefixes[] = {
        {"\"", DataForm::String, REG_SZ},
        {"str:\"", DataForm::String, REG_SZ},
        {"str(2):\"", DataForm::String, REG_EXPAND_SZ},
        {"str(7):\"", DataForm::String, REG_MULTI_SZ},
        {"hex:", DataForm::Bytes, REG_BINARY},
        {"dword:", DataForm::Number, REG_DWORD},
    };
    for (const auto& prefix : kPrefixes) {
        if (StartsWith(line, pos, prefix.text)) {
            return {prefix.form, prefix.type, pos + prefix.text.size()};
        }
    }
    if (!StartsWith(line, pos, "hex(")) return {};
    pos += 4;
    std::uint64_t type = 0;
    std::size_t digits = 0;
    for (; pos < line.size() && HexDigitValue(line[pos]) >= 0; ++pos, ++digits) {
        type = type * 16 + static_cast<unsigned>(HexDigitValue(line[pos]));
        if (type > 0xFFFFFFFFu) return {};
    }
    if (digits == 0 || !StartsWith(line, pos, "):")) return {};
    return {DataForm::Bytes, static_cast<DWORD>(type), pos + 2};
}

inline StoredValue ParseString(std::string_view line, const DataStart& start) {
    std::u16string units;
    std::size_t pos = start.pos;
    if (!DecodeEscapedText(line, pos, '"', units)) return {};
    units.push_back(u'\0');
    return {start.type, Utf16LeBytes(units)};
}

inline StoredValue ParseNumber(std::string_view line, std::size_t pos) {
    DWORD number = 0;
    for (; pos < line.size() && HexDigitValue(line[pos]) >= 0; ++pos) {
        number = (number << 4) | static_cast<DWORD>(HexDigitValue(line[pos]));
    }
    return {REG_DWORD,
            {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
             static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)}};
}

// Walks a file once, in steps that its caller chooses: line by line, or, outside the wanted
// key, from one key header (every '[' that starts a line) to the next, classifying lines one by
// one only where a header candidate follows a line ending in '\\', which may be a continued
// byte list. `key` without a trailing '\\'. The file comes whole or in pieces of whole lines
// (Feed), so that it need not be held whole.
class UserRegScanner {
public:
    // Looks for one value of the key in `file`, driven by Start, ScanLine and FindNextHeader.
    UserRegScanner(std::string_view file, std::u16string_view key, std::u16string_view valueName)
        : m_file(file), m_key(FoldName(key)), m_header(m_key), m_valueName(FoldName(valueName)) {}

    // Gathers every value of the key from the pieces given to Feed.
    explicit UserRegScanner(std::u16string_view key)
        : m_key(FoldName(key)), m_header(m_key), m_allValues(true) {}

    // Where the second line starts; nothing when the first line rejects the file.
    std::optional<std::size_t> Start() {
        const Line first = LineAt(m_file, 0);
        if (first.text != kSignature) return std::nullopt;
        m_classifiedUpTo = first.next;
        return first.next;
    }

    // The next piece of the file: it starts at a line start, and every line in it ends in
    // '\n' but maybe the file's last.
    void Feed(std::string_view piece) {
        if (m_rejected) return;
        m_file = piece;
        m_classifiedUpTo = 0;
        std::size_t pos = 0;
        if (!m_started) {
            m_started = true;
            const std::optional<std::size_t> second = Start();
            if (!second) {
                m_rejected = true;
                return;
            }
            pos = *second;
        }
        while (pos < m_file.size()) pos = InKey() ? ScanLine(pos) : FindNextHeader(pos);
        FinishPiece();
    }

    // After the last piece: whether the file was taken (its first line is the signature).
    bool Accepted() const { return m_started && !m_rejected; }

    bool InKey() const { return m_inKey; }

    // The wanted value, as the lines scanned so far define it.
    std::optional<StoredValue> TakeResult() { return std::move(m_result); }

    // Every value of the key seen so far, by folded name.
    UserRegKeyValues TakeValues() { return std::move(m_values); }

    // The latest write time among the sections of the key seen so far; nothing when none.
    std::optional<std::uint64_t> KeyWriteTime() const { return m_keyWriteTime; }

    // One line, decoded; returns the next line's offset.
    std::size_t ScanLine(std::size_t start) {
        const Line line = LineAt(m_file, start);
        if (m_continuing) {
            ContinueByteList(line.text);
            return line.next;
        }
        const std::size_t pos = SkipSpace(line.text, 0);
        if (pos < line.text.size() && line.text[pos] == '[') {
            EnterSection(line, pos);
        } else {
            ScanValueLine(line.text, pos, m_inKey);
        }
        return line.next;
    }

    // Outside the wanted key: jumps to the next key header and enters its section; returns
    // the offset of the line after it.
    std::size_t FindNextHeader(std::size_t from) {
        while (from < m_file.size()) {
            const void* found = std::memchr(m_file.data() + from, '[', m_file.size() - from);
            if (!found) return m_file.size();
            const std::size_t bracket =
                static_cast<std::size_t>(static_cast<const char*>(found) - m_file.data());
            std::size_t lineStart = bracket;
            while (lineStart > 0 && IsLineSpace(m_file[lineStart - 1])) --lineStart;
            if (lineStart > 0 && m_file[lineStart - 1] != '\n') {
                from = bracket + 1;
                continue;
            }
            if (MayBeContinued(lineStart) && IsContinuationLine(lineStart)) {
                from = m_classifiedUpTo;
                continue;
            }
            const Line line = LineAt(m_file, lineStart);
            EnterSection(line, bracket - lineStart);
            return line.next;
        }
        return m_file.size();
    }

private:
    // Whether the line before `lineStart` ends in '\' (a byte list may continue).
    bool MayBeContinued(std::size_t lineStart) const {
        if (lineStart == 0) return m_pieceAfterBackslash;
        std::size_t end = lineStart - 1;  // its '\n'
        if (end > 0 && m_file[end - 1] == '\r') --end;
        return end > 0 && m_file[end - 1] == '\\';
    }

    // Classifies the lines since the last header up to `lineStart` and that line itself;
    // true when it continues a byte list (then it is data, not a header).
    bool IsContinuationLine(std::size_t lineStart) {
        ClassifyUpTo(lineStart);
        if (!m_continuing) return false;
        const Line line = LineAt(m_file, lineStart);
        ContinueByteList(line.text);
        m_classifiedUpTo = line.next;
        return true;
    }

    void ClassifyUpTo(std::size_t end) {
        while (m_classifiedUpTo < end) {
            const Line line = LineAt(m_file, m_classifiedUpTo);
            if (m_continuing) {
                ContinueByteList(line.text);
            } else {
                ScanValueLine(line.text, SkipSpace(line.text, 0), false);
            }
            m_classifiedUpTo = line.next;
        }
    }

    // At the end of a piece, outside the key, lines after the last header may be unclassified:
    // whether the next piece starts inside a byte list depends on them only when the piece's
    // last line ends in '\'; otherwise no list continues.
    void FinishPiece() {
        m_pieceAfterBackslash = MayBeContinued(m_file.size());
        if (m_inKey) return;
        if (m_pieceAfterBackslash) {
            ClassifyUpTo(m_file.size());
        } else {
            m_continuing = false;
            m_collecting = nullptr;
        }
    }

    void EnterSection(const Line& line, std::size_t bracket) {
        std::size_t pos = 0;
        m_inKey = m_header.Matches(line.text, bracket, pos);
        if (m_inKey) {
            const std::uint64_t written = HeaderWriteTime(line.text, pos);
            if (!m_keyWriteTime || written > *m_keyWriteTime) m_keyWriteTime = written;
        }
        m_continuing = false;
        m_collecting = nullptr;
        m_classifiedUpTo = line.next;
    }

    // A value line: records it when it is a wanted value in the wanted key, and notes
    // whether its byte list continues on the next line.
    void ScanValueLine(std::string_view line, std::size_t pos, bool inKey) {
        if (pos >= line.size()) return;
        StoredValue* wanted = nullptr;
        if (line[pos] == '@') {
            if (inKey && (m_allValues || m_valueName.empty())) wanted = &Slot(u"");
            ++pos;
        } else if (line[pos] == '"') {
            ++pos;
            std::size_t afterName = pos;
            if (inKey && m_allValues) {
                std::u16string name;
                if (!DecodeEscapedText(line, afterName, '"', name)) return;
                wanted = &Slot(FoldName(name));
            } else if (inKey && EscapedTextEquals(line, afterName, '"', m_valueName, false)) {
                wanted = &Slot(u"");
            } else {
                afterName = pos;
                if (!SkipEscapedText(line, afterName, '"')) return;
            }
            pos = afterName;
        } else {
            return;
        }
        pos = SkipSpace(line, pos);
        if (pos >= line.size() || line[pos] != '=') return;
        const DataStart start = ParseDataPrefix(line, SkipSpace(line, pos + 1));
        if (wanted) {
            StoredValue& value = *wanted;
            value = StoredValue{};
            switch (start.form) {
                case DataForm::String:
                    value = ParseString(line, start);
                    break;
                case DataForm::Number:
                    value = ParseNumber(line, start.pos);
                    break;
                case DataForm::Bytes:
                    value.type = start.type;
                    m_collecting = &value;
                    m_continuing = BeginByteList(line, start.pos);
                    break;
                case DataForm::Malformed:
                    break;
            }
        } else if (start.form == DataForm::Bytes) {
            m_collecting = nullptr;
            m_continuing = BeginByteList(line, start.pos);
        }
    }

    // Where a wanted value goes: by its folded name when gathering every value, else the one
    // result.
    StoredValue& Slot(std::u16string foldedName) {
        if (m_allValues) return m_values[std::move(foldedName)];
        if (!m_result) m_result.emplace();
        return *m_result;
    }

    bool BeginByteList(std::string_view line, std::size_t pos) {
        return Follow(ParseByteList(line, pos, m_collecting ? &m_collecting->data : nullptr));
    }

    void ContinueByteList(std::string_view line) {
        m_continuing = BeginByteList(line, SkipSpace(line, 0));
    }

    bool Follow(ByteList outcome) {
        if (outcome == ByteList::Bad && m_collecting) *m_collecting = StoredValue{};
        if (outcome != ByteList::Continues) m_collecting = nullptr;
        return outcome == ByteList::Continues;
    }

    std::string_view m_file;  // the whole file, or the piece being scanned
    std::u16string m_key;
    UserRegKeyHeader m_header;
    std::u16string m_valueName;
    bool m_allValues = false;
    std::optional<StoredValue> m_result;
    UserRegKeyValues m_values;
    std::optional<std::uint64_t> m_keyWriteTime;
    bool m_inKey = false;
    bool m_continuing = false;            // the next line continues a byte list
    StoredValue* m_collecting = nullptr;  // where a continued list of a wanted value goes
    std::size_t m_classifiedUpTo = 0;     // lines before this offset are classified
    bool m_started = false;               // the first piece has been fed
    bool m_rejected = false;              // its first line is not the signature
    bool m_pieceAfterBackslash = false;   // the last piece's last line ends in '\'
};

}  // namespace tallyvane::registry
