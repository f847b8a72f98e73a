// The dialog framework in process, on dialog templates and an icon of the test's own, with a
// test application object. Keys are delivered as GDK events to the dialog's window.
#include <minwindef.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>

#include <AfxResources.h>
#include <afxdialogex.h>
#include <afxwin.h>

#include "ScriptedDialog.h"

namespace {

using namespace tallyvane::resources;
using tallyvane::testing::Deadline;
using tallyvane::testing::MappedMessageBox;
using tallyvane::testing::Press;

constexpr UINT kTemplate = 301;       // 9 points
constexpr UINT kLargeTemplate = 302;  // the same dialog at 12 points
constexpr UINT kIcon = 401;

// A typical dialog: Run (the default button), Exit, and a Japanese text that a wrap by width
// alone would break right before its 、 (23 full-width characters fit on a line).
constexpr DialogItem kItems[] = {
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 90, 79, 50, 14, IDOK, u"button",
     u"実行"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 143, 79, 50, 14, IDCANCEL, u"button",
     u"終了"},
    {WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0, 7, 7, 186, 40, IDC_STATIC, u"static",
     u"この画面は枠組みの試験のためだけに用意したもの、その説明の文は枠の幅で折り返されます。"},
};

constexpr DialogTemplate Dialog(UINT id, WORD points) {
    return {id,
            LANG_JAPANESE_JAPAN,
            WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
            WS_EX_APPWINDOW,
            0,
            0,
            200,
            100,
            u"枠組み試験",
            points,
            0,
            false,
            DEFAULT_CHARSET,
            u"MS UI Gothic",
            kItems};
}

constexpr DialogTemplate kDialogs[] = {Dialog(kTemplate, 9), Dialog(kLargeTemplate, 12)};

// The icon's one colour, opaque, so that a screenshot can find it exactly.
constexpr std::uint8_t kIconRed = 0x1B, kIconGreen = 0x8A, kIconBlue = 0x94;

void Put16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void Put32(std::vector<unsigned char>& out, unsigned value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An .ico file of square 32-bit pictures in one colour: a directory, then for each picture a
// BITMAPINFOHEADER, the BGRA rows and the AND mask.
std::vector<unsigned char> OneColourIco(std::initializer_list<unsigned> sizes) {
    std::vector<unsigned char> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, static_cast<unsigned>(sizes.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
    for (const unsigned size : sizes) {
        const unsigned bytes = 40 + size * size * 4 + (size + 31) / 32 * 4 * size;
        ico.push_back(static_cast<unsigned char>(size));
        ico.push_back(static_cast<unsigned char>(size));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        Put16(ico, 1);   // planes
        Put16(ico, 32);  // bits per pixel
        Put32(ico, bytes);
        Put32(ico, offset);
        offset += bytes;
    }
    for (const unsigned size : sizes) {
        for (const unsigned field : {40u, size, 2 * size}) Put32(ico, field);
        Put16(ico, 1);
        Put16(ico, 32);
        for (int i = 0; i < 6; ++i) Put32(ico, 0);  // no compression, sizes and colours unset
        for (unsigned i = 0; i < size * size; ++i) {
            ico.insert(ico.end(), {kIconBlue, kIconGreen, kIconRed, 0xFF});
        }
        ico.insert(ico.end(), std::size_t{(size + 31) / 32} * 4 * size, 0);  // AND mask
    }
    return ico;
}

// 64 pixels is larger than a window icon may be: the framework leaves it out.
const std::vector<unsigned char> kIco = OneColourIco({16, 24, 32, 48, 64});
const IconGroup kIcons[] = {{kIcon, LANG_JAPANESE_JAPAN, kIco}};
const ResourceTable kResources = {kDialogs, kIcons, nullptr};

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

TestApp theApp;

// The test's dialog, with the test's icon; Run is counted, the script runs once the window is
// mapped.
class TestDialog : public tallyvane::testing::ScriptedDialog {
public:
    explicit TestDialog(Script script, UINT id = kTemplate)
        : ScriptedDialog(id, std::move(script)) {}

protected:
    BOOL OnInitDialog() override {
        ScriptedDialog::OnInitDialog();
        HICON icon = AfxGetApp()->LoadIcon(kIcon);
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        return TRUE;
    }
};
using tallyvane::testing::ScriptedDialog;

// Paints as the application's dialog does while minimised: background, then the icon centred.
class IconPaintDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int paints = 0;

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, AfxGetApp()->LoadIcon(kIcon));
        ++paints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IconPaintDialog, TestDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

std::string ButtonText(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

// The name of the icon shown beside the box's text, or "" when there is none.
std::string BoxIconName(GtkWidget* box) {
    GtkWidget* icon = tallyvane::testing::BoxIcon(box);
    const gchar* name = nullptr;
    if (icon) gtk_image_get_icon_name(GTK_IMAGE(icon), &name, nullptr);
    return name ? name : "";
}

class Framework : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
        RegisterModuleResources(kResources);
    }
};

