// The application's dialog class on the headless port: Run and Exit pressed through its
// message map, with no display, a real HTTPS server and the message box recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

#include <HeadlessDialog.h>

#include <HeadlessMessageBox.h>
#include <afxpriv.h>

#include "ApiBaseUrlOverride.h"
#include "FileOpenWatch.h"
#include "TallyvaneDlg.h"
#include "TlsTestServer.h"
#include "WinePrefix.h"

namespace {

using tallyvane::testing::MessageBoxRecorder;
using tallyvane::testing::SetModalScript;

// The dialog loads its icon through the application object, as the tool's does.
CWinApp theApp;

const std::u16string kSent = u"端末情報の送信に成功しました\n終了してください";

void Click(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }

class HeadlessDialog : public ::testing::Test {
protected:
    void SetUp() override {
        tallyvane::testing::TrustTestCertificates();
        m_prefix.WriteSampleLicense();
        tallyvane::testing::SetApiBaseUrl(m_server.Url("/api/"));
    }
    void TearDown() override {
        SetModalScript({});
        tallyvane::testing::SetApiBaseUrl("");
    }

    tallyvane::testing::WinePrefix m_prefix;
    tallyvane::testing::TlsTestServer m_server;
    MessageBoxRecorder m_boxes;
};

TEST_F(HeadlessDialog, RunSendsAndShowsTheBoxWhileTheDialogStaysOpenThenExitEndsIt) {
    std::size_t boxesAfterRun = 0;
    std::size_t boxesAfterSecondRun = 0;
    CTallyvaneDlg dialog;
    SetModalScript([&] {
        Click(dialog, IDOK);
        boxesAfterRun = m_boxes.Boxes().size();
        Click(dialog, IDOK);  // still open: Run again
        boxesAfterSecondRun = m_boxes.Boxes().size();
        Click(dialog, IDCANCEL);
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_EQ(boxesAfterRun, 1u);
    EXPECT_EQ(boxesAfterSecondRun, 2u);
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, kSent);
    EXPECT_EQ(m_boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(m_server.WaitForRequests(2).size(), 2u);
}

// The tool's dialog, whose user presses Run as soon as it waits: right after its first idle
// message, which it handles as the tool's does.
class PressRunWhenIdle : public CTallyvaneDlg {
public:
    explicit PressRunWhenIdle(std::function<void()> beforeRun)
        : m_beforeRun(std::move(beforeRun)) {}

protected:
    afx_msg LRESULT OnIdleThenRun(WPARAM wParam, LPARAM lParam) {
        const LRESULT more = OnKickIdle(wParam, lParam);
        if (!m_pressed) {
            m_pressed = true;
            tallyvane::testing::PostEvent([this] {
                m_beforeRun();
                Click(*this, IDOK);
            });
        }
        return more;
    }
    DECLARE_MESSAGE_MAP()

private:
    std::function<void()> m_beforeRun;
    bool m_pressed = false;
};

BEGIN_MESSAGE_MAP(PressRunWhenIdle, CTallyvaneDlg)
    ON_MESSAGE(WM_KICKIDLE, &PressRunWhenIdle::OnIdleThenRun)
END_MESSAGE_MAP()

// Once the dialog waits for the user, what Run's send needs is made: the trust store is read
// then, not at Run, and nothing is sent before Run.
TEST_F(HeadlessDialog, WaitingForTheUserReadiesRunWithoutSendingAnything) {
    tallyvane::testing::FileOpenWatch trustStore(tallyvane::testing::TrustTestCertificates().ca);
    int opensWhenRunPressed = -1;
    std::size_t requestsWhenRunPressed = 0;
    PressRunWhenIdle dialog([&] {
        opensWhenRunPressed = trustStore.Opens(std::chrono::seconds(10));
        requestsWhenRunPressed = m_server.Requests().size();
    });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_EQ(opensWhenRunPressed, 1);
    EXPECT_EQ(requestsWhenRunPressed, 0u);
    EXPECT_EQ(trustStore.Opens(), 1);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, kSent);
    EXPECT_EQ(m_server.WaitForRequests(1).size(), 1u);
}

TEST_F(HeadlessDialog, ACloseRequestEndsItLikeExitWithNothingSent) {
    CTallyvaneDlg dialog;
    SetModalScript([&] { dialog.SendMessage(WM_CLOSE); });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
