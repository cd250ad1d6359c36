/*
 * Lays out and prints a chart of the palette bar's colours. PaletteChartLayout::Compute turns the
 * printer page's millimetre sizes into a grid of fixed-size cells with even gaps, centred on the
 * paper but kept inside the printable area. CPaletteBar::PrintPalette refuses a page that takes no
 * cell, then walks the colours row by row, page after page. drawSwatch draws each one as a framed
 * patch of its print-corrected colour, with its palette name and corrected values beneath.
 * Positions stay in millimetres until each swatch is placed.
 */
#include "app/PaletteChart.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <support/DefaultPrinterPage.h>
#include <support/DeviceScale.h>

#include "app/AppIds.h"
#include "app/AppSettings.h"
#include "app/CPaletteBar.h"
#include "app/PaletteFiles.h"

bool PaletteChartLayout::Compute(float printableWidth, float printableHeight, float paperWidth,
                                 float paperHeight, float offsetX, float offsetY) {
    // The negated >= also rejects a NaN size, since any comparison with NaN is false. On false the
    // layout's fields keep their old values.
    if (!(printableWidth >= kCellWidth) || !(printableHeight >= kCellHeight)) return false;
    const int cols = int(printableWidth / kCellWidth);
    const int rws = int(printableHeight / kCellHeight);
    if (cols < 1 || rws < 1) return false;
    columns = cols;
    rows = rws;
    // The spare width is split into cols + 1 equal gaps: before, between and after the cells. E.g.
    // 210 mm with 25 mm cells gives 8 columns and gapX = (210 − 200) / 9 ≈ 1.11 mm.
    gapX = (printableWidth - float(cols) * kCellWidth) / float(cols + 1);
    gapY = (printableHeight - float(rws) * kCellHeight) / float(rws + 1);
    const float chartWidth = float(cols) * (kCellWidth + gapX) - gapX;
    const float chartHeight = float(rws) * (kCellHeight + gapY) - gapY;
    // The chart is centred on the whole paper, then clamped into the printable area. std::max
    // keeps the upper bound from falling below offsetX, as std::clamp needs lo <= hi. In the 210
    // mm case the chart is 207.78 mm wide, so left ≈ 1.11.
    left = std::clamp((paperWidth - chartWidth) * 0.5f, offsetX,
                      std::max(offsetX, offsetX + printableWidth - chartWidth));
    top = std::clamp((paperHeight - chartHeight) * 0.5f, offsetY,
                     std::max(offsetY, offsetY + printableHeight - chartHeight));
    return true;
}

// The common part of cyan, magenta and yellow is taken out as black, and each of the four goes
// through its table, indexed 0 to 255. Black is then added back to each ink, capped at 255. E.g.
// RGB(100, 150, 200) gives c 100, m 50, y 0, k 55; tables that map each index to itself return it
// unchanged.
COLORREF CorrectPrintColor(COLORREF colour, const PrintCorrection& t) {
    int c = 255 - GetRValue(colour), m = 255 - GetGValue(colour), y = 255 - GetBValue(colour);
    int k = std::min({c, m, y});
    c -= k;
    m -= k;
    y -= k;
    c = t.C[c];
    m = t.M[m];
    y = t.Y[y];
    k = t.K[k];
    return RGB(255 - std::min(255, c + k), 255 - std::min(255, m + k), 255 - std::min(255, y + k));
}