// Rectangles in pixels for IPAGothic, the Japanese Gothic that fontconfig gives for "MS UI
// Gothic", in which the dialog's units are measured (its text is drawn in IPAPGothic, the same
// Gothic with proportional Latin letters). Its Latin letters are half a square wide, so the
// base units are: at 12 pixels (9 points at 96 dpi) 6 x 13, at 16 pixels (12 points) 8 x 17. Dialog
// units are a quarter of the first and an eighth of the second, rounded half away from zero.
struct Layout {
    UINT id;
    int pixels;
    GdkRectangle client, run, exit, text;
};
constexpr Layout kLayouts[] = {
    {kTemplate, 12, {0, 0, 300, 163}, {135, 128, 75, 23}, {215, 128, 75, 23}, {11, 11, 279, 65}},
    {kLargeTemplate,
     16,
     {0, 0, 400, 213},
     {180, 168, 100, 30},
     {286, 168, 100, 30},
     {14, 15, 372, 85}},
};

void ExpectAt(GtkWidget* widget, const GdkRectangle& want, const char* what) {
    GtkAllocation got;
    gtk_widget_get_allocation(widget, &got);
    EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height),
              std::tie(want.x, want.y, want.width, want.height))
        << what;
}

TEST_F(Framework, BuildsTheDialogFromItsTemplateInDialogUnitsOfAJapaneseGothic) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.pixels);
        TestDialog dialog(
            [&](ScriptedDialog& d) {
                GtkWidget* window = d.Window();
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "枠組み試験");
                EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
                EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(window)));  // no WS_SYSMENU
                EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(window)));
                EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), nullptr);

                // "MS UI Gothic" is not installed; fontconfig gives the Japanese Gothic in its
                // place, drawn in its proportional face as "MS UI Gothic" is proportional, at
                // the template's size in pixels of a 96 dpi screen.
                const auto controls = d.Controls();
                ASSERT_EQ(controls.size(), 3u);
                GtkWidget* text = controls[2];
                PangoFontDescription* font = nullptr;
                gtk_style_context_get(gtk_widget_get_style_context(text), GTK_STATE_FLAG_NORMAL,
                                      "font", &font, nullptr);
                ASSERT_NE(font, nullptr);
                EXPECT_STREQ(pango_font_description_get_family(font), "IPAPGothic");
                PangoLayout* letter = gtk_widget_create_pango_layout(text, "i");
                int narrow = 0, wide = 0;
                pango_layout_get_pixel_size(letter, &narrow, nullptr);
                pango_layout_set_text(letter, "W", -1);
                pango_layout_get_pixel_size(letter, &wide, nullptr);
                g_object_unref(letter);
                EXPECT_LT(narrow, wide) << "Latin letters of one width";
                // CSS gives the size in points of the screen's resolution.
                const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
                const double size = pango_font_description_get_size(font) / double(PANGO_SCALE);
                const double pixels =
                    pango_font_description_get_size_is_absolute(font) ? size : size * dpi / 72;
                EXPECT_NEAR(pixels, layout.pixels, 0.01);
                pango_font_description_free(font);

                ExpectAt(gtk_bin_get_child(GTK_BIN(window)), layout.client, "client area");
                EXPECT_EQ(gtk_widget_get_allocated_width(window), layout.client.width);
                EXPECT_EQ(gtk_widget_get_allocated_height(window), layout.client.height);
                EXPECT_EQ(ButtonText(controls[0]), "実行");
                EXPECT_EQ(ButtonText(controls[1]), "終了");
                ExpectAt(controls[0], layout.run, "Run");
                ExpectAt(controls[1], layout.exit, "Exit");
                ExpectAt(controls[2], layout.text, "text");

                // Run is the default button and has the focus.
                EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), controls[0]);
                EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), controls[0]);

                // Every glyph is found in a font (no boxes), and the text wraps inside its
                // rectangle without a line that starts with 、 or 。.
                PangoLayout* lines = gtk_label_get_layout(GTK_LABEL(text));
                EXPECT_EQ(pango_layout_get_unknown_glyphs_count(lines), 0);
                EXPECT_GE(pango_layout_get_line_count(lines), 2);
                int width = 0, height = 0;
                pango_layout_get_pixel_size(lines, &width, &height);
                EXPECT_LE(width, layout.text.width);
                EXPECT_LE(height, layout.text.height);
                const char* utf8 = pango_layout_get_text(lines);
                for (int i = 0; i < pango_layout_get_line_count(lines); ++i) {
                    const std::string start(
                        utf8 + pango_layout_get_line_readonly(lines, i)->start_index, 3);
                    EXPECT_NE(start, "、") << "line " << i;
                    EXPECT_NE(start, "。") << "line " << i;
                }

                // The icon: the 32-bit pictures of the group up to 48 pixels, offered to the
                // window manager.
                GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window));
                std::vector<int> sizes;
                for (GList* item = icons; item; item = item->next)
                    sizes.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(item->data)));
                g_list_free(icons);
                EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48}));
                d.EndDialog(IDCANCEL);
            },
            layout.id);
        theApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    }
}

