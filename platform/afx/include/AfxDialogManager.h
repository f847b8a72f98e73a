// The dialog manager: what the keyboard does in a dialog of push buttons and static text, as
// Windows' IsDialogMessage does it. A backend turns its key events into key messages and says
// which control has the focus and which can take it; the manager sends the dialog the command
// the key stands for, or names the control the focus moves to. Backends alone include this
// header.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <AfxResources.h>
#include <afxwin.h>

namespace tallyvane::afx {

// A key pressed, as the backend reports it.
struct KeyMessage {
    UINT vk;  // VK_TAB, VK_RETURN…; 0 for a key the dialog manager has no code for
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool otherModifier = false;  // Super, Hyper, Meta: a key for the desktop, not the dialog
};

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
    // Alt+F4 a close request; Tab and Shift+Tab move the focus along the tab stops.
    KeyOutcome IsDialogMessage(CDialog& dialog, const KeyMessage& key,
                               std::optional<std::size_t> focus, const CanFocus& canFocus) const;

private:
    std::optional<std::size_t> NextTabStop(std::optional<std::size_t> focus, bool backwards,
                                           const CanFocus& canFocus) const;

    const resources::DialogTemplate& m_template;
    // What Enter sends when no push button has the focus: the default push button's ID, IDOK
    // when the template has none.
    int m_defaultId = IDOK;
};

}  // namespace tallyvane::afx
