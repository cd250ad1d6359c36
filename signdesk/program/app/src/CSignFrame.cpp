/*
 * Main frame of the sign designer: it builds the tool bars, status bar and palette bar, and routes
 * frame commands, timers, dropped files and colour drags. OnCreateClient takes the settings and
 * palette from the creating template before OnCreate builds the bars, so the bars, the flat look
 * and the auto-save timer all read those settings. OnCreate installs documentLink as
 * CSignDoc::Frame and binds the palette to the palette bar's colours, and OnDestroy undoes both.
 * Colour drags from the colour editor or from a source that is no window are rewritten so they
 * appear to come from the palette bar.
 */
#include "app/CSignFrame.h"

#include "app/CAboutDlg.h"
#include "app/CSplashWnd.h"
#include "app/ModePrompts.h"
#include "app/ModeToolBar.h"

#include <doc/CColourEditor.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CCreateContext.h>
#include <mfc/CStatusBar.h>
#include <mfc/CView.h>
#include <mfc/CWinApp.h>
#include <mfc/CWinThread.h>
#include <mfc/FrameworkIds.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <support/ColorDragSource.h>
#include <support/PrivateMessages.h>
#include <support/TextFieldKeys.h>
#include <win32/shellapi.h>

#include <string>

#include "app/AppIds.h"
#include "app/AppSettings.h"
#include "app/CSignDocTemplate.h"

namespace {
// The flat tool-bar style of the common controls.
constexpr DWORD kFlatStyle = 0x0800;

// What the key-hint panes 3 to 6 show for the keys a drag honours.
const char* KeyHintText(int pane) {
    // Indexed by pane minus 3: pane 3 holds the Shift hint, 4 Ctrl, 5 Alt and 6 Shift+Ctrl,
    // matching the order ShowKeyHints fills them; any other pane gets an empty string.
    static const char* const hints[] = {"Sh", "Ct", "Alt", "Sh+Ct"};
    return pane >= 3 && pane <= 6 ? hints[pane - 3] : "";
}
} // namespace

IMPLEMENT_DYNCREATE(CSignFrame, COleSheetFrame)

BEGIN_MESSAGE_MAP(CSignFrame, COleSheetFrame)
ON_COMMAND_EX(ID_VIEW_PALETTE_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_PALETTE_BAR, OnUpdateControlBarMenu)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_DROPFILES()
ON_COMMAND(ID_SHOW_NOTICE, OnShowNotice)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_COMMAND(ID_FLAT_LOOK, OnToggleFlatLook)
ON_UPDATE_COMMAND_UI(ID_FLAT_LOOK, OnUpdateFlatLook)
ON_COMMAND(ID_REDRAW_ALL, OnRedrawAll)
ON_COMMAND(ID_REDRAW_ALL_2, OnRedrawAll)
ON_UPDATE_COMMAND_UI(ID_REDRAW_ALL, OnUpdateRedrawAll)
ON_COMMAND_EX(ID_VIEW_TOOL_OPTIONS, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOL_OPTIONS, OnUpdateControlBarMenu)
ON_MESSAGE(WM_CTRLDRAGOVER, OnCtrlDragOver)
ON_MESSAGE(WM_CTRLDROP, OnCtrlDrop)
ON_COMMAND_EX(ID_VIEW_SIGN_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_SIGN_TOOLBAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CSignFrame::~CSignFrame() = default;

BOOL CSignFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The palette bar sees every command first: start-up posts it the default palette.
    if (paletteBar.m_hWnd != nullptr && paletteBar.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return COleSheetFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CSignFrame::PreTranslateMessage(MSG* pMsg) {
    // A field's editing keys are the field's, not the design's shortcuts. A disabled frame
    // (a modal dialog over it) still drops what was typed for its windows.
    if (::IsWindowEnabled(m_hWnd) && IsTextFieldKey(*pMsg)) return FALSE;
    return COleSheetFrame::PreTranslateMessage(pMsg);
}

BOOL CSignFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // Clearing WS_VISIBLE creates the frame hidden, whatever style the caller asked for.
    cs.style &= ~WS_VISIBLE;
    return COleSheetFrame::PreCreateWindow(cs);
}

void CSignFrame::SetupStatusBar() {
    // Seven panes: 0 takes the message text (see ShowStatusText), and 3 to 6 take the key hints.
    static const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR,
                                 ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    statusBar.SetIndicators(panes, 7);
    statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 80);
    statusBar.SetPaneInfo(2, ID_SEPARATOR, SBPS_NOBORDERS, 35);
    statusBar.SetPaneInfo(3, ID_SEPARATOR, SBPS_NORMAL, 15);
    statusBar.SetPaneInfo(4, ID_SEPARATOR, SBPS_NORMAL, 15);
    statusBar.SetPaneInfo(5, ID_SEPARATOR, SBPS_NORMAL, 15);
    statusBar.SetPaneInfo(6, ID_SEPARATOR, SBPS_NORMAL, 30);
    // Each pane as wide as what it shows.
    for (int pane = 3; pane <= 6; ++pane)
        FitStatusPane(pane, KeyHintText(pane));
    FitPanesToDesign();
}

