/*
 * Keeps the application object that registers itself as the process's application and current
 * thread, reads and writes settings in its private profile file, and forwards file commands to a
 * document manager created with the first template. Modeless dialogs are listed so that
 * PreTranslateMessage can give them their keyboard and mouse messages before the thread's own
 * handling.
 */
#include "mfc/CWinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppState.h"
#include "mfc/CDocTemplate.h"
#include "mfc/CWnd.h"
#include "win32/dialog.h"
#include "win32/kernel.h"
#include "win32/module.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace appstate {
std::atomic<CWinThread*> currentThread{nullptr};
std::atomic<CWinApp*> app{nullptr};
} // namespace appstate

CWinApp::CWinApp(LPCSTR lpszAppName) {
    if (lpszAppName != nullptr) m_pszAppName = strdup(lpszAppName);
    appstate::app.store(this);
    appstate::currentThread.store(this);
}

CWinApp::~CWinApp() {
    delete m_pDocManager;
    m_pDocManager = nullptr;
    CWinApp* self = this;
    // The global is cleared only if it still points to this object, so an application registered
    // later is left alone.
    appstate::app.compare_exchange_strong(self, nullptr);
    if (m_hDevMode != nullptr) ::GlobalFree(m_hDevMode);
    if (m_hDevNames != nullptr) ::GlobalFree(m_hDevNames);
    // Each string is released with free, so each must have been allocated with malloc or strdup.
    for (LPCSTR* p :
         {&m_pszAppName, &m_pszExeName, &m_pszHelpFilePath, &m_pszProfileName, &m_pszRegistryKey}) {
        std::free(const_cast<char*>(*p));
        *p = nullptr;
    }
}

CString CWinApp::GetProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
    if (lpszDefault == nullptr) lpszDefault = "";
    // With no profile file, the default is returned unchanged.
    if (m_pszProfileName == nullptr) return CString(lpszDefault);
    // A value cut to fit returns size - 1 (size - 2 for name lists): try again with more room.
    std::vector<char> buffer(512);
    for (;;) {
        const DWORD n =
            ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, buffer.data(),
                                       DWORD(buffer.size()), m_pszProfileName);
        // With 512 bytes, a result of 510 counts as cut and the buffer grows to 2048; 509 is
        // returned. At 16 MiB (1 << 24), whatever was read is returned.
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
            // The min keeps the length inside the buffer whatever the call returned.
            return CString(buffer.data(), int(std::min<std::size_t>(n, buffer.size() - 1)));
        }
        buffer.resize(buffer.size() * 4);
    }
}

UINT CWinApp::GetProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
    // With no profile file, the default is returned.
    if (m_pszProfileName == nullptr) return UINT(nDefault);
    return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
    if (m_pszProfileName == nullptr) return FALSE;
    if (lpszSection == nullptr) return TRUE; // flush request: nothing is held back
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
    char text[16];
    // 16 characters hold any int, such as "-2147483648" with its terminator.
    std::snprintf(text, sizeof text, "%d", nValue);
    return WriteProfileStringA(lpszSection, lpszEntry, text);
}

CWinApp* AfxGetApp() {
    // The result is null before an application is constructed or after it is destroyed.
    return appstate::app.load();
}

HINSTANCE AfxGetInstanceHandle() {
    CWinApp* app = AfxGetApp();
    // Without an application or its instance, the executable's own module handle is used.
    return app != nullptr && app->m_hInstance != nullptr ? app->m_hInstance
                                                         : ::GetModuleHandleA(nullptr);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    // The manager is created on the first template and deleted by the destructor.
    if (m_pDocManager == nullptr) m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

void CWinApp::OnFileNew() {
    if (m_pDocManager != nullptr) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
    if (m_pDocManager != nullptr) m_pDocManager->OnFileOpen();
}

void CWinApp::OnAppExit() {
    // WM_CLOSE is sent, not posted, so the main window handles it before this call returns.
    if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocManager != nullptr) m_pDocManager->CloseAllDocuments(bEndSession);
}

// ---- modeless dialogs ----

void CWinApp::AddModelessDialog(HWND hWnd) {
    // Null handles and duplicates are ignored.
    if (hWnd == nullptr || IsModelessDialog(hWnd)) return;
    m_modelessDialogs.push_back(hWnd);
}

void CWinApp::RemoveModelessDialog(HWND hWnd) {
    std::erase(m_modelessDialogs, hWnd);
}

BOOL CWinApp::IsModelessDialog(HWND hWnd) const {
    return hWnd != nullptr && std::find(m_modelessDialogs.begin(), m_modelessDialogs.end(), hWnd) !=
                                  m_modelessDialogs.end();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    // Dialogs whose windows are gone are dropped before each message is looked at.
    std::erase_if(m_modelessDialogs, [](HWND dialog) { return !::IsWindow(dialog); });
    const bool input = pMsg != nullptr && pMsg->hwnd != nullptr &&
                       ((pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                        (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST));
    if (input) {
        // A copy: the dialog may close itself (Escape) while it handles the key.
        const std::vector<HWND> dialogs = m_modelessDialogs;
        for (HWND dialog : dialogs)
            if (pMsg->hwnd == dialog || ::IsChild(dialog, pMsg->hwnd)) {
                // Its controls and its own object first; its keys are its own, not its
                // owner's accelerators.
                if (CWnd::WalkPreTranslateTree(dialog, pMsg)) return TRUE;
                // The first listed dialog that holds the target decides; the message reaches
                // neither later dialogs nor the thread's own handling.
                return ::IsDialogMessageA(dialog, pMsg);
            }
    }
    // Messages outside every modeless dialog go the normal way.
    return CWinThread::PreTranslateMessage(pMsg);
}
