// The sheet view's input: every message goes to the current mode, commands to the mode
// before the view; the framework's own tools, the cross-hair and guide lines dragged out of
// the rulers.

#include "sheet/COleSheetView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CWinApp.h>
#include <support/PrivateMessages.h>

#include "sheet/COleRuler.h"
#include "sheet/COleSheetDoc.h"
#include "sheet/COleSheetFrame.h"
#include "sheet/FrameworkModes.h"
#include "sheet/SheetIds.h"
#include "sheet/SheetSettings.h"

// Routes the sheet view's window messages and commands to its current operating mode, with the
// view's own handlers as the fallback. WindowProc and OnCmdMsg raise a handler depth through
// HandlerScope. InstallMode and StartTemporaryMode swap the mode pointer, and any mode replaced
// while a handler is on the stack waits in retired_ until the outermost handler returns, so a mode
// may end itself inside its own callback. Drags out of the rulers arrive as private drag messages:
// the mode sees each one first, otherwise the view draws a XOR guide line, snaps it to the
// document and adds it on drop. Zoom, pan, cross-hair, grid and page commands change view state
// and repaint.
IMPLEMENT_DYNCREATE(COleSheetView, CScrollView)

BEGIN_MESSAGE_MAP(COleSheetView, CScrollView)
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CHAR()
ON_MESSAGE(WM_UNICHAR, OnUniCharMessage)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEHWHEEL()
ON_MESSAGE(WM_VIEWPORTCHANGED, OnViewportChangedMessage)
ON_MESSAGE(WM_DOCCHANGED, OnDocChangedMessage)
ON_MESSAGE(WM_CTRLDRAGENTER, OnCtrlDragEnterMessage)
ON_MESSAGE(WM_CTRLDRAGLEAVE, OnCtrlDragLeaveMessage)
ON_MESSAGE(WM_CTRLDRAGOVER, OnCtrlDragOverMessage)
ON_MESSAGE(WM_CTRLDROP, OnCtrlDropMessage)
ON_COMMAND(ID_ZOOM_TOOL, OnZoomTool)
ON_UPDATE_COMMAND_UI(ID_ZOOM_TOOL, OnUpdateZoomTool)
ON_COMMAND(ID_PAN_TOOL, OnPanTool)
ON_UPDATE_COMMAND_UI(ID_PAN_TOOL, OnUpdatePanTool)
ON_COMMAND(ID_CROSSHAIR_ANGLE, OnCrossHairAngle)
ON_UPDATE_COMMAND_UI(ID_CROSSHAIR_ANGLE, OnUpdateCrossHairAngle)
ON_COMMAND(ID_CROSSHAIR, OnCrossHair)
ON_UPDATE_COMMAND_UI(ID_CROSSHAIR, OnUpdateCrossHair)
ON_COMMAND(ID_CROSSHAIR_RESET, OnCrossHairReset)
ON_COMMAND(ID_ZOOM_BACK, OnZoomBack)
ON_UPDATE_COMMAND_UI(ID_ZOOM_BACK, OnUpdateZoomBack)
ON_COMMAND(ID_FIT_PAGE, OnFitPage)
ON_UPDATE_COMMAND_UI(ID_FIT_PAGE, OnUpdateFitPage)
ON_COMMAND(ID_REAL_SIZE, OnRealSize)
ON_UPDATE_COMMAND_UI(ID_REAL_SIZE, OnUpdateRealSize)
ON_COMMAND(ID_SMALLER_PAGE, OnSmallerPage)
ON_UPDATE_COMMAND_UI(ID_SMALLER_PAGE, OnUpdateSmallerPage)
ON_COMMAND(ID_SHEET_SETTINGS, OnSheetSettings)
ON_COMMAND(ID_GRID, OnGrid)
ON_UPDATE_COMMAND_UI(ID_GRID, OnUpdateGrid)
END_MESSAGE_MAP()

