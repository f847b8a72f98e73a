// Clock and sleeping.
#pragma once

#include <windows_types.h>

// Milliseconds of a monotonic clock (CLOCK_MONOTONIC), never going backwards.
ULONGLONG GetTickCount64();

void Sleep(DWORD dwMilliseconds);
