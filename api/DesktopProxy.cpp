#include "DesktopProxy.h"

#include <memory>
#include <utility>

#include <dlfcn.h>
#include <gio/gio.h>

#include "DetachedCall.h"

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

// GIO's list for `url`, or nothing on an error. The outer optional is ResultBy's: an answer in
// time.
std::optional<std::vector<std::string>> AskDesktop(const Gio& gio, const std::string& url,
                                                   const Cancellable& cancellable) noexcept {
    try {
        GError* error = nullptr;
        gchar** list = gio.proxyResolverLookup(gio.proxyResolverGetDefault(), url.c_str(),
                                               cancellable.get(), &error);
        if (error != nullptr) gio.errorFree(error);
        if (list == nullptr) return std::nullopt;
        const std::unique_ptr<gchar*, decltype(gio.strfreev)> owned(list, gio.strfreev);
        std::vector<std::string> proxies;
        for (gchar** entry = list; *entry != nullptr; ++entry) proxies.emplace_back(*entry);
        return proxies;
    } catch (...) {  // out of memory: no answer, as when the desktop gives none
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::string>> DesktopProxiesFor(const std::string& url,
                                                          std::chrono::milliseconds timeout) {
    const Gio* gio = Gio::Load();
    if (gio == nullptr) return std::nullopt;
    // GIO's lookup blocks, and not only where it is told to: GNOME's resolver connects to the
    // session bus without a cancellable, for up to 25 s. So it runs on a thread of its own that
    // the caller stops waiting for after `timeout`; it then ends by itself, its answer unused.
    const Cancellable cancellable(gio->cancellableNew());
    auto answer =
        ResultBy([gio, url,
                  shared = Cancellable(static_cast<GCancellable*>(gio->objectRef(
                      cancellable.get())))]() noexcept { return AskDesktop(*gio, url, shared); },
                 std::chrono::steady_clock::now() + timeout);
    if (!answer) {
        gio->cancellableCancel(cancellable.get());
        return std::nullopt;
    }
    return std::move(*answer);
}

}  // namespace tallyvane::api
