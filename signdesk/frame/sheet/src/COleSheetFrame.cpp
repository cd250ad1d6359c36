/*
 * Frame window that owns a sheet toolbar, two rulers and a status bar whose layout depends on
 * extendedStatusBar. SetUnit sets the global AppUnit and gives both rulers a step and a divisor.
 * It then refits the unit pane and sends ID_UNIT_CHANGED to every descendant of the main window. A
 * mode's status text persists and replaces the idle prompt until cleared. Controls report drags
 * with WM_CTRLDRAGOVER and WM_CTRLDROP; the frame relays these to the registered drop target under
 * the cursor, adding enter and leave messages. Window placement is saved under "MainFrame" on
 * destroy and on each change to or from maximised.
 */
#include "sheet/COleSheetFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <guardalloc/Guardalloc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CCreateContext.h>
#include <mfc/CMenu.h>
#include <mfc/CWinApp.h>
#include <mfc/FrameworkIds.h>
#include <settings/CUnit.h>
#include <settings/ProgramFolders.h>
#include <support/PrivateMessages.h>
#include <support/ProfileSettings.h>
#include <support/StatusBarPrompts.h>
#include <win32/nls.h>

#include "sheet/COleSheetDoc.h"
#include "sheet/COleSheetView.h"
#include "sheet/CSheetDocTemplate.h"
#include "sheet/SheetIds.h"

IMPLEMENT_DYNCREATE(COleSheetFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(COleSheetFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ACTIVATE()
ON_WM_SIZE()
ON_MESSAGE(WM_ALLOCFAILED, OnAllocFailure)
ON_MESSAGE(WM_CTRLDRAGOVER, OnCtrlDragOver)
ON_MESSAGE(WM_CTRLDROP, OnCtrlDrop)
ON_MESSAGE(WM_SETMESSAGESTRING, OnModeMessageString)
ON_MESSAGE(WM_MENUSELECT, OnMenuSelectMessage)
ON_COMMAND_RANGE(ID_UNIT_MM, ID_UNIT_INCH, OnUnitCommand)
ON_COMMAND_RANGE(ID_UNIT_PIXELS, ID_UNIT_PIXELS, OnUnitCommand)
ON_COMMAND_RANGE(ID_UNIT_TABLE_FIRST, ID_UNIT_TABLE_LAST, OnUnitCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_UNIT_MM, ID_UNIT_INCH, OnUpdateUnit)
ON_UPDATE_COMMAND_UI(ID_UNIT_PIXELS, OnUpdateUnit)
ON_UPDATE_COMMAND_UI_RANGE(ID_UNIT_TABLE_FIRST, ID_UNIT_TABLE_LAST, OnUpdateUnit)
ON_COMMAND_EX(ID_VIEW_SHEET_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_SHEET_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_HRULER, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_HRULER, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_VRULER, OnVerticalRulerCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_VRULER, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

// A text given as such is what a mode says; an id is a command's prompt, shown while its item
// or button is pointed at. The idle prompt then gives way to the mode's text.
LRESULT COleSheetFrame::OnModeMessageString(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0) {
        // The text is copied into the CString, so the sender's buffer may go once the message
        // returns.
        modeText = reinterpret_cast<LPCSTR>(lParam);
    } else if (wParam == AFX_IDS_IDLEMESSAGE && !modeText.IsEmpty()) {
        return OnSetMessageString(0, reinterpret_cast<LPARAM>(LPCSTR(modeText)));
    }
    return OnSetMessageString(wParam, lParam);
}

LRESULT COleSheetFrame::OnMenuSelectMessage(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), flags = HIWORD(wParam);
    // A menu-select with flags 0xFFFF and no menu handle means the menu has closed, so the mode's
    // text comes back.
    if (flags == 0xFFFF && lParam == 0) {
        ShowModeText();
        return 0;
    }
    // A pop-up's title and a separator have no prompt; the mode's text is kept meanwhile.
    if (id == 0 || (flags & (MF_POPUP | MF_SEPARATOR | MF_SYSMENU)) != 0)
        return OnSetMessageString(0, reinterpret_cast<LPARAM>(""));
    return OnSetMessageString(id, 0);
}

void COleSheetFrame::ClearModeText() {
    modeText.Empty();
}

// Empty mode text goes through WM_SETMESSAGESTRING, which reaches OnModeMessageString and so shows
// the idle prompt. Otherwise the mode text is shown directly.
void COleSheetFrame::ShowModeText() {
    if (m_hWnd == nullptr) return;
    if (modeText.IsEmpty())
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    else
        OnSetMessageString(0, reinterpret_cast<LPARAM>(LPCSTR(modeText)));
}

namespace {

// The unit of a unit command.
int UnitOfCommand(UINT id) {
    // Pixels is tested first. Any other id at or above ID_UNIT_TABLE_FIRST is an index into the
    // unit table, and the rest count from ID_UNIT_MM.
    if (id == ID_UNIT_PIXELS) return CUnit::PIXELS;
    if (id >= ID_UNIT_TABLE_FIRST) return int(id - ID_UNIT_TABLE_FIRST);
    return int(id - ID_UNIT_MM);
}

} // namespace

COleSheetFrame::~COleSheetFrame() = default;

int COleSheetFrame::OnCreate(CREATESTRUCT* lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // This frame becomes the error-handling window. OnDestroy clears that only if no other frame
    // has taken it since.
    hErrorHandlerWnd = m_hWnd;
    // The first frame its template makes takes the placement the last one saved (a frame made
    // by no sheet template counts as a first).
    auto* context = static_cast<CCreateContext*>(
        lpCreateStruct != nullptr ? lpCreateStruct->lpCreateParams : nullptr);
    auto* owner =
        context != nullptr ? dynamic_cast<CSheetDocTemplate*>(context->m_pNewDocTemplate) : nullptr;
    if (owner == nullptr || ++owner->framesCreated == 1) RestoreWindowPlacement("MainFrame", this);
    // The unit table is reloaded each time a frame is created.
    LoadUnitTable(GetDataFilePath("Units.cfg"));
    SetBusyIndicator(this);
    return 0;
}

void COleSheetFrame::OnDestroy() {
    // Bar state and placement are saved before the base destroy, while the bars and the window
    // still exist.
    SaveBarState("General");
    SaveWindowPlacement("MainFrame", this);
    SetBusyIndicator(nullptr);
    if (hErrorHandlerWnd == m_hWnd) hErrorHandlerWnd = nullptr;
    CFrameWnd::OnDestroy();
}

void COleSheetFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    // Maximised or back from it: kept at once, so that the next start after a crash, a kill or
    // a lost display opens the window as it was.
    const bool maximised = nType == SIZE_MAXIMIZED;
    // Minimising and sizing while hidden are ignored. wasMaximised changes only when a save
    // happens, so a change made while hidden is caught at the next visible size.
    if (maximised != wasMaximised && ::IsWindowVisible(m_hWnd) && nType != SIZE_MINIMIZED) {
        wasMaximised = maximised;
        SaveWindowPlacement("MainFrame", this);
    }
}

void COleSheetFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    activeState = nState;
}

BOOL COleSheetFrame::CreateFrameToolBar() {
    static const UINT small[] = {ID_ZOOM_TOOL, ID_ZOOM_BACK, ID_FIT_PAGE, ID_SMALLER_PAGE,
                                 ID_REAL_SIZE};
    static const UINT large[] = {ID_ZOOM_TOOL, ID_ZOOM_BACK, ID_FIT_PAGE, ID_SMALLER_PAGE,
                                 ID_REAL_SIZE, ID_FIT_WIDTH, ID_PAN_TOOL};
    // Each button list must match the number of images in its bitmap. The large toolbar adds
    // fit-width and pan.
    const bool big = HasLargeToolBar();
    const UINT bitmap = big ? IDB_SHEET_TOOLBAR_LARGE : IDB_SHEET_TOOLBAR;
    if (!toolBar.LoadBitmap(MAKEINTRESOURCEA(WORD(bitmap)))) return FALSE;
    return big ? toolBar.SetButtons(large, 7) : toolBar.SetButtons(small, 5);
}

void COleSheetFrame::SetupStatusBar() {
    if (statusBar.m_hWnd == nullptr) return;
    // Pane 1 shows the position (at least 100 wide) and pane 2 the unit name (40, no border), the
    // indices ShowPosition writes. FitPanesToDesign then widens both for the current design.
    if (extendedStatusBar) {
        static const UINT panes[] = {ID_SEPARATOR,      ID_SEPARATOR,     ID_SEPARATOR,
                                     ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        statusBar.SetIndicators(panes, 6);
        statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 100);
        statusBar.SetPaneInfo(2, ID_SEPARATOR, SBPS_NOBORDERS, 40);
        FitPanesToDesign();
    } else {
        static const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                     ID_INDICATOR_SCRL};
        statusBar.SetIndicators(panes, 4);
    }
}

