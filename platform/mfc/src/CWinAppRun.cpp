// The framework's entry and the application's run: start-up, the shell command and the
// headless run.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WndState.h"
#include "mfc/CCommandLineInfo.h"
#include "mfc/CDocTemplate.h"
#include "mfc/CDocument.h"
#include "mfc/CException.h"
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"
#include "mfc/FrameworkIds.h"
#include "mfc/ProgramArguments.h"
#include "win32/DisplayBackend.h"
#include "win32/help.h"

namespace {
std::vector<std::string>& programArgs() {
    static std::vector<std::string> args;
    return args;
}
SdHeadlessHook headlessHook = nullptr;

// A lost display ends the run inside whatever loop is waiting; the exit processing still runs.
void exitOnLostDisplay() {
    if (CWinApp* app = AfxGetApp()) app->ExitInstance();
}

// Each message taken from the queue goes the usual way; WM_QUIT stops and is kept in
// msgCur. A loop that keeps posting itself new work ends after this many messages.
constexpr int kMaxQueuedMessages = 100000;
bool dispatchQueued(CWinApp& app) {
    MSG msg;
    for (int n = 0; n < kMaxQueuedMessages && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        if (msg.message == WM_QUIT) {
            app.m_msgCur = msg;
            return false;
        }
        try {
            if (!app.PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        } catch (...) {
            sdwnd::handOverException(SdCurrentException(), msg);
        }
    }
    return true;
}
} // namespace

const std::vector<std::string>& AfxProgramArguments() {
    return programArgs();
}

BOOL AfxOleInit() {
    return TRUE;
}

void AfxEnableControlContainer() {}

void SdSetHeadlessHook(SdHeadlessHook hook) {
    headlessHook = hook;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    if (::SdDisplayActive()) {
        ::SdSetDisplayLostExit(&exitOnLostDisplay);
        const int code = CWinThread::Run();
        ::SdSetDisplayLostExit(nullptr);
        return code;
    }
    int hookResult = 0;
    if (dispatchQueued(*this)) {
        OnIdle(0);
        if (headlessHook != nullptr && m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr)
            hookResult = headlessHook(m_pMainWnd->m_hWnd);
        if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr)
            m_pMainWnd->SendMessage(WM_CLOSE);
        dispatchQueued(*this);
    }
    const int code = ExitInstance();
    return hookResult != 0 ? hookResult : code;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    const std::vector<std::string>& args = programArgs();
    for (size_t i = 0; i < args.size(); ++i) {
        const char* arg = args[i].c_str();
        // '-' leads a flag; '/' only when neither another '/' nor a '.' follows and nothing
        // of that name exists, as absolute paths begin with one too ("/tmp", a file in the
        // root). A missing "/a.wtp" is a file, so that its open fails aloud.
        const bool flag =
            arg[0] != '\0' && arg[1] != '\0' &&
            (arg[0] == '-' ||
             (arg[0] == '/' && std::strpbrk(arg + 1, "/.") == nullptr && ::access(arg, F_OK) != 0));
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        if (OpenDocumentFile(rCmdInfo.m_strFileName) == nullptr) return FALSE;
        if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return TRUE;
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    default:
        return TRUE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
    if (m_pDocManager == nullptr || m_pDocManager->GetDocTemplateCount() == 0) return nullptr;
    if (lpszFileName == nullptr || ::access(lpszFileName, R_OK) != 0) {
        // The system's reason, in words a user can act on.
        const int error = lpszFileName == nullptr ? ENOENT : errno;
        const char* reason = "the system refused it";
        switch (error) {
        case ENOENT:
            reason = "there is no such file";
            break;
        case EACCES:
        case EPERM:
            reason = "permission denied: you may not read it";
            break;
        case ENOTDIR:
            reason = "a part of its path is not a folder";
            break;
        case ENAMETOOLONG:
            reason = "its name is too long";
            break;
        case ELOOP:
            reason = "its path holds a loop of links";
            break;
        case EIO:
            reason = "the disk could not be read";
            break;
        default:
            break;
        }
        CString text;
        text.Format("Cannot open the file %s: %s.", lpszFileName != nullptr ? lpszFileName : "",
                    reason);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    // The document lists the file among the recent ones as it takes its name.
    return m_pDocManager->GetDocTemplate(0)->OpenDocumentFile(lpszFileName);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    CString file = m_pszHelpFilePath != nullptr ? CString(m_pszHelpFilePath) : CString();
    if (file.IsEmpty() && m_pszExeName != nullptr) file = CString(m_pszExeName) + ".hlp";
    CWnd* main = GetMainWnd();
    ::WinHelpA(main != nullptr ? main->m_hWnd : nullptr, file, nCmd, dwData);
}

void CWinApp::OnHelpFinder() {
    WinHelp(0, HELP_FINDER);
}

void CWinApp::OnHelp() {
    WinHelp(0, HELP_CONTEXT);
}

int AfxWinMain(int argc, char** argv) {
    std::vector<std::string>& args = programArgs();
    args.clear();
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        std::fprintf(stderr, "%s: no application object\n", argc > 0 ? argv[0] : "program");
        return 1;
    }
    if (!app->InitInstance()) {
        // A frame made before the failure goes first; the exit processing runs as after a run.
        if (app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
            ::DestroyWindow(app->m_pMainWnd->m_hWnd);
        app->m_pMainWnd = nullptr;
        app->ExitInstance();
        return 1;
    }
    return app->Run();
}
