// Window objects: messages routed through the message map, the outer message kept for
// Default(), and the default processing, which asks the port.
#include <afxwin.h>

#include "PortState.h"

namespace tallyvane::afx {
void ClearMainWindow(CWnd* wnd) {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == wnd) app->m_pMainWnd = nullptr;
}
}  // namespace tallyvane::afx

// The main window reference never outlives the window object, nor does the handle's entry.
CWnd::~CWnd() {
    if (m_hWnd) tallyvane::afx::DetachWindow(m_hWnd);
    tallyvane::afx::ClearMainWindow(this);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Keep the outer message's parameters for Default() of a nested handler's caller.
    const UINT outerMessage = m_currentMessage;
    const WPARAM outerWParam = m_currentWParam;
    const LPARAM outerLParam = m_currentLParam;
    m_currentMessage = message;
    m_currentWParam = wParam;
    m_currentLParam = lParam;
    const LRESULT result = WindowProc(message, wParam, lParam);
    m_currentMessage = outerMessage;
    m_currentWParam = outerWParam;
    m_currentLParam = outerLParam;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    }
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0)) {
        switch (entry->nSig) {
            case AfxSig_vv:
            case AfxSigCmd_v:
                (this->*entry->pfn.vv)();
                return 0;
            case AfxSig_hv:
                return reinterpret_cast<LRESULT>((this->*entry->pfn.hv)());
            case AfxSig_lwl:
                return (this->*entry->pfn.lwl)(wParam, lParam);
            case AfxSig_end:
                break;
        }
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    switch (message) {
        case WM_PAINT:
            // The port draws the window and its controls once the paint handler returns.
            m_defaultPaint = true;
            return 0;
        case WM_SETICON: {
            HICON& slot = m_icons[wParam == ICON_BIG ? 1 : 0];
            const HICON previous = slot;
            if (!m_hWnd) return 0;
            slot = reinterpret_cast<HICON>(lParam);
            // X11 keeps one list of pictures per window; the window manager picks the size it
            // needs for the title bar, the task bar and the switcher: the last icon set wins.
            if (port) port->SetWindowIcon(m_hWnd, slot);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_ICONERASEBKGND: {
            auto* dc = reinterpret_cast<HDC>(wParam);
            return port && m_hWnd && dc && port->EraseBackground(m_hWnd, dc) ? TRUE : FALSE;
        }
        case WM_QUERYDRAGICON:  // no class icon: the window's own icon is what a drag shows
        default:
            return 0;
    }
}

BOOL CWnd::IsIconic() const {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    return port && m_hWnd && port->IsIconic(m_hWnd) ? TRUE : FALSE;
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    const tallyvane::afx::ClientSize size =
        port && m_hWnd ? port->GetClientSize(m_hWnd) : tallyvane::afx::ClientSize{0, 0};
    *lpRect = RECT{0, 0, size.width, size.height};
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    return OnCmdMsg(id, code);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMessage, m_currentWParam, m_currentLParam);
}

void CWnd::OnPaint() { Default(); }
