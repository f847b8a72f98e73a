// The dialog manager's keys through the headless port: what each key sends the dialog and
// where the focus goes, without a display, in the framework's own modal loop.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <HeadlessDialog.h>

#include <AfxPort.h>
#include <AfxResources.h>
#include <afxwin.h>

namespace {

using tallyvane::afx::KeyMessage;

constexpr UINT kTemplateId = 300;
// Each button has its own ID, so the recorded command tells which one was clicked.
constexpr int kDisabledId = 1001;
constexpr int kHiddenId = 1002;
constexpr int kLastId = 1003;
// The hidden button spells out its styles instead of using this, because it must lack WS_VISIBLE.
// It keeps WS_TABSTOP, so only its being hidden can make Tab pass over it.
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// Tab order as the template gives it: Run, Exit (the default button), Last. The static text
// is no tab stop; the disabled and the hidden button are skipped. Two groups: the first control
// starts one, with Run and Exit its push buttons; Last starts the second, alone.
constexpr tallyvane::resources::DialogItem kItems[] = {
    {WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7, 100, 8, IDC_STATIC, u"static", u"Text"},
    {kButton | BS_PUSHBUTTON, 0, 7, 20, 50, 14, IDOK, u"button", u"Run"},
    {kButton | WS_DISABLED, 0, 7, 40, 50, 14, kDisabledId, u"button", u"Disabled"},
    {WS_CHILD | WS_TABSTOP, 0, 7, 60, 50, 14, kHiddenId, u"button", u"Hidden"},
    {kButton | BS_DEFPUSHBUTTON, 0, 60, 20, 50, 14, IDCANCEL, u"button", u"Exit"},
    {kButton | WS_GROUP, 0, 60, 40, 50, 14, kLastId, u"button", u"Last"},
};
constexpr tallyvane::resources::DialogTemplate kDialogs[] = {
    {kTemplateId, LANG_JAPANESE_JAPAN, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0,
     120, 80, u"Keys", 9, 400, false, DEFAULT_CHARSET, u"Sans", kItems},
};
constexpr tallyvane::resources::ResourceTable kResources{kDialogs, {}, nullptr};

// Records the messages that the keys send; commands are not acted on, so that the dialog stays
// open for the next key.
class KeyDialog : public CDialog {
public:
    explicit KeyDialog(bool focusFirst) : CDialog(kTemplateId), m_focusFirst(focusFirst) {}

    // Message and wParam, in the order in which they reached the window.
    std::vector<std::pair<UINT, WPARAM>> messages;

protected:
    // TRUE lets the dialog manager put the focus on the first tab stop, Run. FALSE says that the
    // dialog has set the focus itself, which it has not, so the case starts with no control
    // focused.
    BOOL OnInitDialog() override { return m_focusFirst ? TRUE : FALSE; }

    // A command is recorded and goes no further, so IDOK and IDCANCEL do not reach the handlers in
    // CDialog that would end the dialog. WM_CLOSE is recorded and passed on; the base class turns
    // it into an IDCANCEL command, which comes through here again. That is why Alt+F4 is expected
    // to leave two entries.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_CLOSE) messages.emplace_back(message, wParam);
        if (message == WM_COMMAND) return 0;
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    bool m_focusFirst;
};

// The helpers fill KeyMessage by position: the key code, then Shift, Control, Alt and Super. A
// change in the order of its fields would silently change what the cases press.
KeyMessage Key(UINT vk) { return {vk}; }
KeyMessage Shift(UINT vk) { return {vk, true}; }
KeyMessage Control(UINT vk) { return {vk, false, true}; }
KeyMessage Alt(UINT vk) { return {vk, false, false, true}; }
KeyMessage Super(UINT vk) { return {vk, false, false, false, true}; }

// The wParam of a button's WM_COMMAND holds the control ID in its low word and the notification
// code in its high word.
std::pair<UINT, WPARAM> Clicked(int id) { return {WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)}; }

