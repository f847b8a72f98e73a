// Where a dialog's window goes on GTK, as the framework places it, and showing it.
#include "Backend.h"

#include "FrameExtents.h"

namespace tallyvane::gtk {

namespace {
constexpr guint kMostFirstPaintWaitMs = 1000;

template <void (*Prepare)()>
gboolean PrepareAtIdle(gpointer) {
    Prepare();
    return G_SOURCE_REMOVE;
}
}  // namespace

std::optional<afx::CentringGeometry> GtkPort::CentringGeometryOf(HWND hWnd) {
    GtkWidget* window = WidgetOf(hWnd);
    gtk_widget_realize(window);
    // The work area of the monitor under the pointer.
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int pointerX = 0;
    int pointerY = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &pointerX, &pointerY);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, pointerX, pointerY);
    if (!monitor) return std::nullopt;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);

    GtkRequisition size{};
    gtk_widget_get_preferred_size(window, nullptr, &size);
    std::optional<afx::FrameWidths> frame;
    if (const auto extents = RequestFrameExtents(window)) {
        frame = afx::FrameWidths{extents->left, extents->right, extents->top, extents->bottom};
    }
    return afx::CentringGeometry{{area.x, area.y, area.width, area.height},
                                 {size.width, size.height},
                                 frame,
                                 gtk_widget_get_scale_factor(window)};
}

void GtkPort::PlaceWindow(HWND hWnd, const afx::WindowPlacement& placement) {
    GtkWidget* window = WidgetOf(hWnd);
    gtk_widget_realize(window);
    GtkWindow* gtkWindow = GTK_WINDOW(window);
    using How = afx::WindowPlacement::How;
    switch (placement.how) {
        case How::Move:
            // Anchored at the centre, the window manager puts the frame's centre on the client
            // area's centre, wherever the frame turns out to be.
            gtk_window_set_gravity(gtkWindow, placement.at.anchor == afx::FrameAnchor::Centre
                                                  ? GDK_GRAVITY_CENTER
                                                  : GDK_GRAVITY_NORTH_WEST);
            gtk_window_move(gtkWindow, placement.at.x, placement.at.y);
            break;
        case How::CentreOnScreen:
            gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER);
            break;
        case How::CentreOnOwner:
            gtk_window_set_position(gtkWindow, GTK_WIN_POS_CENTER_ON_PARENT);
            break;
        case How::AtPointer:
            gtk_window_set_position(gtkWindow, GTK_WIN_POS_MOUSE);
            break;
    }
}

void GtkPort::ShowWindow(HWND hWnd) {
    GtkWidget* window = WidgetOf(hWnd);
    gtk_widget_realize(window);
    gtk_window_present(GTK_WINDOW(window));
    if (m_awaitingFirstPaint) return;
    m_awaitingFirstPaint = window;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&m_awaitingFirstPaint));
    g_signal_connect_after(window, "draw", G_CALLBACK(OnFirstPaint), this);
    // A window that is never painted (shown minimized, on another workspace) keeps the loop
    // from idling only this long.
    m_firstPaintTimeout = g_timeout_add(kMostFirstPaintWaitMs, FirstPaintOverdue, this);
}

gboolean GtkPort::OnFirstPaint(GtkWidget* window, cairo_t*, gpointer port) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(OnFirstPaint), port);
    static_cast<GtkPort*>(port)->FirstPaintDone();
    return FALSE;
}

gboolean GtkPort::FirstPaintOverdue(gpointer port) {
    auto* self = static_cast<GtkPort*>(port);
    self->m_firstPaintTimeout = 0;
    self->FirstPaintDone();
    return G_SOURCE_REMOVE;
}

// A shown dialog's Run shows the wait pointer and ends in a box: what they need is loaded, once
// per process, when the loop is next idle after the first paint, which it does not delay; each
// at an idle of its own, so that input waits for one at most.
void GtkPort::FirstPaintDone() {
    if (m_firstPaintTimeout) g_source_remove(m_firstPaintTimeout);
    m_firstPaintTimeout = 0;
    if (m_awaitingFirstPaint) {
        // When the time-out came first, a later paint of this window must not end another's wait.
        g_signal_handlers_disconnect_by_func(m_awaitingFirstPaint,
                                             reinterpret_cast<gpointer>(OnFirstPaint), this);
        g_object_remove_weak_pointer(G_OBJECT(m_awaitingFirstPaint),
                                     reinterpret_cast<gpointer*>(&m_awaitingFirstPaint));
        m_awaitingFirstPaint = nullptr;
    }
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    g_idle_add_full(G_PRIORITY_LOW, PrepareAtIdle<PrepareWaitPointer>, nullptr, nullptr);
    g_idle_add_full(G_PRIORITY_LOW, PrepareAtIdle<PrepareMessageBox>, nullptr, nullptr);
}

}  // namespace tallyvane::gtk
