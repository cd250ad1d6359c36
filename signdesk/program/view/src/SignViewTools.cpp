// The sign view's tool commands and display switches.

#include <new>

#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CException.h>
#include <mfc/CWinApp.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/SheetSettings.h>
#include <win32/wingdi.h>

#include "view/AnswerYes.h"
#include "view/CSignView.h"
#include "view/FontEditLayout.h"
#include "view/Services.h"
#include "view/SignViewIds.h"
#include "view/ToolTable.h"

using namespace SignViewIds;

namespace {

// Makes the tool of a command; a maker that fails is reported and gives no tool, so the
// current tool stays as it was.
template <class Make> COleOperatingMode* TryMakeTool(Make&& make) {
    // Only MFC CException pointers and std::bad_alloc are caught. A CException is reported, then
    // freed with Delete; bad_alloc is shown as a memory error through a stack CMemoryException.
    // Any other exception reaches the caller.
    try {
        return make();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    } catch (const std::bad_alloc&) {
        CMemoryException memory;
        memory.ReportError();
    }
    return nullptr;
}

// A missing document counts as having nothing selected, so selection-bound tools stay disabled.
BOOL DocumentHasSelection(CSignDoc* doc) {
    return doc != nullptr && doc->m_sheet.m_nSelected != 0;
}

} // namespace

// Answers 1 without asking anything.
BOOL AnswerYes() {
    return 1;
}

// Built anew for each tool, so it carries the view's document, settings and template options as
// they are when the tool is made.
ToolContext CSignView::ContextForTool() {
    return ToolContext{this, GetSignDoc(), &Settings(), CSignDocTemplate::OptionsOf(GetDocument())};
}

void CSignView::SwitchMode(COleOperatingMode* newMode) {
    // The clean-up sheet lets go of the old tool before the new one starts (and may take it).
    if (newMode != nullptr && cleanupSheet) cleanupSheet->ClearTarget();
    InstallMode(newMode);
}

// If the tool cannot be made the current mode stays. ToolTable gives a no-operation mode while no
// selection tool is registered.
void CSignView::StartSelectMode() {
    if (COleOperatingMode* tool =
            TryMakeTool([&] { return ProgramServices().tools.NewSelectionTool(ContextForTool()); }))
        SwitchMode(tool);
}

// Font editing takes its own path because it may empty the design first. Every id is reported
// handled (TRUE) even when no tool is made. NewToolFor gives null for an unknown, unregistered or
// already current tool, and the current mode then stays.
BOOL CSignView::OnToolCommand(UINT nID) {
    if (nID == FontEditTool) {
        StartFontEditing();
        return TRUE;
    }
    // The measure tool shows a hidden marked box and repaints the whole view; the box stays on
    // even if the tool then fails to start.
    if (nID == MeasureTool && !markedBoxShown) {
        markedBoxShown = 1;
        Invalidate(TRUE);
    }
    // The mode at the time of the command, so the table can tell whether this tool is already
    // current.
    const COleOperatingMode* current = mode;
    if (COleOperatingMode* tool = TryMakeTool(
            [&] { return ProgramServices().tools.NewToolFor(nID, current, ContextForTool()); }))
        SwitchMode(tool);
    return TRUE;
}

void CSignView::OnUpdateToolCommand(CCmdUI* pCmdUI) {
    BOOL enabled = FALSE, checked = FALSE;
    // GetState clears both flags first, so a command the table does not know ends disabled and
    // unchecked.
    ProgramServices().tools.GetState(pCmdUI->m_nID, mode, DocumentHasSelection(GetSignDoc()),
                                     enabled, checked);
    pCmdUI->Enable(enabled);
    pCmdUI->SetCheck(checked ? 1 : 0);
}

void CSignView::StartFontEditing() {
    // Nothing happens while font editing is already the tool, without a document, or with no font
    // editing tool registered.
    if (ProgramServices().tools.IsCurrent(FontEditTool, mode)) return;
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr || !ProgramServices().tools.IsRegistered(FontEditTool)) return;
    const COleOperatingMode* current = mode;
    // A document already in font editing only gets the tool back; its contents stay.
    if (doc->m_bFontEditing) {
        if (COleOperatingMode* tool = TryMakeTool([&] {
                return ProgramServices().tools.NewToolFor(FontEditTool, current, ContextForTool());
            }))
            SwitchMode(tool);
        return;
    }
    // The user may keep or drop unsaved changes first; a refusal leaves the design and the tool as
    // they are.
    if (!doc->SaveModified()) return;
    COleOperatingMode* tool = TryMakeTool([&] {
        return ProgramServices().tools.NewToolFor(FontEditTool, current, ContextForTool());
    });
    // The tool is made before anything is deleted, so a failing maker leaves the design whole.
    if (tool == nullptr) return;
    SwitchMode(tool);
    doc->DeleteContents();
    // The emptied design is the undo list's new baseline (no step: nothing changed yet); the
    // step below holds the switch to font editing and its page.
    doc->RecordStep("Font editing");
    doc->m_bFontEditing = 1;
    // float(N) keeps the width sum in floating point. The page size comes only from the font
    // editing layout constants.
    doc->m_fDocWidth = 2 * FontEditLayout::D + float(FontEditLayout::N) * FontEditLayout::C;
    doc->m_fDocHeight = FontEditLayout::A + FontEditLayout::B;
    Invalidate(TRUE);
    doc->RecordStep("Font editing");
}

