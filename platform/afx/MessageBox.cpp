// AfxMessageBox: captioned with the application's title, owned by the main window when there
// is one, of the kind its MB_ICON flag names; shown by the port.
#include <string_view>

#include <afxwin.h>

#include "PortState.h"

namespace {

tallyvane::afx::BoxIcon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return tallyvane::afx::BoxIcon::Error;
        case MB_ICONQUESTION:
            return tallyvane::afx::BoxIcon::Question;
        case MB_ICONWARNING:
            return tallyvane::afx::BoxIcon::Warning;
        case MB_ICONINFORMATION:
            return tallyvane::afx::BoxIcon::Information;
        default:
            return tallyvane::afx::BoxIcon::Plain;
    }
}

}  // namespace

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT /*nIDHelp: no help file to point into*/) {
    tallyvane::afx::Port* port = tallyvane::afx::InstalledPort();
    if (!port || port->OpenDisplay()) return 0;  // no display: the box cannot be shown
    const std::u16string_view text =
        lpszText ? std::u16string_view(lpszText) : std::u16string_view();
    CWnd* mainWindow = AfxGetMainWnd();
    tallyvane::afx::SuspendWaitPointer();  // the box shows the normal pointer
    return port->MessageBox({mainWindow ? mainWindow->GetSafeHwnd() : nullptr, text,
                             AfxGetAppName(), IconOf(nType), nType});
}
