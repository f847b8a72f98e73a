// The object behind an event handle: its state, and the registry watch that signals it.
#pragma once

#include <minwindef.h>

#include <atomic>
#include <memory>

#include "RegistryWatch.h"

namespace tallyvane::kernel {

class EventObject {
public:
    EventObject(bool manualReset, bool signaled)
        : m_manualReset(manualReset), m_signaled(signaled) {}

    // The watch signals the event when it reports a change, once; it replaces any before it.
    // `waitEnded`, when given, is set each time a wait on the watch ends, by a change or not.
    void Attach(std::unique_ptr<registry::RegistryWatch> watch,
                std::shared_ptr<std::atomic<bool>> waitEnded = nullptr) {
        m_watch = std::move(watch);
        m_waitEnded = std::move(waitEnded);
    }

    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Wait(DWORD milliseconds);

private:
    bool m_manualReset;
    bool m_signaled;
    std::unique_ptr<registry::RegistryWatch> m_watch;
    std::shared_ptr<std::atomic<bool>> m_waitEnded;
};

}  // namespace tallyvane::kernel
