// Dialogs on GTK: windows made from their templates, placed, and run modally; their keys go
// to the dialog manager (AfxDialogManager.h).

#include "Backend.h"

#include <optional>
#include <string>
#include <vector>

#include <AfxBackend.h>
#include <AfxDialogManager.h>
#include <AfxFramePlacement.h>
#include <AfxResources.h>
#include <stringapiset.h>

#include "DialogClient.h"
#include "DialogFont.h"
#include "FrameExtents.h"
#include "PushButton.h"

using tallyvane::gtk::DialogFont;
using tallyvane::gtk::WidgetOf;
using tallyvane::resources::DialogItem;
using tallyvane::resources::DialogTemplate;

namespace {

constexpr const char* kControlId = "tv-control-id";

int ControlId(GtkWidget* widget) {
    return widget ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlId)) : 0;
}

void ApplyCss(GtkWidget* widget, GtkStyleProvider* provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), provider,
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                ApplyCss(child, static_cast<GtkStyleProvider*>(data));
            },
            provider);
    }
}

// The dialog font for every widget of the dialog; buttons as tight as the template makes them.
tallyvane::gtk::GObjectPtr<GtkCssProvider> MakeStyle(const DialogFont& font) {
    tallyvane::gtk::GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    const std::string css = "* { font-family: \"" + font.family +
                            "\"; font-size: " + std::to_string(font.pixelSize) +
                            "px; }\n"
                            "button { min-height: 0; min-width: 0; padding: 0 4px; }\n";
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    return provider;
}

GtkWidget* MakeControl(const DialogItem& item) {
    const std::string text = tallyvane::ToUtf8(item.text);
    if (item.windowClass == u"button") return tallyvane::gtk::PushButtonNew(text.c_str());
    GtkWidget* label = gtk_label_new(text.c_str());
    // Static text wraps within its rectangle; Pango breaks lines by the Unicode line-breaking
    // rules, which keep 、 and 。 off the start of a line.
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    return label;
}

// Centres the whole window, frame included, on the work area of the monitor under the pointer,
// as Windows centres a dialog. The toolkit alone centres the client area, and the window
// manager then adds the caption above it. False when there is no monitor there.
bool CentreFrame(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int pointerX = 0;
    int pointerY = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &pointerX, &pointerY);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, pointerX, pointerY);
    if (!monitor) return false;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);

    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(window), nullptr, &size);
    std::optional<tallyvane::afx::FrameWidths> frame;
    if (const auto extents = tallyvane::gtk::RequestFrameExtents(GTK_WIDGET(window))) {
        frame = tallyvane::afx::FrameWidths{extents->left, extents->right, extents->top,
                                            extents->bottom};
    }
    const tallyvane::afx::FramePlacement placement = tallyvane::afx::CentreFrameOn(
        {area.x, area.y, area.width, area.height}, {size.width, size.height}, frame,
        gtk_widget_get_scale_factor(GTK_WIDGET(window)));
    gtk_window_set_gravity(window, placement.anchor == tallyvane::afx::FrameAnchor::Centre
                                       ? GDK_GRAVITY_CENTER
                                       : GDK_GRAVITY_NORTH_WEST);
    gtk_window_move(window, placement.x, placement.y);
    return true;
}

// A GDK key press as the dialog manager's key message.
tallyvane::afx::KeyMessage KeyMessageOf(const GdkEventKey& event) {
    const guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
    tallyvane::afx::KeyMessage key{0};
    key.shift = (modifiers & GDK_SHIFT_MASK) != 0;
    key.control = (modifiers & GDK_CONTROL_MASK) != 0;
    key.alt = (modifiers & GDK_MOD1_MASK) != 0;
    key.otherModifier = (modifiers & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
    switch (event.keyval) {
        case GDK_KEY_Escape:
            key.vk = VK_ESCAPE;
            break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            key.vk = VK_RETURN;
            break;
        case GDK_KEY_ISO_Left_Tab:
            // Shift+Tab as X reports it, sometimes without the Shift state.
            key.shift = true;
            key.vk = VK_TAB;
            break;
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
            key.vk = VK_TAB;
            break;
        case GDK_KEY_F1:
            key.vk = VK_F1;
            break;
        case GDK_KEY_F4:
            key.vk = VK_F4;
            break;
        default:
            break;
    }
    return key;
}

}  // namespace

// The running dialog: its window, built in steps from the template, and its modal loop.
struct CDialog::Modal {
    Modal(CDialog* owner, const DialogTemplate& dialogTemplate)
        : dialog(owner), tmpl(dialogTemplate), keys(dialogTemplate) {}