BOOL COleSheetFrame::BuildUnitsMenu(CMenu* out) {
    if (out == nullptr || !out->LoadMenu(IDR_SHEET_MENU)) return FALSE;
    CMenu* units = out->GetSubMenu(0);
    if (units == nullptr) return FALSE;
    const int tableCount = GetUnitTableCount();
    // With a unit table, the built-in items give way to the table's names, capped at the id range.
    // If the current unit lies past the cap, no item is checked. Without a table, indices 0 to 3
    // map to mm, cm, inch, pixels, and any higher unit stays unchecked. The caller owns the loaded
    // menu.
    if (tableCount > 0) {
        while (units->GetMenuItemCount() > 0)
            units->DeleteMenu(0, MF_BYPOSITION);
        const int count = std::min(tableCount, int(ID_UNIT_TABLE_LAST - ID_UNIT_TABLE_FIRST + 1));
        for (int i = 0; i < count; ++i)
            units->AppendMenu(MF_STRING, ID_UNIT_TABLE_FIRST + i, AppUnit.GetName(i));
        units->CheckMenuItem(ID_UNIT_TABLE_FIRST + AppUnit.unit, MF_BYCOMMAND | MF_CHECKED);
    } else {
        static const UINT builtIn[] = {ID_UNIT_MM, ID_UNIT_CM, ID_UNIT_INCH, ID_UNIT_PIXELS};
        if (AppUnit.unit < 4)
            units->CheckMenuItem(builtIn[AppUnit.unit], MF_BYCOMMAND | MF_CHECKED);
    }
    return TRUE;
}

BOOL COleSheetFrame::CreateRulers() {
    if (!horizontalRuler.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                                ID_VIEW_HRULER))
        return FALSE;
    if (!verticalRuler.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                              ID_VIEW_VRULER))
        return FALSE;
    // Called after both rulers exist, so both get their step and divisor and are repainted.
    SetUnit(int(AppUnit.unit));
    return TRUE;
}

void COleSheetFrame::DockBarLeftOf(CControlBar* bar, CControlBar* leftOf) {
    if (bar == nullptr || leftOf == nullptr) return;
    // The layout is recalculated first so that leftOf's window rectangle is current. The shifted
    // rectangle tells the dock bar where in its row to put bar. The side comes from bar's
    // alignment style, tried as top, bottom, left, then right.
    RecalcLayout(TRUE);
    CRect rect;
    leftOf->GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = bar->GetBarStyle();
    const UINT side = (style & CBRS_ALIGN_TOP)      ? AFX_IDW_DOCKBAR_TOP
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                      : (style & CBRS_ALIGN_LEFT)   ? AFX_IDW_DOCKBAR_LEFT
                                                    : AFX_IDW_DOCKBAR_RIGHT;
    DockControlBar(bar, side, &rect);
}

LRESULT COleSheetFrame::OnAllocFailure(WPARAM, LPARAM) {
    CString text;
    text.LoadString(IDS_OUT_OF_MEMORY);
    // Returns 1 when the user picks Retry, else 0.
    return MessageBox(text, "", MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY ? 1 : 0;
}

void COleSheetFrame::ShowKeyHints(BOOL shift, BOOL ctrl, BOOL shiftCtrl, BOOL alt) {
    // Only stores the four flags as 0 or 1; nothing is redrawn here.
    keyHints = KeyHintsShown{shift ? 1 : 0, ctrl ? 1 : 0, shiftCtrl ? 1 : 0, alt ? 1 : 0};
}

void COleSheetFrame::SetStatusPrompt(UINT stringId) {
    ShowStatusBarPrompt(*this, stringId);
}

CFont* COleSheetFrame::GetBarFont() {
    // Made once and then reused. If creation fails, the handle stays null and the next call tries
    // again, still returning &barFont.
    if (barFont.m_hObject != nullptr) return &barFont;
    LOGFONTA lf{};
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (::GetSystemMetrics(SM_DBCSENABLED)) {
        lf.lfHeight = 12;
        // The Japanese proportional Gothic face, its name in Shift-JIS.
        static const char face[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    } else {
        lf.lfHeight = 8;
        lf.lfPitchAndFamily = FF_SWISS;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "MS Sans Serif");
    }
    barFont.CreateFontIndirect(&lf);
    return &barFont;
}

CFont* COleSheetFrame::GetRulerFont() {
    // Cached like the bar font. The bar font is built first if needed, since its face, weight and
    // charset are copied.
    if (rulerFont.m_hObject != nullptr) return &rulerFont;
    LOGFONTA lf{};
    GetBarFont()->GetLogFont(&lf);
    // One character height whatever the locale (the bar font is larger on a double-byte
    // system): the figures look the same everywhere, and four of them fit the vertical ruler.
    lf.lfHeight = -9;
    rulerFont.CreateFontIndirect(&lf);
    return &rulerFont;
}

void COleSheetFrame::SetUnit(int unit) {
    AppUnit.unit = std::uint32_t(unit);
    // Size is one unit in millimetres, and the decade makes step times divisor equal that size.
    // Example: inch, 25.4 mm, gives decade 100 and step 0.254; mm gives decade 10 and step 0.1.
    const double size = AppUnit.ToMM(1.0f);
    // A unit under a tenth of a millimetre keeps decade 1: the divisor is an integer.
    const int decade = size >= 1000  ? 10000
                       : size >= 100 ? 1000
                       : size >= 10  ? 100
                       : size >= 1   ? 10
                                     : 1;
    for (COleRuler* ruler : {&horizontalRuler, &verticalRuler}) {
        ruler->rulerDivisor = decade;
        ruler->rulerStep = float(size / decade);
        if (ruler->m_hWnd) ruler->Invalidate(TRUE);
    }
    if (extendedStatusBar && statusBar.m_hWnd && statusBar.GetCount() > 2) {
        FitPanesToDesign();
        statusBar.SetPaneText(2, AppUnit.GetName());
    }
    // Before a main window exists, the broadcast goes to this frame's descendants. TRUE reaches
    // every level, not just direct children.
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || main->m_hWnd == nullptr) main = this;
    main->SendMessageToDescendants(WM_COMMAND, ID_UNIT_CHANGED, 0, TRUE);
}

