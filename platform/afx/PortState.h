// The framework's side of its port: the installed port and the windows it has made, by
// handle. Internal to the framework.
#pragma once

#include <AfxPort.h>
#include <afxwin.h>

namespace tallyvane::afx {

// The port UsePort installed; null before (a program that shows nothing).
Port* InstalledPort();
void SetInstalledPort(Port& port);

// The window object of a handle the port gave, while the window lives. Attaching sets the
// object's handle.
void AttachWindow(CWnd* wnd, HWND hWnd);
void DetachWindow(HWND hWnd);
CWnd* WindowFromHandle(HWND hWnd);

// The application forgets `wnd` as its main window, when it is.
void ClearMainWindow(CWnd* wnd);

// A modal dialog could not be created (DoModal returns -1): the entry routine then ends with a
// message and status 1, not as if the user had closed the dialog.
void ModalDialogFailed();
bool ModalDialogHasFailed();

// A message box is about to be shown: the windows get their own pointers back if the wait
// pointer is up. The wait count stays; RestoreWaitCursor shows it again.
void SuspendWaitPointer();

}  // namespace tallyvane::afx
