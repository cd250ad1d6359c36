/*
 * Runs the shared life of the distortion tools. Entering with a fresh view reads the selection's
 * box, builds the straight 5 x 5 preview grid, lets the tool place its handles and bends the
 * preview through GetTransform. Mouse drags move a handle, rebuild the grid and bend it again
 * while the XOR feedback is hidden, and a double click applies the bend as one recorded step whose
 * id is kept in appliedStep. Apply, Reset and Accept read that id to undo the tool's own step, or
 * to start over when a later step covers it. Activate builds the mode tool bar with the cell-count
 * field.
 */
#include "distort/DistortionMode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <app/ModeToolBar.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CString.h>
#include <mfc/CToolBar.h>
#include <mfc/CWaitCursor.h>
#include <model/CSign.h>
#include <model/CUndoStep.h>
#include <pathkit/NonLinearTrans.h>
#include <pathkit/PathDraw.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/toolbar.h>
#include <win32/user.h>

IMPLEMENT_DYNAMIC(DistortionMode, ToolMode)

BEGIN_MESSAGE_MAP(DistortionMode, ToolMode)
ON_COMMAND(ID_EDIT_UNDO, OnUndoRedo)
ON_COMMAND(ID_EDIT_REDO, OnUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateUndoRedo)
ON_COMMAND(DistortIds::Reset, OnReset)
ON_COMMAND(DistortIds::Accept, OnAccept)
ON_UPDATE_COMMAND_UI(DistortIds::Accept, OnUpdateAccept)
END_MESSAGE_MAP()

namespace {

constexpr int PreviewDivisions = 5;

} // namespace

DistortionMode::DistortionMode() : preview(Path::DefAccuracy) {}

DistortionMode::~DistortionMode() = default;

float DistortionMode::HandleTolerance() const {
    // The sheet's mouse sensitivity divided by the view's scale: a larger scale gives a smaller
    // pick distance in the drawing.
    return float(view->Sheet().UsableMouseSens()) / Scale();
}

BOOL DistortionMode::HasBox() const {
    // The comparisons are strict, so a selection with no width or no height (a single vertical
    // line, say) has no box, and then no grid, handles or apply.
    CSignDoc* doc = Doc();
    return doc != nullptr && doc->m_sheet.m_nSelected != 0 && baseBox.right > baseBox.left &&
           baseBox.top > baseBox.bottom;
}

// ---- the preview

void DistortionMode::BuildPreviewGrid() {
    // Emptied first, so an unusable box leaves an empty path, which BendPreview then skips.
    preview = Path(Path::DefAccuracy);
    if (!HasBox()) return;
    const float x0 = baseBox.left, y0 = baseBox.bottom, x1 = baseBox.right, y1 = baseBox.top;
    const float w = x1 - x0, h = y1 - y0;
    // Six lines each way for five divisions: a box from 0 to 100 wide gives x = 0, 20, 40, 60, 80
    // and 100, each line its own subpath.
    for (int i = 0; i <= PreviewDivisions; ++i) {
        const float x = x0 + i * w / PreviewDivisions;
        preview.Append(PC_MOVETO, x, y0);
        preview.Append(x, y1);
        preview.ClosePath();
    }
    for (int j = 0; j <= PreviewDivisions; ++j) {
        const float y = y0 + j * h / PreviewDivisions;
        preview.Append(PC_MOVETO, x0, y);
        preview.Append(x1, y);
        preview.ClosePath();
    }
    preview.Prepare();
}

void DistortionMode::BendPreview() {
    NonLinearTrans* t = GetTransform();
    // An empty preview, or a tool with no transformation, leaves the grid straight.
    if (t == nullptr || preview.subPaths.Filled() == 0) return;
    // Bends the points in place, so every call follows a fresh BuildPreviewGrid; bending the
    // already bent grid would compound the distortion.
    t->Transform(preview);
    preview.Prepare();
}

void DistortionMode::DrawXorFeedback(CDC* dc, const floatTMatrix& m) {
    // XOR drawing lets the same picture be drawn again to erase it, without repainting the design.
    const int oldRop = dc->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
    CGdiSelection penSelection(dc, &pen);
    // A null brush keeps the closed subpaths and handles from being filled.
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    Paint(dc, m, preview, PP_STROKE);
    DrawHandles(dc, m);
    // The selections are restored in reverse order, then the old raster operation.
    brushSelection.Restore();
    penSelection.Restore();
    dc->SetROP2(oldRop);
}

void DistortionMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    // The repaint drew the design without the preview: its XOR picture is gone.
    feedback.Forget();
    // Without a matrix nothing is drawn and the feedback stays forgotten.
    if (ShowsFeedback() && matrix != nullptr) feedback.ShowIn(dc, *matrix);
}

BOOL DistortionMode::ShowsFeedback() const {
    // The flag is set by HideFeedback and cleared by ShowFeedback, so mouse moves cannot bring the
    // preview back in between.
    return !feedbackSuppressed && view != nullptr && HasBox();
}

void DistortionMode::ShowFeedbackNow() {
    if (ShowsFeedback()) feedback.Show();
}

void DistortionMode::HideFeedback() {
    feedback.Hide();
    feedbackSuppressed = 1;
}

void DistortionMode::ShowFeedback() {
    feedbackSuppressed = 0;
    ShowFeedbackNow();
}

// ---- life

void DistortionMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    // Only a fresh view re-reads the selection; a repeated call keeps the box, the handles and the
    // applied step.
    if (!fresh) return;
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // Refreshed before the box is read, so the box matches the current selection.
    doc->m_sheet.UpdateSelection();
    baseBox = doc->m_sheet.m_bbSelection;
    BuildPreviewGrid();
    // ResetHandles sets the transformation from the handles, so it must run before BendPreview
    // uses it.
    ResetHandles();
    BendPreview();
    // Marks the feedback as not on screen without drawing; Restart has already hidden the old
    // picture before it comes here.
    feedback.Forget();
}

void DistortionMode::Activate() {
    auto* signView = dynamic_cast<CSignView*>(view);
    CToolBar* bar = signView != nullptr ? signView->GetModeToolBar() : nullptr;
    // Back from a temporary tool the bar still holds this tool's buttons and field.
    if (bar != nullptr && bar->m_hWnd != nullptr && stepField.m_hWnd == nullptr) {
        signView->LoadModeToolBar(DistortIds::ToolBar);
        // The four tools, reset and accept, the tool's own button, then the field.
        UINT buttons[9] = {DistortIds::Perspective, DistortIds::Envelope, DistortIds::Sphere,
                           DistortIds::EnvSphere,   ID_SEPARATOR,         DistortIds::Reset,
                           DistortIds::Accept};
        // Seven fixed entries; with the extra button and the closing separator there are at most
        // nine, the size of the array.
        int n = 7;
        if (ExtraButton() != 0) buttons[n++] = ExtraButton();
        // The closing separator sits at 8 with an extra button, at 7 without.
        const int separator = n;
        buttons[n++] = ID_SEPARATOR;
        bar->SetButtons(buttons, n);
        // Index 4 is the separator after the four tool buttons; both separators are widened to 8.
        bar->SetButtonInfo(4, ID_SEPARATOR, TBBS_SEPARATOR, 8);
        bar->SetButtonInfo(separator, ID_SEPARATOR, TBBS_SEPARATOR, 8);
        // The field's places: label, edit and spin, appended as separators.
        const TBBUTTON field[3] = {{20, int(DistortIds::FieldLabel), 0, TBSTYLE_SEP, {}, 0, 0},
                                   {40, int(DistortIds::StepField), 0, TBSTYLE_SEP, {}, 0, 0},
                                   {0, int(DistortIds::FieldSpin), 0, TBSTYLE_SEP, {}, 0, 0}};
        // For separators the first member gives the width: 20 for the label, 40 for the edit and 0
        // for the spin.
        bar->SendMessage(TB_ADDBUTTONS, 3, LPARAM(field));
        // The spin takes no room of its own.
        bar->SetButtonInfo(bar->GetCount() - 1, DistortIds::FieldSpin, TBBS_SEPARATOR, 0);
        // Room for a cell count of two digits beside the spin.
        if (barFields.Add(bar, view,
                          {.index = bar->GetCount() - 3,
                           .edit = &stepField,
                           .id = DistortIds::StepField,
                           .widest = "8888",
                           .allowed = "0123456789",
                           .label = &stepLabel,
                           .labelId = DistortIds::FieldLabel,
                           .labelWidth = 20,
                           .labelBitmap = DistortIds::StepLabelBitmap,
                           .spin = &stepSpin,
                           .spinId = DistortIds::FieldSpin,
                           .commit = [this] { CommitStepField(); }})) {
            // The range and position are set only when the field was added, so there is a spin to
            // take them.
            stepSpin.SetRange(DistortIds::MinRasterStep, DistortIds::MaxRasterStep);
            stepSpin.SetPos(DocSettings().DistortionRasterStep);
        }
        // Writes the stored count into the field; with no field window it does nothing.
        UpdateStepField();
        RecalcModeToolBar(bar);
    }
    ShowFeedbackNow();
}

