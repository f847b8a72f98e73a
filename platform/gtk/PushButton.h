// Push buttons of dialogs. Each may become the default button, as on Windows: the one with
// the focus is drawn as the default, and when the focus is on no push button the dialog's own
// default is (GTK moves the default so between buttons that may take it). A click through the
// accessibility interface (the "click" action a screen reader calls) is posted: it runs from the
// main loop once the action call has returned, as a posted BN_CLICKED would. A handler that runs
// long or opens a modal box then runs outside the accessibility bus's dispatch, which can go on
// answering, about the box too. Clicks by pointer and keys are delivered at once, as GTK emits
// them.
#pragma once

#include <gtk/gtk.h>

namespace tallyvane::gtk {

GtkWidget* PushButtonNew(const char* label);

}  // namespace tallyvane::gtk
