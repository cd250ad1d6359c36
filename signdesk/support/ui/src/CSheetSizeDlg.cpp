/*
 * Edits the sheet size, the grid offsets and densities, the line grid choice and the two colours.
 * OnInitDialog fills the list from StdSheets.cfg and selects the sheet that matches the current
 * size in either orientation. Each button handler reads the fields with UpdateData(TRUE), changes
 * the members and writes them back with UpdateData(FALSE). DoDataExchange sets the landscape box
 * from the size, and it enables the size fields only while the free size is chosen.
 */
#include "support/CSheetSizeDlg.h"

#include <utility>

#include <mfc/CColorDialog.h>
#include <mfc/CDataExchange.h>

#include "settings/ProgramFolders.h"
#include "support/DefaultPrinterPage.h"
#include "support/MeasureFields.h"
#include "support/StdSheets.h"

BEGIN_MESSAGE_MAP(CSheetSizeDlg, CDialog)
    ON_CONTROL(BN_CLICKED, IDC_SHEET_COLOR, OnSheetColor)
    ON_CONTROL(BN_CLICKED, IDC_GRID_COLOR, OnGridColor)
    ON_CONTROL(CBN_SELCHANGE, IDC_STD_SHEETS, OnSheetChosen)
    ON_CONTROL(BN_CLICKED, IDC_LANDSCAPE, OnLandscape)
    ON_CONTROL(BN_CLICKED, IDC_PRINTER_PAGE, OnPrinterPage)
    ON_CONTROL(BN_CLICKED, IDC_STORE_DEFAULT, OnStoreDefault)
END_MESSAGE_MAP()

namespace {

// This is list entry 0; entry i + 1 is standard sheet i.
constexpr const char* freeSize = "[...]";

} // namespace

CSheetSizeDlg::CSheetSizeDlg(CWnd* pParent) : CDialog(IDD_SHEET_SIZE, pParent) {}

BOOL CSheetSizeDlg::OnInitDialog() {
    backgroundSwatch.SubclassDlgItem(IDC_SHEET_COLOR, this);
    backgroundSwatch.color = backgroundColor;
    gridSwatch.SubclassDlgItem(IDC_GRID_COLOR, this);
    gridSwatch.color = gridColor;
    LoadStdSheets(GetDataFilePath("StdSheets.cfg"));
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_STD_SHEETS));
    list->AddString(freeSize);
    int chosen = 0;
    for (std::uint16_t i = 0; i < StdSheetNames.Filled(); ++i) {
        list->AddString(StdSheetNames[i]);
        const float w = StdSheetWidths[i], h = StdSheetHeights[i];
        // Exact comparison: a sheet is chosen only when the size is one of the list's.
        if (chosen == 0 && ((w == sheetWidth && h == sheetHeight) || (h == sheetWidth && w == sheetHeight)))
            chosen = i + 1;
    }
    list->SetCurSel(chosen);
    // CDialog::OnInitDialog runs the first data exchange, which reads the selection made above to
    // enable or disable the size fields.
    return CDialog::OnInitDialog();
}

void CSheetSizeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // A square or portrait size leaves the box clear; when saving, DDX_Check then replaces this
    // with the box's state.
    landscape = sheetWidth > sheetHeight;
    DDX_Measure(pDX, IDC_SHEET_WIDTH, sheetWidth);
    DDX_Measure(pDX, IDC_SHEET_HEIGHT, sheetHeight);
    DDX_Measure(pDX, IDC_GRID_OFFSET_X, gridOffsetX);
    DDX_Measure(pDX, IDC_GRID_OFFSET_Y, gridOffsetY);
    DDX_Measure(pDX, IDC_GRID_DENSITY_X, gridDensityX);
    // A density outside 0.0001..100000 fails the exchange, and UpdateData(TRUE) then returns
    // FALSE.
    DDV_MinMaxFloat(pDX, gridDensityX, 0.0001f, 100000.0f);
    DDX_Measure(pDX, IDC_GRID_DENSITY_Y, gridDensityY);
    DDV_MinMaxFloat(pDX, gridDensityY, 0.0001f, 100000.0f);
    // The template may have no line grid box.
    if (GetDlgItem(IDC_LINE_GRID) != nullptr) DDX_Check(pDX, IDC_LINE_GRID, lineGrid);
    DDX_Check(pDX, IDC_LANDSCAPE, landscape);
    DDX_Control(pDX, IDC_STD_SHEETS, sheetList);
    EnableSizeFields();
}

void CSheetSizeDlg::EnableSizeFields() {
    // The fields are free when the list is not yet attached (before DDX_Control), or when it shows
    // entry 0 or no selection (-1).
    const BOOL free = sheetList.m_hWnd == nullptr || sheetList.GetCurSel() <= 0;
    if (CWnd* w = GetDlgItem(IDC_SHEET_WIDTH)) w->EnableWindow(free);
    if (CWnd* h = GetDlgItem(IDC_SHEET_HEIGHT)) h->EnableWindow(free);
}

void CSheetSizeDlg::ChooseColor(CColorSwatch& swatch, COLORREF& color) {
    CColorDialog dialog(color, 0, this);
    // Cancel leaves both the colour and the swatch as they were.
    if (dialog.DoModal() != IDOK) return;
    color = dialog.GetColor();
    swatch.color = color;
    swatch.Invalidate();
}

void CSheetSizeDlg::OnSheetColor() {
    ChooseColor(backgroundSwatch, backgroundColor);
}

void CSheetSizeDlg::OnGridColor() {
    ChooseColor(gridSwatch, gridColor);
}

void CSheetSizeDlg::OnSheetChosen() {
    const int chosen = sheetList.GetCurSel();
    if (!UpdateData(TRUE)) return;
    // Entry 0 keeps the typed size. A standard sheet follows the box's orientation: a 210 x 297
    // sheet with the box checked gives 297 x 210.
    if (chosen > 0 && chosen <= StdSheetNames.Filled()) {
        sheetWidth = StdSheetWidths[std::uint16_t(chosen - 1)];
        sheetHeight = StdSheetHeights[std::uint16_t(chosen - 1)];
        if (landscape) std::swap(sheetWidth, sheetHeight);
    }
    UpdateData(FALSE);
}

void CSheetSizeDlg::OnLandscape() {
    if (!UpdateData(TRUE)) return;
    // The swap decides the orientation: UpdateData(FALSE) sets the box again from the swapped
    // size, so 210 x 297 becomes 297 x 210 with the box checked.
    std::swap(sheetWidth, sheetHeight);
    UpdateData(FALSE);
}

void CSheetSizeDlg::OnPrinterPage() {
    if (!UpdateData(TRUE)) return;
    // This size is kept when no default printer page can be read.
    sheetWidth = 800;
    sheetHeight = 470;
    float printableWidth = 0, printableHeight = 0, paperWidth = 0, paperHeight = 0, x = 0, y = 0;
    std::uint8_t orientation = 0;
    std::uint16_t paperSize = 0;
    if (GetDefaultPrinterPage(printableWidth, printableHeight, paperWidth, paperHeight, x, y,
                              orientation, paperSize) == 0) {
        sheetWidth = printableWidth;
        sheetHeight = printableHeight;
    }
    // A printable area is not a listed sheet, so the list shows the free size and the size fields
    // are enabled.
    sheetList.SetCurSel(0);
    UpdateData(FALSE);
}

void CSheetSizeDlg::OnStoreDefault() {
    if (!UpdateData(TRUE)) return;
    if (storeDefault) storeDefault(sheetWidth, sheetHeight);
}
