// The application's title, from the file the system ran, as Windows takes it from the
// module's file name. Internal to the framework.
#pragma once

#include <string>
#include <string_view>

namespace tallyvane::afx {

// The file name of `path` without directory and without its extension:
// "/opt/x/Tallyvane" and "Tallyvane.exe" both give "Tallyvane".
std::string ApplicationTitleFromPath(std::string_view path);

// The title of this process: the executable's own file (/proc/self/exe), so that a link to
// the program shows the program's name and a copy under another name shows that name. Worked
// out on the first call; the name the process was started under when the file is unknown.
const std::u16string& ModuleTitle();

}  // namespace tallyvane::afx
