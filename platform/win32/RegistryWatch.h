// A change notification on the folders that hold the current user's registry file. The prefix
// saves user.reg by renaming a new file over it, so the file's folder is watched rather than
// the file itself.
#pragma once

#include <minwindef.h>

#include <memory>
#include <string>
#include <vector>

#include <UserRegFile.h>

namespace tallyvane::registry {

class RegistryWatch {
public:
    // Watches each folder that exists for entries created, deleted, renamed, written or
    // changed in their attributes. Nothing when no folder could be watched.
    static std::unique_ptr<RegistryWatch> Start(const std::vector<std::string>& folders);

    // Takes `notify`, an inotify descriptor, to close it.
    explicit RegistryWatch(int notify) : m_notify(notify) {}

    // Waits at most `milliseconds` for a change; true when one came (and was taken).
    bool WaitForChange(DWORD milliseconds);

private:
    FileDescriptor m_notify;
};

}  // namespace tallyvane::registry