    CDialog* dialog;
    const DialogTemplate& tmpl;
    DialogFont font{};
    GtkWidget* window = nullptr;
    std::vector<GtkWidget*> controls{};  // template order
    GMainLoop* loop = nullptr;
    INT_PTR result = -1;
    tallyvane::afx::DialogManager keys;

    // Template to window: the frame, its caption and kind, and the empty client area at the
    // size the dialog font gives. False when there is no dialog font.
    bool CreateWindow();
    // The controls at their template rectangles, in the dialog font.
    void AddControls();
    // Keys to the dialog manager, the default button; clicks, close requests and the window's
    // end.
    void ConnectKeys();
    // Centres the frame (or places it where the template says) and shows it.
    void CentreAndShow();
    // Runs until EndDialog or until the window is gone.
    void RunLoop();

    static void OnClicked(GtkButton* button, gpointer data);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data);
    static void OnDestroy(GtkWidget*, gpointer data);
    static void OnRealize(GtkWidget* window, gpointer data);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);
    // The focused control, by template order.
    std::optional<std::size_t> Focus() const;
    // Whether a control can take the focus: shown and enabled.
    bool CanFocus(std::size_t control) const;
};

bool CDialog::Modal::CreateWindow() {
    // The first window loads the theme, which needs no fonts: it goes first, while Pango is
    // still reading the font configuration that the dialog font waits for.
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    font = tallyvane::gtk::ResolveDialogFont(tmpl);
    if (font.baseUnitX <= 0 || font.baseUnitY <= 0) {
        gtk_widget_destroy(window);
        window = nullptr;
        return false;
    }
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    if (tmpl.style & WS_CAPTION)
        gtk_window_set_title(gtkWindow, tallyvane::ToUtf8(tmpl.caption).c_str());
    gtk_window_set_resizable(gtkWindow, (tmpl.style & WS_THICKFRAME) != 0);
    gtk_window_set_deletable(gtkWindow, (tmpl.style & WS_SYSMENU) != 0);
    GtkWidget* parent =
        WidgetOf(dialog->m_pParentWnd ? dialog->m_pParentWnd->GetSafeHwnd() : nullptr);
    if (parent) gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(parent));
    // An owned dialog shares its owner's task bar entry unless it asks for its own.
    gtk_window_set_skip_taskbar_hint(gtkWindow, parent && !(tmpl.exStyle & WS_EX_APPWINDOW));
    gtk_window_set_type_hint(gtkWindow,
                             parent ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize),
                     GINT_TO_POINTER((tmpl.style & WS_SYSMENU) != 0));

    GtkWidget* client =
        tallyvane::gtk::DialogClientNew(font.ToPixelsX(tmpl.cx), font.ToPixelsY(tmpl.cy));
    gtk_container_add(GTK_CONTAINER(window), client);
    gtk_widget_show(client);
    return true;
}

void CDialog::Modal::AddControls() {
    GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
    for (const DialogItem& item : tmpl.items) {
        GtkWidget* control = MakeControl(item);
        g_object_set_data(G_OBJECT(control), kControlId, GINT_TO_POINTER(item.id));
        tallyvane::gtk::DialogClientPut(client, control,
                                        {font.ToPixelsX(item.x), font.ToPixelsY(item.y),
                                         font.ToPixelsX(item.cx), font.ToPixelsY(item.cy)});
        if (item.style & WS_VISIBLE) gtk_widget_show_all(control);
        controls.push_back(control);
    }
    auto style = MakeStyle(font);
    ApplyCss(window, GTK_STYLE_PROVIDER(style.get()));
}

void CDialog::Modal::ConnectKeys() {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        GtkWidget* control = controls[i];
        if (GTK_IS_BUTTON(control)) {
            g_signal_connect(control, "clicked", G_CALLBACK(OnClicked), dialog);
            // Drawn as the default button; Enter reaches it through the dialog manager.
            if ((tmpl.items[i].style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                gtk_widget_set_can_default(control, TRUE);
                gtk_window_set_default(GTK_WINDOW(window), control);
            }
        }
    }
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), dialog);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), dialog);
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), dialog);
}

void CDialog::Modal::CentreAndShow() {
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    const bool owned = gtk_window_get_transient_for(gtkWindow) != nullptr;
    switch (tallyvane::afx::PositionOf(tmpl, owned)) {
        case tallyvane::afx::DialogPosition::CentreOnWorkArea:
            if (!CentreFrame(gtkWindow)) gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER);
            break;
        case tallyvane::afx::DialogPosition::CentreOnOwner:
            gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER_ON_PARENT);
            break;
        case tallyvane::afx::DialogPosition::AtPointer:
            gtk_window_set_position(gtkWindow, GTK_WIN_POS_MOUSE);
            break;
        case tallyvane::afx::DialogPosition::AtTemplate:
            gtk_window_move(gtkWindow, font.ToPixelsX(tmpl.x), font.ToPixelsY(tmpl.y));
            break;
    }
    if (dialog->m_hWnd && (tmpl.style & WS_VISIBLE)) gtk_window_present(gtkWindow);
}

