/*
 * Fills the about box's controls once the dialog exists. It sets the main-frame icon on the icon
 * control and builds the version line from a format string resource and Version(). It copies the
 * notice and licence texts from string resources into their fields.
 */
#include "app/CAboutDlg.h"

#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <win32/controls.h>
#include <win32/icon.h>

#include "app/AppIds.h"

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

const char* CAboutDlg::Version() {
    return SIGNDESK_VERSION;
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    ::SendDlgItemMessageA(m_hWnd, IDC_ABOUT_ICON, STM_SETICON, WPARAM(icon), 0);
    CString format, version;
    format.LoadString(IDS_ABOUT_VERSION);
    version.Format(format, Version());
    SetDlgItemText(IDC_ABOUT_VERSION, version);
    CString notice;
    notice.LoadString(IDS_NOTICE);
    SetDlgItemText(IDC_ABOUT_NOTICE, notice);
    CString licences;
    licences.LoadString(IDS_ABOUT_LICENCES);
    SetDlgItemText(IDC_ABOUT_LICENCES, licences);
    // The focus on OK: the licences show from their start, nothing selected.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->SetFocus();
    // Returning FALSE tells the dialog that focus was set by hand, so the OK focus set above is
    // kept.
    return FALSE;
}
