/*
 * A temporary tool that turns one of the document's guide lines, then writes the new line back.
 * Start installs it over a tool that it keeps as previous and owns. A press sets a snapped anchor,
 * and moves under capture redraw the view's XOR drag guide through the pointer at the
 * anchor-to-pointer angle; digit and arrow keys set the angle instead. Release or Return calls
 * Commit, which stores the point and angle, records a step and reactivates previous. The view's
 * dragGuidePoint, dragGuideAngle, dragGuideDrawn and the sign view's editedGuideLine carry the
 * edit between these calls.
 */
#include "select/CGuideLineEditMode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <doc/CSignDoc.h>
#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CStatusBar.h>
#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <pathkit/NumericToolkit.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <view/CSignView.h>
#include <win32/icon.h>
#include <win32/user.h>

IMPLEMENT_DYNCREATE(CGuideLineEditMode, ToolMode)

BEGIN_MESSAGE_MAP(CGuideLineEditMode, ToolMode)
ON_COMMAND(ID_EDIT_UNDO, OnUndoRedo)
ON_COMMAND(ID_EDIT_REDO, OnUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateUndoRedo)
END_MESSAGE_MAP()

namespace {

// Pi bounds the angle folding in OnMouseMove; RadToDeg and DegToRad convert between the view's
// radians and the degrees that are shown and typed.
constexpr double Pi = 3.14159265358979323846;
constexpr double RadToDeg = 57.29577951308232;
constexpr double DegToRad = 0.017453292519943295;

} // namespace

// The tool owns previous until Commit or Deactivate hands it on, and both leave it null
// afterwards, so it is deleted here only if neither ran.
CGuideLineEditMode::~CGuideLineEditMode() {
    delete previous;
}

// Returns FALSE without a sign view, a document or a previous tool, or when index is outside the
// filled guide lines. Otherwise it creates the tool, gives it previous and makes it the view's
// mode.
BOOL CGuideLineEditMode::Start(COleSheetView* view, COleOperatingMode* previous, int index) {
    auto* signView = dynamic_cast<CSignView*>(view);
    CSignDoc* doc = signView != nullptr ? signView->GetSignDoc() : nullptr;
    if (doc == nullptr || previous == nullptr || index < 0 ||
        index >= int(doc->m_guideLines.Filled()))
        return FALSE;
    // editedGuideLine holds the index for as long as the edit lasts; Commit and Deactivate set it
    // back to -1.
    signView->editedGuideLine = index;
    // The line as painted counts as the drawn dragged guide: the first XOR draw removes it.
    const GuideLine& g = doc->m_guideLines[std::uint16_t(index)];
    view->dragGuidePoint = floatPoint(g.x, g.y);
    view->dragGuideAngle = g.angle;
    view->dragGuideDrawn = TRUE;
    auto* tool = new CGuideLineEditMode;
    // The context is taken from the sign view before the new tool has a view of its own.
    tool->TakeContext(signView->ContextForTool());
    tool->previous = previous;
    tool->guideIndex = index;
    view->mode = tool;
    tool->SetView(view, TRUE);
    tool->Activate();
    return TRUE;
}

// savedCursor keeps the view's cursor so Commit and Deactivate can put it back. The drag guide is
// loaded again from the document in case it changed after Start. The digit buffer is emptied so
// the first typed digit starts a new angle.
void CGuideLineEditMode::Activate() {
    savedCursor = view->cursor;
    if (CSignDoc* doc = Doc();
        doc != nullptr && guideIndex >= 0 && guideIndex < int(doc->m_guideLines.Filled())) {
        const GuideLine& g = doc->m_guideLines[std::uint16_t(guideIndex)];
        view->dragGuideAngle = g.angle;
        view->dragGuidePoint = floatPoint(g.x, g.y);
    }
    // If the resource cursor cannot be loaded, the view keeps its current cursor.
    if (HCURSOR c = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(GuideEditIds::Cursor)))
        view->cursor = c;
    ::SetCursor(view->cursor);
    digitCount = 0;
    digits[0] = '\0';
}

