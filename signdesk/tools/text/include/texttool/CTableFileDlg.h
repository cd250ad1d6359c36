#pragma once
// Picks one table file of the kerning folder (264): the files "*.<extension>" listed by name
// without the extension, under a line that says what they are or why there are none; after OK
// the chosen name.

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

private:
    // Fills the list; false when the folder cannot be opened.
    bool ListTables();
};
