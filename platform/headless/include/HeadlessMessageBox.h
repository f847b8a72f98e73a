// The headless backend's message boxes: none is shown; each is recorded and answered with OK.
#pragma once

#include <string>
#include <vector>

#include <winuser.h>

namespace tallyvane::testing {

struct RecordedBox {
    std::u16string text;
    UINT type = 0;
};

// The boxes AfxMessageBox was asked to show while the recorder lives, oldest first. One
// recorder at a time; it starts and ends with an empty record.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedBox>& Boxes() const;
    void Clear();
};

}  // namespace tallyvane::testing