TEST_F(Framework, DialogKeysRunStayOpenMoveTheFocusAndReachHelp) {
    const int helpBefore = theApp.helpCommands;
    TestDialog dialog([&](ScriptedDialog& d) {
        GtkWindow* window = GTK_WINDOW(d.Window());
        const auto controls = d.Controls();
        Press(d.Window(), GDK_KEY_Return);
        Press(d.Window(), GDK_KEY_KP_Enter);
        EXPECT_EQ(d.runs, 2);
        Press(d.Window(), GDK_KEY_F1);
        EXPECT_EQ(theApp.helpCommands, helpBefore + 1);
        Press(d.Window(), GDK_KEY_Tab);
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        Press(d.Window(), GDK_KEY_Tab);  // the text is no tab stop: back to Run
        EXPECT_EQ(gtk_window_get_focus(window), controls[0]);
        Press(d.Window(), GDK_KEY_Right);  // Run and Exit are one group
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        Press(d.Window(), GDK_KEY_Right);  // wrapping within it
        EXPECT_EQ(gtk_window_get_focus(window), controls[0]);
        Press(d.Window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        Press(d.Window(), GDK_KEY_Left);
        EXPECT_EQ(gtk_window_get_focus(window), controls[0]);
        Press(d.Window(), GDK_KEY_Down);
        EXPECT_EQ(gtk_window_get_focus(window), controls[1]);
        Press(d.Window(), GDK_KEY_Return);  // Enter presses the focused button: Exit
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.runs, 2);
}

// Drawn as the default button: GTK's state, and the style class that the look hangs on.
bool DrawnAsDefault(GtkWidget* button) {
    return gtk_widget_has_default(button) &&
           gtk_style_context_has_class(gtk_widget_get_style_context(button),
                                       GTK_STYLE_CLASS_DEFAULT);
}

// The colour on the screen of a button's frame, halfway down its left edge, once the window has
// drawn what changed.
std::tuple<int, int, int> FrameColour(GtkWidget* window, GtkWidget* button) {
    const gint64 until = g_get_monotonic_time() + 300 * G_TIME_SPAN_MILLISECOND;
    while (g_get_monotonic_time() < until) {
        while (gtk_events_pending()) gtk_main_iteration();
        g_usleep(10000);
    }
    gdk_display_sync(gtk_widget_get_display(window));
    GtkAllocation at;
    gtk_widget_get_allocation(button, &at);
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(gtk_widget_get_window(window), at.x, at.y + at.height / 2, 1, 1);
    if (!picture) return {-1, -1, -1};
    const guchar* p = gdk_pixbuf_get_pixels(picture);
    const std::tuple<int, int, int> colour(p[0], p[1], p[2]);
    g_object_unref(picture);
    return colour;
}

// As Windows draws a dialog's default push button: the template's from the start, then the push
// button that has the focus, and the template's again when no push button has it.
TEST_F(Framework, TheDefaultButtonIsDrawnAsDefaultFromTheStartAndFollowsTheFocus) {
    TestDialog dialog([](ScriptedDialog& d) {
        const auto controls = d.Controls();
        GtkWidget* run = controls[0];
        GtkWidget* exit = controls[1];
        EXPECT_TRUE(DrawnAsDefault(run));
        EXPECT_FALSE(DrawnAsDefault(exit));
        const auto defaultFrame = FrameColour(d.Window(), run);
        const auto plainFrame = FrameColour(d.Window(), exit);
        EXPECT_NE(defaultFrame, plainFrame) << "Run looks like Exit before any key";

        struct Step {
            const char* what;
            guint key;
            guint state;
            GtkWidget* drawnAsDefault;
            GtkWidget* plain;
        };
        const Step steps[] = {
            {"Tab to Exit", GDK_KEY_Tab, 0, exit, run},
            {"Shift+Tab back to Run", GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, run, exit},
            {"Right to Exit", GDK_KEY_Right, 0, exit, run},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            Press(d.Window(), step.key, step.state);
            EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d.Window())), step.drawnAsDefault);
            EXPECT_TRUE(DrawnAsDefault(step.drawnAsDefault));
            EXPECT_FALSE(DrawnAsDefault(step.plain));
            EXPECT_EQ(FrameColour(d.Window(), step.drawnAsDefault), defaultFrame);
            EXPECT_EQ(FrameColour(d.Window(), step.plain), plainFrame);
        }

        // The focus on no push button: the template's default again.
        gtk_window_set_focus(GTK_WINDOW(d.Window()), nullptr);
        EXPECT_TRUE(DrawnAsDefault(run));
        EXPECT_FALSE(DrawnAsDefault(exit));
        EXPECT_EQ(FrameColour(d.Window(), run), defaultFrame);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Framework, EscapeAndACloseRequestEndTheDialogWithCancel) {
    const std::function<void(GtkWidget*)> enders[] = {
        [](GtkWidget* window) { Press(window, GDK_KEY_Escape); },
        [](GtkWidget* window) { gtk_window_close(GTK_WINDOW(window)); },  // WM_DELETE_WINDOW
    };
    for (const auto& end : enders) {
        TestDialog dialog([&](ScriptedDialog& d) { end(d.Window()); });
        theApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.runs, 0);
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    }
}

