/*
 * Lets a test drive a modal dialog from inside the dialog's own main loop, since DoModal does not
 * return until the dialog has ended. Mapping the window queues an idle callback, which starts a
 * Deadline and runs the test's script; if the dialog is still open when the Deadline expires, the
 * test fails and the dialog is ended instead of hanging. Message boxes block the script in the
 * same way, so BoxWatch looks for them from a timer that keeps running in the box's loop.
 */
#include "ScriptedDialog.h"

#include <gtest/gtest.h>

namespace tallyvane::testing {

Deadline::Deadline(std::function<void()> onExpiry, guint seconds)
    : m_onExpiry(std::move(onExpiry)),
      m_seconds(seconds),
      m_source(g_timeout_add_seconds(seconds, &Deadline::Expire, this)) {}

Deadline::~Deadline() {
    if (m_source) g_source_remove(m_source);
}

gboolean Deadline::Expire(gpointer self) {
    auto* deadline = static_cast<Deadline*>(self);
    // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared first and the
    // destructor does not remove it a second time.
    deadline->m_source = 0;
    ADD_FAILURE() << "still open after " << deadline->m_seconds
                  << " s: a key or click did not arrive";
    // A box runs a loop of its own inside the dialog's: it ends first.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_DELETE_EVENT);
    }
    g_list_free(windows);
    if (deadline->m_onExpiry) deadline->m_onExpiry();
    return G_SOURCE_REMOVE;
}

BEGIN_MESSAGE_MAP(ScriptedDialog, CDialogEx)
    ON_BN_CLICKED(IDOK, &ScriptedDialog::OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, &ScriptedDialog::OnBnClickedCancel)
END_MESSAGE_MAP()

INT_PTR ScriptedDialog::DoModal() {
    const INT_PTR result = CDialogEx::DoModal();
    // Stops the timer once the dialog has ended, so it cannot call EndDialog later, and lets
    // another DoModal start a fresh deadline.
    m_deadline.reset();
    return result;
}

void ScriptedDialog::RunScript() {
    // If the window is mapped again, the deadline already running is kept, not extended.
    if (!m_deadline) m_deadline = std::make_unique<Deadline>([this] { EndDialog(kExpired); });
    m_script(*this);
}

std::vector<GtkWidget*> ScriptedDialog::Controls() const {
    std::vector<GtkWidget*> controls;
    GList* children =
        gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(Window()))));
    for (GList* item = children; item; item = item->next)
        controls.push_back(GTK_WIDGET(item->data));
    g_list_free(children);
    return controls;
}

BOOL ScriptedDialog::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // The script runs from an idle callback once the window is mapped.
    g_signal_connect(Window(), "map-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         // Deferring to idle lets the map-event handler return before the script
                         // runs, as the script may block in a loop of its own.
                         g_idle_add(
                             +[](gpointer dialog) -> gboolean {
                                 static_cast<ScriptedDialog*>(dialog)->RunScript();
                                 return G_SOURCE_REMOVE;
                             },
                             self);
                         return FALSE;
                     }),
                     this);
    return TRUE;
}

// The event is handled before this returns, so a caller can check focus or counters straight away.
// The window must already be realized.
void Press(GtkWidget* window, guint keyval, guint state) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count) &&
        count) {
        // GTK's key bindings match on the keycode too; a keyval absent from the keymap leaves it
        // 0.
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

GtkWidget* MappedMessageBox() {
    GtkWidget* box = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !box; item = item->next) {
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            box = GTK_WIDGET(item->data);
    }
    g_list_free(windows);
    return box;
}

// The icon is a sibling of the message area, hence the step up to the parent; a hidden image
// counts as none.
GtkWidget* BoxIcon(GtkWidget* box) {
    GtkWidget* row =
        gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
    GtkWidget* icon = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(row));
    for (GList* item = children; item && !icon; item = item->next) {
        if (GTK_IS_IMAGE(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            icon = GTK_WIDGET(item->data);
    }
    g_list_free(children);
    return icon;
}

BoxWatch::BoxWatch(std::function<void(GtkWidget*)> check)
    : m_check(std::move(check)), m_source(g_timeout_add(20, &BoxWatch::Poll, this)) {}

BoxWatch::~BoxWatch() {
    if (m_source) g_source_remove(m_source);
}

gboolean BoxWatch::Poll(gpointer self) {
    auto* watch = static_cast<BoxWatch*>(self);
    GtkWidget* box = MappedMessageBox();
    if (!box) return G_SOURCE_CONTINUE;
    // Cleared before the check runs, for the same reason as in Deadline. Each watch handles one
    // box, which is still open during the check.
    watch->m_source = 0;
    watch->m_check(box);
    gtk_window_close(GTK_WINDOW(box));
    return G_SOURCE_REMOVE;
}

}  // namespace tallyvane::testing
