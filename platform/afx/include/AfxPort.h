// The one way the framework reaches a toolkit: an interface that the framework declares and
// each backend implements (gtk/ for the tool, headless/ for tests). The framework calls the
// port; the backend answers, and reports what happens on the display only through the
// PortEvents the framework connects to it. Neither side links a symbol of the other.
// The entry routine and the backends include this header; the application does not.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <AfxFramePlacement.h>
#include <winuser.h>

namespace tallyvane::afx {

// A key pressed, as the backend reports it.
struct KeyMessage {
    UINT vk;  // VK_TAB, VK_RETURN…; 0 for a key the dialog manager has no code for
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool otherModifier = false;  // Super, Hyper, Meta: a key for the desktop, not the dialog
};

// What the backend delivers to the framework while it dispatches (in WaitEvent, or while a
// message box runs). Implemented by the framework.
class PortEvents {
public:
    // A key pressed in a dialog window; true when the dialog took it.
    virtual bool Key(HWND dialog, const KeyMessage& key) = 0;
    // A push button clicked (by pointer, key or accessibility action).
    virtual void Clicked(HWND dialog, HWND control, int controlId) = 0;
    // The window manager asks to close the window.
    virtual void CloseRequested(HWND window) = 0;
    // The window is gone (destroyed by the port or from outside).
    virtual void Destroyed(HWND window) = 0;
    // The window is to be painted into `dc`; true when the framework painted it entirely, false
    // when the backend is to draw the window and its controls itself.
    virtual bool Paint(HWND window, HDC dc) = 0;

protected:
    ~PortEvents() = default;
};

// The dialog font a template asks for.
struct FontRequest {
    std::u16string_view typeface;
    WORD language;
    WORD pointSize;  // 0: the system's default size
    WORD weight;
    bool italic;
};

// The font as measured on the display, in pixels.
struct FontMeasure {
    int alphabetWidth;  // the width of "A…Za…z" on one line
    int height;         // ascent plus descent
};

// A dialog's frame, as its template describes it.
struct FrameSpec {
    std::u16string_view caption;
    bool hasCaption;
    bool resizable;   // WS_THICKFRAME
    bool systemMenu;  // WS_SYSMENU: the window menu and the close button
    bool appWindow;   // WS_EX_APPWINDOW: its own task bar entry even when owned
    HWND owner;       // null for an unowned dialog
};

enum class ControlKind { PushButton, DefaultPushButton, StaticText };

// One control at its place in the client area, in pixels.
struct ControlSpec {
    ControlKind kind;
    int id;
    std::u16string_view text;
    RECT rect;
    bool visible;
    bool enabled;
};

// Where the frame of a dialog goes.
struct WindowPlacement {
    enum class How {
        Move,            // `at`, as a corner or as the client area's centre
        CentreOnScreen,  // the toolkit's own centring, when the work area is unknown
        CentreOnOwner,
        AtPointer,
    };
    How how;
    FramePlacement at{};
};

// What centring a window's frame on the work area under the pointer needs.
struct CentringGeometry {
    ScreenArea workArea;
    ClientSize size;
    std::optional<FrameWidths> frame;
    int scale;
};

// The kind of a message box, which its icon shows.
enum class BoxIcon { Plain, Error, Question, Warning, Information };

struct BoxRequest {
    HWND owner;  // null: the box stands alone
    std::u16string_view text;
    std::u16string_view caption;
    BoxIcon icon;
    UINT style;  // the MB_ flags as the application gave them
};

// One image of an icon group, chosen by the framework; the backend decodes it.
struct IconImage {
    int width;
    int height;
    int bitCount;
    std::span<const unsigned char> data;            // a DIB or PNG
    std::span<const unsigned char> directoryEntry;  // its 16-byte ICONDIRENTRY
};

// The images of an icon group that a window's icon offers the window manager, ascending, and
// the one that stands for it at the standard size (scaled to it when its size differs).
struct IconChoice {
    std::vector<IconImage> images;
    std::size_t standard = 0;
    int standardSize = 0;
};

// The sizes GetSystemMetrics answers with, in pixels.
struct SystemMetrics {
    int cxIcon;
    int cyIcon;
    int cxSmIcon;
    int cySmIcon;
};

class Port {
public:
    virtual ~Port() = default;

    // Called once when the port is installed: where the backend delivers its events.
    virtual void Connect(PortEvents& events) = 0;

