// The installed port, the windows by handle and a modal dialog's failure: data only, which the
// rest of the framework reads.
#include "PortState.h"

#include <map>

namespace tallyvane::afx {

namespace {

Port* g_port = nullptr;
bool g_modalFailed = false;

std::map<HWND, CWnd*>& Windows() {
    static std::map<HWND, CWnd*> windows;
    return windows;
}

}  // namespace

Port* InstalledPort() { return g_port; }

void SetInstalledPort(Port& port) { g_port = &port; }

void ModalDialogFailed() { g_modalFailed = true; }

bool ModalDialogHasFailed() { return g_modalFailed; }

void AttachWindow(CWnd* wnd, HWND hWnd) {
    wnd->m_hWnd = hWnd;
    if (hWnd) Windows()[hWnd] = wnd;
}

void DetachWindow(HWND hWnd) { Windows().erase(hWnd); }

CWnd* WindowFromHandle(HWND hWnd) {
    const auto found = Windows().find(hWnd);
    return found == Windows().end() ? nullptr : found->second;
}

}  // namespace tallyvane::afx
