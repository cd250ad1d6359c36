/*
 * Holds the print layout of an attached source and draws its pages. The engine links itself to a
 * CTileLayout. Loading sets margins and mark options from the profile file, and page size from the
 * default printer or A4. Attaching a source restores its stored position, scale, gap, copies,
 * mirror and rotation. UpdateLayout then divides the copies into a grid per page, or leaves one
 * copy per page when the tile layout splits the design. Drawing a page places each copy with its
 * crop marks, then registration marks and cut contours, either directly or through white-filled
 * raster bands, optionally sent as PostScript images.
 */
#include "output/CPrintEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <rasterkit/CDibDC.h>
#include <settings/CIniFile.h>
#include <settings/ProgramFolders.h>
#include <support/DefaultPrinterPage.h>
#include <support/DeviceScale.h>
#include <support/PSWriter.h>

#include "output/CTileLayout.h"
#include "output/OutputIds.h"
#include "output/PrintCorrection.h"
#include "output/PrintOptions.h"
#include "support/CPrinterStream.h"

CPrintEngine::CPrintEngine(CTileLayout& t) : tiles(t) {
    // The tile layout gets a back pointer. The destructor clears it only if it still points here,
    // so another engine attached later stays linked.
    tiles.engine = this;
}

CPrintEngine::~CPrintEngine() {
    if (tiles.engine == this) tiles.engine = nullptr;
}

namespace {
float Clamped(float v, float lo, float hi, float fallback) {
    // NaN and infinities take the fallback; finite values are clamped.
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}
} // namespace

void CPrintEngine::LoadPrintOptions() {
    CString file = GetProfileFileName();
    if (!file.IsEmpty()) {
        CIniFile ini(file);
        const char* g = "General";
        // Margins are limited to 0..150, the same range the margins dialog allows. The marker
        // distance is limited to 0..100 with default 5.
        leftMargin = Clamped(float(ini.GetFloat(g, "leftMargin", 0)), 0, 150, 0);
        topMargin = Clamped(float(ini.GetFloat(g, "topMargin", 0)), 0, 150, 0);
        rightMargin = Clamped(float(ini.GetFloat(g, "rightMargin", 0)), 0, 150, 0);
        bottomMargin = Clamped(float(ini.GetFloat(g, "bottomMargin", 0)), 0, 150, 0);
        markerDistance = Clamped(float(ini.GetFloat(g, "MarkerDist", 5)), 0, 100, 5);
        cropMarks = int(ini.GetInt(g, "CropMarks", 0)) != 0;
        syncMarks = int(ini.GetInt(g, "SyncMarks", 0));
        // An unknown sync mark style falls back to 0, and detail is clamped to 0..3.
        if (syncMarks < 0 || syncMarks > 2) syncMarks = 0;
        detail = std::clamp(int(ini.GetInt(g, "Detail", 1)), 0, 3);
        printAndCut = int(ini.GetInt(g, "EnablePrintAndCut", 0)) != 0;
    } else {
        leftMargin = topMargin = rightMargin = bottomMargin = 0;
        markerDistance = 5;
        cropMarks = syncMarks = printAndCut = 0;
        detail = 1;
    }
    float pw, ph, paperW, paperH, ox, oy;
    std::uint8_t orientation;
    std::uint16_t paperSize;
    // Without a printer the layout keeps A4.
    if (GetDefaultPrinterPage(pw, ph, paperW, paperH, ox, oy, orientation, paperSize) >= 0 &&
        pw > 0 && ph > 0) {
        mediaWidth = pw;
        mediaHeight = ph;
        // A printer whose paper does not hold its printable area is taken without margins.
        const bool paperKnown = std::isfinite(paperW) && std::isfinite(paperH) &&
                                std::isfinite(ox) && std::isfinite(oy) && ox >= 0 && oy >= 0 &&
                                ox + pw <= paperW + 0.5f && oy + ph <= paperH + 0.5f;
        paperWidth = paperKnown ? paperW : pw;
        paperHeight = paperKnown ? paperH : ph;
        paperOffsetX = paperKnown ? ox : 0.0f;
        paperOffsetY = paperKnown ? oy : 0.0f;
    } else {
        mediaWidth = paperWidth = 210.0f;
        mediaHeight = paperHeight = 297.0f;
        paperOffsetX = paperOffsetY = 0;
    }
    // Tiles get the media less the margins, as the margins dialog sets them.
    tiles.SetTileSize(mediaWidth - leftMargin - rightMargin,
                      mediaHeight - topMargin - bottomMargin);
    tiles.SetSelection(1);
}

