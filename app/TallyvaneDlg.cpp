#include "TallyvaneDlg.h"

#include <afxpriv.h>

CTallyvaneDlg::CTallyvaneDlg(CWnd* pParent) : CDialogEx(IDD_TALLYVANE_DIALOG, pParent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

BEGIN_MESSAGE_MAP(CTallyvaneDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDOK, &CTallyvaneDlg::OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, &CTallyvaneDlg::OnBnClickedCancel)
    ON_MESSAGE(WM_KICKIDLE, &CTallyvaneDlg::OnKickIdle)
END_MESSAGE_MAP()

BOOL CTallyvaneDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    // The one icon serves as big and small icon.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    return TRUE;  // the focus goes to the first tab stop, Run
}

void CTallyvaneDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);

        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // The icon, centred in the client area.
        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        int x = (rect.Width() - cxIcon + 1) / 2;
        int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialogEx::OnPaint();
    }
}

HCURSOR CTallyvaneDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTallyvaneDlg::OnBnClickedOk() {
    CWaitCursor wait;  // the dialog is busy, and handles no input, until the run's box
    SendTerminalInfo();
}

void CTallyvaneDlg::OnBnClickedCancel() { CDialogEx::OnCancel(); }

// The first time the dialog waits for the user, what Run's send needs is readied in the
// background, so that Run finds it made. No more idle messages are needed after that.
LRESULT CTallyvaneDlg::OnKickIdle(WPARAM, LPARAM) {
    if (!m_sendPreparation) m_sendPreparation.emplace();
    return FALSE;
}
