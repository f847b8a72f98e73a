// Painting on GTK: the cairo state of one paint, and icons drawn into it.
#include "Backend.h"

namespace tallyvane::gtk {

void GtkPort::BeginPaint(HDC dc) {
    if (dc->cr) cairo_save(dc->cr);
}

void GtkPort::EndPaint(HDC dc) {
    if (dc->cr) cairo_restore(dc->cr);
}

bool GtkPort::DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (!dc->cr || !icon->standard) return false;
    gdk_cairo_set_source_pixbuf(dc->cr, icon->standard, x, y);
    cairo_paint(dc->cr);
    return true;
}

}  // namespace tallyvane::gtk
