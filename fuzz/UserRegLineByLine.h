// The user.reg lookup decoding every line in turn, without skipping to headers: slower, and
// here to cross-check the skipping that FindUserRegValue does (the parser's tests, the fuzzer).
#pragma once

#include <optional>
#include <string_view>

#include "UserReg.h"
#include "UserRegScanner.h"

namespace tallyvane::registry {

inline std::optional<StoredValue> FindUserRegValueLineByLine(std::string_view file,
                                                             std::u16string_view key,
                                                             std::u16string_view valueName) {
    while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
    UserRegScanner scanner(file, key, valueName);
    std::optional<std::size_t> pos = scanner.Start();
    if (!pos) return std::nullopt;
    while (*pos < file.size()) *pos = scanner.ScanLine(*pos);
    return scanner.TakeResult();
}

}  // namespace tallyvane::registry
