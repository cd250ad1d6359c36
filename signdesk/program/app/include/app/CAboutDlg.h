#pragma once
// The About box: the program's icon, name and version, and the licences of the libraries it
// uses (template IDD_ABOUTBOX).

#include <mfc/CDialog.h>

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);

    // The build's version, as the box shows it.
    static const char* Version();

protected:
    BOOL OnInitDialog() override;
};
