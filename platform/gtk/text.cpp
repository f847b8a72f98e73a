#include "platform/gtk/text.h"

// Windows names before the toolkit's: GLib defines TRUE and FALSE as macros.
#include "platform/stringapiset.h"

#include <glib.h>

namespace tallyvane::gtk {

// The same lenient conversion as the rest of the tool.
std::string ToUtf8(std::u16string_view text) {
    if (text.empty()) return {};
    const int units = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, out.data(), size, nullptr, nullptr);
    return out;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    glong written = 0;
    gunichar2* converted = g_utf8_to_utf16(utf8.data(), static_cast<glong>(utf8.size()), nullptr,
                                           &written, nullptr);
    if (converted) {
        out.assign(reinterpret_cast<const char16_t*>(converted), static_cast<std::size_t>(written));
        g_free(converted);
    }
    return out;
}

}  // namespace tallyvane::gtk
