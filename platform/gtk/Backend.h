// What the GTK backend's files share: the include order, what the framework's handles stand
// for on GTK, the port's class, and small helpers. Internal to the backend; every source
// includes it first.
#pragma once

// Windows names before the toolkit's: GLib defines TRUE and FALSE as macros.
#include <minwindef.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include <AfxPort.h>

// One icon: the picture at the standard icon size, plus every picture the framework chose,
// which a window's icon list offers the window manager to choose from.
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

// Loads what a message box needs (its icons at the box's size, with the icon theme and the
// image loader, and its style and text measured) so that the first box opens without that
// wait. Called when the loop is idle after the first paint (Placement.cpp). MessageBox.cpp.
void PrepareMessageBox();

// Loads the wait pointer (its theme's file, an animation of some megabytes) so that the first
// Run shows it without that wait. Called as PrepareMessageBox is. WaitCursor.cpp.
void PrepareWaitPointer();

// The framework's port on GTK 3: mechanism only. Each group of its calls is defined in the
// file named after it.
class GtkPort final : public afx::Port {
public:
    void Connect(afx::PortEvents& events) override { m_events = &events; }
    afx::PortEvents* Events() const { return m_events; }

    // Toolkit.cpp
    std::optional<std::string> TakeOptions(int& argc, char**& argv, const std::string& programName,
                                           const std::string& applicationName) override;
    std::optional<std::string> OpenDisplay() override;
    bool WaitEvent() override;
    bool EventWaiting() override;
    afx::SystemMetrics Metrics() override;

    // DialogFont.cpp
    std::optional<afx::FontMeasure> UseDialogFont(HWND window,
                                                  const afx::FontRequest& font) override;

    // DialogWindow.cpp
    HWND CreateDialogWindow(const afx::FrameSpec& frame) override;
    void SetClientSize(HWND window, int width, int height) override;
    HWND CreateControl(HWND window, const afx::ControlSpec& control) override;
    HWND GetFocus(HWND window) override;
    void SetFocus(HWND window, HWND control, bool byKeyboard) override;

    // Placement.cpp
    std::optional<afx::CentringGeometry> CentringGeometryOf(HWND window) override;
    void PlaceWindow(HWND window, const afx::WindowPlacement& placement) override;
    void ShowWindow(HWND window) override;

    // Wnd.cpp
    void DestroyWindow(HWND window) override;
    bool IsIconic(HWND window) override;
    afx::ClientSize GetClientSize(HWND window) override;
    void SetWindowIcon(HWND window, HICON icon) override;
    bool EraseBackground(HWND window, HDC dc) override;

    // Paint.cpp
    void BeginPaint(HDC dc) override;
    void EndPaint(HDC dc) override;
    bool DrawIcon(HDC dc, int x, int y, HICON icon) override;

    // Icon.cpp
    HICON CreateIcon(const afx::IconChoice& choice) override;

    // MessageBox.cpp
    int MessageBox(const afx::BoxRequest& box) override;

    // WaitCursor.cpp
    void ShowWaitPointer(bool wait) override;

private:
    // Placement.cpp: the window shown last until its first paint, or its time-out, has passed.
    static gboolean OnFirstPaint(GtkWidget* window, cairo_t*, gpointer port);
    static gboolean FirstPaintOverdue(gpointer port);
    void FirstPaintDone();

    afx::PortEvents* m_events = nullptr;
    GtkWidget* m_awaitingFirstPaint = nullptr;  // a weak reference
    guint m_firstPaintTimeout = 0;
};

// The one port of the process.
GtkPort& ThePort();

}  // namespace tallyvane::gtk