// There are two exits. Handing back to previous (Commit's route) only restores the cursor and the
// mode. Any other next tool discards the edit and ends previous as well.
void CGuideLineEditMode::Deactivate(COleOperatingMode* next) {
    if (view == nullptr) return;
    // With no saved cursor the standard arrow is used.
    view->cursor = savedCursor != nullptr ? savedCursor : ::LoadCursorA(nullptr, IDC_ARROW);
    if (next == previous) {
        // Commit hands back.
        view->mode = previous;
        return;
    }
    // Another tool takes over: the line stays as it was and is painted again, and the tool
    // underneath ends as if it had been current.
    if (view->dragGuideDrawn) view->DrawDragGuide();
    view->dragGuideDrawn = FALSE;
    if (auto* signView = dynamic_cast<CSignView*>(view)) signView->editedGuideLine = -1;
    if (CSignDoc* doc = Doc();
        doc != nullptr && guideIndex >= 0 && guideIndex < int(doc->m_guideLines.Filled())) {
        const GuideLine& g = doc->m_guideLines[std::uint16_t(guideIndex)];
        // The stored line's area is repainted, so it shows as it was before the edit.
        view->InvalidateGuideLine(floatPoint(g.x, g.y), g.angle);
    }
    // The capture is released only if this view still holds it.
    if (::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    // previous is made the view's mode for its own Deactivate, so it ends as the current tool
    // would, and then it is deleted. After that the mode points back at this tool.
    if (previous != nullptr) {
        view->mode = previous;
        previous->Deactivate(next);
        delete previous;
        previous = nullptr;
    }
    view->mode = this;
}

// Turns client pixels into a world point and snaps it. The snap tolerance is given in pixels, so
// it is divided by the scale, which is the length of the first row of the world-to-client matrix.
// Example: a proximity of 8 pixels at 4 pixels per unit gives 2 units. No snapping happens when
// the scale is not positive.
floatPoint CGuideLineEditMode::SnappedWorld(int x, int y) const {
    floatPoint p;
    view->ClientToWorld(x, y, p);
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double scale = std::hypot(double(m.m11), double(m.m12));
    if (CSignDoc* doc = Doc(); doc != nullptr && scale > 0)
        doc->SnapPoint(&p, float(view->Sheet().SnapProximity / scale), 0);
    return p;
}

// The anchor icon is drawn straight onto the window outside the paint cycle, so it stays until
// that area is repainted.
BOOL CGuideLineEditMode::OnLButtonDown(UINT, int x, int y) {
    if (view == nullptr) return TRUE;
    if (HICON icon =
            ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(GuideEditIds::AnchorIcon))) {
        CClientDC dc(view);
        dc.DrawIcon(x - 15, y - 26, icon);
    }
    // The capture is what lets OnMouseMove and OnLButtonUp tell a drag apart from stray moves.
    anchor = SnappedWorld(x, y);
    bandStart = bandEnd = CPoint(x, y);
    view->SetCapture();
    return TRUE;
}

void CGuideLineEditMode::OnMouseMove(UINT, int x, int y) {
    // Moves count only between a press and its release, while the view holds the capture.
    if (view == nullptr || ::GetCapture() != view->m_hWnd) return;
    const floatPoint p = SnappedWorld(x, y);
    // The angle that VectAngle gives between (1, 0) and the anchor-to-pointer vector is folded
    // into -Pi/2..Pi/2, because a line at a and at a plus or minus Pi is the same line. Example:
    // 3Pi/4 becomes -Pi/4.
    double a = VectAngle(1, 0, double(p.x) - anchor.x, double(p.y) - anchor.y);
    if (a > Pi / 2) a -= Pi;
    if (a < -Pi / 2) a += Pi;
    ShowAngle(a * RadToDeg);
    // The old line has to be erased before the point and angle change; otherwise the XOR drawing
    // would leave it on screen.
    if (view->dragGuideDrawn) view->DrawDragGuide();
    view->dragGuidePoint = p;
    view->dragGuideAngle = a;
    if (!view->dragGuideDrawn) view->DrawDragGuide();
}

// Commits only if the press took the capture. Commit retires this tool, so the view is kept in v
// first and no member is used afterwards.
BOOL CGuideLineEditMode::OnLButtonUp(UINT, int x, int y) {
    if (view == nullptr) return TRUE;
    bandEnd = CPoint(x, y);
    const BOOL dragging = ::GetCapture() == view->m_hWnd;
    ::ReleaseCapture();
    if (dragging) {
        COleSheetView* v = view;
        Commit(); // ends this tool
        v->Invalidate(FALSE);
        v->UpdateWindow();
    }
    return TRUE;
}

