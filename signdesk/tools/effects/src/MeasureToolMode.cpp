/*
 * Tool mode that lets the user draw, move and resize a measuring box kept in the view's markedBox,
 * in world coordinates. It reports the box's extent in the status bar and in four editable toolbar
 * fields (left, bottom, width, height), and applies typed values back to the box. A press saves
 * the current box and classifies the hit. While the mouse is captured, each move rebuilds the box
 * from that saved copy. Release either keeps the result or restores the saved box. Activate and
 * Deactivate hand drawing of the box between this mode and the view through markedBoxShown, and
 * Activate relies on SetView having set resumed first.
 */
#include "effects/MeasureToolMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <settings/CUnit.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(MeasureToolMode, ToolMode)

BEGIN_MESSAGE_MAP(MeasureToolMode, ToolMode)
ON_COMMAND(MeasureIds::Back, OnBack)
END_MESSAGE_MAP()

namespace {

// Normalised box through two points given in any order, e.g. (5,1) and (2,4) give left 2, bottom
// 1, right 5, top 4.
floatBBox Spanned(floatPoint a, floatPoint b) {
    return floatBBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                     std::max(a.y, b.y));
}

// Larger of the two axis distances, so hit zones are squares; (0,0) to (3,-5) gives 5.
float Chebyshev(const floatPoint& a, const floatPoint& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

} // namespace

MeasureToolMode::~MeasureToolMode() {
    DestroyToolBar();
}

// ---- the box

void MeasureToolMode::DrawXorFeedback(CDC* dc, const floatTMatrix& m) {
    if (CSignView* v = SignView()) v->DrawMarkedBox(dc, m);
}

// Hiding before changing markedBox erases the old box where it was drawn, and Show draws the new
// one. Without the Hide, a stale outline would stay on screen. The box is normalised so that left
// <= right and bottom <= top.
void MeasureToolMode::SetBox(const floatBBox& b) {
    CSignView* v = SignView();
    if (v == nullptr) return;
    feedback.Hide();
    v->markedBox = floatBBox(std::min(b.left, b.right), std::min(b.bottom, b.top),
                             std::max(b.left, b.right), std::max(b.bottom, b.top));
    feedback.Show();
}

