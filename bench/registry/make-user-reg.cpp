// Writes a user.reg shaped like a prefix in use, for the process-level registry benchmark:
// about 26,000 keys per 20 MB with every value form the prefix writes (strings with escapes
// and text beyond ASCII, expandable and multi strings, numbers, byte lists of several types
// continued over lines), the product's key near the end.
// Usage: make-user-reg PATH MEGABYTES [--without-license-values | --without-license-key]
//   --without-license-values: the product's key holds none of the seven values;
//   --without-license-key: there is no product's key (another program's prefix).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <winnt.h>

#include "BenchLicenseValues.h"
#include "WinePrefix.h"

namespace {

using tallyvane::testing::kLicenseKey;
using tallyvane::testing::UserRegText;

std::u16string Ascii(std::string_view text) { return {text.begin(), text.end()}; }

// One ordinary key: about 800 bytes of the forms a prefix holds.
void AddKey(UserRegText& text, unsigned i) {
    static constexpr std::string_view kTrees[] = {
        "Software\\Classes\\CLSID\\{%08X-0000-0000-C000-000000000046}\\InprocServer32",
        "Software\\Wine\\Fonts\\Replacements\\Font%u",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MountPoints2\\Entry%u",
        "Control Panel\\International\\Locale%u",
        "Software\\Valve\\Steam\\Apps\\%u",
    };
    char key[160];
    std::snprintf(key, sizeof key, kTrees[i % std::size(kTrees)].data(), i);
    std::vector<BYTE> blob(96 + i % 48);
    for (std::size_t b = 0; b < blob.size(); ++b)
        blob[b] = static_cast<BYTE>(std::size_t{i} * 7 + b);
    text.Section(Ascii(key), 1700000000 + i)
        .String(u"", u"C:\\windows\\system32\\ole32.dll")
        .String(u"DisplayName",
                i % 5 ? u"Application \"quoted\" name" : u"\u5c71\u7530 \u30a2\u30d7\u30ea")
        .ExpandString(u"Path", u"%SystemRoot%\\system32;%ProgramFiles%\\App")
        .MultiString(u"Dependencies", std::u16string_view(u"first\0second\0third\0", 19))
        .Dword(u"Flags", i)
        .Bytes(u"Data", REG_BINARY, blob)
        .Bytes(u"Size", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8})
        .Bytes(u"Stored", REG_SZ, {0x41, 0x00, 0x42, 0x00, 0x00, 0x00})
        .Bytes(u"Empty", REG_NONE, {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: make-user-reg PATH MEGABYTES [--without-license-values | "
                     "--without-license-key]\n");
        return 2;
    }
    const std::size_t size = std::strtoull(argv[2], nullptr, 10) << 20;
    const std::string_view variant = argc < 4 ? "" : argv[3];
    UserRegText text;
    unsigned i = 0;
    while (text.Text().size() < size / 100 * 97) AddKey(text, i++);
    if (variant != "--without-license-key") {
        text.Section(kLicenseKey);
        if (variant == "--without-license-values") {
            text.String(u"Other", u"not one of the seven");
        } else {
            tallyvane::bench::AddLicenseValues(text);
        }
    }
    while (text.Text().size() < size) AddKey(text, i++);
    std::ofstream(argv[1], std::ios::binary) << text.Text();
    std::fprintf(stderr, "%s: %zu bytes, %u keys besides the product's\n", argv[1],
                 text.Text().size(), i);
    return 0;
}