void CPrintEngine::UseMarkPens(const PrintOptions& options) {
    cropMarkWidth = Clamped(options.cropMarkWidth, 0, 10, 0.2f);
    syncMarkWidth = Clamped(options.syncMarkWidth, 0, 10, 0.2f);
    cutPenStyle = options.cutPenStyle;
    cutPenColor = options.cutPenColor;
}

void CPrintEngine::Attach(PrintSource* s) {
    source = s;
    LoadPrintOptions();
    floatBBox box;
    GetBox(box);
    designWidth = box.right - box.left;
    designHeight = box.top - box.bottom;
    // Maps the design box onto itself with bottom and top exchanged, a vertical flip within the
    // design's bounds.
    designMatrix.BoxTransformation(box.left, box.bottom, box.right, box.top, box.left, box.top,
                                   box.right, box.bottom);
    calibrationValid = 0;
    sheetIndex = 0;
    scrollX = scrollY = 0;
    scale = 1.0f;
    // The stored scale starts at 1, so without a source it stays 1. The other stored fields then
    // keep their previous values.
    float storedScale = scale;
    if (source)
        source->GetPrintSettings(xPosition, yPosition, storedScale, gap, copies, mirror, rotation);
    // Stored records may hold anything.
    if (!(storedScale > 0) || !std::isfinite(storedScale)) storedScale = 1.0f;
    if (!(gap >= 0) || !std::isfinite(gap)) gap = 0;
    if (!std::isfinite(xPosition)) xPosition = leftMargin;
    if (!std::isfinite(yPosition)) yPosition = topMargin;
    if (rotation < 0 || rotation > 3) rotation = 0;
    mirror = mirror != 0;
    scale = storedScale;
    // A stored position is never left of or above the margins.
    xPosition = std::max(xPosition, leftMargin);
    yPosition = std::max(yPosition, topMargin);
    // The design size is scaled once, after the stored scale has been checked.
    designWidth *= scale;
    designHeight *= scale;
}

float CPrintEngine::UsableWidth() {
    return tiles.tileWidth;
}
float CPrintEngine::UsableHeight() {
    return tiles.tileHeight;
}

void CPrintEngine::GetBox(floatBBox& box) {
    box = floatBBox();
    if (source) source->GetDesignBox(box);
}

float CPrintEngine::GetCopyMargin() {
    // Copies get a margin only when crop or registration marks are printed.
    return (cropMarks || syncMarks) ? markerDistance : 0.0f;
}

void CPrintEngine::UpdateLayout(int force) {
    // With no copies the layout keeps its previous values.
    if (copies <= 0) return;
    if (force) calibrationValid = 0;
    // The room from the design's position to the far edges of the usable area. For example, usable
    // width 190, x 30 and left margin 10 give 170.
    float a = UsableWidth() - xPosition + leftMargin;
    float b = UsableHeight() - yPosition + topMargin;
    float m = GetCopyMargin();
    float c = GetLayoutWidth() + 2 * m;
    float d = GetLayoutHeight() + 2 * m;
    tiles.BuildTiles(c, d, a, b, xPosition - leftMargin, yPosition - topMargin, force);
    // When the layout is tiled, each page holds one copy, and the block is one copy in size.
    if (tiles.IsTiled()) {
        rowsPerPage = columnsPerPage = 1;
        blockWidth = c;
        blockHeight = d;
        sheetIndex = 0;
        return;
    }
    float g = gap;
    // n rows need n*d+(n-1)*g, hence (b+g)/(d+g). With b 170, d 50 and g 10 that is 180/60 = 3
    // rows.
    int rowsFit = d + g > 0 ? int(std::trunc((b + g) / (d + g))) : 1;
    rowsFit = std::max(1, rowsFit);
    int columns = c + g > 0 ? int(std::trunc((a + g) / (c + g))) : 1;
    columns = std::clamp(columns, 1, copies);
    // Rows are limited to those needed: 5 copies in 3 columns need 2 rows.
    int rows = std::min((copies + columns - 1) / columns, rowsFit);
    columnsPerPage = columns;
    rowsPerPage = std::max(1, rows);
    // A block is the copies plus the gaps between them, with no gap after the last.
    blockWidth = float(columnsPerPage) * (c + g) - g;
    blockHeight = float(rowsPerPage) * (d + g) - g;
    // The sheet index is kept within the new page count.
    sheetIndex = std::clamp(sheetIndex, 0, std::max(0, GetPageCount() - 1));
}

