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
// A file name is bytes: each ill-formed part of it shows as U+FFFD.
const std::u16string& ModuleTitle();

// The same title as valid UTF-8, for the toolkit: the file name's own bytes when they are UTF-8,
// so that text the toolkit is given needs no conversion back from UTF-16.
const std::string& ModuleTitleUtf8();

}  // namespace tallyvane::afx