void DistortionMode::Deactivate(COleOperatingMode*) {
    barFields.Destroy();
    feedback.Hide();
    // Capture is released only when the view holds it, so a drag cut short by a tool change does
    // not leave the mouse captured.
    if (view != nullptr && ::GetCapture() == view->m_hWnd) ::ReleaseCapture();
}

// ---- the field

void DistortionMode::UpdateStepField() {
    if (stepField.m_hWnd == nullptr) return;
    // The field and the spin both show the document's setting, not what was typed.
    SetWindowFloat(&stepField, float(DocSettings().DistortionRasterStep));
    if (stepSpin.m_hWnd != nullptr) stepSpin.SetPos(DocSettings().DistortionRasterStep);
}

void DistortionMode::CommitStepField() {
    if (stepField.m_hWnd == nullptr) return;
    CString text;
    stepField.GetWindowText(text);
    char* end = nullptr;
    // Anything that starts with a number counts: "7x" is read as 7, and trailing text is ignored.
    const double value = std::strtod(text, &end);
    const bool number = end != nullptr && end != static_cast<const char*>(text);
    // A count outside 2..20 would reach the raster distortion as a cell count.
    if (!number || !(value >= DistortIds::MinRasterStep && value < DistortIds::MaxRasterStep + 1)) {
        MessageBeep(0);
    } else {
        DocSettings().DistortionRasterStep = int(value);
    }
    // Always rewritten, so rejected text is replaced by the count that was kept.
    UpdateStepField();
}

// ---- the mouse

