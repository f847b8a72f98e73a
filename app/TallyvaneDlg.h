// The terminal inspection dialog.
#pragma once

#include <afxdialogex.h>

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

    DECLARE_MESSAGE_MAP()
};