namespace {

// Guide angles used here are 0 for a guide from the top-aligned ruler and kPi / 2 for the other;
// kPi / 4 splits the cursor choice.
constexpr double kPi = 3.14159265358979323846;

// Keeps the view's handler depth while a handler runs, so that modes retired in it are
// deleted only when the outermost one has returned.
struct HandlerScope {
    explicit HandlerScope(int& depth) : depth_(depth) { ++depth_; }
    ~HandlerScope() { --depth_; }
    // Bound to the view's counter, so nested handlers stack up: a message sent from inside a
    // handler runs at depth 2.
    int& depth_;
};

} // namespace

// retired_ can still hold modes replaced during a handler whose flush never ran; they are freed
// here along with the current mode.
COleSheetView::~COleSheetView() {
    delete mode;
    mode = nullptr;
    for (COleOperatingMode* m : retired_)
        delete m;
}

// CS_DBLCLKS is needed for the double-click handlers to receive anything; the gray stock brush is
// the class background that CScrollView's erase uses.
BOOL COleSheetView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CScrollView::PreCreateWindow(cs)) return FALSE;
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                       static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    return TRUE;
}

// Null when no document is attached or it is not a COleSheetDoc, so callers check before use.
COleSheetDoc* COleSheetView::GetSheetDoc() const {
    return DYNAMIC_DOWNCAST(COleSheetDoc, GetDocument());
}

// Falls back to the view's own ownSheet when there is no sheet document, so settings reads and
// writes always have a target.
SheetSettings& COleSheetView::Sheet() const {
    COleSheetDoc* doc = GetSheetDoc();
    return doc != nullptr ? doc->Sheet() : ownSheet;
}

// Null before the window exists or when the parent frame is not a COleSheetFrame.
COleSheetFrame* COleSheetView::GetSheetFrame() const {
    return m_hWnd ? DYNAMIC_DOWNCAST(COleSheetFrame, GetParentFrame()) : nullptr;
}

// Falls back to the main window when the view's frame is not a sheet frame; with neither, the
// hints are dropped.
void COleSheetView::ShowKeyHints(BOOL shift, BOOL ctrl, BOOL shiftCtrl, BOOL alt) {
    COleSheetFrame* frame = GetSheetFrame();
    if (frame == nullptr) frame = DYNAMIC_DOWNCAST(COleSheetFrame, AfxGetMainWnd());
    if (frame != nullptr) frame->ShowKeyHints(shift, ctrl, shiftCtrl, alt);
}

// Null without a sheet frame; a ruler returned may still have no window, which OnMouseMove checks.
COleRuler* COleSheetView::GetRuler(bool horizontal) const {
    COleSheetFrame* frame = GetSheetFrame();
    if (frame == nullptr) return nullptr;
    return horizontal ? &frame->horizontalRuler : &frame->verticalRuler;
}

// ---- modes ----

void COleSheetView::RetireMode(COleOperatingMode* oldMode) {
    // While a handler runs the old mode may still be executing one of its own methods, so it is
    // queued rather than deleted; at depth 0 it goes at once.
    if (oldMode == nullptr) return;
    if (handlerDepth_ > 0)
        retired_.push_back(oldMode);
    else
        delete oldMode;
}

void COleSheetView::FlushRetiredModes() {
    if (handlerDepth_ > 0) return;
    // The list is swapped out before deleting, so the loop runs over a vector nothing else touches
    // while destructors run.
    std::vector<COleOperatingMode*> done;
    done.swap(retired_);
    for (COleOperatingMode* m : done)
        delete m;
}

// Every window message passes through here, so modes retired anywhere inside a message are freed
// after the outermost one returns; a nested message's flush at depth 1 does nothing.
LRESULT COleSheetView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    {
        // The inner block ends the scope before the flush, which returns early while the depth is
        // above zero.
        HandlerScope scope(handlerDepth_);
        result = CScrollView::WindowProc(message, wParam, lParam);
    }
    FlushRetiredModes();
    return result;
}

// Update-UI queries pass through here as well as commands, so the mode can enable or check items
// before the view's own handlers are asked.
BOOL COleSheetView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    BOOL handled;
    {
        HandlerScope scope(handlerDepth_);
        handled = mode != nullptr && mode->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    FlushRetiredModes();
    // The view's own handlers run once the mode has returned: a tool they replace is deleted
    // at once, unless a handler of the view's window is still running.
    if (!handled) handled = CScrollView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return handled;
}

