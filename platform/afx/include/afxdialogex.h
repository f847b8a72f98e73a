// The extended dialog. Its own additions (background colour or image) are unused by the
// application, so it is the plain dialog with its own message map.
#pragma once

#include <afxwin.h>

class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialogEx() override;

    DECLARE_MESSAGE_MAP()
};
