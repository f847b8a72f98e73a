// The message box as a modal GTK message dialog.

#include "Backend.h"

#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <stringapiset.h>

namespace {

GtkMessageType MessageType(tallyvane::afx::BoxIcon icon) {
    switch (icon) {
        case tallyvane::afx::BoxIcon::Error:
            return GTK_MESSAGE_ERROR;
        case tallyvane::afx::BoxIcon::Question:
            return GTK_MESSAGE_QUESTION;
        case tallyvane::afx::BoxIcon::Warning:
            return GTK_MESSAGE_WARNING;
        case tallyvane::afx::BoxIcon::Information:
            return GTK_MESSAGE_INFO;
        case tallyvane::afx::BoxIcon::Plain:
            break;
    }
    return GTK_MESSAGE_OTHER;
}

const char* IconName(GtkMessageType type) {
    switch (type) {
        case GTK_MESSAGE_ERROR:
            return "dialog-error";
        case GTK_MESSAGE_QUESTION:
            return "dialog-question";
        case GTK_MESSAGE_WARNING:
            return "dialog-warning";
        case GTK_MESSAGE_INFO:
            return "dialog-information";
        default:
            return nullptr;
    }
}

// GTK 3's message dialog shows no picture of its own any more; the box puts the type's icon
// to the left of the text, as the window manager's message box does.
void AddIcon(GtkWidget* box, GtkMessageType type) {
    const char* name = IconName(type);
    GtkWidget* text = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
    GtkWidget* row = gtk_widget_get_parent(text);
    if (!name || !GTK_IS_BOX(row)) return;
    GtkWidget* icon = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_name(icon, "message-box-icon");
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), icon, 0);
    gtk_widget_show(icon);
}

// Shows the box as the answer to what the user did last. The run before it ignores input, so
// the last event the toolkit saw may be older than a click the window manager has since
// given the focus for; a box stamped with that older time would open behind the focus. The
// server's current time is later than any such click.
void Present(GtkWidget* box) {
    guint32 now = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    gtk_widget_realize(box);
    GdkWindow* window = gtk_widget_get_window(box);
    if (GDK_IS_X11_WINDOW(window)) {
        now = gdk_x11_get_server_time(window);
        // The window is realized already, so the time has to be stamped on it here: the
        // toolkit applies a presentation time only to windows it realizes itself.
        gdk_x11_window_set_user_time(window, now);
    }
#endif
    gtk_window_present_with_time(GTK_WINDOW(box), now);
}

}  // namespace

namespace tallyvane::gtk {

void PrepareMessageBox() {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    int size = 48;
    gtk_icon_size_lookup(GTK_ICON_SIZE_DIALOG, &size, nullptr);
    for (const GtkMessageType type : {GTK_MESSAGE_INFO, GTK_MESSAGE_ERROR}) {
        if (GdkPixbuf* icon = gtk_icon_theme_load_icon(theme, IconName(type), size,
                                                       GTK_ICON_LOOKUP_USE_BUILTIN, nullptr)) {
            g_object_unref(icon);
        }
    }
    // Styled and measured, never realized: no window is made.
    GtkWidget* box = gtk_message_dialog_new(nullptr, static_cast<GtkDialogFlags>(0),
                                            GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", "\u7aef\u672b");
    AddIcon(box, GTK_MESSAGE_INFO);
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(box, nullptr, &natural);
    gtk_widget_destroy(box);
}

int GtkPort::MessageBox(const afx::BoxRequest& request) {
    GtkWidget* owner = WidgetOf(request.owner);
    const std::string message = tallyvane::ToUtf8(request.text);
    const GtkMessageType type = MessageType(request.icon);
    GtkWidget* box = gtk_message_dialog_new(
        owner ? GTK_WINDOW(owner) : nullptr,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        GTK_BUTTONS_OK, "%s", message.c_str());
    AddIcon(box, type);
    gtk_window_set_title(GTK_WINDOW(box), tallyvane::ToUtf8(request.caption).c_str());
    // Screen readers name a message box by its caption, as on Windows, not by its kind.
    atk_object_set_name(gtk_widget_get_accessible(box), gtk_window_get_title(GTK_WINDOW(box)));
    gtk_window_set_position(GTK_WINDOW(box),
                            owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    Present(box);
    // OK, Enter, Esc and a close request all end the box; its one button is OK.
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    gdk_display_flush(gdk_display_get_default());
    return IDOK;
}

}  // namespace tallyvane::gtk