    // ---- Starting -------------------------------------------------------------------------
    // Takes the toolkit's own options out of the arguments without opening a display, and names
    // the program (`programName`, valid UTF-8) and the application to the toolkit. The reason
    // when one of the toolkit's options is malformed.
    virtual std::optional<std::string> TakeOptions(int& argc, char**& argv,
                                                   const std::string& programName,
                                                   const std::string& applicationName) = 0;
    // Opens the display, once per process; the reason, in one line, when there is none.
    virtual std::optional<std::string> OpenDisplay() = 0;
    // Waits for the next event and dispatches it; false when there are no events to wait for.
    virtual bool WaitEvent() = 0;
    // Whether an event waits to be dispatched, or is due at once (the first paint of a window
    // just shown), without dispatching it: PeekMessage's answer. The modal loop is idle when
    // none is.
    virtual bool EventWaiting() = 0;

    // ---- Figures --------------------------------------------------------------------------
    virtual SystemMetrics Metrics() = 0;
    // Sets the dialog font on `window` and everything later put into it, and measures it;
    // nothing when the font cannot be had.
    virtual std::optional<FontMeasure> UseDialogFont(HWND window, const FontRequest& font) = 0;

    // ---- Windows and controls -------------------------------------------------------------
    // A dialog's frame, empty, not shown; null when it cannot be made.
    virtual HWND CreateDialogWindow(const FrameSpec& frame) = 0;
    virtual void SetClientSize(HWND window, int width, int height) = 0;
    virtual HWND CreateControl(HWND window, const ControlSpec& control) = 0;
    virtual std::optional<CentringGeometry> CentringGeometryOf(HWND window) = 0;
    virtual void PlaceWindow(HWND window, const WindowPlacement& placement) = 0;
    virtual void ShowWindow(HWND window) = 0;
    // Destroys the window and its controls; the port reports Destroyed.
    virtual void DestroyWindow(HWND window) = 0;
    virtual bool IsIconic(HWND window) = 0;
    virtual ClientSize GetClientSize(HWND window) = 0;
    // The window's pictures for the window manager; null removes them.
    virtual void SetWindowIcon(HWND window, HICON icon) = 0;

    // ---- Focus ----------------------------------------------------------------------------
    // The control of `window` that has the focus, or null.
    virtual HWND GetFocus(HWND window) = 0;
    // `byKeyboard` shows the focus cue, as a focus moved by a key does.
    virtual void SetFocus(HWND window, HWND control, bool byKeyboard) = 0;

    // ---- Painting and icons ---------------------------------------------------------------
    virtual void BeginPaint(HDC dc) = 0;
    virtual void EndPaint(HDC dc) = 0;
    virtual bool EraseBackground(HWND window, HDC dc) = 0;
    virtual bool DrawIcon(HDC dc, int x, int y, HICON icon) = 0;
    // Decodes the chosen images; null when none can be decoded. The icon lives as long as the
    // process.
    virtual HICON CreateIcon(const IconChoice& choice) = 0;

    // ---- Boxes and the pointer ------------------------------------------------------------
    // Shows the box modally; what ended it (IDOK).
    virtual int MessageBox(const BoxRequest& box) = 0;
    // The wait pointer over the application's windows, or each window's own pointer.
    virtual void ShowWaitPointer(bool wait) = 0;
};

// Makes `port` the one the framework calls and connects the framework's events to it. The
// entry routine does this; a program that runs no entry routine (a test) does it itself.
void UsePort(Port& port);

// A port built as a module (gtk/ for the tool) exports one function with C linkage, named
// kPortFactoryName: given the interface version the framework was built with, it answers its
// port, or null when it was built against another. Raise the version with every change of this
// header's declarations, which the framework and a module share only through their builds.
inline constexpr unsigned kPortInterfaceVersion = 2;
inline constexpr const char* kPortFactoryName = "TallyvaneGetPort";
using PortFactory = Port* (*)(unsigned interfaceVersion);

// What the entry routine is given to obtain its port, once a window is to open: the port, or
// why there is none, in one line.
struct ObtainedPort {
    Port* port = nullptr;
    std::string reason;
};
using PortSource = ObtainedPort (*)();

}  // namespace tallyvane::afx

// The factory a port module defines (see kPortFactoryName).
extern "C" tallyvane::afx::Port* TallyvaneGetPort(unsigned interfaceVersion);

// Runs the application: titles it after its executable's file when it has no name, runs
// InitApplication (where the application reads its own options), and only when that leaves a
// window to open obtains the port from `obtainPort`, lets the toolkit take its options out,
// opens the display, runs InitInstance and the message loop, then ExitInstance, whose status it
// returns.
int AfxWinMain(int argc, char** argv, tallyvane::afx::PortSource obtainPort);
