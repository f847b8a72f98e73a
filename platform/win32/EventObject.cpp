#include "EventObject.h"

#include <synchapi.h>

namespace tallyvane::kernel {

DWORD EventObject::Wait(DWORD milliseconds) {
    if (!m_signaled) {
        if (!m_watch) {
            // Nothing here can signal the event: the wait runs out.
            Sleep(milliseconds);
            return WAIT_TIMEOUT;
        }
        const bool changed = m_watch->WaitForChange(milliseconds);
        if (m_waitEnded) *m_waitEnded = true;
        if (!changed) return WAIT_TIMEOUT;
        // Reported once, as Windows does: the next change needs a new notification.
        m_watch.reset();
        m_waitEnded.reset();
        m_signaled = true;
    }
    if (!m_manualReset) m_signaled = false;
    return WAIT_OBJECT_0;
}

}  // namespace tallyvane::kernel
