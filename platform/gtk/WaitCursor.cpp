// The wait pointer on GTK, over every window of the application.
#include "Backend.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

namespace {

void SetPointer(GdkWindow* window, GdkCursor* cursor) {
#ifdef GDK_WINDOWING_X11
    // A busy thread handles no pointer events, so the toolkit changes the shape only when the
    // pointer was over the window already. The X server shows the window's own cursor whenever
    // the pointer comes in, busy or not.
    if (GDK_IS_X11_WINDOW(window)) {
        Display* display = GDK_WINDOW_XDISPLAY(window);
        if (cursor) {
            XDefineCursor(display, GDK_WINDOW_XID(window), gdk_x11_cursor_get_xcursor(cursor));
        } else {
            XUndefineCursor(display, GDK_WINDOW_XID(window));
        }
    }
#endif
    // Last, so that the toolkit sets the shape of whatever is under the pointer on top.
    gdk_window_set_cursor(window, cursor);
}

// The theme's wait pointer, made once per process: its file is read once.
GdkCursor* WaitPointer(GdkDisplay* display) {
    static const tallyvane::gtk::GObjectPtr<GdkCursor> cursor = [display] {
        GdkCursor* made = gdk_cursor_new_from_name(display, "wait");
        return tallyvane::gtk::GObjectPtr<GdkCursor>(
            made ? made : gdk_cursor_new_for_display(display, GDK_WATCH));
    }();
    return cursor.get();
}

}  // namespace

namespace tallyvane::gtk {

void PrepareWaitPointer() {
    if (GdkDisplay* display = gdk_display_get_default()) WaitPointer(display);
}

// The wait pointer (or each window's own) on every window of the application, sent to the
// display at once: the caller is about to block.
void GtkPort::ShowWaitPointer(bool wait) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    GdkCursor* cursor = wait ? WaitPointer(display) : nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data))) {
            SetPointer(window, cursor);
        }
    }
    g_list_free(windows);
    gdk_display_flush(display);
}

}  // namespace tallyvane::gtk
