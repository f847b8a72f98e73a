// UTF-16 to UTF-8 for toolkit calls. Internal to the framework.
#pragma once

#include <string>
#include <string_view>

namespace tallyvane::gtk {

// Lenient: an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view utf8);

}  // namespace tallyvane::gtk
