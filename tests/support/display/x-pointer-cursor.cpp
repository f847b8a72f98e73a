// Tells which pointer shape the X server shows over a point of a window: "wait" (the toolkit's
// wait cursor), "default" (the window defines no cursor of its own) or "other".
// Usage: x-pointer-cursor WINDOW_ID [X Y]   (a point within the window; default 4 4)
// Moves the pointer there. Both references are read from a small window of this program's own,
// with the cursor the toolkit gives for "wait", so any cursor theme (or none) works. Themed
// cursors are told apart by the name the cursor library gives them (an animated wait cursor
// changes its picture); unnamed ones by their picture.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

struct Shape {
    std::string name;
    int width = 0;
    int height = 0;
    int xhot = 0;
    int yhot = 0;
    std::vector<unsigned long> pixels;

    bool operator==(const Shape& other) const {
        if (!name.empty() || !other.name.empty()) return name == other.name;
        return width == other.width && height == other.height && xhot == other.xhot &&
               yhot == other.yhot && pixels == other.pixels;
    }
};

Shape CurrentShape(Display* display) {
    XSync(display, False);
    Shape shape;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return shape;
    shape.name = image->name ? image->name : "";
    shape.width = image->width;
    shape.height = image->height;
    shape.xhot = image->xhot;
    shape.yhot = image->yhot;
    shape.pixels.assign(image->pixels,
                        image->pixels + static_cast<std::ptrdiff_t>(image->width) * image->height);
    XFree(image);
    return shape;
}

bool WaitViewable(Display* display, Window window) {
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            return true;
        }
        g_usleep(gulong{10} * 1000);
    }
    return false;
}

// Whether the pointer is over `target` itself (perhaps inside a window manager's frame), not over
// a window that covers it.
bool PointerIsOver(Display* display, Window root, Window target) {
    XSync(display, False);
    Window under = root;
    for (int depth = 0; depth < 8 && under != None; ++depth) {
        if (under == target) return true;
        Window rootReturn = 0;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, under, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        under = child;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: x-pointer-cursor WINDOW_ID [X Y]\n");
        return 2;
    }
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const int x = argc == 4 ? std::atoi(argv[2]) : 4;
    const int y = argc == 4 ? std::atoi(argv[3]) : 4;
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "x-pointer-cursor: cannot open the display\n");
        return 1;
    }
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "x-pointer-cursor: the X server has no XFIXES\n");
        return 1;
    }
    GdkCursor* wait = gdk_cursor_new_from_name(gdkDisplay, "wait");
    if (!wait) wait = gdk_cursor_new_for_display(gdkDisplay, GDK_WATCH);

    // The references, on a window of our own above everything at the screen's corner.
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window probe = XCreateWindow(display, root, 0, 0, 16, 16, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, probe);
    if (!WaitViewable(display, probe)) {
        std::fprintf(stderr, "x-pointer-cursor: the reference window did not map\n");
        return 1;
    }
    XWarpPointer(display, None, probe, 0, 0, 0, 0, 8, 8);
    XDefineCursor(display, probe, gdk_x11_cursor_get_xcursor(wait));
    const Shape waitShape = CurrentShape(display);
    XUndefineCursor(display, probe);
    const Shape defaultShape = CurrentShape(display);
    XDestroyWindow(display, probe);
    if (waitShape == defaultShape) {
        std::fprintf(stderr, "x-pointer-cursor: the wait cursor looks like the default one\n");
        return 1;
    }

    XWarpPointer(display, None, target, 0, 0, 0, 0, x, y);
    if (!PointerIsOver(display, root, target)) {
        std::fprintf(stderr, "x-pointer-cursor: %d,%d of 0x%lx is covered by another window\n", x,
                     y, target);
        return 1;
    }
    const Shape shown = CurrentShape(display);
    std::printf("%s\n", shown == waitShape ? "wait" : shown == defaultShape ? "default" : "other");
    g_object_unref(wait);
    return 0;
}
