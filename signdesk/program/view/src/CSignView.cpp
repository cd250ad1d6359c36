// The sign view's class, its message map and the duties of an OLE container's view.

#include "view/CSignView.h"

#include <cmath>
#include <optional>

#include <app/AppSettings.h>
#include <app/CPaletteBar.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <content/CBitmapObj.h>
#include <content/PastedBitmap.h>
#include <doc/CSignDoc.h>
#include <doc/SignClipboard.h>
#include <doc/SignDocSettings.h>
#include <foreign/PastedMetafile.h>
#include <mfc/CClientDC.h>
#include <mfc/CCmdUI.h>
#include <mfc/CException.h>
#include <mfc/COleInsertDialog.h>
#include <mfc/CPrintInfo.h>
#include <mfc/CWaitCursor.h>
#include <mfc/CWinApp.h>
#include <model/ObjectGrid.h>
#include <sheet/COleOperatingMode.h>
#include <sheet/SheetSettings.h>
#include <support/PrivateMessages.h>
#include <win32/clipboard.h>

#include "view/Services.h"
#include "view/SignViewIds.h"
#include "view/ToolTable.h"

using namespace SignViewIds;

// Lets the framework create the view from its runtime class and lets DYNAMIC_DOWNCAST and IsKindOf
// recognise it.
IMPLEMENT_DYNCREATE(CSignView, COleSheetView)

