// The object behind an event handle: its state, and the registry watch that signals it.
#pragma once

#include <minwindef.h>

#include <memory>

#include "RegistryWatch.h"

namespace tallyvane::kernel {

class EventObject {
public:
    EventObject(bool manualReset, bool signaled)
        : m_manualReset(manualReset), m_signaled(signaled) {}

    // The watch signals the event when it reports a change, once; it replaces any before it.
    void Attach(std::unique_ptr<registry::RegistryWatch> watch) { m_watch = std::move(watch); }

    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Wait(DWORD milliseconds);

private:
    bool m_manualReset;
    bool m_signaled;
    std::unique_ptr<registry::RegistryWatch> m_watch;
};

}  // namespace tallyvane::kernel