namespace {
// One cell at (x, y) device pixels, scale in pixels per mm.
void drawSwatch(CDC& dc, COLORREF colour, const PrintCorrection& correction, int x, int y,
                double sx, double sy, int lineHeight) {
    const COLORREF corrected = CorrectPrintColor(colour, correction);
    const int w = int(std::lround((PaletteChartLayout::kCellWidth - 4) * sx));
    const int h = int(std::lround((PaletteChartLayout::kCellHeight - 8) * sy));
    CBrush brush(corrected);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    // The old brush and pen are selected again before the function returns, so neither GDI object
    // is still selected when its destructor deletes it.
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Rectangle(x, y, x + w, y + h);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    CString name;
    const int entry = FindPaletteEntry(colour);
    if (entry >= 0) {
        const CString& e = PaletteEntries()[entry];
        // The name is what follows the six hex digits and the space; an entry without one leaves
        // it empty. The lookup uses the stored colour, not the corrected one.
        if (e.GetLength() > 7) name = e.Right(e.GetLength() - 7);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(x, y + h, name, name.GetLength());
    CString values;
    values.Format("R=%d G=%d B=%d", GetRValue(corrected), GetGValue(corrected),
                  GetBValue(corrected));
    dc.TextOut(x, y + h + lineHeight, values, values.GetLength());
}
} // namespace

void CPaletteBar::PrintPalette() {
    if (colors.empty()) {
        ::MessageBeep(0xFFFFFFFF);
        return;
    }
    CPrintDialog dialog(FALSE,
                        PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE |
                            PD_RETURNDC,
                        this);
    if (dialog.DoModal() != IDOK) return;
    // With PD_RETURNDC the dialog should hand back a DC; CreatePrinterDC is the fallback.
    HDC printer = dialog.GetPrinterDC();
    if (printer == nullptr) printer = dialog.CreatePrinterDC();
    float pw = 0, ph = 0, paperW = 0, paperH = 0, ox = 0, oy = 0;
    std::uint8_t orientation = 0;
    std::uint16_t paper = 0;
    PaletteChartLayout layout;
    CDC dc;
    if (printer == nullptr || !dc.Attach(printer)) return;
    const PixelsPerMm scale = DevicePixelsPerMm(&dc);
    // A page too small for one cell would never take a colour: refused, not printed.
    if (GetDefaultPrinterPage(pw, ph, paperW, paperH, ox, oy, orientation, paper) != 0 ||
        !layout.Compute(pw, ph, paperW, paperH, ox, oy) || !scale.Known()) {
        dc.DeleteDC();
        AfxMessageBox(IDS_CHART_PAGE_TOO_SMALL, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // ox and oy are the printable area's offsets in millimetres. Subtracting them turns paper
    // positions into positions from the printable corner before scaling.
    const double sx = scale.x, sy = scale.y;
    // Device pixels are measured from the printable area's corner.
    const double originX = -ox, originY = -oy;

    CFont font;
    // A negative height asks for a character height, here 2 mm in device pixels.
    font.CreateFont(-int(std::lround(2 * sy)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    FF_SWISS, "MS Sans Serif");
    CFont* oldFont = dc.SelectObject(&font);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc.m_hDC, &metrics);
    // At least one pixel, so the values line always sits below the name.
    const int lineHeight = std::max(1, int(metrics.tmHeight));

    CString title;
    title.LoadString(IDS_CHART_DOCUMENT);
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title;
    // StartDoc returns a positive job id on success. On failure the font is deselected before the
    // DC goes.
    if (dc.StartDoc(&info) <= 0) {
        dc.SelectObject(oldFont);
        dc.DeleteDC();
        return;
    }
    size_t index = 0;
    // Compute guarantees at least one row and one column, so each page takes at least one colour
    // and the loop ends. index carries over, so each page starts at the first colour not yet
    // drawn.
    while (index < colors.size()) {
        dc.StartPage();
        // Each corner is truncated to whole millimetres at every step, so fractions of gaps never
        // add up across a row or column.
        double y = std::trunc(layout.top);
        for (int r = 0; r < layout.rows && index < colors.size(); ++r) {
            double x = std::trunc(layout.left);
            for (int c = 0; c < layout.columns && index < colors.size(); ++c, ++index) {
                drawSwatch(dc, colors[index], Settings().Print.correction,
                           int(std::lround((x + originX) * sx)),
                           int(std::lround((y + originY) * sy)), sx, sy, lineHeight);
                x = std::trunc(x + PaletteChartLayout::kCellWidth + layout.gapX);
            }
            y = std::trunc(y + PaletteChartLayout::kCellHeight + layout.gapY);
        }
        dc.EndPage();
    }
    dc.EndDoc();
    dc.SelectObject(oldFont);
    dc.DeleteDC();
}
