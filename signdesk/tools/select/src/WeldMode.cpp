/*
 * Combines the clicked object with the selection by one of three kinds of weld, chosen from the
 * tool's toolbar commands. Activate loads that toolbar, shows the prompt for the current kind and
 * turns on the XOR outline of the selected objects. Mouse moves switch the cursor over pickable
 * objects. A left press builds a Weld from the tool options and the default object settings, runs
 * it so that Escape can abort, and reports the outcome in the status bar. The kind commands set
 * kind, which the prompt and done messages read; the keep toggles live in the shared tool options.
 */
#include "select/WeldMode.h"

#include <app/ToolOptions.h>
#include <cmath>

#include <app/AppIds.h>
#include <app/AppSettings.h>

#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/CSign.h>
#include <model/Weld.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <support/BusyIndicator.h>
#include <support/CEscapeAbortHandler.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "select/Picking.h"

IMPLEMENT_DYNCREATE(WeldMode, ToolMode)

BEGIN_MESSAGE_MAP(WeldMode, ToolMode)
ON_COMMAND_RANGE(WeldIds::Weld, WeldIds::Subtract, OnKind)
ON_UPDATE_COMMAND_UI_RANGE(WeldIds::Weld, WeldIds::Subtract, OnUpdateKind)
ON_COMMAND(WeldIds::KeepSources, OnKeepSources)
ON_UPDATE_COMMAND_UI(WeldIds::KeepSources, OnUpdateKeepSources)
ON_COMMAND(WeldIds::KeepTarget, OnKeepTarget)
ON_UPDATE_COMMAND_UI(WeldIds::KeepTarget, OnUpdateKeepTarget)
END_MESSAGE_MAP()

float WeldMode::PickTolerance() const {
    // Converts the sheet's mouse sensitivity, measured in client units, into world units by
    // dividing by the matrix scale (the length of its first row). For example, a sensitivity of 4
    // at 2 client units per world unit gives 2; a degenerate matrix gives 0.
    floatTMatrix m;
    view->GetWorldToClientMatrix(m);
    const double scale = std::hypot(double(m.m11), double(m.m12));
    return scale > 0 ? float(view->Sheet().UsableMouseSens() / scale) : 0.0f;
}

void WeldMode::Status(UINT id) {
    if (!view) return;
    // As text: the frame keeps a tool's text until the tool says another.
    CString text;
    text.LoadString(id);
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

UINT WeldMode::PromptId() const {
    // Kind 2 is intersect and kind 3 is subtract; any other value, including 1, is weld.
    switch (kind) {
    case 2:
        return IDS_PROMPT_INTERSECT;
    case 3:
        return IDS_PROMPT_SUBTRACT;
    default:
        return IDS_PROMPT_WELD;
    }
}

UINT WeldMode::DoneId() const {
    switch (kind) {
    case 2:
        return WeldIds::Intersected;
    case 3:
        return WeldIds::Subtracted;
    default:
        return WeldIds::Welded;
    }
}

void WeldMode::Activate() {
    if (auto* signView = dynamic_cast<CSignView*>(view))
        signView->LoadModeToolBar(WeldIds::ToolBar);
    Status(PromptId());
    feedback.Show();
}

void WeldMode::Deactivate(COleOperatingMode*) {
    feedback.Hide();
}

void WeldMode::DrawXorFeedback(CDC* target, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    CPen pen(PS_SOLID, 2, DocSettings().SelectionColor);
    CGdiSelection penSelection(target, &pen);
    // Under R2_XORPEN, a second identical pass of the same outlines erases them.
    const int oldRop = target->SetROP2(R2_XORPEN);
    CSign& sheet = doc->m_sheet;
    for (int i = 0; i < sheet.GetSize(); ++i)
        if (sheet.GetObj(i)->m_bSelected) sheet.GetObj(i)->PaintOutline(target, m, 0);
    // Restores the previous raster operation so that later drawing on target is plain.
    target->SetROP2(oldRop);
}

void WeldMode::OnMouseMove(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSignObj* hit = PickObject(doc->m_sheet, p, PickTolerance(), DocSettings().Detail);
    // Kept by the view, so that its next WM_SETCURSOR shows the same.
    view->cursor = ::LoadCursorA(nullptr, hit ? IDC_CROSS : IDC_ARROW);
    ::SetCursor(view->cursor);
}

BOOL WeldMode::OnLButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (!doc) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    CSign& sheet = doc->m_sheet;
    CSignObj* clicked = PickObject(sheet, p, PickTolerance(), DocSettings().Detail);
    // A press on empty ground changes nothing, not even the status text.
    if (!clicked) return TRUE;

    Weld weld(sheet, int(kind));
    weld.m_bKeepSources = Options().Weld.KeepSources;
    weld.m_bKeepTarget = Options().Weld.KeepTarget;
    // The weld records its undo step on the document.
    weld.m_pUndo = doc;
    const AppSettings& settings = Settings();
    weld.m_defaults.fillColor = settings.GetDefaultFillColor();
    // The default layer is narrowed to signed char to fit the weld's defaults.
    weld.m_defaults.layer = static_cast<signed char>(settings.GetDefaultLayer(0));
    weld.m_defaults.outlineColor = settings.GetDefaultOutlineColor();
    weld.m_defaults.outlineWidth = settings.GetDefaultWidth();

    Weld::Outcome outcome;
    {
        // The feedback goes while the design may change under it.
        feedback.Hide();
        // The wait cursor and the Escape handler end with this block, so the outcome is reported
        // after the normal cursor and handler return.
        CWaitCursor wait;
        StartBusyIndicator();
        CEscapeAbortHandler escape; // Escape aborts; the previous handler comes back after
        weld.m_pHandler = &escape;
        outcome = weld.Click(clicked);
    }
    switch (outcome) {
    case Weld::Done:
        // Only a completed weld changes the design, so only then are the bounds recalculated and
        // all views redrawn.
        doc->RecalcBounds();
        doc->UpdateAllViews(nullptr);
        Status(DoneId());
        break;
    case Weld::Refused:
        Status(WeldIds::NeedsOthers);
        MessageBeep(0);
        break;
    case Weld::Failed:
        Status(WeldIds::Failed);
        MessageBeep(0);
        break;
    case Weld::Aborted:
        Status(WeldIds::Cancelled);
        break;
    // A missed click keeps the current status text and makes no beep.
    case Weld::Missed:
        break;
    }
    // Feedback comes back after every outcome and is drawn against whatever is selected now.
    feedback.Show();
    return TRUE;
}

void WeldMode::OnKind(UINT id) {
    // The first command of the range gives kind 1, and the rest follow in order; OnUpdateKind
    // checks a button against the same mapping.
    kind = id - WeldIds::Weld + 1;
    Status(PromptId());
}

void WeldMode::OnUpdateKind(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(kind == pCmdUI->m_nID - WeldIds::Weld + 1);
}

void WeldMode::OnKeepSources() {
    // Any nonzero value toggles to 0, so the option stays 0 or 1; the next click reads it.
    Options().Weld.KeepSources = Options().Weld.KeepSources ? 0 : 1;
}

void WeldMode::OnUpdateKeepSources(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Weld.KeepSources);
}

void WeldMode::OnKeepTarget() {
    Options().Weld.KeepTarget = Options().Weld.KeepTarget ? 0 : 1;
}

void WeldMode::OnUpdateKeepTarget(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Weld.KeepTarget);
}