// ---- the modeless tool windows ----

void CSignView::OnLayerDialog() {
    // The same command opens and closes the layer dialog. Without a dialog object it does nothing,
    // and its update handler disables it.
    if (!layerDialog) return;
    if (layerDialog->IsOpen())
        layerDialog->Destroy();
    else
        layerDialog->Create(this);
}

void CSignView::OnUpdateLayerDialog(CCmdUI* pCmdUI) {
    pCmdUI->Enable(layerDialog != nullptr);
    pCmdUI->SetCheck(layerDialog && layerDialog->IsOpen() ? 1 : 0);
}

void CSignView::OnCleanupSheet() {
    // Unlike the layer dialog, this command only opens the sheet; an open sheet stays open.
    if (cleanupSheet && !cleanupSheet->IsOpen()) cleanupSheet->Create(this);
}

void CSignView::OnUpdateCleanupSheet(CCmdUI* pCmdUI) {
    pCmdUI->Enable(cleanupSheet != nullptr);
    pCmdUI->SetCheck(cleanupSheet && cleanupSheet->IsOpen() ? 1 : 0);
}

void CSignView::OnBitmapSheet() {
    if (!bitmapSheet) return;
    // A sheet that fails to open is not updated. An open one is updated from the current selection
    // on each command.
    if (!bitmapSheet->IsOpen() && !bitmapSheet->Create(this)) return;
    bitmapSheet->UpdateFromSelection();
}

void CSignView::OnUpdateBitmapSheet(CCmdUI* pCmdUI) {
    pCmdUI->Enable(bitmapSheet != nullptr);
    pCmdUI->SetCheck(bitmapSheet && bitmapSheet->IsOpen() ? 1 : 0);
}

// ---- page colour and output ----

void CSignView::OnPageColor() {
    // Only a CSignFrame holds the palette bar; in any other frame the command does nothing.
    auto* frame = dynamic_cast<CSignFrame*>(GetParentFrame());
    if (frame == nullptr) return;
    // Nothing picked yet: no colour, and the page keeps its own.
    const COLORREF picked = frame->paletteBar.lastPickedColor;
    if (picked == 0xFFFFFFFF) return;
    // The colour goes into the sheet settings at once; no undo step is recorded here.
    Sheet().BGColor = picked;
    Invalidate(TRUE);
}

void CSignView::OnOutputSheet() {
    // Runs only when the print hook is set and OutputAllowed(false) agrees. The main window is
    // passed to the hook as its parent.
    if (ProgramServices().view.runPrintSheet && OutputAllowed(false))
        ProgramServices().view.runPrintSheet(AfxGetMainWnd(), *this);
}

void CSignView::OnOutputSheetPrint() {
    OnOutputSheet();
}

void CSignView::OnUpdatePrint(CCmdUI* pCmdUI) {
    CSignDoc* doc = GetSignDoc();
    // Enabled only with a print hook, a document and at least one object on its sheet.
    pCmdUI->Enable(ProgramServices().view.runPrintSheet && doc != nullptr &&
                   doc->m_sheet.GetSize() > 0);
}

// ---- display switches ----

void CSignView::OnDisplayDither() {
    SmoothBitmapPaint = !SmoothBitmapPaint;
    Invalidate(TRUE);
}

void CSignView::OnUpdateDisplayDither(CCmdUI* pCmdUI) {
    // The screen depth is read on each update; with no screen DC 32 bits are assumed, which
    // disables the switch. Only 8 bits or fewer (bits < 9) enable it, while the check still shows
    // the stored state.
    HDC screen = ::GetDC(nullptr);
    const int bits = screen != nullptr ? ::GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    pCmdUI->Enable(bits < 9);
    pCmdUI->SetCheck(SmoothBitmapPaint ? 1 : 0);
}

void CSignView::OnMarkedBox() {
    markedBoxShown = !markedBoxShown;
    Invalidate(TRUE);
}

void CSignView::OnUpdateMarkedBox(CCmdUI* pCmdUI) {
    // OnToolCommand turns the marked box on for the measure tool, so this switch is disabled while
    // that tool is current.
    pCmdUI->Enable(!ProgramServices().tools.IsCurrent(MeasureTool, mode));
    pCmdUI->SetCheck(markedBoxShown ? 1 : 0);
}

void CSignView::OnGuideLines() {
    guideLinesShown = !guideLinesShown;
    Invalidate(TRUE);
}

void CSignView::OnUpdateGuideLines(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(guideLinesShown ? 1 : 0);
}

void CSignView::OnGuideLineLock() {
    // Locking changes nothing drawn, so no repaint follows.
    guideLinesLocked = !guideLinesLocked;
}

void CSignView::OnUpdateGuideLineLock(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(guideLinesLocked ? 1 : 0);
}

void CSignView::OnRedraw() {
    // FALSE repaints without erasing the background first.
    Invalidate(FALSE);
}

// Zooms about the cursor, turned from screen into client coordinates. Zooming out uses 0.6666667,
// about 1/1.5, so zooming in and then out comes back near the former scale.
void CSignView::OnZoomIn() {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    ZoomAt(1.5f, &p);
}

void CSignView::OnZoomOut() {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    ZoomAt(0.6666667f, &p);
}
