// The dialog on a machine whose only Japanese font is Noto CJK: this program runs with a
// fontconfig configuration that lists the Noto CJK directory and nothing else. Every character
// of the dialog has a glyph, drawn in Noto Sans CJK JP, and the dialog is as large as that
// font's dialog base units make template 102.
#include <minwindef.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include <afxdialogex.h>

#include "ScriptedDialog.h"

namespace {

using tallyvane::testing::ScriptedDialog;

constexpr UINT kTemplate = 102;
constexpr const char* kNoto = "Noto Sans CJK JP";

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(u"Tallyvane") {}
};
TestApp theApp;

// The text layouts of the dialog's controls in template order: Run, Exit, the instruction.
std::vector<PangoLayout*> ControlLayouts(const ScriptedDialog& dialog) {
    std::vector<PangoLayout*> layouts;
    for (GtkWidget* control : dialog.Controls()) {
        GtkWidget* label = GTK_IS_BUTTON(control) ? gtk_bin_get_child(GTK_BIN(control)) : control;
        if (GTK_IS_LABEL(label)) layouts.push_back(gtk_label_get_layout(GTK_LABEL(label)));
    }
    return layouts;
}

// The families of the fonts that actually draw a layout's text.
std::set<std::string> FamiliesUsed(PangoLayout* layout) {
    std::set<std::string> families;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
        if (!run) continue;
        PangoFontDescription* font = pango_font_describe(run->item->analysis.font);
        families.insert(pango_font_description_get_family(font));
        pango_font_description_free(font);
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return families;
}

// Dialog base units as Windows measures them: half the average width of the 52 Latin letters,
// rounded, and the font's height.
struct BaseUnits {
    int x, y;
};
BaseUnits Measure(const char* family, int pixels) {
    PangoContext* context = gdk_pango_context_get();
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    const BaseUnits units{(width / 26 + 1) / 2,
                          PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)) +
                              PANGO_PIXELS(pango_font_metrics_get_descent(metrics))};
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
    return units;
}

TEST(NotoCjkOnly, TheDialogIsDrawnInNotoWithoutMissingGlyphsAtItsDialogUnits) {
    ASSERT_NE(std::getenv("FONTCONFIG_FILE"), nullptr) << "runs with its own font configuration";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    bool checked = false;
    ScriptedDialog dialog(kTemplate, [&](ScriptedDialog& d) {
        checked = true;
        d.EndDialog(IDCANCEL);
        GtkWidget* window = d.Window();
        const auto layouts = ControlLayouts(d);
        ASSERT_EQ(layouts.size(), 3u);
        for (PangoLayout* layout : layouts) {
            const char* text = pango_layout_get_text(layout);
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << text;
            EXPECT_EQ(FamiliesUsed(layout), std::set<std::string>{kNoto}) << text;
        }

        // The dialog font's size is 9 points at the screen's resolution.
        const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
        const int pixels = MulDiv(9, dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96, 72);
        const BaseUnits units = Measure(kNoto, pixels);
        EXPECT_EQ(gtk_widget_get_allocated_width(window), MulDiv(320, units.x, 4));
        EXPECT_EQ(gtk_widget_get_allocated_height(window), MulDiv(200, units.y, 8));

        // The instruction still fits its rectangle (300 x 31 dialog units) in the taller font.
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layouts[2], &width, &height);
        EXPECT_LE(width, MulDiv(300, units.x, 4));
        EXPECT_LE(height, MulDiv(31, units.y, 8));
        std::printf("Noto Sans CJK JP at %d px: base units %d x %d, dialog %d x %d px\n", pixels,
                    units.x, units.y, gtk_widget_get_allocated_width(window),
                    gtk_widget_get_allocated_height(window));
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked) << "the dialog was not shown";
}

}  // namespace
