// The headless port's dialogs: no window is shown; events wait in a queue that the framework's
// own modal loop takes them from, and a script stands in for the user.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <AfxPort.h>

namespace tallyvane::testing {

// What the user does while a dialog runs modally: the first event of each dialog's loop, after
// WM_INITDIALOG. The script sends the dialog messages (a click on Run is
// SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED))) or presses keys. DoModal returns what
// EndDialog was given; a dialog that the queue leaves open is sent a close request, as by the
// window's close button. An empty script removes it.
void SetModalScript(std::function<void()> script);

// Queues an event behind those waiting, as PostMessage does: the modal loop dispatches it in
// turn, and is idle (WM_KICKIDLE) only when no event waits.
void PostEvent(std::function<void()> event);

// Presses a key in the dialog that runs modally, as the GTK port reports a key event; the
// framework's dialog manager decides what it does and moves the focus. False when the key was
// not the dialog's, or no dialog runs.
bool PressKey(const afx::KeyMessage& key);

// The images the framework chose for an icon: their widths, ascending, and the one that stands
// for it at the standard size.
struct ChosenIcon {
    std::vector<int> sizes;
    std::vector<int> bitCounts;
    int standardSource = 0;  // the width of the image chosen for the standard size
    int standardSize = 0;
};
std::optional<ChosenIcon> ChosenIconOf(HICON icon);

// The standard icon size (SM_CXICON, SM_CYICON) that the port reports; 32 by default.
void SetStandardIconSize(int pixels);

// Makes the dialog font unavailable, so that no dialog can be created, or available again.
void SetDialogFontMissing(bool missing);

}  // namespace tallyvane::testing
