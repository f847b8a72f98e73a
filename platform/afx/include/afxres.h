// Command and string IDs that the framework reserves.
#pragma once

#include <winuser.h>

inline constexpr UINT ID_HELP = 0xE146;            // 57670: F1 in a dialog
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;  // 57344
