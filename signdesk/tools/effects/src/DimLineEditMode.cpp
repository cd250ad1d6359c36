/*
 * Runs the dimension-line tool. It makes new dimensional lines with three presses, drags the point
 * handles of one selected line, measures a path member under a press, and switches a line's kind
 * from the bar. The state field holds Idle, Measuring, Creating or DraggingHandle, and the mouse
 * handlers branch on it. A line being made or dragged lives in editLine as a private object drawn
 * as XOR feedback. Only a finished line reaches the document, through AddObject or ReplaceObject,
 * so deleting editLine earlier leaves the design untouched. Each finished change invalidates the
 * area it touched and records an undo step.
 */
#include "effects/DimLineEditMode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <app/AppSettings.h>
#include <app/DefaultAttributes.h>
#include <dimension/CDimensionalLine.h>
#include <dimension/DimensionIds.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CToolBar.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <toolkit/HandleInk.h>
#include <view/CSignView.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(DimLineEditMode, SelectMode)

BEGIN_MESSAGE_MAP(DimLineEditMode, SelectMode)
ON_COMMAND_RANGE(ID_DIMLINE_HORIZONTAL, ID_DIMLINE_ALIGNED, OnKind)
ON_UPDATE_COMMAND_UI_RANGE(ID_DIMLINE_HORIZONTAL, ID_DIMLINE_ALIGNED, OnUpdateKind)
ON_COMMAND(ID_DIMLINE_MEASURE, OnMeasure)
ON_UPDATE_COMMAND_UI(ID_DIMLINE_MEASURE, OnUpdateMeasure)
END_MESSAGE_MAP()

namespace {

// Pick and snap reaches are in screen pixels; HitDistance and SnapDistance divide them by the view
// scale to get world units.
constexpr int HitPixels = 3;
constexpr int SnapPixels = 8;
// Radius in device pixels of the round marker drawn on each point of a line.
constexpr int MarkerRadius = 4;

} // namespace

DimLineEditMode::~DimLineEditMode() {
    delete editLine;
}

// At a scale of 2 pixels per world unit, the 3-pixel reach becomes 1.5 units, so the reach looks
// the same on screen at any zoom.
float DimLineEditMode::HitDistance() const {
    return float(HitPixels) / Scale();
}

float DimLineEditMode::SnapDistance() const {
    return float(SnapPixels) / Scale();
}

// Only a selection of exactly one object that is an unlocked CDimensionalLine counts. Anything
// else gives nullptr, including a locked line or an index outside the sheet.
CDimensionalLine* DimLineEditMode::GetSelectedDimLine() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1) return nullptr;
    const int i = doc->m_sheet.m_nFirstSelected;
    if (i < 0 || i >= doc->m_sheet.GetSize()) return nullptr;
    auto* line = DYNAMIC_DOWNCAST(CDimensionalLine, doc->m_sheet.GetObj(i));
    return line != nullptr && !line->m_bLocked ? line : nullptr;
}

void DimLineEditMode::RefreshSelection() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    doc->m_sheet.UpdateSelection();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    ShowSelectionStatus();
}

// Makes line the only selection and adopts its kind for the next new line; with nullptr it just
// clears the selection. Either way the change is recorded as an undo step.
void DimLineEditMode::BeginEditLine(CDimensionalLine* line) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    ToggleFeedback(TRUE, TRUE);
    doc->m_sheet.UnselectAll();
    if (line != nullptr) {
        line->Select();
        lineKind = line->m_kind;
    }
    RefreshSelection();
    doc->RecordStep("Selection change");
}

// After the base class binds the view, any selection that is not one editable dimension line is
// dropped.
void DimLineEditMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    SelectMode::SetView(sheetView, fresh);
    CSignDoc* doc = Doc();
    if (doc != nullptr && GetSelectedDimLine() == nullptr) {
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
    }
}

// With one editable line already selected the tool starts Idle, ready to drag its handles;
// otherwise it starts measuring, and new lines default to Aligned.
void DimLineEditMode::Activate() {
    BuildToolBar();
    SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
    RefreshSelection();
    if (CDimensionalLine* line = GetSelectedDimLine()) {
        state = Idle;
        BeginEditLine(line);
    } else {
        state = Measuring;
        lineKind = CDimensionalLine::Aligned;
    }
}

