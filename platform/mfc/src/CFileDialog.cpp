/*
 * Implements an old-style file open/save dialog over the POSIX file system and fills in the
 * caller's OPENFILENAME record. DoModal picks and normalises the starting folder, and the dialog
 * is built from a caller's resource template or an in-memory one. PreInitDialog fills the type
 * combo, name field and both lists, and adds an explorer-style child template below the standard
 * controls. fillLists keeps m_folderEntries row-for-row with the folder list, so list handlers can
 * map a selection back to a path. OnOK resolves the typed name, checks it against the flags and
 * writes the result into m_ofn before the dialog closes.
 */
#include "mfc/CFileDialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "mfc/CControls.h"
#include "mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
ON_CONTROL(LBN_DBLCLK, lst2, OnFolderOpen)
ON_CONTROL(LBN_DBLCLK, lst1, OnFileDblClk)
ON_CONTROL(CBN_SELCHANGE, cmb1, OnTypeChange)
ON_CONTROL(LBN_SELCHANGE, lst1, OnFileSelChange)
END_MESSAGE_MAP()

namespace fs = std::filesystem;

namespace {

// The framework's template: the standard controls of the old-style dialog.
std::vector<BYTE> builtInTemplate() {
    // Builds a DLGTEMPLATE in memory: the header, then one DLGITEMTEMPLATE per item, each followed
    // by its class name, title and creation-data size.
    std::vector<BYTE> bytes;
    auto append = [&bytes](const void* p, std::size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    auto word = [&append](WORD w) { append(&w, 2); };
    // Each byte becomes one 16-bit unit with a zero high byte, and the string ends with a zero
    // unit.
    auto text = [&word](const char* s) {
        for (; *s != '\0'; ++s)
            word(WORD(static_cast<unsigned char>(*s)));
        word(0);
    };
    struct Item {
        const char* cls;
        const char* title;
        int id;
        DWORD style;
        short x, y, cx, cy;
    };
    const Item items[] = {
        {"Static", "File &name:", stc3, 0, 6, 6, 76, 9},
        {"Edit", "", edt1, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12},
        {"ListBox", "", lst1, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 6, 32,
         90, 68},
        {"Static", "&Folders:", -1, 0, 110, 6, 92, 9},
        {"Static", "", stc1, SS_NOPREFIX, 110, 18, 92, 9},
        {"ListBox", "", lst2, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 110, 32, 92, 68},
        // The types span both lists: a type's name and patterns show whole. No drives list:
        // every folder lies under the root, which the folder list reaches.
        {"Static", "List files of &type:", stc2, 0, 6, 104, 196, 9},
        {"ComboBox", "", cmb1, WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 6, 114, 196,
         36},
        {"Button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
        {"Button", "Cancel", IDCANCEL, WS_TABSTOP, 208, 24, 50, 14},
        {"Button", "&Help", pshHelp, WS_TABSTOP, 208, 46, 50, 14},
        {"Button", "&Read only", chx1, WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12},
    };
    // Centred on its owner (the screen without one), as the system's file dialogs open.
    DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                     0,
                     WORD(sizeof items / sizeof items[0]),
                     0,
                     0,
                     264,
                     132};
    append(&head, sizeof head);
    // Empty menu and default window class, then an empty caption that PreInitDialog replaces.
    word(0);
    word(0);
    text("");
    for (const Item& item : items) {
        // Each item record must start on a 4-byte boundary, so padding goes in before every item.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        DLGITEMTEMPLATE t{
            item.style | WS_CHILD | WS_VISIBLE, 0, item.x, item.y, item.cx, item.cy, WORD(item.id)};
        append(&t, sizeof t);
        text(item.cls);
        text(item.title);
        // No creation data follows the item.
        word(0);
    }
    return bytes;
}

const std::vector<BYTE>& defaultTemplate() {
    // Built once and kept for the whole program, so the pointer FindTemplate hands out stays
    // valid.
    static const std::vector<BYTE> bytes = builtInTemplate();
    return bytes;
}

// Text after the last slash or backslash: "a/b.txt" gives "b.txt", "/" gives "", and a name with
// no separator is returned whole.
std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the file name has an extension of its own: a dot after its first character with
// something behind it ("plan.wtp"; not "plan", "plan." nor ".profile").
bool hasOwnExtension(const fs::path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.find_last_of('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// The path a non-empty name typed in the folder stands for: absolute, or within the folder;
// either separator.
fs::path typedPath(const std::string& folder, std::string text) {
    // text must not be empty, because front() is read. Example: folder "/home/u" and
    // "..\docs\a.txt" become "/home/u/../docs/a.txt", which normalises to "/home/docs/a.txt".
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path path = text.front() == '/' ? fs::path(text) : fs::path(folder) / text;
    return path.lexically_normal();
}

bool hasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// patterns is a ';'-separated list, matched without regard to case. "*.wtp; *.wmp" matches
// "Plan.WMP" through its second piece once the leading blank is trimmed. An empty list makes one
// pass with an empty pattern and returns false.
bool matches(const std::string& patterns, const std::string& name) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern = patterns.substr(start, end - start);
        // Only leading blanks are removed here.
        pattern.erase(0, pattern.find_first_not_of(' '));
        // "*.*" names every file, with an extension or not.
        if (pattern == "*.*" || pattern == "*") return true;
        if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
        // After the last piece start becomes size()+1, which ends the loop.
        start = end + 1;
    }
    return false;
}

// The child template's procedure: what its controls tell it goes on to the file dialog.
INT_PTR childTemplateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Returning FALSE leaves the focus where the file dialog put it.
        return FALSE;
    // The result goes into DWLP_MSGRESULT, and TRUE tells the dialog manager the message was
    // handled.
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT,
                            ::SendMessageA(::GetParent(hwnd), message, wParam, lParam));
        return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // Colour answers are the returned brush itself.
        return INT_PTR(::SendMessageA(::GetParent(hwnd), message, wParam, lParam));
    default:
        return FALSE;
    }
}

} // namespace

