// RegGetValueW over the current user's registry file, a Wine prefix's user.reg (see
// CurrentUserRegistry.h), and RegNotifyChangeKeyValue on it. Read-only: every read reads the
// file afresh and keeps nothing open.
#pragma once

#include <minwindef.h>

#include <winerror.h>
#include <winnt.h>

struct HKEY__;
using HKEY = HKEY__*;

inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

// Which value types RegGetValueW accepts: one bit per type, as Windows numbers them.
inline constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;         // REG_EXPAND_SZ too, once expanded
inline constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;  // only together with RRF_NOEXPAND
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
inline constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
// A number: REG_DWORD, or REG_BINARY of exactly 4 bytes; REG_QWORD, or 8 bytes of REG_BINARY.
inline constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;
inline constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;
inline constexpr DWORD RRF_RT_ANY = 0x0000ffff;
inline constexpr DWORD RRF_NOEXPAND = 0x10000000;

// What RegNotifyChangeKeyValue reports. Here the whole file holds the hive, so any change to it
// is reported, whatever the filter asks for.
inline constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x00000001;
inline constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x00000002;
inline constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x00000004;
inline constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x00000008;
inline constexpr DWORD REG_NOTIFY_THREAD_AGNOSTIC = 0x10000000;

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                     LPVOID pvData, LPDWORD pcbData);

// Signals hEvent (from CreateEventW) once, when the current user's registry file may have
// changed: the file replaced, written or removed, or a change where the choice of the file
// looks. Only the asynchronous form (fAsynchronous TRUE), so that the caller bounds its wait
// on the event. ERROR_FILE_NOT_FOUND when there is nothing to watch: not even the file's
// folder exists.
LSTATUS RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                BOOL fAsynchronous);