BOOL CSignFrame::OnCreateClient(CREATESTRUCT* lpcs, CCreateContext* pContext) {
    // The settings of the template that makes the frame, before its bars and views.
    CDocTemplate* maker = pContext != nullptr ? pContext->m_pNewDocTemplate : nullptr;
    auto* owner = dynamic_cast<CSignDocTemplate*>(maker);
    if (owner != nullptr) {
        settings = &owner->Settings();
        palette = &owner->Palette();
    }
    paletteBar.UseSettings(*settings);
    return COleSheetFrame::OnCreateClient(lpcs, pContext);
}

int CSignFrame::OnCreate(CREATESTRUCT* lpCreateStruct) {
    // The base frame must exist first; each failing bar creation below returns -1, which aborts
    // the frame's creation.
    if (COleSheetFrame::OnCreate(lpCreateStruct) == -1) return -1;
    const DWORD top = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    const DWORD left = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_TOOLTIPS;
    if (!mainToolBar.Create(this, top, AFX_IDW_TOOLBAR) || !mainToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!toolOptionsBar.Create(this, top | CBRS_TOOLTIPS, ID_VIEW_TOOL_OPTIONS)) return -1;
    if (!signToolBar.Create(this, left, ID_VIEW_SIGN_TOOLBAR) ||
        !signToolBar.LoadToolBar(IDR_SIGN_TOOLBAR))
        return -1;
    if (!toolBar.Create(this, left, ID_VIEW_SHEET_TOOLBAR) || !CreateFrameToolBar()) return -1;
    if (!statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                          AFX_IDW_STATUS_BAR))
        return -1;
    // The panes can only be set once the status bar window exists.
    SetupStatusBar();
    if (!paletteBar.Create(this, IDD_PALETTE_BAR,
                           CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_TOOLTIPS | CBRS_FLYBY |
                               CBRS_SIZE_FIXED,
                           ID_VIEW_PALETTE_BAR))
        return -1;
    AddDropTarget(&paletteBar);

    // Enables docking on the given sides, adds the extra styles to the bar's current ones, and
    // sets the bar's window text from a string resource, which is the caption the bar shows when
    // floating.
    auto titled = [](CControlBar& bar, DWORD dock, DWORD extra, UINT title) {
        bar.EnableDocking(dock);
        bar.SetBarStyle(bar.GetBarStyle() | extra);
        CString text;
        text.LoadString(title);
        bar.SetWindowText(text);
    };
    titled(mainToolBar, CBRS_ALIGN_ANY, CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
           IDS_MAIN_TOOLBAR);
    titled(signToolBar, CBRS_ALIGN_ANY, CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
           IDS_SIGN_TOOLBAR);
    // The tool-options bar may dock only at the top or bottom and, unlike the other bars, is not
    // given CBRS_SIZE_DYNAMIC.
    titled(toolOptionsBar, CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM, CBRS_TOOLTIPS | CBRS_FLYBY,
           IDS_TOOL_OPTIONS_BAR);
    titled(toolBar, CBRS_ALIGN_ANY, CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
           IDS_SHEET_TOOLBAR);
    // Frame docking must be enabled before any DockControlBar call. The main toolbar docks first
    // so that the sheet toolbar can be placed to its left.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&mainToolBar);
    DockBarLeftOf(&toolBar, &mainToolBar);
    DockControlBar(&toolOptionsBar, AFX_IDW_DOCKBAR_TOP);
    DockControlBar(&signToolBar, AFX_IDW_DOCKBAR_LEFT);

    SetFlatLook(settings->FlatLook);
    if (!CreateRulers()) return -1;
    // The saved positions from the "General" section override the default docking above, so this
    // call must come after every bar has been created and docked.
    LoadBarState("General");
    // -1 keeps the stored auto-save interval and starts the timer from it.
    SetAutoSaveTimer(-1);
    // Documents reach the frame through this static link; OnDestroy clears it only if it still
    // points here.
    CSignDoc::Frame = &documentLink;
    // The designs store the palette bar's colours and give theirs to it.
    if (palette != nullptr)
        palette->Bind([this] { return paletteBar.colors; },
                      [this](const std::vector<COLORREF>& c) { paletteBar.SetColors(c); });
    // The splash appears last, over a frame whose bars are already built.
    ShowSplash(this);
    return 0;
}