namespace {

// A position in the current unit as the status bar shows it: the larger the unit, the more
// decimals.
CString PositionText(float x, float y) {
    // The unit's size is truncated before choosing. Example: inch is 25.4, so n 25 and two
    // decimals; metre is 1000, so four; a unit under 1 mm gives one.
    const int n = int(AppUnit.ToMM(1.0f));
    const char* format = n >= 1000  ? " %-6.4f, %-6.4f"
                         : n >= 100 ? " %-6.3f, %-6.3f"
                         : n >= 1   ? " %-6.2f, %-6.2f"
                                    : " %-6.1f, %-6.1f";
    char text[128];
    std::snprintf(text, sizeof text, format, AppUnit.FromMM(x), AppUnit.FromMM(y));
    return text;
}

} // namespace

void COleSheetFrame::FitStatusPane(int index, LPCSTR text) {
    // Panes only widen, never shrink, so each keeps the width of the longest text it has been
    // fitted to.
    if (statusBar.m_hWnd == nullptr || index < 0 || index >= statusBar.GetCount()) return;
    UINT id = 0, style = 0;
    int width = 0;
    statusBar.GetPaneInfo(index, id, style, width);
    const int needed = SdStatusPaneWidth(text, style);
    if (needed > width) statusBar.SetPaneInfo(index, id, style, needed);
}

void COleSheetFrame::FitPositionPane(const floatBBox& extent) {
    if (!extendedStatusBar || statusBar.GetCount() < 3) return;
    // Each axis at its largest distance from the origin, on the negative side: the view shows
    // as much around the design.
    const auto reach = [](float a, float b) {
        const float m = std::max(std::fabs(a), std::fabs(b));
        return std::isfinite(m) ? -m : 0.0f;
    };
    FitStatusPane(1,
                  PositionText(reach(extent.left, extent.right), reach(extent.bottom, extent.top)));
}

void COleSheetFrame::FitPanesToDesign() {
    if (!extendedStatusBar || statusBar.GetCount() < 3) return;
    // The position pane is fitted only when the active view is a sheet view with a document; the
    // unit pane is fitted in any case.
    auto* view = DYNAMIC_DOWNCAST(COleSheetView, GetActiveView());
    if (COleSheetDoc* doc = view != nullptr ? view->GetSheetDoc() : nullptr) {
        floatBBox extent;
        FitPositionPane(doc->GetExtent(extent));
    }
    FitStatusPane(2, AppUnit.GetName());
}

void COleSheetFrame::ShowPosition(float x, float y) {
    if (!extendedStatusBar || statusBar.m_hWnd == nullptr || statusBar.GetCount() < 3) return;
    const CString text = PositionText(x, y);
    // Panes are fitted before their text is set, so the new text is not cut off.
    FitStatusPane(1, text);
    FitStatusPane(2, AppUnit.GetName());
    statusBar.SetPaneText(1, text);
    statusBar.SetPaneText(2, AppUnit.GetName());
}

void COleSheetFrame::AddDropTarget(CWnd* wnd) {
    if (wnd != nullptr) dropTargets.push_back(wnd);
}

