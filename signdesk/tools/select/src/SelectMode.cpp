/*
 * The selection tool. It picks, band-selects, moves and resizes the selected objects of a sign
 * document, drags guide lines, nudges with the arrow keys, and runs the selection's commands such
 * as order, group, combine, import, export and image filters. A drag is steered by dragState:
 * OnLButtonDown picks DragResize, DragMove, DragGuide or DragBand from HitHandle, PickObject and
 * hitGuide. OnMouseMove builds dragMatrix, and OnLButtonUp applies it when AcceptsTransform agrees
 * and records an undo step. The preview follows after a 500 ms timer copies dragMatrix into
 * shownMatrix. The outlines are XOR-drawn, so each show needs a matching hide. The bar fields show
 * the selection box and feed typed values back through OnFieldEntry.
 */
#include "select/SelectMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <app/ModeToolBar.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <sheet/COleSheetFrame.h>
#include <support/CSaveFileDialog.h>
#include <support/MeasureFields.h>
#include <toolkit/HandleInk.h>
#include <toolkit/ObjectPages.h>
#include <view/CSignView.h>
#include <view/Services.h>

#include <content/CBitmapObj.h>
#include <content/CBmpSheet.h>
#include <dialogs/CGeneralPage.h>
#include <doc/CSignDoc.h>
#include <doc/SignClipboard.h>
#include <doc/SignDocSettings.h>
#include <doc/Snapping.h>
#include <filters/FilterIds.h>
#include <filters/FilterPlugins.h>
#include <foreign/CForeignObj.h>
#include <foreign/COleObj.h>
#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFileDialog.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CMenu.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/CClippedObj.h>
#include <model/CGroupObj.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <model/CShapeObj.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <settings/CUnit.h>
#include <settings/PathNames.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/CopyMenuItem.h>
#include <text/CTextFrame.h>
#include <text/CTextObj.h>
#include <win32/nls.h>
#include <win32/user.h>

#include "select/CGuideLineDlg.h"
#include "select/CGuideLineEditMode.h"
#include "select/CMultiplicateDlg.h"
#include "select/DeskewMode.h"
#include "select/Picking.h"
#include "select/SelectTools.h"
#include "select/WeldMode.h"

IMPLEMENT_DYNCREATE(SelectMode, ToolMode)

