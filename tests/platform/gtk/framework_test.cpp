// The dialog framework in process, on the application's own template 102 and icon 128, with a
// test application object. Keys are delivered as GDK events to the dialog's window.
#include <windows_types.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>

#include <afx_message_box.h>
#include <afxdialogex.h>

namespace {

// Exercises the dialog framework through modal dialogs and message boxes, checking the widgets,
// focus, pixels and return values they produce. A ScriptedDialog runs its script from an idle
// callback after its window is mapped, so the checks work on a live window inside DoModal; the
// script has to bring about the dialog's end, or the modal loop goes on. AfxMessageBox blocks in
// the same way, so a timer started before the call inspects and closes the box. All tests share
// testApp, which supplies the icon, the main-window pointer and the help counter.
constexpr UINT kTemplate = 102;
constexpr UINT kIcon = 128;

// The using-declaration lets the tests call LoadIcon from outside the class. helpCommands goes up
// through the message map alone, so a change in it shows that ID_HELP was routed as far as the
// application object.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(u"Tallyvane") {}
    int helpCommands = 0;
    using CWinApp::LoadIcon;

protected:
    afx_msg void OnHelpCommand() { ++helpCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_HELP, &TestApp::OnHelpCommand)
END_MESSAGE_MAP()

TestApp testApp;

// Template 102 with Run counted instead of sent; the script runs once the window is mapped.
class ScriptedDialog : public CDialogEx {
public:
    using Script = std::function<void(ScriptedDialog&)>;
    // Template 102 is the default; a test passes another number to ask for a dialog that cannot be
    // built.
    explicit ScriptedDialog(Script script, UINT id = kTemplate)
        : CDialogEx(id), script_(std::move(script)) {}

    int runs = 0;
    GtkWidget* Window() const { return GTK_WIDGET(m_hWnd); }
    using CDialog::EndDialog;

protected:
    BOOL OnInitDialog() override {
        CDialogEx::OnInitDialog();
        HICON icon = AfxGetApp()->LoadIcon(kIcon);
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        // Connected before the window is shown, so the first map event is not missed. The script
        // is not called from the handler itself: it may run a nested loop, as a message box does,
        // and that would hold up the map event until the script ended.
        g_signal_connect(Window(), "map-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             g_idle_add(
                                 +[](gpointer dialog) -> gboolean {
                                     auto* d = static_cast<ScriptedDialog*>(dialog);
                                     d->script_(*d);
                                     // Removing the source keeps the idle callback from starting
                                     // the script again on the next turn of the loop.
                                     return G_SOURCE_REMOVE;
                                 },
                                 self);
                             // FALSE lets the other map-event handlers run too.
                             return FALSE;
                         }),
                         this);
        // TRUE leaves the first focus to the framework; the template test expects it on Run.
        return TRUE;
    }
    // The base class handler is not called, so Run leaves the dialog open and one script can count
    // several presses.
    afx_msg void OnBnClickedOk() { ++runs; }
    // Handing over to the base class ends the dialog, and DoModal returns IDCANCEL. Exit, Escape
    // and a close request are all expected to give that result.
    afx_msg void OnBnClickedCancel() { CDialogEx::OnCancel(); }
    DECLARE_MESSAGE_MAP()

private:
    Script script_;
};

BEGIN_MESSAGE_MAP(ScriptedDialog, CDialogEx)
    ON_BN_CLICKED(IDOK, &ScriptedDialog::OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, &ScriptedDialog::OnBnClickedCancel)
END_MESSAGE_MAP()

// Paints as the application's dialog does while minimised: background, then the icon centred.
class IconPaintDialog : public ScriptedDialog {
public:
    using ScriptedDialog::ScriptedDialog;
    int paints = 0;

protected:
    // The base class OnPaint is never called, so whatever appears in the window comes from this
    // handler. The paint test relies on that when it looks for bare background in the place of a
    // button.
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        // The background has to be erased before the icon is drawn, or it would cover the icon.
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect rect;
        GetClientRect(&rect);
        // The 1 added before halving rounds an odd remainder up: a client width of 401 with a 32
        // pixel icon leaves 369, and (369 + 1) / 2 gives 185.
        const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, AfxGetApp()->LoadIcon(kIcon));
        // Counted after the drawing, so a script that sees a count above zero knows that one whole
        // paint has been issued.
        ++paints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IconPaintDialog, ScriptedDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void Press(GtkWidget* window, guint keyval, guint state = 0) {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    // Without it, each key press would take away a reference that belongs to the widget. The
    // widget must be realized by now, since an unrealized one has no GDK window.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // The first key that produces the symbol is taken. If the keymap has none, the hardware code
    // stays 0 and the event carries the symbol alone.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                          &count) &&
        count) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // Dispatches the event at once instead of queueing it, so the handlers have run when Press
    // returns and a test can check their effect on its next line.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// The window's single child is the container that holds the controls. Only the list itself is
