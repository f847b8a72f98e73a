// The key under which the product keeps its license values in the current user's registry.
#pragma once

#include <minwindef.h>

namespace tallyvane {

inline constexpr WCHAR kLicenseKey[] = u"Software\\Morrowfen\\Quillobar\\License";

}  // namespace tallyvane
