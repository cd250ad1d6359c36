// The application's recent-file list: kept in the profile, shown in the menu from the item of
// its first command, and opened from there.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "mfc/CCmdUI.h"
#include "mfc/CMenu.h"
#include "mfc/CWinApp.h"
#include "mfc/FrameworkIds.h"
#include "mfc/FullPathName.h"
#include "win32/ProfileTransaction.h"
#include "win32/nls.h"

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {

constexpr const char* kRecentSection = "Recent File List";
constexpr UINT kMostRecentFiles = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
// Letters of a name in the menu beyond which the folders between the root and the file's own
// are cut.
constexpr size_t kMaxShownLetters = 30;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool HasControlCharacter(const char* text) {
    for (const char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return true;
    return false;
}

std::string RecentKey(UINT index) {
    char key[16];
    std::snprintf(key, sizeof key, "File%u", index + 1);
    return key;
}

// The profile trims a value's blanks and drops quotes that enclose it: such a path is written
// in quotes of its own, which the profile takes away again.
std::string ProfileValue(const CString& path) {
    const std::string value(LPCSTR(path), size_t(path.GetLength()));
    if (value.empty()) return value;
    const char first = value.front(), last = value.back();
    const bool blank = first == ' ' || first == '\t' || last == ' ' || last == '\t';
    const bool quoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
    return blank || quoted ? '"' + value + '"' : value;
}

size_t Letters(const std::string& text, UINT codePage) {
    size_t letters = 0;
    for (size_t at = 0; at < text.size();
         at += SdCharLength(codePage, text.data(), text.size(), at))
        ++letters;
    return letters;
}

std::string CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

// What the menu shows of a path: the file's name alone when it lies in the current folder;
// else the path, and a path longer than kMaxShownLetters letters keeps what stands before its
// first separator (nothing for "/home/...", "C:" for "C:\..."), then "..." for the folders
// that do not fit, then the last folders that do and the file's name ("/.../shop/plan.wtp").
// The file's name is never cut: when not even one folder fits, it stands alone.
std::string ShownName(const std::string& path, const std::string& currentFolder) {
    size_t last = path.size();
    while (last > 0 && !IsSeparator(path[last - 1]))
        --last;
    if (last == 0) return path;
    const std::string name = path.substr(last);
    const std::string folder = last == 1 ? path.substr(0, 1) : path.substr(0, last - 1);
    if (!currentFolder.empty() && folder == currentFolder) return name;
    const UINT codePage = SdTextCodePage(path.data(), path.size());
    if (Letters(path, codePage) <= kMaxShownLetters) return path;
    size_t first = 0;
    while (!IsSeparator(path[first]))
        ++first;
    const std::string volume = path.substr(0, first);
    const char separator = path[first];
    const size_t fixed = Letters(volume, codePage) + 4; // the volume and "/..."
    if (fixed + 1 + Letters(name, codePage) > kMaxShownLetters) return name;
    // The shortest tail from a separator on that fits.
    size_t tail = first;
    while (tail + 1 < last && fixed + Letters(path.substr(tail), codePage) > kMaxShownLetters) {
        ++tail;
        while (!IsSeparator(path[tail]))
            ++tail;
    }
    return volume + separator + "..." + path.substr(tail);
}

// "&1 name": the number is the item's key (entries from the tenth on have none); an '&' of
// the name is doubled, so that it shows and is no key.
std::string MenuText(UINT index, const std::string& shown) {
    std::string text = index < 9 ? "&" + std::to_string(index + 1) : std::to_string(index + 1);
    text += ' ';
    for (char c : shown) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

} // namespace

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    m_nMaxMRU = std::min(nMaxMRU, kMostRecentFiles);
    m_recentFiles.RemoveAll();
    for (UINT i = 0; i < m_nMaxMRU; ++i) {
        const CString given = GetProfileStringA(kRecentSection, RecentKey(i).c_str(), "");
        if (given.IsEmpty()) continue;
        // Entries written by hand or by another program are listed as the list writes them.
        const CString name = SdFullPathName(given);
        bool listed = false;
        for (int j = 0; j < m_recentFiles.GetSize() && !listed; ++j)
            listed = m_recentFiles[j] == name;
        if (!listed) m_recentFiles.Add(name);
    }
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
    if (m_nMaxMRU == 0 || lpszPathName == nullptr || *lpszPathName == '\0' ||
        HasControlCharacter(lpszPathName))
        return;
    const CString path = SdFullPathName(lpszPathName);
    if (m_recentFiles.GetSize() > 0 && m_recentFiles[0] == path) return;
    for (int i = 0; i < m_recentFiles.GetSize(); ++i)
        if (m_recentFiles[i] == path) {
            m_recentFiles.RemoveAt(i);
            break;
        }
    m_recentFiles.InsertAt(0, path);
    while (m_recentFiles.GetSize() > int(m_nMaxMRU))
        m_recentFiles.RemoveAt(m_recentFiles.GetSize() - 1);
    SaveStdProfileSettings();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_nMaxMRU == 0 || m_pszProfileName == nullptr) return;
    ProfileTransaction write(m_pszProfileName);
    for (UINT i = 0; i < m_nMaxMRU; ++i) {
        const std::string key = RecentKey(i);
        if (int(i) < m_recentFiles.GetSize())
            write.WriteString(kRecentSection, key.c_str(),
                              ProfileValue(m_recentFiles[int(i)]).c_str());
        else
            write.WriteString(kRecentSection, key.c_str(), nullptr);
    }
    write.Commit();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    const UINT count = std::min(UINT(m_recentFiles.GetSize()), m_nMaxMRU);
    CMenu* menu = pCmdUI->m_pMenu;
    if (menu == nullptr || pCmdUI->m_pSubMenu != nullptr) {
        pCmdUI->Enable(count > 0);
        return;
    }
    const UINT at = pCmdUI->m_nIndex;
    if (m_strRecentPlaceholder.IsEmpty() && menu->GetMenuItemID(int(at)) == ID_FILE_MRU_FIRST)
        menu->GetMenuString(at, m_strRecentPlaceholder, MF_BYPOSITION);
    // The entries after the first go; the list puts them back.
    while (at + 1 < UINT(menu->GetMenuItemCount())) {
        const UINT id = menu->GetMenuItemID(int(at + 1));
        if (id <= ID_FILE_MRU_FIRST || id > ID_FILE_MRU_LAST) break;
        menu->DeleteMenu(at + 1, MF_BYPOSITION);
    }
    if (count == 0) {
        // No list, no place of its own: the item goes with the separator after it, and comes
        // back before the item it stood before (RestoreRecentFileMenu).
        menu->DeleteMenu(at, MF_BYPOSITION);
        if (at < UINT(menu->GetMenuItemCount()) &&
            (menu->GetMenuState(at, MF_BYPOSITION) & MF_SEPARATOR))
            menu->DeleteMenu(at, MF_BYPOSITION);
        m_hRecentMenu = menu->m_hMenu;
        m_nRecentBefore =
            at < UINT(menu->GetMenuItemCount()) ? menu->GetMenuItemID(int(at)) : UINT(-1);
        // The caller goes on with the item now in the list's place.
        pCmdUI->m_nIndex = at - 1;
        pCmdUI->m_nIndexMax = UINT(menu->GetMenuItemCount());
        pCmdUI->m_bEnableChanged = TRUE;
        return;
    }
    pCmdUI->m_nIndexMax = UINT(menu->GetMenuItemCount());
    const std::string folder = CurrentFolder();
    for (UINT i = 0; i < count; ++i) {
        const std::string text = MenuText(i, ShownName(LPCSTR(m_recentFiles[int(i)]), folder));
        if (i == 0)
            menu->ModifyMenu(at, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST, text.c_str());
        else
            menu->InsertMenu(at + i, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST + i,
                             text.c_str());
    }
    // The caller goes on after the last entry.
    pCmdUI->m_nIndex = at + count - 1;
    pCmdUI->m_nIndexMax = UINT(menu->GetMenuItemCount());
    pCmdUI->m_bEnableChanged = TRUE;
}

