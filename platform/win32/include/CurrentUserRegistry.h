// Which file stands for HKEY_CURRENT_USER: the per-user registry of a Wine prefix. The
// registry functions are told which one, as Wine is told by WINEPREFIX.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tallyvane {

struct CurrentUserRegistry {
    std::string file;  // the user.reg that HKEY_CURRENT_USER reads
    // Folders, besides the file's own, in which a change can change what HKEY_CURRENT_USER
    // reads: those whose contents the choice of the file depends on.
    std::vector<std::string> folders;
};

// Asked by the registry calls that read or watch HKEY_CURRENT_USER: by each call outside a
// CurrentUserRegistryScope, and within one when it starts, at each watch armed and after each
// wake.
using CurrentUserRegistryLocator = CurrentUserRegistry (*)();

// Replaces the locator; nullptr restores Wine's own rule. Safe to call from any thread.
void SetCurrentUserRegistryLocator(CurrentUserRegistryLocator locator);

// What the locator gives now.
CurrentUserRegistry LocateCurrentUserRegistry();

// Wine's own rule: $WINEPREFIX/user.reg when WINEPREFIX is set and not empty, else
// ~/.wine/user.reg.
CurrentUserRegistry WineCurrentUserRegistry();

// $HOME, or the user database's home when HOME is unset or empty; "" when neither is known.
std::string HomeDirectory();

// For as long as it lives, the registry calls of this thread read and watch one choice of
// HKEY_CURRENT_USER rather than asking the locator at every call: the choice is made when the
// scope starts, and made again by each RegNotifyChangeKeyValue (a watch armed from an older
// choice would miss a prefix made since), and at the first call after a wait on an event armed
// in the scope has ended (by a change, or by running out, since a change that nothing could
// watch shows only then). So a run of reads costs one choice, and a reader waiting for a value
// one choice per watch it arms. A scope started while another is alive on the thread joins it.
// Neither copied nor moved: it belongs to the block that makes it.
class CurrentUserRegistryScope {
public:
    // Joins this thread's scope, or starts one with the locator's answer now.
    CurrentUserRegistryScope();
    // Starts one with a choice already made (it is made again through the locator at a watch
    // or after a wake), within any other until this one ends.
    explicit CurrentUserRegistryScope(CurrentUserRegistry chosen);
    ~CurrentUserRegistryScope();
    CurrentUserRegistryScope(const CurrentUserRegistryScope&) = delete;
    CurrentUserRegistryScope& operator=(const CurrentUserRegistryScope&) = delete;

    // The file that the scope's last RegGetValueW read (the chosen one before any read).
    std::string FileRead() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<State> m_outer;  // this thread's scope before this one
};

}  // namespace tallyvane
