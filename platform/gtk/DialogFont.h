// The dialog font: the installed family that stands in for a template's typeface, and the style
// that puts it on a dialog's widgets. Internal to the backend.
#pragma once

#include "Backend.h"

#include <string>

#include <fontconfig/fontconfig.h>

namespace tallyvane::gtk {

// The installed families that stand in for a typeface, for text in a language given as an
// RFC 3066 tag ("ja"), as `config` (the one Pango uses) chooses them.
struct DialogFaces {
    // Fontconfig's choice for the typeface, in which the dialog's units are measured.
    std::string measured;
    // The face the text is drawn in: the choice itself, unless its Latin letters have a fixed
    // width; then, as the template's typeface is proportional, the first proportional face
    // for the language from the same foundry (IPA's P Gothic for its Gothic), or else from any.
    std::string drawn;
};
DialogFaces SubstituteFaces(FcConfig* config, const std::string& typeface, const char* language);

// Puts the dialog font that UseDialogFont set on `window` onto `widget` and its children.
void ApplyDialogStyle(GtkWidget* window, GtkWidget* widget);

}  // namespace tallyvane::gtk
