#include "CommandLine.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <LicenseKey.h>
#include <ProductRegistry.h>
#include <UserRegCheck.h>
#include <sysexits.h>
#include <unistd.h>

#include <AfxResources.h>
#include <CurrentUserRegistry.h>
#include <afxwin.h>
#include <stringapiset.h>

#include "ApiHelper.h"
#include "SendTerminalInfo.h"
#include "StandardDescriptors.h"
#include "TerminalInfoDocument.h"

namespace tallyvane::app {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTryLater = EX_TEMPFAIL;

// "%1" stands for the name the program was started under.
constexpr std::string_view kHelp =
    R"(Usage: %1 [--display DISPLAY]
       %1 --show
       %1 --send
       %1 -h | --help | --version
Shows the terminal inspection dialog. Run sends this workstation's license values
to the terminal web API and tells in a message box whether that worked.

Options:
  --send             send the document as Run does, without a window, and print
                     the text of the box Run would show; the registry file goes to
                     stderr, and when the send fails, why, in one line. Running
                     --send is your agreement to the transfer, as pressing Run is.
                     It is tried once, never again by itself. No display is needed.
                     Alone only: with any other option it is a usage error.
  --show             print the document that Run would send (indented JSON, UTF-8)
                     and exit; the registry file it was read from (and why it
                     cannot be read, when it cannot) goes to stderr.
                     Nothing is sent and no display is needed.
  -h, --help         print this help and exit
  --version          print the version and exit
  --display DISPLAY  the X display to open, for the dialog (GTK's other options
                     work too); --send takes none of them

Unattended: the package's systemd user units send once a day (at a moment of
the first hour after midnight, fixed per machine) and, when a send ends with
status 75, again 30 minutes later. They are enabled by nobody until asked:
  systemctl --user enable --now tallyvane-send.timer    for yourself
  systemctl --global enable tallyvane-send.timer        for every user (as root)

Environment:
  WINEPREFIX         the Wine prefix whose user.reg is read. When unset or empty,
                     the prefix holding the product's key is looked for in ~/.wine
                     and the prefixes of winetricks, Bottles, Lutris, PlayOnLinux,
                     CrossOver, Heroic and Steam's Proton: the newest key write
                     wins; where none holds it, ~/.wine.
  https_proxy, no_proxy
                     the proxy for the request (http:// only). When they name
                     none, the desktop's proxy settings; a proxy of any other
                     kind fails the run.
  SSL_CERT_FILE, SSL_CERT_DIR
                     certificate authorities to trust instead of the system's

Exit status:
  0   the dialog was closed, the option's output was printed, or --send's
      document was accepted (even when its text could not be printed)
  1   no display, the dialog could not be loaded (the package tallyvane-gtk is
      not installed) or created, the output failed, or --send's document was
      refused: any status not named under 75, a certificate that does not
      verify, a proxy that refuses the credentials, or a failure on this
      machine; sending again will not help until someone acts
  2   an unknown option, an argument, --send with another option, or a GTK
      option without its value
  75  --send's document was not accepted for a reason that may pass: the
      name look-up, the connection (to the server or the proxy), a time-out,
      or the answer 408, 429 or 5xx; try again later
)";

// Everything written to stdout arrived; a closed output, a full disk or a closed pipe is a
// failure, said in one line, since what was to be printed did not arrive.
int Flushed(const std::string& program) {
    if (ClosedAtStart(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: cannot write the output: standard output is closed\n",
                     program.c_str());
        return kExitFailure;
    }
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write the output: %s\n", program.c_str(),
                 error ? std::strerror(error) : "write error");
    return kExitFailure;
}

// GTK's own options, as its option group takes them: named here without the toolkit, only so
// that they and their values are left for it when the dialog opens.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array<ToolkitOption, 5> kToolkitOptions{{
    {"--display", true},
    {"--class", true},
    {"--name", true},
    {"--gtk-module", true},
    {"--g-fatal-warnings", false},
}};

// The toolkit's option that `argument` is ("--display" or "--display=:1"), or null.
const ToolkitOption* FindToolkitOption(std::string_view argument) {
    for (const ToolkitOption& option : kToolkitOptions) {
        if (argument == option.name) return &option;
        if (option.takesValue && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return &option;
        }
    }
    return nullptr;
}

// A peer's reason phrase or an error's text, as one line of printable text.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

int PrintHelp(const std::string& program) {
    std::string text(kHelp);
    for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1", at)) {
        text.replace(at, 2, program);
        at += program.size();
    }
    std::fputs(text.c_str(), stdout);
    return Flushed(program);
}

int PrintVersion(const std::string& program) {
    // The version resource holds the number; the build writes it there from the project's.
    std::u16string_view name = u"Tallyvane";
    std::u16string_view version;
    if (const auto* info = resources::FindVersionInfo()) {
        for (const auto& [key, value] : info->strings) {
            if (key == u"FileDescription") name = value;
            if (key == u"ProductVersion") version = value;
        }
    }
    std::printf("%s %s\n", ToUtf8(name).c_str(), ToUtf8(version).c_str());
    return Flushed(program);
}

// The one search for the registry file, before the reads, whose choice the reads then use:
// when no prefix holds the product's key, says so at once (the reads then take over half a
// minute), where it looked, and which candidates could not be read.
CurrentUserRegistry PrintRegistryChoice(const std::string& program) {
    tallyvane::prefix::ProductRegistry chosen = tallyvane::prefix::FindProductRegistry();
    if (chosen.searched && !chosen.found) {
        std::fprintf(stderr, "%s: no Wine prefix%s holds %s; looked in:\n", program.c_str(),
                     chosen.unreadable.empty() ? "" : " that could be read",
                     ToUtf8(tallyvane::kLicenseKey).c_str());
        for (const std::string& place : tallyvane::prefix::DescribeSearchedPlaces()) {
            std::fprintf(stderr, "  %s\n", place.c_str());
        }
        // The file read anyway has its own line after the reads.
        for (const auto& [path, reason] : chosen.unreadable) {
            if (path == chosen.registry.file) continue;
            std::fprintf(stderr, "  could not read %s: %s\n", path.c_str(), reason.c_str());
        }
    }
    return std::move(chosen.registry);
}

