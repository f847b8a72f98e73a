// The dialog framework the application is written against: application object, command
// targets with message maps, windows, dialogs and painting. The framework reaches the display
// through a port (AfxPort.h) that a backend implements; nothing of a toolkit shows here.
#pragma once

#include <span>
#include <string>

#include <afxres.h>
#include <tchar.h>
#include <winuser.h>

#define afx_msg

class CObject;
class CCmdTarget;
class CWnd;
class CWinApp;

namespace tallyvane::afx {
class WindowEvents;
struct KeyMessage;
}  // namespace tallyvane::afx

// The runtime class of a class, as RUNTIME_CLASS names it. Nothing here creates objects from
// it: the only use is naming the visual manager, which the backends do not draw with.
struct CRuntimeClass {
    const char* m_lpszClassName;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
#define DECLARE_DYNCREATE(class_name) \
public:                               \
    static CRuntimeClass* GetThisClass();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CRuntimeClass* class_name::GetThisClass() {          \
        static CRuntimeClass runtimeClass{#class_name};  \
        return &runtimeClass;                            \
    }

class CObject {
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// ---- Message maps ---------------------------------------------------------------------------

// How a handler is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,    // void Handler()
    AfxSig_hv,    // HCURSOR Handler()
    AfxSigCmd_v,  // void Handler() for a command or a control notification
    AfxSig_lwl,   // LRESULT Handler(WPARAM, LPARAM), for ON_MESSAGE
};

union AfxHandler {
    void (CCmdTarget::*vv)();
    HCURSOR (CCmdTarget::*hv)();
    LRESULT (CCmdTarget::*lwl)(WPARAM, LPARAM);
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    AfxSig nSig;
    AfxHandler pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

inline constexpr UINT CN_COMMAND = 0;  // a command from a menu, accelerator or the dialog keys

// The map macros are laid out by hand: an entry a line, as the maps that use them read.
// clang-format off
#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                            \
        using ThisClass [[maybe_unused]] = theClass;                             \
        using TheBaseClass = baseClass;                                          \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                   \
            {0, 0, 0, 0, AfxSig_end, {.vv = nullptr}}};                     \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
        return &messageMap;                                                 \
    }

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSigCmd_v, \
     {.vv = static_cast<void (CCmdTarget::*)()>(memberFxn)}},

#define ON_BN_CLICKED(id, memberFxn) \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<UINT>(id), AfxSigCmd_v, \
     {.vv = static_cast<void (CCmdTarget::*)()>(memberFxn)}},

#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, 0, AfxSig_vv, {.vv = static_cast<void (CCmdTarget::*)()>(&ThisClass::OnPaint)}},

#define ON_MESSAGE(message, memberFxn) \
    {message, 0, 0, 0, AfxSig_lwl, \
     {.lwl = static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(memberFxn)}},

#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, \
     {.hv = static_cast<HCURSOR (CCmdTarget::*)()>(&ThisClass::OnQueryDragIcon)}},
// clang-format on

// ---- Command targets, threads, the application ----------------------------------------------

class CCmdTarget : public CObject {
public:
    // Looks the command up in this object's message map and its bases; calls the handler.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry for the message (and, for WM_COMMAND, its code and ID), or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
};

class CWinApp : public CWinThread {
public:
    // Without a name the entry routine titles the application after its executable.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;

    // Called by the entry routine before the toolkit opens a display; FALSE ends the process
    // there with ExitInstance's status, without InitInstance.
    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    // The icon resource at the system's standard icon size (SM_CXICON); null when missing.
    HICON LoadIcon(UINT nIDResource) const;

    afx_msg void OnHelp();

    // The wait pointer over the application's windows while the thread is busy and handles no
    // input. The calls nest; the last End gives the windows their own pointers back. A message
    // box shows the normal pointer; Restore brings the wait pointer back after one.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
    // 1 begins, -1 ends, 0 restores.
    virtual void DoWaitCursor(int nCode);

protected:
    // Would place profile settings below HKEY_CURRENT_USER\Software\<key>\<title>. The
    // application keeps no profile settings, so the key is not kept either.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);

    int m_nWaitCursorCount = 0;
};

// The wait pointer for the object's lifetime, around work that keeps the thread busy.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait pointer again, after a message box has shown the normal one.
    void Restore();
};

CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();
CWnd* AfxGetMainWnd();

// The application's message box: modal, captioned with the application title and owned by
// the main window when there is one.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace tallyvane::afx {
// The process's arguments as the entry routine has them (the C runtime's __argc and __argv on
// Windows): the program name, then the options. In InitApplication they are all there, the
// toolkit's too, which are taken out only when a window is to open. Empty before AfxWinMain
// has run.
std::span<char* const> CommandArguments();

// The name that `arguments` (a process's, program name first) started the program under,
// without its folder: what messages on standard error name, as command-line programs' do.
std::string CommandName(std::span<char* const> arguments);
}  // namespace tallyvane::afx

// ---- Windows -------------------------------------------------------------------------------

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator LPRECT() { return this; }
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;

protected:
    // Message map first, then the window's default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: this object's map, then whoever the class routes unhandled commands to.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();

    afx_msg void OnPaint();

private:
    friend class tallyvane::afx::WindowEvents;
    friend class CPaintDC;

    UINT m_currentMessage = 0;
    WPARAM m_currentWParam = 0;
    LPARAM m_currentLParam = 0;
    bool m_defaultPaint = false;  // set when a WM_PAINT handler asked for the default paint
    HDC m_paintDC = nullptr;      // the paint in progress, around WM_PAINT
    HICON m_icons[2] = {};        // what WM_SETICON set, small and big
};

// ---- Painting ------------------------------------------------------------------------------

class CDC {
public:
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);
};

// The device context of one WM_PAINT: valid only inside the paint handler.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
};

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);

// ---- Dialogs -------------------------------------------------------------------------------

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the dialog from its template, runs it modally and returns what EndDialog was
    // given, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();

protected:
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class tallyvane::afx::WindowEvents;

    // A key pressed in the dialog while it runs modally, through the dialog manager; true when
    // the dialog took it.
    bool HandleKey(const tallyvane::afx::KeyMessage& key);

    UINT m_nIDTemplate;
    // The dialog's controls, keys and result while DoModal runs.
    struct Modal;
    Modal* m_modal = nullptr;
};