// Points m_ofn at the object's own name and title buffers, with sizes counted in chars. The filter
// index starts at 1, the first type.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName,
                         DWORD dwFlags, LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
    m_pParentWnd = pParentWnd;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.Flags = dwFlags;
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.nFilterIndex = 1;
    if (lpszFileName != nullptr)
        std::snprintf(m_szFileName, sizeof m_szFileName, "%s", lpszFileName);
    if (lpszFilter != nullptr) {
        // "a|b|c|d||" becomes the NUL-separated list the dialog reads.
        m_strFilter = lpszFilter;
        std::string filter(static_cast<LPCSTR>(m_strFilter), std::size_t(m_strFilter.GetLength()));
        std::replace(filter.begin(), filter.end(), '|', '\0');
        // Two extra NULs make sure the list ends with an empty string, even when the caller left
        // off the final "||".
        filter.push_back('\0');
        filter.push_back('\0');
        // The CString is built from an explicit length rather than up to the first NUL, because
        // the list has NULs inside it.
        m_strFilter = CString(filter.data(), int(filter.size()));
        m_ofn.lpstrFilter = m_strFilter;
    }
}

CFileDialog::~CFileDialog() = default;

// True only for an explorer-style dialog that names a template; that template is then added as a
// child, not used as the whole dialog.
bool CFileDialog::hasChildTemplate() const {
    return (m_ofn.Flags & OFN_EXPLORER) && (m_ofn.Flags & OFN_ENABLETEMPLATE) &&
           m_ofn.lpTemplateName != nullptr;
}

// For an old-style dialog that names a template, that resource from hInstance (or the resource
// handle) is the whole dialog, and templateId gets its number when it is an integer resource. In
// every other case the built-in template is used.
LPCDLGTEMPLATE CFileDialog::FindTemplate(int* templateId) const {
    *templateId = 0;
    if (!hasChildTemplate() && (m_ofn.Flags & OFN_ENABLETEMPLATE) &&
        m_ofn.lpTemplateName != nullptr) {
        HINSTANCE module = m_ofn.hInstance != nullptr ? m_ofn.hInstance : AfxGetResourceHandle();
        HRSRC found = ::FindResourceA(module, m_ofn.lpTemplateName, RT_DIALOG);
        // A named template that cannot be found gives nullptr, not the built-in one.
        if (found == nullptr) return nullptr;
        if (IS_INTRESOURCE(m_ofn.lpTemplateName))
            *templateId = int(reinterpret_cast<UINT_PTR>(m_ofn.lpTemplateName));
        return static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(module, found)));
    }
    return reinterpret_cast<LPCDLGTEMPLATE>(defaultTemplate().data());
}

