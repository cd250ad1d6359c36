/*
 * Implements the sheet view's built-in modes: a mode that does nothing, and temporary modes for
 * zooming, panning and setting the cross-hair angle. A temporary mode keeps the mode it replaced
 * in previous, swaps in its own cursor while saving the view's old one, and when it finishes or is
 * cancelled hands the view back through ReturnToPreviousMode. The mouse modes capture the view on
 * button down, work on moves only while ViewHasCapture holds, and release on button up. Cross-hair
 * angles are kept in radians on the view, folded into ±45° and shown in degrees in the status bar.
 */
#include "sheet/FrameworkModes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <mfc/CString.h>
#include <mfc/CWinApp.h>

#include "sheet/COleRuler.h"
#include "sheet/COleSheetFrame.h"
#include "sheet/COleSheetView.h"
#include "sheet/SheetIds.h"

IMPLEMENT_DYNCREATE(COleNoOperationMode, COleOperatingMode)
IMPLEMENT_DYNAMIC(COleTemporaryMode, COleOperatingMode)
IMPLEMENT_DYNCREATE(COleZoomMode, COleTemporaryMode)
IMPLEMENT_DYNCREATE(COlePanMode, COleTemporaryMode)
IMPLEMENT_DYNCREATE(COleCHSettingMode, COleTemporaryMode)

namespace {

constexpr double kPi = 3.14159265358979323846;

// Loads from the application's resource module, so the ids are the program's own cursors, not
// system ones.
HCURSOR ResourceCursor(UINT id) {
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

// The status bar's first pane shows string 40020 with the angle, painted at once.
void ShowAngle(COleSheetView* view, double degrees) {
    COleSheetFrame* frame = view ? view->GetSheetFrame() : nullptr;
    if (frame == nullptr || frame->statusBar.m_hWnd == nullptr) return;
    CString format;
    format.LoadString(IDS_CROSSHAIR_ANGLE);
    char text[256];
    // The loaded format must take exactly one double; the output is cut at 255 characters.
    std::snprintf(text, sizeof text, format, degrees);
    frame->statusBar.SetPaneText(0, text, TRUE);
    frame->statusBar.UpdateWindow();
}

} // namespace

// A cross-hair looks the same every 90°, so an angle past ±π/4 is moved by π/2 toward zero: 60°
// (π/3) becomes -30°, and a vertical π/2 becomes 0. Only one shift is made, so the result lands in
// [-π/4, π/4] only for inputs within ±3π/4, which the atan in OnMouseMove always gives.
double FoldCrossHairAngle(double radians) {
    if (radians > kPi / 4) return radians - kPi / 2;
    if (radians < -kPi / 4) return radians + kPi / 2;
    return radians;
}

// ---- COleTemporaryMode ----

COleTemporaryMode::~COleTemporaryMode() {
    // The mode owns previous while it holds it; ReturnToPreviousMode sets it to null before
    // handing over, so the restored mode is not deleted with this one.
    delete previous;
}

// Puts next in as the view's mode and gives the view back the cursor saved by TakeCursor.
void COleTemporaryMode::Deactivate(COleOperatingMode* next) {
    if (view == nullptr) return;
    view->mode = next;
    view->cursor = savedCursor;
}

// Saves the view's cursor for Deactivate and Cancel to restore; a second call would overwrite the
// first saved cursor. With setNow false only view->cursor changes and the screen cursor is left as
// it is.
void COleTemporaryMode::TakeCursor(UINT resourceId, bool setNow) {
    if (view == nullptr) return;
    savedCursor = view->cursor;
    view->cursor = ResourceCursor(resourceId);
    if (setNow) ::SetCursor(view->cursor);
}

// The order matters: the view gets focus and its old cursor and mode, the frame's mode text is
// cleared, the previous mode is bound to the view and activated, the frame is told, and previous
// is cleared so the destructor does not delete it. RetireMode(this) comes last because nothing of
// this mode is used after it. Without a view or a previous mode nothing happens.
void COleTemporaryMode::ReturnToPreviousMode() {
    COleSheetView* sheetView = view;
    if (sheetView == nullptr || previous == nullptr) return;
    sheetView->SetFocus();
    Deactivate(previous);
    sheetView->mode = previous;
    COleSheetFrame* frame = sheetView->GetSheetFrame();
    if (frame != nullptr) frame->ClearModeText();
    previous->SetView(sheetView, FALSE);
    previous->Activate();
    if (frame != nullptr) frame->OnModeChanged();
    previous = nullptr;
    sheetView->RetireMode(this);
}

// A drag in progress is ended first: the band is drawn once more while shown, as OnTrackRect does
// before zooming, and the capture is released.
void COleTemporaryMode::Cancel() {
    if (ViewHasCapture()) {
        if (bandDrawn) DrawRubberBand();
        ::ReleaseCapture();
        captured = FALSE;
    }
    if (view) view->cursor = savedCursor;
    ReturnToPreviousMode();
}

// ---- COleZoomMode ----

void COleZoomMode::Activate() {
    TakeCursor(IDC_ZOOM_CURSOR, false);
    if (view) view->SetFocus();
}

// A rectangle with area is zoomed into; an empty one (a click or a straight drag) zooms by a fixed
// factor about its corner: 1.5 in, or 0.6666667 (about 1/1.5) out while Alt is held, so one step
// in and one out come back to nearly the same scale. Either way the mode then ends; rect must not
// be null.
void COleZoomMode::OnTrackRect(UINT, const CRect* rect) {
    if (view == nullptr) return;
    if (!rect->IsRectEmpty()) {
        view->cursor = savedCursor;
        if (bandDrawn) DrawRubberBand();
        view->ZoomToRect(rect);
    } else {
        // A straight drag leaves a band of no area on the screen.
        if (bandDrawn) DrawRubberBand();
        const float factor = (::GetKeyState(VK_MENU) & 0x8000) ? 0.6666667f : 1.5f;
        const CPoint at(rect->left, rect->top);
        view->ZoomAt(factor, &at);
    }
    ReturnToPreviousMode();
}

void COleZoomMode::OnChar(UINT nChar, UINT, UINT) {
    if (nChar == 27) Cancel();
}

// The content shown is that of the mode underneath, so zooming does not change what the sheet
// displays.
void COleZoomMode::OnDrawContent(CDC* dc, const floatTMatrix* matrix) {
    if (previous)
        previous->OnDrawContent(dc, matrix);
    else
        COleTemporaryMode::OnDrawContent(dc, matrix);
}

// The underlying mode's feedback is drawn first, then this mode's own on top of it.
void COleZoomMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (previous) previous->DrawFeedback(dc, matrix);
    COleTemporaryMode::DrawFeedback(dc, matrix);
}