void DistortionMode::ShowStatus(UINT id) {
    CString text;
    text.LoadString(id);
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

BOOL DistortionMode::OnLButtonDown(UINT flags, int x, int y) {
    mouseFlags = flags;
    if (view == nullptr) return FALSE;
    view->ClientToWorld(x, y, pressWorld);
    // Handles can only be hit over a usable box; otherwise -1 and no drag.
    draggedHandle = HasBox() ? HitHandle(pressWorld) : -1;
    if (draggedHandle >= 0) {
        // The drag starts from the handle's own point rather than from where the pointer went
        // down.
        GetHandlePoint(draggedHandle, pressWorld);
        view->cursor = ::LoadCursorA(nullptr, IDC_SIZEALL);
        // Capture marks a drag in progress; OnMouseMove and OnLButtonUp test for it.
        view->SetCapture();
    }
    ::SetCursor(view->cursor);
    return draggedHandle >= 0;
}

void DistortionMode::OnMouseMove(UINT flags, int x, int y) {
    mouseFlags = flags;
    if (view == nullptr) return;
    view->ClientToWorld(x, y, currentWorld);
    // A drag needs both the capture and a taken handle.
    if (::GetCapture() == view->m_hWnd && draggedHandle >= 0) {
        if (CSignDoc* doc = Doc())
            doc->SnapPoint(&currentWorld, float(view->Sheet().SnapProximity) / Scale(), 0);
        // Hidden before the change: once the preview is rebuilt, the old XOR picture could no
        // longer be drawn again to erase it.
        feedback.Hide();
        // Only a change rebuilds the straight grid and bends it anew.
        if (DragHandle()) {
            BuildPreviewGrid();
            BendPreview();
        }
        // Shown again even without a change, since it was hidden above.
        ShowFeedbackNow();
    } else if (HasBox()) {
        const BOOL over = HitHandle(currentWorld) >= 0;
        view->cursor = ::LoadCursorA(nullptr, over ? IDC_SIZEALL : IDC_ARROW);
        ShowStatus(over ? DistortIds::StatusHandle : DistortIds::StatusNoHandle);
    }
    ::SetCursor(view->cursor);
}

BOOL DistortionMode::OnLButtonUp(UINT flags, int x, int y) {
    mouseFlags = flags;
    if (view == nullptr) return FALSE;
    view->cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    // A release without capture ends no drag; only the cursor goes back to the arrow.
    if (::GetCapture() != view->m_hWnd) return FALSE;
    // The release point goes through one last move, so the handle ends where the button came up.
    OnMouseMove(flags, x, y);
    ::ReleaseCapture();
    draggedHandle = -1;
    return TRUE;
}

BOOL DistortionMode::OnLButtonDblClk(UINT flags, int, int) {
    mouseFlags = flags;
    // A double click anywhere applies; no handle is tested.
    Apply();
    return TRUE;
}

// ---- applying

BOOL DistortionMode::OwnStepIsNewest() const {
    CSignDoc* doc = Doc();
    // Equal only while no later step has been recorded on top of the tool's own; 0 never matches.
    return doc != nullptr && appliedStep != 0 && doc->GetNewestStepId() == appliedStep;
}

BOOL DistortionMode::TakeBackOwnStep() {
    if (appliedStep == 0) return FALSE;
    if (OwnStepIsNewest()) {
        // Undo restores the objects as they were before the bend, and FALSE lets Apply bend those
        // originals instead of the result.
        Doc()->Undo();
        return FALSE;
    }
    // A later step (a colour dropped, a command) stands on the result: undoing would take
    // that one back instead, and applying again would bend the result a second time.
    Restart();
    return TRUE;
}

void DistortionMode::Restart() {
    // The full leave-and-enter cycle: the fields and feedback go, then the box, grid and handles
    // are taken afresh from the selection and the bar and feedback come back.
    Deactivate(this);
    appliedStep = 0;
    SetView(view, TRUE);
    Activate();
}

void DistortionMode::Apply() {
    CSignDoc* doc = Doc();
    if (doc == nullptr || !HasBox() || GetTransform() == nullptr) return;
    CWaitCursor wait;
    // TRUE means the tool restarted on the bent result, so this double click applies nothing.
    if (TakeBackOwnStep()) return;
    // The undone step is gone; if recording below fails, no stale id remains.
    appliedStep = 0;
    CSign& sheet = doc->m_sheet;
    sheet.UpdateSelection();
    // The undo may have left nothing selected.
    if (sheet.m_nSelected == 0) return;
    // A selection that cannot be distorted as it stands is first turned into editable paths.
    if (!sheet.CanDistortSelection()) sheet.ReplaceSelectionByEditablePaths();
    doc->DistortSelection(GetTransform(), 1);
    // The id is kept only when the step was recorded; otherwise the next apply has nothing to
    // undo.
    if (doc->RecordStep(DistortIds::StepName)) appliedStep = doc->GetNewestStepId();
}

void DistortionMode::OnReset() {
    // A later step covers the tool's own, and undoing would take back that one instead, so the
    // tool starts over on the current selection.
    if (appliedStep != 0 && !OwnStepIsNewest()) {
        Restart();
        return;
    }
    // Hidden before the undo and the rebuild, while the old picture can still be erased.
    feedback.Hide();
    if (appliedStep != 0) {
        Doc()->Undo();
        appliedStep = 0;
        if (CSignDoc* doc = Doc()) {
            doc->m_sheet.UpdateSelection();
            // The box is read again from the restored selection.
            baseBox = doc->m_sheet.m_bbSelection;
        }
    }
    // Straight grid, handles at rest, then the bend they give.
    BuildPreviewGrid();
    ResetHandles();
    BendPreview();
    ShowFeedbackNow();
}

void DistortionMode::OnAccept() {
    // With nothing applied Accept does nothing; otherwise the step stays in the undo list and its
    // result becomes the new starting point.
    if (appliedStep != 0) Restart();
}

void DistortionMode::OnUpdateAccept(CCmdUI* pCmdUI) {
    pCmdUI->Enable(appliedStep != 0);
}

void DistortionMode::OnUpdateUndoRedo(CCmdUI* pCmdUI) {
    // The tool takes undo and redo and disables them, so the undo list cannot move under its
    // recorded step id.
    pCmdUI->Enable(FALSE);
}
