// The application's message box: modal, captioned with the application title and owned by
// the main window when there is one.
#pragma once

#include <functional>
#include <string_view>

#include "winuser.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace tallyvane::testing {
// While set, AfxMessageBox hands its text and type to the hook instead of showing a window,
// and returns what the hook returns. Pass an empty function to show real boxes again.
using MessageBoxHook = std::function<int(std::u16string_view text, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
}  // namespace tallyvane::testing
