// One whole run of the API client as the tool makes it: one process, one document, one POST.
// Usage: tv_bench_send BASE_URL   (e.g. https://localhost:PORT/api/; trust via SSL_CERT_FILE)
// Exit status 0 when the server answered 200, 1 for any other answer or none.
#include <exception>
#include <iostream>

#include <nlohmann/json.hpp>

#include "ApiBaseUrlOverride.h"
#include "ApiHelper.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " BASE_URL\n";
        return 2;
    }
    try {
        tallyvane::testing::SetApiBaseUrl(argv[1]);
        nlohmann::json document = nlohmann::json::object();
        for (const char* key : {"Account", "AccountName", "SubscriptionType", "Tech", "TechInfo",
                                "Term", "TimeStamp"}) {
            document[key] = "none";
        }
        CApiHelper api;
        return api.ReportTerminal(document) ? 0 : 1;
    } catch (const std::exception& error) {  // an exchange that ended without a status
        std::cerr << "no answer: " << error.what() << "\n";
        return 1;
    }
}