void CSignFrame::OnDestroy() {
    // The link is left alone if another frame has replaced it.
    if (CSignDoc::Frame == &documentLink) CSignDoc::Frame = nullptr;
    // Unbinding stops the palette from calling the lambdas that capture this frame once the frame
    // is gone.
    if (palette != nullptr) palette->Bind(nullptr, nullptr);
    COleSheetFrame::OnDestroy();
    KillTimer(kAutoSaveTimer);
    autoSaveTimer = 0;
}

// Restarts the auto-save timer. A minutes value of 0 or more is also stored as the new interval,
// while -1 only reuses the stored one. A stored interval of 0 or less leaves no timer and returns
// 0. Otherwise the interval is turned into milliseconds (5 minutes gives 300000 ms) and the
// timer's ID is returned.
UINT_PTR CSignFrame::SetAutoSaveTimer(int minutes) {
    if (autoSaveTimer != 0) {
        KillTimer(autoSaveTimer);
        autoSaveTimer = 0;
    }
    if (minutes >= 0) settings->Doc.AutoSave = minutes;
    if (settings->Doc.AutoSave <= 0) return 0;
    autoSaveTimer = SetTimer(kAutoSaveTimer, UINT(settings->Doc.AutoSave) * 60000u);
    return autoSaveTimer;
}

void CSignFrame::OnTimer(UINT_PTR nIDEvent) {
    // While printing, the timer is only restarted, which puts the save off by one full interval;
    // while an auto-save is busy, the tick is skipped. Otherwise the save is posted, so it runs
    // after this message is handled.
    if (nIDEvent == kAutoSaveTimer && settings->Doc.AutoSave >= 1) {
        if (printing != 0)
            SetAutoSaveTimer(-1);
        else if (autoSaveBusy == 0)
            PostMessage(WM_COMMAND, ID_AUTOSAVE);
    }
    // Every timer message, this frame's or not, also goes to the default handling.
    Default();
}

void CSignFrame::OnDropFiles(HGLOBAL hDropInfo) {
    // The window the files were dropped on comes to the front before they are read.
    ::SetActiveWindow(m_hWnd);
    // Asking with index 0xFFFFFFFF returns the number of dropped files.
    const UINT count = ::DragQueryFileA(hDropInfo, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The whole path, however long.
        std::string path(::DragQueryFileA(hDropInfo, i, nullptr, 0) + 1, '\0');
        ::DragQueryFileA(hDropInfo, i, path.data(), UINT(path.size()));
        // The length query leaves out the terminator, so the buffer got one extra char for it. For
        // a 10-character path the buffer is 11 long, and the resize cuts it back to 10.
        path.resize(path.size() - 1);
        // A file that the active document cannot import only beeps; the rest of the drop goes on.
        if (!ImportDroppedFile(path.c_str())) ::MessageBeep(0);
    }
    ::DragFinish(hDropInfo);
}

BOOL CSignFrame::ImportDroppedFile(LPCSTR path) {
    // Fails when there is no active document or it is not a sign document.
    auto* doc = dynamic_cast<CSignDoc*>(GetActiveDocument());
    return doc != nullptr && doc->ImportFile(path) ? TRUE : FALSE;
}

void CSignFrame::SetFlatLook(BOOL flag) {
    // Bars that have no window yet are skipped.
    for (CToolBar* bar : {&mainToolBar, &toolBar, &signToolBar, &toolOptionsBar}) {
        if (bar->m_hWnd == nullptr) continue;
        // Only the flat style bit is added or removed; the bar's other styles are kept.
        bar->ModifyStyle(flag ? 0 : kFlatStyle, flag ? kFlatStyle : 0);
        bar->Invalidate();
    }
}

void CSignFrame::OnToggleFlatLook() {
    // The choice is kept in the shared settings, which OnCreate reads when a frame is built.
    settings->FlatLook = !settings->FlatLook;
    SetFlatLook(settings->FlatLook);
}

void CSignFrame::OnUpdateFlatLook(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(settings->FlatLook ? 1 : 0);
}

void CSignFrame::OnShowNotice() {
    CAboutDlg about(this);
    about.DoModal();
}

void CSignFrame::OnRedrawAll() {
    Invalidate();
    if (paletteBar.m_hWnd != nullptr) paletteBar.Invalidate();
    if (CView* view = GetActiveView()) view->Invalidate();
}

void CSignFrame::OnUpdateRedrawAll(CCmdUI* pCmdUI) {
    // The command never shows as checked.
    pCmdUI->SetCheck(0);
}

void CSignFrame::ShowKeyHints(BOOL shift, BOOL ctrl, BOOL shiftCtrl, BOOL alt) {
    // The base class is told first; the panes are set only once the status bar exists.
    COleSheetFrame::ShowKeyHints(shift, ctrl, shiftCtrl, alt);
    if (statusBar.m_hWnd == nullptr) return;
    // A pane whose text changes is drawn again, here and now.
    statusBar.SetPaneText(3, shift ? KeyHintText(3) : "");
    statusBar.SetPaneText(4, ctrl ? KeyHintText(4) : "");
    statusBar.SetPaneText(5, alt ? KeyHintText(5) : "");
    statusBar.SetPaneText(6, shiftCtrl ? KeyHintText(6) : "");
    // UpdateWindow paints at once instead of waiting, so the hints keep up with keys pressed
    // during a drag.
    statusBar.UpdateWindow();
}

