// The Run command: read the seven license values, send them, tell the user the outcome.
#pragma once

#include <minwindef.h>

#include <memory>

namespace tallyvane::api {
class ExchangePreparation;
}

void SendTerminalInfo();

// The text of the box that tells the outcome: the success text when sent, else the failure text.
LPCWSTR SendOutcomeText(bool sent);

// Readies what the Run command's send needs before its first request, while the user has not
// pressed Run: the client's threads, and the TLS context with the trust store, on a thread of
// the client's. It returns at once. A Run pressed meanwhile works as ever; nothing is made
// twice, and nothing is sent or looked up. Destroying it waits for that work to end.
class SendTerminalInfoPreparation {
public:
    SendTerminalInfoPreparation();
    ~SendTerminalInfoPreparation();
    SendTerminalInfoPreparation(const SendTerminalInfoPreparation&) = delete;
    SendTerminalInfoPreparation& operator=(const SendTerminalInfoPreparation&) = delete;

private:
    std::unique_ptr<tallyvane::api::ExchangePreparation> m_exchange;
};
