// terminal-api: a local stand-in for the maker's terminal web API, for development.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pthread.h>
#include <signal.h>

#include "ApiServer.h"
#include "ListFormat.h"
#include "Options.h"
#include "ReceivedStore.h"

namespace {

using namespace terminal_api;

int List(const Options& options) {
    if (!std::filesystem::exists(options.database)) {
        std::cout << (options.json ? FormatJson({}) : FormatTable({}));
        return 0;
    }
    const ReceivedStore store(options.database, ReceivedStore::Access::ReadOnly);
    const auto records = store.NewestFirst();
    std::cout << (options.json ? FormatJson(records) : FormatTable(records));
    return 0;
}

int Serve(const Options& options) {
    // Block the stop signals before the listener starts its threads, so that they all
    // inherit the mask and only sigwait below takes the signal.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    const auto folder = std::filesystem::path(options.database).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder);
    }
    ReceivedStore store(options.database, ReceivedStore::Access::ReadWrite);
    ServerSettings settings{options.port, options.certificate, options.key, options.forced_status,
                            options.max_header_bytes};
    {
        ApiServer server(settings, store);
        std::cout << "listening on https://127.0.0.1:" << options.port << "/api/tallyvane"
                  << " (database " << options.database << ")" << std::endl;
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
    }
    std::cout << "stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        switch (options.command) {
            case Options::Command::Help:
                std::cout << kUsage;
                return 0;
            case Options::Command::List:
                return List(options);
            case Options::Command::Serve:
                return Serve(options);
        }
    } catch (const std::invalid_argument& wrong) {
        std::cerr << "terminal-api: " << wrong.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << "terminal-api: " << failure.what() << std::endl;
        return 1;
    }
    return 1;
}
