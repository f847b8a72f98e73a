#include "AppTitle.h"

#include <cerrno>
#include <string_view>

#include <stringapiset.h>

#include "ExecutablePath.h"

namespace tallyvane::afx {

std::string ApplicationTitleFromPath(std::string_view path) {
    std::string_view name = path;
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    // A leading dot starts a hidden file's name, not an extension.
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

namespace {

// The title's bytes, from the executable's file name.
const std::string& ModuleTitleBytes() {
    static const std::string title = [] {
        std::string path = ExecutablePath();
        if (path.empty()) path = program_invocation_short_name;
        return ApplicationTitleFromPath(path);
    }();
    return title;
}

}  // namespace

const std::u16string& ModuleTitle() {
    static const std::u16string title = ToUtf16(ModuleTitleBytes());
    return title;
}

const std::string& ModuleTitleUtf8() {
    static const std::string title = [] {
        const std::string& bytes = ModuleTitleBytes();
        const bool wellFormed =
            bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                 static_cast<int>(bytes.size()), nullptr, 0) > 0;
        // Only a name that is not UTF-8 goes through its UTF-16 form, where U+FFFD stands in.
        return wellFormed ? bytes : ToUtf8(ModuleTitle());
    }();
    return title;
}

}  // namespace tallyvane::afx
