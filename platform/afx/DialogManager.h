// The dialog manager: what the keyboard does in a dialog of push buttons and static text, as
// Windows' IsDialogMessage does it. Given the key the port reported, the control that has the
// focus and which can take it, the manager sends the dialog the command the key stands for, or
// names the control the focus moves to. Internal to the framework.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <AfxPort.h>
#include <AfxResources.h>
#include <afxwin.h>

namespace tallyvane::afx {

// What the manager did with a key.
struct KeyOutcome {
    bool handled = false;                    // the key was the dialog's; the backend stops there
    std::optional<std::size_t> moveFocus{};  // the control (template order) that takes the focus
};

class DialogManager {
public:
    // Which control can take the focus now (visible and enabled), by template order.
    using CanFocus = std::function<bool(std::size_t control)>;

    explicit DialogManager(const resources::DialogTemplate& dialogTemplate);

    // The control that takes the focus when the dialog opens: the first tab stop that can.
    std::optional<std::size_t> FirstFocus(const CanFocus& canFocus) const;

    // Handles a key pressed in `dialog` while `focus` (template order) has the focus:
    // Esc sends IDCANCEL, Enter the focused push button's ID or the default one, F1 ID_HELP,
    // Alt+F4 a close request; Tab and Shift+Tab move the focus along the tab stops; the arrow
    // keys move it among the push buttons of the focused one's group (Right and Down to the
    // next, Left and Up to the previous, wrapping within the group).
    KeyOutcome IsDialogMessage(CDialog& dialog, const KeyMessage& key,
                               std::optional<std::size_t> focus, const CanFocus& canFocus) const;

private:
    std::optional<std::size_t> NextTabStop(std::optional<std::size_t> focus, bool backwards,
                                           const CanFocus& canFocus) const;
    std::optional<std::size_t> NextInGroup(std::size_t focus, bool backwards,
                                           const CanFocus& canFocus) const;

    const resources::DialogTemplate& m_template;
    // What Enter sends when no push button has the focus: the default push button's ID, IDOK
    // when the template has none.
    int m_defaultId = IDOK;
};

}  // namespace tallyvane::afx