// ---- COlePanMode ----

void COlePanMode::Activate() {
    TakeCursor(IDC_HAND_OPEN, false);
    if (view) view->SetFocus();
}

// During the drag bandStart holds the last mouse position seen, and the closed-hand cursor shows
// that a pan is in progress.
BOOL COlePanMode::OnLButtonDown(UINT, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    if (view == nullptr) return TRUE;
    view->SetCapture();
    captured = TRUE;
    view->cursor = ResourceCursor(IDC_HAND_CLOSED);
    ::SetCursor(view->cursor);
    return TRUE;
}

// Scrolls by the mouse's movement since the last move, in the opposite sign so the sheet follows
// the hand: a move 10 px to the right lowers the scroll x by 10. Because bandStart is then reset,
// each move scrolls only by its own increment.
void COlePanMode::OnMouseMove(UINT, int x, int y) {
    if (!ViewHasCapture()) return;
    const CPoint before = view->GetScrollPosition();
    view->ScrollToPosition(CPoint(before.x + bandStart.x - x, before.y + bandStart.y - y));
    const CPoint after = view->GetScrollPosition();
    COleRuler* horizontal = view->GetRuler(true);
    // The rulers are painted afresh where the view really scrolled (at the ends of the range
    // it does not), as COleSheetView::ScrollRuler says.
    if (horizontal && horizontal->m_hWnd && after.x != before.x) {
        horizontal->HideMarker();
        horizontal->Invalidate(TRUE);
        horizontal->ShowMarker();
    }
    COleRuler* vertical = view->GetRuler(false);
    if (vertical && vertical->m_hWnd && after.y != before.y) {
        vertical->HideMarker();
        vertical->Invalidate(TRUE);
        vertical->ShowMarker();
    }
    bandStart = CPoint(x, y);
    ::SetCursor(view->cursor);
}

BOOL COlePanMode::OnLButtonUp(UINT, int, int) {
    if (view == nullptr) return TRUE;
    view->cursor = ResourceCursor(IDC_HAND_OPEN);
    ::SetCursor(view->cursor);
    ::ReleaseCapture();
    captured = FALSE;
    // Paints at once whatever the drag left invalid.
    view->UpdateWindow();
    return TRUE;
}

