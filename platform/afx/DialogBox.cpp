// A dialog's whole life, on whatever port is installed: the template to a window and its
// controls in dialog units of the dialog font, WM_INITDIALOG and the first focus, placement,
// the modal loop with its idle messages, and the end. EndDialog only marks the dialog ended;
// the loop sees it.
#include <optional>
#include <vector>

#include <AfxResources.h>
#include <afxpriv.h>
#include <afxwin.h>

#include "DialogManager.h"
#include "PortState.h"

using tallyvane::afx::Port;
using tallyvane::resources::DialogItem;
using tallyvane::resources::DialogTemplate;

namespace {

// Dialog base units from the measured font: the average character width as Windows takes it
// (half of the 52 letters' width over 26, rounded) and the character height.
struct BaseUnits {
    int x;
    int y;
    int ToPixelsX(int dialogUnits) const { return MulDiv(dialogUnits, x, 4); }
    int ToPixelsY(int dialogUnits) const { return MulDiv(dialogUnits, y, 8); }
};

std::optional<BaseUnits> BaseUnitsOf(const tallyvane::afx::FontMeasure& font) {
    const BaseUnits units{(font.alphabetWidth / 26 + 1) / 2, font.height};
    if (units.x <= 0 || units.y <= 0) return std::nullopt;
    return units;
}

tallyvane::afx::ControlKind KindOf(const DialogItem& item) {
    if (item.windowClass != u"button") return tallyvane::afx::ControlKind::StaticText;
    return (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON
               ? tallyvane::afx::ControlKind::DefaultPushButton
               : tallyvane::afx::ControlKind::PushButton;
}

}  // namespace

struct CDialog::Modal {
    Modal(Port& p, const DialogTemplate& dialogTemplate)
        : port(p), tmpl(dialogTemplate), keys(dialogTemplate) {}

    Port& port;
    const DialogTemplate& tmpl;
    HWND owner = nullptr;
    tallyvane::afx::DialogManager keys;
    BaseUnits units{};
    std::vector<HWND> controls{};  // template order
    INT_PTR result = -1;
    bool ended = false;

