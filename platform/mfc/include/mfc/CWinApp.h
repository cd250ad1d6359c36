#pragma once
// The application object. There is one per process; constructing it makes it the current
// thread object. Its profile is the INI file m_pszProfileName.

#include <vector>

#include "mfc/CString.h"
#include "mfc/CStringArray.h"
#include "mfc/CWinThread.h"

class CCmdUI;
class CMenu;
class CCommandLineInfo;
class CDocManager;
class CDocTemplate;
class CDocument;

class MFC_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // ---- the program's run (AfxWinMain: InitInstance, then Run; ExitInstance also after a
    // failed start-up) ----
    // TRUE in the base.
    virtual BOOL InitInstance();
    // With a display the message loop. Without one nothing can arrive: what is queued is
    // dispatched (timers are not awaited), the headless hook is handed the main window, the
    // main window is closed as a user would close it and the exit processing runs.
    int Run() override;
    // The program's arguments (AfxWinMain's, less its own) one by one into rCmdInfo. Flags
    // begin with '-', or with '/' when no other '/' follows and no such path exists (an
    // absolute path is a file).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // New document, open or print the file; FALSE when that failed.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // The document read from the file through the first template, or null (reported).
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    // The recent-file list of nMaxMRU entries (at most 16), read from the profile's section
    // "Recent File List" (keys "File1"...), each made a full path as AddToRecentFileList makes
    // it; empty entries and those naming a file listed before are passed over.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    // The file goes to the top of the list under its full path (from the current folder,
    // without ".", ".." or doubled separators, '\\' read as '/'; links are not followed), the
    // last entry dropping off; the profile is written at once when the list changed. Paths
    // are compared byte for byte, as file names differ by case. A name with a control
    // character (which no profile line holds) is not listed.
    void AddToRecentFileList(LPCSTR lpszPathName);
    // The list into its profile section, in one write; keys beyond the list are deleted.
    void SaveStdProfileSettings();
    // As a popup menu opens: the list's item comes back to the menu it was taken out of while
    // the list was empty, now that the list has entries.
    void RestoreRecentFileMenu(CMenu* popup);
    // The shell's file associations and DDE have no counterpart here: these succeed.
    void EnableShellOpen() {}
    void RegisterShellFileTypes(BOOL bCompat = FALSE) { (void)bCompat; }
    BOOL Enable3dControls() { return TRUE; }
    // The framework's help: WinHelp with the help file (m_pszHelpFilePath, else the program's
    // name + ".hlp") for the main window. nCmd: HELP_CONTEXT (1) unless given.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 1);
    // The help contents (HELP_FINDER) and the help of the current context.
    void OnHelpFinder();
    void OnHelp();

    // Profile access through the private-profile functions on m_pszProfileName. Without a
    // profile name the reads give their defaults and the writes fail. A null section (the
    // write of three nulls) only flushes: the profile functions write through at once.
    CString GetProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    // Signed decimal, as the profile functions read it; the result is the int's bits.
    UINT GetProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileStringA(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    BOOL WriteProfileIntA(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);

    CString GetProfileString(LPCSTR s, LPCSTR e, LPCSTR d = nullptr) {
        return GetProfileStringA(s, e, d);
    }
    UINT GetProfileInt(LPCSTR s, LPCSTR e, int d) { return GetProfileIntA(s, e, d); }
    BOOL WriteProfileString(LPCSTR s, LPCSTR e, LPCSTR v) { return WriteProfileStringA(s, e, v); }
    BOOL WriteProfileInt(LPCSTR s, LPCSTR e, int v) { return WriteProfileIntA(s, e, v); }

    // The application's printer set-up into the dialog's hDevMode and hDevNames (the
    // application keeps owning them); the default printer's the first time. FALSE without
    // a printer.
    BOOL GetPrinterDeviceDefaults(struct PRINTDLGA* pPrintDlg);
    // Makes the set-up the application's; the old one is freed with bFreeOld.
    void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);
    // Runs the print dialog on the application's set-up; the printer and set-up it ends
    // with (also after Cancel) stay the application's. The dialog's result.
    int DoPrintDialog(class CPrintDialog* pPD);

    // The application's document templates (its document manager, made on first use, owns
    // them).
    void AddDocTemplate(CDocTemplate* pTemplate);
    // A new document of the first template (ID_FILE_NEW); the application's map lists it.
    void OnFileNew();
    // The document manager's open dialog and the chosen file opened (ID_FILE_OPEN).
    void OnFileOpen();
    // Closes the main window (ID_APP_EXIT).
    void OnAppExit();
    void CloseAllDocuments(BOOL bEndSession);

    // Icons of the resource module (AfxGetResourceHandle) and the system's (IDI_*).
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const;

    // The modeless dialogs whose dialog keys (Tab, Enter, Escape, arrows, mnemonics) the
    // message loop hands to IsDialogMessage, whatever their window's class or object. A
    // dialog adds itself when it is made and removes itself when it is destroyed; one
    // destroyed without that is passed over and forgotten.
    void AddModelessDialog(HWND hWnd);
    void RemoveModelessDialog(HWND hWnd);
    BOOL IsModelessDialog(HWND hWnd) const;
    // Input to a listed modeless dialog: its windows' own translation up to the dialog, then
    // IsDialogMessage (its owner's accelerators do not take its keys). Anything else: the
    // thread's translation (the window and its ancestors, then the main window's accelerators).
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Every AfxMessageBox goes through here: the application's name is the caption, the main
    // window the owner, and a box without an icon gets the usual one for its buttons.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Heap strings from strdup(): whoever replaces one frees the old value with free(); the
    // destructor frees them all.
    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    CDocManager* m_pDocManager = nullptr;
    // The recent files, most recent first; at most m_nMaxMRU.
    CStringArray m_recentFiles;
    UINT m_nMaxMRU = 0;