void COlePanMode::OnChar(UINT nChar, UINT, UINT) {
    // Only the space key ends pan mode.
    if (nChar == ' ') Cancel();
}

// ---- COleCHSettingMode ----

void COleCHSettingMode::Activate() {
    if (view == nullptr) return;
    // startAngle keeps the angle the mode began with, and the typed-digit buffer starts out empty.
    startAngle = view->crossHairAngle;
    TakeCursor(IDC_CROSSHAIR_ANGLE_CURSOR, true);
    digits[0] = 0;
    digitCount = 0;
}

BOOL COleCHSettingMode::OnLButtonDown(UINT, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    if (view) view->SetCapture();
    captured = TRUE;
    return TRUE;
}

void COleCHSettingMode::OnMouseMove(UINT, int x, int y) {
    if (!ViewHasCapture()) return;
    // Screen y grows downward, hence -dy: pressing at (0,0) and moving to (10,-10) gives atan(1) =
    // π/4, that is 45°. A pure vertical drag gives ±π/2, which folds to 0, and no movement at all
    // gives 0.
    const double dx = x - bandStart.x, dy = y - bandStart.y;
    double angle = 0;
    if (dx != 0)
        angle = std::atan(-dy / dx);
    else if (dy != 0)
        angle = dy < 0 ? kPi / 2 : -kPi / 2;
    angle = FoldCrossHairAngle(angle);
    ShowAngle(view, angle * 180 / kPi);
    // The view erases the cross-hair before this move and draws it after.
    view->crossHairAngle = angle;
}

BOOL COleCHSettingMode::OnLButtonUp(UINT, int x, int y) {
    bandEnd = CPoint(x, y);
    // Capture is checked before it is released, so only a press that began in this mode returns to
    // the previous mode; a stray button-up just releases.
    const bool hadCapture = ViewHasCapture();
    ::ReleaseCapture();
    captured = FALSE;
    if (hadCapture) {
        view->cursor = savedCursor;
        ReturnToPreviousMode();
    }
    return TRUE;
}

// Typed digits (at most three, beeping after that) set the angle to their value in degrees, and
// backspace removes the last one. Left and Up add 1°, Right and Down subtract it, 5° with Ctrl
// held. Enter ends the mode with the angle kept, and any other key does nothing. For example,
// typing 6 then 0 gives 60, which ApplyDegrees folds to -30°.
void COleCHSettingMode::OnKeyDown(UINT nChar, UINT, UINT) {
    if (view == nullptr) return;
    double value = view->crossHairAngle * 180 / kPi;
    const double step = (::GetKeyState(VK_CONTROL) & 0x8000) ? 5 : 1;
    switch (nChar) {
    case VK_BACK:
        if (digitCount == 0)
            ::MessageBeep(0);
        else
            digits[--digitCount] = 0;
        value = std::atoi(digits);
        break;
    case VK_RETURN:
        view->cursor = savedCursor;
        ::SetCursor(view->cursor);
        ReturnToPreviousMode();
        return;
    case VK_LEFT:
    case VK_UP:
        value += step;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        value -= step;
        break;
    default:
        if (nChar >= '0' && nChar <= '9') {
            if (digitCount < 3) {
                digits[digitCount++] = char(nChar);
                digits[digitCount] = 0;
            } else {
                ::MessageBeep(0);
            }
            value = std::atoi(digits);
            break;
        }
        return;
    }
    // Values within 0.001° of zero become exactly 0, so stepping back to zero through the
    // radian-to-degree round trip leaves no tiny residue.
    if (std::fabs(value) < 0.001) value = 0;
    ApplyDegrees(value);
}

// The status bar shows the unfolded degrees as entered. The cross-hair is erased while its old
// angle still holds and drawn again with the new one. The fold works like FoldCrossHairAngle but
// in degrees and with one shift: 100 becomes 10.
void COleCHSettingMode::ApplyDegrees(double degrees) {
    ShowAngle(view, degrees);
    view->EraseCrossHair();
    if (degrees > 45)
        degrees -= 90;
    else if (degrees < -45)
        degrees += 90;
    view->crossHairAngle = degrees * kPi / 180;
    view->ShowCrossHair();
}

// Draws only the underlying mode's feedback; this mode has none of its own.
void COleCHSettingMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (previous) previous->DrawFeedback(dc, matrix);
}
