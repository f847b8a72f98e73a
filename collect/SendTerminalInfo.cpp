#include "SendTerminalInfo.h"

#include <nlohmann/json.hpp>

#include <afxwin.h>

#include "ApiHelper.h"
#include "ExchangePreparation.h"
#include "TerminalInfoDocument.h"

namespace {

constexpr LPCWSTR kSentText = u"端末情報の送信に成功しました\n終了してください";
constexpr LPCWSTR kFailedText =
    u"端末情報の送信中にエラーが発生しました\nしばらくしてから、再度[実行]をお願いします";

void ShowOutcome(bool sent) {
    AfxMessageBox(SendOutcomeText(sent), MB_OK | (sent ? MB_ICONINFORMATION : MB_ICONERROR), 0);
}

}  // namespace

LPCWSTR SendOutcomeText(bool sent) { return sent ? kSentText : kFailedText; }

void SendTerminalInfo() {
    // A run that fails without a status (transport, TLS, time-out, memory) is an unsuccessful
    // send like any other: the user gets the error box and can press Run again.
    try {
        nlohmann::json document = ReadTerminalInfo();
        CApiHelper api;
        ShowOutcome(api.ReportTerminal(document));
        return;
    } catch (...) {}
    ShowOutcome(false);
}

SendTerminalInfoPreparation::SendTerminalInfoPreparation()
    : m_exchange(std::make_unique<tallyvane::api::ExchangePreparation>()) {}

SendTerminalInfoPreparation::~SendTerminalInfoPreparation() = default;
