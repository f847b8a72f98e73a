#include "PortModuleLoader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <dlfcn.h>

#include "ExecutablePath.h"
#include "OnlyOwnerCanChange.h"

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

// The module beside the executable, when it is there for the executable's owner alone: the
// folder and every folder above it resolved and changeable only by root or the effective user,
// and the module, if there, too. A copy of the program in a folder others can write to (as
// /tmp/x/Tallyvane, whose folder would be /tmp/lib/...) must not load what they put there.
std::optional<std::filesystem::path> TrustedModuleBeside(const PortModule& module,
                                                         const std::string& executablePath) {
    if (executablePath.empty()) return std::nullopt;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(
        std::filesystem::path(executablePath).parent_path() / module.besideExecutable, error);
    if (error || !std::filesystem::is_directory(folder, error) || !OnlyOwnerCanChange(folder)) {
        return std::nullopt;
    }
    std::filesystem::path file = folder / module.file;
    // A module missing from a folder that no one else can write to is reported as missing.
    const auto type = std::filesystem::symlink_status(file, error).type();
    if (type == std::filesystem::file_type::not_found) return file;
    if (type == std::filesystem::file_type::regular && OnlyOwnerCanChange(file)) return file;
    return std::nullopt;
}

// The module's path: beside the executable when trusted there, else in the folder compiled into
// the executable. That folder is not checked: it is fixed when the program is built, root's when
// installed and the builder's own in a build tree, and an installed program's folder beside it is
// the same folder anyway.
std::string PortModulePath(const PortModule& module, const std::string& executablePath) {
    if (auto beside = TrustedModuleBeside(module, executablePath)) return beside->string();
    return std::string(module.folder) + '/' + module.file;
}

ObtainedPort Load(const PortModule& module) {
    const std::string path = PortModulePath(module, ExecutablePath());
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
