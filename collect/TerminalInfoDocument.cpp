#include "TerminalInfoDocument.h"

#include <CurrentUserRegistry.h>

#include "StoredValueReader.h"

namespace {

// Member keys are spelled like the value names; this is also the document's key order.
struct StoredValueName {
    const char* key;
    LPCWSTR name;
};

constexpr StoredValueName kReadingOrder[] = {
    {"Account", u"Account"},
    {"AccountName", u"AccountName"},
    {"SubscriptionType", u"SubscriptionType"},
    {"Tech", u"Tech"},
    {"TechInfo", u"TechInfo"},
    {"Term", u"Term"},
    {"TimeStamp", u"TimeStamp"},
};

}  // namespace

nlohmann::json ReadTerminalInfo() {
    // The seven reads share one choice of the registry file (the caller's, when it made one),
    // made again only after a wait for a missing value has woken.
    const tallyvane::CurrentUserRegistryScope registry;
    nlohmann::json document = nlohmann::json::object();
    for (const auto& value : kReadingOrder) {
        document[value.key] = ReadStoredValue(value.name);
    }
    return document;
}