BEGIN_MESSAGE_MAP(SelectMode, ToolMode)
ON_COMMAND(SelectIds::SelectAll, OnSelectAll)
ON_UPDATE_COMMAND_UI(SelectIds::SelectAll, OnUpdateHasObjects)
ON_COMMAND(SelectIds::UnselectAll, OnUnselectAll)
ON_UPDATE_COMMAND_UI(SelectIds::UnselectAll, OnUpdateHasObjects)
ON_COMMAND(SelectIds::Properties, OnProperties)
ON_UPDATE_COMMAND_UI(SelectIds::Properties, OnUpdateHasSelection)
ON_COMMAND_RANGE(SelectIds::Forward, SelectIds::ToBack, OnOrder)
ON_UPDATE_COMMAND_UI_RANGE(SelectIds::Forward, SelectIds::ToBack, OnUpdateOneSelected)
ON_COMMAND(SelectIds::LockSelection, OnLockSelection)
ON_UPDATE_COMMAND_UI(SelectIds::LockSelection, OnUpdateHasSelection)
ON_COMMAND(SelectIds::UnlockAll, OnUnlockAll)
ON_COMMAND(SelectIds::EditObject, OnEditObject)
ON_UPDATE_COMMAND_UI(SelectIds::EditObject, OnUpdateOneSelected)
ON_COMMAND(SelectIds::Group, OnGroup)
ON_UPDATE_COMMAND_UI(SelectIds::Group, OnUpdateHasSelection)
ON_COMMAND(SelectIds::Ungroup, OnUngroup)
ON_UPDATE_COMMAND_UI(SelectIds::Ungroup, OnUpdateUngroup)
ON_COMMAND(SelectIds::Combine, OnCombine)
ON_UPDATE_COMMAND_UI(SelectIds::Combine, OnUpdateHasSelection)
ON_COMMAND(SelectIds::BreakApart, OnBreakApart)
ON_UPDATE_COMMAND_UI(SelectIds::BreakApart, OnUpdateAllPaths)
ON_COMMAND(SelectIds::Simplify, OnSimplify)
ON_COMMAND(SelectIds::ResetContour, OnResetContour)
ON_COMMAND(SelectIds::ConvertToShape, OnConvertToShape)
ON_COMMAND(SelectIds::Import, OnImport)
ON_COMMAND(SelectIds::Export, OnExport)
ON_UPDATE_COMMAND_UI(SelectIds::ConvertToShape, OnUpdateConvertToShape)
ON_COMMAND(SelectIds::Nothing1, OnDoNothing)
ON_UPDATE_COMMAND_UI(SelectIds::Nothing1, OnUpdateHasObjects)
ON_COMMAND(SelectIds::Nothing2, OnDoNothing)
ON_COMMAND(SelectIds::Nothing3, OnDoNothing)
ON_UPDATE_COMMAND_UI(SelectIds::Nothing3, OnUpdateHasObjects)
ON_COMMAND(SelectIds::NothingDisabled, OnDoNothing)
ON_UPDATE_COMMAND_UI(SelectIds::NothingDisabled, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(SelectIds::Simplify, OnUpdateAllPaths)
ON_COMMAND(SelectIds::Delete, OnDelete)
ON_UPDATE_COMMAND_UI(SelectIds::Delete, OnUpdateHasSelection)
ON_COMMAND(ID_COLORS_CHANGED, OnColorsChanged)
ON_COMMAND(ID_WIDTH_CHANGED, OnWidthChanged)
ON_COMMAND(SelectIds::Duplicate, OnDuplicate)
ON_UPDATE_COMMAND_UI(SelectIds::Duplicate, OnUpdateHasSelection)
ON_COMMAND_RANGE(SelectIds::WeldFirst, SelectIds::WeldLast, OnWeld)
ON_UPDATE_COMMAND_UI_RANGE(SelectIds::WeldFirst, SelectIds::WeldLast, OnUpdateHasSelection)
ON_COMMAND(SelectIds::GuideProperties, OnGuideProperties)
ON_COMMAND(SelectIds::GuideDelete, OnGuideDelete)
ON_COMMAND(SelectIds::Multiplicate, OnMultiplicate)
ON_UPDATE_COMMAND_UI(SelectIds::Multiplicate, OnUpdateOneSelected)
ON_COMMAND(DeskewIds::Start, OnDeskewTool)
ON_UPDATE_COMMAND_UI(DeskewIds::Start, OnUpdateHasSelection)
ON_COMMAND(SelectIds::KeepProportionsSwitch, OnKeepProportions)
ON_UPDATE_COMMAND_UI(SelectIds::KeepProportionsSwitch, OnUpdateKeepProportions)
ON_COMMAND(SelectIds::Trace, OnTrace)
ON_UPDATE_COMMAND_UI(SelectIds::Trace, OnUpdateTrace)
// The guide-line edit tool.
ON_COMMAND(SelectIds::GuideEdit, OnGuideEdit)
// Outline, files, the bitmap commands and the plug-in filters.
ON_COMMAND(SelectIds::Outline, OnOutline)
ON_UPDATE_COMMAND_UI(SelectIds::Outline, OnUpdateHasSelection)
ON_UPDATE_COMMAND_UI(SelectIds::Export, OnUpdateHasObjects)
ON_UPDATE_COMMAND_UI(SelectIds::Import, OnUpdateAlways)
ON_COMMAND(SelectIds::SaveBitmap, OnSaveBitmap)
ON_UPDATE_COMMAND_UI(SelectIds::SaveBitmap, OnUpdateOneBitmap)
ON_COMMAND(SelectIds::CopyBitmap, OnCopyBitmap)
ON_UPDATE_COMMAND_UI(SelectIds::CopyBitmap, OnUpdateOneBitmap)
ON_COMMAND(SelectIds::SelectByColor, OnSelectByColor)
ON_UPDATE_COMMAND_UI(SelectIds::SelectByColor, OnUpdateSelectByColor)
ON_COMMAND_RANGE(SelectIds::FilterFirst, SelectIds::FilterLast, OnImageFilter)
ON_UPDATE_COMMAND_UI_RANGE(SelectIds::FilterFirst, SelectIds::FilterLast, OnUpdateImageFilter)
END_MESSAGE_MAP()

namespace {

// A band whose larger side is under this many pixels counts as a click in OnTrackRect.
constexpr int ClickPixels = 3;

// Uses the larger of the two axis distances, so each handle's hit area is a square and not a
// circle.
float Chebyshev(const floatPoint& a, const floatPoint& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// Scale and shift of one axis taking [a0, a1] to [b0, b1]. An axis without extent in either
// box cannot be scaled: a line keeps scale 1 and moves with the dragged edge (by `moved`), a
// box collapsed onto its opposite edge changes nothing.
void AxisMap(float a0, float a1, float b0, float b1, float moved, float& scale, float& shift) {
    const double from = double(a1) - a0, to = double(b1) - b0;
    if (from == 0) {
        scale = 1;
        shift = moved;
    } else if (to == 0) {
        scale = 1;
        shift = 0;
    } else {
        // Example: taking [10, 20] to [10, 30] gives scale 20/10 = 2 and shift 10 - 10*2 = -10, so
        // 10 maps to 10 and 20 maps to 30.
        scale = float(to / from);
        shift = float(b0 - a0 * (to / from));
    }
}

// Selected lettering, on its own or in a group, that refuses the matrix: lettering takes an
// unequal scale only up to a small difference between its axes.
bool LetteringRefuses(CSign& sheet, const floatTMatrix& m) {
    auto refuses = [&m](CSignObj* obj) {
        return obj->IsKindOf(RUNTIME_CLASS(CTextObj)) && !obj->AcceptsTransform(m);
    };
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (!obj->m_bSelected) continue;
        if (refuses(obj)) return true;
        auto* group = DYNAMIC_DOWNCAST(CGroupObj, obj);
        // A lettering object that is also a group has already been tested as a whole, so only
        // other groups are searched through the tree iterator.
        if (group == nullptr || obj->IsKindOf(RUNTIME_CLASS(CTextObj))) continue;
        CObjTreeIterator it(&group->m_children);
        for (it.First(); !it.IsDone(); it.Next())
            if (refuses(it.Current())) return true;
    }
    return false;
}

} // namespace

namespace {

// Where the plain selection tool's handles lie in the view's client area, with the squares
// on its corners and a pixel for rounding; empty without a selection. Modes built on this
// one draw feedback of their own beyond the handles: for them the whole client area.
CRect HandlesArea(const SelectMode& mode, CView* view, CSignDoc* doc, const CRect& handleBox,
                  int handleSize) {
    CRect client;
    view->GetClientRect(&client);
    // The types are compared exactly, so any derived mode gets the whole client area.
    if (typeid(mode) != typeid(SelectMode)) return client;
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return CRect();
    CRect r = handleBox;
    r.InflateRect(handleSize + 2, handleSize + 2);
    return r;
}

} // namespace

// Returns an empty rectangle when the view has no window yet. Otherwise it uses the view's current
// world-to-client mapping.
CRect SelectMode::ShownHandlesArea() {
    if (view == nullptr || view->m_hWnd == nullptr) return CRect();
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    return HandlesArea(*this, view, Doc(), HandleBox(m), handleSize);
}

// before must be taken before the selection changes; after is measured now. Repainting both
// removes the old handles and shows the new ones. Empty rectangles are skipped.
void SelectMode::InvalidateHandles(const CRect& before) {
    if (view == nullptr || view->m_hWnd == nullptr) return;
    const CRect after = ShownHandlesArea();
    if (!before.IsRectEmpty()) view->InvalidateRect(&before, FALSE);
    if (!after.IsRectEmpty()) view->InvalidateRect(&after, FALSE);
}

// Returns 0..3 for the corners of the grown box (left-top, right-top, right-bottom, left-bottom),
// 4..7 for the middles of its sides (top, right, bottom, left) when side handles are shown, 8 for
// the selection's own corners or edges with p moved onto them, and -1 for nothing. The box is
// grown by the pick and handle sizes in world units, matching HandleBox in pixels. Example: handle
// size 4 and sensitivity 3 pixels at 2 pixels per unit give 3.5 units.
int SelectMode::HitHandle(floatPoint& p) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return -1;
    CSign& sheet = doc->m_sheet;
    const floatBBox b = sheet.m_bbSelection;
    const float scale = Scale();
    const float tolPick = float(view->Sheet().UsableMouseSens()) / scale;
    const float tolHandle = float(handleSize) / scale;
    const float grow = tolPick + tolHandle;
    const floatBBox g(b.left - grow, b.bottom - grow, b.right + grow, b.top + grow);
    // With zero tolerances, a selection without extent gives an empty box, and nothing is hit.
    if (g.right - g.left <= 0 || g.top - g.bottom <= 0) return -1;
    const floatPoint corners[4] = {
        {g.left, g.top}, {g.right, g.top}, {g.right, g.bottom}, {g.left, g.bottom}};
    for (int i = 0; i < 4; ++i)
        if (Chebyshev(p, corners[i]) <= tolHandle) return i;
    if (HasSideHandles()) {
        const float mx = (g.left + g.right) / 2, my = (g.bottom + g.top) / 2;
        const floatPoint sides[4] = {{mx, g.top}, {g.right, my}, {mx, g.bottom}, {g.left, my}};
        for (int i = 0; i < 4; ++i)
            if (Chebyshev(p, sides[i]) <= tolHandle) return 4 + i;
    }
    const floatPoint own[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (const floatPoint& c : own)
        if (Chebyshev(p, c) <= tolHandle) {
            // p moves onto the corner, so OnLButtonDown's dragStart lies exactly on it, and a move
            // puts the corner where the pointer snaps.
            p = c;
            return 8;
        }
    // An edge counts only within the box's extent plus the tolerance, so its line extended beyond
    // the box is not hit.
    const bool inX = p.x >= b.left - tolHandle && p.x <= b.right + tolHandle;
    const bool inY = p.y >= b.bottom - tolHandle && p.y <= b.top + tolHandle;
    for (float edge : {b.top, b.bottom})
        if (inX && std::fabs(p.y - edge) <= tolHandle) {
            p.y = edge;
            return 8;
        }
    for (float edge : {b.right, b.left})
        if (inY && std::fabs(p.x - edge) <= tolHandle) {
            p.x = edge;
            return 8;
        }
    return -1;
}

// Builds the scale and shift for resize handle 0..7 dragged to p, with the opposite side held.
// Only the handle's axis is snapped: Y for the top and bottom handles, X for all others. A pointer
// that neither snapped nor moved past the pick tolerance gives identity. The min and max keep each
// edge from crossing its opposite, so the box never flips.
floatTMatrix SelectMode::ResizeMatrix(int handle, floatPoint p) {
    CSignDoc* doc = Doc();
    floatTMatrix identity;
    if (!doc) return identity;
    CSign& sheet = doc->m_sheet;
    const floatBBox b = sheet.m_bbSelection;
    const float scale = Scale();
    const float tolPick = float(view->Sheet().UsableMouseSens()) / scale;
    const float tolSnap = float(view->Sheet().SnapProximity) / scale;
    const bool xHandle = handle != 4 && handle != 6;
    floatPoint snapped = p;
    const BOOL snappedOn =
        xHandle ? doc->SnapX(&snapped, tolSnap, 1) : doc->SnapY(&snapped, tolSnap, 1);
    const float moved = xHandle ? snapped.x - dragStart.x : snapped.y - dragStart.y;
    // Small jitter after the press changes nothing.
    if (!snappedOn && std::fabs(moved) < tolPick) return identity;
    p = snapped;
    float x0 = b.left, x1 = b.right, y0 = b.bottom, y1 = b.top;
    const float w = x1 - x0, h = y1 - y0;
    // The corners keep the proportions about the opposite corner; a line (no width) has none
    // to keep and follows the pointer on both axes.
    const bool keep = w > 0 && h > 0;
    const float ratio = keep ? h / w : 0;
    switch (handle) {
    case 0:
        x0 = std::min(p.x, x1);
        // A selection without width or height follows the pointer on Y too, clamped at its bottom
        // edge.
        y1 = keep ? y0 + (x1 - x0) * ratio : std::max(p.y, y0);
        break;
    case 1:
        x1 = std::max(p.x, x0);
        y1 = keep ? y0 + (x1 - x0) * ratio : std::max(p.y, y0);
        break;
    case 2:
        x1 = std::max(p.x, x0);
        y0 = keep ? y1 - (x1 - x0) * ratio : std::min(p.y, y1);
        break;
    case 3:
        x0 = std::min(p.x, x1);
        y0 = keep ? y1 - (x1 - x0) * ratio : std::min(p.y, y1);
        break;
    case 4:
        y1 = std::max(p.y, y0);
        break;
    case 5:
        x1 = std::max(p.x, x0);
        break;
    case 6:
        y0 = std::min(p.y, y1);
        break;
    case 7:
        x0 = std::min(p.x, x1);
        break;
    default:
        return identity;
    }
    // The edge the handle drags, for an axis without extent.
    const float movedX = (handle == 0 || handle == 3 || handle == 7) ? x0 - b.left : x1 - b.right;
    const float movedY = (handle == 2 || handle == 3 || handle == 6) ? y0 - b.bottom : y1 - b.top;
    float sx, dx, sy, dy;
    AxisMap(b.left, b.right, x0, x1, movedX, sx, dx);
    AxisMap(b.bottom, b.top, y0, y1, movedY, sy, dy);
    const floatTMatrix m(sx, 0, 0, sy, dx, dy);
    // A huge scale from a tiny box can overflow. Such a matrix, like one the sheet refuses, beeps
    // and gives identity.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(dx) || !std::isfinite(dy) ||
        !sheet.AcceptsTransform(m)) {
        MessageBeep(0);
        return identity;
    }
    return m;
}

// A new or reused view starts with no drag, no nudge and an unmoved matrix. The selection count is
// refreshed for the methods that read it.
void SelectMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    nudgeCount = 0;
    dragState = DragNone;
    dragMatrix.IdentMatrix();
    if (CSignDoc* doc = Doc()) doc->m_sheet.UpdateSelection();
}

void SelectMode::Activate() {
    BuildToolBar();
    ShowSelectionStatus();
    // The handles come with the tool: the tool before it (text, weld) may have left the
    // selection as it is now without a repaint, and DrawFeedback draws them only into one.
    InvalidateHandles(CRect());
}

// The timer is stopped so that OnTimer cannot run on a tool that is no longer current.
void SelectMode::Deactivate(COleOperatingMode*) {
    feedback.Hide();
    StopTimer();
    DestroyToolBar();
    // The handles and the preview go with the tool.
    if (view && view->m_hWnd) view->Invalidate(FALSE);
}

// Side handles appear only when proportions are not kept and the sheet accepts an unequal scale;
// the test matrix doubles Y only.
BOOL SelectMode::HasSideHandles() {
    CSignDoc* doc = Doc();
    return !Options().Select.KeepProportions && doc &&
           doc->m_sheet.AcceptsTransform(floatTMatrix(1, 0, 0, 2, 0, 0));
}

// Maps the selection box's top-left and bottom-right to pixels. The min and max give a normal
// rectangle whichever way the matrix turns the axes. The box is then grown by the handle size plus
// the mouse sensitivity, the pixel form of HitHandle's growth.
CRect SelectMode::HandleBox(const floatTMatrix& m) const {
    CSignDoc* doc = Doc();
    if (!doc) return CRect();
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    float x0 = b.left, y0 = b.top, x1 = b.right, y1 = b.bottom;
    m.Transform(x0, y0);
    m.Transform(x1, y1);
    CRect r(int(std::lround(std::min(x0, x1))), int(std::lround(std::min(y0, y1))),
            int(std::lround(std::max(x0, x1))), int(std::lround(std::max(y0, y1))));
    const int grow = handleSize + view->Sheet().UsableMouseSens();
    r.InflateRect(grow, grow);
    return r;
}

