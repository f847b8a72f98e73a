// Windows without a display: nothing to show, paint or point at. Default processing does
// nothing, a window is never iconic and has no client area, and icons are not loaded.
#include <AfxBackend.h>
#include <afxwin.h>

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

BOOL CWnd::IsIconic() const { return FALSE; }

void CWnd::GetClientRect(LPRECT lpRect) const { *lpRect = RECT{0, 0, 0, 0}; }

CPaintDC::CPaintDC(CWnd*) {}

CPaintDC::~CPaintDC() {}  // nothing to restore: nothing was painted

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

BOOL DrawIcon(HDC, int, int, HICON) { return FALSE; }

HICON CWinApp::LoadIcon(UINT) const { return nullptr; }

namespace tallyvane::afx {

SystemMetrics BackendSystemMetrics() {
    // Windows' sizes at 96 dpi.
    return {32, 32, 16, 16};
}

void UpdateWaitPointer(bool, bool) {}

}  // namespace tallyvane::afx