void CWinApp::RestoreRecentFileMenu(CMenu* popup) {
    if (popup == nullptr || popup->m_hMenu == nullptr || popup->m_hMenu != m_hRecentMenu ||
        m_nMaxMRU == 0 || m_recentFiles.GetSize() == 0)
        return;
    m_hRecentMenu = nullptr;
    const UINT count = UINT(popup->GetMenuItemCount());
    UINT at = count;
    if (m_nRecentBefore != UINT(-1))
        for (UINT i = 0; i < count; ++i)
            if (popup->GetMenuItemID(int(i)) == m_nRecentBefore) {
                at = i;
                break;
            }
    popup->InsertMenu(at, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FIRST,
                      m_strRecentPlaceholder.IsEmpty() ? LPCSTR("Recent File")
                                                       : LPCSTR(m_strRecentPlaceholder));
    popup->InsertMenu(at + 1, MF_BYPOSITION | MF_SEPARATOR);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
    const UINT index = nID - ID_FILE_MRU_FIRST;
    if (nID < ID_FILE_MRU_FIRST || index >= m_nMaxMRU || int(index) >= m_recentFiles.GetSize())
        return FALSE;
    const CString path = m_recentFiles[int(index)];
    if (OpenDocumentFile(path) != nullptr) return TRUE;
    // The open has told why. A file no longer there (nor its folder) leaves the list; the list
    // may have changed meanwhile (the current design saved under a new name), so it goes by
    // its name.
    if (::access(path, F_OK) == 0 || (errno != ENOENT && errno != ENOTDIR)) return TRUE;
    for (int i = 0; i < m_recentFiles.GetSize(); ++i)
        if (m_recentFiles[i] == path) {
            m_recentFiles.RemoveAt(i);
            SaveStdProfileSettings();
            break;
        }
    return TRUE;
}
