// The dialog font: the installed family that stands in for a template's typeface, and the style
// that puts it on a dialog's widgets. Internal to the backend.
#pragma once

#include "Backend.h"

#include <string>

namespace tallyvane::gtk {

// The installed family that fontconfig substitutes for a typeface, for text in a language
// given as an RFC 3066 tag ("ja").
std::string SubstituteFamily(const std::string& typeface, const char* language);

// Puts the dialog font that UseDialogFont set on `window` onto `widget` and its children.
void ApplyDialogStyle(GtkWidget* window, GtkWidget* widget);

}  // namespace tallyvane::gtk
