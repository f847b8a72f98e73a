// GetSystemMetrics: the framework answers, the backend supplies the figures.
#include <AfxBackend.h>
#include <winuser.h>

int GetSystemMetrics(int nIndex) {
    const tallyvane::afx::SystemMetrics metrics = tallyvane::afx::BackendSystemMetrics();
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