int CPrintEngine::GetPageCount() {
    if (copies <= 0) return 0;
    // Tiled output prints each copy once for every selected tile.
    if (tiles.IsTiled()) return copies * tiles.selectedCount;
    int perPage = std::max(1, rowsPerPage) * std::max(1, columnsPerPage);
    // Rounded up: 7 copies at 4 per page make 2 pages.
    return (copies + perPage - 1) / perPage;
}

BOOL CPrintEngine::SetPage(int page) {
    currentPage = page;
    return TRUE;
}

BOOL CPrintEngine::NeedsRasterOutput(CDC* dc) {
    return source ? source->NeedsRasterOutput(dc) : FALSE;
}

int CPrintEngine::TileNumberOfPage(int page) const {
    // Pages run through all copies of one tile before the next. With 3 copies, pages 0 to 2 give 1
    // and pages 3 to 5 give 2.
    return copies > 0 ? page / copies + 1 : 0;
}

bool CPrintEngine::TileOfPage(int page, floatTMatrix& shift, floatBBox& area) {
    int column, row;
    float x, y, w, h;
    tiles.GetTileGeometry(TileNumberOfPage(page), column, row, x, y, w, h);
    // A negative column means the number has no tile.
    if (column < 0) return false;
    // The tile grid starts at the margin corner: the tile at (x, y) prints the untiled page
    // moved by (-x, -y).
    shift = floatTMatrix(1, 0, 0, 1, -x, -y);
    area = floatBBox(leftMargin, topMargin, leftMargin + w, topMargin + h);
    return true;
}

floatTMatrix CPrintEngine::BoxMatrix() {
    floatBBox box;
    GetBox(box);
    floatTMatrix m;
    m.BoxTransformation(box.left, box.bottom, box.right, box.top, 0, 0, designWidth, designHeight);
    return m;
}

int CPrintEngine::ForEachCopy(int page, const std::function<void(const floatTMatrix&)>& visit) {
    float m = GetCopyMargin();
    float cw = GetLayoutWidth() + 2 * m;
    float ch = GetLayoutHeight() + 2 * m;
    floatTMatrix boxMatrix = BoxMatrix();
    floatTMatrix placement;
    if (tiles.IsTiled()) {
        floatTMatrix shift;
        floatBBox area;
        if (!TileOfPage(page, shift, area)) return 0;
        // Tiled, the single copy is composed in the order design box, placement, tile shift.
        GetPlacement(placement, xPosition + m, yPosition + m, 1);
        visit(boxMatrix * placement * shift);
        return 1;
    }
    int perPage = std::max(1, rowsPerPage) * std::max(1, columnsPerPage);
    // The first copy on this page; the loops stop at `copies`, so the last page may be partly
    // filled. With 5 copies at 2 by 2, page 1 starts at copy 4 and places one.
    int number = page * perPage;
    int done = 0;
    float y = yPosition + m;
    for (int r = 0; r < rowsPerPage && number < copies; ++r) {
        float x = xPosition + m;
        for (int c = 0; c < columnsPerPage && number < copies; ++c, ++number) {
            GetPlacement(placement, x, y, 1);
            visit(boxMatrix * placement);
            ++done;
            x += cw + gap;
        }
        y += ch + gap;
    }
    return done;
}

void CPrintEngine::GetPageExtent(floatBBox& box) {
    box = floatBBox(0, 0, xPosition + blockWidth, yPosition + blockHeight);
}

void CPrintEngine::GetDesignBox(floatBBox& box) {
    if (!tiles.IsTiled()) {
        box = floatBBox(xPosition, 0, xPosition + blockWidth + 0.5f, blockHeight);
        return;
    }
    int column, row;
    float x, y, w, h;
    tiles.GetTileGeometry(TileNumberOfPage(currentPage), column, row, x, y, w, h);
    box = floatBBox(leftMargin + x, topMargin + y, leftMargin + x + w, topMargin + y + h);
}

