#include "UserReg.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <winnt.h>

#include "UserRegScanner.h"
#include "UserRegText.h"

namespace tallyvane::registry {

std::uint64_t HeaderWriteTime(std::string_view line, std::size_t pos) {
    pos = SkipSpace(line, pos);
    std::uint64_t seconds = 0;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        const auto digit = static_cast<std::uint64_t>(line[pos] - '0');
        if (seconds > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        seconds = seconds * 10 + digit;
    }
    return seconds;
}

std::vector<BYTE> Utf16LeBytes(std::u16string_view units) {
    std::vector<BYTE> bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    return bytes;
}

namespace {

// Line by line within the wanted key, from header to header outside it.
void SkipToHeaders(UserRegScanner& scanner, std::string_view file) {
    std::optional<std::size_t> pos = scanner.Start();
    if (!pos) return;
    while (*pos < file.size()) {
        *pos = scanner.InKey() ? scanner.ScanLine(*pos) : scanner.FindNextHeader(*pos);
    }
}

}  // namespace

std::optional<StoredValue> FindUserRegValue(std::string_view file, std::u16string_view key,
                                            std::u16string_view valueName) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    UserRegScanner scanner(file, key, valueName);
    SkipToHeaders(scanner, file);
    return scanner.TakeResult();
}

std::optional<std::uint64_t> FindUserRegKeyWriteTime(std::string_view file,
                                                     std::u16string_view key) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    UserRegScanner scanner(file, key, u"");
    SkipToHeaders(scanner, file);
    return scanner.KeyWriteTime();
}

}  // namespace tallyvane::registry
