// For programs that run no entry routine (the framework's tests): the GTK port is installed as
// the program starts.
#include "Backend.h"

namespace {
const bool kInstalled = [] {
    tallyvane::afx::UsePort(tallyvane::gtk::ThePort());
    return true;
}();
}  // namespace