// The repaint route. Handles and preview are drawn only while handlesShown is set and something is
// selected. A given matrix replaces the view's world-to-client mapping.
void SelectMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (!handlesShown || !view) return;
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    floatTMatrix m;
    if (matrix) {
        m = *matrix;
    } else {
        view->GetWorldToClientMatrix(m);
    }
    DrawHandles(dc, m);
    DrawPreview(dc, m);
}

// Draws through XorFeedback, so a second call with the same flags removes what the first drew.
void SelectMode::ToggleFeedback(BOOL handles, BOOL preview) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    XorFeedback::DrawInView(*this, [&](CDC* dc, const floatTMatrix& m) {
        if (handles) DrawHandles(dc, m);
        if (preview) DrawPreview(dc, m);
    });
}

// Restarting on each move means the preview catches up only after the pointer has rested for 500
// ms.
void SelectMode::StartTimer() {
    StopTimer();
    if (view && view->m_hWnd) timerId = view->SetTimer(1, 500, nullptr);
}

void SelectMode::StopTimer() {
    if (timerId != 0 && view && view->m_hWnd) view->KillTimer(timerId);
    timerId = 0;
}

// Hides the preview at shownMatrix, adopts dragMatrix, and shows it again. The size fields then
// show the box the drag would give. The box is bounded from all four moved corners, so a matrix
// that flips axes still gives a normal box. Example: a move by (5, 0) of a box 0..10 shows X 5 and
// width 10.
void SelectMode::OnTimer(UINT) {
    StopTimer();
    if (handlesShown) ToggleFeedback(FALSE, TRUE);
    shownMatrix = dragMatrix;
    if (handlesShown) ToggleFeedback(FALSE, TRUE);
    CSignDoc* doc = Doc();
    if (!doc) return;
    // The box the drag would give: the bounding box of its moved corners.
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (floatPoint c : {floatPoint(b.left, b.bottom), floatPoint(b.right, b.bottom),
                         floatPoint(b.right, b.top), floatPoint(b.left, b.top)}) {
        dragMatrix.Transform(c.x, c.y);
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    const floatBBox moved(x0, y0, x1, y1);
    UpdateSizeFields(&moved);
}

// Loads cursor id from the application's resources.
HCURSOR SelectMode::ToolCursor(UINT id) {
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

// Keeping the cursor in the view lets its next WM_SETCURSOR show the same one.
void SelectMode::SetViewCursor(HCURSOR cursor) {
    // Kept by the view, so that its next WM_SETCURSOR shows the same.
    if (view != nullptr) view->cursor = cursor;
    ::SetCursor(cursor);
}

void SelectMode::UpdateCursor(int handle) {
    using namespace SelectIds;
    static const UINT byHandle[9] = {CursorDiagonalDown, CursorDiagonalUp, CursorDiagonalDown,
                                     CursorDiagonalUp,   CursorUpDown,     CursorLeftRight,
                                     CursorUpDown,       CursorLeftRight,  CursorMove};
    if (handle >= 0 && handle <= 8) SetViewCursor(ToolCursor(byHandle[handle]));
}

// The dotted outline of the selection is drawn with R2_NOTXORPEN, so drawing it again takes it
// away. The pen and the raster mode are restored before the squares are drawn with HandleInk.
void SelectMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0) return;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    POINT box[5];
    const floatPoint world[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (int i = 0; i < 4; ++i) {
        float x = world[i].x, y = world[i].y;
        m.Transform(x, y);
        box[i] = {LONG(std::lround(x)), LONG(std::lround(y))};
    }
    box[4] = box[0];
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CPen dotted(PS_DOT, 1, view->Sheet().GridColor);
    CGdiSelection penSelection(dc, &dotted);
    dc->MoveTo(box[0]);
    for (int i = 1; i < 5; ++i)
        dc->LineTo(box[i]);
    penSelection.Restore();
    dc->SetROP2(oldRop);
    // Solid squares on the grown box: corners, then the middles of the sides.
    HandleInk ink(dc);
    // The squares sit on the grown box, away from the objects' own corners.
    const CRect g = HandleBox(m);
    const int mx = (g.left + g.right) / 2, my = (g.top + g.bottom) / 2;
    std::vector<POINT> squares = {
        {g.left, g.top}, {g.right, g.top}, {g.right, g.bottom}, {g.left, g.bottom}};
    if (HasSideHandles())
        squares.insert(squares.end(), {{mx, g.top}, {g.right, my}, {mx, g.bottom}, {g.left, my}});
    for (const POINT& q : squares)
        dc->Rectangle(q.x - handleSize, q.y - handleSize, q.x + handleSize, q.y + handleSize);
}

// At detail 2 or more, the outlines are black with R2_NOTXORPEN, dotted while shownMatrix is
// identity and solid once the preview has moved. Below that they use the selection colour with
// R2_XORPEN. Each selected object's outline is mapped by shownMatrix and then by m.
void SelectMode::DrawPreview(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    const bool detailed = DocSettings().Detail >= 2;
    const int style = detailed && shownMatrix.IsIdentMatrix() ? PS_DOT : PS_SOLID;
    CPen pen(style, 1, detailed ? RGB(0, 0, 0) : DocSettings().SelectionColor);
    CGdiSelection penSelection(dc, &pen);
    const int oldRop = dc->SetROP2(detailed ? R2_NOTXORPEN : R2_XORPEN);
    const floatTMatrix toClient = shownMatrix * m;
    CSign& sheet = doc->m_sheet;
    for (int i = 0; i < sheet.GetSize(); ++i)
        if (sheet.GetObj(i)->m_bSelected) sheet.GetObj(i)->PaintOutline(dc, toClient, 0);
    dc->SetROP2(oldRop);
}

// Draws the selection box as dragMatrix moves it, as a dotted closed polyline. The fifth point
// repeats the first to close the box, and R2_NOTXORPEN lets a second call erase it.
void SelectMode::DrawXorFeedback(CDC* dc, const floatTMatrix& toClient) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    POINT corners[5];
    const floatPoint world[4] = {
        {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}, {b.left, b.top}};
    for (int i = 0; i < 4; ++i) {
        float x = world[i].x, y = world[i].y;
        dragMatrix.Transform(x, y);
        toClient.Transform(x, y);
        corners[i] = {LONG(std::lround(x)), LONG(std::lround(y))};
    }
    corners[4] = corners[0];
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    dc->Polyline(corners, 5);
    dc->SetROP2(oldRop);
}

// Hides whatever the current drag shows: the base's band, the XOR drag guide if it is drawn, or
// the move and resize feedback.
void SelectMode::HideFeedback() {
    if (dragState == DragBand) {
        COleOperatingMode::HideFeedback();
    } else if (dragState == DragGuide) {
        if (view->dragGuideDrawn) view->DrawDragGuide();
    } else {
        feedback.Hide();
    }
}

// The move and resize feedback is shown only during such a drag or while arrow keys nudge.
void SelectMode::ShowFeedback() {
    if (dragState == DragBand) {
        COleOperatingMode::ShowFeedback();
    } else if (dragState == DragGuide) {
        if (!view->dragGuideDrawn) view->DrawDragGuide();
    } else if (dragState == DragMove || dragState == DragResize || nudgeCount > 0) {
        feedback.Show();
    }
}

BOOL SelectMode::OnLButtonDown(UINT flags, int x, int y) {
    dragState = DragNone;
    CSignDoc* doc = Doc();
    if (!doc) return FALSE;
    // With the right button held down, the press always starts a band.
    if (flags & MK_RBUTTON) {
        dragState = DragBand;
        OnMouseMove(flags, x, y);
        return COleOperatingMode::OnLButtonDown(flags, x, y);
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSign& sheet = doc->m_sheet;
    const float tolPick = float(view->Sheet().UsableMouseSens()) / Scale();
    hitHandle = HitHandle(p);
    hitObject = PickObject(sheet, p, tolPick, DocSettings().Detail);
    // A locked object cannot be dragged, so it counts as no hit.
    if (hitObject && hitObject->m_bLocked) hitObject = nullptr;
    const bool handle = hitHandle >= 0 && hitHandle <= 7;
    // Shift never starts a move. The press falls through to a guide copy or to a band, where a
    // click toggles the object.
    if (!(flags & MK_SHIFT) &&
        (handle || hitHandle == 8 || (hitObject && hitObject->m_bSelected))) {
        dragState = handle ? DragResize : DragMove;
        view->SetCapture();
        captured = TRUE;
        dragStart = p;
        CPoint client;
        view->WorldToClient(p.x, p.y, client);
        // For a move, pressPoint is the pixel of dragStart, which HitHandle may have moved onto
        // the box. OnMouseMove treats the pointer at that pixel as no motion.
        pressPoint = handle ? CPoint(x, y) : client;
        dragMatrix.IdentMatrix();
        feedback.Toggle();
        return TRUE;
    }
    // Over no object: the guide line under the pointer moves, with Shift a copy of it.
    if (hitObject == nullptr && (!handle || (flags & MK_SHIFT)) && hitGuide >= 0 &&
        hitGuide < int(doc->m_guideLines.Filled())) {
        GuideLineDynArr& guides = doc->m_guideLines;
        const GuideLine g = guides[std::uint16_t(hitGuide)];
        view->dragGuidePoint = floatPoint(g.x, g.y);
        view->dragGuideAngle = g.angle;
        if (flags & MK_SHIFT) {
            // The copy is appended, and the new last index is the one dragged, so the original
            // stays where it was.
            guides.Append(g);
            hitGuide = int(guides.Filled()) - 1;
        } else {
            // Its picture goes; the dragged line stands for it until the release.
            view->InvalidateGuideLine(view->dragGuidePoint, g.angle);
            view->UpdateWindow();
        }
        if (auto* signView = dynamic_cast<CSignView*>(view)) signView->editedGuideLine = hitGuide;
        dragState = DragGuide;
        view->SetCapture();
        captured = TRUE;
        dragStart = p;
        return TRUE;
    }
    // A band's selection is settled in OnTrackRect.
    dragState = DragBand;
    return COleOperatingMode::OnLButtonDown(flags, x, y);
}

// Replaces the selection with the object under the pointer, or with nothing, and opens that
// object's editor.
BOOL SelectMode::OnLButtonDblClk(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.GetSize() == 0) return FALSE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSign& sheet = doc->m_sheet;
    const float tolPick = float(view->Sheet().UsableMouseSens()) / Scale();
    hitObject = PickObject(sheet, p, tolPick, DocSettings().Detail);
    if (hitObject != nullptr && hitObject->m_bLocked) hitObject = nullptr;
    sheet.UnselectAll();
    if (hitObject != nullptr) hitObject->Select();
    sheet.UpdateSelection();
    view->Invalidate(FALSE);
    ShowSelectionStatus();
    if (hitObject != nullptr) hitObject->Edit(view);
    return TRUE;
}

void SelectMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const float scale = Scale();
    const float tolPick = float(view->Sheet().UsableMouseSens()) / scale;
    switch (dragState) {
    case DragNone: {
        // The hover results stored here (hitObject, hitHandle, hitGuide) are what the next left
        // press acts on.
        hitObject = PickObject(doc->m_sheet, p, tolPick, DocSettings().Detail);
        // q is a copy, because HitHandle may move the point it is given.
        floatPoint q = p;
        hitHandle = HitHandle(q);
        hitGuide = view->guideLinesShown && !view->guideLinesLocked
                       ? FindGuideLine(doc->m_guideLines, p, tolPick)
                       : -1;
        // The status bar's key hints: Shift toggles a clicked object and copies a guide line.
        if (hitHandle != -1) {
            ShowKeyHints(0, 0, 0, 0);
            UpdateCursor(hitHandle);
        } else if (hitObject != nullptr) {
            ShowKeyHints(1, 0, 0, 0);
            SetViewCursor(hitObject->m_bSelected ? ToolCursor(SelectIds::CursorMove)
                                                 : ::LoadCursorA(nullptr, IDC_CROSS));
        } else if (hitGuide >= 0) {
            ShowKeyHints(1, 0, 0, 0);
            const double angle = doc->m_guideLines[std::uint16_t(hitGuide)].angle;
            // A horizontal guide (angle 0) moves up and down, and a vertical one (Pi/2) moves left
            // and right. Any other angle gets the move cursor.
            const UINT id = angle == 0                      ? SelectIds::CursorUpDown
                            : angle == std::numbers::pi / 2 ? SelectIds::CursorLeftRight
                                                            : SelectIds::CursorMove;
            SetViewCursor(ToolCursor(id));
        } else {
            ShowKeyHints(0, 0, 0, 0);
            SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
        }
        return;
    }
    case DragBand:
        ShowKeyHints(1, 0, 0, 0);
        SetViewCursor(ToolCursor(SelectIds::CursorBand));
        COleOperatingMode::OnMouseMove(flags, x, y);
        return;
    case DragMove: {
        StartTimer();
        feedback.Hide();
        // A pointer back on the press pixel shows the selection unmoved.
        if (CPoint(x, y) == pressPoint) {
            dragMatrix.IdentMatrix();
            feedback.Toggle();
            return;
        }
        // Ctrl keeps the move on the cross-hair's axes.
        ShowKeyHints(0, 1, 0, 0);
        // The offset keeps its length along the nearest of the cross-hair's four directions.
        if (flags & MK_CONTROL) RotatePointAbout(dragStart.x, dragStart.y, p, view->crossHairAngle);
        const float tolSnap = float(view->Sheet().SnapProximity) / scale;
        doc->SnapPoint(&p, tolSnap, reinterpret_cast<INT_PTR>(hitObject));
        float dx = p.x - dragStart.x, dy = p.y - dragStart.y;
        // Offsets within the pick tolerance on both axes count as none. Example: with a tolerance
        // of 1.5 units, (1, -1) moves nothing.
        if (std::max(std::fabs(dx), std::fabs(dy)) < tolPick) dx = dy = 0;
        dragMatrix = floatTMatrix(1, 0, 0, 1, dx, dy);
        feedback.Toggle();
        return;
    }
    case DragGuide: {
        if (view->dragGuideDrawn) view->DrawDragGuide();
        // Only the point follows the pointer; the guide keeps its angle.
        view->ClientToWorld(x, y, view->dragGuidePoint);
        // A guide line does not snap to itself or the other guide lines.
        doc->SnapPointPastGuides(&view->dragGuidePoint, float(view->Sheet().SnapProximity) / scale,
                                 0);
        if (!view->dragGuideDrawn) view->DrawDragGuide();
        return;
    }
    case DragResize:
        ShowKeyHints(0, 0, 0, 0);
        StartTimer();
        feedback.Hide();
        dragMatrix = ResizeMatrix(hitHandle, p);
        feedback.Toggle();
        return;
    default:
        return;
    }
}

BOOL SelectMode::OnLButtonUp(UINT flags, int x, int y) {
    // The step's name is what RecordStep stores. A release with no drag records "No operation".
    const char* step = "No operation";
    BOOL result = TRUE;
    if (dragState == DragBand) {
        result = COleOperatingMode::OnLButtonUp(flags, x, y);
        step = "Selection change";
    } else if (dragState == DragMove || dragState == DragResize) {
        StopTimer();
        feedback.Hide();
        // The preview goes back onto the objects, wherever they end up.
        if (shownMatrix != floatTMatrix()) {
            ToggleFeedback(FALSE, TRUE);
            shownMatrix.IdentMatrix();
            ToggleFeedback(FALSE, TRUE);
        }
        // The matrix is compared field by field with identity. A drag that ends where it began
        // only changes the selection.
        const bool moved = !(dragMatrix.dx == 0 && dragMatrix.dy == 0 && dragMatrix.m11 == 1 &&
                             dragMatrix.m22 == 1 && dragMatrix.m12 == 0 && dragMatrix.m21 == 0);
        if (moved) {
            CSignDoc* doc = Doc();
            if (doc && doc->m_sheet.AcceptsTransform(dragMatrix)) {
                const CRect handlesBefore = ShownHandlesArea();
                // The objects' old and new boxes are repainted, the page too when its
                // extent changed.
                doc->UpdateSelectedObjects();
                doc->m_sheet.TransformObjects(dragMatrix, 1);
                doc->RecalcBounds();
                doc->UpdateSelectedObjects();
                // The handles move with the selection.
                InvalidateHandles(handlesBefore);
            }
            step = dragState == DragResize ? "Resize" : "Move";
        } else {
            step = "Selection change";
        }
        dragMatrix.IdentMatrix();
    } else if (dragState == DragGuide) {
        // One last move at the release point settles where the guide ends.
        OnMouseMove(flags, x, y);
        CSignDoc* doc = Doc();
        if (doc != nullptr && hitGuide >= 0 && hitGuide < int(doc->m_guideLines.Filled())) {
            GuideLine& g = doc->m_guideLines[std::uint16_t(hitGuide)];
            g.x = view->dragGuidePoint.x;
            g.y = view->dragGuidePoint.y;
        }
        // The dragged line's picture stays as the moved line's.
        view->dragGuideDrawn = FALSE;
        if (auto* signView = dynamic_cast<CSignView*>(view)) signView->editedGuideLine = -1;
        step = "Guide move";
    }
    if (CSignDoc* doc = Doc()) doc->RecordStep(step);
    ShowSelectionStatus();
    ::ReleaseCapture();
    captured = FALSE;
    dragState = DragNone;
    return result;
}

// The base ends the band first. With dragState DragNone, as Space leaves a cancelled band, the
// selection stays as it was.
void SelectMode::OnTrackRect(UINT flags, const CRect* rect) {
    COleOperatingMode::OnTrackRect(flags, rect);
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.GetSize() == 0 || dragState == DragNone) return;
    CSign& sheet = doc->m_sheet;
    const CRect handlesBefore = ShownHandlesArea();
    const bool shift = (flags & MK_SHIFT) != 0;
    // Without Shift, the band replaces the selection; with Shift, it adds to it.
    if (!shift) sheet.UnselectAll();
    // A click picks at the press point. With Shift the hit object's selection is toggled, and
    // locked objects are skipped.
    if (std::max(rect->Width(), rect->Height()) < ClickPixels) {
        floatPoint p;
        view->ClientToWorld(bandStart.x, bandStart.y, p);
        const float tolPick = float(view->Sheet().UsableMouseSens()) / Scale();
        CSignObj* hit = PickObject(sheet, p, tolPick, DocSettings().Detail);
        if (hit && !hit->m_bLocked) {
            if (shift) {
                hit->ToggleSelect();
            } else {
                hit->Select();
            }
        }
    } else {
        floatPoint a, b;
        view->ClientToWorld(rect->left, rect->top, a);
        view->ClientToWorld(rect->right, rect->bottom, b);
        // The corners are ordered, because the band can be dragged in any direction.
        const floatBBox box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                            std::max(a.y, b.y));
        sheet.SelectInBox(&box, shift ? TRUE : FALSE);
    }
    sheet.UpdateSelection();
    // Selecting changes no object's look, only where the handles are.
    InvalidateHandles(handlesBefore);
}

