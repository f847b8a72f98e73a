// Window-manager constants that the tool's code names.
#pragma once

#include "windows_types.h"

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
