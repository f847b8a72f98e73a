// Where this executable's GTK port is (AfxPortModule.h). Compiled once for the build tree's
// executable and once for the installed one, which differ only in the folder compiled in.
#include <AfxPortModule.h>

const tallyvane::afx::PortModule tallyvane::afx::kPortModule{
    TALLYVANE_PORT_FILE,
    TALLYVANE_PORT_BESIDE_EXECUTABLE,
    TALLYVANE_PORT_FOLDER,
    TALLYVANE_PORT_PACKAGE,
};
