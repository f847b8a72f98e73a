#include <afxcontrolbars.h>

IMPLEMENT_DYNCREATE(CMFCVisualManager, CObject)
IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)

void CMFCVisualManager::SetDefaultManager(CRuntimeClass* /*pRTI*/) {
    // The backends draw none of the framework's own controls, so the choice has nothing to
    // style.
}

void ControlBarCleanUp() {
    // Nothing of the extended controls is kept.
}
