// The application object.
#pragma once

#include <afxwin.h>

class CTallyvaneApp : public CWinApp {
public:
    CTallyvaneApp();

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CTallyvaneApp theApp;
