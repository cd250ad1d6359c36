#pragma once
// Thread object of the framework; the application object is one.

#include "mfc/CCmdTarget.h"
#include "win32/user.h"

class CException;
class CWnd;

class MFC_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    ~CWinThread() override;

    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // The message loop: idle processing while the queue is empty, then one message at a
    // time through PumpMessage until WM_QUIT; returns ExitInstance's code.
    virtual int Run();
    // Takes one message (waiting for it) and, unless PreTranslateMessage takes it,
    // translates and dispatches it. FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // The message's window and its ancestors up to the main window first (their
    // PreTranslateMessage), then the main window for messages of other top-level windows.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // lCount 0: the visible main window and its descendants update their items
    // (WM_IDLEUPDATECMDUI); from 1 the temporary window and GDI objects are deleted.
    // TRUE while more idle work is wanted.
    virtual BOOL OnIdle(LONG lCount);
    // The WM_QUIT code by default.
    virtual int ExitInstance();
    // The one home of what a message's handler lets out (a framework exception, or another
    // made one by SdCurrentException), with the message; takes and deletes e. By default it
    // is reported (a CUserException was told already); the result stands for the handler's:
    // -1 for WM_CREATE (the window is not made), else 0. A window being painted counts as
    // painted before this is called; a message that comes again by itself (a paint, a timer,
    // a pointer move, an idle update) and fails again before it succeeded once comes here as
    // a CUserException, so that it is not told at every repetition.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur{};
};

// The current thread object: the application object, or one that a test has set; null when
// there is none. The process has one user-interface thread, so the answer is process-wide.
MFC_API CWinThread* AfxGetThread();
// Makes pThread the current thread object and returns the previous one.
MFC_API CWinThread* SdSetCurrentThread(CWinThread* pThread);
// The current thread's main window, or null.
MFC_API CWnd* AfxGetMainWnd();
