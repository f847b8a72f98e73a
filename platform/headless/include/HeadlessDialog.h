// The headless backend's modal dialogs: no window is made; a script stands in for the user.
#pragma once

#include <functional>

#include <AfxDialogManager.h>
#include <afxwin.h>

namespace tallyvane::testing {

// What the user does while a dialog runs modally: called once by DoModal, after
// WM_INITDIALOG, with the dialog, to which it sends messages (a click on Run is
// SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED))) or presses keys. DoModal returns what
// EndDialog was given; a dialog that the script leaves open is closed as by the window's close
// button. An empty script removes it.
void SetModalScript(std::function<void(CDialog&)> script);

// Presses a key in the dialog that runs modally, through the dialog manager, as the GTK
// backend does for a key event. The focus is kept as the dialog manager moves it: on the
// first tab stop when WM_INITDIALOG returned TRUE, on none otherwise; a control can take it
// when its template makes it visible and enabled. False when the key was not the dialog's.
bool PressKey(const afx::KeyMessage& key);

}  // namespace tallyvane::testing