// The view's entries come first; the framework's map is searched after them.
BEGIN_MESSAGE_MAP(CSignView, COleSheetView)
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_COMMAND(InsertObject, OnInsertObject)
ON_COMMAND(CancelInPlace, OnCancelEditCntr)
ON_COMMAND(ZoomToSelection, OnZoomToSelection)
ON_UPDATE_COMMAND_UI(ZoomToSelection, OnUpdateZoomToSelection)
ON_MESSAGE(WM_EDITOLEOBJECT, OnEditOleObject)
ON_MESSAGE(WM_SELECTMODE, OnSelectModeMessage)
ON_MESSAGE(WM_DOCCHANGED, OnDocChanged)
ON_COMMAND(LayerDialog, OnLayerDialog)
ON_UPDATE_COMMAND_UI(LayerDialog, OnUpdateLayerDialog)
ON_COMMAND_EX(TransformTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(TransformTool, OnUpdateToolCommand)
ON_COMMAND(EditCopy, OnEditCopy)
ON_UPDATE_COMMAND_UI(EditCopy, OnUpdateEditCopy)
ON_COMMAND(EditCut, OnEditCut)
ON_UPDATE_COMMAND_UI(EditCut, OnUpdateEditCut)
ON_COMMAND(EditPaste, OnEditPaste)
ON_UPDATE_COMMAND_UI(EditPaste, OnUpdateEditPaste)
ON_COMMAND(EditPasteSpecial, OnEditPasteSpecial)
ON_UPDATE_COMMAND_UI(EditPasteSpecial, OnUpdateEditPasteSpecial)
ON_COMMAND_EX(SelectTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(SelectTool, OnUpdateToolCommand)
ON_COMMAND_EX(FreehandTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(FreehandTool, OnUpdateToolCommand)
// The regular-shape tool, with the tool box's rectangle and ellipse on either side of it.
ON_COMMAND_EX_RANGE(RectangleTool, EllipseTool, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(RectangleTool, EllipseTool, OnUpdateToolCommand)
ON_COMMAND_EX(NodeEditTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(NodeEditTool, OnUpdateToolCommand)
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
ON_COMMAND(CleanupSheet, OnCleanupSheet)
ON_UPDATE_COMMAND_UI(CleanupSheet, OnUpdateCleanupSheet)
ON_COMMAND(PageColor, OnPageColor)
ON_COMMAND_EX(TextTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(TextTool, OnUpdateToolCommand)
ON_COMMAND_EX(ColoringTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(ColoringTool, OnUpdateToolCommand)
ON_COMMAND(OutputSheet, OnOutputSheet)
ON_UPDATE_COMMAND_UI(OutputSheet, OnUpdatePrint)
ON_COMMAND_EX(DistortionTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(DistortionTool, OnUpdateToolCommand)
ON_COMMAND_EX(PerspectiveTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(PerspectiveTool, OnUpdateToolCommand)
ON_COMMAND_EX(EnvelopeTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(EnvelopeTool, OnUpdateToolCommand)
ON_COMMAND_EX(SphereTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(SphereTool, OnUpdateToolCommand)
ON_COMMAND_EX(FontEditTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(FontEditTool, OnUpdateToolCommand)
ON_COMMAND_EX(AlignTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(AlignTool, OnUpdateToolCommand)
ON_COMMAND_EX(EnvSphereTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(EnvSphereTool, OnUpdateToolCommand)
ON_COMMAND_EX(FillTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(FillTool, OnUpdateToolCommand)
ON_COMMAND_EX(ShadowTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(ShadowTool, OnUpdateToolCommand)
ON_COMMAND_EX(StripeTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(StripeTool, OnUpdateToolCommand)
ON_COMMAND_EX(TransparencyTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(TransparencyTool, OnUpdateToolCommand)
ON_COMMAND(BitmapSheet, OnBitmapSheet)
ON_UPDATE_COMMAND_UI(BitmapSheet, OnUpdateBitmapSheet)
ON_COMMAND(DisplayDither, OnDisplayDither)
ON_UPDATE_COMMAND_UI(DisplayDither, OnUpdateDisplayDither)
ON_COMMAND(MarkedBox, OnMarkedBox)
ON_UPDATE_COMMAND_UI(MarkedBox, OnUpdateMarkedBox)
ON_COMMAND_EX(MeasureTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(MeasureTool, OnUpdateToolCommand)
ON_COMMAND(GuideLines, OnGuideLines)
ON_UPDATE_COMMAND_UI(GuideLines, OnUpdateGuideLines)
ON_COMMAND(GuideLineLock, OnGuideLineLock)
ON_UPDATE_COMMAND_UI(GuideLineLock, OnUpdateGuideLineLock)
ON_COMMAND_EX(DimLineTool, OnToolCommand)
ON_UPDATE_COMMAND_UI(DimLineTool, OnUpdateToolCommand)
ON_COMMAND(Redraw, OnRedraw)
ON_COMMAND(ZoomIn, OnZoomIn)
ON_COMMAND(ZoomOut, OnZoomOut)
ON_UPDATE_COMMAND_UI(FilePrint, OnUpdateFilePrint)
ON_COMMAND(AlwaysDisabled, OnAlwaysDisabled)
ON_UPDATE_COMMAND_UI(AlwaysDisabled, OnUpdateAlwaysDisabled)
ON_COMMAND(CutJob, OnCutJob)
ON_UPDATE_COMMAND_UI(CutJob, OnUpdateCutJob)
ON_COMMAND(PlotJob, OnPlotJob)
ON_UPDATE_COMMAND_UI(PlotJob, OnUpdatePlotJob)
ON_COMMAND(OutputSheetPrint, OnOutputSheetPrint)
ON_UPDATE_COMMAND_UI(OutputSheetPrint, OnUpdatePrint)
ON_COMMAND(FilePrint, OnFilePrint)
ON_COMMAND(FilePrintDirect, OnFilePrint)
ON_COMMAND(FilePrintPreview, OnFilePrintPreview)
END_MESSAGE_MAP()

CSignView::CSignView() {
    // The marked box and its shown flag are set only once the view has a document, in
    // OnInitialUpdate.
    guideLinesShown = TRUE;
}

// Makes each of the three tool windows once, through the makers in the program's services. A
// window stays null when its hook is missing, and each use of these members checks for null first.
// Calling this again keeps windows already made.
void CSignView::MakeToolWindows() {
    const SignViewHooks& hooks = ProgramServices().view;
    if (!layerDialog && hooks.layerDialog) layerDialog = hooks.layerDialog(*this);
    if (!cleanupSheet && hooks.cleanupSheet) cleanupSheet = hooks.cleanupSheet(*this);
    if (!bitmapSheet && hooks.bitmapSheet) bitmapSheet = hooks.bitmapSheet(*this);
}

// Services::Of gives an empty set when the document's template has none, so each hook must be
// tested before it is called.
const Services& CSignView::ProgramServices() const {
    return Services::Of(GetDocument());
}

// The view owns its current tool and deletes it. The tool windows are then released in the reverse
// of the order MakeToolWindows makes them; the two wrappers shown destroy their windows in their
// own destructors.
CSignView::~CSignView() {
    delete mode;
    mode = nullptr;
    bitmapSheet.reset();
    cleanupSheet.reset();
    layerDialog.reset();
}

// Null when the view's document is not the program's CSignDoc, so callers check for it.
CSignDoc* CSignView::GetSignDoc() const {
    return DYNAMIC_DOWNCAST(CSignDoc, GetDocument());
}

// Holds a SerialScope on the document's serials for the whole of each message, so every handler
// runs inside it. A view without a CSignDoc gets no scope. The optional delays construction until
// the document is known and ends the scope when the base call returns.
LRESULT CSignView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    std::optional<SerialScope> serials;
    if (CSignDoc* doc = GetSignDoc()) serials.emplace(doc->Serials());
    return COleSheetView::WindowProc(message, wParam, lParam);
}

// Commands and their update handlers are routed to the view through OnCmdMsg, not through its
// window procedure, so they need a scope of their own.
BOOL CSignView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    std::optional<SerialScope> serials;
    if (CSignDoc* doc = GetSignDoc()) serials.emplace(doc->Serials());
    return COleSheetView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The settings for any sheet view. A null view gives null. A sign view gives its own settings,
// which always exist. Any other view gives those of its document's template, which may be null.
AppSettings* FindSettings(const COleSheetView* view) {
    if (view == nullptr) return nullptr;
    if (auto* signView = dynamic_cast<const CSignView*>(view)) return &signView->Settings();
    return CSignDocTemplate::SettingsOf(view->GetDocument());
}

// The template's settings when the document has them. Otherwise a default AppSettings is made on
// first use and kept for the view's lifetime, so the returned reference stays valid across calls.
AppSettings& CSignView::Settings() const {
    if (AppSettings* settings = CSignDocTemplate::SettingsOf(GetDocument())) return *settings;
    if (!ownSettings) ownSettings = std::make_unique<AppSettings>();
    return *ownSettings;
}

BOOL CSignView::PreCreateWindow(CREATESTRUCT& cs) {
    return COleSheetView::PreCreateWindow(cs);
}

// The framework asks this about OLE items. An item counts as selected only when exactly one object
// is selected and the containerItem hook maps that object to this item. It answers FALSE without a
// document, an item or the hook.
BOOL CSignView::IsSelected(const CObject* pDocItem) const {
    CSignDoc* doc = GetSignDoc();
    const SignViewHooks& hooks = ProgramServices().view;
    if (doc == nullptr || pDocItem == nullptr || !hooks.containerItem) return FALSE;
    CSignObj* obj = SingleSelected();
    return obj != nullptr && hooks.containerItem(obj) == pDocItem;
}

// Gives the one selected object, or null when the selection count is not one or the first-selected
// index is out of range. For example, with 3 objects and m_nFirstSelected at 3, the bound check
// gives null instead of reading past the end.
CSignObj* CSignView::SingleSelected() const {
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr) return nullptr;
    CSign& sign = doc->m_sheet;
    if (sign.GetSize() == 0 || sign.m_nSelected != 1 || sign.m_nFirstSelected < 0 ||
        sign.m_nFirstSelected >= sign.GetSize())
        return nullptr;
    return sign.GetObj(sign.m_nFirstSelected);
}

// Tool windows are made before anything else, so they exist by the time the selection tool starts
// at the end.
void CSignView::OnInitialUpdate() {
    MakeToolWindows();
    floatBBox e;
    if (COleSheetDoc* doc = GetSheetDoc()) doc->GetExtent(e);
    const float w = e.right - e.left, h = e.top - e.bottom;
    // The marked box is the middle half of the extent in each direction. For an extent from 0 to
    // 400 wide and 0 to 200 high, it runs from 100 to 300 and from 50 to 150.
    markedBox = floatBBox(e.left + w / 4, e.bottom + h / 4, e.right - w / 4, e.top - h / 4);
    markedBoxShown = 0;
    COleSheetView::OnInitialUpdate();
    // The selection tool starts only after the base view has finished its own initial update.
    StartSelectMode();
}

// ---- the program palette ----

BOOL CSignView::RealizeAppPalette() {
    // Selects the program palette into a client DC as a foreground palette and realises it, then
    // puts the old palette back as a background one. It repaints and returns TRUE only when some
    // entries actually changed, so callers can tell whether realising did anything.
    CPalette* palette = GetAppPalette();
    if (palette == nullptr || m_hWnd == nullptr) return FALSE;
    CClientDC dc(this);
    CPalette* old = dc.SelectPalette(palette, FALSE);
    const UINT changed = dc.RealizePalette();
    if (old != nullptr) dc.SelectPalette(old, TRUE);
    // GDI_ERROR is treated the same as no change.
    if (changed == 0 || changed == GDI_ERROR) return FALSE;
    Invalidate(TRUE);
    return TRUE;
}

// Each time the view becomes active, the program palette is realised so its colours take the lead.
void CSignView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    COleSheetView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    if (bActivate) RealizeAppPalette();
}

// TRUE tells the system that the view realised its palette. Otherwise default processing gives the
// answer.
LRESULT CSignView::OnQueryNewPalette(WPARAM, LPARAM) {
    if (RealizeAppPalette()) return TRUE;
    return Default();
}

// wParam names the window that changed the palette. The view realises again only when another
// window did it; answering its own change would realise again and again.
LRESULT CSignView::OnPaletteChanged(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Default();
    if (reinterpret_cast<HWND>(wParam) != m_hWnd) return OnQueryNewPalette(wParam, lParam);
    return result;
}

// ---- in-place items ----

InPlaceItem* CSignView::ActiveItem() {
    // The in-place active item comes from a hook. It is null without a CSignDoc or without the
    // hook.
    CSignDoc* doc = GetSignDoc();
    const SignViewHooks& hooks = ProgramServices().view;
    return doc != nullptr && hooks.inPlaceActiveItem ? hooks.inPlaceActiveItem(*doc, *this)
                                                     : nullptr;
}

// While an item is UI-active, focus goes on to its in-place window instead of the view. Otherwise
// the scroll view's own handling applies.
void CSignView::OnSetFocus(CWnd* pOldWnd) {
    if (InPlaceItem* item = ActiveItem(); item != nullptr && item->IsUIActive()) {
        if (CWnd* wnd = item->GetInPlaceWindow()) {
            wnd->SetFocus();
            return;
        }
    }
    CScrollView::OnSetFocus(pOldWnd);
}

// A zero width or height, as sent when the window is minimised, is ignored entirely, so the scroll
// state and item rectangles keep their last values. After a real resize, the active item's
// rectangles follow the view.
void CSignView::OnSize(UINT nType, int cx, int cy) {
    if (cx == 0 || cy == 0) return;
    CScrollView::OnSize(nType, cx, cy);
    if (InPlaceItem* item = ActiveItem()) item->SetItemRects();
}

// Cancelling in-place editing beeps and closes the active item if there is one.
void CSignView::OnCancelEditCntr() {
    ::MessageBeep(0);
    if (InPlaceItem* item = ActiveItem()) item->Close();
}

// ---- OLE objects ----

void CSignView::OnInsertObject() {
    // Runs the insert dialog and has the insertObject hook make the object and its container item.
    // The object is then added to the document with the current tool deactivated around the
    // addition. Any failure cleans up and ends in an error box.
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr) return;
    COleInsertDialog dlg(IOF_SELECTCREATENEW, nullptr);
    if (dlg.DoModal() != IDOK) return;
    const SignViewHooks& hooks = ProgramServices().view;
    // The wait cursor is held in an optional so it can be ended before the error box appears.
    std::optional<CWaitCursor> wait(std::in_place);
    CObject* item = nullptr;
    CSignObj* obj = nullptr;
    COleOperatingMode* deactivated = nullptr;
    // taken records whether the document now owns obj, which decides what cleanup must delete.
    bool taken = false;
    bool failed = false;
    try {
        // Without an object server there is nothing to make.
        if (!hooks.insertObject) AfxThrowMemoryException();
        obj = hooks.insertObject(*doc, dlg, item);
        if (obj == nullptr) AfxThrowMemoryException();
        // deactivated remembers the tool so that a throw from AddObject can still reactivate it
        // after the catch.
        if (mode != nullptr) {
            mode->Deactivate(nullptr);
            deactivated = mode;
        }
        doc->AddObject(obj, TRUE, -1);
        taken = true;
        if (deactivated != nullptr) {
            // Cleared before Activate, so a throw from Activate itself does not lead to a second
            // activation in the cleanup.
            deactivated = nullptr;
            mode->Activate();
        }
    } catch (CException* e) {
        e->Delete();
        failed = true;
    } catch (...) {
        failed = true;
    }
    // Only a newly created item is opened for editing. The posted WM_EDITOLEOBJECT runs after this
    // command returns, when the object is already in the document.
    if (!failed) {
        if (dlg.GetSelectionType() == COleInsertDialog::createNewItem)
            PostMessage(WM_EDITOLEOBJECT, 0, 0);
        return;
    }
    // The tool works again, and only what the document did not take is deleted.
    if (deactivated != nullptr && deactivated == mode) mode->Activate();
    // obj and its item are deleted only when AddObject did not take them; once taken, the document
    // owns them.
    if (!taken) {
        delete obj;
        if (item != nullptr && hooks.deleteItem) hooks.deleteItem(item);
    }
    // The wait cursor ends before the message box, so the box shows the normal cursor.
    wait.reset();
    AfxMessageBox(SignViewIds::InsertFailed, MB_OK);
}

// Acts only when exactly one object is selected and that object has a container item; it returns 0
// otherwise and 1 once the item is handled. The view takes focus and switches to the OLE tool
// before the doVerb hook runs with verb number -2.
LRESULT CSignView::OnEditOleObject(WPARAM, LPARAM) {
    const SignViewHooks& hooks = ProgramServices().view;
    CSignObj* obj = SingleSelected();
    CObject* item = obj != nullptr && hooks.containerItem ? hooks.containerItem(obj) : nullptr;
    if (item == nullptr) return 0;
    SetFocus();
    if (hooks.oleMode) SwitchMode(hooks.oleMode());
    if (hooks.doVerb) hooks.doVerb(item, -2, *this);
    return 1;
}

// ---- messages of the program ----

LRESULT CSignView::OnSelectModeMessage(WPARAM, LPARAM) {
    // WM_SELECTMODE returns the view to the selection tool; returning 1 marks the message handled.
    StartSelectMode();
    return 1;
}

void CSignView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // An undo can free the sheet's picture; the posted WM_DOCCHANGED may come too late.
    if (bitmapSheet && bitmapSheet->IsOpen()) {
        // A document-changed hint with no object reloads the sheet at once. Any other hint only
        // asks the sheet to follow the selection later.
        if (lHint == HINT_DOCCHANGED && pHint == nullptr) {
            bitmapSheet->Refresh();
        } else {
            bitmapSheet->FollowSelectionLater();
        }
    }
    COleSheetView::OnUpdate(pSender, lHint, pHint);
}

// An open layer dialog and bitmap sheet are refreshed before the base view handles the change.
LRESULT CSignView::OnDocChanged(WPARAM wParam, LPARAM lParam) {
    if (layerDialog && layerDialog->IsOpen()) layerDialog->Refresh();
    if (bitmapSheet && bitmapSheet->IsOpen()) bitmapSheet->Refresh();
    return OnDocChangedMessage(wParam, lParam);
}

// ---- commands ----

void CSignView::OnZoomToSelection() {
    // m_nFirstSelected at -1 is taken as no selection. Otherwise the view zooms to the selection's
    // bounding box.
    CSignDoc* doc = GetSignDoc();
    if (doc != nullptr && doc->m_sheet.m_nFirstSelected != -1)
        ZoomToBox(doc->m_sheet.m_bbSelection);
}

void CSignView::OnUpdateZoomToSelection(CCmdUI* pCmdUI) {
    CSignDoc* doc = GetSignDoc();
    pCmdUI->Enable(doc != nullptr && doc->m_sheet.m_nFirstSelected != -1);
}

void CSignView::OnEditCopy() {
    if (CSignDoc* doc = GetSignDoc()) CopySelection(*doc, m_hWnd);
}

// Only the selection tools copy objects: other tools' selections are nodes, text or a
// tool's own target.
void CSignView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    CSignDoc* doc = GetSignDoc();
    // ClassOf is null until a selection tool is registered, which keeps copy disabled. IsKindOf
    // lets subclasses of the selection tool copy too.
    const CRuntimeClass* selectionTool = ProgramServices().tools.ClassOf(SelectTool);
    pCmdUI->Enable(doc != nullptr && doc->m_sheet.m_nSelected != 0 && mode != nullptr &&
                   selectionTool != nullptr && mode->IsKindOf(selectionTool));
}

// Cut is enabled under exactly the same rule as copy.
void CSignView::OnEditCut() {
    if (CSignDoc* doc = GetSignDoc()) CutSelection(*doc, m_hWnd);
}

void CSignView::OnUpdateEditCut(CCmdUI* pCmdUI) {
    OnUpdateEditCopy(pCmdUI);
}

namespace {
// The objects of the clipboard's pictures: metafile and bitmap objects.
CSignObj* PictureFromClipboardFormat(UINT format) {
    // Both metafile formats make metafile objects; any other format goes to the bitmap maker.
    if (format == CF_ENHMETAFILE || format == CF_METAFILEPICT)
        return CreateMetafileFromClipboard(format);
    return CreateBitmapFromClipboard(format);
}
} // namespace

// The picture maker is passed so that pasted pictures become metafile or bitmap objects.
void CSignView::OnEditPaste() {
    if (CSignDoc* doc = GetSignDoc()) PasteFormat(*doc, 0, PictureFromClipboardFormat);
}

void CSignView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetSignDoc() != nullptr && CanPaste(true));
}

// The user picks the format in the paste-special dialog.
void CSignView::OnEditPasteSpecial() {
    if (CSignDoc* doc = GetSignDoc()) PasteSpecial(*doc, this, PictureFromClipboardFormat);
}

void CSignView::OnUpdateEditPasteSpecial(CCmdUI* pCmdUI) {
    // Paste special is enabled under the same rule as paste.
    OnUpdateEditPaste(pCmdUI);
}

// Sets nothing, so the print item's state is left to the framework.
void CSignView::OnUpdateFilePrint(CCmdUI*) {}

void CSignView::OnUpdateAlwaysDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

// Does nothing without the cutJob hook. An empty design only puts a status message. Otherwise the
// outputAllowed hook may still refuse before the job runs.
void CSignView::OnCutJob() {
    if (!ProgramServices().view.cutJob) return;
    CSignDoc* doc = GetSignDoc();
    if (doc != nullptr && doc->m_sheet.GetSize() == 0) {
        // Run from its key as from the menu: an empty design says why nothing happens.
        if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(SignViewIds::NothingToCut);
        return;
    }
    if (!OutputAllowed(false)) return;
    ProgramServices().view.cutJob(*this);
}

// Enabled even for an empty design, so the command can say why nothing is cut. Unlike plotting, it
// needs no selection.
void CSignView::OnUpdateCutJob(CCmdUI* pCmdUI) {
    pCmdUI->Enable(ProgramServices().view.cutJob && GetSignDoc() != nullptr);
}

// Plotting asks permission for a selection-only output, matching its update rule, which requires a
// selection.
void CSignView::OnPlotJob() {
    if (ProgramServices().view.plotJob && OutputAllowed(true))
        ProgramServices().view.plotJob(*this);
}

void CSignView::OnUpdatePlotJob(CCmdUI* pCmdUI) {
    CSignDoc* doc = GetSignDoc();
    pCmdUI->Enable(ProgramServices().view.plotJob && doc != nullptr &&
                   doc->m_sheet.m_nSelected != 0);
}

// Output is allowed whenever no outputAllowed hook is installed. The flag tells the hook whether
// only the selection is output.
bool CSignView::OutputAllowed(bool selectionOnly) {
    const SignViewHooks& hooks = ProgramServices().view;
    return !hooks.outputAllowed || hooks.outputAllowed(*this, selectionOnly);
}

// ---- the tool options bar ----

CToolBar* CSignView::GetModeToolBar() {
    // Null when the parent frame is not a CSignFrame, so the tool options bar is reached only
    // through the program's own frame.
    auto* frame = dynamic_cast<CSignFrame*>(GetParentFrame());
    return frame != nullptr ? &frame->toolOptionsBar : nullptr;
}

// Loads the tool's buttons into the options bar and has the frame recalculate its layout so the
// bar's new size takes effect. Nothing happens while the bar has no window.
void CSignView::LoadModeToolBar(UINT nIDResource) {
    CToolBar* bar = GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    bar->LoadToolBar(nIDResource);
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
}

// ---- palette colours dropped on objects ----

namespace {

// Only drags whose sender is the palette bar are handled; any other sender gets FALSE from the
// handlers below.
bool FromPaletteBar(CWnd* sender) {
    return sender != nullptr && DYNAMIC_DOWNCAST(CPaletteBar, sender) != nullptr;
}

void ShowResourceCursor(UINT id) {
    ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}

// The high bit of GetKeyState is set while the key is down.
bool ShiftHeld() {
    return (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace

// Converts the client point to world coordinates and hit-tests the design. The tolerance is the
// sheet's mouse sensitivity in device units turned into world units: a sensitivity of 4 at a scale
// m11 of 2 gives 2. fabs keeps a mirrored scale positive, and a zero scale gives a tolerance of 0
// instead of a division by zero.
CSignObj* CSignView::HitObject(int x, int y, int hitMode) {
    CSignDoc* doc = GetSignDoc();
    if (doc == nullptr) return nullptr;
    floatPoint p;
    ClientToWorld(x, y, p);
    const float scale = std::fabs(worldToDevice.m11);
    const float tolerance = scale > 0 ? float(Sheet().UsableMouseSens()) / scale : 0;
    return doc->m_sheet.HitTest(p, tolerance, hitMode, Settings().Doc.Detail);
}

// The return value tells the sender whether the view takes the drag.
BOOL CSignView::OnCtrlDragEnter(CWnd* sender, UINT, int, int) {
    if (!FromPaletteBar(sender)) return FALSE;
    ShowResourceCursor(SignViewIds::DropCursor);
    return TRUE;
}

// When the drag leaves, the normal arrow cursor comes back.
BOOL CSignView::OnCtrlDragLeave(CWnd* sender, UINT, int, int) {
    if (!FromPaletteBar(sender)) return FALSE;
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

// The cursor shows whether a drop here would land on an object. Holding Shift picks a different
// cursor over an object, because the drop then hit-tests with mode 2.
BOOL CSignView::OnCtrlDragOver(CWnd* sender, UINT, int x, int y) {
    if (!FromPaletteBar(sender)) return FALSE;
    ShowKeyHints(0, 1, 0, 0);
    if (HitObject(x, y, 1) == nullptr)
        ShowResourceCursor(SignViewIds::DropCursor);
    else
        ShowResourceCursor(ShiftHeld() ? SignViewIds::DropOnObjectShiftCursor
                                       : SignViewIds::DropOnObjectCursor);
    return TRUE;
}

// Bit 1 of flags sets the object's colour and bit 2 its outline colour; both may be set. A drop
// that hits no object returns FALSE.
BOOL CSignView::OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) {
    if (!FromPaletteBar(sender)) return FALSE;
    CSignObj* obj = HitObject(x, y, ShiftHeld() ? 2 : 1);
    if (obj == nullptr) return FALSE;
    // The static cast holds because FromPaletteBar already checked the sender's type.
    const COLORREF colour = static_cast<CPaletteBar*>(sender)->draggedColor;
    if (flags & 1) obj->SetColor(colour);
    if (flags & 2) obj->SetOutlineColor(colour);
    // doc is not null here, because HitObject returns null without a document.
    CSignDoc* doc = GetSignDoc();
    obj->RefreshBBox();
    // The object's refreshed box goes with the update, so the views can repaint just that area.
    doc->UpdateAllViews(nullptr, 0, reinterpret_cast<CObject*>(obj->GetBBox()));
    doc->RecordStep("Color change");
    return TRUE;
}
