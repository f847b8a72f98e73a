// OLE strings: a length-prefixed, zero-terminated UTF-16 copy.
#pragma once

#include "windows_types.h"

using OLECHAR = WCHAR;
using BSTR = OLECHAR*;

// Returns nullptr when the copy cannot be allocated (or psz is null).
BSTR SysAllocString(const OLECHAR* psz);
UINT SysStringLen(BSTR bstr);
void SysFreeString(BSTR bstr);