// Works out m_folder before the dialog exists, because fillLists reads it during initialisation.
INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    std::error_code error;
    std::string start;
    if (m_ofn.lpstrInitialDir != nullptr && *m_ofn.lpstrInitialDir != '\0') {
        start = m_ofn.lpstrInitialDir;
    } else {
        const std::string file = m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "";
        const auto slash = file.find_last_of("/\\");
        // "/tmp/a.txt" gives "/tmp", and "/a.txt" gives "/" rather than an empty string.
        if (slash != std::string::npos) start = file.substr(0, slash == 0 ? 1 : slash);
    }
    // A start that is missing or is not a directory falls back to the process's current directory;
    // error codes keep these calls from throwing.
    if (start.empty() || !fs::is_directory(start, error)) start = fs::current_path(error).string();
    m_folder = fs::absolute(start, error).lexically_normal().string();
    // "/home/u/" becomes "/home/u"; the root "/" keeps its only character.
    if (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    return CDialog::DoModal();
}

// Sets up the controls once the dialog window exists. Every control is looked up and skipped if
// missing, so a caller's template may leave any of them out.
void CFileDialog::PreInitDialog() {
    if (m_ofn.lpstrTitle != nullptr)
        SetWindowText(m_ofn.lpstrTitle);
    else if (GetWindowTextLength() == 0)
        SetWindowText(m_bOpenFileDialog ? "Open" : "Save As");
    if (HWND help = ::GetDlgItem(m_hWnd, pshHelp); help && !(m_ofn.Flags & OFN_SHOWHELP))
        ::ShowWindow(help, SW_HIDE);
    if (HWND readOnly = ::GetDlgItem(m_hWnd, chx1)) {
        if (m_ofn.Flags & OFN_HIDEREADONLY) ::ShowWindow(readOnly, SW_HIDE);
        ::SendMessageA(readOnly, BM_SETCHECK, (m_ofn.Flags & OFN_READONLY) ? 1 : 0, 0);
    }
    if (HWND types = ::GetDlgItem(m_hWnd, cmb1)) {
        // The filter is pairs of display name and patterns; only the display names go into the
        // combo. The walk stops at the empty terminator, or when a name has no patterns after it.
        for (LPCSTR p = m_ofn.lpstrFilter; p != nullptr && *p != '\0';) {
            ::SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
            p += std::strlen(p) + 1;
            if (*p == '\0') break;
            p += std::strlen(p) + 1;
        }
        // nFilterIndex counts from 1; 0 is treated as the first type.
        const int index = m_ofn.nFilterIndex > 0 ? int(m_ofn.nFilterIndex) - 1 : 0;
        ::SendMessageA(types, CB_SETCURSEL, WPARAM(index), 0);
    }
    if (HWND name = ::GetDlgItem(m_hWnd, edt1)) {
        // The name field holds the file system's bytes, typed in letters of any script.
        SdEditHoldsFileName(name, TRUE);
        ::SetWindowTextA(name, nameOf(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "").c_str());
    }
    fillLists();
    // The child is parented to this window and sized from its client area, so it is made last.
    if (hasChildTemplate()) createChildTemplate();
}

// The child sits at the left edge just below the client area, and the dialog grows to fit it. If
// any step fails, m_hWndChild stays nullptr.
void CFileDialog::createChildTemplate() {
    m_hWndChild = nullptr;
    HINSTANCE module = m_ofn.hInstance != nullptr ? m_ofn.hInstance : AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(module, m_ofn.lpTemplateName, RT_DIALOG);
    if (found == nullptr) return;
    auto child = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(module, found)));
    if (child == nullptr) return;
    m_hWndChild = ::CreateDialogIndirectParamA(module, child, m_hWnd, childTemplateProc, 0);
    if (m_hWndChild == nullptr) return;
    // Below the standard controls, the dialog grown to hold it.
    RECT client{}, inner{}, outer{};
    ::GetClientRect(m_hWnd, &client);
    ::GetClientRect(m_hWndChild, &inner);
    ::SetWindowPos(m_hWndChild, nullptr, 0, client.bottom, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWndChild, SW_SHOWNA);
    ::GetWindowRect(m_hWnd, &outer);
    // Example: client 400 wide and 200 high, child 450 by 60. The child goes to y=200, and the
    // window grows 50 wider and 60 taller. A narrower child adds no width.
    const int grow = int(inner.right) - int(client.right);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left + (grow > 0 ? grow : 0),
                   outer.bottom - outer.top + inner.bottom,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pattern string of the chosen type: the combo selection while the window exists, otherwise
