#include "Tallyvane.h"

#include <memory>

#include <ProductRegistry.h>

#include <afxcontrolbars.h>
#include <commctrl.h>

#include "CommandLine.h"
#include "TallyvaneDlg.h"

BEGIN_MESSAGE_MAP(CTallyvaneApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CTallyvaneApp::CTallyvaneApp() : CWinApp(nullptr) {}

// The one application object.
CTallyvaneApp theApp;

BOOL CTallyvaneApp::InitApplication() {
    // HKEY_CURRENT_USER is the product's prefix, for the dialog's Runs and for every option
    // that reads the values.
    tallyvane::prefix::UseProductRegistry();
    // Options are handled before the toolkit is loaded, so that they work without it and
    // without a display.
    const auto status = tallyvane::app::RunCommandLine(tallyvane::afx::CommandArguments());
    if (!status) return CWinApp::InitApplication();
    m_commandLineStatus = *status;
    return FALSE;
}

int CTallyvaneApp::ExitInstance() {
    const int status = CWinApp::ExitInstance();
    return m_commandLineStatus != 0 ? m_commandLineStatus : status;
}

BOOL CTallyvaneApp::InitInstance() {
    INITCOMMONCONTROLSEX initControls;
    initControls.dwSize = sizeof(initControls);
    initControls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initControls);

    CWinApp::InitInstance();

    auto shellManager = std::make_unique<CShellManager>();

    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));

    SetRegistryKey(_T("アプリケーション ウィザードで生成されたローカル アプリケーション"));

    CTallyvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();  // IDCANCEL after Exit, Esc or a close request; -1 when it could not be created

    shellManager.reset();

    ControlBarCleanUp();

    // The dialog has ended: end the process rather than start the application's message loop.
    return FALSE;
}