void CSignFrame::RecalcModeToolBar() {
    ::RecalcModeToolBar(&toolOptionsBar);
}

void CSignFrame::ShowStatusText(LPCSTR text) {
    if (statusBar.m_hWnd == nullptr) return;
    // A null text puts back the current mode's text instead of showing a message.
    if (text == nullptr)
        ShowModeText();
    else
        statusBar.SetPaneText(0, text);
    statusBar.UpdateWindow();
}

void CSignFrame::OnModeChanged() {
    CView* view = GetActiveView();
    auto* sheetView = dynamic_cast<COleSheetView*>(view);
    // Nothing happens without an active sheet view that has a mode.
    if (sheetView == nullptr || sheetView->mode == nullptr) return;
    const ModePrompt prompt = ModePromptFor(sheetView->mode);
    // A mode with no prompt shows nothing. A prompt not marked first shows only while modeText is
    // empty, so it does not overwrite text that is already there.
    if (prompt.stringId == 0 || (!prompt.first && !modeText.IsEmpty())) return;
    CString text;
    if (text.LoadString(prompt.stringId)) SetMessageText(text);
}

CString CSignFrame::GetCommandString(UINT nID) const {
    auto* sheetView = dynamic_cast<COleSheetView*>(GetActiveView());
    // The mode can supply its own text for some commands. A result of 0, or a string that fails to
    // load, falls back to the base frame's text.
    const UINT own = sheetView != nullptr ? ModeCommandStringFor(sheetView->mode, nID) : 0;
    CString text;
    if (own != 0 && text.LoadString(own)) return text;
    return COleSheetFrame::GetCommandString(nID);
}

// Gives documents the palette bar's selected colour. When no valid entry is selected, for example
// index -1 or one past the end, it gives the settings' default fill colour instead.
COLORREF CSignFrame::DocumentLink::GetPaletteColor() {
    const CPaletteBar& bar = frame.paletteBar;
    if (bar.selectedIndex >= 0 && bar.selectedIndex < int(bar.colors.size()))
        return bar.colors[std::size_t(bar.selectedIndex)];
    return frame.settings->DefaultFillColor;
}

void CSignFrame::DocumentLink::PostFrameCommand(UINT nID) {
    // The command is posted, so it runs after the caller returns; it is dropped when the frame has
    // no window.
    if (frame.m_hWnd != nullptr) frame.PostMessage(WM_COMMAND, nID);
}

namespace {
// The palette bar stands in for its colour editor, carrying the editor's colour.
LPARAM editorAsBar(CPaletteBar& bar, LPARAM source) {
    CColourEditor* editor = bar.GetColourEditor();
    // Any other source, or a missing editor window, passes through unchanged.
    if (editor == nullptr || editor->m_hWnd == nullptr ||
        reinterpret_cast<HWND>(source) != editor->m_hWnd)
        return source;
    bar.draggedColor = editor->GetColor();
    return reinterpret_cast<LPARAM>(bar.m_hWnd);
}

// A source that is no window (a tool dragging a colour) hands its colour over the same way.
LPARAM colorSourceAsBar(CPaletteBar& bar, LPARAM source) {
    const ColorDragSource* colorSource = ColorDragSource::FromParam(source);
    // A null result from FromParam, or a palette bar with no window, leaves the source unchanged.
    if (colorSource == nullptr || bar.m_hWnd == nullptr) return source;
    bar.draggedColor = colorSource->color;
    return reinterpret_cast<LPARAM>(bar.m_hWnd);
}
} // namespace

LRESULT CSignFrame::OnCtrlDragOver(WPARAM wParam, LPARAM lParam) {
    // The editor check runs first. Its result, either the bar's handle or the untouched source, is
    // then tried as a colour source.
    lParam = colorSourceAsBar(paletteBar, editorAsBar(paletteBar, lParam));
    // colorDrag marks a drag in progress until OnCtrlDrop clears it.
    colorDrag = 1;
    // Over no drop target, the cursor is reset to the arrow.
    if (DropTargetUnderCursor() == nullptr) ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return COleSheetFrame::OnCtrlDragOver(wParam, lParam);
}

LRESULT CSignFrame::OnCtrlDrop(WPARAM wParam, LPARAM lParam) {
    lParam = colorSourceAsBar(paletteBar, editorAsBar(paletteBar, lParam));
    colorDrag = 0;
    return COleSheetFrame::OnCtrlDrop(wParam, lParam);
}
