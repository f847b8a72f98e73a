// The entry routine's toolkit steps without a toolkit: no options of its own, a display that
// is always there, and no events.
#include <AfxBackend.h>

namespace tallyvane::afx {

std::optional<std::string> TakeToolkitOptions(int&, char**&, const std::string&) {
    return std::nullopt;
}

std::optional<std::string> OpenDisplay() { return std::nullopt; }

bool PumpMessage() { return false; }

}  // namespace tallyvane::afx