void DimLineEditMode::Deactivate(COleOperatingMode* next) {
    lineFeedback.Hide();
    if (editLine != nullptr) {
        // A line half made or half edited is not the design's: it goes, unrecorded.
        if (CSignDoc* doc = Doc()) doc->InvalidateUndoBox(editLine->GetBBox());
        delete editLine;
        editLine = nullptr;
    }
    // Capture is released only if this view holds it, so another window's capture is not taken
    // away.
    if (view != nullptr && ::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    captured = FALSE;
    clickCount = 0;
    state = Idle;
    SelectMode::Deactivate(next);
}

void DimLineEditMode::ShowSelectionStatus() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // With something selected, the base class's status text applies; only an empty selection shows
    // the tool's own prompt.
    if (doc->m_sheet.UpdateSelection() != 0) {
        SelectMode::ShowSelectionStatus();
        return;
    }
    CString prompt;
    prompt.LoadString(IDS_DIMLINE_PROMPT);
    if (CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr)
        frame->SetMessageText(prompt);
}

void DimLineEditMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    // The bar is reloaded only when the view is a CSignView whose mode toolbar window exists.
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(IDR_DIMLINE_TOOLBAR);
}

void DimLineEditMode::DestroyToolBar() {}

// ---- handles and feedback

int DimLineEditMode::HitHandle(floatPoint& p) {
    CDimensionalLine* line = GetSelectedDimLine();
    if (line == nullptr || view == nullptr) return -1;
    const float tolerance = HitDistance();
    // Points are tried from index 2 down, so where handles overlap the higher index wins. The test
    // is a square: both axis distances must lie within the tolerance.
    for (int i = 2; i >= 0; --i) {
        floatPoint h;
        if (!line->GetPoint(i, h)) continue;
        if (std::max(std::fabs(p.x - h.x), std::fabs(p.y - h.y)) <= tolerance) return i;
    }
    return -1;
}

void DimLineEditMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    // While a line is being made or dragged, that line's handles are drawn; otherwise those of the
    // selected line.
    CDimensionalLine* line = editLine != nullptr ? editLine : GetSelectedDimLine();
    if (line == nullptr) return;
    HandleInk ink(dc);
    for (int i = 0; i < 3; ++i) {
        floatPoint h;
        if (!line->GetPoint(i, h)) continue;
        m.Transform(h.x, h.y);
        // Each point is rounded to the nearest pixel: floor(x + 0.5) turns 12.5 into 13 and -0.6
        // into -1.
        DrawRoundMarker(dc, int(std::floor(h.x + 0.5f)), int(std::floor(h.y + 0.5f)), MarkerRadius);
    }
}

void DimLineEditMode::DrawLine(CDC* dc, const floatTMatrix& m) {
    if (editLine == nullptr) return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // NOTXOR drawing is its own inverse, so painting the same outline a second time erases it
    // without a repaint.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    editLine->PaintOutline(dc, m, 0);
    dc->SetROP2(oldRop);
    penSelection.Restore();
    DrawHandles(dc, m);
}

void DimLineEditMode::ShowLineFeedback() {
    if (editLine != nullptr) lineFeedback.Show();
}

void DimLineEditMode::HideFeedback() {
    heldLine.Hold();
}

void DimLineEditMode::ShowFeedback() {
    heldLine.Release(editLine != nullptr);
}

void DimLineEditMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    // Handles appear only when the mode's handles are shown and the view supplies a matrix.
    if (view == nullptr || matrix == nullptr || !handlesShown) return;
    // The repaint drew the design without the line being edited: its XOR picture is gone.
    lineFeedback.Forget();
    // A line in editLine draws its own handles with its outline. The selected line's handles are
    // therefore drawn only when there is no editLine and the line is not held.
    if (!heldLine.IsHeld() && editLine == nullptr) DrawHandles(dc, *matrix);
    CSignDoc* doc = Doc();
    if (doc != nullptr && doc->m_sheet.UpdateSelection() != 0) DrawPreview(dc, *matrix);
    if (!heldLine.IsHeld()) ShowLineFeedback();
}

// ---- making lines

CDimensionalLine* DimLineEditMode::NewLine(int kind) {
    auto* line = new CDimensionalLine(Settings().DimLine);
    ApplyDefaultAttributes(line, Settings());
    line->FinishDefaultOutline();
    // The kind is clamped into 0..2, so 5 becomes 2 and -1 becomes 0.
    line->m_kind = BYTE(std::clamp(kind, 0, 2));
    return line;
}

