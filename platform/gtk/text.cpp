#include "platform/gtk/text.h"

#include <glib.h>

namespace tallyvane::gtk {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char buffer[6];
        const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
        out.append(buffer, static_cast<std::size_t>(length));
    }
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