    // The template's frame, font, client area and controls; false when the window or its font
    // cannot be had (the window is then gone).
    bool Create(CDialog& dialog);
    // The template's placement rule on the port.
    void Place(HWND window) const;
    // Whether a control can take the focus: its template makes it visible and enabled.
    bool CanFocus(std::size_t control) const {
        const DWORD style = tmpl.items[control].style;
        return (style & WS_VISIBLE) && !(style & WS_DISABLED);
    }
    // The control that has the focus, by template order.
    std::optional<std::size_t> Focus(HWND window) const {
        const HWND focus = port.GetFocus(window);
        for (std::size_t i = 0; focus && i < controls.size(); ++i) {
            if (controls[i] == focus) return i;
        }
        return std::nullopt;
    }
};

bool CDialog::Modal::Create(CDialog& dialog) {
    owner = dialog.m_pParentWnd ? dialog.m_pParentWnd->GetSafeHwnd() : nullptr;
    const HWND window = port.CreateDialogWindow(
        {tmpl.caption, (tmpl.style & WS_CAPTION) != 0, (tmpl.style & WS_THICKFRAME) != 0,
         (tmpl.style & WS_SYSMENU) != 0, (tmpl.exStyle & WS_EX_APPWINDOW) != 0, owner});
    if (!window) return false;
    const auto measure = port.UseDialogFont(
        window, {tmpl.typeface, tmpl.language, tmpl.pointSize, tmpl.weight, tmpl.italic});
    const auto baseUnits = measure ? BaseUnitsOf(*measure) : std::nullopt;
    if (!baseUnits) {
        port.DestroyWindow(window);
        return false;
    }
    units = *baseUnits;
    port.SetClientSize(window, units.ToPixelsX(tmpl.cx), units.ToPixelsY(tmpl.cy));
    for (const DialogItem& item : tmpl.items) {
        const int x = units.ToPixelsX(item.x);
        const int y = units.ToPixelsY(item.y);
        const RECT rect{x, y, x + units.ToPixelsX(item.cx), y + units.ToPixelsY(item.cy)};
        controls.push_back(port.CreateControl(
            window, {KindOf(item), item.id, item.text, rect, (item.style & WS_VISIBLE) != 0,
                     !(item.style & WS_DISABLED)}));
    }
    tallyvane::afx::AttachWindow(&dialog, window);
    return true;
}

void CDialog::Modal::Place(HWND window) const {
    using How = tallyvane::afx::WindowPlacement::How;
    switch (tallyvane::afx::PositionOf(tmpl, owner != nullptr)) {
        case tallyvane::afx::DialogPosition::CentreOnWorkArea:
            if (const auto geometry = port.CentringGeometryOf(window)) {
                port.PlaceWindow(window, {How::Move, tallyvane::afx::CentreFrameOn(
                                                         geometry->workArea, geometry->size,
                                                         geometry->frame, geometry->scale)});
            } else {
                port.PlaceWindow(window, {How::CentreOnScreen});
            }
            break;
        case tallyvane::afx::DialogPosition::CentreOnOwner:
            port.PlaceWindow(window, {How::CentreOnOwner});
            break;
        case tallyvane::afx::DialogPosition::AtPointer:
            port.PlaceWindow(window, {How::AtPointer});
            break;
        case tallyvane::afx::DialogPosition::AtTemplate:
            port.PlaceWindow(window, {How::Move,
                                      {tallyvane::afx::FrameAnchor::Corner, units.ToPixelsX(tmpl.x),
                                       units.ToPixelsY(tmpl.y)}});
            break;
    }
}

CDialog::~CDialog() {
    if (m_hWnd) {
        if (Port* port = tallyvane::afx::InstalledPort()) port->DestroyWindow(m_hWnd);
    }
}

INT_PTR CDialog::DoModal() {
    Port* port = tallyvane::afx::InstalledPort();
    const DialogTemplate* tmpl = tallyvane::resources::FindDialog(m_nIDTemplate);
    const auto fail = [this] {
        tallyvane::afx::ModalDialogFailed();
        tallyvane::afx::ClearMainWindow(this);
        return INT_PTR{-1};
    };
    if (!tmpl || m_modal || !port || port->OpenDisplay()) return fail();
    Modal modal(*port, *tmpl);
    m_modal = &modal;
    if (!modal.Create(*this)) {
        m_modal = nullptr;
        return fail();
    }
    const HWND window = m_hWnd;

    if (SendMessage(WM_INITDIALOG)) {
        const auto first = modal.keys.FirstFocus(
            [&modal](std::size_t control) { return modal.CanFocus(control); });
        if (first && m_hWnd) port->SetFocus(window, modal.controls[*first], false);
    }
    if (m_hWnd && !modal.ended) {
        modal.Place(window);
        if (tmpl->style & WS_VISIBLE) port->ShowWindow(window);
    }
    // The modal loop: each time no event waits, the dialog is sent WM_KICKIDLE until it asks for
    // no more, then the loop waits for the next event.
    bool idle = true;
    LPARAM idleCount = 0;
    while (m_hWnd && !modal.ended) {
        while (idle && m_hWnd && !modal.ended && !port->EventWaiting()) {
            if (!SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++)) idle = false;
        }
        if (!m_hWnd || modal.ended || !port->WaitEvent()) break;
        idle = true;
        idleCount = 0;
    }

    if (m_hWnd) port->DestroyWindow(m_hWnd);
    m_modal = nullptr;
    tallyvane::afx::ClearMainWindow(this);
    return modal.result;
}

void CDialog::EndDialog(int nResult) {
    if (!m_modal) return;
    m_modal->result = nResult;
    m_modal->ended = true;
}

bool CDialog::HandleKey(const tallyvane::afx::KeyMessage& key) {
    Modal* modal = m_modal;
    if (!modal || !m_hWnd) return false;
    const HWND window = m_hWnd;
    const auto outcome = modal->keys.IsDialogMessage(
        *this, key, modal->Focus(window),
        [modal](std::size_t control) { return modal->CanFocus(control); });
    // The command may have ended the dialog; the window is still there until DoModal returns.
    if (outcome.moveFocus && m_modal && m_hWnd) {
        modal->port.SetFocus(window, modal->controls[*outcome.moveFocus], true);
    }
    return outcome.handled;
}
