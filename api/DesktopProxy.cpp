#include "DesktopProxy.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <gio/gio.h>

namespace tallyvane::api {
namespace {

// GIO, loaded when a lookup first asks the desktop: a process that never asks (no desktop
// session, or a proxy from the environment) does not pay for loading it. Where GTK runs, it is
// loaded already and this only finds it.
class Gio {
public:
    static const Gio* Load() {
        static const Gio gio;
        return gio.m_library != nullptr ? &gio : nullptr;
    }

    decltype(&g_proxy_resolver_get_default) proxyResolverGetDefault = nullptr;
    decltype(&g_proxy_resolver_lookup) proxyResolverLookup = nullptr;
    decltype(&g_cancellable_new) cancellableNew = nullptr;
    decltype(&g_cancellable_cancel) cancellableCancel = nullptr;
    decltype(&g_object_ref) objectRef = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_strfreev) strfreev = nullptr;
    decltype(&g_error_free) errorFree = nullptr;

private:
    Gio() : m_library(dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
        if (m_library == nullptr) return;
        const bool found = Find(proxyResolverGetDefault, "g_proxy_resolver_get_default") &&
                           Find(proxyResolverLookup, "g_proxy_resolver_lookup") &&
                           Find(cancellableNew, "g_cancellable_new") &&
                           Find(cancellableCancel, "g_cancellable_cancel") &&
                           Find(objectRef, "g_object_ref") && Find(objectUnref, "g_object_unref") &&
                           Find(strfreev, "g_strfreev") && Find(errorFree, "g_error_free");
        // GIO stays loaded for the process's life: its threads and types outlive any lookup.
        if (!found) m_library = nullptr;
    }

    template <class Function>
    bool Find(Function& function, const char* name) {
        // The library's dependencies (GObject, GLib) are searched too.
        function = reinterpret_cast<Function>(dlsym(m_library, name));
        return function != nullptr;
    }

    void* m_library;
};

struct UnrefObject {
    void operator()(gpointer object) const { Gio::Load()->objectUnref(object); }
};
using Cancellable = std::unique_ptr<GCancellable, UnrefObject>;

// One lookup's outcome, shared with the thread that asks GIO: that thread may outlive the
// caller's wait.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<std::vector<std::string>> proxies;
};

// Asks GIO and hands the list (or nothing, on an error) to `lookup`.
void AskDesktop(const Gio& gio, const std::shared_ptr<Lookup>& lookup, const std::string& url,
                const Cancellable& cancellable) {
    std::optional<std::vector<std::string>> proxies;
    try {
        GError* error = nullptr;
        gchar** list = gio.proxyResolverLookup(gio.proxyResolverGetDefault(), url.c_str(),
                                               cancellable.get(), &error);
        if (error != nullptr) gio.errorFree(error);
        if (list != nullptr) {
            const std::unique_ptr<gchar*, decltype(gio.strfreev)> owned(list, gio.strfreev);
            proxies.emplace();
            for (gchar** entry = list; *entry != nullptr; ++entry) proxies->emplace_back(*entry);
        }
    } catch (...) {  // out of memory: no answer, as when the desktop gives none
        proxies.reset();
    }
    {
        const std::lock_guard lock(lookup->mutex);
        lookup->proxies = std::move(proxies);
        lookup->done = true;
    }
    lookup->finished.notify_all();
}

}  // namespace

std::optional<std::vector<std::string>> DesktopProxiesFor(const std::string& url,
                                                          std::chrono::milliseconds timeout) {
    const Gio* gio = Gio::Load();
    if (gio == nullptr) return std::nullopt;
    // GIO's lookup blocks, and not only where it is told to: GNOME's resolver connects to the
    // session bus without a cancellable, for up to 25 s. So it runs on a thread of its own that
    // the caller stops waiting for after `timeout`; it then ends by itself, its answer unused.
    const auto lookup = std::make_shared<Lookup>();
    const Cancellable cancellable(gio->cancellableNew());
    std::thread([gio, lookup, url,
                 shared =
                     Cancellable(static_cast<GCancellable*>(gio->objectRef(cancellable.get())))] {
        AskDesktop(*gio, lookup, url, shared);
    }).detach();

    std::unique_lock lock(lookup->mutex);
    if (!lookup->finished.wait_for(lock, timeout, [&] { return lookup->done; })) {
        gio->cancellableCancel(cancellable.get());
        return std::nullopt;
    }
    return std::move(lookup->proxies);
}

}  // namespace tallyvane::api
