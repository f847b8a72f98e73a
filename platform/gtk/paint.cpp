
// Windows names before the toolkit's: GLib defines TRUE and FALSE as macros.
#include "platform/windows_types.h"

#include <gtk/gtk.h>

#include "platform/afxwin.h"
#include "platform/gtk/handles.h"

// The paint in progress, set by the window's "draw" handler around WM_PAINT.
namespace tallyvane::gtk {
HDC__* CurrentPaint(CWnd* wnd);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    m_hDC = tallyvane::gtk::CurrentPaint(pWnd);
    if (m_hDC && m_hDC->cr) cairo_save(m_hDC->cr);
}

CPaintDC::~CPaintDC() {
    if (m_hDC && m_hDC->cr) cairo_restore(m_hDC->cr);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hDC->cr || !hIcon || !hIcon->standard) return FALSE;
    gdk_cairo_set_source_pixbuf(hDC->cr, hIcon->standard, x, y);
    cairo_paint(hDC->cr);
    return TRUE;
}
