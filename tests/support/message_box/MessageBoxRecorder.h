// Records the boxes that AfxMessageBox is asked to show, instead of showing them, for as long
// as the recorder lives. Each box is answered with OK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/afx_message_box.h"

namespace tallyvane::testing {

struct RecordedBox {
    std::u16string text;
    UINT type = 0;
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        SetMessageBoxHook([this](std::u16string_view text, UINT type) {
            m_boxes.push_back({std::u16string(text), type});
            return IDOK;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook({}); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    std::vector<RecordedBox> m_boxes;
};

}  // namespace tallyvane::testing
