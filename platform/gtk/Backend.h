// What the GTK backend's files share: the include order, what the framework's handles stand
// for on GTK, and small helpers. Internal to the backend; every source includes it first.
#pragma once

// Windows names before the toolkit's: GLib defines TRUE and FALSE as macros.
#include <minwindef.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include <afxwin.h>

// One icon resource: the picture at the standard icon size, plus every 32-bit size of the
// group, which a window's icon list offers the window manager to choose from.
struct HICON__ {
    GdkPixbuf* standard = nullptr;
    std::vector<GdkPixbuf*> sizes;  // ascending
    ~HICON__();
};

// The target of one paint: the cairo context GTK hands to a "draw" handler.
struct HDC__ {
    cairo_t* cr = nullptr;
    GtkWidget* widget = nullptr;
};

// Connects toolkit windows to window objects.
struct CWnd::Impl {
    // Makes `window` the object's window: its handle, and painting through the message map.
    static void Attach(CWnd* wnd, GtkWidget* window);
    // The paint in progress on the object's window, set around WM_PAINT; null outside one.
    static HDC__* CurrentPaint(CWnd* wnd);

private:
    static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data);
};

namespace tallyvane::gtk {

inline GtkWidget* WidgetOf(HWND hWnd) { return reinterpret_cast<GtkWidget*>(hWnd); }
inline HWND HandleOf(GtkWidget* widget) { return reinterpret_cast<HWND>(widget); }

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Opens the display once per process; false when there is none.
bool EnsureToolkit();

}  // namespace tallyvane::gtk
