// Dialog windows on GTK: the frame, the client area, the controls, the focus, and the window's
// signals turned into the port's events. What a key or click means is the framework's.
#include "Backend.h"

#include <string>

#include <stringapiset.h>

#include "DialogClient.h"
#include "DialogFont.h"
#include "PushButton.h"

namespace tallyvane::gtk {

namespace {

constexpr const char* kControlId = "tv-control-id";

afx::PortEvents* Events() { return ThePort().Events(); }

// A GDK key press as the dialog manager's key message.
afx::KeyMessage KeyMessageOf(const GdkEventKey& event) {
    const guint modifiers = event.state & gtk_accelerator_get_default_mod_mask();
    afx::KeyMessage key{0};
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
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            key.vk = VK_LEFT;
            break;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            key.vk = VK_UP;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            key.vk = VK_RIGHT;
            break;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            key.vk = VK_DOWN;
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

gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer) {
    afx::PortEvents* events = Events();
    return events && events->Key(HandleOf(window), KeyMessageOf(*event)) ? TRUE : FALSE;
}

gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer) {
    if (afx::PortEvents* events = Events()) events->CloseRequested(HandleOf(window));
    return TRUE;  // the dialog decides; the window stays until it is destroyed
}

void OnDestroy(GtkWidget* window, gpointer) {
    if (afx::PortEvents* events = Events()) events->Destroyed(HandleOf(window));
}

gboolean OnDraw(GtkWidget* window, cairo_t* cr, gpointer) {
    afx::PortEvents* events = Events();
    HDC__ paint{cr, window};
    // True when the framework painted the whole window; GTK draws it otherwise.
    return events && events->Paint(HandleOf(window), &paint) ? TRUE : FALSE;
}

void OnClicked(GtkButton* button, gpointer window) {
    if (afx::PortEvents* events = Events()) {
        events->Clicked(HandleOf(GTK_WIDGET(window)), HandleOf(GTK_WIDGET(button)),
                        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kControlId)));
    }
}

void OnRealize(GtkWidget* window, gpointer data) {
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

// The static text of a dialog of push buttons is what the dialog says, as a message box's text
// is: it describes the dialog, in the relation and in the description that screen readers
// read when the dialog opens.
void DescribeDialogBy(GtkWidget* window, GtkWidget* text) {
    AtkObject* dialog = gtk_widget_get_accessible(window);
    AtkObject* description = gtk_widget_get_accessible(text);
    atk_object_add_relationship(dialog, ATK_RELATION_DESCRIBED_BY, description);
    atk_object_add_relationship(description, ATK_RELATION_DESCRIPTION_FOR, dialog);
    const char* before = atk_object_get_description(dialog);
    std::string said = before && *before ? std::string(before) + "\n" : std::string();
    said += gtk_label_get_text(GTK_LABEL(text));
    atk_object_set_description(dialog, said.c_str());
}

}  // namespace

HWND GtkPort::CreateDialogWindow(const afx::FrameSpec& frame) {
    // The first window loads the theme, which needs no fonts: it goes first, while Pango is
    // still reading the font configuration that the dialog font waits for.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    if (frame.hasCaption) gtk_window_set_title(gtkWindow, tallyvane::ToUtf8(frame.caption).c_str());
    gtk_window_set_resizable(gtkWindow, frame.resizable);
    gtk_window_set_deletable(gtkWindow, frame.systemMenu);
    GtkWidget* owner = WidgetOf(frame.owner);
    if (owner) gtk_window_set_transient_for(gtkWindow, GTK_WINDOW(owner));
    // An owned dialog shares its owner's task bar entry unless it asks for its own.
    gtk_window_set_skip_taskbar_hint(gtkWindow, owner && !frame.appWindow);
    gtk_window_set_type_hint(gtkWindow,
                             owner ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    g_signal_connect(window, "realize", G_CALLBACK(OnRealize),
                     GINT_TO_POINTER(frame.systemMenu ? 1 : 0));
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);
    g_signal_connect(window, "draw", G_CALLBACK(OnDraw), nullptr);
    // A screen reader meets it as a dialog, not as an application's main window: it reads the
    // dialog's text as the dialog opens.
    atk_object_set_role(gtk_widget_get_accessible(window), ATK_ROLE_DIALOG);
    return HandleOf(window);
}

void GtkPort::SetClientSize(HWND window, int width, int height) {
    GtkWidget* client = DialogClientNew(width, height);
    gtk_container_add(GTK_CONTAINER(WidgetOf(window)), client);
    ApplyDialogStyle(WidgetOf(window), client);
    gtk_widget_show(client);
}

HWND GtkPort::CreateControl(HWND window, const afx::ControlSpec& spec) {
    GtkWidget* widget = WidgetOf(window);
    const std::string text = tallyvane::ToUtf8(spec.text);
    GtkWidget* control = nullptr;
    if (spec.kind == afx::ControlKind::StaticText) {
        control = gtk_label_new(text.c_str());
        DescribeDialogBy(widget, control);
        // Static text wraps within its rectangle; Pango breaks lines by the Unicode
        // line-breaking rules, which keep 、 and 。 off the start of a line.
        gtk_label_set_line_wrap(GTK_LABEL(control), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(control), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(GTK_LABEL(control), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(control), 0.0f);
    } else {
        control = PushButtonNew(text.c_str());
        g_signal_connect(control, "clicked", G_CALLBACK(OnClicked), widget);
    }
    g_object_set_data(G_OBJECT(control), kControlId, GINT_TO_POINTER(spec.id));
    DialogClientPut(gtk_bin_get_child(GTK_BIN(widget)), control,
                    {spec.rect.left, spec.rect.top, spec.rect.right - spec.rect.left,
                     spec.rect.bottom - spec.rect.top});
    if (!spec.enabled) gtk_widget_set_sensitive(control, FALSE);
    if (spec.visible) gtk_widget_show_all(control);
    ApplyDialogStyle(widget, control);
    // Drawn as the default button from the start; Enter reaches it through the dialog manager.
    if (spec.kind == afx::ControlKind::DefaultPushButton) gtk_widget_grab_default(control);
    return HandleOf(control);
}

HWND GtkPort::GetFocus(HWND window) {
    return HandleOf(gtk_window_get_focus(GTK_WINDOW(WidgetOf(window))));
}

void GtkPort::SetFocus(HWND window, HWND control, bool byKeyboard) {
    if (byKeyboard) {
        gtk_widget_grab_focus(WidgetOf(control));
        gtk_window_set_focus_visible(GTK_WINDOW(WidgetOf(window)), TRUE);
    } else {
        gtk_window_set_focus(GTK_WINDOW(WidgetOf(window)), WidgetOf(control));
    }
}

}  // namespace tallyvane::gtk
