// Compares key headers with one key from their raw bytes where those settle it, decoding
// escapes only where a header's raw form may still name the key. Most headers differ from the
// wanted key in a plain ASCII byte soon after a shared start such as "Software\\".
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "UserRegText.h"

namespace tallyvane::registry {

class UserRegKeyHeader {
public:
    // `foldedKey` without a trailing '\'.
    explicit UserRegKeyHeader(std::u16string_view foldedKey) : m_key(foldedKey) {
        for (const char16_t unit : m_key) {
            if (unit == u'\\') {
                m_plain += "\\\\";
                m_foldBits.append(2, '\0');
                m_secondOfPair.push_back(false);
                m_secondOfPair.push_back(true);
            } else if (unit >= 0x20 && unit < 0x7f && unit != u']') {
                m_plain += static_cast<char>(unit);
                m_foldBits += (unit >= u'a' && unit <= u'z') ? '\x20' : '\0';
                m_secondOfPair.push_back(false);
            } else {
                m_plainUsable = false;
            }
        }
    }

    // What the raw bytes after a header's '[' settle: that the header names another key or
    // this one, or nothing (an escape, text beyond ASCII, or the bytes end inside the name):
    // then only decoding can tell.
    enum class Raw { Differs, Names, Undecided };
    Raw CompareRaw(std::string_view raw) const {
        if (!m_plainUsable) return Raw::Undecided;
        const std::size_t n = m_plain.size();
        const std::size_t same = PlainMatchLength(raw);
        if (same < n) {
            if (same == raw.size()) return Raw::Undecided;
            const char c = raw[same];
            // A plain byte where the key has another one; but a '\' or a byte beyond ASCII may
            // start an escape or a sequence that decodes to the key's unit.
            const bool plain = c != '\\' && static_cast<unsigned char>(c) < 0x80;
            return plain && !m_secondOfPair[same] ? Raw::Differs : Raw::Undecided;
        }
        if (n < raw.size() && raw[n] == ']') return Raw::Names;
        // A '\' after the name may be the trailing one that names the key too.
        return n < raw.size() && raw[n] != '\\' ? Raw::Differs : Raw::Undecided;
    }

    // Whether the header `line` (without its line end), whose '[' stands at `bracket`, names
    // the key; if so `pos` stands after its ']'.
    bool Matches(std::string_view line, std::size_t bracket, std::size_t& pos) const {
        pos = bracket + 1;
        switch (CompareRaw(line.substr(pos))) {
            case Raw::Differs:
                return false;
            case Raw::Names:
                pos += m_plain.size() + 1;
                return true;
            case Raw::Undecided:
                break;
        }
        return EscapedTextEquals(line, pos, ']', m_key, true);
    }

    // The key as the prefix writes it, ASCII letters in lower case; usable only when every
    // unit of the key is printable ASCII other than ']'.
    const std::string& Plain() const { return m_plain; }
    bool PlainUsable() const { return m_plainUsable; }
    const std::u16string& FoldedKey() const { return m_key; }

private:
    // How many leading bytes of `raw` are those of the plain key, letters in either case.
    std::size_t PlainMatchLength(std::string_view raw) const {
        const std::size_t limit = std::min(raw.size(), m_plain.size());
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= limit; i += 8) {
                std::uint64_t bytes = 0;
                std::uint64_t fold = 0;
                std::uint64_t plain = 0;
                std::memcpy(&bytes, raw.data() + i, 8);
                std::memcpy(&fold, m_foldBits.data() + i, 8);
                std::memcpy(&plain, m_plain.data() + i, 8);
                if (const std::uint64_t diff = (bytes | fold) ^ plain; diff != 0) {
                    return i + static_cast<std::size_t>(std::countr_zero(diff)) / 8;
                }
            }
        }
        for (; i < limit; ++i) {
            if ((raw[i] | m_foldBits[i]) != m_plain[i]) return i;
        }
        return limit;
    }

    std::u16string m_key;
    std::string m_plain;     // the key as the prefix writes it: ASCII, '\' doubled, lower case
    std::string m_foldBits;  // 0x20 where m_plain has a letter
    std::vector<bool> m_secondOfPair;  // where a doubled '\' ends
    bool m_plainUsable = true;
};

}  // namespace tallyvane::registry