// Null and the already installed mode are ignored. The old chain is deactivated link by link from
// the temporary tool back to the mode it interrupted, each told which mode follows.
void COleSheetView::InstallMode(COleOperatingMode* newMode) {
    if (newMode == nullptr) return;
    // Focus is taken before the same-mode check, so reinstalling the current mode still focuses
    // the view.
    if (m_hWnd) SetFocus();
    COleOperatingMode* const old = mode;
    if (old == newMode) return;
    if (old != nullptr) {
        // A drag the old mode holds ends with it.
        if (old->captured && m_hWnd != nullptr && ::GetCapture() == m_hWnd) ::ReleaseCapture();
        old->captured = FALSE;
        // A temporary tool ends with the modes it interrupted: each link is told, and the
        // outermost one, which owns the rest, is retired. A temporary tool's Deactivate points
        // the view at the new mode, so the old one is held here, never read back from `mode`.
        for (COleOperatingMode* link = old; link != nullptr;) {
            link->Deactivate(newMode);
            auto* temporary = DYNAMIC_DOWNCAST(COleTemporaryMode, link);
            link = temporary != nullptr ? temporary->previous : nullptr;
        }
        RetireMode(old);
    }
    // mode is set before SetView and Activate, so the new mode and the frame's OnModeChanged find
    // it current.
    mode = newMode;
    COleSheetFrame* frame = GetSheetFrame();
    // The mode text is cleared before Activate runs, so any text the new mode sets there is kept.
    if (frame != nullptr) frame->ClearModeText();
    newMode->SetView(this, TRUE);
    newMode->Activate();
    if (frame != nullptr) frame->OnModeChanged();
}

// Pushes a tool over the current mode without deactivating it: the tool keeps the interrupted mode
// in previous and becomes mode. Nothing happens with no mode, a null class, a current mode already
// of that class (a second zoom press while zooming) or an object that is not a COleTemporaryMode.
void COleSheetView::StartTemporaryMode(CRuntimeClass* modeClass) {
    if (mode == nullptr || modeClass == nullptr || mode->IsKindOf(modeClass)) return;
    auto* temporary = DYNAMIC_DOWNCAST(COleTemporaryMode, modeClass->CreateObject());
    if (temporary == nullptr) return;
    temporary->previous = mode;
    mode = temporary;
    COleSheetFrame* frame = GetSheetFrame();
    if (frame != nullptr) frame->ClearModeText();
    temporary->SetView(this, TRUE);
    temporary->Activate();
    if (frame != nullptr) frame->OnModeChanged();
}

// ---- mouse and keys ----

void COleSheetView::OnLButtonDown(UINT nFlags, CPoint point) {
    // Without a mode, mouse input is dropped before Default as well.
    if (mode == nullptr) return;
    // Clicking focuses the view so later key messages reach the mode.
    SetFocus();
    mode->OnLButtonDown(nFlags, point.x, point.y);
    // The default window procedure still gets the message after the mode has seen it.
    Default();
}

void COleSheetView::OnLButtonUp(UINT nFlags, CPoint point) {
    if (mode == nullptr) return;
    SetFocus();
    mode->OnLButtonUp(nFlags, point.x, point.y);
    // The keys a press or drag honoured are hinted no longer; hovering shows them again.
    ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    Default();
}

void COleSheetView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (mode == nullptr) return;
    SetFocus();
    mode->OnLButtonDblClk(nFlags, point.x, point.y);
    Default();
}

void COleSheetView::OnRButtonDown(UINT nFlags, CPoint point) {
    if (mode == nullptr) return;
    SetFocus();
    // A right press the mode does not take opens the second submenu of IDR_SHEET_MENU at the
    // pointer, its commands going to the parent window.
    if (!mode->OnRButtonDown(nFlags, point.x, point.y)) {
        CMenu menu;
        if (menu.LoadMenu(IDR_SHEET_MENU)) {
            if (CMenu* popup = menu.GetSubMenu(1)) {
                CPoint screen = point;
                // TrackPopupMenu works in screen coordinates, the message in client ones.
                ClientToScreen(&screen);
                popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y,
                                      GetParent());
            }
            menu.DestroyMenu();
        }
    }
    Default();
}

