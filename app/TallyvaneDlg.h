// The terminal inspection dialog.
#pragma once

#include <optional>

#include <afxdialogex.h>

#include "SendTerminalInfo.h"
#include "resource.h"

class CTallyvaneDlg : public CDialogEx {
public:
    explicit CTallyvaneDlg(CWnd* pParent = nullptr);

    enum { IDD = IDD_TALLYVANE_DIALOG };

protected:
    HICON m_hIcon;

    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // Made the first time the dialog waits for the user; the dialog's end waits for its work.
    std::optional<SendTerminalInfoPreparation> m_sendPreparation;
};