void CDialog::Modal::RunLoop() {
    if (!dialog->m_hWnd || result != -1) return;
    loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    loop = nullptr;
}

void CDialog::Modal::OnClicked(GtkButton* button, gpointer data) {
    static_cast<CDialog*>(data)->SendMessage(WM_COMMAND,
                                             MAKEWPARAM(ControlId(GTK_WIDGET(button)), BN_CLICKED),
                                             reinterpret_cast<LPARAM>(button));
}

gboolean CDialog::Modal::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<CDialog*>(data)->SendMessage(WM_CLOSE);
    return TRUE;  // the dialog decides; the window stays until EndDialog
}

void CDialog::Modal::OnDestroy(GtkWidget*, gpointer data) {
    auto* dialog = static_cast<CDialog*>(data);
    dialog->m_hWnd = nullptr;
    tallyvane::afx::ClearMainWindow(dialog);
    if (dialog->m_modal && dialog->m_modal->loop && g_main_loop_is_running(dialog->m_modal->loop)) {
        g_main_loop_quit(dialog->m_modal->loop);
    }
}

void CDialog::Modal::OnRealize(GtkWidget* window, gpointer data) {
    // A modal frame with a caption; the window menu needs WS_SYSMENU. Closing is allowed even
    // without it, because Alt+F4 closes any dialog, and the window managers that keep Alt+F4
    // for themselves act on it only for windows that may be closed.
    const bool systemMenu = GPOINTER_TO_INT(data) != 0;
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    gdk_window_set_decorations(gdkWindow,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                            (systemMenu ? GDK_DECOR_MENU : 0)));
    gdk_window_set_functions(gdkWindow, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
}

std::optional<std::size_t> CDialog::Modal::Focus() const {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == focus) return i;
    }
    return std::nullopt;
}

bool CDialog::Modal::CanFocus(std::size_t control) const {
    // The control's own flag: before the window is shown no control counts as visible.
    return gtk_widget_get_visible(controls[control]) && gtk_widget_is_sensitive(controls[control]);
}

gboolean CDialog::Modal::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* dialog = static_cast<CDialog*>(data);
    Modal* modal = dialog->m_modal;
    if (!modal) return FALSE;
    const auto outcome = modal->keys.IsDialogMessage(
        *dialog, KeyMessageOf(*event), modal->Focus(),
        [modal](std::size_t control) { return modal->CanFocus(control); });
    // The command may have ended the dialog; the window is still there until DoModal returns.
    if (outcome.moveFocus && dialog->m_modal) {
        gtk_widget_grab_focus(modal->controls[*outcome.moveFocus]);
        gtk_window_set_focus_visible(GTK_WINDOW(modal->window), TRUE);
    }
    return outcome.handled ? TRUE : FALSE;
}

CDialog::~CDialog() {
    if (GtkWidget* window = WidgetOf(m_hWnd)) gtk_widget_destroy(window);
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* tmpl = tallyvane::resources::FindDialog(m_nIDTemplate);
    if (!tmpl || m_modal || !tallyvane::gtk::EnsureToolkit()) {
        tallyvane::afx::ModalDialogFailed();
        tallyvane::afx::ClearMainWindow(this);
        return -1;
    }
    Modal modal(this, *tmpl);
    m_modal = &modal;
    if (!modal.CreateWindow()) {
        tallyvane::afx::ModalDialogFailed();
        m_modal = nullptr;
        tallyvane::afx::ClearMainWindow(this);
        return -1;
    }
    modal.AddControls();
    modal.ConnectKeys();
    CWnd::Impl::Attach(this, modal.window);
    gtk_widget_realize(modal.window);

    if (SendMessage(WM_INITDIALOG)) {
        const auto first = modal.keys.FirstFocus(
            [&modal](std::size_t control) { return modal.CanFocus(control); });
        if (first && m_hWnd) gtk_window_set_focus(GTK_WINDOW(modal.window), modal.controls[*first]);
    }
    if (m_hWnd) modal.CentreAndShow();
    modal.RunLoop();

    if (GtkWidget* still = WidgetOf(m_hWnd)) gtk_widget_destroy(still);
    gdk_display_flush(gdk_display_get_default());
    m_modal = nullptr;
    tallyvane::afx::ClearMainWindow(this);
    return modal.result;
}

void CDialog::EndDialog(int nResult) {
    if (!m_modal) return;
    m_modal->result = nResult;
    if (m_modal->loop && g_main_loop_is_running(m_modal->loop)) g_main_loop_quit(m_modal->loop);
}