// After the reads, the registry file they read (a prefix made while they waited is read from
// the moment it is found), and why it cannot be read when it cannot.
void PrintRegistryRead(const CurrentUserRegistryScope& registry) {
    const std::string file = registry.FileRead();
    const tallyvane::prefix::UserRegCheck check = tallyvane::prefix::CheckUserReg(file);
    std::string note;
    if (check.error == ENOENT) {
        note = " (no such file)";
    } else if (!check.Usable()) {
        note = " (cannot be read: " + check.Reason() + ")";
    }
    std::fprintf(stderr, "Registry: %s%s\n", file.c_str(), note.c_str());
}

int PrintDocument(const std::string& program) {
    const CurrentUserRegistryScope registry(PrintRegistryChoice(program));
    // The document and its dump as Run makes them; a failure Run would show as its error box
    // ends here with status 1.
    std::string text;
    try {
        text = ReadTerminalInfo().dump(2) + '\n';
    } catch (...) {
        PrintRegistryRead(registry);
        std::fprintf(stderr, "%s: the values could not be read\n", program.c_str());
        return kExitFailure;
    }
    PrintRegistryRead(registry);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Flushed(program);
}

// The answers that a server gives for a state that may pass by itself (RFC 9110, 15.5.9 and
// 15.6; RFC 6585, 4).
bool MayPass(std::uint16_t status) { return status == 408 || status == 429 || status / 100 == 5; }

// 0 accepted, 75 (EX_TEMPFAIL) worth trying again later by itself, 1 refused until someone acts.
int SendStatus(const ApiAnswer& answer) {
    using tallyvane::api::SendFailure;
    if (answer.accepted) return kExitOk;
    switch (answer.failure) {
        case SendFailure::None:
        case SendFailure::ProxyAnswer:
            return MayPass(answer.status) ? kExitTryLater : kExitFailure;
        case SendFailure::NameLookup:
        case SendFailure::Connection:
        case SendFailure::TimedOut:
            return kExitTryLater;
        case SendFailure::Certificate:
        case SendFailure::Protocol:
        case SendFailure::TooLarge:
        case SendFailure::Local:
            return kExitFailure;
    }
    return kExitFailure;
}

// The status code and the reason phrase as the server sent it, or the failure.
std::string Why(const ApiAnswer& answer) {
    if (answer.failure != tallyvane::api::SendFailure::None) return answer.error;
    return std::to_string(answer.status) + (answer.reason.empty() ? "" : " ") + answer.reason;
}

// Everything that Run does, without a window: the same reads and document, the same client, and
// the box's text printed instead of shown. One attempt, as Run makes one. The status is the
// send's: a document accepted is 0 even when its text cannot be printed afterwards.
int SendDocument(const std::string& program) {
    // A reader that has gone is a write error to tell, never the end of the process before its
    // status.
    std::signal(SIGPIPE, SIG_IGN);
    const CurrentUserRegistryScope registry(PrintRegistryChoice(program));
    ApiAnswer answer;
    try {
        nlohmann::json document = ReadTerminalInfo();
        CApiHelper api;
        answer = api.ReportTerminalAnswer(std::move(document));
    } catch (...) {
        answer.failure = tallyvane::api::SendFailure::Local;
        answer.error = "the document could not be read";
    }
    PrintRegistryRead(registry);
    const std::string text = ToUtf8(SendOutcomeText(answer.accepted)) + '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!answer.accepted)
        std::fprintf(stderr, "%s: %s\n", program.c_str(), OneLine(Why(answer)).c_str());
    Flushed(program);
    return SendStatus(answer);
}

int UsageError(const std::string& program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                 what.c_str(), program.c_str());
    return kExitUsage;
}

}  // namespace

std::optional<int> RunCommandLine(std::span<char* const> arguments) {
    const std::string program = afx::CommandName(arguments);
    bool help = false;
    bool version = false;
    bool show = false;
    bool send = false;
    int others = 0;               // options besides --send
    bool toolkitOptions = false;  // GTK's, for the dialog; the printing options pass them by
    bool options = true;          // until "--"
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string argument = arguments[i] ? arguments[i] : "";
        if (options && argument == "--") {
            options = false;
            continue;
        }
        // The tool takes no operands; a lone "-" is one.
        if (!options || argument.size() < 2 || argument[0] != '-') {
            return UsageError(program, "unexpected argument '" + argument + "'");
        }
        if (const ToolkitOption* option = FindToolkitOption(argument)) {
            toolkitOptions = true;
            // Its value is the next argument, whatever it looks like, as GLib takes it.
            if (option->takesValue && argument == option->name) {
                if (i + 1 == arguments.size()) {
                    return UsageError(program, "Missing argument for " + argument);
                }
                ++i;
            }
            continue;
        }
        if (argument == "--send") {
            send = true;
            continue;
        }
        ++others;
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--show") {
            show = true;
        } else {
            return UsageError(program, "unknown option '" + argument + "'");
        }
    }
    if (send && (others != 0 || toolkitOptions)) {
        return UsageError(program, "--send takes no other option");
    }
    if (send) return SendDocument(program);
    if (help) return PrintHelp(program);
    if (version) return PrintVersion(program);
    if (show) return PrintDocument(program);
    return std::nullopt;
}

}  // namespace tallyvane::app
