// The framework's visual managers: which look the framework's own controls take.
#pragma once

#include <afxwin.h>

class CMFCVisualManager : public CObject {
    DECLARE_DYNCREATE(CMFCVisualManager)
public:
    CMFCVisualManager() = default;
    ~CMFCVisualManager() override = default;

    // Remembers the manager class; the instance is made when it is first asked for.
    static void SetDefaultManager(CRuntimeClass* pRTI);
    // The manager in use, made from the default class on first use.
    static CMFCVisualManager* GetInstance();
    static CRuntimeClass* GetDefaultManager();
};

// The native look. On GTK the native look is the GTK theme, which the controls use anyway.
class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerWindows)
public:
    CMFCVisualManagerWindows() = default;
    ~CMFCVisualManagerWindows() override = default;
};
