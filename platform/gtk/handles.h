// What the framework's handles stand for on GTK. Internal to the framework.
#pragma once


// Windows names before the toolkit's: GLib defines TRUE and FALSE as macros.
#include "platform/windows_types.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "platform/winuser.h"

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
