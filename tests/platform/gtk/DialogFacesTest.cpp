// Which installed faces stand in for a template's typeface: the machine's font rules, with only
// some of its fonts in each case. The dialog's units are measured in fontconfig's choice; its
// text is drawn in a proportional face when the choice has Latin letters of one width.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DialogFont.h"

namespace {

using tallyvane::gtk::DialogFaces;
using tallyvane::gtk::SubstituteFaces;

struct FcConfigDestroyer {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDestroyer>;

// A file of an installed family, as the machine's configuration lists it; "" when none.
std::string FileOf(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::string file;
    FcChar8* path = nullptr;
    if (fonts && fonts->nfont > 0 &&
        FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return file;
}

// The machine's rules (aliases, language preferences) with these families' files as the only
// fonts: the configuration's own font folders are never scanned.
FcConfigPtr ConfigWith(const std::vector<std::string>& families) {
    FcConfigPtr config(FcConfigCreate());
    EXPECT_TRUE(FcConfigParseAndLoad(config.get(), nullptr, FcTrue));
    for (const std::string& family : families) {
        const std::string file = FileOf(family);
        EXPECT_FALSE(file.empty()) << family << " is not installed (scripts/install-deps)";
        EXPECT_TRUE(
            FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(file.c_str())))
            << file;
    }
    return config;
}

struct Case {
    const char* what;
    std::vector<std::string> installed;
    const char* typeface;
    const char* language;
    DialogFaces expected;
};

TEST(DialogFaces, AChoiceWithFixedWidthLatinIsDrawnInAProportionalFaceOfTheSameFoundryOrAnother) {
    const Case cases[] = {
        {"IPA's Gothic, its proportional face and Noto: the same foundry's face",
         {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"},
         "MS UI Gothic",
         "ja",
         {"IPAGothic", "IPAPGothic"}},
        {"IPA's Gothic without its proportional face: another foundry's",
         {"IPAGothic", "Noto Sans CJK JP"},
         "MS UI Gothic",
         "ja",
         {"IPAGothic", "Noto Sans CJK JP"}},
        {"no proportional Japanese face: the choice itself",
         {"IPAGothic", "DejaVu Sans"},
         "MS UI Gothic",
         "ja",
         {"IPAGothic", "IPAGothic"}},
        {"a proportional choice stays",
         {"Noto Sans CJK JP"},
         "MS UI Gothic",
         "ja",
         {"Noto Sans CJK JP", "Noto Sans CJK JP"}},
        {"an English dialog",
         {"DejaVu Sans", "DejaVu Sans Mono"},
         "MS Shell Dlg",
         "en",
         {"DejaVu Sans", "DejaVu Sans"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FcConfigPtr config = ConfigWith(c.installed);
        const DialogFaces faces = SubstituteFaces(config.get(), c.typeface, c.language);
        EXPECT_EQ(faces.measured, c.expected.measured);
        EXPECT_EQ(faces.drawn, c.expected.drawn);
    }
}

}  // namespace