// freed: the widgets in it still belong to the container, so the returned pointers are good only
// while the dialog's window exists.
std::vector<GtkWidget*> Controls(GtkWidget* window) {
    std::vector<GtkWidget*> controls;
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
    for (GList* item = children; item; item = item->next)
        controls.push_back(GTK_WIDGET(item->data));
    g_list_free(children);
    return controls;  // template order: Run, Exit, the instruction text
}

std::string ButtonText(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

// The dialog base units, measured here the way Windows measures them.
struct BaseUnits {
    int x, y;
};
BaseUnits MeasureBaseUnits(const char* family, int pixels) {
    PangoContext* context = gdk_pango_context_get();
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    // An absolute size is in device units, not points, so the screen's resolution does not scale
    // it again. Pango counts in 1024ths: 12 pixels are passed as 12288.
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    // The 52 letters' width over 26 is twice the average width, and adding 1 before halving rounds
    // it to the nearest pixel. A width of 338 gives 13, then 14 / 2 = 7, where the true average is
    // 6.5. The height is the ascent plus the descent, each rounded to pixels before they are
    // added.
    const BaseUnits units{(width / 26 + 1) / 2,
                          PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)) +
                              PANGO_PIXELS(pango_font_metrics_get_descent(metrics))};
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
    return units;
}

// The name of the icon shown beside the box's text, or "" when there is none.
std::string BoxIconName(GtkWidget* box) {
    // The image is a sibling of the message area, not a child of it, so the search starts from the
    // parent that holds both.
    GtkWidget* row =
        gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)));
    std::string name;
    GList* children = gtk_container_get_children(GTK_CONTAINER(row));
    for (GList* item = children; item; item = item->next) {
        // A hidden image does not count, since the user would see no icon.
        if (GTK_IS_IMAGE(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            const gchar* icon = nullptr;
            gtk_image_get_icon_name(GTK_IMAGE(item->data), &icon, nullptr);
            // The name is null for an image that was not set from a named icon, and a std::string
            // must not be assigned from null.
            if (icon) name = icon;
        }
    }
    g_list_free(children);
    return name;
}

