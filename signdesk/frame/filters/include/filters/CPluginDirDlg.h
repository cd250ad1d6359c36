#pragma once
// The plug-in folders dialog: one line per folder, checked to include its subfolders. OK
// writes the folders to the list file, searches them and writes the filters found.

#include <mfc/CCheckListBox.h>
#include <mfc/CDialog.h>

class CPluginDirDlg : public CDialog {
public:
    explicit CPluginDirDlg(CWnd* parent = nullptr);
    ~CPluginDirDlg() override;

    // The list file (the data folder's "signdesk.plg" unless a test points elsewhere).
    CString listFile;
    // Where the next Add starts, then the folder added last: the dialog's owner hands in what
    // it kept from the last dialog and keeps it again after.
    CString lastFolder;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnRemove();
    DECLARE_MESSAGE_MAP()

private:
    CCheckListBox folders;
};