// The format comes from the resources and takes the angle in degrees. The status bar is updated at
// once so the text keeps up with the drag.
void CGuideLineEditMode::ShowAngle(double degrees) {
    CString format, text;
    format.LoadString(GuideEditIds::StatusAngle);
    text.Format(format, degrees);
    if (CFrameWnd* frame = view->GetParentFrame()) {
        frame->SetMessageText(text);
        if (auto* sheetFrame = dynamic_cast<COleSheetFrame*>(frame))
            if (CStatusBar* bar = sheetFrame->GetStatusBar()) bar->UpdateWindow();
    }
}

// Folds degrees into -90..90. Examples: 135 becomes -45; -135 becomes 45; 270 gives fmod 90 and
// stays 90. The view stores the result in radians.
void CGuideLineEditMode::SetAngle(double d) {
    d = std::fmod(d, 180.0);
    if (d > 90) d -= 180;
    if (d < -90) d += 180;
    ShowAngle(d);
    if (view->dragGuideDrawn) view->DrawDragGuide();
    view->dragGuideAngle = d * DegToRad;
    if (!view->dragGuideDrawn) view->DrawDragGuide();
}

// Arrow keys step the angle by 1 degree, or by 5 with Ctrl held. Left and up increase it. Digits
// collect in digits, at most three, and are read with atof. Example: typing 4 then 5 gives 45.
void CGuideLineEditMode::OnKeyDown(UINT nChar, UINT, UINT) {
    if (view == nullptr) return;
    const double step = (::GetKeyState(VK_CONTROL) & 0x8000) ? 5 : 1;
    double d = view->dragGuideAngle * RadToDeg;
    switch (nChar) {
    case VK_BACK:
        if (digitCount == 0) {
            MessageBeep(0);
        } else {
            digits[--digitCount] = '\0';
        }
        // Once the buffer is empty the angle becomes 0.
        d = digitCount != 0 ? std::atof(digits) : 0;
        break;
    case VK_RETURN:
        Commit();
        return;
    case VK_LEFT:
    case VK_UP:
        d += step;
        // Converting to radians and back can leave a tiny remainder, so values within 0.001 are
        // set to exactly 0.
        if (std::fabs(d) < 0.001) d = 0;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        d -= step;
        if (std::fabs(d) < 0.001) d = 0;
        break;
    default:
        // Any other key leaves the angle as it is and does not redraw.
        if (nChar < '0' || nChar > '9') return;
        // Arrow keys leave the typed digits in place. Example: 4, then Up (5), then 5 gives 45
        // again, not 55.
        if (digitCount < 3) {
            digits[digitCount++] = char(nChar);
            digits[digitCount] = '\0';
        } else {
            MessageBeep(0);
        }
        d = std::atof(digits);
        break;
    }
    SetAngle(d);
}

// A repaint draws the feedback of the tool underneath, which stays on screen while this one is
// current.
void CGuideLineEditMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (previous != nullptr) previous->DrawFeedback(dc, matrix);
}

// The order matters. The cursor is restored first, the line is written, and the step is recorded.
// Then Deactivate(back) takes its hand-back route, previous is cleared so the destructor leaves it
// alone, and back is given the view and activated. RetireMode comes last because it ends this
// tool.
void CGuideLineEditMode::Commit() {
    COleSheetView* v = view;
    if (v == nullptr) return;
    v->cursor = savedCursor != nullptr ? savedCursor : ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(v->cursor);
    CSignDoc* doc = Doc();
    // The array may have changed under the edit: only a line still there is written.
    if (doc != nullptr && guideIndex >= 0 && guideIndex < int(doc->m_guideLines.Filled())) {
        GuideLine& g = doc->m_guideLines[std::uint16_t(guideIndex)];
        g.angle = v->dragGuideAngle;
        g.x = v->dragGuidePoint.x;
        g.y = v->dragGuidePoint.y;
    }
    // With the marker and the drawn flag cleared, the written line is painted as an ordinary guide
    // line.
    if (auto* signView = dynamic_cast<CSignView*>(v)) signView->editedGuideLine = -1;
    v->dragGuideDrawn = FALSE;
    if (doc != nullptr) doc->RecordStep(GuideEditIds::StepName);
    v->SetFocus();
    COleOperatingMode* back = previous;
    Deactivate(back);
    previous = nullptr;
    if (back != nullptr) {
        back->SetView(v, FALSE);
        back->Activate();
    }
    // The frame lays out its bars again for the tool that is now current.
    if (CFrameWnd* frame = v->GetParentFrame()) frame->RecalcLayout();
    v->RetireMode(this);
}

// Undo and redo are shown disabled for as long as the edit lasts.
void CGuideLineEditMode::OnUpdateUndoRedo(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}
