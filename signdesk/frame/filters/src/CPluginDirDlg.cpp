/*
 * Edits the plug-in folders kept in the filter list file. OnInitDialog fills the check-list box
 * from the file's DirectoryN sections, and Add and Remove change its lines. OnOK rewrites the file
 * from the box, has the shared filter host search the listed folders, and saves the filters found
 * into the same file.
 */
#include "filters/CPluginDirDlg.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <mfc/CWaitCursor.h>
#include <rasterkit/PhotoShopInterface.h>
#include <settings/CIniFile.h>
#include <settings/PathNames.h>
#include <support/CFolderDialog.h>

#include "filters/FilterIds.h"
#include "filters/FilterPlugins.h"

namespace {
// The dialog's list box holds no more lines than this.
constexpr int folderLimit = 1000;
} // namespace

BEGIN_MESSAGE_MAP(CPluginDirDlg, CDialog)
ON_COMMAND(IDC_PLUGIN_DIR_ADD, OnAdd)
ON_COMMAND(IDC_PLUGIN_DIR_REMOVE, OnRemove)
END_MESSAGE_MAP()

CPluginDirDlg::CPluginDirDlg(CWnd* parent)
    : CDialog(IDD_PLUGIN_DIRS, parent), listFile(FilterListPath()) {}

CPluginDirDlg::~CPluginDirDlg() {
    if (folders.m_hWnd) folders.DestroyWindow();
}

BOOL CPluginDirDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Binds the member box to the dialog's control; every later call on folders relies on this
    // having run.
    folders.SubclassDlgItem(IDC_PLUGIN_DIR_LIST, this);
    if (access(listFile, R_OK) == 0) {
        CIniFile ini(listFile);
        int n = int(ini.GetInt("Main", "Number of directories", 0));
        if (n > folderLimit) n = folderLimit;
        for (int i = 0; i < n; ++i) {
            char section[32];
            std::snprintf(section, sizeof section, "Directory%d", i);
            CString name = ini.GetCString(section, "Name", "");
            // Folders that are unnamed or no longer exist are dropped, so a line's index can be
            // lower than its section's number.
            if (name.IsEmpty() || access(name, F_OK) != 0) continue;
            int line = folders.AddString(name);
            if (line >= 0 && ini.GetInt(section, "Recursive", 0) == 1) folders.SetCheck(line, 1);
        }
    }
    return TRUE;
}

void CPluginDirDlg::OnAdd() {
    CFolderDialog dialog(this, FolderDialogTemplate);
    if (!lastFolder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = lastFolder;
    if (dialog.DoModal() != IDOK) return;
    CString folder = GetPathDirectory(dialog.GetPathName());
    // Nothing is added past folderLimit lines; a new line starts unchecked.
    if (folder.IsEmpty() || folders.GetCount() >= folderLimit) return;
    lastFolder = folder;
    folders.SetCurSel(folders.AddString(folder));
}

void CPluginDirDlg::OnRemove() {
    int line = folders.GetCurSel();
    if (line < 0) return;
    folders.DeleteString(UINT(line));
    int count = folders.GetCount();
    if (count > 0) folders.SetCurSel(line < count ? line : count - 1);
}

void CPluginDirDlg::OnOK() {
    CWaitCursor wait;
    // Starts from an empty file so only the sections written below remain.
    std::remove(listFile);
    CString search;
    {
        CIniFile ini(listFile);
        const int n = folders.GetCount();
        ini.WriteInt("Main", "Number of directories", n);
        for (int i = 0; i < n; ++i) {
            char section[32];
            std::snprintf(section, sizeof section, "Directory%d", i);
            CString name;
            folders.GetText(i, name);
            const int recursive = folders.GetCheck(i);
            ini.WriteString(section, "Name", name);
            ini.WriteInt(section, "Recursive", recursive ? 1 : 0);
            // Two folders a and b, only a checked, give "a;r;b; ;".
            search += name + (recursive ? ";r;" : "; ;");
        }
    }
    FilterHost().Collect(search);
    SaveFilterList(listFile);
    CDialog::OnOK();
}
