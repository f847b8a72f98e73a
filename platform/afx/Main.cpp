// The process entry routine of an executable whose port is a module: the framework's run
// sequence, which loads the port only when a window is to open, from the module that the
// executable names (AfxPortModule.h).
#include <AfxPort.h>
#include <AfxPortModule.h>

#include "PortModuleLoader.h"

namespace {

tallyvane::afx::ObtainedPort ModulePort() {
    return tallyvane::afx::LoadPortModule(tallyvane::afx::kPortModule);
}

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv, &ModulePort); }
