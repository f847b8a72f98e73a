// GetSystemMetrics: the framework answers, the port supplies the figures.
#include <winuser.h>

#include "PortState.h"

int GetSystemMetrics(int nIndex) {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    if (!port) return 0;
    const tallyvane::afx::SystemMetrics metrics = port->Metrics();
    switch (nIndex) {
        case SM_CXICON:
            return metrics.cxIcon;
        case SM_CYICON:
            return metrics.cyIcon;
        case SM_CXSMICON:
            return metrics.cxSmIcon;
        case SM_CYSMICON:
            return metrics.cySmIcon;
        default:
            return 0;  // as Windows answers for an index it does not know
    }
}