void SelectMode::OnKeyDown(UINT key, UINT, UINT) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    if (key == VK_DELETE && dragState == DragNone) {
        // Posted, so the deletion runs through the same command handler as the menu item once this
        // key message is done.
        view->PostMessage(WM_COMMAND, SelectIds::Delete, 0);
        return;
    }
    if (key == VK_SPACE) {
        if (dragState == DragBand) {
            // The band goes, the selection stays as it was.
            dragState = DragNone;
            POINT pt;
            ::GetCursorPos(&pt);
            view->ScreenToClient(&pt);
            COleOperatingMode::OnLButtonUp(0, pt.x, pt.y);
        } else if (dragState == DragMove || dragState == DragResize) {
            ::ReleaseCapture();
            captured = FALSE;
            feedback.Hide();
            dragMatrix.IdentMatrix();
            // The preview and the fields back at the old place.
            OnTimer(1);
            dragState = DragNone;
            StopTimer();
        }
        return;
    }
    CSign& sheet = doc->m_sheet;
    // With Shift held and exactly one object selected, the keys change stacking order and layer
    // instead of nudging.
    if (dragState == DragNone && sheet.UpdateSelection() == 1 && sheet.m_nFirstSelected >= 0 &&
        (::GetKeyState(VK_SHIFT) & 0x8000)) {
        // Order and layer of the one selected object.
        switch (key) {
        case VK_END:
            OnOrder(SelectIds::ToFront);
            return;
        case VK_HOME:
            OnOrder(SelectIds::ToBack);
            return;
        case VK_LEFT:
            OnOrder(SelectIds::Backward);
            return;
        case VK_RIGHT:
            OnOrder(SelectIds::Forward);
            return;
        case VK_UP:
        case VK_DOWN: {
            CSignObj* obj = sheet.GetObj(sheet.m_nFirstSelected);
            const int layer = obj->GetLayer() + (key == VK_UP ? 1 : -1);
            // Layers fit in a signed char from -127 to 127. A layer that would leave that range,
            // or that SetLayer refuses, only beeps.
            if (layer < -127 || layer > 127 || !obj->SetLayer(char(layer), 0)) {
                MessageBeep(0);
                return;
            }
            sheet.CountLayerObjects();
            doc->UpdateSelectedObjects();
            Finish("Layer change");
            return;
        }
        default:
            break;
        }
    }
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return;
    if (sheet.UpdateSelection() == 0) return;
    // Each key-down, auto-repeat included, adds one step. OnKeyUp applies the sum once. Example:
    // NudgeSmall 0.5 and three repeats of Right give one move by 1.5.
    const float step =
        (::GetKeyState(VK_CONTROL) & 0x8000) ? Settings().NudgeLarge : Settings().NudgeSmall;
    const float dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
    // Up adds to y, because the selection box's top has the larger y.
    const float dy = key == VK_UP ? step : key == VK_DOWN ? -step : 0;
    // The first nudge starts the feedback at the unmoved place, as a press does for a drag.
    if (++nudgeCount == 1) {
        dragMatrix.IdentMatrix();
        feedback.Toggle();
    }
    feedback.Hide();
    dragMatrix = floatTMatrix(1, 0, 0, 1, dragMatrix.dx + dx, dragMatrix.dy + dy);
    feedback.Toggle();
}

// Applies the nudges summed since the first key-down as a single transform, then resets the count.
void SelectMode::OnKeyUp(UINT key, UINT, UINT) {
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return;
    if (nudgeCount <= 0) return;
    nudgeCount = 0;
    feedback.Hide();
    if (dragMatrix.dx != 0 || dragMatrix.dy != 0) TransformSelection(dragMatrix);
    dragMatrix.IdentMatrix();
}

// A matrix the sheet refuses beeps and changes nothing. Without step, nothing is recorded here.
void SelectMode::TransformSelection(const floatTMatrix& m, const char* step) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    if (!doc->m_sheet.AcceptsTransform(m)) {
        MessageBeep(0);
        return;
    }
    const CRect handlesBefore = ShownHandlesArea();
    doc->UpdateSelectedObjects();
    doc->m_sheet.TransformObjects(m, 1);
    // The old and new boxes of the objects and handles are repainted, the whole view only
    // when the design's extent changed.
    doc->RecalcBounds();
    doc->UpdateSelectedObjects();
    InvalidateHandles(handlesBefore);
    if (step) doc->RecordStep(step);
    ShowSelectionStatus();
}

// Recomputes the document's bounds and repaints every view. A null step records nothing.
void SelectMode::Finish(const char* step) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    doc->RecalcBounds();
    doc->UpdateAllViews(nullptr);
    if (step) doc->RecordStep(step);
    ShowSelectionStatus();
}

// The status string of one selected object, by its kind; the first kind that fits wins, so a
// lettering is not called a group, nor a bitmap a clipped object. number: what the string
// counts (a group's members, else 1).
UINT SelectMode::StatusStringOf(CSignObj* obj, int& number) {
    using namespace SelectIds;
    number = 1;
    if (obj->IsKindOf(RUNTIME_CLASS(CTextObj))) return StatusText;
    if (auto* group = DYNAMIC_DOWNCAST(CGroupObj, obj)) {
        number = int(group->m_children.GetSize());
        return StatusGroup;
    }
    if (obj->IsKindOf(RUNTIME_CLASS(CRegShapeObj))) return StatusShape;
    // Embedded objects and dimension lines are known by their class names: this library does
    // not link theirs.
    const char* name = obj->GetRuntimeClass()->m_lpszClassName;
    if (std::strcmp(name, "COleObj") == 0) return StatusOle;
    if (obj->IsKindOf(RUNTIME_CLASS(CBitmapObj))) return StatusBitmap;
    if (obj->IsKindOf(RUNTIME_CLASS(CClippedObj))) return StatusClipped;
    if (obj->IsKindOf(RUNTIME_CLASS(CTextFrame))) return StatusTextFrame;
    if (std::strcmp(name, "CDimensionalLine") == 0) return StatusDimension;
    if (obj->IsKindOf(RUNTIME_CLASS(CPathObj))) return StatusPath;
    return StatusOther;
}

// The text depends on the count: none, one object named by its kind, or many. A selection also
// gets its width, height and diagonal in the current unit. Example: w 30 and h 40 give D 50 before
// conversion.
void SelectMode::ShowSelectionStatus() {
    CSignDoc* doc = Doc();
    if (!doc || !view) return;
    CSign& sheet = doc->m_sheet;
    const DWORD count = sheet.UpdateSelection();
    CString format, text;
    if (count == 0) {
        format.LoadString(SelectIds::StatusNone);
        text.Format(format, 0);
    } else if (count == 1 && sheet.m_nFirstSelected >= 0) {
        CSignObj* obj = sheet.GetObj(sheet.m_nFirstSelected);
        int number = 1;
        format.LoadString(StatusStringOf(obj, number));
        text.Format(format, number);
    } else {
        format.LoadString(SelectIds::StatusMany);
        text.Format(format, int(count));
    }
    if (count > 0) {
        const floatBBox& b = sheet.m_bbSelection;
        const float w = b.right - b.left, h = b.top - b.bottom;
        char size[96];
        std::snprintf(size, sizeof size, " (dX=%g dY=%g D=%g)", MmToCurrentUnit(w),
                      MmToCurrentUnit(h), MmToCurrentUnit(std::sqrt(w * w + h * h)));
        text += size;
    }
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
    // The bar fields follow the same selection box as the status text.
    UpdateSizeFields(&sheet.m_bbSelection);
}

// ---- the tool-options bar

void SelectMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    // The bar is built only once. A window on the first position field means it already exists.
    if (signView == nullptr || positionFields[0].m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(SelectIds::ToolBar);
    using namespace SelectIds;
    static const UINT buttons[17] = {Duplicate,
                                     SelectToolIds::Transform,
                                     KeepProportionsSwitch,
                                     ID_SEPARATOR,
                                     LabelFirst,
                                     FieldX,
                                     LabelFirst + 1,
                                     FieldY,
                                     LabelFirst + 2,
                                     FieldWidth,
                                     LabelFirst + 3,
                                     FieldHeight,
                                     ID_SEPARATOR,
                                     LabelFirst + 4,
                                     FieldNudgeSmall,
                                     LabelFirst + 5,
                                     FieldNudgeLarge};
    bar->SetButtons(buttons, 17);
    // The positions in buttons of the six labels, each directly followed by its field: buttons[4]
    // is LabelFirst and buttons[5] is FieldX, and so on.
    static const int at[6] = {4, 6, 8, 10, 13, 15};
    static const UINT fields[6] = {FieldX,      FieldY,          FieldWidth,
                                   FieldHeight, FieldNudgeSmall, FieldNudgeLarge};
    for (int i = 0; i < 6; ++i) {
        // Places, sizes and angles to thousandths; the nudge steps are never negative.
        const bool signedValue = i < 4;
        barFields.Add(bar, view,
                      {.index = at[i],
                       .edit = Field(fields[i]),
                       .id = fields[i],
                       .widest = signedValue ? "-8888.888" : "888.888",
                       .allowed = signedValue ? "0123456789.-" : "0123456789.",
                       .label = &labels[i],
                       .labelId = LabelFirst + UINT(i),
                       .labelWidth = 20,
                       .labelBitmap = LabelBitmaps[i],
                       .commit = [this, id = fields[i]] { ReadField(id); }});
    }
    RecalcModeToolBar(bar);
}

void SelectMode::DestroyToolBar() {
    barFields.Destroy();
}

// Ids up to FieldHeight are the box fields and need a selection; the nudge fields do not.
void SelectMode::ReadField(UINT id) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || Field(id)->m_hWnd == nullptr) return;
    if (id <= SelectIds::FieldHeight && doc->m_sheet.UpdateSelection() == 0) return;
    OnFieldEntry(id);
}

// The four box fields are indexed from FieldX. Any id that is not a field gives null.
CFilterEdit* SelectMode::Field(UINT id) {
    using namespace SelectIds;
    if (id >= FieldX && id <= FieldHeight) return &positionFields[id - FieldX];
    if (id == FieldNudgeSmall) return &nudgeFields[0];
    if (id == FieldNudgeLarge) return &nudgeFields[1];
    return nullptr;
}

// Fills the fields in the order left, bottom, width, height. Without a selection, the box fields
// are disabled and show 0. The nudge fields always show the current steps.
void SelectMode::UpdateSizeFields(const floatBBox* box) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || box == nullptr) return;
    const BOOL any = doc->m_sheet.m_nSelected != 0;
    const float values[4] = {box->left, box->bottom, box->right - box->left,
                             box->top - box->bottom};
    for (int i = 0; i < 4; ++i) {
        CFilterEdit& field = positionFields[i];
        if (field.m_hWnd == nullptr) continue;
        field.EnableWindow(any);
        SetWindowMeasure(&field, any ? values[i] : 0.0f);
    }
    if (nudgeFields[0].m_hWnd != nullptr) SetWindowMeasure(&nudgeFields[0], Settings().NudgeSmall);
    if (nudgeFields[1].m_hWnd != nullptr) SetWindowMeasure(&nudgeFields[1], Settings().NudgeLarge);
}

