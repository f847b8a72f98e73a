// What the tests of the GTK port share: a dialog whose test script runs once its window is on
// the screen, a deadline that ends a dialog or box still open, keys as GDK delivers them, and
// the message box on the screen.
#pragma once

#include <minwindef.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include <afxdialogex.h>

namespace tallyvane::testing {

// Past its time, fails the test and ends what is open: every message box, then `onExpiry`
// (a dialog's end). A key or click that never arrives then fails the test in seconds, rather
// than leaving the modal loop to wait for ever. The time allows for a sanitizer build on a busy
// machine, where a script that needs a second here may take several.
class Deadline {
public:
    static constexpr guint kSeconds = 20;
    explicit Deadline(std::function<void()> onExpiry = {}, guint seconds = kSeconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    static gboolean Expire(gpointer self);
    std::function<void()> m_onExpiry;
    guint m_seconds;
    guint m_source;
};

// A dialog whose script runs from the main loop once the window is mapped, laid out and has its
// first paint queued, as the user meets it; Run is counted. The dialog ends within the deadline
// from the script's start: what comes before it, the first window's fonts and theme, is left to
// the test's own time-out.
class ScriptedDialog : public CDialogEx {
public:
    using Script = std::function<void(ScriptedDialog&)>;
    // What DoModal returns when the deadline ended the dialog: none of the dialog's own IDs.
    static constexpr int kExpired = -2;
    ScriptedDialog(UINT templateId, Script script)
        : CDialogEx(templateId), m_script(std::move(script)) {}

    int runs = 0;

    INT_PTR DoModal() override;
    GtkWidget* Window() const { return GTK_WIDGET(m_hWnd); }
    // The controls in template order.
    std::vector<GtkWidget*> Controls() const;
    using CDialog::EndDialog;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedOk() { ++runs; }
    afx_msg void OnBnClickedCancel() { CDialogEx::OnCancel(); }
    DECLARE_MESSAGE_MAP()

private:
    void RunScript();

    Script m_script;
    std::unique_ptr<Deadline> m_deadline;
};

// A key pressed in `window`, as GDK delivers it from the keyboard.
void Press(GtkWidget* window, guint keyval, guint state = 0);

// The message box that is on the screen, or null.
GtkWidget* MappedMessageBox();

// The picture shown beside a message box's text, or null.
GtkWidget* BoxIcon(GtkWidget* box);

// While it lives, calls `check` on the first message box mapped from now on, then closes the
// box. A box that never comes leaves nothing polling behind it, to call `check` in a later test.
class BoxWatch {
public:
    explicit BoxWatch(std::function<void(GtkWidget*)> check);
    ~BoxWatch();
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    static gboolean Poll(gpointer self);
    std::function<void(GtkWidget*)> m_check;
    guint m_source;
};

}  // namespace tallyvane::testing
