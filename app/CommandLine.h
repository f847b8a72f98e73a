// The tool's command line: options that print something and end the process instead of
// opening the dialog.
#pragma once

#include <optional>
#include <span>

namespace tallyvane::app {

// The process's exit status when the arguments (the process's own, program name first) ask for
// something other than the dialog; nothing when the dialog should open. GTK's options are
// recognised and left for the toolkit, which reads them only when the dialog opens; with any
// other option they are a usage error. Help, the version and the document go to stdout, errors
// to stderr.
std::optional<int> RunCommandLine(std::span<char* const> arguments);

}  // namespace tallyvane::app