floatTMatrix CPrintEngine::DeviceMatrix(CDC* dc) {
    const PixelsPerMm scale = DevicePixelsPerMm(dc);
    return floatTMatrix(float(scale.x), 0, 0, float(scale.y), 0, 0);
}

CString CPrintEngine::CheckOutput(CDC* dc) {
    // Checks run in order and the first failure is reported. No failure leaves id 0 and returns an
    // empty string.
    UINT id = 0;
    if (copies < 1)
        id = IDS_OUT_NO_COPIES;
    else if (mediaWidth - leftMargin - rightMargin < 1.0f ||
             mediaHeight - topMargin - bottomMargin < 1.0f)
        id = IDS_OUT_MARGINS_TOO_WIDE;
    else if (tiles.tooManyTiles)
        id = IDS_OUT_TOO_MANY_TILES;
    else {
        float a = UsableWidth() - xPosition + leftMargin;
        float b = UsableHeight() - yPosition + topMargin;
        float m = GetCopyMargin();
        // A copy larger than the room needs tiles, and tiles then need positive steps.
        bool needsTiles = GetLayoutWidth() + 2 * m > a || GetLayoutHeight() + 2 * m > b;
        if (needsTiles && (tiles.StepX() <= 0 || tiles.StepY() <= 0))
            id = IDS_OUT_OVERLAP_TOO_LARGE;
        else if (tiles.IsTiled() && tiles.selectedCount == 0)
            id = IDS_OUT_NO_TILE_SELECTED;
    }
    // The printer is checked only when nothing else failed and a DC was given.
    if (!id && dc &&
        (dc->GetDeviceCaps(HORZRES) <= 0 || dc->GetDeviceCaps(VERTRES) <= 0 ||
         !DevicePixelsPerMm(dc).Known()))
        id = IDS_OUT_BAD_PRINTER;
    CString text;
    // A missing string resource still yields a message carrying the id.
    if (id && !text.LoadString(id)) text.Format("Output refused (%u).", id);
    return text;
}

namespace {
// A pen width in mm turned into device units through the matrix: at least one.
int PenWidth(const floatTMatrix& m, float mm) {
    float x = mm, y = 0;
    m.dTransform(x, y);
    // Uses the length of the transformed width, so rotation does not thin the pen. For example,
    // 0.2 mm at 23.6 pixels per mm gives 4.72, rounded to 5.
    int w = int(std::floor(std::hypot(x, y) + 0.5f));
    return std::max(1, w);
}

void LMark(CDC* dc, const floatTMatrix& m, float ax, float ay, float cx, float cy, float bx,
           float by) {
    // Draws an L from the arm end a through the corner c to the arm end b.
    float p[3][2] = {{ax, ay}, {cx, cy}, {bx, by}};
    for (auto& q : p)
        m.Transform(q[0], q[1]);
    dc->MoveTo(int(p[0][0]), int(p[0][1]));
    dc->LineTo(int(p[1][0]), int(p[1][1]));
    dc->LineTo(int(p[2][0]), int(p[2][1]));
}
} // namespace