TEST_F(Framework, ADialogThatCannotBeCreatedReturnsMinusOneAndIsNoLongerTheMainWindow) {
    TestDialog dialog([](ScriptedDialog&) { ADD_FAILURE() << "ran"; }, 999);
    theApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(Framework, APaintHandlerThatDrawsByItselfReplacesTheDefaultPaint) {
    IconPaintDialog dialog([](ScriptedDialog& base) {
        auto& d = static_cast<IconPaintDialog&>(base);
        GtkWidget* window = d.Window();
        gtk_widget_queue_draw(window);
        for (int i = 0; i < 200 && d.paints == 0; ++i) gtk_main_iteration_do(FALSE), g_usleep(5000);
        while (gtk_events_pending()) gtk_main_iteration();
        gdk_display_sync(gtk_widget_get_display(window));
        ASSERT_GT(d.paints, 0);
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        GdkPixbuf* picture =
            gdk_pixbuf_get_from_window(gtk_widget_get_window(window), 0, 0, width, height);
        ASSERT_NE(picture, nullptr);
        auto pixel = [&](int x, int y) {
            const guchar* p = gdk_pixbuf_get_pixels(picture) +
                              std::ptrdiff_t{y} * gdk_pixbuf_get_rowstride(picture) +
                              std::ptrdiff_t{x} * gdk_pixbuf_get_n_channels(picture);
            return std::tuple<int, int, int>(p[0], p[1], p[2]);
        };
        // The icon's colour at the centre of the client area; the erased background where the
        // Run button would be, since the default paint did not run.
        const std::tuple<int, int, int> iconColour(kIconRed, kIconGreen, kIconBlue);
        EXPECT_EQ(pixel(width / 2, height / 2), iconColour);
        GtkAllocation run;
        gtk_widget_get_allocation(d.Controls()[0], &run);
        const auto [br, bg, bb] = pixel(run.x, run.y + run.height / 2);  // the button's border
        const auto [er, eg, eb] = pixel(2, 2);
        EXPECT_EQ(std::tie(br, bg, bb), std::tie(er, eg, eb));
        g_object_unref(picture);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Framework, LoadIconGivesTheStandardSizeAndSharesTheHandle) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    HICON icon = theApp.LoadIcon(kIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(theApp.LoadIcon(kIcon), icon);
    EXPECT_EQ(theApp.LoadIcon(999), nullptr);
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
        TestDialog dialog([&](ScriptedDialog& d) {
            struct Seen {
                GtkWidget* owner;
                const Closer* closer;
                bool checked = false;
            } seen{d.Window(), &closer};
            g_timeout_add(
                50,
                +[](gpointer data) -> gboolean {
                    auto* s = static_cast<Seen*>(data);
                    GtkWidget* box = MappedMessageBox();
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
                    s->closer->close(box);
                    s->checked = true;
                    return G_SOURCE_REMOVE;
                },
                &seen);
            EXPECT_EQ(AfxMessageBox(u"送信に失敗しました\n再度[実行]を", MB_OK | MB_ICONERROR, 0),
                      IDOK);
            EXPECT_TRUE(seen.checked);
            d.EndDialog(IDCANCEL);
        });
        theApp.m_pMainWnd = &dialog;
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
        Shown shown;
        std::function<void(GtkWidget*)> check = [&shown](GtkWidget* box) {
            g_object_get(box, "message-type", &shown.type, nullptr);
            shown.icon = BoxIconName(box);
            // No main window: the box stands alone, still titled with the application.
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), nullptr);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Tallyvane");
        };
        const Deadline deadline;
        const tallyvane::testing::BoxWatch watch(check);
        EXPECT_EQ(AfxMessageBox(u"端末情報の送信に成功しました\n終了してください", type, 0), IDOK);
        EXPECT_EQ(shown.type, expected);
        EXPECT_EQ(shown.icon, icon);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
