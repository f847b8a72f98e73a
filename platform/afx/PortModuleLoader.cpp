#include "PortModuleLoader.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include <dlfcn.h>

#include "ExecutablePath.h"

namespace tallyvane::afx {

namespace {

struct ModuleClose {
    void operator()(void* handle) const { dlclose(handle); }
};
using ModuleHandle = std::unique_ptr<void, ModuleClose>;

std::string LastLoaderError() {
    const char* error = dlerror();
    return error ? error : "unknown error";
}

// The private folder, without a trailing slash.
std::string PortModuleFolder(const PortModule& module, const std::string& executablePath) {
    if (!executablePath.empty()) {
        const std::filesystem::path beside =
            (std::filesystem::path(executablePath).parent_path() / module.besideExecutable)
                .lexically_normal();
        std::error_code error;
        if (std::filesystem::is_directory(beside, error)) {
            std::string folder = beside.string();
            if (folder.ends_with('/')) folder.pop_back();
            return folder;
        }
    }
    return module.folder;
}

ObtainedPort Load(const PortModule& module) {
    const std::string path = PortModuleFolder(module, ExecutablePath()) + '/' + module.file;
    const auto cannot = [&module](std::string why) {
        // One line, whatever bytes the path holds.
        for (char& c : why) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        return ObtainedPort{nullptr, "the dialog cannot be loaded (" + why +
                                         "); install the package " + module.package};
    };
    ModuleHandle handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) return cannot(LastLoaderError());
    auto* factory = reinterpret_cast<PortFactory>(dlsym(handle.get(), kPortFactoryName));
    if (!factory) return cannot(LastLoaderError());
    Port* port = factory(kPortInterfaceVersion);
    if (!port) return cannot(path + " was built for another version of the program");
    // Never unloaded: the port's code runs until the process ends.
    static_cast<void>(handle.release());
    return {port, {}};
}

}  // namespace

ObtainedPort LoadPortModule(const PortModule& module) {
    static const ObtainedPort loaded = Load(module);
    return loaded;
}

}  // namespace tallyvane::afx