void COleSheetFrame::RemoveDropTarget(CWnd* wnd) {
    // Every copy of the window goes, and so does the current target, so no later leave message
    // reaches a removed window.
    std::erase(dropTargets, wnd);
    if (currentTarget == wnd) currentTarget = nullptr;
}

CWnd* COleSheetFrame::DropTargetUnderCursor() const {
    POINT cursor;
    ::GetCursorPos(&cursor);
    // The reverse scan lets the most recently registered window win where targets overlap.
    for (auto it = dropTargets.rbegin(); it != dropTargets.rend(); ++it) {
        CWnd* wnd = *it;
        if (wnd == nullptr || wnd->m_hWnd == nullptr) continue;
        CRect client;
        wnd->GetClientRect(&client);
        wnd->ClientToScreen(&client);
        if (client.PtInRect(cursor)) return wnd;
    }
    return nullptr;
}

LRESULT COleSheetFrame::OnCtrlDragOver(WPARAM wParam, LPARAM lParam) {
    CWnd* target = DropTargetUnderCursor();
    // Same target: it gets the over message. On a change, the old target gets leave and the new
    // one gets enter, with no over that time. The sender's flags and window handle pass through
    // unchanged.
    if (target == currentTarget) {
        if (target) target->SendMessage(WM_CTRLDRAGOVER, wParam, lParam);
        return 0;
    }
    if (currentTarget) currentTarget->SendMessage(WM_CTRLDRAGLEAVE, wParam, lParam);
    if (target) target->SendMessage(WM_CTRLDRAGENTER, wParam, lParam);
    currentTarget = target;
    return 0;
}

LRESULT COleSheetFrame::OnCtrlDrop(WPARAM wParam, LPARAM lParam) {
    // Only the target under the cursor gets the drop, not every window that overlaps it.
    CWnd* target = DropTargetUnderCursor();
    CWnd* previous = currentTarget;
    // Cleared first, so the next drag begins with an enter message.
    currentTarget = nullptr;
    if (previous != nullptr && previous != target)
        previous->SendMessage(WM_CTRLDRAGLEAVE, wParam, lParam);
    if (target != nullptr) target->SendMessage(WM_CTRLDROP, wParam, lParam);
    return 0;
}

void COleSheetFrame::OnUnitCommand(UINT nID) {
    SetUnit(UnitOfCommand(nID));
}

void COleSheetFrame::OnUpdateUnit(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(int(AppUnit.unit) == UnitOfCommand(pCmdUI->m_nID));
}

BOOL COleSheetFrame::OnVerticalRulerCheck(UINT nID) {
    const BOOL handled = OnBarCheck(nID);
    // Ruler ticks are placed through the active view's screen position, which moves when the left
    // ruler is shown or hidden.
    if (horizontalRuler.m_hWnd) horizontalRuler.Invalidate(TRUE);
    return handled;
}

void COleSheetFrame::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
    if (bPreview) {
        // The framework hides the bars first and keeps which were shown (rulers among them),
        // so that the bars' state saved during the preview is the one before it.
        CFrameWnd::OnSetPreviewMode(bPreview, pState);
        // Bit 1 records the horizontal ruler and bit 2 the vertical. On leaving preview, the
        // rulers are shown again before the base restores the other bars.
        rulersBeforePreview = BYTE((horizontalRuler.m_hWnd && horizontalRuler.IsVisible() ? 1 : 0) |
                                   (verticalRuler.m_hWnd && verticalRuler.IsVisible() ? 2 : 0));
        if (horizontalRuler.m_hWnd) ShowControlBar(&horizontalRuler, FALSE, FALSE);
        if (verticalRuler.m_hWnd) ShowControlBar(&verticalRuler, FALSE, FALSE);
    } else {
        if (rulersBeforePreview & 1) ShowControlBar(&horizontalRuler, TRUE, FALSE);
        if (rulersBeforePreview & 2) ShowControlBar(&verticalRuler, TRUE, FALSE);
        CFrameWnd::OnSetPreviewMode(bPreview, pState);
    }
}

// ---- busy prompts ----

void COleSheetFrame::StartBusyIndicator() {
    StartStatusBarBusy(*this);
}

void COleSheetFrame::ShowBusyPrompt() {
    ShowStatusBarPrompt(*this, IDS_BUSY_CANCELLED);
}

void COleSheetFrame::StepBusyIndicator() {
    StepStatusBarBusy(*this);
}

void COleSheetFrame::EndBusyIndicator() {
    // Ending only shows the done prompt, through the same call as ShowBusyPrompt and
    // SetStatusPrompt.
    ShowStatusBarPrompt(*this, IDS_BUSY_DONE);
}
