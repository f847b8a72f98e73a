// The application's dialog class on the headless port: Run and Exit pressed through its
// message map, with no display, a real HTTPS server and the message box recorded.
#include <gtest/gtest.h>

#include <HeadlessDialog.h>

#include <HeadlessMessageBox.h>

#include "ApiBaseUrlOverride.h"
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

TEST_F(HeadlessDialog, ACloseRequestEndsItLikeExitWithNothingSent) {
    CTallyvaneDlg dialog;
    SetModalScript([&] { dialog.SendMessage(WM_CLOSE); });

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_TRUE(m_server.Requests().empty());
}

}  // namespace
