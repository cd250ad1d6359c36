/*
 * Extends the common file dialog with a child template holding a preview switch and an owner-drawn
 * preview area, and supplies filter and name helpers for sign design files. The switch reads and
 * flips a shared flag through showPreview, and each flip repaints the area at once. Drawing is
 * handled in OnDrawItem for that one control. Save dialogs refuse names with control characters
 * before the framework accepts them.
 */
#include "doc/CPreviewFileDlg.h"

#include <cstring>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/FrameworkStrings.h>
#include <support/RefuseControlCharacters.h>
#include <win32/resource.h>

#include "doc/DocResourceIds.h"
#include "doc/SignDocSettings.h"

IMPLEMENT_DYNAMIC(CPreviewFileDlg, CFileDialog)

BEGIN_MESSAGE_MAP(CPreviewFileDlg, CFileDialog)
ON_COMMAND(IDC_PREVIEW_CHECK, OnPreviewCheck)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace {

constexpr const char* NativeEntry = "Sign design (*.wtp)|*.wtp|";

} // namespace

CPreviewFileDlg::CPreviewFileDlg(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName,
                                 DWORD dwFlags, LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {
    // The explorer style is needed for the child template named below to be placed inside the
    // dialog.
    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_PREVIEW_PANE);
}

BOOL CPreviewFileDlg::OnInitDialog() {
    const BOOL result = CFileDialog::OnInitDialog();
    if (HWND child = GetChildTemplateWindow())
        ::SendDlgItemMessageA(child, IDC_PREVIEW_CHECK, BM_SETCHECK,
                              *showPreview ? BST_CHECKED : BST_UNCHECKED, 0);
    return result;
}

BOOL CPreviewFileDlg::OnFileNameOK() {
    // A nonzero return keeps the dialog open so a refused name can be corrected; open dialogs skip
    // the check.
    if (!m_bOpenFileDialog && RefuseControlCharacters(GetPathName())) return TRUE;
    return CFileDialog::OnFileNameOK();
}

void CPreviewFileDlg::UpdatePreview() {
    HWND child = GetChildTemplateWindow();
    HWND area = child ? ::GetDlgItem(child, IDC_PREVIEW_AREA) : nullptr;
    if (area == nullptr) return;
    ::InvalidateRect(area, nullptr, TRUE);
    ::UpdateWindow(area);
}

void CPreviewFileDlg::OnPreviewCheck() {
    *showPreview = !*showPreview;
    UpdatePreview();
}

void CPreviewFileDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) {
    if (nIDCtl != IDC_PREVIEW_AREA || dis == nullptr) {
        CFileDialog::OnDrawItem(nIDCtl, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (*showPreview)
        DrawPreview(dc, &dis->rcItem);
    else
        CPreviewFileDlg::DrawPreview(dc, &dis->rcItem);
}

// Draws both diagonals of the area with a one-pixel black pen and puts back the pen it found.
void CPreviewFileDlg::DrawPreview(CDC* pDC, const RECT* area) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(area->left, area->top);
    pDC->LineTo(area->right, area->bottom);
    pDC->MoveTo(area->left, area->bottom);
    pDC->LineTo(area->right, area->top);
    pDC->SelectObject(old);
}

CString DocumentFileFilter(LPCSTR templateEntry, BOOL bOpen) {
    CString filter = templateEntry ? templateEntry : NativeEntry;
    if (bOpen) {
        // For an open dialog the entry from its pattern onward is replaced so .wmp files are
        // listed too: "Sign design (*.wtp)|*.wtp|" becomes "Sign design
        // (*.wtp;*.wmp)|*.wtp;*.wmp|", and the all-files entry is appended after it.
        const int at = filter.Find("(*.wtp)");
        if (at >= 0) filter = filter.Left(at) + "(*.wtp;*.wmp)|*.wtp;*.wmp|";
    }
    CString all;
    if (!all.LoadString(AFX_IDS_ALLFILTER)) all = "All files (*.*)";
    return filter + all + "|*.*||";
}

CString ProposedDocumentName(LPCSTR fileName) {
    CString name = fileName ? fileName : "";
    const int n = name.GetLength();
    // A .wmp name is proposed as .wtp: "logo.WMP" has 8 characters, keeps its first 5 and becomes
    // "logo.wtp".
    if (n >= 4 && name.Right(4).CompareNoCase(".wmp") == 0) name = name.Left(n - 3) + "wtp";
    return name;
}
