// The application's message box: modal, captioned with the application title and owned by
// the main window when there is one.
#pragma once

#include <winuser.h>

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;

int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
