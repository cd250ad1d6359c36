/*
 * Two small modal dialogs whose DoDataExchange ties each CString field to its edit control, so the
 * fields hold the typed text after DoModal returns OK.
 */
#include "fontedit/FontEditDialogs.h"

#include <mfc/CDataExchange.h>

#include "fontedit/FontEditIds.h"

CNewFontFileDlg::CNewFontFileDlg() : CDialog(IDD_FONTEDIT_NEW_FONT) {}

void CNewFontFileDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_FONTEDIT_FOLDER, folder);
    DDX_Text(pDX, IDC_FONTEDIT_FILE_NAME, name);
}

CGlyphCodeDlg::CGlyphCodeDlg() : CDialog(IDD_FONTEDIT_GLYPH) {}

void CGlyphCodeDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_FONTEDIT_GLYPH_CODE, code);
}
