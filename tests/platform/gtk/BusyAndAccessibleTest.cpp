// The dialog framework in process, on the application's template 102: the buttons' accessible
// click, the dialog's and the message box's accessible roles and names, and the wait pointer. The
// toolkit's accessible objects exist without an accessibility bus; the bus itself is tested with
// the application.
#include <minwindef.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include <afxdialogex.h>
#include <afxwin.h>

#include "ScriptedDialog.h"

namespace {

using tallyvane::testing::BoxWatch;
using tallyvane::testing::Deadline;
using tallyvane::testing::Press;
using tallyvane::testing::ScriptedDialog;

constexpr UINT kTemplate = 102;

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(u"Tallyvane") {}
};
TestApp theApp;

// Lets whatever is due in the main loop run.
void RunPending() {
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {}
}

AtkAction* ActionOf(GtkWidget* widget) { return ATK_ACTION(gtk_widget_get_accessible(widget)); }

bool ShowsWaitPointer(GtkWidget* window) {
    return gdk_window_get_cursor(gtk_widget_get_window(window)) != nullptr;
}

class BusyAndAccessible : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(BusyAndAccessible, TheAccessibleClickIsPostedWhilePointerAndKeysClickAtOnce) {
    ScriptedDialog dialog(kTemplate, [](ScriptedDialog& d) {
        GtkWidget* run = d.Controls()[0];
        AtkObject* accessible = gtk_widget_get_accessible(run);
        EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_PUSH_BUTTON);
        EXPECT_STREQ(atk_object_get_name(accessible), "実行");
        ASSERT_EQ(atk_action_get_n_actions(ActionOf(run)), 1);
        EXPECT_STREQ(atk_action_get_name(ActionOf(run), 0), "click");

        gtk_button_clicked(GTK_BUTTON(run));  // what a pointer click emits
        EXPECT_EQ(d.runs, 1);
        Press(d.Window(), GDK_KEY_Return);
        EXPECT_EQ(d.runs, 2);

        EXPECT_TRUE(atk_action_do_action(ActionOf(run), 0));
        EXPECT_EQ(d.runs, 2) << "the handler ran inside the action call";
        RunPending();
        EXPECT_EQ(d.runs, 3);

        // No such action, or a button that cannot be pressed: refused, and nothing runs later.
        EXPECT_FALSE(atk_action_do_action(ActionOf(run), 1));
        gtk_widget_set_sensitive(run, FALSE);
        EXPECT_FALSE(atk_action_do_action(ActionOf(run), 0));
        RunPending();
        EXPECT_EQ(d.runs, 3);
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(BusyAndAccessible, AnAccessibleClickStillPendingWhenTheDialogEndsDoesNothing) {
    GtkWidget* run = nullptr;
    {
        ScriptedDialog dialog(kTemplate, [&](ScriptedDialog& d) {
            run = d.Controls()[0];
            g_object_add_weak_pointer(G_OBJECT(run), reinterpret_cast<gpointer*>(&run));
            EXPECT_TRUE(atk_action_do_action(ActionOf(run), 0));
            d.EndDialog(IDCANCEL);
        });
        theApp.m_pMainWnd = &dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(dialog.runs, 0);
    }
    // The posted click must not keep the button alive, nor reach the dialog object, now gone.
    EXPECT_EQ(run, nullptr);
    RunPending();
}

// The accessible name of the picture beside a box's text, or "" when it has none.
std::string IconNameOf(GtkWidget* box) {
    GtkWidget* icon = tallyvane::testing::BoxIcon(box);
    const char* name = icon ? atk_object_get_name(gtk_widget_get_accessible(icon)) : nullptr;
    return name ? name : "";
}

// The box is named after its caption and its picture by its kind, in the user's language as
// GTK's own translations give it: this program runs with LANGUAGE=ja.
TEST_F(BusyAndAccessible, TheBoxIsNamedAfterItsCaptionAndItsIconInTheUsersLanguage) {
    for (const auto& [type, icon] : {std::pair{MB_OK | MB_ICONINFORMATION, "情報"},
                                     std::pair{MB_OK | MB_ICONERROR, "エラー"}}) {
        SCOPED_TRACE(icon);
        std::function<void(GtkWidget*)> check = [expected = std::string(icon)](GtkWidget* box) {
            AtkObject* accessible = gtk_widget_get_accessible(box);
            EXPECT_STREQ(atk_object_get_name(accessible), "Tallyvane");
            EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_ALERT);
            EXPECT_EQ(IconNameOf(box), expected);
        };
        const Deadline deadline;
        const BoxWatch watch(check);
        EXPECT_EQ(AfxMessageBox(u"端末情報の送信に成功しました", type, 0), IDOK);
    }
}

// The dialog as a screen reader meets it: a dialog, described by its text, which is read when
// it opens, as a message box's is.
TEST_F(BusyAndAccessible, TheDialogIsADialogDescribedByItsText) {
    ScriptedDialog dialog(kTemplate, [](ScriptedDialog& d) {
        AtkObject* window = gtk_widget_get_accessible(d.Window());
        EXPECT_EQ(atk_object_get_role(window), ATK_ROLE_DIALOG);
        EXPECT_STREQ(atk_object_get_name(window), "端末検査");
        GtkWidget* text = d.Controls()[2];
        AtkObject* said = gtk_widget_get_accessible(text);
        EXPECT_STREQ(atk_object_get_description(window), gtk_label_get_text(GTK_LABEL(text)));
        EXPECT_NE(std::string(atk_object_get_description(window)).find("Quillobar64"),
                  std::string::npos);

        AtkRelationSet* relations = atk_object_ref_relation_set(window);
        AtkRelation* describedBy =
            atk_relation_set_get_relation_by_type(relations, ATK_RELATION_DESCRIBED_BY);
        ASSERT_NE(describedBy, nullptr);
        GPtrArray* targets = atk_relation_get_target(describedBy);
        ASSERT_EQ(targets->len, 1u);
        EXPECT_EQ(g_ptr_array_index(targets, 0), said);
        g_object_unref(relations);
        relations = atk_object_ref_relation_set(said);
        EXPECT_TRUE(
            atk_relation_set_contains_target(relations, ATK_RELATION_DESCRIPTION_FOR, window));
        g_object_unref(relations);
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The wait count nests, an End too many does not go below zero, a box shows the normal
// pointer until Restore, and the last End gives the window its own pointer back.
TEST_F(BusyAndAccessible, TheWaitPointerFollowsTheWaitCount) {
    ScriptedDialog dialog(kTemplate, [](ScriptedDialog& d) {
        GtkWidget* window = d.Window();
        EXPECT_FALSE(ShowsWaitPointer(window));
        {
            CWaitCursor outer;
            EXPECT_TRUE(ShowsWaitPointer(window));
            {
                CWaitCursor inner;
                EXPECT_TRUE(ShowsWaitPointer(window));
            }
            EXPECT_TRUE(ShowsWaitPointer(window)) << "the inner End ended the outer wait";

            bool waitWithBox = true;
            std::function<void(GtkWidget*)> check = [&](GtkWidget*) {
                waitWithBox = ShowsWaitPointer(window);
            };
            const BoxWatch watch(check);
            AfxMessageBox(u"端末情報の送信に成功しました", MB_OK | MB_ICONINFORMATION, 0);
            EXPECT_FALSE(waitWithBox);
            EXPECT_FALSE(ShowsWaitPointer(window));
            outer.Restore();
            EXPECT_TRUE(ShowsWaitPointer(window));
        }
        EXPECT_FALSE(ShowsWaitPointer(window));

        theApp.EndWaitCursor();  // one too many
        theApp.BeginWaitCursor();
        EXPECT_TRUE(ShowsWaitPointer(window));
        theApp.EndWaitCursor();
        EXPECT_FALSE(ShowsWaitPointer(window));
        d.EndDialog(IDCANCEL);
    });
    theApp.m_pMainWnd = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
