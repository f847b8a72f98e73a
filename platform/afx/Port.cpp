// Installing the port, and what the port's events do to the windows they name.
#include "PortState.h"

namespace tallyvane::afx {

// The framework's answer to what the backend reports: each event goes to the window object of
// its handle, as a message.
class WindowEvents final : public PortEvents {
public:
    bool Key(HWND dialog, const KeyMessage& key) override;
    void Clicked(HWND dialog, HWND control, int controlId) override;
    void CloseRequested(HWND window) override;
    void Destroyed(HWND window) override;
    bool Paint(HWND window, HDC dc) override;
};

void UsePort(Port& port) {
    static WindowEvents events;
    if (InstalledPort() == &port) return;
    SetInstalledPort(port);
    port.Connect(events);
}

bool WindowEvents::Key(HWND dialog, const KeyMessage& key) {
    auto* wnd = dynamic_cast<CDialog*>(WindowFromHandle(dialog));
    return wnd && wnd->HandleKey(key);
}

void WindowEvents::Clicked(HWND dialog, HWND control, int controlId) {
    if (CWnd* wnd = WindowFromHandle(dialog)) {
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(controlId), BN_CLICKED),
                         reinterpret_cast<LPARAM>(control));
    }
}

void WindowEvents::CloseRequested(HWND window) {
    if (CWnd* wnd = WindowFromHandle(window)) wnd->SendMessage(WM_CLOSE);
}

void WindowEvents::Destroyed(HWND window) {
    CWnd* wnd = WindowFromHandle(window);
    DetachWindow(window);
    if (!wnd) return;
    wnd->m_hWnd = nullptr;
    ClearMainWindow(wnd);
}

bool WindowEvents::Paint(HWND window, HDC dc) {
    CWnd* wnd = WindowFromHandle(window);
    if (!wnd) return false;
    wnd->m_paintDC = dc;
    wnd->m_defaultPaint = false;
    wnd->SendMessage(WM_PAINT);
    wnd->m_paintDC = nullptr;
    // A handler that painted by itself (no default paint) has drawn the whole window.
    return !wnd->m_defaultPaint;
}

}  // namespace tallyvane::afx
