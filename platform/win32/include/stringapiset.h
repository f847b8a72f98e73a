// MultiByteToWideChar and WideCharToMultiByte for CP_UTF8: the one conversion each way.
#pragma once

#include <minwindef.h>

#include <string>
#include <string_view>

inline constexpr UINT CP_UTF8 = 65001;

// MultiByteToWideChar's flag: fail on ill-formed input instead of replacing it.
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// UTF-8 to UTF-16. With flags 0 each maximal ill-formed subpart (a byte that cannot start a
// character, or the longest start of a character that is cut short) becomes one U+FFFD; with
// MB_ERR_INVALID_CHARS the call fails on it instead. cbMultiByte -1 means "up to and including
// the terminating zero". cchWideChar 0 measures. 0 on failure: bad arguments, ill-formed input
// under MB_ERR_INVALID_CHARS, or an output too small.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// With flags 0 an unpaired surrogate becomes U+FFFD; the call does not fail on it.
// cchWideChar -1 means "up to and including the terminating zero". cbMultiByte 0 measures.
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

namespace tallyvane {
// The whole text as UTF-16, through MultiByteToWideChar with flags 0 (lenient).
std::u16string ToUtf16(std::string_view text);
// The whole text as UTF-8, through WideCharToMultiByte with flags 0 (lenient).
std::string ToUtf8(std::u16string_view text);
}  // namespace tallyvane