void COleSheetView::OnRButtonUp(UINT nFlags, CPoint point) {
    if (mode == nullptr) return;
    SetFocus();
    mode->OnRButtonUp(nFlags, point.x, point.y);
    ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    Default();
}

void COleSheetView::OnRButtonDblClk(UINT nFlags, CPoint point) {
    if (mode == nullptr) return;
    SetFocus();
    mode->OnRButtonDblClk(nFlags, point.x, point.y);
    Default();
}

void COleSheetView::OnMouseMove(UINT nFlags, CPoint point) {
    // The old cross-hair goes first, even without a mode; with a mode it is drawn again at the new
    // point at the end, keeping the XOR pair matched.
    EraseCrossHair();
    if (mode == nullptr) return;
    // Auto-scroll steps only during a captured drag at free zoom.
    if (autoScrollOn && zoomKind == ZOOM_FREE && ::GetCapture() == m_hWnd)
        AutoScrollStep(point.x, point.y);
    // Each marker is hidden before markerPos moves and shown after; the horizontal ruler tracks x,
    // the vertical one y.
    for (bool horizontal : {true, false}) {
        COleRuler* ruler = GetRuler(horizontal);
        if (ruler == nullptr || ruler->m_hWnd == nullptr) continue;
        ruler->HideMarker();
        ruler->markerPos = horizontal ? point.x : point.y;
        ruler->ShowMarker();
    }
    if (COleSheetFrame* frame = GetSheetFrame()) {
        floatPoint w;
        // The frame shows the position in world units, converted from client pixels.
        ClientToWorld(point.x, point.y, w);
        frame->ShowPosition(w.x, w.y);
    }
    // The mode may end itself here; it is deleted after this handler.
    mode->OnMouseMove(nFlags, point.x, point.y);
    Default();
    // Stored after the erase above and before ShowCrossHair, so erase and draw happen at the old
    // and new points.
    crossHairPos = point;
    ShowCrossHair();
}

void COleSheetView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (mode == nullptr) return;
    mode->OnChar(nChar, nRepCnt, nFlags);
    Default();
}

// With UNICODE_NOCHAR the system asks whether the window accepts WM_UNICHAR, and the mode's answer
// is returned; for a real character FALSE comes back whatever the mode did. The low word of lParam
// is the repeat count, the high word the flags.
LRESULT COleSheetView::OnUniCharMessage(WPARAM wParam, LPARAM lParam) {
    if (mode == nullptr) return FALSE;
    const BOOL taken = mode->OnUniChar(UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
    return wParam == UNICODE_NOCHAR ? taken : FALSE;
}

void COleSheetView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (mode == nullptr) return;
    mode->OnKeyDown(nChar, nRepCnt, nFlags);
    Default();
}

void COleSheetView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (mode == nullptr) return;
    mode->OnKeyUp(nChar, nRepCnt, nFlags);
    Default();
}

// The mode picks the cursor only over the view's own window; otherwise, or when it declines, the
// stored cursor is set. TRUE in every case stops further cursor handling.
BOOL COleSheetView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (mode != nullptr && pWnd != nullptr && pWnd->m_hWnd == m_hWnd &&
        mode->OnSetCursor(pWnd, nHitTest, message))
        return TRUE;
    ::SetCursor(cursor);
    return TRUE;
}

void COleSheetView::OnTimer(UINT_PTR nIDEvent) {
    // The auto-scroll timer never reaches the mode; each tick reads the pointer afresh, since a
    // timer message carries no position.
    if (nIDEvent == AUTOSCROLL_TIMER) {
        if (autoScrollOn && zoomKind == ZOOM_FREE && ::GetCapture() == m_hWnd) {
            const CPoint p = CursorClientPoint();
            AutoScrollStep(p.x, p.y);
        } else {
            // The drag is over: the timer has nothing left to do.
            StopAutoScroll();
        }
        return;
    }
    if (mode == nullptr) return;
    mode->OnTimer(UINT(nIDEvent));
    Default();
}