void SelectMode::OnDocumentChanged() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // An undo, a redo or a deletion changes what is selected: the status names it afresh. The
    // tools built on this one keep their own texts.
    if (GetRuntimeClass() == RUNTIME_CLASS(SelectMode))
        ShowSelectionStatus();
    else
        UpdateSizeFields(&doc->m_sheet.m_bbSelection);
}

BOOL SelectMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The unit changed: the fields show the same box in the new unit; the command goes on.
    if (nID == ID_UNIT_CHANGED && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
        if (CSignDoc* doc = Doc()) UpdateSizeFields(&doc->m_sheet.m_bbSelection);
        return FALSE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Reads one field and acts on it. Width, height and the nudge steps must lie in 0.01..100000.
// Changes within 0.01 are ignored. A new width with KeepProportions also scales the height, and
// the other way round. Example: box 0..10 by 0..5 with width 20 gives top 0 + 5*20/10 = 10, which
// is scale 2 on both axes. Always returns TRUE.
BOOL SelectMode::OnFieldEntry(UINT id) {
    using namespace SelectIds;
    CSignDoc* doc = Doc();
    CSign& sheet = doc->m_sheet;
    float v = 0;
    if (!GetWindowMeasure(Field(id), v)) {
        MessageBeep(0);
        return TRUE;
    }
    const bool size = id != FieldX && id != FieldY;
    if (size && !(v >= 0.01f && v <= 100000.0f)) {
        MessageBeep(0);
        return TRUE;
    }
    if (id == FieldNudgeSmall || id == FieldNudgeLarge) {
        float& step = id == FieldNudgeSmall ? Settings().NudgeSmall : Settings().NudgeLarge;
        // The stored step is replaced only by a value that differs by more than 0.01.
        if (std::fabs(step - v) > 0.01f) step = v;
        UpdateSizeFields(&sheet.m_bbSelection);
        return TRUE;
    }
    const floatBBox b = sheet.m_bbSelection;
    const float w = b.right - b.left, h = b.top - b.bottom;
    floatBBox n = b;
    switch (id) {
    case FieldX:
        if (std::fabs(v - b.left) <= 0.01f) return TRUE;
        n.left = v;
        n.right = v + w;
        break;
    case FieldY:
        if (std::fabs(v - b.bottom) <= 0.01f) return TRUE;
        n.bottom = v;
        n.top = v + h;
        break;
    case FieldWidth:
        if (std::fabs(v - w) <= 0.01f) return TRUE;
        n.right = b.left + v;
        if (Options().Select.KeepProportions && w > 0) n.top = b.bottom + h * v / w;
        break;
    default:
        if (std::fabs(v - h) <= 0.01f) return TRUE;
        n.top = b.bottom + v;
        if (Options().Select.KeepProportions && h > 0) n.right = b.left + w * v / h;
        break;
    }
    // An axis without extent (a straight line) cannot be scaled: it keeps scale 1.
    float sx, dx, sy, dy;
    // For an axis without extent, the shift is how far the new left or bottom edge moved.
    AxisMap(b.left, b.right, n.left, n.right, n.left - b.left, sx, dx);
    AxisMap(b.bottom, b.top, n.bottom, n.top, n.bottom - b.bottom, sy, dy);
    const floatTMatrix m(sx, 0, 0, sy, dx, dy);
    const bool finite =
        std::isfinite(sx) && std::isfinite(sy) && std::isfinite(dx) && std::isfinite(dy);
    if (finite && sheet.AcceptsTransform(m)) {
        TransformSelection(m, size ? "Resize" : "Move");
    } else {
        MessageBeep(0);
        // A beep alone is not heard everywhere: the status bar says why and what to do.
        if (finite && LetteringRefuses(sheet, m)) {
            CString text;
            text.LoadString(SelectIds::StatusLetteringStretch);
            if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
        }
    }
    // The fields show the box as it is now, whether the change was applied or refused.
    UpdateSizeFields(&sheet.m_bbSelection);
    return TRUE;
}

// ---- commands

void SelectMode::OnSelectAll() {
    CSignDoc* doc = Doc();
    doc->m_sheet.SelectAll();
    Finish("Select all");
}

void SelectMode::OnUnselectAll() {
    CSignDoc* doc = Doc();
    doc->m_sheet.UnselectAll();
    Finish("Unselect all");
}

// A higher index is further to the front, so ToFront moves to the last index. Example: with 5
// objects and the selection at 2, Forward gives 3, Backward 1, ToBack 0. Removing and inserting
// shifts the objects in between by one place.
void SelectMode::OnOrder(UINT id) {
    CSign& sheet = Doc()->m_sheet;
    if (sheet.UpdateSelection() != 1 || sheet.m_nFirstSelected < 0) return;
    const int i = sheet.m_nFirstSelected, last = sheet.GetSize() - 1;
    int to = i;
    const char* step = "";
    switch (id) {
    case SelectIds::Forward:
        to = std::min(i + 1, last);
        step = "Forward";
        break;
    case SelectIds::Backward:
        to = std::max(i - 1, 0);
        step = "Backward";
        break;
    case SelectIds::ToFront:
        to = last;
        step = "To front";
        break;
    default:
        to = 0;
        step = "To back";
        break;
    }
    // Already there: nothing changes and nothing is recorded.
    if (to == i) return;
    CObject* obj = sheet.GetAt(i);
    sheet.RemoveAt(i);
    sheet.InsertAt(to, obj);
    Finish(step);
}

void SelectMode::OnLockSelection() {
    Doc()->m_sheet.LockSelection();
    Finish("Lock selection");
}

void SelectMode::OnUnlockAll() {
    Doc()->m_sheet.UnlockAll();
    Finish("Unlock all");
}

// Opens the editor only when exactly one object is selected.
void SelectMode::OnEditObject() {
    CSign& sheet = Doc()->m_sheet;
    if (sheet.UpdateSelection() == 1 && sheet.m_nFirstSelected >= 0)
        sheet.GetObj(sheet.m_nFirstSelected)->Edit(view);
}

void SelectMode::OnGroup() {
    Doc()->m_sheet.GroupSelection();
    Finish("Group");
}

void SelectMode::OnUngroup() {
    Doc()->m_sheet.UngroupSelection();
    Finish("Ungroup");
}

namespace {

// Clipped objects (bitmaps and the like) lose their content as paths: the user says so first.
bool ConfirmClippedObjects(CSign& sheet) {
    // One question covers all selected clipped objects. Answering No cancels the command.
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (obj->m_bSelected && obj->IsKindOf(RUNTIME_CLASS(CClippedObj)))
            return AfxMessageBox(197, MB_YESNO) == IDYES;
    }
    return true;
}

} // namespace

void SelectMode::OnCombine() {
    if (!ConfirmClippedObjects(Doc()->m_sheet)) return;
    Doc()->m_sheet.CombineSelection();
    Finish("Combine");
}

void SelectMode::OnBreakApart() {
    if (!ConfirmClippedObjects(Doc()->m_sheet)) return;
    Doc()->m_sheet.BreakApartSelection();
    Finish("Break apart");
}

void SelectMode::OnSimplify() {
    if (!ConfirmClippedObjects(Doc()->m_sheet)) return;
    Doc()->m_sheet.SimplifySelection();
    Finish("Simplify");
}

// The first selected object's contour goes back to the rectangle of its clip box; any other
// kind of object has no contour of its own to reset.
void SelectMode::OnResetContour() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    CSign& sheet = doc->m_sheet;
    auto* clipped = sheet.m_nFirstSelected >= 0
                        ? DYNAMIC_DOWNCAST(CClippedObj, sheet.GetObj(sheet.m_nFirstSelected))
                        : nullptr;
    if (clipped == nullptr) {
        ::MessageBeep(0);
        return;
    }
    // The contour is rebuilt first, then the stamp and the bounding box follow it.
    clipped->RebuildBox();
    clipped->UpdateStamp();
    clipped->RefreshBBox();
    Finish("Reset contour");
}

// The one selected object is replaced, at its place, by the path objects it is made of.
void SelectMode::OnConvertToShape() {
    // The new object takes the old one's index, so its stacking place is kept.
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1) return;
    CSign& sheet = doc->m_sheet;
    const int index = sheet.m_nFirstSelected;
    if (index < 0 || index >= sheet.GetSize()) return;
    CSignObj* old = sheet.GetObj(index);
    CSignObj* made = old->ConvertToPaths();
    if (made == nullptr) return;
    // The old object's area is marked for repaint before it is replaced.
    doc->UpdateSelectedObjects();
    sheet.UnselectAll();
    sheet.SetAt(index, made);
    // hitObject is cleared before old is deleted, so no stale pointer is left for a later press.
    if (hitObject == old) hitObject = nullptr;
    delete old;
    made->RefreshBBox();
    made->Select();
    sheet.CountLayerObjects();
    Finish("Convert to editable shape");
}

// The filter index and folder chosen in the dialog are kept for next time.
void SelectMode::OnImport() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CString filter;
    filter.LoadString(SelectIds::ImportFilter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter, view);
    CString title;
    if (title.LoadString(SelectIds::ImportTitle)) dialog.m_ofn.lpstrTitle = title;
    AppSettings& settings = Settings();
    if (!settings.ImportPath.IsEmpty()) dialog.m_ofn.lpstrInitialDir = settings.ImportPath;
    dialog.m_ofn.nFilterIndex = Options().Select.ImportFilterIndex;
    if (dialog.DoModal() != IDOK) return;
    Options().Select.ImportFilterIndex = dialog.m_ofn.nFilterIndex;
    const CString path = dialog.GetPathName();
    settings.ImportPath = GetPathDirectory(path);
    // The preview is erased before the import, since the import can change the selection it was
    // drawn for.
    if (handlesShown) ToggleFeedback(FALSE, TRUE);
    if (!doc->ImportFile(path)) ::MessageBeep(0);
    // No step name is given here, so Finish records nothing.
    Finish(nullptr);
}

