// The Wine prefix that a Lutris game's configuration file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvane::prefix {

// The scalar at `game:` → `prefix:` of the file's first YAML document, as written (a leading
// '~' is not expanded here). Nothing when there is none, it is empty, or the text is not YAML.
std::optional<std::string> LutrisGamePrefix(std::string_view yaml);

}  // namespace tallyvane::prefix