BOOL COleSheetView::OnEraseBkgnd(CDC* pDC) {
    // The mode paints its background part before the base erase runs.
    if (mode) mode->OnEraseBackground(pDC);
    // The erase wipes the cross-hair where it paints; XOR once takes it away elsewhere.
    EraseCrossHair();
    return CScrollView::OnEraseBkgnd(pDC);
}

// Both document and viewport notices are ignored without a mode.
LRESULT COleSheetView::OnViewportChangedMessage(WPARAM, LPARAM) {
    if (mode) mode->OnViewportChanged();
    return 0;
}

LRESULT COleSheetView::OnDocChangedMessage(WPARAM, LPARAM) {
    if (mode) mode->OnDocumentChanged();
    return 1;
}

CPoint COleSheetView::CursorClientPoint() const {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    return p;
}

// ---- guide lines dragged out of the rulers ----

BOOL COleSheetView::GuideDragAllowed(CWnd* sender) const {
    // Only a ruler's drag, with guide lines shown and unlocked, makes a guide; any other sender
    // gets 0.
    return DYNAMIC_DOWNCAST(COleRuler, sender) != nullptr && guideLinesShown && !guideLinesLocked;
}

void COleSheetView::SnapDragGuide(int x, int y) {
    ClientToWorld(x, y, dragGuidePoint);
    if (COleSheetDoc* doc = GetSheetDoc()) {
        // SnapProximity, taken as pixels, divided by pixels per world unit gives the tolerance in
        // world units: 5 at scale 2 gives 2.5; a zero scale gives none.
        const float scale = std::fabs(worldToDevice.m11);
        const float tolerance = scale > 0 ? float(Sheet().SnapProximity) / scale : 0;
        doc->SnapPoint(&dragGuidePoint, tolerance, 0);
    }
}

LRESULT COleSheetView::OnCtrlDragEnterMessage(WPARAM wParam, LPARAM lParam) {
    // Drag messages carry the sender's handle in lParam and a code in wParam but no point, so the
    // pointer is read from the system. A handle with no permanent CWnd gives null, which fails the
    // ruler check.
    CWnd* sender = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    const CPoint p = CursorClientPoint();
    if (mode == nullptr) return 0;
    if (mode->OnCtrlDragEnter(sender, UINT(wParam), p.x, p.y)) return 1;
    if (!GuideDragAllowed(sender)) return 0;
    ClientToWorld(p.x, p.y, dragGuidePoint);
    // The top-aligned ruler gives a horizontal guide at 0, the other a vertical one at kPi / 2.
    dragGuideAngle =
        (static_cast<COleRuler*>(sender)->GetBarStyle() & CBRS_ALIGN_TOP) ? 0 : kPi / 2;
    // DrawDragGuide toggles dragGuideDrawn; drawing an already shown guide again would erase it.
    if (!dragGuideDrawn) DrawDragGuide();
    // A vertical guide moves sideways, so it gets the left-right sizing cursor, a horizontal one
    // the up-down cursor.
    cursor = ::LoadCursorA(nullptr, std::fabs(dragGuideAngle) >= kPi / 4 ? IDC_SIZEWE : IDC_SIZENS);
    ::SetCursor(cursor);
    if (COleSheetFrame* frame = GetSheetFrame())
        frame->ShowPosition(dragGuidePoint.x, dragGuidePoint.y);
    return 1;
}

LRESULT COleSheetView::OnCtrlDragOverMessage(WPARAM wParam, LPARAM lParam) {
    CWnd* sender = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    const CPoint p = CursorClientPoint();
    if (mode == nullptr) return 0;
    if (mode->OnCtrlDragOver(sender, UINT(wParam), p.x, p.y)) return 1;
    if (!GuideDragAllowed(sender)) return 0;
    // Erase at the old point, snap, draw at the new one: each XOR draw undoes the one before.
    if (dragGuideDrawn) DrawDragGuide();
    SnapDragGuide(p.x, p.y);
    DrawDragGuide();
    if (COleSheetFrame* frame = GetSheetFrame())
        frame->ShowPosition(dragGuidePoint.x, dragGuidePoint.y);
    return 1;
}