// Returns the index of a corner (0 top-left to 3 bottom-left), WholeBox for an edge or the centre,
// or -1. The tolerance converts mouse sensitivity from pixels to world units, e.g. 4 / scale 2 =
// 2. Corners are tested first, so they win over the edges they touch.
int MeasureToolMode::HitBox(const floatPoint& p) const {
    CSignView* v = SignView();
    if (v == nullptr) return -1;
    const floatBBox& b = v->markedBox;
    const float t = float(v->Sheet().UsableMouseSens()) / Scale();
    const floatPoint corners[4] = {
        {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (int i = 0; i < 4; ++i)
        if (Chebyshev(p, corners[i]) <= t) return i;
    const bool inX = p.x >= b.left && p.x <= b.right;
    const bool inY = p.y >= b.bottom && p.y <= b.top;
    // A point counts as on an edge only if it lies within the box's span along that edge.
    if ((inX && (std::fabs(p.y - b.top) <= t || std::fabs(p.y - b.bottom) <= t)) ||
        (inY && (std::fabs(p.x - b.left) <= t || std::fabs(p.x - b.right) <= t)))
        return WholeBox;
    // A press near the centre also grabs the whole box, even when far from every edge.
    const floatPoint centre((b.left + b.right) / 2, (b.bottom + b.top) / 2);
    if (Chebyshev(p, centre) <= t) return WholeBox;
    return -1;
}

// Computes the diagonal in double from the raw extents, e.g. dX 3, dY 4 gives D 5 before unit
// conversion. Fields not yet created are skipped.
void MeasureToolMode::ShowMeasurement() {
    CSignView* v = SignView();
    if (v == nullptr) return;
    const floatBBox& b = v->markedBox;
    const float dx = b.right - b.left, dy = b.top - b.bottom;
    const float d = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    char text[160];
    std::snprintf(text, sizeof text, "dX=%g dY=%g D=%g %s", MmToCurrentUnit(dx),
                  MmToCurrentUnit(dy), MmToCurrentUnit(d), AppUnit.GetName());
    if (CFrameWnd* frame = v->GetParentFrame()) frame->SetMessageText(text);
    const float values[4] = {b.left, b.bottom, dx, dy};
    for (int i = 0; i < 4; ++i)
        if (fields[i].m_hWnd != nullptr) SetWindowMeasure(&fields[i], values[i]);
}

// ---- life

void MeasureToolMode::BuildToolBar() {
    CSignView* v = SignView();
    // Returns early once the fields exist, so repeated activations never add them twice.
    if (v == nullptr || fields[0].m_hWnd != nullptr) return;
    CToolBar* bar = v->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    v->LoadModeToolBar(MeasureIds::ToolBar);
    using namespace MeasureIds;
    // Back, a separator, then four label/field pairs starting at slot 2 and stepping by 2,
    // matching .index below.
    static const UINT buttons[10] = {Back,           ID_SEPARATOR, LabelFirst,     FieldLeft,
                                     LabelFirst + 1, FieldBottom,  LabelFirst + 2, FieldWidth,
                                     LabelFirst + 3, FieldHeight};
    bar->SetButtons(buttons, 10);
    for (int i = 0; i < 4; ++i) {
        // Pressing commit in any field rereads all four.
        barFields.Add(bar, view,
                      {.index = 2 + 2 * i,
                       .edit = &fields[i],
                       .id = FieldLeft + UINT(i),
                       .widest = "-8888.888",
                       .allowed = "0123456789.-",
                       .label = &labels[i],
                       .labelId = LabelFirst + UINT(i),
                       .labelWidth = 20,
                       .labelBitmap = LabelBitmaps[i],
                       .commit = [this] { ReadFields(); }});
    }
    RecalcModeToolBar(bar);
}

void MeasureToolMode::DestroyToolBar() {
    barFields.Destroy();
}

void MeasureToolMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    // A view that is not fresh means this mode is resuming, and Activate then leaves the box
    // drawing as it is.
    resumed = !fresh;
}

void MeasureToolMode::Activate() {
    BuildToolBar();
    CSignView* v = SignView();
    if (v == nullptr) return;
    // The tool draws the box from now on; back from a temporary tool it still does.
    if (!resumed) {
        // If the view already shows the box, feedback takes that drawing over instead of drawing
        // it a second time.
        if (v->markedBoxShown != 0)
            feedback.Adopt();
        else
            feedback.Show();
        v->markedBoxShown = 0;
    }
    ShowMeasurement();
}

void MeasureToolMode::Deactivate(COleOperatingMode*) {
    DestroyToolBar();
    // Releasing capture here keeps an unfinished drag from holding the mouse after the mode is
    // gone. Setting markedBoxShown returns drawing of the box to the view.
    if (view != nullptr && ::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    if (CSignView* v = SignView()) v->markedBoxShown = 1;
}

void MeasureToolMode::OnBack() {
    // Posted rather than handled at once, so the tool switch runs after the current command
    // returns.
    if (view != nullptr) view->PostMessage(WM_COMMAND, MeasureIds::SelectTool, 0);
}

// ---- the mouse

BOOL MeasureToolMode::OnLButtonDown(UINT flags, int x, int y) {
    CSignView* v = SignView();
    if (v == nullptr) return FALSE;
    // The saved box is the base for every drag step, and is restored if the press turns out to be
    // a click.
    savedBox = v->markedBox;
    bandStart = CPoint(x, y);
    // Runs before capture, so it only refreshes pointer and cursor.
    OnMouseMove(flags, x, y);
    v->ClientToWorld(x, y, pressWorld);
    if (CSignDoc* doc = v->GetSignDoc())
        doc->SnapPoint(&pressWorld, float(v->Sheet().SnapProximity) / Scale(), 0);
    v->SetCapture();
    captured = TRUE;
    const int hit = HitBox(pressWorld);
    // A miss starts a new box from the snapped press point.
    dragKind = hit < 0 ? NewBox : hit;
    return TRUE;
}

void MeasureToolMode::OnMouseMove(UINT, int x, int y) {
    CSignView* v = SignView();
    if (v == nullptr) return;
    v->ClientToWorld(x, y, pointer);
    if (::GetCapture() != v->m_hWnd) {
        LPCSTR cursor = IDC_CROSS;
        switch (HitBox(pointer)) {
        case Corner0:
        case Corner2:
            cursor = IDC_SIZENWSE;
            break;
        case Corner1:
        case Corner3:
            cursor = IDC_SIZENESW;
            break;
        case WholeBox:
            cursor = IDC_SIZEALL;
            break;
        default:
            break;
        }
        v->cursor = ::LoadCursorA(nullptr, cursor);
        ::SetCursor(v->cursor);
        return;
    }
    // Each step snaps the pointer and rebuilds the box from savedBox, so rounding never
    // accumulates.
    floatPoint p = pointer;
    if (CSignDoc* doc = v->GetSignDoc())
        doc->SnapPoint(&p, float(v->Sheet().SnapProximity) / Scale(), 0);
    const floatBBox& s = savedBox;
    floatBBox box;
    // Corner drags anchor the opposite corner of the saved box. WholeBox shifts the box by the
    // pointer's offset from the press, e.g. press (10,10) and pointer (13,8) move it by (3,-2).
    switch (dragKind) {
    case Corner0:
        box = Spanned(floatPoint(s.right, s.bottom), p);
        break;
    case Corner1:
        box = Spanned(floatPoint(s.left, s.bottom), p);
        break;
    case Corner2:
        box = Spanned(floatPoint(s.left, s.top), p);
        break;
    case Corner3:
        box = Spanned(floatPoint(s.right, s.top), p);
        break;
    case WholeBox: {
        const float dx = p.x - pressWorld.x, dy = p.y - pressWorld.y;
        box = floatBBox(s.left + dx, s.bottom + dy, s.right + dx, s.top + dy);
        break;
    }
    default:
        box = Spanned(pressWorld, p);
        break;
    }
    SetBox(box);
    ShowMeasurement();
}

BOOL MeasureToolMode::OnLButtonUp(UINT flags, int x, int y) {
    CSignView* v = SignView();
    if (v == nullptr) return FALSE;
    const bool dragging = ::GetCapture() == v->m_hWnd;
    if (dragging) {
        // Movement is measured in client pixels. At or below MouseSens the release counts as a
        // click and the saved box returns, e.g. 2 pixels with MouseSens 3.
        const int moved = std::max(std::abs(x - bandStart.x), std::abs(y - bandStart.y));
        if (moved > v->Sheet().MouseSens)
            OnMouseMove(flags, x, y);
        else
            SetBox(savedBox);
        ::ReleaseCapture();
    }
    captured = FALSE;
    ShowMeasurement();
    return TRUE;
}

// ---- the fields

void MeasureToolMode::ReadFields() {
    // All four values must parse and lie within MaxValue; the negated test also rejects NaN.
    // Otherwise it beeps and refills the fields from the current box. Left 10 with width -4 spans
    // 6 to 10.
    float values[4];
    for (int i = 0; i < 4; ++i) {
        if (fields[i].m_hWnd == nullptr || !GetWindowMeasure(&fields[i], values[i]) ||
            !(std::fabs(values[i]) <= MeasureIds::MaxValue)) {
            MessageBeep(0);
            ShowMeasurement();
            return;
        }
    }
    // A negative width or height spans the box to the other side, as a drag would.
    SetBox(floatBBox(values[0], values[1], values[0] + values[2], values[1] + values[3]));
    ShowMeasurement();
}

BOOL MeasureToolMode::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                               AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A null handler info means the command is being executed rather than probed. Returning FALSE
    // lets other targets handle the unit change too.
    if (nID == ID_UNIT_CHANGED && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
        ShowMeasurement();
        return FALSE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
