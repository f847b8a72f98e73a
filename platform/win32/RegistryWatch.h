// A change notification on the folders that hold the current user's registry file. The prefix
// saves user.reg by renaming a new file over it, so the file's folder is watched rather than
// the file itself.
#pragma once

#include <minwindef.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <UserRegFile.h>

namespace tallyvane::registry {

class RegistryWatch {
public:
    // Watches each folder for entries created, deleted, renamed, written or changed in their
    // attributes. A folder that does not exist (yet), or cannot be entered, is waited for where
    // it would appear: its nearest watchable ancestor is watched for the one entry on the way
    // to it, so that a home without any Wine folder still sleeps until one is made. Nothing
    // when no folder could be watched.
    static std::unique_ptr<RegistryWatch> Start(const std::vector<std::string>& folders);

    // Takes `notify`, an inotify descriptor, to close it.
    explicit RegistryWatch(int notify) : m_notify(notify) {}

    // Waits at most `milliseconds` for a change; true when one came (and was taken).
    bool WaitForChange(DWORD milliseconds);

private:
    // Watches `folder` whole, or the nearest existing ancestor for the next entry towards it.
    bool Add(const std::string& folder);
    // Whether the queued events hold a change that counts; reads all of them.
    bool TakeEvents();

    FileDescriptor m_notify;
    // For each watch, the entry names that count; none means every entry counts.
    std::map<int, std::optional<std::set<std::string>>> m_entries;
};

}  // namespace tallyvane::registry
