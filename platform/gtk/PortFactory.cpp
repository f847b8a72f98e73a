// The port as a module that the framework's entry routine loads when a window is to open: its
// one exported function, which answers the port only to a framework built against the same
// interface.
#include "Backend.h"

extern "C" __attribute__((visibility("default"))) tallyvane::afx::Port* TallyvaneGetPort(
    unsigned interfaceVersion) {
    if (interfaceVersion != tallyvane::afx::kPortInterfaceVersion) return nullptr;
    return &tallyvane::gtk::ThePort();
}
