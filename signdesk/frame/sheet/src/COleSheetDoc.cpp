/*
 * Holds a sheet's width and height and snaps points and boxes to a grid whose flag, origin and
 * spacing live in the SheetSettings that UseSheetSettings attaches. Attaching the settings also
 * fills the size, from the settings or else from the default paper. Serialize writes width then
 * height ahead of the base document's data, and reads them back in that order. Each snap works per
 * axis through SnapToGridLine. SnapBox moves a whole box by one shift per axis, so the box keeps
 * its size.
 */
#include "sheet/COleSheetDoc.h"

#include <climits>
#include <cmath>

#include <mfc/CArchive.h>
#include <mfc/CCmdUI.h>
#include <mfc/CView.h>
#include <support/DefaultPrinterPage.h>
#include <support/PrivateMessages.h>
#include <support/ProfileSettings.h>

#include "sheet/SheetIds.h"
#include "sheet/SheetSettings.h"

IMPLEMENT_DYNCREATE(COleSheetDoc, COleDocument)

BEGIN_MESSAGE_MAP(COleSheetDoc, COleDocument)
ON_COMMAND(ID_SNAP_TO_GRID, OnSnapToGrid)
ON_UPDATE_COMMAND_UI(ID_SNAP_TO_GRID, OnUpdateSnapToGrid)
END_MESSAGE_MAP()

namespace {

// A stored sheet size that is no positive number gives the default.
float SizeOr(float v, float def) {
    return std::isfinite(v) && v > 0 ? v : def;
}

} // namespace

float SnapToGridLine(float v, float origin, float spacing) {
    spacing = SheetSettings::UsableSpacing(spacing);
    double n = std::floor((double(v) - origin) / spacing + 0.5);
    // The index is a 32-bit integer: far-off points snap to the last line it reaches.
    if (!(n >= double(INT_MIN))) n = INT_MIN;
    if (!(n <= double(INT_MAX))) n = INT_MAX;
    return float(double(std::int32_t(n)) * spacing + origin);
}

COleSheetDoc::COleSheetDoc() = default;

void COleSheetDoc::UseSheetSettings(SheetSettings& settings) {
    sheet = &settings;
    ApplyDefaultSheetSize();
}

// Each axis falls back on its own. If only the width is unusable, the paper is still asked, but
// the stored height stays.
void COleSheetDoc::ApplyDefaultSheetSize() {
    const float storedWidth = Sheet().DocWidth;
    const float storedHeight = Sheet().DocHeight;
    // The printer is asked only when the settings give no usable size.
    float width = 0, height = 0;
    if (SizeOr(storedWidth, 0) == 0 || SizeOr(storedHeight, 0) == 0)
        GetDefaultPaperSize(width, height);
    m_fDocWidth = SizeOr(storedWidth, width);
    m_fDocHeight = SizeOr(storedHeight, height);
}

COleSheetDoc::~COleSheetDoc() = default;

BOOL COleSheetDoc::OnNewDocument() {
    return COleDocument::OnNewDocument();
}

void COleSheetDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_fDocWidth << m_fDocHeight;
    } else {
        float width = 0, height = 0;
        ar >> width >> height;
        m_fDocWidth = width;
        m_fDocHeight = height;
    }
    COleDocument::Serialize(ar);
}

// Orders the corners, so a negative size still gives a valid box. Example: w -10, h 20 gives left
// -10, right 0, bottom 0, top 20.
floatBBox& COleSheetDoc::GetExtent(floatBBox& out) {
    const float w = m_fDocWidth, h = m_fDocHeight;
    out.left = std::min(0.0f, w);
    out.right = std::max(0.0f, w);
    out.bottom = std::min(0.0f, h);
    out.top = std::max(0.0f, h);
    return out;
}

BOOL COleSheetDoc::SnapX(floatPoint* p, float, INT_PTR) {
    if (!Sheet().SnapToGrid || p == nullptr) return FALSE;
    p->x = SnapToGridLine(p->x, Sheet().GridOffs.x, Sheet().GridDens.x);
    return TRUE;
}

BOOL COleSheetDoc::SnapY(floatPoint* p, float, INT_PTR) {
    if (!Sheet().SnapToGrid || p == nullptr) return FALSE;
    p->y = SnapToGridLine(p->y, Sheet().GridOffs.y, Sheet().GridDens.y);
    return TRUE;
}

// Both axes are snapped before the results are combined. Returns TRUE when either axis moved. With
// snapping off, both calls return FALSE.
BOOL COleSheetDoc::SnapPoint(floatPoint* p, float tolerance, INT_PTR flags) {
    const BOOL x = SnapX(p, tolerance, flags);
    const BOOL y = SnapY(p, tolerance, flags);
    return x || y;
}

// The smaller of the two corners' shifts wins, and a tie keeps the left/bottom one. Example:
// spacing 10, left 3, right 17; left would move -3 and right +3, so the box moves -3 to span 0 to
// 14.
void COleSheetDoc::SnapBox(floatBBox* box, float tolerance, INT_PTR flags) {
    if (box == nullptr) return;
    floatPoint c1(box->left, box->bottom), c2(box->right, box->top);
    SnapPoint(&c1, tolerance, flags);
    SnapPoint(&c2, tolerance, flags);
    float dx = c1.x - box->left, dy = c1.y - box->bottom;
    if (std::fabs(c2.x - box->right) < std::fabs(dx)) dx = c2.x - box->right;
    if (std::fabs(c2.y - box->top) < std::fabs(dy)) dy = c2.y - box->top;
    box->left += dx;
    box->right += dx;
    box->bottom += dy;
    box->top += dy;
}

BOOL COleSheetDoc::AddGuideLine(const floatPoint*, double) {
    ::MessageBeep(0);
    return FALSE;
}

// Views are updated at once, and each one that has a window then gets WM_DOCCHANGED once the
// current message is done.
void COleSheetDoc::PostChangedToViews() {
    UpdateAllViews(nullptr, HINT_DOCCHANGED, nullptr);
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* view = GetNextView(pos);
        if (view && view->m_hWnd) view->PostMessage(WM_DOCCHANGED);
    }
}

void COleSheetDoc::OnSnapToGrid() {
    Sheet().SnapToGrid = !Sheet().SnapToGrid;
    UpdateAllViews(nullptr);
}

void COleSheetDoc::OnUpdateSnapToGrid(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Sheet().SnapToGrid);
}