class Framework : public ::testing::Test {
protected:
    // gtk_init_check returns false when there is no display, where gtk_init would end the process,
    // so the failure is reported with its reason.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(Framework, BuildsTheDialogFromItsTemplateInDialogUnitsOfAJapaneseGothic) {
    ScriptedDialog dialog([](ScriptedDialog& d) {
        GtkWidget* window = d.Window();
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "端末検査");
        EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
        EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(window)));  // no WS_SYSMENU
        EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(window)));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), nullptr);

        // "MS UI Gothic" is not installed; fontconfig gives the Japanese Gothic in its place.
        GtkWidget* text = Controls(window).at(2);
        // The style context hands out a copy of the font description, which this test frees once
        // the family and size have been read.
        PangoFontDescription* font = nullptr;
        gtk_style_context_get(gtk_widget_get_style_context(text), GTK_STATE_FLAG_NORMAL, "font",
                              &font, nullptr);
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(pango_font_description_get_family(font), "IPAGothic");
        // CSS gives the size in points of the screen's resolution.
        const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
        const double size = pango_font_description_get_size(font) / double(PANGO_SCALE);
        // An absolute size is in pixels already, while a size in points is scaled by the
        // resolution: 9 * 96 / 72 = 12. Adding 0.5 before the cut to int rounds to the nearest
        // pixel.
        const int pixels = pango_font_description_get_size_is_absolute(font)
                               ? int(size + 0.5)
                               : int(size * dpi / 72 + 0.5);
        EXPECT_EQ(pixels, 12);  // 9 points at 96 dpi
        // The expected positions are derived from the font in use, not written down in pixels, so
        // they hold for whatever metrics the installed font has.
        const BaseUnits units = MeasureBaseUnits("IPAGothic", pixels);
        pango_font_description_free(font);

        // Horizontal dialog units are quarters of the base width and vertical ones eighths of the
        // base height. With base units of 6 by 12, a size of 50 by 14 becomes 50 * 6 / 4 = 75 by
        // 14 * 12 / 8 = 21 pixels.
        auto px = [&](int x, int y, int cx, int cy) {
            return GdkRectangle{MulDiv(x, units.x, 4), MulDiv(y, units.y, 8),
                                MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8)};
        };
        auto expectAt = [](GtkWidget* widget, GdkRectangle want) {
            GtkAllocation got;
            gtk_widget_get_allocation(widget, &got);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
        };
        // The container and the window must both have exactly the template's 320 by 200 units, so
        // no margin or decoration is counted in the client area.
        expectAt(gtk_bin_get_child(GTK_BIN(window)), px(0, 0, 320, 200));
        EXPECT_EQ(gtk_widget_get_allocated_width(window), MulDiv(320, units.x, 4));
        EXPECT_EQ(gtk_widget_get_allocated_height(window), MulDiv(200, units.y, 8));
        const auto controls = Controls(window);
        ASSERT_EQ(controls.size(), 3u);
        EXPECT_EQ(ButtonText(controls[0]), "実行");
        EXPECT_EQ(ButtonText(controls[1]), "終了");
        expectAt(controls[0], px(209, 179, 50, 14));
        expectAt(controls[1], px(263, 179, 50, 14));
        expectAt(controls[2], px(7, 7, 300, 31));

        // Run is the default button and has the focus.
        EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), controls[0]);
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), controls[0]);

        // Every glyph is found in a font (no boxes), and the text wraps inside its rectangle
        // without a line that starts with 、 or 。.
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(text));
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
        EXPECT_GE(pango_layout_get_line_count(layout), 2);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        EXPECT_LE(width, MulDiv(300, units.x, 4));
        EXPECT_LE(height, MulDiv(31, units.y, 8));
        const char* utf8 = pango_layout_get_text(layout);
        // Both marks take three bytes in UTF-8, so the first three bytes of a line are enough to
        // recognise either of them.
        for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
            const std::string start(utf8 + pango_layout_get_line_readonly(layout, i)->start_index,
                                    3);
            EXPECT_NE(start, "、") << "line " << i;
            EXPECT_NE(start, "。") << "line " << i;
        }

        // The icon: the 32-bit pictures of group 128 up to 48 pixels, offered to the window
        // manager.
        GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window));
        std::vector<int> sizes;
        for (GList* item = icons; item; item = item->next)
            sizes.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(item->data)));
        // Frees the list alone; the pictures remain the window's.
        g_list_free(icons);
        EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48}));
        d.EndDialog(IDCANCEL);
    });
    // The dialog lives on this test's stack while testApp outlives it, so the pointer must be null
    // again once DoModal has returned, as checked below.
    testApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(testApp.m_pMainWnd, nullptr);
}

