/*
 * Keeps a bitmap's resolution and its pixel width and height in step for a size held in
 * millimetres. The handler of the field the user edits computes the other two, and Refresh writes
 * them back while leaving the edited field alone, so its text and caret stay. m_nEditing is 0
 * outside a refresh. While it is not 0, DoDataExchange skips the range checks and the field it
 * names, and every change handler returns at once, so the dialog's own writes start no further
 * recalculation.
 */
#include "support/CBitmapExportDlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <mfc/CControls.h>
#include <mfc/CDataExchange.h>

BEGIN_MESSAGE_MAP(CBitmapExportDlg, CDialog)
    ON_CONTROL(CBN_EDITCHANGE, IDC_EXPORT_RESOLUTION, OnResolutionEdited)
    ON_CONTROL(CBN_SELCHANGE, IDC_EXPORT_RESOLUTION, OnResolutionPicked)
    ON_CONTROL(EN_CHANGE, IDC_EXPORT_PIXEL_WIDTH, OnPixelWidthEdited)
    ON_CONTROL(EN_CHANGE, IDC_EXPORT_PIXEL_HEIGHT, OnPixelHeightEdited)
END_MESSAGE_MAP()

namespace {

// 1/25.4 and 300/25.4: the dialog opens with the pixel size the sheet has at 300 dots an inch.
constexpr double inchPerMM = 0.03937007874015748;
constexpr double pixelsPerMMAt300 = 11.811023622047244;

// A pixel count from a computed value: truncated, and kept inside what the field holds (the
// OK check refuses anything past 32767 anyway).
UINT PixelCount(double v) {
    // NaN, zero and negatives give 0; 2480.9 gives 2480.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return UINT(v);
}

// The text of a field as the user left it mid-edit: a number or 0, no message.
double Number(const CString& text) { return std::strtod(text, nullptr); }

} // namespace

CBitmapExportDlg::CBitmapExportDlg(CWnd* pParent) : CDialog(IDD_BITMAP_EXPORT, pParent) {}

void CBitmapExportDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    if (m_nEditing == 0) {
        DDX_CBString(pDX, IDC_EXPORT_RESOLUTION, m_strResolution);
        DDV_MaxChars(pDX, m_strResolution, 20);
        DDX_Text(pDX, IDC_EXPORT_PIXEL_WIDTH, m_nPixelWidth);
        DDV_MinMaxUInt(pDX, m_nPixelWidth, 1, 32767);
        DDX_Text(pDX, IDC_EXPORT_PIXEL_HEIGHT, m_nPixelHeight);
        DDV_MinMaxUInt(pDX, m_nPixelHeight, 1, 32767);
        return;
    }
    if (m_nEditing != IDC_EXPORT_RESOLUTION)
        DDX_CBString(pDX, IDC_EXPORT_RESOLUTION, m_strResolution);
    if (m_nEditing != IDC_EXPORT_PIXEL_WIDTH) DDX_Text(pDX, IDC_EXPORT_PIXEL_WIDTH, m_nPixelWidth);
    if (m_nEditing != IDC_EXPORT_PIXEL_HEIGHT)
        DDX_Text(pDX, IDC_EXPORT_PIXEL_HEIGHT, m_nPixelHeight);
}

BOOL CBitmapExportDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_EXPORT_RESOLUTION));
    for (const char* dpi : {"50", "75", "96", "100", "150", "200", "300", "360", "600", "720"})
        list->AddString(dpi);
    list->LimitText(20);
    // A width of 210 mm gives 210 × 11.811 = 2480.3, so 2480 pixels.
    m_nPixelWidth = PixelCount(m_fWidthMM * pixelsPerMMAt300);
    m_nPixelHeight = PixelCount(m_fHeightMM * pixelsPerMMAt300);
    // -1 names no control, so every field is written, without the range checks of a full exchange.
    Refresh(-1);
    return TRUE;
}

void CBitmapExportDlg::Refresh(int editing) {
    m_nEditing = editing;
    UpdateData(FALSE);
    m_nEditing = 0;
}

void CBitmapExportDlg::OnResolutionEdited() {
    if (m_nEditing != 0) return; // our own refresh
    GetDlgItemText(IDC_EXPORT_RESOLUTION, m_strResolution);
    const double dpi = Number(m_strResolution);
    // No pixel size follows from a resolution of 0 or less.
    if (!(dpi > 0) || !std::isfinite(dpi)) return;
    // Pixels are millimetres × dpi / 25.4. At 300 dpi a pixel is 25.4 / 300 = 0.08467 mm, and 210
    // mm gives 2480 pixels.
    const double mmPerPixel = 25.4 / dpi;
    m_nPixelWidth = PixelCount(std::trunc(m_fWidthMM / mmPerPixel));
    m_nPixelHeight = PixelCount(std::trunc(m_fHeightMM / mmPerPixel));
    Refresh(IDC_EXPORT_RESOLUTION);
}

void CBitmapExportDlg::OnResolutionPicked() {
    if (m_nEditing != 0) return;
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_EXPORT_RESOLUTION));
    const int chosen = list->GetCurSel();
    if (chosen < 0) return;
    CString text;
    list->GetLBText(chosen, text);
    // The edit part gets the chosen entry's text before OnResolutionEdited reads it; while the
    // flag is set, any notification this raises is ignored.
    m_nEditing = IDC_EXPORT_RESOLUTION;
    list->SetWindowText(text);
    m_nEditing = 0;
    OnResolutionEdited();
}

void CBitmapExportDlg::OnPixelWidthEdited() {
    if (m_nEditing != 0) return;
    CString text;
    GetDlgItemText(IDC_EXPORT_PIXEL_WIDTH, text);
    m_nPixelWidth = PixelCount(Number(text));
    // A zero side gives no ratio to follow.
    if (!(m_fWidthMM > 0) || !(m_fHeightMM > 0)) return;
    // The height follows the sheet's ratio, rounded. For 210 × 297 mm at width 1000 this is 297 /
    // 210 × 1000 + 0.5 = 1414.79, so 1414, and the resolution is 1000 / (210 × 0.03937) = 120.952
    // dpi.
    m_nPixelHeight = PixelCount(std::floor(double(m_fHeightMM) / m_fWidthMM * m_nPixelWidth + 0.5));
    m_strResolution.Format("%g", m_nPixelWidth / (m_fWidthMM * inchPerMM));
    Refresh(IDC_EXPORT_PIXEL_WIDTH);
}

void CBitmapExportDlg::OnPixelHeightEdited() {
    if (m_nEditing != 0) return;
    CString text;
    GetDlgItemText(IDC_EXPORT_PIXEL_HEIGHT, text);
    m_nPixelHeight = PixelCount(Number(text));
    if (!(m_fWidthMM > 0) || !(m_fHeightMM > 0)) return;
    m_nPixelWidth = PixelCount(std::floor(double(m_fWidthMM) / m_fHeightMM * m_nPixelHeight + 0.5));
    m_strResolution.Format("%g", m_nPixelHeight / (m_fHeightMM * inchPerMM));
    Refresh(IDC_EXPORT_PIXEL_HEIGHT);
}
