// Closing kernel objects.
#pragma once

#include <minwindef.h>

#include <winnt.h>

// Closes an event of CreateEventW, with any registry notification attached to it.
BOOL CloseHandle(HANDLE hObject);
