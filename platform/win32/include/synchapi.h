// Waiting.
#pragma once

#include <minwindef.h>

#include <minwinbase.h>

#include <winnt.h>

// C linkage, as Windows' headers declare it; a test wraps it at link time (--wrap=Sleep).
extern "C" void Sleep(DWORD dwMilliseconds);

inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// An event, for RegNotifyChangeKeyValue to signal (nothing else signals one here). Unnamed
// only: lpName must be null. Close it with CloseHandle.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName);

// Waits until the event is signaled or dwMilliseconds have passed: WAIT_OBJECT_0 or
// WAIT_TIMEOUT (WAIT_FAILED for a handle that is no event). An event that does not reset by
// hand is reset by the wait that it ends. One thread at a time waits on an event.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
