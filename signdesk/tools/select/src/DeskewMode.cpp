/*
 * A temporary tool that levels the selection. The user drags a line along something that should be
 * horizontal. On release, the selection turns by minus that line's angle about the centre of its
 * box, and the tool hands the view back to the tool it came from. While the drag lasts, the
 * cross-hair follows the line, and the outline feedback and timer of its base show the turned
 * selection. Activate saves the cross-hair and cursor, and Deactivate restores them. The tool owns
 * previous until ReturnToPrevious hands it back.
 */
#include "select/DeskewMode.h"

#include <doc/CSignDoc.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CString.h>
#include <model/CSign.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "select/DeskewAngle.h"

IMPLEMENT_DYNCREATE(DeskewMode, TransformMode)

BEGIN_MESSAGE_MAP(DeskewMode, TransformMode)
ON_COMMAND(DeskewIds::Back, OnBack)
END_MESSAGE_MAP()

namespace {

// Shifts c to the origin, rotates, and shifts back, so the point c stays where it is.
floatTMatrix TurnAbout(const floatPoint& c, double angle) {
    floatTMatrix m;
    m.Translate(-c.x, -c.y);
    floatTMatrix r;
    r.Rotate(float(angle));
    m *= r;
    m.Translate(c.x, c.y);
    return m;
}

} // namespace

// previous is owned here until ReturnToPrevious clears it before handing it on.
DeskewMode::~DeskewMode() {
    delete previous;
}

// The cross-hair is switched on for the drag line whatever its saved state was.
void DeskewMode::Activate() {
    lineDrawn = false;
    lineAngle = 0;
    if (!view) return;
    savedCursor_ = view->cursor;
    savedCrossHairAngle_ = view->crossHairAngle;
    savedCrossHairOn_ = view->crossHairOn;
    view->crossHairOn = TRUE;
    view->ShowCrossHair();
    if (HCURSOR cursor = ToolCursor(DeskewIds::Cursor)) SetViewCursor(cursor);
    // The selection tool's fields went with it: the bar of the tools without options.
    if (auto* signView = dynamic_cast<CSignView*>(view))
        signView->LoadModeToolBar(DeskewIds::ToolBar);
}

// Deactivate erases the cross-hair before restoring its angle and state, so the XOR picture at the
// drag angle is removed and not left behind.
void DeskewMode::Deactivate(COleOperatingMode*) {
    // Leaving turns nothing by itself; the cross-hair and the cursor are as they were.
    StopTimer();
    feedback.Hide();
    if (!view) return;
    view->EraseCrossHair();
    view->crossHairOn = savedCrossHairOn_;
    view->crossHairAngle = savedCrossHairAngle_;
    view->ShowCrossHair();
    if (savedCursor_ != nullptr) SetViewCursor(savedCursor_);
}

// Every press starts a new line, with an unturned preview shown at once.
BOOL DeskewMode::OnLButtonDown(UINT, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    lineDrawn = false;
    lineAngle = 0;
    if (view) view->SetCapture();
    captured = TRUE;
    dragMatrix.IdentMatrix();
    shownMatrix = dragMatrix;
    feedback.Toggle();
    return TRUE;
}

void DeskewMode::OnMouseMove(UINT, int x, int y) {
    if (!captured || !view) return;
    bandEnd = CPoint(x, y);
    // When LineAngle gives no value, lineDrawn stays false and the release turns nothing.
    const auto a = deskew::LineAngle(x - bandStart.x, y - bandStart.y);
    lineDrawn = a.has_value();
    lineAngle = a.value_or(0);

    CString format, text;
    if (format.LoadString(DeskewIds::AngleStatus)) {
        // The status text shows the angle in degrees.
        text.Format(format, lineAngle * 57.29577951308232);
        if (CFrameWnd* frame = view->GetParentFrame()) {
            frame->SetMessageText(text);
            frame->UpdateWindow();
        }
    }
    // The cross-hair is erased at its old angle before it takes the line's angle.
    view->EraseCrossHair();
    view->crossHairAngle = lineAngle;
    view->ShowCrossHair();

    StartTimer();
    feedback.Hide();
    // The outline shows the selection as the release turns it: the line made level.
    dragMatrix = TurnAbout(centre, -lineAngle);
    CSignDoc* doc = Doc();
    // A matrix the sheet refuses is shown as no turn, with a beep.
    if (doc != nullptr && !doc->m_sheet.AcceptsTransform(dragMatrix)) {
        dragMatrix.IdentMatrix();
        MessageBeep(0);
    }
    feedback.Toggle();
}

// Returns FALSE and changes nothing for a zero angle, an empty selection or a refused matrix.
// Otherwise it turns the selection about the centre of its box and records the step.
BOOL DeskewMode::OnDeskew(double angle) {
    CSignDoc* doc = Doc();
    if (!doc || angle == 0 || doc->m_sheet.UpdateSelection() == 0) return FALSE;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    const floatTMatrix m =
        TurnAbout(floatPoint((b.left + b.right) / 2, (b.bottom + b.top) / 2), angle);
    if (!doc->m_sheet.AcceptsTransform(m)) {
        MessageBeep(0);
        return FALSE;
    }
    doc->UpdateSelectedObjects();
    doc->m_sheet.TransformObjects(m, 1);
    Finish("Deskew");
    return TRUE;
}

// One last move at the release point settles lineAngle. The tool returns to the previous one
// whether or not a turn was made.
BOOL DeskewMode::OnLButtonUp(UINT flags, int x, int y) {
    if (captured && view) {
        // This runs only after a press that took the capture; any other release just gives up the
        // capture.
        OnMouseMove(flags, x, y);
        ::ReleaseCapture();
        captured = FALSE;
        StopTimer();
        feedback.Hide();
        // The preview goes back onto the objects before they turn.
        if (handlesShown && !(shownMatrix == floatTMatrix())) {
            ToggleFeedback(FALSE, TRUE);
            shownMatrix.IdentMatrix();
            ToggleFeedback(FALSE, TRUE);
        }
        dragMatrix.IdentMatrix();
        // The selection turns against the line's angle so that the line becomes level.
        if (lineDrawn) OnDeskew(-lineAngle);
        ReturnToPrevious();
        return TRUE;
    }
    ::ReleaseCapture();
    return TRUE;
}

// Ignored while a drag is under way.
void DeskewMode::OnBack() {
    if (view && !captured) ReturnToPrevious();
}

// previous is cleared before Deactivate so the destructor cannot delete the tool being handed
// back. The view is kept in v because RetireMode ends this tool. The frame's mode text is cleared
// before back activates, and OnModeChanged runs after it.
void DeskewMode::ReturnToPrevious() {
    COleSheetView* v = view;
    COleOperatingMode* back = previous;
    previous = nullptr;
    Deactivate(back);
    v->mode = back;
    v->SetFocus();
    COleSheetFrame* frame = v->GetSheetFrame();
    if (frame != nullptr) frame->ClearModeText();
    if (back) {
        back->SetView(v, FALSE);
        back->Activate();
    }
    if (frame != nullptr) frame->OnModeChanged();
    v->RetireMode(this);
}
