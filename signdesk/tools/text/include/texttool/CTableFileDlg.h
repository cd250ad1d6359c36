#pragma once
// Picks one table file of the kerning folder (264): the files "*.<extension>" listed by name
// without the extension; after OK the chosen name.

#include <mfc/CDialog.h>
#include <mfc/CString.h>

class CTableFileDlg : public CDialog {
public:
    explicit CTableFileDlg(CWnd* parent = nullptr);

    CString folder;
    CString extension; // "wkp" or "wbs"
    CString chosen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
