#include "StoredValueReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <LicenseKey.h>
#include <handleapi.h>
#include <synchapi.h>

#include <afx.h>
#include <afxstr.h>
#include <oleauto.h>
#include <stringapiset.h>
#include <sysinfoapi.h>
#include <winreg.h>

namespace {

using tallyvane::kLicenseKey;

constexpr DWORD kBufferUnits = 1024;
constexpr DWORD kBufferBytes = kBufferUnits * sizeof(WCHAR);
constexpr DWORD kFirstOfferBytes = 1024;  // half the buffer; later offers are what a value needs
constexpr ULONGLONG kDeadlineMs = 5000;
// The longest wait for a change: a change that no notification reports (a prefix made where
// nothing could be watched yet) is seen at the latest after this.
constexpr DWORD kChangeWaitMs = 1000;
// Between attempts when no change can be watched: a value that appears is still read soon.
constexpr DWORD kPollMs = 50;

class EventHandle {
public:
    EventHandle() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~EventHandle() {
        if (m_event) CloseHandle(m_event);
    }
    EventHandle(const EventHandle&) = delete;
    EventHandle& operator=(const EventHandle&) = delete;
    HANDLE Get() const { return m_event; }

private:
    HANDLE m_event;
};

class OleString {
public:
    explicit OleString(BSTR text) : m_text(text) {}
    ~OleString() { SysFreeString(m_text); }
    OleString(const OleString&) = delete;
    OleString& operator=(const OleString&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

// The delivered bytes as code units up to the first zero unit. A last odd byte is a unit
// whose high byte is zero: every buffer has room for that byte, which is zeroed here.
CStringW TextOf(WCHAR* data, DWORD delivered) {
    std::size_t units = delivered / sizeof(WCHAR);
    if (delivered % sizeof(WCHAR)) {
        reinterpret_cast<BYTE*>(data)[delivered] = 0;
        ++units;
    }
    const WCHAR* end = std::find(data, data + units, u'\0');
    return CStringW(data, static_cast<int>(end - data));
}

// The framework string as UTF-8: copied into an OLE string, which WideCharToMultiByte first
// measures and then converts.
std::string Utf8ThroughOleCopy(const CStringW& text) {
    OleString ole(text.AllocSysString());
    const int units = static_cast<int>(SysStringLen(ole.Get()));
    if (units == 0) return std::string();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, ole.Get(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8;
    try {
        utf8.assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    WideCharToMultiByte(CP_UTF8, 0, ole.Get(), units, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// A buffer of the size a value reports when it needs more than the fixed buffer holds, plus
// the byte that an odd size needs for its last unit.
WCHAR* LargerBuffer(std::vector<WCHAR>& larger, DWORD bytes) {
    try {
        larger.assign(bytes / sizeof(WCHAR) + 1, u'\0');
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return larger.data();
}

void ClearBytes(void* buffer, DWORD bytes) { std::memset(buffer, 0, bytes); }

}  // namespace

std::string ReadStoredValue(LPCWSTR name) {
    const ULONGLONG start = GetTickCount64();
    const EventHandle changed;
    WCHAR buffer[kBufferUnits];
    DWORD count = kFirstOfferBytes;
    ClearBytes(buffer, kFirstOfferBytes);
    std::vector<WCHAR> larger;
    // A change is watched for only once the value is found missing: a value that is there is
    // read without setting up a notification.
    bool missed = false;
    for (;;) {
        // Asked before the attempt, so that a change during it ends the wait after it at once.
        const bool watching =
            missed && changed.Get() &&
            RegNotifyChangeKeyValue(HKEY_CURRENT_USER, TRUE,
                                    REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                    changed.Get(), TRUE) == ERROR_SUCCESS;
        const bool fits = count <= kBufferBytes;
        WCHAR* target = fits ? buffer : LargerBuffer(larger, count);
        DWORD type = 0;
        const LSTATUS status =
            RegGetValueW(HKEY_CURRENT_USER, kLicenseKey, name, RRF_RT_ANY, &type, target, &count);
        if (status == ERROR_SUCCESS) return Utf8ThroughOleCopy(TextOf(target, count));
        // The larger buffer is made afresh, zeroed, for each attempt that needs it.
        if (fits) ClearBytes(buffer, std::min(count, kBufferBytes));
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed > kDeadlineMs) return "none";
        // The value is there and needs a larger buffer: read it again at once.
        if (status == ERROR_MORE_DATA) continue;
        // The first miss: watch, and look once more before waiting, so that a change between
        // the attempt and the notification is not slept through.
        if (!missed) {
            missed = true;
            continue;
        }
        // Reading an unchanged file again cannot succeed: wait for a change, but not past
        // the deadline.
        const auto untilDeadline = static_cast<DWORD>(kDeadlineMs - elapsed + 1);
        if (watching) {
            WaitForSingleObject(changed.Get(), std::min(kChangeWaitMs, untilDeadline));
        } else {
            Sleep(std::min(kPollMs, untilDeadline));
        }
    }
}