void CPrintEngine::DrawCropMarks(CDC* dc, const floatTMatrix& copyMatrix) {
    if (!cropMarks) return;
    floatBBox box;
    GetBox(box);
    float s = scale > 0 ? scale : 1.0f;
    // The marks are given in design units and then scaled by copyMatrix. Dividing by the scale
    // keeps distance and size in page millimetres: a distance of 5 at scale 2 becomes 2.5.
    float d = markerDistance / s;
    float a = MarkSize / s;
    float x0 = box.left - d, x1 = box.right + d, y0 = box.bottom - d, y1 = box.top + d;
    if (dc->IsPrinting()) {
        // The far edges one device pixel in, so that the marks stay inside the printable clip.
        float mx = std::max(std::fabs(copyMatrix.m11), std::fabs(copyMatrix.m21));
        float my = std::max(std::fabs(copyMatrix.m22), std::fabs(copyMatrix.m12));
        if (mx > 0) x1 -= 1.0f / mx;
        if (my > 0) y1 -= 1.0f / my;
    }
    CPen pen(PS_SOLID, PenWidth(copyMatrix, cropMarkWidth), RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    // The four corners lie d outside the design box, each with arms of length `a` running along
    // its edges.
    LMark(dc, copyMatrix, x0 + a, y1, x0, y1, x0, y1 - a);
    LMark(dc, copyMatrix, x1 - a, y1, x1, y1, x1, y1 - a);
    LMark(dc, copyMatrix, x0 + a, y0, x0, y0, x0, y0 + a);
    LMark(dc, copyMatrix, x1 - a, y0, x1, y0, x1, y0 + a);
    dc->SelectObject(old);
}

void CPrintEngine::DrawSyncMarks(CDC* dc, const floatTMatrix& pageMatrix) {
    // Style 1 draws all three marks and style 2 leaves out mark 1; any other value draws none.
    if (syncMarks != 1 && syncMarks != 2) return;
    const float x1 = xPosition, y1 = yPosition;
    const float x2 = x1 + blockWidth, y2 = y1 + blockHeight;
    const float b = 2 * MarkSize;
    // Solid, and never thinner than a cutter's eye finds; the arms' centre lines meet on the
    // registration point, as a line of that width would draw them.
    const float h = SyncMarkHalfWidth();
    struct Mark {
        int number;
        float x, y;
        float sx, sy;
    };
    const floatPoint a1 = SyncMarkArms(1), a2 = SyncMarkArms(2), a3 = SyncMarkArms(3);
    const Mark marks[] = {
        {1, x1, y2, a1.x, a1.y}, {2, x1, y1, a2.x, a2.y}, {3, x2, y1, a3.x, a3.y}};
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&black);
    // A null pen leaves only the brush fill, so no outline makes the polygon wider.
    HGDIOBJ oldPen = dc->SelectObject(::GetStockObject(NULL_PEN));
    for (const Mark& m : marks) {
        if (syncMarks == 2 && m.number == 1) continue;
        // An L of width 2h: each arm runs from h behind the point to b along its direction.
        const float outline[6][2] = {
            {m.x - m.sx * h, m.y - m.sy * h}, {m.x + m.sx * b, m.y - m.sy * h},
            {m.x + m.sx * b, m.y + m.sy * h}, {m.x + m.sx * h, m.y + m.sy * h},
            {m.x + m.sx * h, m.y + m.sy * b}, {m.x - m.sx * h, m.y + m.sy * b}};
        POINT points[6];
        for (int i = 0; i < 6; ++i) {
            float px = outline[i][0], py = outline[i][1];
            pageMatrix.Transform(px, py);
            points[i] = POINT{LONG(std::lround(px)), LONG(std::lround(py))};
        }
        dc->Polygon(points, 6);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // Numbers are drawn after the marks and measured from the same half width.
    DrawMarkNumbers(dc, pageMatrix, h);
}

floatPoint CPrintEngine::SyncMarkArms(int mark) {
    switch (mark) {
    case 1:
        return floatPoint(1, -1);
    case 2:
        return floatPoint(1, 1);
    default:
        return floatPoint(-1, 1);
    }
}

float CPrintEngine::SyncMarkHalfWidth() const {
    if (syncMarks != 1 && syncMarks != 2) return 0;
    // Half the wider of the configured width and SensorMarkWidth. It is 0 without marks, so
    // DrawDocument's clip adds no ink margin.
    return std::max(syncMarkWidth, SensorMarkWidth) / 2;
}

void CPrintEngine::DrawMarkNumbers(CDC* dc, const floatTMatrix& pageMatrix, float halfWidth) {
    // Each digit outside the block beside its mark: left of Marks 1 and 2, above Mark 3. With
    // room on the page it is MarkNumberSize high and MarkNumberGap clear of the mark; in a
    // narrower margin it shrinks and comes nearer, down to MarkNumberMinimum and 1 mm; without
    // even that it goes inside the mark's corner.
    float sx = 1, sy = 0;
    // Pixels per millimetre is the length of the transformed unit x vector.
    pageMatrix.dTransform(sx, sy);
    const float pixelsPerMm = std::hypot(sx, sy);
    const float x1 = xPosition, y1 = yPosition, x2 = x1 + blockWidth, y2 = y1 + blockHeight;
    struct Fit {
        float size, gap;
        bool outside;
    };
    auto fit = [&](float room) { // from the mark's outer edge to the page's
        if (room >= MarkNumberGap + MarkNumberSize) return Fit{MarkNumberSize, MarkNumberGap, true};
        if (room >= 1 + MarkNumberMinimum) return Fit{std::min(MarkNumberSize, room - 1), 1, true};
        return Fit{MarkNumberMinimum, 1, false};
    };
    // Room for marks 1 and 2 is to the page's left edge, and for mark 3 to its top edge, each less
    // the mark's half width.
    const Fit left = fit(x1 - halfWidth), above = fit(y1 - halfWidth);
    struct Label {
        int number;
        float size;
        float left, base; // the digit's box: its left edge and baseline, page mm
    };
    // From the marks' centre lines to the digits' boxes.
    const float cl = halfWidth + left.gap, ca = halfWidth + above.gap;
    const float sl = left.size, sa = above.size;
    const Label labels[] = {
        {1, sl, left.outside ? x1 - cl - sl : x1 + cl, left.outside ? y2 : y2 - cl},
        {2, sl, left.outside ? x1 - cl - sl : x1 + cl, left.outside ? y1 + sl : y1 + cl + sl},
        {3, sa, above.outside ? x2 - sa : x2 - ca - sa, above.outside ? y1 - ca : y1 + ca + sa},
    };
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_BASELINE);
    for (const Label& l : labels) {
        if (syncMarks == 2 && l.number == 1) continue;
        // The font's em against its digits' height.
        const int em = int(std::lround(l.size / 0.72f * pixelsPerMm));
        if (em < 6) continue; // too small to read: a preview far out
        CFont font;
        // A negative height asks GDI for that character height rather than that cell height.
        if (!font.CreateFont(-em, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                             "Arial"))
            continue;
        CFont* oldFont = dc->SelectObject(&font);
        // With TA_CENTER|TA_BASELINE, the point given is the digit's centre on its baseline.
        float cx = l.left + l.size / 2, base = l.base;
        pageMatrix.Transform(cx, base);
        // A single character with a count of 1, so no terminator is needed.
        const char digit = char('0' + l.number);
        dc->TextOut(int(std::lround(cx)), int(std::lround(base)), &digit, 1);
        dc->SelectObject(oldFont);
    }
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

void CPrintEngine::DrawCutContour(CDC* dc, const floatTMatrix& copyMatrix) {
    bool outlinesEmpty = !outlinePaths || outlinePaths->subPaths.Filled() == 0;
    bool linesEmpty = !linePaths || linePaths->subPaths.Filled() == 0;
    if (outlinesEmpty && linesEmpty) return;
    // Contours are in design coordinates, so they go through the design matrix before the copy's
    // matrix.
    floatTMatrix m = designMatrix * copyMatrix;
    if (outlineFlag && source) {
        CPen grey(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
        CPen* old = dc->SelectObject(&grey);
        source->DrawOutlines(dc, m);
        dc->SelectObject(old);
    }
    if (printAndCut) {
        CPen pen(cutPenStyle, 1, cutPenColor);
        CPen* old = dc->SelectObject(&pen);
        if (!outlinesEmpty) Paint(dc, m, *outlinePaths, 2u);
        if (!linesEmpty) Paint(dc, m, *linePaths, 2u);
        dc->SelectObject(old);
    }
}

void CPrintEngine::DrawTestFrame(CDC* dc) {
    // The last pixel row and column: a frame at HORZRES or VERTRES would fall off the page.
    float w = float(dc->GetDeviceCaps(HORZRES) - 1);
    float h = float(dc->GetDeviceCaps(VERTRES) - 1);
    // The top-right corner is cut off diagonally by OrientationCorner millimetres, so the printed
    // frame shows which way the page lies.
    float s = float(OrientationCorner * DevicePixelsPerMm(dc).x);
    Path frame;
    frame.Append(PC_MOVETO, 0, 0);
    frame.Append(w - s, 0);
    frame.Append(w, s);
    frame.Append(w, h);
    frame.Append(0, h);
    frame.Append(0, 0);
    frame.ClosePath();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    // The frame is already in device pixels, so it is painted through the identity matrix.
    Paint(dc, floatTMatrix(), frame, 2u);
    dc->SelectObject(old);
}

void CPrintEngine::DrawDesign(CDC* dc, const RECT& clip, const floatTMatrix& deviceMatrix, bool) {
    // Saving the DC lets RestoreDC undo the clipping added below.
    int saved = dc->SaveDC();
    dc->IntersectClipRect(&clip);
    int level = DetailTable[std::clamp(detail, 0, 3)];
    if (tiles.IsTiled()) {
        floatTMatrix shift;
        floatBBox area;
        if (TileOfPage(currentPage, shift, area)) {
            float l = area.left, t = area.bottom, r = area.right, b = area.top;
            deviceMatrix.Transform(l, t);
            deviceMatrix.Transform(r, b);
            // The tile's area in device pixels, with negative values raised to 0.
            RECT tileRect{std::max(LONG(0), LONG(l)), std::max(LONG(0), LONG(t)),
                          std::max(LONG(0), LONG(r)), std::max(LONG(0), LONG(b))};
            dc->IntersectClipRect(&tileRect);
        }
    }
    // Each copy gets its design and crop marks. Registration marks and contours come after all
    // copies, so they lie on top.
    ForEachCopy(currentPage, [&](const floatTMatrix& placed) {
        floatTMatrix copyMatrix = placed * deviceMatrix;
        if (source) source->DrawDocument(dc, designMatrix * copyMatrix, level);
        DrawCropMarks(dc, copyMatrix);
    });
    DrawMarksAndContours(dc, deviceMatrix);
    dc->RestoreDC(saved);
}

void CPrintEngine::DrawMarksAndContours(CDC* dc, const floatTMatrix& deviceMatrix) {
    floatTMatrix pageMatrix = deviceMatrix;
    if (tiles.IsTiled()) {
        floatTMatrix shift;
        floatBBox area;
        // Registration marks are in page coordinates, so a tile needs its shift here. The
        // contours' placed matrices from ForEachCopy already contain it.
        if (TileOfPage(currentPage, shift, area)) pageMatrix = shift * deviceMatrix;
    }
    DrawSyncMarks(dc, pageMatrix);
    ForEachCopy(currentPage,
                [&](const floatTMatrix& placed) { DrawCutContour(dc, placed * deviceMatrix); });
}

namespace {
class BandImage : public PSImageSource {
public:
    explicit BandImage(CDIBSection& dib) : dib_(dib) {}
    // Exposes the band's bitmap to the PostScript writer as an image of the same size, with no
    // scaling.
    int BitmapWidth() override { return dib_.GetWidth(); }
    int BitmapHeight() override { return dib_.GetHeight(); }
    int SourceWidth() override { return dib_.GetWidth(); }
    int SourceHeight() override { return dib_.GetHeight(); }
    void GetPixel(int x, int y, BYTE out[4]) override {
        // Three bytes per pixel in the bitmap's order; the fourth output byte is always 0.
        const BYTE* p = Row(y) + 3 * x;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = 0;
    }
    const BYTE* Row(int y) const;

private:
    CDIBSection& dib_;
};

int Stride(int width) {
    // Rows are padded to 4 bytes: width 5 needs 15 bytes, stored as 16.
    return (width * 3 + 3) & ~3;
}

const BYTE* BandImage::Row(int y) const {
    // Bottom-up rows, as sections are made.
    int h = dib_.GetHeight();
    // y counts from the top, so it reads stored row h-1-y.
    return dib_.GetBits() + std::size_t(Stride(dib_.GetWidth())) * std::size_t(h - 1 - y);
}

bool AllWhite(CDIBSection& dib) {
    const BYTE* bits = dib.GetBits();
    int w = dib.GetWidth();
    int stride = Stride(w);
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const BYTE* row = bits + std::size_t(stride) * std::size_t(y);
        // Only the 3*w pixel bytes are tested, not the padding.
        for (int x = 0; x < 3 * w; ++x)
            if (row[x] != 255) return false;
    }
    return true;
}
} // namespace

bool CPrintEngine::RenderBands(CDC* dc, const RECT& clip, const floatTMatrix& deviceMatrix,
                               bool passThrough) {
    long width = clip.right - clip.left;
    long height = clip.bottom - clip.top;
    if (width <= 0 || height <= 0) return true;
    long bandHeight = height;
    // A band is limited to RasterBandLimit bytes at 3 per pixel. At width 1000, each band has
    // RasterBandLimit/3000 rows, but never fewer than 1.
    if (std::uint64_t(width) * std::uint64_t(height) * 3 > RasterBandLimit)
        bandHeight = std::max(1L, long(RasterBandLimit / (3 * std::uint64_t(width))));
    bool printing = dc->IsPrinting();
    const PrintCorrection identity;
    const PrintCorrection& tables = correction != nullptr ? *correction : identity;
    const BYTE* table[4] = {tables.C, tables.M, tables.Y, tables.K};
    // The last band is cut at the clip's bottom and may be shorter.
    for (long top = clip.top; top < clip.bottom; top += bandHeight) {
        RECT band{clip.left, LONG(top), clip.right,
                  LONG(std::min<long>(top + bandHeight, clip.bottom))};
        CDibDC bandDC(dc, band);
        if (!bandDC.IsValid()) {
            // The failing band's top is recorded. Bands before it have already been sent to the
            // DC.
            bandFailure.Format("%ld", top);
            return false;
        }
        CBrush white(RGB(255, 255, 255));
        RECT whole{band.left, band.top, band.right, band.bottom};
        // The white fill is what lets AllWhite recognise a band with nothing drawn.
        bandDC.FillRect(&whole, &white);
        if (printing && testPrint) DrawTestFrame(&bandDC);
        DrawDesign(&bandDC, band, deviceMatrix, printing);
        // Blank bands are skipped unless a test frame is being printed.
        if (!(printing && testPrint) && AllWhite(bandDC.m_DIB)) continue;
        if (!passThrough) {
            // Colour correction is applied only when printing; the screen preview shows
            // uncorrected colour.
            if (printing) bandDC.m_DIB.CMYKCorrection(table[0], table[1], table[2], table[3]);
            RECT src{0, 0, band.right - band.left, band.bottom - band.top};
            bandDC.m_DIB.Paint(dc, src, band, 0);
        } else {
            // The band's pixel rectangle is mapped back to page units to place the image. This
            // path always applies the correction tables.
            floatTMatrix back = deviceMatrix.Inv();
            float l = float(band.left), t = float(band.top), r = float(band.right),
                  b = float(band.bottom);
            back.Transform(l, t);
            back.Transform(r, b);
            bandDC.m_DIB.CMYKCorrection(table[0], table[1], table[2], table[3]);
            CPrinterStream stream(dc, 16382);
            PSWriter writer(stream, floatTMatrix());
            BandImage image(bandDC.m_DIB);
            writer.WritePSImage(image, floatBBox(l, t, r, b));
            stream.Flush();
        }
    }
    return true;
}

void CPrintEngine::DrawDocument(CDC* dc, const floatTMatrix& deviceMatrix, int) {
    // The failure text is cleared so it reflects only this call.
    bandFailure.Empty();
    int saved = dc->SaveDC();
    RECT clip;
    dc->GetClipBox(&clip);
    // Output is clipped to the block, or to the whole media when tiled. A test print keeps the
    // full clip.
    if (!testPrint) {
        // The block, with the registration marks' ink past its far edges (their centre lines
        // run on the edges).
        const float ink = SyncMarkHalfWidth();
        float l = 0, t = 0, r = xPosition + blockWidth + ink, b = yPosition + blockHeight + ink;
        if (tiles.IsTiled()) {
            r = mediaWidth;
            b = mediaHeight;
        }
        deviceMatrix.Transform(l, t);
        deviceMatrix.Transform(r, b);
        // min and max allow for a matrix that flips an axis, and the far edges round up to whole
        // pixels.
        RECT block{LONG(std::min(l, r)), LONG(std::min(t, b)), LONG(std::ceil(std::max(l, r))),
                   LONG(std::ceil(std::max(t, b)))};
        clip.left = std::max(clip.left, block.left);
        clip.top = std::max(clip.top, block.top);
        clip.right = std::min(clip.right, block.right);
        clip.bottom = std::min(clip.bottom, block.bottom);
    }
    bool printing = dc->IsPrinting();
    int query = POSTSCRIPT_PASSTHROUGH;
    // PostScript pass-through is used only when printing and the driver reports support for that
    // escape.
    bool passThrough = printing && dc->Escape(QUERYESCSUPPORT, sizeof(int),
                                              reinterpret_cast<LPCSTR>(&query), nullptr) > 0;
    // Sources that need no raster output draw directly; the rest go through bands.
    if (!NeedsRasterOutput(dc)) {
        if (printing && testPrint) DrawTestFrame(dc);
        DrawDesign(dc, clip, deviceMatrix, printing);
    } else {
        RenderBands(dc, clip, deviceMatrix, passThrough);
    }
    dc->RestoreDC(saved);
}