TEST_F(Framework, DialogKeysRunStayOpenMoveTheFocusAndReachHelp) {
    // The counter belongs to the shared application object and is never reset, so the test
    // compares it with its value at the start.
    const int helpBefore = testApp.helpCommands;
    ScriptedDialog dialog([&](ScriptedDialog& d) {
        GtkWindow* window = GTK_WINDOW(d.Window());
        const auto controls = Controls(d.Window());
        // Run has the focus at first, so both Enter keys press it, and the dialog must survive
        // each of them for the next key to arrive.
        Press(d.Window(), GDK_KEY_Return);
        Press(d.Window(), GDK_KEY_KP_Enter);
        EXPECT_EQ(d.runs, 2);
        Press(d.Window(), GDK_KEY_F1);
        EXPECT_EQ(testApp.helpCommands, helpBefore + 1);
        Press(d.Window(), GDK_KEY_Tab);
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        Press(d.Window(), GDK_KEY_Tab);  // the text is no tab stop: back to Run
        EXPECT_EQ(gtk_window_get_focus(window), controls[0]);
        // Shift+Tab on the first stop wraps round to the last. The focus has gone from Run to
        // Exit, back to Run, and now to Exit again.
        Press(d.Window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        // With the focus on Exit this no longer counts a run, which is why the total stays at 2
        // after DoModal has returned.
        Press(d.Window(), GDK_KEY_Return);  // Enter presses the focused button: Exit
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.runs, 2);
}

TEST_F(Framework, EscapeAndACloseRequestEndTheDialogWithCancel) {
    const std::function<void(GtkWidget*)> enders[] = {
        [](GtkWidget* window) { Press(window, GDK_KEY_Escape); },
        [](GtkWidget* window) { gtk_window_close(GTK_WINDOW(window)); },  // WM_DELETE_WINDOW
    };
    // Each way of closing gets a dialog of its own, because the first one ends the dialog it is
    // tried on.
    for (const auto& end : enders) {
        ScriptedDialog dialog([&](ScriptedDialog& d) { end(d.Window()); });
        testApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Zero shows that neither way of closing went through the default button.
        EXPECT_EQ(dialog.runs, 0);
        EXPECT_EQ(testApp.m_pMainWnd, nullptr);
    }
}

TEST_F(Framework, ADialogThatCannotBeCreatedReturnsMinusOneAndIsNoLongerTheMainWindow) {
    // The script must not run at all here, so it does nothing but report a failure.
    ScriptedDialog dialog([](ScriptedDialog&) { ADD_FAILURE() << "ran"; }, 999);
    testApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    // The pointer has to be cleared on this path too, although no window was ever made.
    EXPECT_EQ(testApp.m_pMainWnd, nullptr);
}

TEST_F(Framework, APaintHandlerThatDrawsByItselfReplacesTheDefaultPaint) {
    IconPaintDialog dialog([](ScriptedDialog& base) {
        auto& d = static_cast<IconPaintDialog&>(base);
        GtkWidget* window = d.Window();
        gtk_widget_queue_draw(window);
        // Waits for the first paint for at most 200 turns with a 5 ms sleep in each, about a
        // second of sleeping. The iteration does not block, so the limit holds even when no event
        // arrives.
        for (int i = 0; i < 200 && d.paints == 0; ++i) gtk_main_iteration_do(FALSE), g_usleep(5000);
        while (gtk_events_pending()) gtk_main_iteration();
        // Has the display server finish the drawing requests sent so far, so that the pixels read
        // next include them.
        gdk_display_sync(gtk_widget_get_display(window));
        ASSERT_GT(d.paints, 0);
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        GdkPixbuf* picture =
            gdk_pixbuf_get_from_window(gtk_widget_get_window(window), 0, 0, width, height);
        ASSERT_NE(picture, nullptr);
        // Rows are stepped by the rowstride, which may be larger than the width times the channels
        // because of padding. An alpha channel, if there is one, is left out.
        auto pixel = [&](int x, int y) {
            const guchar* p = gdk_pixbuf_get_pixels(picture) +
                              y * gdk_pixbuf_get_rowstride(picture) +
                              x * gdk_pixbuf_get_n_channels(picture);
            return std::tuple<int, int, int>(p[0], p[1], p[2]);
        };
        // The icon's teal at the centre of the client area; the erased background where the
        // Run button would be, since the default paint did not run.
        const auto [r, g, b] = pixel(width / 2, height / 2 - 12);
        EXPECT_LT(r, 80);
        EXPECT_GT(g, 60);
        EXPECT_GT(b, 70);
        GtkAllocation run;
        // The button has its place in the layout whether or not it was drawn, so its allocation
        // tells where its border would show.
        gtk_widget_get_allocation(Controls(window)[0], &run);
        const auto [br, bg, bb] = pixel(run.x, run.y + run.height / 2);  // the button's border
        const auto [er, eg, eb] = pixel(2, 2);
        // The corner at 2, 2 holds nothing but background, so an equal colour at the button's edge
        // means that no button was painted over it.
        EXPECT_EQ(std::tie(br, bg, bb), std::tie(er, eg, eb));
        g_object_unref(picture);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Framework, LoadIconGivesTheStandardSizeAndSharesTheHandle) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    HICON icon = testApp.LoadIcon(kIcon);
    ASSERT_NE(icon, nullptr);
    // The same handle comes back for a repeated load, so loading the icon again at every paint
    // does not pile up icons.
    EXPECT_EQ(testApp.LoadIcon(kIcon), icon);
    EXPECT_EQ(testApp.LoadIcon(999), nullptr);
}

// The real GTK box: its title, text, icon, button and owner, read from the window, for each
// way of closing it.
TEST_F(Framework, MessageBoxIsAModalGtkBoxOwnedByTheMainWindow) {
    struct Closer {
        const char* name;
        std::function<void(GtkWidget*)> close;
    };
    const Closer closers[] = {
        {"OK button",
         [](GtkWidget* box) {
             gtk_button_clicked(
                 GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK)));
         }},
        {"Enter", [](GtkWidget* box) { Press(box, GDK_KEY_Return); }},
        {"Esc", [](GtkWidget* box) { Press(box, GDK_KEY_Escape); }},
        {"close request", [](GtkWidget* box) { gtk_window_close(GTK_WINDOW(box)); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.name);
        ScriptedDialog dialog([&](ScriptedDialog& d) {
            // The timer gets a bare pointer to this local object. It stays valid because
            // AfxMessageBox does not return until the box is closed, and the callback that closes
            // the box removes the timer.
            struct Seen {
                GtkWidget* owner;
                const Closer* closer;
                bool checked = false;
            } seen{d.Window(), &closer};
            // Has to be started before AfxMessageBox, which blocks in a loop of its own; the timer
            // fires inside that loop.
            g_timeout_add(
                50,
                +[](gpointer data) -> gboolean {
                    auto* s = static_cast<Seen*>(data);
                    GList* windows = gtk_window_list_toplevels();
                    GtkWidget* box = nullptr;
                    for (GList* item = windows; item; item = item->next) {
                        // A box can be among the toplevels before it is on the screen. Waiting
                        // until it is mapped makes sure it has the GDK window that Press needs.
                        if (GTK_IS_MESSAGE_DIALOG(item->data) &&
                            gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
                            box = GTK_WIDGET(item->data);
                        }
                    }
                    g_list_free(windows);
                    if (!box) return G_SOURCE_CONTINUE;
                    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Tallyvane");
                    EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(box))), s->owner);
                    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(box)));
                    gchar* text = nullptr;
                    GtkMessageType type = GTK_MESSAGE_OTHER;
                    g_object_get(box, "text", &text, "message-type", &type, nullptr);
                    EXPECT_STREQ(text, "送信に失敗しました\n再度[実行]を");
                    EXPECT_EQ(type, GTK_MESSAGE_ERROR);
                    EXPECT_EQ(BoxIconName(box), "dialog-error");
                    g_free(text);
                    EXPECT_NE(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK),
                              nullptr);
                    // The callback runs inside AfxMessageBox, so that call cannot return before
                    // this function does. Setting the flag after the closing is therefore still in
                    // time for the check that follows the call.
                    s->closer->close(box);
                    s->checked = true;
                    return G_SOURCE_REMOVE;
                },
                &seen);
            // Every way of closing must give IDOK, Esc and the close request included, since OK is
            // the box's only button.
            EXPECT_EQ(AfxMessageBox(u"送信に失敗しました\n再度[実行]を", MB_OK | MB_ICONERROR, 0),
                      IDOK);
            // Fails if the call returned without the timer ever having seen a box.
            EXPECT_TRUE(seen.checked);
            d.EndDialog(IDCANCEL);
        });
        testApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(Framework, MessageBoxTypeChoosesTheIcon) {
    struct Shown {
        GtkMessageType type = GTK_MESSAGE_OTHER;
        std::string icon;
    };
    for (const auto& [type, expected, icon] :
         {std::tuple{MB_OK | MB_ICONINFORMATION, GTK_MESSAGE_INFO, "dialog-information"},
          std::tuple{MB_OK | MB_ICONERROR, GTK_MESSAGE_ERROR, "dialog-error"}}) {
        // Starts with a type and an icon name that neither case expects, so a box that was never
        // inspected cannot pass.
        Shown shown;
        g_timeout_add(
            50,
            +[](gpointer data) -> gboolean {
                GList* windows = gtk_window_list_toplevels();
                for (GList* item = windows; item; item = item->next) {
                    if (GTK_IS_MESSAGE_DIALOG(item->data) &&
                        gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
                        auto* seen = static_cast<Shown*>(data);
                        g_object_get(item->data, "message-type", &seen->type, nullptr);
                        seen->icon = BoxIconName(GTK_WIDGET(item->data));
                        // No main window: the box stands alone, still titled with the application.
                        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(item->data)), nullptr);
                        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(item->data)), "Tallyvane");
                        gtk_window_close(GTK_WINDOW(item->data));
                        // The list has to be freed here as well, because the return leaves the
                        // loop before the call below it.
                        g_list_free(windows);
                        return G_SOURCE_REMOVE;
                    }
                }
                g_list_free(windows);
                return G_SOURCE_CONTINUE;
            },
            &shown);
        // This test sets no main window, so the box has no owner to stand over. The call returns
        // once the timer has closed the box, and only then is `shown` read.
        EXPECT_EQ(AfxMessageBox(u"端末情報の送信に成功しました\n終了してください", type, 0), IDOK);
        EXPECT_EQ(shown.type, expected);
        EXPECT_EQ(shown.icon, icon);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code, which is nonzero when a test failed.
    return RUN_ALL_TESTS();
}
