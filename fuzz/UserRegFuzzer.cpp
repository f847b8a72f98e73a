// Fuzzes the user.reg lookup and what RegGetValueW hands out for the value found.
// Input: the key (UTF-8) up to the first '\n', the value name up to the second, then the
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <winreg.h>

#include "RegDelivery.h"
#include "UserReg.h"
#include "UserRegKeyProbe.h"
#include "UserRegLineByLine.h"
#include "UserRegScanner.h"
#include "UserRegText.h"

namespace {

using namespace tallyvane::registry;

std::string_view TakeLine(std::string_view& input) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The delivery rules that hold for any value: measuring, too small, exact.
void CheckDelivery(const StoredValue& value) {
    DWORD type = 0;
    DWORD needed = 0;
    Check(DeliverValue(value, DeliveryRules{}, &type, nullptr, &needed) == ERROR_SUCCESS);
    std::vector<BYTE> buffer(needed + 1, 0xcc);
    if (needed > 0) {
        DWORD count = needed - 1;
        Check(DeliverValue(value, DeliveryRules{}, &type, buffer.data(), &count) ==
              ERROR_MORE_DATA);
        Check(count == needed);
        Check(buffer[0] == 0xcc);
    }
    DWORD count = needed;
    Check(DeliverValue(value, DeliveryRules{}, &type, buffer.data(), &count) == ERROR_SUCCESS);
    Check(count == needed && buffer[needed] == 0xcc);
    if (IsStringType(value.type)) {
        Check(type == (value.type == REG_EXPAND_SZ ? REG_SZ : value.type));
        Check(count >= 2 && buffer[count - 1] == 0 && buffer[count - 2] == 0);
    } else {
        Check(type == value.type);
        Check(std::vector<BYTE>(buffer.begin(), buffer.begin() + count) == value.data);
    }
}

// Fed piece by piece, the probe never finds a key, or a later write time, that the whole-file
// lookup does not; it may defer, or miss a header that spells the key's letters with escapes.
void CheckKeyProbe(std::string_view file, std::u16string_view key, std::size_t piece) {
    const auto written = FindUserRegKeyWriteTime(file, key);
    UserRegKeyProbe probe(key);
    for (std::size_t at = 0; at < file.size(); at += piece) probe.Feed(file.substr(at, piece));
    if (probe.Finish() == UserRegKeyProbe::Outcome::Present) {
        Check(written && *written >= probe.WriteTime());
    }
}

// Fed in pieces of whole lines, as a file is read, the scanner finds what it finds in the
// whole file: every value of the key and the key's write time.
void CheckPieces(std::string_view file, std::u16string_view key, std::size_t linesPerPiece) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    UserRegScanner whole(key);
    whole.Feed(file);
    UserRegScanner pieces(key);
    std::size_t start = 0;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < file.size(); ++at) {
        if (file[at] == '\n' && ++lines % linesPerPiece == 0) {
            pieces.Feed(file.substr(start, at + 1 - start));
            start = at + 1;
        }
    }
    if (start < file.size()) pieces.Feed(file.substr(start));
    Check(pieces.Accepted() == whole.Accepted());
    Check(pieces.KeyWriteTime() == whole.KeyWriteTime());
    Check(pieces.TakeValues() == whole.TakeValues());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::u16string key;
    std::u16string name;
    AppendUtf8(TakeLine(input), key);
    AppendUtf8(TakeLine(input), name);
    const std::string_view file = input;

    const auto value = FindUserRegValue(file, key, name);
    // Skipping from header to header must find what decoding every line finds.
    Check(value == FindUserRegValueLineByLine(file, key, name));
    if (value) CheckDelivery(*value);
    // A key with a value in it is a key that the file holds.
    if (value) Check(FindUserRegKeyWriteTime(file, key).has_value());
    CheckKeyProbe(file, key, 1 + size % 61);
    CheckPieces(file, key, 1 + size % 5);

    // The reader's own lookup, whatever the input names.
    const auto license =
        FindUserRegValue(file, u"Software\\Morrowfen\\Quillobar\\License", u"Account");
    if (license) CheckDelivery(*license);
    return 0;
}
