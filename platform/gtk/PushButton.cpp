#include "Backend.h"

#include "PushButton.h"

#include <gtk/gtk-a11y.h>

namespace {

// GtkButtonAccessible's own action, which clicks the button at once.
gboolean (*g_clickNow)(AtkAction* action, gint index) = nullptr;

struct PostedAction {
    tallyvane::gtk::GObjectPtr<AtkObject> accessible;
    gint index;
};

gboolean RunPostedAction(gpointer data) {
    auto* posted = static_cast<PostedAction*>(data);
    // The button may be gone by now: the accessible then has no widget and does nothing.
    g_clickNow(ATK_ACTION(posted->accessible.get()), posted->index);
    return G_SOURCE_REMOVE;
}

gboolean PostAction(AtkAction* action, gint index) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
    if (!widget || index < 0 || index >= atk_action_get_n_actions(action) ||
        !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget)) {
        return FALSE;
    }
    auto* posted = new PostedAction{
        tallyvane::gtk::GObjectPtr<AtkObject>(ATK_OBJECT(g_object_ref(action))), index};
    g_idle_add_full(G_PRIORITY_DEFAULT, RunPostedAction, posted,
                    [](gpointer data) { delete static_cast<PostedAction*>(data); });
    return TRUE;
}

void InitAction(gpointer iface, gpointer) {
    // The interface starts as a copy of the parent's: keep its click for the posted run.
    auto* action = static_cast<AtkActionIface*>(iface);
    g_clickNow = action->do_action;
    action->do_action = PostAction;
}

GType PushButtonAccessibleType() {
    static const GType type = [] {
        const GType accessible = g_type_register_static_simple(
            GTK_TYPE_BUTTON_ACCESSIBLE, "TvPushButtonAccessible", sizeof(GtkButtonAccessibleClass),
            nullptr, sizeof(GtkButtonAccessible), nullptr, static_cast<GTypeFlags>(0));
        const GInterfaceInfo action{InitAction, nullptr, nullptr};
        g_type_add_interface_static(accessible, ATK_TYPE_ACTION, &action);
        return accessible;
    }();
    return type;
}

GType PushButtonType() {
    static const GType type = g_type_register_static_simple(
        GTK_TYPE_BUTTON, "TvPushButton", sizeof(GtkButtonClass),
        [](gpointer klass, gpointer) {
            gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass),
                                                 PushButtonAccessibleType());
        },
        sizeof(GtkButton), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// The default button's heavier frame, as Windows draws it. GTK gives the default button the
// "default" style class, which GTK's own theme draws no differently from any button.
GtkStyleProvider* DefaultButtonLook() {
    static GtkCssProvider* const look = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "button.default { border-color: @theme_selected_bg_color;"
                                        " box-shadow: inset 0 0 0 1px @theme_selected_bg_color; }",
                                        -1, nullptr);
        return css;
    }();
    return GTK_STYLE_PROVIDER(look);
}

}  // namespace

namespace tallyvane::gtk {

GtkWidget* PushButtonNew(const char* label) {
    GtkWidget* button = GTK_WIDGET(g_object_new(PushButtonType(), "label", label, nullptr));
    gtk_widget_set_can_default(button, TRUE);
    gtk_widget_set_receives_default(button, TRUE);
    gtk_style_context_add_provider(gtk_widget_get_style_context(button), DefaultButtonLook(),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return button;
}

}  // namespace tallyvane::gtk
