// The framework's visual managers: which look the framework's own controls take.
#pragma once

#include <afxwin.h>

class CMFCVisualManager : public CObject {
    DECLARE_DYNCREATE(CMFCVisualManager)
public:
    CMFCVisualManager() = default;
    ~CMFCVisualManager() override = default;

    // Names the manager class that the framework's own controls would take their look from.
    // The backends draw none of those, so the choice changes nothing.
    static void SetDefaultManager(CRuntimeClass* pRTI);
};

// The native look: the backend's own, which its controls take anyway (GTK's theme on GTK).
class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerWindows)
public:
    CMFCVisualManagerWindows() = default;
    ~CMFCVisualManagerWindows() override = default;
};