namespace {
// The extension of the filter's pattern at index (1-based) when it names one: "*.wpf" gives
// "wpf"; empty for "*.*" and beyond the list.
CString FilterExtension(const CString& filter, DWORD index) {
    // Splits the filter at each '|'. Descriptions and patterns alternate, so the pattern of index
    // i is part 2i-1. A part counts only when a '|' follows it. Example:
    // "Text|*.txt;*.text|All|*.*||" gives "txt" for 1 (cut at ';') and empty for 2, whose "*.*"
    // leaves "*".
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = LPCSTR(filter); *c != '\0'; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    if (index == 0 || size_t(index) * 2 - 1 >= parts.size()) return CString();
    const std::string& pattern = parts[size_t(index) * 2 - 1];
    if (pattern.rfind("*.", 0) != 0) return CString();
    const std::string ext = pattern.substr(2, pattern.find(';') - 2);
    return ext == "*" ? CString() : CString(ext.c_str());
}
} // namespace

// The export fails only after the path has been completed with an extension and the user has
// accepted any loss the format brings.
void SelectMode::OnExport() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CString filter;
    filter.LoadString(SelectIds::ExportFilter);
    // The dialog completes a bare name with the chosen type's extension before it asks
    // whether to replace a file; the default is the first type's.
    const CString firstExt = FilterExtension(filter, 1);
    CSaveFileDialog dialog(firstExt.IsEmpty() ? nullptr : LPCSTR(firstExt), nullptr,
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, view);
    CString title;
    if (title.LoadString(SelectIds::ExportTitle)) dialog.m_ofn.lpstrTitle = title;
    AppSettings& settings = Settings();
    if (!settings.ExportPath.IsEmpty()) dialog.m_ofn.lpstrInitialDir = settings.ExportPath;
    dialog.m_ofn.nFilterIndex = Options().Select.ExportFilterIndex;
    if (dialog.DoModal() != IDOK) return;
    Options().Select.ExportFilterIndex = dialog.m_ofn.nFilterIndex;
    CString path = dialog.GetPathName();
    settings.ExportPath = GetPathDirectory(path);
    // A name without an extension takes the chosen filter's. A filter without one beeps and
    // exports nothing.
    if (GetPathExtension(GetPathFileName(path)).IsEmpty()) {
        const CString ext = FilterExtension(filter, Options().Select.ExportFilterIndex);
        if (ext.IsEmpty()) {
            ::MessageBeep(0);
            return;
        }
        // A name that ends in a dot takes the extension without a second one.
        if (path.Right(1) != ".") path += ".";
        path += ext;
    }
    const CString ext = GetPathExtension(GetPathFileName(path));
    // A format that CanExportTo refuses for this sheet asks first; No cancels the export.
    if (!doc->m_sheet.CanExportTo(ext, 0)) {
        CString question;
        question.LoadString(SelectIds::ExportLoses);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    if (!doc->ExportFile(path)) {
        CString text;
        text.LoadString(SelectIds::ExportFailed);
        AfxMessageBox(text + path, MB_ICONEXCLAMATION);
    }
}

// Enabled for one selected object that is foreign content or OLE, or that is neither a path nor
// exactly a plain group. Classes derived from CGroupObj pass the last test.
void SelectMode::OnUpdateConvertToShape(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    BOOL enable = FALSE;
    if (doc != nullptr && doc->m_sheet.UpdateSelection() == 1 &&
        doc->m_sheet.m_nFirstSelected >= 0) {
        CSignObj* obj = doc->m_sheet.GetObj(doc->m_sheet.m_nFirstSelected);
        // Foreign content is a path object by its contour, and converts like lettering.
        enable = obj->IsKindOf(RUNTIME_CLASS(CForeignObj)) ||
                 obj->IsKindOf(RUNTIME_CLASS(COleObj)) ||
                 (!obj->IsKindOf(RUNTIME_CLASS(CPathObj)) &&
                  obj->GetRuntimeClass() != RUNTIME_CLASS(CGroupObj));
    }
    pCmdUI->Enable(enable);
}

void SelectMode::OnUpdateImageFilter(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc != nullptr && SingleSelectedBitmap(doc->m_sheet) != nullptr);
}

// The filter runs on a copy of the picture, which the object takes only when it succeeded.
void SelectMode::OnImageFilter(UINT id) {
    CSignDoc* doc = Doc();
    CBitmapObj* obj = doc ? SingleSelectedBitmap(doc->m_sheet) : nullptr;
    if (obj == nullptr || obj->bitmap == nullptr) return;
    CWaitCursor wait;
    // Filters work on 24 bits: a palette picture comes back as a 24-bit one.
    CSharedBmp* copy = obj->bitmap->Clone24();
    if (copy == nullptr || copy->image.IsEmpty()) {
        delete copy;
        return;
    }
    int result = -1;
    {
        // The progress shows in the status bar only when the frame is a sheet frame. The block
        // ends the progress before the result is used.
        auto* frame = view ? dynamic_cast<COleSheetFrame*>(view->GetParentFrame()) : nullptr;
        std::unique_ptr<CStatusBarProgress> progress;
        if (frame) {
            progress = std::make_unique<CStatusBarProgress>(*frame);
            CString text;
            text.LoadString(IDS_FILTER_RUNNING);
            progress->SetStage(text, 0, 100);
        }
        // The filter's number is the command's offset from ID_FILTER_FIRST; 0 means it succeeded.
        result = RunPhotoShopFilter(int(id - ID_FILTER_FIRST), progress.get(), copy->image);
    }
    if (result != 0) {
        delete copy; // held by nobody yet
        return;
    }
    // Only a successful copy replaces the picture.
    obj->SetSharedContent(copy);
    obj->UpdateStamp();
    doc->UpdateSelectedObjects();
    doc->RecordStep("PhotoShop Plugin");
}

void SelectMode::OnDelete() {
    CSignDoc* doc = Doc();
    if (doc->m_sheet.UpdateSelection()) doc->DeleteSelection();
    Finish("Delete");
}

// Visits the objects through the tree iterator and applies apply to each that is marked selected.
// The stamp of each changed object is renewed, and one step is recorded for all of them.
void SelectMode::ApplyToSelected(const char* step, const std::function<void(CSignObj*)>& apply) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() == 0) return;
    CObjTreeIterator it(&doc->m_sheet);
    for (it.First(); !it.IsDone(); it.Next()) {
        CSignObj* obj = it.Current();
        if (obj == nullptr || !obj->m_bSelected) continue;
        apply(obj);
        obj->UpdateStamp();
    }
    doc->UpdateSelectedObjects();
    doc->RecordStep(step);
}

void SelectMode::OnColorsChanged() {
    CSignFrame* frame = view ? DYNAMIC_DOWNCAST(CSignFrame, view->GetParentFrame()) : nullptr;
    if (frame == nullptr) return;
    // The palette bar's flags say which colour changed. With neither flag set, nothing is applied
    // or recorded.
    const BOOL fill = frame->paletteBar.fillChanged, outline = frame->paletteBar.outlineChanged;
    if (!fill && !outline) return;
    const AppSettings& s = Settings();
    if (fill && outline)
        ApplyToSelected("Color change", [&s](CSignObj* obj) {
            obj->SetColor(s.DefaultFillColor);
            obj->SetOutlineColor(s.DefaultOutlineColor);
        });
    else if (fill)
        ApplyToSelected("Color change", [&s](CSignObj* obj) { obj->SetColor(s.DefaultFillColor); });
    else
        ApplyToSelected("Color change",
                        [&s](CSignObj* obj) { obj->SetOutlineColor(s.DefaultOutlineColor); });
}

void SelectMode::OnWidthChanged() {
    const float width = Settings().DefaultWidth;
    ApplyToSelected("Width change", [width](CSignObj* obj) { obj->m_fOutlineWidth = width; });
}

void SelectMode::OnDuplicate() {
    CSignDoc* doc = Doc();
    doc->m_sheet.DuplicateSelection();
    // The copies are offset by the duplicate distance, so that they do not hide the originals.
    const float dx = Settings().DupDx, dy = Settings().DupDy;
    const floatTMatrix offset(1, 0, 0, 1, dx, dy);
    // The offset is skipped when it is zero, when nothing is selected after duplicating, or when
    // the sheet refuses it. Duplicate is still recorded.
    if ((dx != 0 || dy != 0) && doc->m_sheet.UpdateSelection() > 0 &&
        doc->m_sheet.AcceptsTransform(offset)) {
        doc->m_sheet.TransformObjects(offset, 1);
        doc->m_sheet.UpdateSelection();
    }
    Finish("Duplicate");
}

void SelectMode::OnWeld(UINT id) {
    // The weld tool takes over; this tool is deleted by the view.
    view->InstallMode(NextTool<WeldMode>(id - SelectIds::WeldFirst + 1));
}

namespace {

// The one selected object when it is a picture the trace tool can work on.
CSignObj* TraceableSelection(CSignDoc* doc) {
    // Gives the single selected object only when it is a clipped raster object.
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1) return nullptr;
    const int i = doc->m_sheet.m_nFirstSelected;
    if (i < 0 || i >= doc->m_sheet.GetSize()) return nullptr;
    CSignObj* obj = doc->m_sheet.GetObj(i);
    return obj != nullptr && obj->IsKindOf(RUNTIME_CLASS(CClippedObj)) && obj->IsRaster() ? obj
                                                                                          : nullptr;
}

} // namespace

void SelectMode::OnTrace() {
    const MakeTool& traceTool = ProgramServices().traceTool;
    // Does nothing without a trace tool in the program services or a traceable selection.
    if (!traceTool || TraceableSelection(Doc()) == nullptr) return;
    // The trace tool takes over; this tool is deleted by the view.
    view->InstallMode(traceTool(ContextForTool()));
}

void SelectMode::OnUpdateTrace(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ProgramServices().traceTool && TraceableSelection(Doc()) != nullptr);
}

