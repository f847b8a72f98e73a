// UTF-8 from the toolkit to UTF-16. Internal to the framework; the other direction is
// tallyvane::ToUtf8 of the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace tallyvane::gtk {

std::u16string ToUtf16(std::string_view utf8);

}  // namespace tallyvane::gtk
