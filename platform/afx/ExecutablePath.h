// The executable's own file, as the kernel names it. Internal to the framework.
#pragma once

#include <string>

namespace tallyvane::afx {

// The absolute path of the running executable (/proc/self/exe: links resolved), without the
// mark of a file replaced or removed since the start; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace tallyvane::afx