LRESULT COleSheetView::OnCtrlDragLeaveMessage(WPARAM wParam, LPARAM lParam) {
    CWnd* sender = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    const CPoint p = CursorClientPoint();
    // The drag over the view ends: its key hints go.
    ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    if (mode == nullptr) return 0;
    if (mode->OnCtrlDragLeave(sender, UINT(wParam), p.x, p.y)) return 1;
    if (!GuideDragAllowed(sender)) return 0;
    cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(cursor);
    if (dragGuideDrawn) DrawDragGuide();
    return 1;
}

LRESULT COleSheetView::OnCtrlDropMessage(WPARAM wParam, LPARAM lParam) {
    CWnd* sender = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    const CPoint p = CursorClientPoint();
    ShowKeyHints(FALSE, FALSE, FALSE, FALSE);
    if (mode == nullptr) return 0;
    if (mode->OnCtrlDrop(sender, UINT(wParam), p.x, p.y)) return 1;
    if (!GuideDragAllowed(sender)) return 0;
    // Erased before the final snap, since the drop point may differ from the last one drawn.
    if (dragGuideDrawn) DrawDragGuide();
    cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(cursor);
    SnapDragGuide(p.x, p.y);
    if (COleSheetFrame* frame = GetSheetFrame())
        frame->ShowPosition(dragGuidePoint.x, dragGuidePoint.y);
    COleSheetDoc* doc = GetSheetDoc();
    // A refused guide stays erased with dragGuideDrawn already FALSE; an accepted one is drawn,
    // then no longer tracked as the drag line.
    if (doc != nullptr && doc->AddGuideLine(&dragGuidePoint, dragGuideAngle)) {
        // Drawn once more, it stays on the screen as the new guide line.
        DrawDragGuide();
        dragGuideDrawn = FALSE;
    }
    return 1;
}

// ---- commands ----

void COleSheetView::OnZoomTool() {
    StartTemporaryMode(RUNTIME_CLASS(COleZoomMode));
}