// Compares the document's extent from before the change with the one after, byte for byte. If it
// is unchanged, only the line's box is repainted. If the bounds moved, the whole document is
// invalidated by passing nullptr. Doc must be non-null.
void DimLineEditMode::RefreshAfterChange(const floatBBox& extentBefore, CDimensionalLine* line) {
    CSignDoc* doc = Doc();
    floatBBox extentAfter;
    doc->GetExtent(extentAfter);
    if (std::memcmp(&extentBefore, &extentAfter, sizeof extentAfter) == 0)
        doc->InvalidateUndoBox(line->GetBBox());
    else
        doc->InvalidateUndoBox(nullptr);
}

// Measures the path member under the last press. The press is snapped and a path object near it is
// found. IsBeside then picks the sub-path and member beside the point, and an Aligned line
// spanning the member's end points is added to the document at once. Nothing happens when no path
// or member is near.
void DimLineEditMode::MeasurePiece() {
    CSignDoc* doc = Doc();
    doc->SnapPoint(&downPoint, SnapDistance(), 0);
    floatPoint p = downPoint;
    auto* path = dynamic_cast<CPathObj*>(doc->m_sheet.HitTest(p, HitDistance(), 1, 0));
    if (path == nullptr) return;
    unsigned sub = 0, member = 0;
    std::uint32_t param = 0;
    if (!path->m_path.IsBeside(downPoint, HitDistance(), sub, member, param)) return;
    const PathMember& pm = path->m_path.subPaths[std::uint16_t(sub)].members[std::uint16_t(member)];
    const floatPoint s = pm.start, e = pm.end;
    const float dx = e.x - s.x, dy = e.y - s.y;
    CDimensionalLine* line = NewLine(CDimensionalLine::Aligned);
    // The points are stored with the smaller x first, or the smaller y when the member is
    // vertical. The offset of two arrow sizes takes the positive sign when the member had to be
    // reversed. A member from (10,0) to (0,0) gives first (0,0), second (10,0) and offset +2
    // arrows.
    if (dx > 0 || (dx == 0 && dy > 0)) {
        line->m_first = s;
        line->m_second = e;
        line->m_offset = -2 * line->m_arrowSize;
    } else {
        line->m_first = e;
        line->m_second = s;
        line->m_offset = 2 * line->m_arrowSize;
    }
    line->BuildGeometry(TRUE);
    line->RefreshBBox();
    doc->InvalidateUndoBox(line->GetBBox());
    doc->AddObject(line, FALSE, -1);
    view->UpdateWindow();
    doc->RecordStep("Create dimensionalline");
}

// ---- the mouse

BOOL DimLineEditMode::OnLButtonDown(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return FALSE;
    view->ClientToWorld(x, y, downPoint);
    grabbedHandle = HitHandle(downPoint);
    ShowKeyHints(1, 1, 0, 0);
    // Shift starts a new line from any state but Creating, clearing the selection first.
    if ((flags & MK_SHIFT) && state != Creating) {
        state = Creating;
        BeginEditLine(nullptr);
    }
    if (state == Creating) {
        doc->SnapPoint(&downPoint, SnapDistance(), INT_PTR(editLine));
        ++clickCount;
        if (clickCount == 1) {
            view->SetCapture();
            captured = TRUE;
            lineFeedback.Hide();
            delete editLine;
            editLine = NewLine(lineKind);
            // Both points start at the press, so the line has zero length until the mouse moves.
            editLine->m_first = editLine->m_second = downPoint;
            editLine->m_offset = 2 * editLine->m_arrowSize;
            editLine->BuildGeometry(FALSE);
            editLine->Select();
            ShowLineFeedback();
        } else if (clickCount >= 3) {
            lineFeedback.Hide();
            // Ownership passes to the document; editLine is cleared first so Deactivate and the
            // next press do not delete the added line.
            CDimensionalLine* line = editLine;
            editLine = nullptr;
            line->BuildGeometry(TRUE);
            line->RefreshBBox();
            doc->InvalidateUndoBox(line->GetBBox());
            line->Unselect();
            doc->AddObject(line, FALSE, -1);
            view->UpdateWindow();
            doc->RecordStep("Edit dimensionalline");
            clickCount = 0;
            if (::GetCapture() == view->m_hWnd) ::ReleaseCapture();
            captured = FALSE;
            state = Idle;
        }
        // What the new line waits for next; once made, the tool's own prompt again.
        if (clickCount == 0) {
            ShowSelectionStatus();
        } else {
            CString prompt;
            prompt.LoadString(clickCount == 1 ? IDS_DIMLINE_SECOND_POINT : IDS_DIMLINE_PLACE);
            if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(prompt);
        }
        return TRUE;
    }
    if (state == Measuring) {
        MeasurePiece();
        return TRUE;
    }
    // A press away from any handle still captures the mouse, so the release can hit-test and
    // select whatever line is under it.
    if (grabbedHandle < 0) {
        state = Idle;
    } else {
        // HitHandle found a handle, so a selected line exists here. The original stays in the
        // document untouched and only the duplicate is dragged; savedBox keeps the old area to
        // repaint when the duplicate replaces it.
        CDimensionalLine* line = GetSelectedDimLine();
        SetViewCursor(::LoadCursorA(nullptr, IDC_SIZEALL));
        state = DraggingHandle;
        savedBox = *line->GetBBox();
        lineFeedback.Hide();
        delete editLine;
        editLine = static_cast<CDimensionalLine*>(line->Duplicate());
        editLine->BuildGeometry(FALSE);
        editLine->Select();
        ShowLineFeedback();
    }
    view->SetCapture();
    captured = TRUE;
    return TRUE;
}

void DimLineEditMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return;
    view->ClientToWorld(x, y, dragPoint);
    if (state == Creating) {
        // With Ctrl held while handle 0 was grabbed, the point is turned about the press using the
        // view's crosshair angle, before snapping.
        if (grabbedHandle == 0 && (flags & MK_CONTROL))
            RotatePointAbout(downPoint.x, downPoint.y, dragPoint, view->crossHairAngle);
        doc->SnapPoint(&dragPoint, SnapDistance(), 0);
        if (editLine != nullptr && clickCount > 0) {
            // Hiding before SetPoint erases the old XOR picture and showing after draws the new
            // one. After the first press, moves drive point 1; after the second, point 2.
            lineFeedback.Hide();
            editLine->SetPoint(clickCount == 1 ? 1 : 2, dragPoint.x, dragPoint.y);
            ShowLineFeedback();
        }
        return;
    }
    if (state == Measuring) {
        doc->SnapPoint(&dragPoint, SnapDistance(), 0);
        floatPoint p = dragPoint;
        // The cursor becomes a cross only over a path object, the only thing a measuring press
        // acts on.
        const bool onPath =
            dynamic_cast<CPathObj*>(doc->m_sheet.HitTest(p, HitDistance(), 1, 0)) != nullptr;
        SetViewCursor(::LoadCursorA(nullptr, onPath ? IDC_CROSS : IDC_ARROW));
        return;
    }
    // A captured move with no handle grabbed only updates the key hints.
    if (::GetCapture() == view->m_hWnd) {
        ShowKeyHints(0, 1, 0, 0);
        if (state == DraggingHandle && editLine != nullptr) {
            if (grabbedHandle == 0 && (flags & MK_CONTROL))
                RotatePointAbout(downPoint.x, downPoint.y, dragPoint, view->crossHairAngle);
            doc->SnapPoint(&dragPoint, SnapDistance(), INT_PTR(editLine));
            lineFeedback.Hide();
            editLine->SetPoint(grabbedHandle, dragPoint.x, dragPoint.y);
            ShowLineFeedback();
        }
        return;
    }
    // Plain hover shows a size cursor over a handle of the selected line, and a cross over any
    // unlocked dimension line.
    floatPoint p = dragPoint;
    HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    if (HitHandle(p) >= 0) {
        cursor = ::LoadCursorA(nullptr, IDC_SIZEALL);
    } else {
        auto* line = dynamic_cast<CDimensionalLine*>(
            doc->m_sheet.HitTest(p, HitDistance(), DocSettings().Detail, 0));
        if (line != nullptr && !line->m_bLocked) cursor = ::LoadCursorA(nullptr, IDC_CROSS);
    }
    ShowKeyHints(0, 0, 0, 0);
    SetViewCursor(cursor);
}

