// What RegGetValueW hands out for a value found in the file: the type it reports, string
// termination, environment expansion, and the count and buffer rules.
#pragma once

#include "platform/user_reg.h"
#include "platform/windows_types.h"

namespace tallyvane::registry {

inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_UNSUPPORTED_TYPE = 1630;

// Fills `type`, `data` and `count` as RegGetValueW does for `value` under `flags`.
// `count` may be null only when `data` is; a null `data` only measures.
LSTATUS DeliverValue(const StoredValue& value, DWORD flags, LPDWORD type, LPVOID data,
                     LPDWORD count);

}  // namespace tallyvane::registry
