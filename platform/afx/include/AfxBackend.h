// What the framework's toolkit-free part asks of the backend that an executable links (gtk/ for
// the tool, headless/ for tests): declared here, defined by each backend. Backends alone
// include this header.
#pragma once

#include <optional>
#include <string>

#include <afxwin.h>

namespace tallyvane::afx {

// ---- The entry routine's toolkit steps (AfxWinMain runs them in this order) ----------------

// Takes the toolkit's own options out of the arguments, without opening a display, and names
// the program to the toolkit after the application's title. The toolkit's reason when one of
// its options is malformed (an option without its value).
std::optional<std::string> TakeToolkitOptions(int& argc, char**& argv, const std::string& title);

// Opens the display once per process; the reason, in one line, when there is none.
std::optional<std::string> OpenDisplay();

// Waits for the next event and dispatches it; false when the backend has no events to wait
// for.
bool PumpMessage();

// ---- Figures --------------------------------------------------------------------------------

// The sizes GetSystemMetrics answers with, in pixels.
struct SystemMetrics {
    int cxIcon;
    int cyIcon;
    int cxSmIcon;
    int cySmIcon;
};
SystemMetrics BackendSystemMetrics();

// ---- Calls into the framework ----------------------------------------------------------------

// Shows the wait pointer over the application's windows, or gives them their own back. Called
// on every change of the wait count; `again` asks to show it even when it is shown already (after
// a message box showed the normal pointer).
void UpdateWaitPointer(bool wait, bool again);

// Defined by the framework for its backends: the application forgets `wnd` as its main window,
// when it is.
void ClearMainWindow(CWnd* wnd);

// Defined by the framework for its backends: a modal dialog could not be created (DoModal
// returns -1). The entry routine then ends with a message and status 1, not as if the user
// had closed the dialog.
void ModalDialogFailed();

}  // namespace tallyvane::afx
