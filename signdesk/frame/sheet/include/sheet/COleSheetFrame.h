#pragma once
// The framework main frame under the application's: the framework tool bar, the status bar
// with the mouse position and the unit, the two rulers, the current unit and its menu, the
// routing of control drags to the drop target under the cursor, the window placement and
// the out-of-memory question. It is the busy indicator and the status-bar frame of the
// shell's prompts and progress bars.

#include <vector>

#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>

#include "sheet/COleRuler.h"
#include "support/BusyIndicator.h"
#include "support/CStatusBarProgress.h"

class CMenu;
class floatBBox;

class COleSheetFrame : public CFrameWnd, public BusyIndicator, public StatusBarFrame {
    DECLARE_DYNCREATE(COleSheetFrame)
public:
    COleSheetFrame() = default;
    ~COleSheetFrame() override;

    // Loads the tool bar's images and buttons (2005, or 2006 with a large tool bar).
    virtual BOOL CreateFrameToolBar();
    // Six panes (message, position, unit, CAPS, NUM, SCRL), or four without the extended bar.
    void SetupStatusBar() override;
    virtual BOOL HasLargeToolBar() { return FALSE; }
    // Menu 2000 whose first submenu lists the units ("Units.cfg" ones when loaded), the
    // current one checked.
    virtual BOOL BuildUnitsMenu(CMenu* out);
    // After a mode became current (and its Activate ran).
    virtual void OnModeChanged() {}
    // The status text the current mode set (pane 0) is forgotten: the next mode says its own.
    void ClearModeText();
    // Pane 0 shows the mode's text again, or the idle prompt when the mode set none.
    void ShowModeText();
    // Which modifier keys the current drag honours ("Sh", "Ct", "Sh+Ct", "Alt"); the others
    // are cleared. The base keeps them; the application's frame shows them in its status bar.
    virtual void ShowKeyHints(BOOL shift, BOOL ctrl, BOOL shiftCtrl, BOOL alt);

    BOOL CreateRulers();
    // Docks bar right of leftOf, on the side of bar's own alignment.
    void DockBarLeftOf(CControlBar* bar, CControlBar* leftOf);
    void SetStatusPrompt(UINT stringId);
    CFont* GetBarFont();
    // The rulers' figures: the bar font's face, one size in every locale.
    CFont* GetRulerFont();
    void SetUnit(int unit);
    // Only with the extended status bar.
    void ShowPosition(float x, float y);
    // Widens a status-bar pane that is too narrow to show the text whole.
    void FitStatusPane(int index, LPCSTR text);
    // The position pane as wide as the widest position over the extent in the current unit
    // (the view tells its extent whenever it changes), so that it keeps its width over the
    // design.
    void FitPositionPane(const floatBBox& extent);
    void AddDropTarget(CWnd* wnd);
    void RemoveDropTarget(CWnd* wnd);
    void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;

    // ---- BusyIndicator ----
    void StartBusyIndicator() override;
    void ShowBusyPrompt() override;
    void StepBusyIndicator() override;
    void EndBusyIndicator() override;
    // ---- StatusBarFrame ----
    CStatusBar* GetStatusBar() override { return &statusBar; }
    BOOL GetExtendedStatusBar() const override { return extendedStatusBar; }
    void SetExtendedStatusBar(BOOL extended) override { extendedStatusBar = extended; }

    struct KeyHintsShown {
        BOOL shift = 0;
        BOOL ctrl = 0;
        BOOL shiftCtrl = 0;
        BOOL alt = 0;
    } keyHints; // the last shown

    // What the current mode last said in pane 0: a text a mode sets stays until its state ends,
    // so the idle prompt (a tool bar button's prompt going) shows it again.
    CString modeText;
    // Whether the window was last seen maximised (its placement is written when that changes).
    bool wasMaximised = false;
    BOOL extendedStatusBar = TRUE;
    UINT activeState = 0;
    BYTE rulersBeforePreview = 0;
    std::vector<CWnd*> dropTargets;
    CWnd* currentTarget = nullptr;
    CFont barFont;
    CFont rulerFont;
    CToolBar toolBar;
    CStatusBar statusBar;
    COleRuler verticalRuler;
    COleRuler horizontalRuler;

protected:
    int OnCreate(CREATESTRUCT* lpCreateStruct);
    void OnDestroy();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    LRESULT OnAllocFailure(WPARAM wParam, LPARAM lParam);
    // wParam: key flags; lParam: the source's window handle. The application's frame may
    // change the source before it calls these.
    LRESULT OnCtrlDragOver(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtrlDrop(WPARAM wParam, LPARAM lParam);
    LRESULT OnModeMessageString(WPARAM wParam, LPARAM lParam);
    // A menu item pointed at shows its prompt; the menu closed, the mode's text comes back.
    LRESULT OnMenuSelectMessage(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    void OnUnitCommand(UINT nID);
    void OnUpdateUnit(CCmdUI* pCmdUI);
    BOOL OnVerticalRulerCheck(UINT nID);
    // The position pane fits the active view's design, the unit pane the unit's name.
    void FitPanesToDesign();
    // The registered window under the cursor, the last registered first; null when none.
    CWnd* DropTargetUnderCursor() const;
    DECLARE_MESSAGE_MAP()
};