// Swaps the dragged copy in for the selected line. The copy takes the line's serial number, and
// both savedBox and the new box are repainted. If either line is missing, the copy is simply
// deleted.
void DimLineEditMode::FinishHandleDrag() {
    CSignDoc* doc = Doc();
    CDimensionalLine* line = GetSelectedDimLine();
    CDimensionalLine* copy = editLine;
    editLine = nullptr;
    if (line == nullptr || copy == nullptr) {
        delete copy;
        return;
    }
    floatBBox extentBefore;
    doc->GetExtent(extentBefore);
    doc->InvalidateUndoBox(&savedBox);
    copy->BuildGeometry(TRUE);
    copy->RefreshBBox();
    copy->m_nSerial = line->m_nSerial;
    doc->m_sheet.ReplaceObject(line, copy); // deletes the line
    doc->m_sheet.RefreshBounds(1);
    doc->m_sheet.UpdateSelection();
    RefreshAfterChange(extentBefore, copy);
    view->UpdateWindow();
    doc->RecordStep("Edit dimensionalline");
}

BOOL DimLineEditMode::OnLButtonUp(UINT, int x, int y) {
    // In Creating and Measuring the presses do all the work, so releases are ignored.
    if (state == Creating || state == Measuring) return TRUE;
    SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr || ::GetCapture() != view->m_hWnd) {
        state = Idle;
        return TRUE;
    }
    floatPoint p;
    view->ClientToWorld(x, y, p);
    doc->SnapPoint(&p, SnapDistance(), 0);
    ::ReleaseCapture();
    captured = FALSE;
    lineFeedback.Hide();
    // A release without a handle drag is a click. It selects the unlocked dimension line under the
    // snapped point, or clears the selection when there is none.
    if (state == DraggingHandle) {
        FinishHandleDrag();
    } else {
        floatPoint at = p;
        auto* line = dynamic_cast<CDimensionalLine*>(
            doc->m_sheet.HitTest(at, HitDistance(), DocSettings().Detail, 0));
        BeginEditLine(line != nullptr && !line->m_bLocked ? line : nullptr);
    }
    state = Idle;
    // Anything left in editLine is discarded; after a finished drag it is already null.
    delete editLine;
    editLine = nullptr;
    return TRUE;
}

// A double click starts a new line even without Shift, and the click then runs as a Creating
// press.
BOOL DimLineEditMode::OnLButtonDblClk(UINT flags, int x, int y) {
    if (state == Creating) return TRUE;
    state = Creating;
    BeginEditLine(nullptr);
    return OnLButtonDown(flags, x, y);
}

// During creation the right button only beeps, so the base class cannot act in the middle of a
// half-made line.
BOOL DimLineEditMode::OnRButtonDown(UINT flags, int x, int y) {
    if (state == Creating) {
        MessageBeep(0);
        return TRUE;
    }
    return SelectMode::OnRButtonDown(flags, x, y);
}

// ---- commands

void DimLineEditMode::OnKind(UINT id) {
    // Command ids map in order to kinds: ID_DIMLINE_HORIZONTAL gives 0 and each following id one
    // more, up to ID_DIMLINE_ALIGNED. The choice is always kept for new lines. The selected line
    // is changed in place only outside Creating and only when its kind differs.
    lineKind = int(id - ID_DIMLINE_HORIZONTAL);
    CDimensionalLine* line = state != Creating ? GetSelectedDimLine() : nullptr;
    if (line == nullptr || line->m_kind == lineKind) return;
    CSignDoc* doc = Doc();
    floatBBox extentBefore;
    doc->GetExtent(extentBefore);
    doc->InvalidateUndoBox(line->GetBBox());
    line->m_kind = BYTE(lineKind);
    line->BuildGeometry(TRUE);
    line->RefreshBBox();
    doc->m_sheet.RefreshBounds(1);
    doc->m_sheet.UpdateSelection();
    RefreshAfterChange(extentBefore, line);
    view->UpdateWindow();
    doc->RecordStep("Edit dimensionalline");
}

void DimLineEditMode::OnUpdateKind(CCmdUI* pCmdUI) {
    // Enabled unless a line is half made with no line selected; the button whose offset from
    // ID_DIMLINE_HORIZONTAL equals lineKind is checked.
    pCmdUI->Enable(clickCount == 0 || GetSelectedDimLine() != nullptr);
    pCmdUI->SetCheck(int(pCmdUI->m_nID - ID_DIMLINE_HORIZONTAL) == lineKind ? 1 : 0);
}

void DimLineEditMode::OnMeasure() {
    // Toggles between measuring and idle; entering measuring also resets the kind for new lines to
    // Aligned.
    if (state == Measuring) {
        state = Idle;
    } else {
        state = Measuring;
        lineKind = CDimensionalLine::Aligned;
    }
}

void DimLineEditMode::OnUpdateMeasure(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(state == Measuring ? 1 : 0);
}
