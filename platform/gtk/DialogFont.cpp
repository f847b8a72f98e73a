#include "Backend.h"

#include "DialogFont.h"

#include <cmath>
#include <memory>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <stringapiset.h>

namespace tallyvane::gtk {

namespace {

const char* LanguageTag(WORD language) {
    switch (language & 0x3FF) {
        case 0x11:
            return "ja";
        default:
            return "en";
    }
}

struct FcPatternDestroyer {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDestroyer>;
struct FcFontSetDestroyer {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDestroyer>;

std::string StringOf(const FcPattern* font, const char* object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(font, object, 0, &value) == FcResultMatch
               ? reinterpret_cast<const char*>(value)
               : std::string();
}

// Latin letters of one width: a monospaced face, or a CJK face whose Latin letters are all half
// a square ("dual" spacing, as IPAGothic has).
bool HasFixedWidthLatin(const FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch &&
           spacing != FC_PROPORTIONAL;
}

bool Covers(const FcPattern* font, const char* language) {
    FcLangSet* languages = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
           FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

// The proportional face for `language` that comes first in fontconfig's order, preferring one
// from `foundry`; "" when there is none.
std::string ProportionalFace(FcConfig* config, FcPattern* pattern, const std::string& foundry,
                             const char* language) {
    // Untrimmed: a face that adds no characters to the first choice is still listed.
    FcResult result = FcResultNoMatch;
    const FcFontSetPtr sorted(FcFontSort(config, pattern, FcFalse, nullptr, &result));
    if (!sorted) return {};
    std::string other;
    for (int i = 0; i < sorted->nfont; ++i) {
        const FcPattern* font = sorted->fonts[i];
        if (HasFixedWidthLatin(font) || !Covers(font, language)) continue;
        if (!foundry.empty() && StringOf(font, FC_FOUNDRY) == foundry)
            return StringOf(font, FC_FAMILY);
        if (other.empty()) other = StringOf(font, FC_FAMILY);
    }
    return other;
}

}  // namespace

DialogFaces SubstituteFaces(FcConfig* config, const std::string& typeface, const char* language) {
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(typeface.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr match(FcFontMatch(config, pattern.get(), &result));
    const std::string family = match ? StringOf(match.get(), FC_FAMILY) : std::string();
    DialogFaces faces{family.empty() ? typeface : family, family.empty() ? typeface : family};
    if (match && HasFixedWidthLatin(match.get())) {
        const std::string proportional =
            ProportionalFace(config, pattern.get(), StringOf(match.get(), FC_FOUNDRY), language);
        if (!proportional.empty()) faces.drawn = proportional;
    }
    return faces;
}

namespace {

void ApplyCss(GtkWidget* widget, GtkStyleProvider* provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), provider,
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                ApplyCss(child, static_cast<GtkStyleProvider*>(data));
            },
            provider);
    }
}

constexpr const char* kStyle = "tv-dialog-style";

// Pango reads the font configuration on a thread of its own; asking its font map for the
// configuration waits for that thread rather than reading the configuration a second time.
FcConfig* PangoFontConfig() {
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    return PANGO_IS_FC_FONT_MAP(fontMap) ? pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(fontMap))
                                         : nullptr;
}

}  // namespace

void ApplyDialogStyle(GtkWidget* window, GtkWidget* widget) {
    if (auto* style = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(window), kStyle))) {
        ApplyCss(widget, style);
    }
}

std::optional<afx::FontMeasure> GtkPort::UseDialogFont(HWND window,
                                                       const afx::FontRequest& request) {
    // The typeface is not installed on Linux; fontconfig names the closest installed font for
    // the dialog's language (a Japanese Gothic for "MS UI Gothic"). The dialog's units are
    // measured in that choice, whose half-square Latin letters keep the template at the size it
    // was laid out for; the text is drawn in its proportional face, as the typeface is.
    const DialogFaces faces = SubstituteFaces(
        PangoFontConfig(), tallyvane::ToUtf8(request.typeface), LanguageTag(request.language));
    const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    const int pixelSize = MulDiv(request.pointSize ? request.pointSize : 9,
                                 dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96, 72);

    GObjectPtr<PangoContext> context(gdk_pango_context_get());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, faces.measured.c_str());
    pango_font_description_set_absolute_size(description, pixelSize * PANGO_SCALE);
    if (request.weight)
        pango_font_description_set_weight(description, static_cast<PangoWeight>(request.weight));
    if (request.italic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);

    // The 52 Latin letters' width, of which the framework takes Windows' average width.
    GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    afx::FontMeasure measure{};
    pango_layout_get_pixel_size(layout.get(), &measure.alphabetWidth, nullptr);

    // Height: the font's ascent plus descent (Windows' tmHeight).
    PangoFontMetrics* metrics = pango_context_get_metrics(context.get(), description, nullptr);
    measure.height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics)) +
                     PANGO_PIXELS(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);

    // The dialog font for every widget of the dialog; buttons as tight as the template makes
    // them. Kept on the window for the controls put into it.
    auto* provider = gtk_css_provider_new();
    const std::string css = "* { font-family: \"" + faces.drawn +
                            "\"; font-size: " + std::to_string(pixelSize) +
                            "px; }\n"
                            "button { min-height: 0; min-width: 0; padding: 0 4px; }\n";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    GtkWidget* widget = WidgetOf(window);
    g_object_set_data_full(G_OBJECT(widget), kStyle, provider, g_object_unref);
    ApplyDialogStyle(widget, widget);
    return measure;
}

}  // namespace tallyvane::gtk
