// RegGetValueW over the Wine prefix's per-user registry file ($WINEPREFIX/user.reg).
// Read-only: every call reads the file afresh and keeps nothing open.
#pragma once

#include "windows_types.h"

struct HKEY__;
using HKEY = HKEY__*;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD RRF_RT_ANY = 0x0000ffff;
inline constexpr DWORD RRF_NOEXPAND = 0x10000000;

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags,
                     LPDWORD pdwType, LPVOID pvData, LPDWORD pcbData);
