#include <vector>

#include <AfxDialogManager.h>

namespace tallyvane::afx {

namespace {

bool IsPushButton(const resources::DialogItem& item) { return item.windowClass == u"button"; }

}  // namespace

DialogManager::DialogManager(const resources::DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate) {
    for (const auto& item : m_template.items) {
        if (IsPushButton(item) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            m_defaultId = item.id;
        }
    }
}

std::optional<std::size_t> DialogManager::FirstFocus(const CanFocus& canFocus) const {
    return NextTabStop(std::nullopt, false, canFocus);
}

std::optional<std::size_t> DialogManager::NextTabStop(std::optional<std::size_t> focus,
                                                      bool backwards,
                                                      const CanFocus& canFocus) const {
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < m_template.items.size(); ++i) {
        if ((m_template.items[i].style & WS_TABSTOP) && canFocus(i)) usable.push_back(i);
    }
    if (usable.empty()) return std::nullopt;
    // From no tab stop, forwards starts at the first and backwards at the last.
    std::size_t next = backwards ? usable.size() - 1 : 0;
    for (std::size_t i = 0; i < usable.size(); ++i) {
        if (focus && usable[i] == *focus) {
            next = backwards ? (i + usable.size() - 1) % usable.size() : (i + 1) % usable.size();
        }
    }
    return usable[next];
}

KeyOutcome DialogManager::IsDialogMessage(CDialog& dialog, const KeyMessage& key,
                                          std::optional<std::size_t> focus,
                                          const CanFocus& canFocus) const {
    if (key.otherModifier) return {};
    if (key.vk == VK_F4 && key.alt && !key.shift && !key.control) {
        // Alt+F4 closes a dialog with or without a window menu: a close request, as Windows
        // turns it into one.
        dialog.SendMessage(WM_CLOSE);
        return {true, std::nullopt};
    }
    if (key.control || key.alt) return {};
    switch (key.vk) {
        case VK_ESCAPE:
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            return {true, std::nullopt};
        case VK_RETURN: {
            // A focused push button takes Enter; otherwise the default button does.
            const bool onButton =
                focus && *focus < m_template.items.size() && IsPushButton(m_template.items[*focus]);
            const int id = onButton ? m_template.items[*focus].id : m_defaultId;
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
            return {true, std::nullopt};
        }
        case VK_TAB:
            return {true, NextTabStop(focus, key.shift, canFocus)};
        case VK_F1:
            if (key.shift) return {};
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, CN_COMMAND));
            return {true, std::nullopt};
        default:
            return {};
    }
}

}  // namespace tallyvane::afx