// The focus is not asked for directly. A case that moves it ends with Enter, and the button named
// in the resulting command shows where the focus went.
TEST(DialogKeys, EachKeySendsItsCommandOrMovesTheFocus) {
    tallyvane::resources::RegisterModuleResources(kResources);
    const std::pair<UINT, WPARAM> help{WM_COMMAND, MAKEWPARAM(ID_HELP, CN_COMMAND)};
    const std::pair<UINT, WPARAM> close{WM_CLOSE, 0};
    const struct {
        const char* name;
        bool focusFirst;  // what WM_INITDIALOG returns
        // Pressed in turn in one dialog. Three Tabs from Run go to Exit, to Last and back to Run,
        // so the Enter after them clicks IDOK.
        std::vector<KeyMessage> keys;
        bool lastHandled;  // whether the dialog took the last key
        // The complete list expected: an empty one means that the keys sent neither a command nor
        // a close request.
        std::vector<std::pair<UINT, WPARAM>> messages;
    } cases[] = {
        {"Esc cancels", true, {Key(VK_ESCAPE)}, true, {Clicked(IDCANCEL)}},
        {"Shift+Esc cancels too", true, {Shift(VK_ESCAPE)}, true, {Clicked(IDCANCEL)}},
        {"Enter clicks the focused button", true, {Key(VK_RETURN)}, true, {Clicked(IDOK)}},
        {"Enter without focus clicks the default button",
         false,
         {Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"Tab skips the disabled and the hidden button",
         true,
         {Key(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"Tab wraps to the first",
         true,
         {Key(VK_TAB), Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(IDOK)}},
        {"Shift+Tab wraps to the last",
         true,
         {Shift(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(kLastId)}},
        {"Tab without focus starts at the first",
         false,
         {Key(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(IDOK)}},
        {"Shift+Tab without focus starts at the last",
         false,
         {Shift(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(kLastId)}},
        {"F1 asks for help", true, {Key(VK_F1)}, true, {help}},
        {"Alt+F4 is a close request, which cancels",
         true,
         {Alt(VK_F4)},
         true,
         {close, Clicked(IDCANCEL)}},
        {"Shift+F1 is not the dialog's", true, {Shift(VK_F1)}, false, {}},
        {"Ctrl+Esc is not the dialog's", true, {Control(VK_ESCAPE)}, false, {}},
        {"Alt+Enter is not the dialog's", true, {Alt(VK_RETURN)}, false, {}},
        {"Super+Tab leaves the focus",
         true,
         {Super(VK_TAB), Key(VK_RETURN)},
         true,
         {Clicked(IDOK)}},
        {"F4 alone is not the dialog's", true, {Key(VK_F4)}, false, {}},
        {"a key without a code is not the dialog's", true, {Key(0)}, false, {}},
        {"Right moves to the group's next button, past the disabled and the hidden",
         true,
         {Key(VK_RIGHT), Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"Down moves forwards too",
         true,
         {Key(VK_DOWN), Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"Right wraps within the group",
         true,
         {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RETURN)},
         true,
         {Clicked(IDOK)}},
        {"Left wraps to the group's last button",
         true,
         {Key(VK_LEFT), Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"Up moves back", true, {Key(VK_RIGHT), Key(VK_UP), Key(VK_RETURN)}, true, {Clicked(IDOK)}},
        {"Shift+Right moves as Right does",
         true,
         {Shift(VK_RIGHT), Key(VK_RETURN)},
         true,
         {Clicked(IDCANCEL)}},
        {"an arrow stays within its group",
         true,
         {Shift(VK_TAB), Key(VK_RIGHT), Key(VK_LEFT), Key(VK_RETURN)},
         true,
         {Clicked(kLastId)}},
        {"an arrow without focus is not the dialog's", false, {Key(VK_RIGHT)}, false, {}},
        {"Ctrl+Right is not the dialog's", true, {Control(VK_RIGHT)}, false, {}},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so that neither the focus nor the recorded messages carry
        // over from the one before.
        KeyDialog dialog(c.focusFirst);
        bool handled = false;
        std::vector<std::pair<UINT, WPARAM>> sent;
        // DoModal runs the script while the dialog is open. It holds references to the locals of
        // this round, so they have to be declared before it and outlive the DoModal call.
        tallyvane::testing::SetModalScript([&] {
            // Each key overwrites the result of the one before, so only the last key's answer is
            // compared.
            for (const KeyMessage& key : c.keys) handled = tallyvane::testing::PressKey(key);
            sent = dialog.messages;  // before the close that ends an open dialog
        });
        dialog.DoModal();
        EXPECT_EQ(handled, c.lastHandled) << c.name;
        // Compares order and number as well, so a message sent twice or one too many fails the
        // case.
        EXPECT_EQ(sent, c.messages) << c.name;
    }
    // The last script still refers to locals of a finished round; clearing it keeps a later dialog
    // from running it.
    tallyvane::testing::SetModalScript(nullptr);
}

// Called outside any DoModal, so there is no dialog to take the key and the answer has to be
// false.
TEST(DialogKeys, NoDialogRunsNoKeyIsTaken) {
    EXPECT_FALSE(tallyvane::testing::PressKey({VK_ESCAPE}));
}

}  // namespace
