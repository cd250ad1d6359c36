#pragma once
// The folder chooser: the old-style save dialog with its file controls hidden and the file
// name "Junk", so that only the folder list is worked. The chosen folder is the directory
// part of the returned path (what comes before its last separator). The dialog is the
// framework's own, or a program's template that keeps the standard control ids. Headless,
// scripts find it by its template id, or by the class name "CFolderDialog" on the
// framework's template.

#include "mfc/CFileDialog.h"

class MFC_API CFolderDialog : public CFileDialog {
    DECLARE_DYNAMIC(CFolderDialog)
public:
    // templateId 0: the framework's template; else that dialog of the resource module.
    explicit CFolderDialog(CWnd* pParentWnd = nullptr, UINT templateId = 0);

protected:
    BOOL OnInitDialog() override;
    // The first paint selects the first entry of the folder list.
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    BOOL selectFirstPending = FALSE;
};
