/*
 * Collects a name and a file path for a new font, and can show a sample of a source font when fill
 * is checked. OnInitDialog fills the source list, sets ready so data exchange may touch that list,
 * and builds the preview. Changes to the source or the sample rebuild the outline through
 * CFontDisplay::BuildSample, and OnDrawItem paints it only while fill is set. A chosen or typed
 * path is always placed in the font folder, with a note when it came from elsewhere.
 */
#include "texttool/CNewFontDlg.h"

#include <algorithm>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CFileDialog.h>
#include <mfc/CWinApp.h>
#include <text/FontCombo.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "texttool/CFontDisplay.h"
#include "texttool/TextToolIds.h"

BEGIN_MESSAGE_MAP(CNewFontDlg, CDialog)
ON_CONTROL(CBN_SELENDOK, IDC_NEW_FONT_SOURCE, OnSourceChosen)
ON_CONTROL(EN_CHANGE, IDC_NEW_FONT_SAMPLE, OnSampleEdited)
ON_CONTROL(BN_CLICKED, IDC_NEW_FONT_FILL, OnFillClicked)
ON_CONTROL(BN_CLICKED, IDC_NEW_FONT_BROWSE, OnChooseFile)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace {

void Tell(UINT id, const char* fallback) {
    CString text;
    // A missing string resource falls back to the given text.
    if (!text.LoadString(id)) text = fallback;
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

// Strips every trailing slash or backslash but keeps a single character. "C:\fonts\" gives
// "C:\fonts", and "/" stays "/".
CString WithoutTrailingSlash(CString folder) {
    while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

} // namespace

CNewFontDlg::CNewFontDlg(CWnd* parent) : CDialog(IDD_NEW_FONT, parent) {}

CNewFontDlg::~CNewFontDlg() = default;

// Keeps only the file name and joins it to the folder. With "D:\x\a.wft" and folder "C:\fonts\",
// the result is "C:\fonts/a.wft" and otherFolder is TRUE. A bare file name sets otherFolder to
// FALSE, and an empty folder returns just the name.
CString CNewFontDlg::PathInFolder(const CString& path, const CString& folder, BOOL& otherFolder) {
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const CString chosenFolder = slash >= 0 ? path.Left(slash) : CString();
    const CString name = path.Mid(slash + 1);
    const CString home = WithoutTrailingSlash(folder);
    otherFolder =
        !chosenFolder.IsEmpty() && WithoutTrailingSlash(chosenFolder).CompareNoCase(home) != 0;
    if (home.IsEmpty()) return name;
    return home + "/" + name;
}

CString CNewFontDlg::KeepInFontFolder(const CString& path) {
    BOOL other = FALSE;
    const CString kept = PathInFolder(path, fontDirectory, other);
    if (other) Tell(IDS_NEW_FONT_FOLDER, "New fonts are written into the font folder.");
    return kept;
}

BOOL CNewFontDlg::OnInitDialog() {
    // Set before the base call, whose data exchange puts it into the sample edit.
    if (sample.IsEmpty() && !sample.LoadString(IDS_FONT_SAMPLE)) sample = "AaBbCc";
    CDialog::OnInitDialog();
    sourceList.SubclassDlgItem(IDC_NEW_FONT_SOURCE, this);
    FillFontCombo(&sourceList, folders.registry);
    if (sourceList.SelectString(-1, sourceName) < 0 && sourceList.GetCount() > 0) {
        sourceList.SetCurSel(0);
        sourceList.GetLBText(0, sourceName);
    }
    // Only now is the source list subclassed and filled, so its string exchange may run.
    ready = TRUE;
    UpdateData(FALSE);
    MakeSource();
    return TRUE;
}

void CNewFontDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_FONT_NAME, fontName);
    DDX_Text(pDX, IDC_NEW_FONT_PATH, filePath);
    DDX_Check(pDX, IDC_NEW_FONT_FILL, fill);
    DDX_Text(pDX, IDC_NEW_FONT_SAMPLE, sample);
    // The source and sample controls are enabled only while fill is checked, on every exchange in
    // either direction.
    if (ready) DDX_CBString(pDX, IDC_NEW_FONT_SOURCE, sourceName);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEW_FONT_SOURCE), fill != 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEW_FONT_SAMPLE), fill != 0);
}

void CNewFontDlg::MakeSource() {
    source.reset(sourceName.IsEmpty() ? nullptr : CreateFontByName(sourceName, folders));
    RebuildPreview();
}

void CNewFontDlg::RebuildPreview() {
    CFontDisplay::BuildSample(source.get(), sample, 0.0f, preview);
    if (CWnd* area = GetDlgItem(IDC_NEW_FONT_PREVIEW)) area->Invalidate(TRUE);
}

void CNewFontDlg::OnSourceChosen() {
    UpdateData(TRUE);
    const int sel = sourceList.GetCurSel();
    if (sel >= 0) sourceList.GetLBText(sel, sourceName);
    MakeSource();
}

void CNewFontDlg::OnSampleEdited() {
    // Change notifications during initialization are ignored.
    if (!ready) return;
    GetDlgItemText(IDC_NEW_FONT_SAMPLE, sample);
    RebuildPreview();
}

void CNewFontDlg::OnFillClicked() {
    // Reads the check box and writes back, so data exchange enables or disables the source and
    // sample controls.
    UpdateData(TRUE);
    UpdateData(FALSE);
    if (CWnd* area = GetDlgItem(IDC_NEW_FONT_PREVIEW)) area->Invalidate(TRUE);
}

void CNewFontDlg::OnChooseFile() {
    CString filter;
    if (!filter.LoadString(IDS_NEW_FONT_FILTER))
        filter = "Font files (*.isf;*.wft)|*.isf;*.wft|All files (*.*)|*.*||";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter, this);
    dialog.m_ofn.lpstrInitialDir = fontDirectory;
    if (dialog.DoModal() != IDOK) return;
    filePath = KeepInFontFolder(dialog.GetPathName());
    SetDlgItemText(IDC_NEW_FONT_PATH, filePath);
}

void CNewFontDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (fontName.IsEmpty() || filePath.IsEmpty()) {
        Tell(IDS_NEW_FONT_INCOMPLETE, "Give the new font a name and a file.");
        return;
    }
    // A typed path is moved into the font folder too.
    filePath = KeepInFontFolder(filePath);
    EndDialog(IDOK);
}

void CNewFontDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    if (nIDCtl != IDC_NEW_FONT_PREVIEW || item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect area(item->rcItem);
    // Without fill, only the background is painted.
    dc->FillSolidRect(&area, ::GetSysColor(COLOR_WINDOW));
    if (fill) CFontDisplay::PaintFitted(dc, area, preview, FALSE);
}
