// The process entry routine's run sequence, the same on every backend: the application named
// after its executable, InitApplication over the whole command line, and only when a window is
// to open the port obtained, the toolkit's options taken out, the display opened, InitInstance,
// the message loop while the main window lives, ExitInstance, the exit status. The port only
// starts its toolkit (AfxPort.h).
#include <cstdio>
#include <string>

#include <AfxPort.h>
#include <afxwin.h>
#include <stringapiset.h>

#include "AppTitle.h"
#include "PortState.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::span<char* const> g_arguments;

std::span<char* const> ArgumentsOf(int argc, char** argv) {
    return {argv, static_cast<std::size_t>(argc > 0 ? argc : 0)};
}

}  // namespace

namespace tallyvane::afx {

std::span<char* const> CommandArguments() { return g_arguments; }

std::string CommandName(std::span<char* const> arguments) {
    const std::string_view command = !arguments.empty() && arguments[0] ? arguments[0] : "";
    return std::string(command.substr(command.rfind('/') + 1));
}

}  // namespace tallyvane::afx

LPCTSTR AfxGetAppName() {
    if (const CWinApp* app = AfxGetApp(); app && app->m_pszAppName) return app->m_pszAppName;
    // Without an application object (a test program) the box is titled after the program.
    return tallyvane::afx::ModuleTitle().c_str();
}

int AfxWinMain(int argc, char** argv, tallyvane::afx::PortSource obtainPort) {
    CWinApp* app = AfxGetApp();
    if (!app) return kExitFailure;
    if (!app->m_pszAppName) app->m_pszAppName = tallyvane::afx::ModuleTitle().c_str();
    // The title is the executable's file name (AppTitle.h); messages on stderr name the program
    // as it was started.
    g_arguments = ArgumentsOf(argc, argv);
    const std::string command = tallyvane::afx::CommandName(g_arguments);

    // The application's own options come first: what needs no window ends here, before any
    // toolkit is loaded.
    if (!app->InitApplication()) return app->ExitInstance();

    const tallyvane::afx::ObtainedPort obtained = obtainPort();
    if (!obtained.port) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), obtained.reason.c_str());
        return kExitFailure;
    }
    tallyvane::afx::Port& port = *obtained.port;
    tallyvane::afx::UsePort(port);

    // The title reaches the toolkit as the UTF-8 it was made once; a name of the application's
    // own is converted.
    const std::string& programName = tallyvane::afx::ModuleTitleUtf8();
    const std::string applicationName = app->m_pszAppName == tallyvane::afx::ModuleTitle().c_str()
                                            ? programName
                                            : tallyvane::ToUtf8(app->m_pszAppName);
    if (const auto malformed = port.TakeOptions(argc, argv, programName, applicationName)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", command.c_str(),
                     malformed->c_str(), command.c_str());
        return kExitUsage;
    }
    g_arguments = ArgumentsOf(argc, argv);

    if (const auto noDisplay = port.OpenDisplay()) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), noDisplay->c_str());
        return kExitFailure;
    }
    if (app->InitInstance()) {
        // The application's message loop; the tool's dialog runs its own, modally, within
        // InitInstance.
        while (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd() && port.WaitEvent()) {}
    }
    const int status = app->ExitInstance();
    if (tallyvane::afx::ModalDialogHasFailed()) {
        std::fprintf(stderr, "%s: cannot create the dialog\n", command.c_str());
        return kExitFailure;
    }
    return status;
}