// nFilterIndex-1. This relies on the combo rows being in the same order as the filter pairs.
std::string CFileDialog::currentPatterns() const {
    const int index = m_hWnd != nullptr
                          ? int(::SendDlgItemMessageA(m_hWnd, cmb1, CB_GETCURSEL, 0, 0))
                          : int(m_ofn.nFilterIndex) - 1;
    int i = 0;
    for (LPCSTR p = m_ofn.lpstrFilter; p != nullptr && *p != '\0'; ++i) {
        LPCSTR pattern = p + std::strlen(p) + 1;
        if (*pattern == '\0') break;
        // CB_ERR (-1), or an nFilterIndex of 0, falls back to the first pair.
        if (i == std::max(index, 0)) return pattern;
        p = pattern + std::strlen(pattern) + 1;
    }
    // Used when there is no filter, or the index is past the last pair.
    return "*.*";
}

// Gives an empty string when there is no default extension, so typed names are then never
// completed.
std::string CFileDialog::addedExtension() const {
    if (m_ofn.lpstrDefExt == nullptr || *m_ofn.lpstrDefExt == '\0') return {};
    // The chosen type's first pattern when it names one extension ("*.wtp;*.wmp" gives
    // "wtp"), else the default extension.
    const std::string patterns = currentPatterns();
    std::string first = patterns.substr(0, patterns.find(';'));
    first.erase(0, first.find_first_not_of(' '));
    while (!first.empty() && first.back() == ' ')
        first.pop_back();
    // "*.*" and "*.t?t" fail this test because of the '*' or '?' after "*.", so they use the
    // default extension.
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 &&
        first.find_first_of("*?[.", 2) == std::string::npos)
        return first.substr(2);
    return m_ofn.lpstrDefExt;
}

