// Reads one of the license values that the product keeps for the current user.
#pragma once

#include <minwindef.h>

#include <string>

// The value's text as UTF-8, or "none" when it could not be read within just over 5000 ms.
// Between attempts it waits for the registry to change, so that a missing value costs next to
// no processor time and one that appears is read at once.
// Throws CMemoryException when a copy of the text cannot be allocated.
std::string ReadStoredValue(LPCWSTR name);
