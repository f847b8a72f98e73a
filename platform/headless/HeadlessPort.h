// The framework's port without a display: windows are records, events wait in a queue that the
// framework's own modal loop drains, message boxes are recorded and answered with OK, and icons
// keep which images the framework chose. Internal to the backend.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <AfxPort.h>

#include "HeadlessDialog.h"
#include "HeadlessMessageBox.h"

// A window or control.
struct HWND__ {
    HWND__* parent = nullptr;  // null for a dialog
    int id = 0;
    std::u16string text;
    bool visible = false;
    HWND__* focus = nullptr;  // a dialog's focused control
    tallyvane::afx::ClientSize size{0, 0};
    bool closeRequested = false;  // the queue asked once to close the dialog left open
};

struct HICON__ {
    tallyvane::testing::ChosenIcon chosen;
};

struct HDC__ {};

namespace tallyvane::headless {

class HeadlessPort final : public afx::Port {
public:
    void Connect(afx::PortEvents& events) override { m_events = &events; }

    std::optional<std::string> TakeOptions(int&, char**&, const std::string&,
                                           const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenDisplay() override { return std::nullopt; }
    bool WaitEvent() override;
    bool EventWaiting() override { return !m_queue.empty(); }
    afx::SystemMetrics Metrics() override;
    std::optional<afx::FontMeasure> UseDialogFont(HWND window,
                                                  const afx::FontRequest& font) override;

    HWND CreateDialogWindow(const afx::FrameSpec& frame) override;
    void SetClientSize(HWND window, int width, int height) override;
    HWND CreateControl(HWND window, const afx::ControlSpec& control) override;
    std::optional<afx::CentringGeometry> CentringGeometryOf(HWND) override { return std::nullopt; }
    void PlaceWindow(HWND, const afx::WindowPlacement&) override {}
    void ShowWindow(HWND window) override { window->visible = true; }
    void DestroyWindow(HWND window) override;
    bool IsIconic(HWND) override { return false; }
    afx::ClientSize GetClientSize(HWND window) override { return window->size; }
    void SetWindowIcon(HWND, HICON) override {}

    HWND GetFocus(HWND window) override { return window->focus; }
    void SetFocus(HWND window, HWND control, bool) override { window->focus = control; }

    void BeginPaint(HDC) override {}
    void EndPaint(HDC) override {}
    bool EraseBackground(HWND, HDC) override { return false; }
    bool DrawIcon(HDC, int, int, HICON) override { return false; }
    HICON CreateIcon(const afx::IconChoice& choice) override;

    int MessageBox(const afx::BoxRequest& box) override;
    void ShowWaitPointer(bool) override {}

    // ---- What the tests' helpers reach ----------------------------------------------------
    std::function<void()> script;
    int standardIconSize = 32;
    bool dialogFontMissing = false;
    std::vector<testing::RecordedBox> boxes;
    bool PressKey(const afx::KeyMessage& key);
    void PostEvent(std::function<void()> event) { m_queue.push_back(std::move(event)); }

private:
    // The dialog made last that is still there, or null.
    HWND RunningDialog() const;

    afx::PortEvents* m_events = nullptr;
    std::vector<std::unique_ptr<HWND__>> m_windows;
    std::vector<std::unique_ptr<HICON__>> m_icons;
    std::deque<std::function<void()>> m_queue;
};

HeadlessPort& ThePort();

}  // namespace tallyvane::headless