// Rebuilds both lists and the folder label from m_folder. Folder rows are the ancestors from the
// root down, then the sorted subfolders. Files are the non-directory entries that match the
// current type.
void CFileDialog::fillLists() {
    std::error_code error;
    m_folderEntries.clear();
    HWND folders = ::GetDlgItem(m_hWnd, lst2);
    HWND files = ::GetDlgItem(m_hWnd, lst1);
    if (folders != nullptr) ::SendMessageA(folders, LB_RESETCONTENT, 0, 0);
    if (files != nullptr) ::SendMessageA(files, LB_RESETCONTENT, 0, 0);
    // The way down from the root, then the subfolders.
    std::vector<std::string> chain;
    // "/home/u" gives "/home/u", "/home", "/"; once reversed they show as "/", "home", "u".
    for (fs::path p = m_folder;; p = p.parent_path()) {
        chain.push_back(p.string());
        if (p == p.root_path() || p.parent_path() == p) break;
    }
    std::reverse(chain.begin(), chain.end());
    for (const std::string& path : chain) {
        m_folderEntries.push_back(path);
        if (folders != nullptr) {
            const std::string shown = path == "/" ? "/" : nameOf(path);
            ::SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
    }
    // Row of m_folder itself, the last ancestor: 2 in the example above.
    const int current = int(m_folderEntries.size()) - 1;
    std::vector<std::string> subfolders;
    std::vector<std::string> names;
    const std::string patterns = currentPatterns();
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names starting with a dot are not listed.
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind;
        // An entry whose kind cannot be read counts as a file and is matched against the patterns.
        if (it->is_directory(kind))
            subfolders.push_back(name);
        else if (matches(patterns, name))
            names.push_back(name);
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& name : subfolders) {
        m_folderEntries.push_back((fs::path(m_folder) / name).string());
        if (folders != nullptr)
            ::SendMessageA(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // The current folder is highlighted, so Enter on the folder list with no move does not reopen
    // it (see OnOK).
    if (folders != nullptr) ::SendMessageA(folders, LB_SETCURSEL, WPARAM(current), 0);
    if (files != nullptr)
        for (const std::string& name : names)
            ::SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SetDlgItemText(stc1, m_folder.c_str());
}

// Returns false and leaves the lists alone when folder is not a directory. A relative folder is
// made absolute against the process's current directory.
bool CFileDialog::openFolder(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    m_folder = fs::absolute(folder, error).lexically_normal().string();
    if (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
    fillLists();
    return true;
}

// m_folderEntries is indexed by folder-list row, so a double-click on any row opens that path.
void CFileDialog::OnFolderOpen() {
    const int index = int(::SendDlgItemMessageA(m_hWnd, lst2, LB_GETCURSEL, 0, 0));
    if (index >= 0 && index < int(m_folderEntries.size()))
        openFolder(m_folderEntries[std::size_t(index)]);
}

// Takes the double-clicked file through the same checks as a typed name.
void CFileDialog::OnFileDblClk() {
    const int index = int(::SendDlgItemMessageA(m_hWnd, lst1, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    char name[512] = {};
    // Names that would not fit in the buffer with their NUL are ignored.
    if (::SendDlgItemMessageA(m_hWnd, lst1, LB_GETTEXTLEN, WPARAM(index), 0) >=
        LRESULT(sizeof name))
        return;
    ::SendDlgItemMessageA(m_hWnd, lst1, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name));
    SetDlgItemText(edt1, name);
    OnOK();
}

// Changing the type only filters again; the folder stays the same.
void CFileDialog::OnTypeChange() {
    fillLists();
}

// Copies the selected file's name into the name field, then calls OnFileNameChange.
void CFileDialog::OnFileSelChange() {
    const int index = int(::SendDlgItemMessageA(m_hWnd, lst1, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    char name[512] = {};
    if (::SendDlgItemMessageA(m_hWnd, lst1, LB_GETTEXTLEN, WPARAM(index), 0) >=
        LRESULT(sizeof name))
        return;
    ::SendDlgItemMessageA(m_hWnd, lst1, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(name));
    SetDlgItemText(edt1, name);
    OnFileNameChange();
}

// Does nothing here; it is the hook OnFileSelChange calls.
void CFileDialog::OnFileNameChange() {}

// The name field resolved against the current folder, with no trimming and no extension added. It
// is empty when there is no window or nothing has been typed.
CString CFileDialog::GetCurrentFilePath() const {
    CString typed;
    if (m_hWnd != nullptr) GetDlgItemText(edt1, typed);
    std::string text(typed);
    if (text.empty()) return CString();
    return CString(typedPath(m_folder, text).string().c_str());
}

// A TRUE result makes OnOK keep the dialog open; here every name is accepted.
BOOL CFileDialog::OnFileNameOK() {
    return FALSE;
}

// Resolves the typed name step by step. Any step that rejects it returns and leaves the dialog
// open.
void CFileDialog::OnOK() {
    // Enter on the folder list opens the folder chosen there.
    const HWND folders = ::GetDlgItem(m_hWnd, lst2);
    if (folders != nullptr && ::GetFocus() == folders) {
        const int index = int(::SendMessageA(folders, LB_GETCURSEL, 0, 0));
        // If the focused folder row is the current folder, Enter goes on to handle the typed name.
        if (index >= 0 && index < int(m_folderEntries.size()) &&
            m_folderEntries[std::size_t(index)] != m_folder) {
            openFolder(m_folderEntries[std::size_t(index)]);
            return;
        }
    }
    CString typed;
    GetDlgItemText(edt1, typed);
    std::string text(typed);
    // Blanks around a name are dropped, unless a file has the name with them (one another
    // program made, or picked from the list): that file is meant, not another.
    std::error_code error;
    // Short-circuit evaluation means typedPath never sees empty text.
    if (text.empty() || !fs::is_regular_file(typedPath(m_folder, text), error)) {
        text.erase(0, text.find_first_not_of(' '));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
    }
    // Nothing usable was typed.
    if (text.empty()) {
        ::MessageBeep(0);
        return;
    }
    if (hasWildcard(text)) {
        // A pattern typed into the name field filters the file list.
        const std::string folder = text.find_first_of("/\\") != std::string::npos
                                       ? text.substr(0, text.find_last_of("/\\"))
                                       : std::string();
        if (!folder.empty() && !openFolder(folder)) return;
        const std::string pattern = nameOf(text);
        HWND files = ::GetDlgItem(m_hWnd, lst1);
        ::SendMessageA(files, LB_RESETCONTENT, 0, 0);
        std::error_code error;
        std::vector<std::string> names;
        // Unlike fillLists, names starting with a dot are kept when they match.
        for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code kind;
            const std::string name = it->path().filename().string();
            if (!it->is_directory(kind) && matches(pattern, name)) names.push_back(name);
        }
        for (const std::string& name : names)
            ::SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        return;
    }
    fs::path path = typedPath(m_folder, text);
    // Typing a folder's name opens it and clears the field for a file name.
    if (fs::is_directory(path, error)) {
        openFolder(path.string());
        SetDlgItemText(edt1, "");
        return;
    }
    // A name without an extension takes the one of the chosen type; an open dialog takes it
    // only when no file of the name as typed exists.
    if (const std::string ext = addedExtension(); !ext.empty() && !hasOwnExtension(path)) {
        fs::path completed = path;
        completed += (path.string().back() == '.' ? "" : ".") + ext;
        if (!m_bOpenFileDialog || !fs::exists(path, error)) path = completed;
    }
    const std::string full = path.string();
    const bool exists = fs::exists(path, error);
    // Order of checks: the folder must exist, then the file (open only), then the overwrite
    // question (save only).
    if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !fs::is_directory(path.parent_path(), error)) {
        MessageBox((full + "\nThe folder does not exist.").c_str(), nullptr,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBox((full + "\nFile not found.").c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBox((full + " already exists.\nDo you want to replace it?").c_str(), nullptr,
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // nMaxFile counts the terminating NUL, so the path needs size()+1 chars.
    if (m_ofn.lpstrFile == nullptr || full.size() + 1 > m_ofn.nMaxFile) {
        MessageBox("The path is too long.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::memcpy(m_ofn.lpstrFile, full.c_str(), full.size() + 1);
    const std::string name = nameOf(full);
    // For "/home/u/plan.wtp" the name "plan.wtp" starts at 8 and its extension at 8+4+1=13. With
    // no dot the extension offset points at the terminating NUL.
    m_ofn.nFileOffset = WORD(full.size() - name.size());
    const auto dot = name.find_last_of('.');
    m_ofn.nFileExtension =
        dot == std::string::npos ? WORD(full.size()) : WORD(m_ofn.nFileOffset + dot + 1);
    // The title is the name with its extension; snprintf cuts it to fit the buffer.
    if (m_ofn.lpstrFileTitle != nullptr && m_ofn.nMaxFileTitle > 0)
        std::snprintf(m_ofn.lpstrFileTitle, m_ofn.nMaxFileTitle, "%s", name.c_str());
    const int type = int(::SendDlgItemMessageA(m_hWnd, cmb1, CB_GETCURSEL, 0, 0));
    // The 0-based combo row is stored back as a 1-based index.
    if (type >= 0) m_ofn.nFilterIndex = DWORD(type + 1);
    if (HWND readOnly = ::GetDlgItem(m_hWnd, chx1)) {
        if (::SendMessageA(readOnly, BM_GETCHECK, 0, 0))
            m_ofn.Flags |= OFN_READONLY;
        else
            m_ofn.Flags &= ~OFN_READONLY;
    }
    // m_ofn is already updated at this point, so OnFileNameOK can read the result. If it rejects
    // the name, those changes remain.
    if (OnFileNameOK()) return;
    CDialog::OnOK();
}

CString CFileDialog::GetPathName() const {
    return CString(m_ofn.lpstrFile);
}

// The part of the stored path after its last separator.
CString CFileDialog::GetFileName() const {
    return CString(nameOf(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "").c_str());
}

// Text after the last dot of the name, or empty when there is none: ".profile" gives "profile".
CString CFileDialog::GetFileExt() const {
    const std::string name = nameOf(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "");
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1).c_str());
}

// The name up to its last dot, or the whole name when it has no dot: ".profile" gives "".
CString CFileDialog::GetFileTitle() const {
    const std::string name = nameOf(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "");
    const auto dot = name.find_last_of('.');
    return CString(name.substr(0, dot).c_str());
}

// The checkbox state OnOK stored, or the constructor's OFN_READONLY flag if OK never ran.
BOOL CFileDialog::GetReadOnlyPref() const {
    return (m_ofn.Flags & OFN_READONLY) != 0;
}