BOOL SelectMode::OnRButtonDown(UINT, int x, int y) {
    // hitGuide is found again at the click, because the guide commands of the popup act on it.
    hitGuide = -1;
    CSignDoc* doc = Doc();
    if (!doc || !view) return TRUE;
    if (view->guideLinesShown && !view->guideLinesLocked) {
        floatPoint p;
        view->ClientToWorld(x, y, p);
        hitGuide =
            FindGuideLine(doc->m_guideLines, p, float(view->Sheet().UsableMouseSens()) / Scale());
    }
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    CMenu menu;
    // A guide under the pointer gets the guide popup from the sheet menu instead of the selection
    // menu.
    if (hitGuide >= 0) {
        // The guide line's commands: properties, delete, edit.
        if (menu.LoadMenu(IDR_SHEET_MENU)) {
            if (CMenu* popup = menu.GetSubMenu(SelectIds::GuideLinePopup)) {
                popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
            }
            menu.DestroyMenu();
        }
        return TRUE;
    }
    if (menu.CreatePopupMenu()) {
        BuildContextMenu(&menu);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
        menu.DestroyMenu();
    }
    return TRUE;
}

void SelectMode::BuildContextMenu(CMenu* menu) {
    BuildSelectionMenu(Doc(), menu);
}

// Copies the items from the resource menu in a fixed order, where 0 adds a separator. It then
// greys what the selection count rules out and lets a single object add items of its own. An empty
// selection also gets the sheet size item.
void SelectMode::BuildSelectionMenu(CSignDoc* doc, CMenu* menu) {
    CMenu items;
    if (!doc || !items.LoadMenu(SelectIds::ContextMenu)) return;
    using namespace SelectIds;
    static const UINT order[] = {Properties, EditObject, 0,         Copy,    Cut,
                                 Paste,      Delete,     Duplicate, Group,   Outline,
                                 0,          Forward,    Backward,  ToFront, ToBack};
    for (UINT id : order) {
        if (id == 0) {
            menu->AppendMenu(MF_SEPARATOR);
        } else {
            CopyMenuItem(&items, menu, id);
        }
    }
    CSign& sheet = doc->m_sheet;
    const DWORD count = sheet.UpdateSelection();
    if (count == 0) {
        for (UINT id : {Properties, Copy, Cut, Delete, Duplicate, Group, Outline})
            menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        menu->AppendMenu(MF_SEPARATOR);
        CopyMenuItem(&items, menu, SheetSize);
    }
    if (count != 1) {
        for (UINT id : {Forward, Backward, ToFront, ToBack})
            menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    } else if (sheet.m_nFirstSelected >= 0) {
        sheet.GetObj(sheet.m_nFirstSelected)->ExtendContextMenu(menu);
    }
    // A one-object edit is the object's.
    if (count != 1) menu->EnableMenuItem(EditObject, MF_BYCOMMAND | MF_GRAYED);
    if (!CanPaste()) menu->EnableMenuItem(Paste, MF_BYCOMMAND | MF_GRAYED);
    items.DestroyMenu();
}

void SelectMode::OnGuideProperties() {
    CSignDoc* doc = Doc();
    // hitGuide is the guide found by the right click that opened the popup.
    if (!doc || hitGuide < 0 || hitGuide >= int(doc->m_guideLines.Filled())) return;
    GuideLine& g = doc->m_guideLines[std::uint16_t(hitGuide)];
    CGuideLineDlg dlg;
    dlg.x = g.x;
    dlg.y = g.y;
    // The dialog works in degrees, and the document in radians.
    dlg.degrees = float(g.angle * 57.29577951308232);
    if (dlg.DoModal() != IDOK) return;
    // The old line's area is invalidated before the values change, and the new one's after, so
    // both are repainted.
    view->InvalidateGuideLine(floatPoint(g.x, g.y), g.angle);
    g.x = dlg.x;
    g.y = dlg.y;
    g.angle = dlg.degrees * 0.017453292519943295;
    view->InvalidateGuideLine(floatPoint(g.x, g.y), g.angle);
    doc->RecordStep("Guideline properties");
}

void SelectMode::OnGuideEdit() {
    CSignDoc* doc = Doc();
    if (!doc || hitGuide < 0 || hitGuide >= int(doc->m_guideLines.Filled())) return;
    // The edit tool takes the view over this tool, which stays underneath.
    const int index = hitGuide;
    hitGuide = -1;
    CGuideLineEditMode::Start(view, this, index);
}

void SelectMode::OnGuideDelete() {
    CSignDoc* doc = Doc();
    if (!doc || hitGuide < 0 || hitGuide >= int(doc->m_guideLines.Filled())) return;
    const GuideLine g = doc->m_guideLines[std::uint16_t(hitGuide)];
    view->InvalidateGuideLine(floatPoint(g.x, g.y), g.angle);
    GuideLineDynArr& guides = doc->m_guideLines;
    // Later guides move down one place and the last slot is dropped, which keeps the order.
    // Example: deleting 1 of 4 copies 2 to 1 and 3 to 2, then drops 3.
    for (std::uint16_t i = std::uint16_t(hitGuide); i + 1 < guides.Filled(); ++i)
        guides[i] = guides[std::uint16_t(i + 1)];
    guides.UnAppend();
    hitGuide = -1;
    view->UpdateWindow();
    doc->RecordStep("Guideline delete");
}

// Lays the copies in a grid with columns to the right and rows downward, each step being the box
// size plus the gap. Example: a 2 by 2 grid with a 10 by 5 box and gaps 2 and 1 puts copies at
// (12, 0), (0, -6) and (12, -6).
void SelectMode::OnMultiplicate() {
    CSignDoc* doc = Doc();
    if (!doc) return;
    CSign& sheet = doc->m_sheet;
    if (sheet.UpdateSelection() != 1 || sheet.m_nFirstSelected < 0) return;
    CMultiplicateDlg dlg;
    if (dlg.DoModal() != IDOK) return;
    CSignObj* original = sheet.GetObj(sheet.m_nFirstSelected);
    const floatBBox& b = sheet.m_bbSelection;
    const float stepX = b.right - b.left + dlg.gapX, stepY = b.top - b.bottom + dlg.gapY;
    int k = 0;
    for (int r = 0; r < dlg.rows; ++r)
        for (int c = 0; c < dlg.columns; ++c, ++k) {
            if (k == 0) continue; // the first cell is the object itself
            CSignObj* copy = original->Duplicate();
            copy->Transform(floatTMatrix(1, 0, 0, 1, float(c) * stepX, -float(r) * stepY));
            copy->RefreshBBox();
            copy->Select();
            // k counts cells row by row, so the copies follow the original in cell order and are
            // left selected with it.
            sheet.InsertAt(sheet.m_nFirstSelected + k, copy);
        }
    Finish("Multiplicate");
}

void SelectMode::OnUpdateOneSelected(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    // Enabled only when exactly one object is selected.
    pCmdUI->Enable(doc && doc->m_sheet.UpdateSelection() == 1);
}

void SelectMode::OnDeskewTool() {
    CSignDoc* doc = Doc();
    if (!doc || doc->m_sheet.UpdateSelection() == 0 || !view) return;
    // A temporary tool: this one stays alive and becomes current again when it ends.
    auto* deskew = NextTool<DeskewMode>(this);
    COleSheetView* v = view;
    // This tool is deactivated with the deskew tool as next, then the deskew tool gets the view,
    // clears the mode text and activates.
    Deactivate(deskew);
    v->mode = deskew;
    COleSheetFrame* frame = v->GetSheetFrame();
    if (frame != nullptr) frame->ClearModeText();
    deskew->SetView(v, FALSE);
    deskew->Activate();
    // The frame says what the tool wants.
    if (frame != nullptr) frame->OnModeChanged();
}

void SelectMode::OnProperties() {
    CSignDoc* doc = Doc();
    if (doc->m_sheet.UpdateSelection() == 0) return;
    CString title;
    title.LoadString(SelectIds::PropertiesTitle);
    CPropertySheet sheet(title);
    CGeneralPage page(doc);
    sheet.AddPage(&page);
    // One object adds its own pages and names the sheet.
    CSign& objects = doc->m_sheet;
    // Only a single selection adds pages of its own and names the sheet.
    if (objects.m_nSelected == 1 && objects.m_nFirstSelected >= 0)
        AddObjectPages(sheet, *objects.GetObj(objects.m_nFirstSelected), ProgramServices(),
                       Settings());
    sheet.DoModal();
    // The pages the object added are ours to delete; the general page comes first.
    while (sheet.GetPageCount() > 1) {
        CPropertyPage* added = sheet.GetPage(1);
        sheet.RemovePage(1);
        delete added;
    }
    // The layer counts are refreshed because a page may have changed an object's layer.
    doc->m_sheet.CountLayerObjects();
    // Recorded after OK and Cancel alike: the page may have applied its changes.
    Finish("Property change");
}

void SelectMode::OnKeepProportions() {
    // Only the switch is flipped. HasSideHandles reads it the next time handles are drawn or hit.
    Options().Select.KeepProportions = Options().Select.KeepProportions ? 0 : 1;
}

// Import needs nothing of the design.
void SelectMode::OnUpdateAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void SelectMode::OnUpdateHasObjects(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc && doc->m_sheet.GetSize() > 0);
}

void SelectMode::OnUpdateHasSelection(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc && doc->m_sheet.UpdateSelection() > 0);
}

void SelectMode::OnUpdateUngroup(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    if (!doc) {
        pCmdUI->Enable(FALSE);
        return;
    }
    CSign& sheet = doc->m_sheet;
    const DWORD n = sheet.UpdateSelection();
    // Ungroup is enabled for two or more selected objects, or for one that says it can be
    // ungrouped.
    pCmdUI->Enable(n >= 2 || (n == 1 && sheet.GetObj(sheet.m_nFirstSelected)->CanUngroup()));
}

// Enabled only when at least one object is selected and every selected object is a path.
void SelectMode::OnUpdateAllPaths(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    if (!doc) {
        pCmdUI->Enable(FALSE);
        return;
    }
    CSign& sheet = doc->m_sheet;
    bool any = false, all = true;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (!obj->m_bSelected) continue;
        any = true;
        all = all && obj->IsKindOf(RUNTIME_CLASS(CPathObj));
    }
    pCmdUI->Enable(any && all);
}

void SelectMode::OnUpdateKeepProportions(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    // The check mark follows the switch that OnKeepProportions flips.
    pCmdUI->SetCheck(Options().Select.KeepProportions);
}

void SelectMode::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}
