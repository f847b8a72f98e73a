// Painting and icons: the device context of one WM_PAINT, icons loaded from the application's
// icon groups, and icons drawn, each through the port.
#include <map>

#include <AfxResources.h>
#include <afxwin.h>

#include "IconGroup.h"
#include "PortState.h"

CPaintDC::CPaintDC(CWnd* pWnd) {
    m_hDC = pWnd ? pWnd->m_paintDC : nullptr;
    if (tallyvane::afx::Port* port = tallyvane::afx::InstalledPort(); port && m_hDC) {
        port->BeginPaint(m_hDC);
    }
}

CPaintDC::~CPaintDC() {
    if (tallyvane::afx::Port* port = tallyvane::afx::InstalledPort(); port && m_hDC) {
        port->EndPaint(m_hDC);
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    return port && hDC && hIcon && port->DrawIcon(hDC, x, y, hIcon) ? TRUE : FALSE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    // Icons loaded by ID are shared: loaded once, kept for the process (the table too, so that
    // no icon is lost before the process ends), never destroyed by the caller.
    static auto& loaded = *new std::map<UINT, HICON>;
    if (auto found = loaded.find(nIDResource); found != loaded.end()) return found->second;
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    const auto* group = tallyvane::resources::FindIconGroup(nIDResource);
    if (!port || !group) return nullptr;
    const auto choice = tallyvane::afx::ChooseIconImages(group->ico, GetSystemMetrics(SM_CXICON));
    if (choice.images.empty()) return nullptr;
    HICON icon = port->CreateIcon(choice);
    if (!icon) return nullptr;
    return loaded.emplace(nIDResource, icon).first->second;
}
