// The application object: its name, the main window and the wait pointer's count. The entry
// routine gives it its name when it has none (WinMain.cpp).
#include <afxwin.h>

#include "PortState.h"

namespace {
CWinApp* g_app = nullptr;
bool g_waitShown = false;  // whether the port shows the wait pointer now

void ShowWaitPointer(bool wait) {
    if (tallyvane::afx::Port* port = tallyvane::afx::InstalledPort()) port->ShowWaitPointer(wait);
    g_waitShown = wait;
}
}  // namespace

namespace tallyvane::afx {
void SuspendWaitPointer() {
    if (g_waitShown) ShowWaitPointer(false);
}
}  // namespace tallyvane::afx

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() {
    // There is no restart manager to register with on Linux, and the application asks for none.
    return TRUE;
}

void CWinApp::SetRegistryKey(LPCTSTR /*lpszRegistryKey*/) {
    // Nothing reads profile settings here, so the key has nothing to place.
}

void CWinApp::OnHelp() {
    // The application ships no help file, so F1 has nothing to open.
}

void CWinApp::BeginWaitCursor() { DoWaitCursor(1); }

void CWinApp::EndWaitCursor() { DoWaitCursor(-1); }

void CWinApp::RestoreWaitCursor() { DoWaitCursor(0); }

void CWinApp::DoWaitCursor(int nCode) {
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;  // an End too many does not count
    // Restore (0) shows the wait pointer again even when it is up, after a message box showed
    // the normal one.
    if (m_nWaitCursorCount > 0) {
        if (!g_waitShown || nCode == 0) ShowWaitPointer(true);
    } else if (g_waitShown) {
        ShowWaitPointer(false);
    }
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

CWaitCursor::CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

void CWaitCursor::Restore() {
    if (CWinApp* app = AfxGetApp()) app->RestoreWaitCursor();
}