void COleSheetView::OnUpdateZoomTool(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(mode != nullptr && mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
}

void COleSheetView::OnPanTool() {
    StartTemporaryMode(RUNTIME_CLASS(COlePanMode));
}

void COleSheetView::OnUpdatePanTool(CCmdUI* pCmdUI) {
    // Panning is disabled while the whole page is fitted.
    pCmdUI->Enable(zoomKind != ZOOM_FIT_PAGE);
    pCmdUI->SetCheck(mode != nullptr && mode->IsKindOf(RUNTIME_CLASS(COlePanMode)));
}

void COleSheetView::OnCrossHairAngle() {
    // The cross-hair is switched on before its angle tool starts.
    crossHairOn = TRUE;
    StartTemporaryMode(RUNTIME_CLASS(COleCHSettingMode));
}

void COleSheetView::OnUpdateCrossHairAngle(CCmdUI* pCmdUI) {
    pCmdUI->Enable(mode == nullptr || !mode->IsKindOf(RUNTIME_CLASS(COleCHSettingMode)));
}

void COleSheetView::OnCrossHair() {
    // Erased while still flagged on, shown only once flagged on.
    if (crossHairOn) {
        EraseCrossHair();
        crossHairOn = FALSE;
    } else {
        crossHairOn = TRUE;
        ShowCrossHair();
    }
}

void COleSheetView::OnUpdateCrossHair(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(crossHairOn);
}

void COleSheetView::OnCrossHairReset() {
    EraseCrossHair();
    crossHairAngle = 0;
    ShowCrossHair();
}

void COleSheetView::OnZoomBack() {
    PopZoomState();
}

void COleSheetView::OnUpdateZoomBack(CCmdUI* pCmdUI) {
    // OnInitialUpdate sets zoomTop to -1 for an empty history, so Back is enabled only with a
    // saved state.
    pCmdUI->Enable(zoomTop >= 0);
}

void COleSheetView::OnFitPage() {
    // The current zoom is saved first so Zoom Back returns to it; fitting resets the margin to
    // 0.015625 and refits the matrix at once.
    PushZoomState();
    zoomKind = ZOOM_FIT_PAGE;
    pageMargin = 0.015625f;
    RefitMatrix(nullptr);
    Invalidate(TRUE);
}

void COleSheetView::OnUpdateFitPage(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(zoomKind == ZOOM_FIT_PAGE);
}

void COleSheetView::OnRealSize() {
    PushZoomState();
    zoomKind = ZOOM_REAL_SIZE;
    Invalidate(TRUE);
}

void COleSheetView::OnUpdateRealSize(CCmdUI* pCmdUI) {
    // Whenever the page at real size stays within what a zoom may show.
    floatBBox e;
    if (COleSheetDoc* doc = GetSheetDoc()) doc->GetExtent(e);
    // RealSizeScale gives pixels per world unit, so the extent times them is the page's pixel size
    // at real size: 200 by 100 units at 4 gives 800 by 400, enabled only if both fit within
    // FreeZoomLimit.
    double px = 1, py = 1;
    RealSizeScale(nullptr, px, py);
    const double w = double(e.right - e.left) * px, h = double(e.top - e.bottom) * py;
    pCmdUI->Enable(w > 0 && h > 0 && w <= FreeZoomLimit() && h <= FreeZoomLimit());
    pCmdUI->SetCheck(zoomKind == ZOOM_REAL_SIZE);
}

BOOL COleSheetView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    constexpr int notch = 120;
    // Deltas add up in wheelRest_, so small steps of 40 make a notch on the third; division
    // truncates toward zero, so -130 gives -1 notch with -10 kept.
    wheelRest_ += zDelta;
    const int notches = wheelRest_ / notch;
    wheelRest_ -= notches * notch;
    if (notches == 0) return TRUE;
    if (nFlags & MK_CONTROL) {
        // About the pointer: the point under it stays there.
        CPoint client = pt;
        ScreenToClient(&client);
        // Each notch zooms by 1.25: two forward give 1.5625, one back 0.8.
        ZoomAt(float(std::pow(1.25, notches)), &client);
        return TRUE;
    }
    // Three lines a notch, through the scroll bars' own handling so the rulers follow.
    const bool horizontal = (nFlags & MK_SHIFT) != 0;
    // A forward turn scrolls up, or left with Shift.
    const UINT code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < 3 * std::abs(notches); ++i)
        SendMessage(horizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    return TRUE;
}

void COleSheetView::OnMouseHWheel(UINT, short zDelta, CPoint) {
    // The wheel's tilt scrolls sideways, three lines a notch, to the right for a positive turn.
    constexpr int notch = 120;
    hwheelRest_ += zDelta;
    const int notches = hwheelRest_ / notch;
    hwheelRest_ -= notches * notch;
    // Zero notches run the loop no times; the remainder keeps its sign for the next tilt.
    const UINT code = notches > 0 ? SB_LINEDOWN : SB_LINEUP;
    for (int i = 0; i < 3 * std::abs(notches); ++i)
        SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
}

void COleSheetView::OnSmallerPage() {
    PushZoomState();
    zoomKind = ZOOM_FIT_PAGE;
    // Each press widens the margin by 0.0625 up to 0.46875: from 0.015625 it goes to 0.078125,
    // then 0.140625.
    pageMargin = std::max(0.0f, std::min(pageMargin + 0.0625f, 0.46875f));
    Invalidate(TRUE);
}

void COleSheetView::OnUpdateSmallerPage(CCmdUI* pCmdUI) {
    // Disabled once the margin has reached its cap.
    pCmdUI->Enable(pageMargin < 0.46875f);
}

void COleSheetView::OnGrid() {
    // Stored in Sheet(), the document's settings or the view's own, not in the view.
    Sheet().Grid = !Sheet().Grid;
    Invalidate(TRUE);
}

void COleSheetView::OnUpdateGrid(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Sheet().Grid);
}
