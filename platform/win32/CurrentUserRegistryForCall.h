// The choice of HKEY_CURRENT_USER that one registry call uses: the thread's scope's, or the
// locator's answer at this call (CurrentUserRegistry.h).
#pragma once

#include <atomic>
#include <memory>

#include <CurrentUserRegistry.h>

namespace tallyvane {

enum class CurrentUserUse { Read, Watch };

struct CurrentUserRegistryForCall {
    std::shared_ptr<const CurrentUserRegistry> registry;
    // Within a scope: to be set when a wait on a notification armed from this choice ends, so
    // that the scope's next call chooses afresh. Null outside a scope.
    std::shared_ptr<std::atomic<bool>> waitEnded;
};

// A read is remembered as the scope's file read.
CurrentUserRegistryForCall ChooseCurrentUserRegistry(CurrentUserUse use);

}  // namespace tallyvane
