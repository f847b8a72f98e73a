// Starting GTK for the entry routine: its options, the display, one event at a time.
#include "Backend.h"

#include <memory>
#include <string_view>

#include <pango/pangocairo.h>

namespace tallyvane::gtk {

namespace {
// Windows' standard sizes at 96 dpi; a GTK desktop has no such system metric.
constexpr int kIconSize = 32;
constexpr int kSmallIconSize = 16;
}  // namespace

bool EnsureToolkit() {
    static const bool opened = [] {
        if (!gtk_init_check(nullptr, nullptr)) return false;
        // Creating the font map starts Pango reading the font configuration on its own thread,
        // while this one builds the window and loads the theme.
        pango_cairo_font_map_get_default();
        return true;
    }();
    return opened;
}

GtkPort& ThePort() {
    static GtkPort port;
    return port;
}

std::optional<std::string> GtkPort::TakeOptions(int& argc, char**& argv,
                                                const std::string& programName,
                                                const std::string& applicationName) {
    // The program name becomes the windows' WM_CLASS, which the desktop entry matches.
    g_set_prgname(programName.c_str());
    g_set_application_name(applicationName.c_str());
    // GTK's own options (--display, --class…) as gtk_parse_args takes them, without opening the
    // display; the rest are the application's. Parsed here rather than by gtk_parse_args, which
    // only warns about a malformed option and leaves it for the application to call unknown.
    std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
        g_option_context_new(nullptr), &g_option_context_free);
    g_option_context_set_ignore_unknown_options(context.get(), TRUE);
    g_option_context_set_help_enabled(context.get(), FALSE);
    g_option_context_set_main_group(context.get(), gtk_get_option_group(FALSE));
    GError* error = nullptr;
    if (!g_option_context_parse(context.get(), &argc, &argv, &error)) {
        std::string reason = error ? error->message : "the toolkit's options are malformed";
        if (error) g_error_free(error);
        return reason;
    }
    return std::nullopt;
}

namespace {

// A value as one line shows it: control characters as \xNN.
std::string Shown(std::string_view value) {
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        } else {
            shown += c;
        }
    }
    return shown;
}

// "NAME=value", or "NAME unset".
std::string Variable(const char* name) {
    const char* value = g_getenv(name);
    return value ? std::string(name) + "=" + Shown(value) : std::string(name) + " unset";
}

}  // namespace

std::optional<std::string> GtkPort::OpenDisplay() {
    if (EnsureToolkit()) return std::nullopt;
    // What GDK looked at: the --display option when given, else the environment, on the
    // backends that GDK_BACKEND allows when it is set.
    std::string tried = g_getenv("GDK_BACKEND") ? Variable("GDK_BACKEND") + ", " : std::string();
    if (const char* option = gdk_get_display_arg_name()) {
        tried += "--display " + Shown(option);
    } else {
        tried += Variable("DISPLAY") + ", " + Variable("WAYLAND_DISPLAY");
    }
    return "cannot open display (" + tried + "); --send and --show need no display";
}

bool GtkPort::WaitEvent() {
    gtk_main_iteration();
    return true;
}

bool GtkPort::EventWaiting() {
    // A window just shown is painted as soon as the display has mapped it: the loop is not idle
    // before then.
    return m_awaitingFirstPaint || g_main_context_pending(nullptr);
}

afx::SystemMetrics GtkPort::Metrics() {
    return {kIconSize, kIconSize, kSmallIconSize, kSmallIconSize};
}

}  // namespace tallyvane::gtk
