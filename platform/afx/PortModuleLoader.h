// Loading the port from its module. Internal to the framework's entry routine.
#pragma once

#include <string>

#include <AfxPort.h>
#include <AfxPortModule.h>

namespace tallyvane::afx {

// Loads the module once per process, from the private folder: `besideExecutable` from the
// executable's own folder when that folder exists and no one but root or the user can change it,
// the folders above it or the module (the build tree, or the installed tree wherever it was
// put), else the folder compiled into the executable (a copy of the program elsewhere). dlopen
// binds every symbol now and makes none visible to later loads; the factory gives the port, and the
// module stays loaded for the process's life. When the port cannot be had, the reason in one line,
// naming the package to install.
ObtainedPort LoadPortModule(const PortModule& module);

}  // namespace tallyvane::afx