protected:
    // The menu item of ID_FILE_MRU_FILE1 stands for the list: it becomes its first entry and
    // the others follow it ("&1 plan.wtp", a long path cut in the middle); while the list is
    // empty it is taken out of the menu with the separator after it.
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    // Opens the entry (ID_FILE_MRU_FILE1...) as File Open does; a file that is no longer there
    // is told and leaves the list. FALSE for an id without an entry.
    BOOL OnOpenRecentFile(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<HWND> m_modelessDialogs;
    CString m_strRecentPlaceholder; // the text of the list's menu item in its resource
    HMENU m_hRecentMenu = nullptr;  // the menu the item was taken out of while the list was empty
    UINT m_nRecentBefore = 0;       // the id of the item it stood before there (-1: the last)
};

// The framework's entry: InitInstance, Run, and ExitInstance after a failed start-up too.
// 1 when start-up failed, else Run's result. argv[0] is the program.
MFC_API int AfxWinMain(int argc, char** argv);
// What the headless Run hands the main window to (the program's entry writes its picture);
// its result becomes the exit status when not 0.
using SdHeadlessHook = int (*)(HWND mainWnd);
MFC_API void SdSetHeadlessHook(SdHeadlessHook hook);
// OLE and the control container have no counterpart here: both succeed.
MFC_API BOOL AfxOleInit();
MFC_API void AfxEnableControlContainer();

// Message boxes of the framework; without an application object the box has no owner and
// no caption.
MFC_API int AfxMessageBox(LPCSTR lpszText, UINT nType = 0 /* MB_OK */, UINT nIDHelp = 0);
MFC_API int AfxMessageBox(UINT nIDPrompt, UINT nType = 0 /* MB_OK */, UINT nIDHelp = UINT(-1));

// The application object, or null.
MFC_API CWinApp* AfxGetApp();
// The application's m_hInstance, else the program's module.
MFC_API HINSTANCE AfxGetInstanceHandle();
// The module that resources (strings, dialogs, menus...) are loaded from.
MFC_API HINSTANCE AfxGetResourceHandle();
MFC_API void AfxSetResourceHandle(HINSTANCE hInstResource);
