// The headless port is installed as a test program starts: tests run no entry routine.
#include "HeadlessPort.h"

namespace {
const bool kInstalled = [] {
    tallyvane::afx::UsePort(tallyvane::headless::ThePort());
    return true;
}();
}  // namespace
