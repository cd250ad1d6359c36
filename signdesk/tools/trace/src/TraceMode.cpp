/*
 * Runs the trace tool on one selected object. On first activation it takes a raster copy of the
 * object, the placement from half-pixel units to the design, and a colour count, then builds a
 * reduced working picture. RunTrace fills tracedPath and passCount from that picture or its mask.
 * DrawFeedback strokes the path over the view, and on leaving AcceptTrace turns it into path
 * objects in one undo step. Parameters live in Settings().VectSettings as text and in
 * Options().Trace. The program's default outline colour is saved on activation, replaced by light
 * grey and restored on deactivation.
 */
#include "trace/TraceMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <app/CSignApp.h>
#include <app/CSignFrame.h>
#include <app/ModeToolBar.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CMenu.h>
#include <mfc/CStringArray.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <pathkit/PathDraw.h>
#include <select/SelectMode.h>
#include <settings/NumericText.h>
#include <sheet/COleSheetFrame.h>
#include <sheet/COleSheetView.h>
#include <support/CStatusBarProgress.h>
#include <traceconv/TraceConv.h>
#include <view/CSignView.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "trace/TraceRegions.h"
#include "trace/WorkingBitmap.h"

IMPLEMENT_DYNCREATE(TraceMode, ToolMode)

using namespace TraceIds;

// Undo and redo are taken by an empty handler and shown disabled, like the display detail
// commands.
BEGIN_MESSAGE_MAP(TraceMode, ToolMode)
ON_COMMAND(Run, OnTrace)
ON_COMMAND(SettingsDialog, OnSettings)
ON_COMMAND(ColorPick, OnColorPick)
ON_COMMAND(Feedback, OnFeedback)
ON_UPDATE_COMMAND_UI(Feedback, OnUpdateFeedback)
ON_COMMAND(MaskMode, OnMaskMode)
ON_UPDATE_COMMAND_UI(MaskMode, OnUpdateMaskMode)
ON_COMMAND(AutoReduce, OnAutoReduce)
ON_UPDATE_COMMAND_UI(AutoReduce, OnUpdateAutoReduce)
ON_COMMAND(ZoomToArea, OnZoomToArea)
ON_COMMAND(ID_EDIT_UNDO, OnSwallow)
ON_COMMAND(ID_EDIT_REDO, OnSwallow)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(DetailOutline, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(DetailBoxes, OnUpdateDisabled)
ON_UPDATE_COMMAND_UI(DetailFill, OnUpdateDisabled)
END_MESSAGE_MAP()

namespace {

// The layer of pass `pass` over the bitmap's layer, kept inside the layer range.
signed char PassLayer(int bitmapLayer, int pass) {
    // Example: bitmap layer 5 puts pass 0 at 6 and pass 2 at 8. Layer 126 with pass 3 is clamped
    // to 127.
    return static_cast<signed char>(std::clamp(bitmapLayer + pass + 1, -127, 127));
}

// The picture's pixel rectangle in the tracer's half-pixel units (scan line 0 the bottom one)
// onto the object's box as the picture is drawn there: column 0 at the box's left, the top
// scan line at its top.
floatTMatrix PlacementOf(const CBitmapObj& bitmap) {
    floatTMatrix m;
    const CDib& image = bitmap.bitmap->image;
    const floatBBox& box = bitmap.m_bbClip;
    m.BoxTransformation(0, 0, float(2 * image.GetWidth()), float(2 * image.GetHeight()), box.left,
                        box.bottom, box.right, box.top);
    return m;
}

// The current parameters: the program's settings text over the defaults.
TraceParameters CurrentParameters(const AppSettings& settings) {
    // Parse keeps the defaults for fields the text lacks, and for the whole text when it is too
    // long.
    TraceParameters p;
    p.Parse(settings.VectSettings);
    return p;
}

// A linear search of the sheet's top-level objects, used to check the source is still in the
// design.
bool InSheet(CSign& sheet, const CSignObj* obj) {
    for (int i = 0; i < sheet.GetSize(); ++i)
        if (sheet.GetObj(i) == obj) return true;
    return false;
}

// A finished path: mapped onto the design, the program's accuracy, in canonical form.
void Finish(Path& path, const floatTMatrix& placement) {
    // The placement is applied before the accuracy is set and the path prepared, so preparation
    // works in design units.
    path.Transform(placement);
    path.SetAccuracy(Path::DefAccuracy);
    path.Prepare();
}

} // namespace

TraceMode::TraceMode() = default;

// The mode owns both bitmaps and frees them here, not on deactivation.
TraceMode::~TraceMode() {
    DestroyToolBar();
    delete workingBitmap;
    delete rasterCopy;
}

// Each fallback is a function-level static, so every call returns the same array and edits made
// without an application persist for the process.
CStringArray& TraceMode::PresetNames() {
    static CStringArray own;
    auto* app = dynamic_cast<CSignApp*>(AfxGetApp());
    return app != nullptr ? app->m_templateNames : own;
}

CStringArray& TraceMode::PresetTexts() {
    static CStringArray own;
    auto* app = dynamic_cast<CSignApp*>(AfxGetApp());
    return app != nullptr ? app->m_templateValues : own;
}

CStringArray& TraceMode::DeletedPresets() {
    static CStringArray own;
    auto* app = dynamic_cast<CSignApp*>(AfxGetApp());
    return app != nullptr ? app->m_removedTemplateNames : own;
}

void TraceMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
}

// Grows the base extent to take in the raster copy's clip box.
floatBBox& TraceMode::GetExtent(floatBBox& out) {
    COleOperatingMode::GetExtent(out);
    if (rasterCopy != nullptr) {
        const floatBBox& b = rasterCopy->m_bbClip;
        const floatBBox area(b.left, b.bottom, b.right, b.top);
        out.left = std::min(out.left, area.left);
        out.right = std::max(out.right, area.right);
        out.bottom = std::min(out.bottom, area.bottom);
        out.top = std::max(out.top, area.top);
    }
    return out;
}

// ---- activation

void TraceMode::Activate() {
    // The source is taken only before the first activation, and only when exactly one object is
    // selected; later activations keep it.
    CSignDoc* doc = Doc();
    if (!activated && doc != nullptr && doc->m_sheet.UpdateSelection() == 1) {
        const int i = doc->m_sheet.m_nFirstSelected;
        if (i >= 0 && i < doc->m_sheet.GetSize()) source = doc->m_sheet.GetObj(i);
    }
    // Called on every activation; BuildToolBar returns early while the preset box still exists.
    BuildToolBar();
    if (!activated) {
        activated = TRUE;
        const RasterCopyOptions options{.workMemKB = Settings().WorkMemSize,
                                        .background = Settings().Doc.Colors.TraceBGColor};
        CSignObj* copy = source != nullptr ? source->GetRasterCopy(options) : nullptr;
        // A copy that is not a bitmap object is freed and the tool stays without a working
        // picture.
        rasterCopy = dynamic_cast<CBitmapObj*>(copy);
        if (rasterCopy == nullptr) delete copy;
        if (rasterCopy != nullptr && rasterCopy->HasContent()) {
            placement = PlacementOf(*rasterCopy);
            // Example: 4 bits per pixel gives 16 colours; 24 bits is capped at 8, giving 256.
            // MaxColors is lowered to that count, never raised.
            colorCount =
                std::min(1 << std::min(rasterCopy->bitmap->image.GetBitsPerPixel(), 8), 256);
            if (Options().Trace.MaxColors > colorCount) Options().Trace.MaxColors = colorCount;
            BuildWorkingBitmap();
        }
    }
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    // Saved once, so a second activation does not save light grey as the program's colour. The
    // saved colour becomes the outline of the objects made.
    if (!savedOutline) {
        programOutline = Settings().DefaultOutlineColor;
        outlineColor = programOutline;
        Settings().DefaultOutlineColor = LightGrey;
        savedOutline = TRUE;
    }
}

void TraceMode::Deactivate(COleOperatingMode*) {
    // Asked while the tool's bar is still whole.
    AcceptTrace();
    ShowToolBar(FALSE);
    // Restores only what was saved, then clears the flag so a repeated call changes nothing.
    if (savedOutline) {
        Settings().DefaultOutlineColor = programOutline;
        savedOutline = FALSE;
    }
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
}

// ---- the working picture

void TraceMode::BuildWorkingBitmap() {
    // The reduction always starts from the raster copy's colours, so reducing again never
    // compounds. Failure beeps and keeps the previous working picture.
    if (rasterCopy == nullptr || !rasterCopy->HasContent()) return;
    CDib reduced;
    int colours = 0;
    if (!BuildWorkingImage(rasterCopy->bitmap->image, Options().Trace.AutoReduction != FALSE,
                           std::clamp(Options().Trace.MaxColors, 2, 255),
                           double(Options().Trace.AutoPercent), reduced, colours)) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // The duplicate gets its own shared content holding the reduced image and a copy of the mask,
    // leaving the raster copy's picture untouched.
    auto* working = static_cast<CBitmapObj*>(rasterCopy->Duplicate());
    auto* shared = new CSharedBmp;
    shared->image = std::move(reduced);
    if (!rasterCopy->bitmap->mask.IsEmpty()) shared->mask = CDib(rasterCopy->bitmap->mask.Copy());
    working->SetSharedContent(shared);
    delete workingBitmap;
    workingBitmap = working;
    colorCount = colours;
    // Under automatic reduction the count found becomes MaxColors, so switching automatic off
    // starts from it.
    if (Options().Trace.AutoReduction) Options().Trace.MaxColors = std::clamp(colours, 2, 255);
    // Mask mode is dropped when the new picture has no mask to trace.
    if (maskMode && workingBitmap->bitmap->mask.IsEmpty()) maskMode = 0;
    ShowColorCount();
    RedrawArea();
}

void TraceMode::RedrawArea() {
    if (view == nullptr || view->m_hWnd == nullptr) return;
    view->Invalidate(FALSE);
}

// ---- tracing

void TraceMode::RunTrace() {
    if (workingBitmap == nullptr) {
        MessageBeep(0);
        return;
    }
    // Mask mode traces the mask; otherwise the reduced image is traced.
    CDib& picture = maskMode ? workingBitmap->bitmap->mask : workingBitmap->bitmap->image;
    if (picture.IsEmpty()) {
        MessageBeep(0);
        return;
    }
    // Progress goes to the sheet frame's status bar when the view's frame is one; otherwise a
    // plain handler is used. Either way the handler is what the tracer checks for an abort.
    auto* frame = view != nullptr ? dynamic_cast<COleSheetFrame*>(view->GetParentFrame()) : nullptr;
    std::unique_ptr<AbortHandler> progress;
    if (frame != nullptr)
        progress = std::make_unique<CStatusBarProgress>(*frame);
    else
        progress = std::make_unique<AbortHandler>();
    CString stage;
    stage.LoadString(StageText);
    progress->SetStage(stage, 0, 100);

    // Parameters are read from the settings text on every run, so changes from the dialog or a
    // preset apply to the next trace.
    const TraceParameters p = CurrentParameters(Settings());
    SetTraceParam(progress.get(), p.bumpWidth, int(p.stepLength), p.minimumSize, p.tolerance);
    SetExtTraceParam(p.smooth, p.straighten, p.corners, p.snapVertical, p.snapHorizontal,
                     p.connectionTypes, p.connectionAngle, p.snapAngle, p.spare);

    BeginWaitCursor();
    // The previous trace is cleared first, so a failed or aborted run shows no outlines.
    tracedPath = Path();
    // The tracer holds the block for the call; the picture takes it back afterwards, also
    // when the tracer throws.
    HDIB block = static_cast<HDIB>(picture.ChangeToDIB());
    try {
        // In mask mode the trace is a single pass following black.
        if (maskMode) {
            passCount = PrepareTracing(block);
            passCount = 1;
            COLORREF black = RGB(0, 0, 0);
            Trace(block, &black, 1, tracedPath);
        } else {
            passCount = PrepareTracing(block);
            TraceAll(block, tracedPath);
        }
    } catch (...) {
        tracedPath = Path();
        passCount = 0;
        picture.ChangeFromDIB(block);
        EndWaitCursor();
        MessageBeep(MB_ICONEXCLAMATION);
        RedrawArea();
        return;
    }
    picture.ChangeFromDIB(block);
    // An aborted run keeps no outlines.
    if (progress->aborted) tracedPath = Path();
    tracedPath.RefreshBBoxes();
    progress.reset();
    RedrawArea();
    EndWaitCursor();
}

// ---- acceptance

void TraceMode::AcceptTrace() {
    CSignDoc* doc = Doc();
    // Nothing happens without a document, a raster copy and at least one traced outline. Answering
    // No leaves tracedPath in place.
    if (doc == nullptr || rasterCopy == nullptr || tracedPath.subPaths.Filled() == 0) return;
    if (AfxMessageBox(AcceptQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    Path traced;
    traced = std::move(tracedPath);

    // In mask mode the outlines are appended to the source's own path, provided the source is a
    // path object still in the sheet. The undo box is invalidated with both the old and the new
    // bounds.
    if (maskMode) {
        // The trace becomes the contour of the object it was made of.
        auto* clipped = dynamic_cast<CPathObj*>(source);
        if (clipped == nullptr || !InSheet(doc->m_sheet, source)) return;
        Finish(traced, placement);
        floatBBox before = *clipped->GetBBox();
        doc->InvalidateUndoBox(&before);
        clipped->m_path << traced;
        clipped->m_path.RefreshBBoxes();
        clipped->RefreshBBox();
        clipped->UpdateStamp();
        doc->InvalidateUndoBox(clipped->GetBBox());
        doc->m_sheet.RefreshBounds(1);
        doc->UpdateAllViews(nullptr);
        doc->RecordStep(Step);
        return;
    }

    // Every object made is layered above the bitmap, one layer per pass.
    const int bitmapLayer = rasterCopy->GetLayer();
    CSignObj* made = nullptr;
    // A single pass with spare off becomes one light-grey path object holding the whole traced
    // path, holes included.
    if (passCount == 1 && !CurrentParameters(Settings()).spare) {
        auto* path = new CPathObj;
        Finish(traced, placement);
        path->m_path.Concat(traced);
        path->SetLayer(char(PassLayer(bitmapLayer, 0)), 0);
        path->SetColor(LightGrey);
        path->m_fOutlineWidth = 0;
        path->m_clrOutline = outlineColor;
        path->RefreshBBox();
        path->UpdateStamp();
        made = path;
    } else {
        // Otherwise each region becomes its own path object, coloured from the tracer's pass
        // palette, and all are grouped. For a 1-bit picture the colour is its entry 0, which
        // OnColorPick may have set to the fill colour; with no palette it is black.
        const COLORREF* palette = GetPassPalette();
        // A 1-bit picture's one pass follows its first colour, which the tracer does not list.
        const CDib* picture = workingBitmap != nullptr ? &workingBitmap->bitmap->image : nullptr;
        auto PassColor = [picture](const COLORREF* passes, int pass) -> COLORREF {
            if (picture != nullptr && !picture->IsEmpty() && picture->GetBitsPerPixel() == 1) {
                const RGBQUAD q = picture->GetColorTab()[0];
                return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
            return passes != nullptr ? passes[pass & 0xFF] : RGB(0, 0, 0);
        };
        auto* group = new CGroupObj;
        auto add = [&](Path& outlines, int pass) {
            auto* path = new CPathObj;
            path->m_path << outlines;
            path->m_path.SetAccuracy(Path::DefAccuracy);
            path->m_path.Prepare();
            path->SetLayer(char(PassLayer(bitmapLayer, pass)), 0);
            path->SetColor(PassColor(palette, pass));
            path->m_fOutlineWidth = 0;
            path->m_clrOutline = outlineColor;
            path->RefreshBBox();
            path->UpdateStamp();
            group->m_children.Add(path);
        };
        // TraceRegions already applies the placement, so each region's outlines only get accuracy
        // and preparation in add.
        for (const TraceRegion& region : TraceRegions(traced, placement, passCount)) {
            Path outlines;
            for (const SubPath& piece : region.outlines) {
                SubPath copy(piece);
                outlines.AddSubPath(copy);
            }
            add(outlines, region.pass);
        }
        group->RefreshBBox();
        made = group;
    }
    // The single object is added and recorded as one undo step.
    doc->AddObject(made, TRUE, -1);
    doc->m_sheet.CountLayerObjects();
    doc->RecordStep(Step);
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->m_hWnd != nullptr)
        main->PostMessage(WM_COMMAND, 40002, 0);
}

// ---- commands

void TraceMode::OnSettings() {
    // The dialog edits the preset lists in place; only OK writes its parameters back to the
    // settings. The bar is refreshed either way, since presets may have changed even on Cancel.
    CTraceSettingsDlg dlg(PresetNames(), PresetTexts(), DeletedPresets(), view);
    dlg.params = CurrentParameters(Settings());
    if (dlg.DoModal() == IDOK) Settings().VectSettings = dlg.params.Format();
    RefreshToolBar();
}

// A fill pick recolours entry 0 of a 1-bit working picture; RGBQUAD stores blue, green, red in
// that order. An outline pick becomes the feedback colour.
void TraceMode::OnColorPick() {
    auto* frame = view != nullptr ? dynamic_cast<CSignFrame*>(view->GetParentFrame()) : nullptr;
    if (frame == nullptr) return;
    if (frame->paletteBar.fillChanged && workingBitmap != nullptr) {
        CDib& picture = workingBitmap->bitmap->image;
        if (!picture.IsEmpty() && picture.GetBitsPerPixel() == 1) {
            const COLORREF c = Settings().DefaultFillColor;
            picture.GetColorTab()[0] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
            RedrawArea();
        }
    }
    if (frame->paletteBar.outlineChanged) {
        Options().Trace.FeedbackColor = Settings().DefaultOutlineColor;
        // The palette's pick is the feedback's; the program keeps light grey meanwhile.
        Settings().DefaultOutlineColor = LightGrey;
        if (tracedPath.subPaths.Filled() > 0) RedrawArea();
    }
}

void TraceMode::OnFeedback() {
    Options().Trace.FeedbackNodes = !Options().Trace.FeedbackNodes;
    if (tracedPath.subPaths.Filled() > 0) RedrawArea();
}

void TraceMode::OnUpdateFeedback(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Trace.FeedbackNodes ? 1 : 0);
}

void TraceMode::OnMaskMode() {
    // Without a mask the command does nothing, matching its disabled state.
    if (workingBitmap == nullptr || workingBitmap->bitmap->mask.IsEmpty()) return;
    maskMode = !maskMode;
    if (CSignDoc* doc = Doc()) doc->UpdateAllViews(nullptr);
}

void TraceMode::OnUpdateMaskMode(CCmdUI* pCmdUI) {
    pCmdUI->Enable(workingBitmap != nullptr && !workingBitmap->bitmap->mask.IsEmpty());
    pCmdUI->SetCheck(maskMode ? 1 : 0);
}

void TraceMode::OnAutoReduce() {
    // The field enabling changes before the rebuild, so the fields match the new mode.
    Options().Trace.AutoReduction = !Options().Trace.AutoReduction;
    UpdateFieldEnabling();
    BuildWorkingBitmap();
}

void TraceMode::OnUpdateAutoReduce(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Trace.AutoReduction ? 1 : 0);
}

void TraceMode::OnZoomToArea() {
    if (view == nullptr || rasterCopy == nullptr) return;
    const floatBBox& b = rasterCopy->m_bbClip;
    view->ZoomToBox(floatBBox(b.left, b.bottom, b.right, b.top));
}

void TraceMode::OnUpdateDisabled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FALSE);
}

BOOL TraceMode::OnRButtonDown(UINT, int x, int y) {
    if (view == nullptr) return TRUE;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return TRUE;
    // Each item is updated through the view's command routing with disabling on, so items nobody
    // handles come out greyed.
    SelectMode::BuildSelectionMenu(Doc(), &menu);
    // What this tool and the view cannot carry out is shown greyed.
    const int count = menu.GetMenuItemCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = menu.GetMenuItemID(i);
        // Separators (0) and submenus (-1) have no command to update.
        if (id == 0 || id == UINT(-1)) continue;
        CCmdUI state;
        state.m_pMenu = &menu;
        state.m_nIndex = UINT(i);
        state.m_nIndexMax = UINT(count);
        state.m_nID = id;
        state.DoUpdate(view, TRUE);
    }
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
    menu.DestroyMenu();
    return TRUE;
}

BOOL TraceMode::OnRButtonUp(UINT, int, int) {
    return TRUE;
}

void TraceMode::OnKeyDown(UINT, UINT, UINT) {
    // Keys have no use in this tool and only beep.
    MessageBeep(0);
}

void TraceMode::OnTrackRect(UINT flags, const CRect* rect) {
    // The base does the rectangle tracking; the tool takes no action on the rectangle and beeps.
    COleOperatingMode::OnTrackRect(flags, rect);
    MessageBeep(0);
}

// ---- drawing

void TraceMode::OnDrawContent(CDC* dc, const floatTMatrix* matrix) {
    COleOperatingMode::OnDrawContent(dc, matrix);
    if (workingBitmap == nullptr || matrix == nullptr || !workingBitmap->HasContent()) return;
    // The working picture over the bitmap, in its own colours.
    workingBitmap->Paint(dc, *matrix, maskMode ? 0x81 : 1, workingBitmap->GetLayer(), 0,
                         Settings().Doc.Colors);
}

void TraceMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    COleOperatingMode::DrawFeedback(dc, matrix);
    if (tracedPath.subPaths.Filled() == 0 || view == nullptr) return;
    // Half-pixel units go to the design by placement, then to the device by the given matrix, or
    // by the view's world-to-client matrix when none is given.
    floatTMatrix m = placement;
    if (matrix != nullptr) {
        m *= *matrix;
    } else {
        floatTMatrix toClient;
        view->GetWorldToClientMatrix(toClient);
        m *= toClient;
    }
    CPen pen(PS_SOLID, 1, Options().Trace.FeedbackColor);
    CGdiSelection oldSelection(dc, &pen);
    ::Paint(dc, m, tracedPath, PP_STROKE | (Options().Trace.FeedbackNodes ? PD_NODES : 0));
}

// ---- the options bar

BOOL TraceMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == PresetCombo) {
        // A non-null handler info is the framework asking whether a handler exists; answering TRUE
        // keeps the box enabled.
        if (pHandlerInfo != nullptr) return TRUE;
        // Both notifications apply the preset, which may run twice for one pick with the same
        // result.
        if (nCode == int(CBN_SELENDOK) || nCode == int(CBN_SELCHANGE)) OnPresetChosen();
        return TRUE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void TraceMode::OnPresetChosen() {
    if (presetCombo.m_hWnd == nullptr) return;
    const int sel = presetCombo.GetCurSel();
    CStringArray& texts = PresetTexts();
    if (sel < 0 || sel >= texts.GetSize()) return;
    // The preset is parsed over the current parameters, so fields it lacks keep their current
    // values.
    TraceParameters p = CurrentParameters(Settings());
    p.Parse(texts[sel]);
    Settings().VectSettings = p.Format();
}

void TraceMode::OnFieldDone(UINT id) {
    CFilterEdit& field = id == ColorField ? colorField : percentField;
    if (field.m_hWnd == nullptr) return;
    CString text;
    field.GetWindowText(text);
    if (id == ColorField) {
        // Example: "abc" reads as 0 and is refused, and the field is reset to the shown count.
        const int n = std::atoi(text);
        if (n < 2 || n > 255) {
            MessageBeep(0);
            ShowColorCount();
            return;
        }
        // An unchanged count with automatic off and a working picture present skips the rebuild.
        if (n == Options().Trace.MaxColors && !Options().Trace.AutoReduction &&
            workingBitmap != nullptr)
            return;
        Options().Trace.MaxColors = n;
    } else {
        const float percent = float(std::atof(text));
        // The negated test also refuses a value that is not a number.
        if (!(percent >= 0) || percent > 1000) {
            MessageBeep(0);
            percentField.SetWindowText(
                CString(std::to_string(int(Options().Trace.AutoPercent)).c_str()));
            return;
        }
        if (percent == Options().Trace.AutoPercent && workingBitmap != nullptr) return;
        Options().Trace.AutoPercent = percent;
    }
    BuildWorkingBitmap();
}

void TraceMode::ShowColorCount() {
    if (colorField.m_hWnd == nullptr) return;
    // Automatic reduction shows the count it found; otherwise the chosen maximum is shown.
    const int shown = Options().Trace.AutoReduction ? colorCount : Options().Trace.MaxColors;
    colorField.SetWindowText(CString(std::to_string(shown).c_str()));
}

void TraceMode::UpdateFieldEnabling() {
    // Automatic reduction enables the percentage and its spin; otherwise the count and its spin
    // are enabled.
    if (colorField.m_hWnd != nullptr) colorField.EnableWindow(!Options().Trace.AutoReduction);
    if (colorSpin.m_hWnd != nullptr) colorSpin.EnableWindow(!Options().Trace.AutoReduction);
    if (percentField.m_hWnd != nullptr) percentField.EnableWindow(Options().Trace.AutoReduction);
    if (percentSpin.m_hWnd != nullptr) percentSpin.EnableWindow(Options().Trace.AutoReduction);
}

void TraceMode::RefreshToolBar() {
    if (presetCombo.m_hWnd != nullptr) {
        presetCombo.ResetContent();
        CStringArray& names = PresetNames();
        for (int i = 0; i < names.GetSize(); ++i)
            presetCombo.AddString(names[i]);
        // The preset whose text equals the current settings is selected; with no match, -1 leaves
        // none selected.
        const int found = FindEntry(PresetTexts(), CurrentParameters(Settings()).Format());
        presetCombo.SetCurSel(found < names.GetSize() ? found : -1);
    }
    ShowColorCount();
    if (percentField.m_hWnd != nullptr) {
        CString text(FormatProfileDouble(double(Options().Trace.AutoPercent)).c_str());
        percentField.SetWindowText(text);
    }
    UpdateFieldEnabling();
}

void TraceMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    // Only a sign view's mode bar is used, and an existing preset box means the bar is already
    // built.
    if (signView == nullptr || presetCombo.m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(ToolBar);
    static const UINT buttons[] = {Run,          SettingsDialog, ID_SEPARATOR, Feedback,
                                   MaskMode,     AutoReduce,     ID_SEPARATOR, PresetCombo,
                                   ID_SEPARATOR, ColorLabel,     ColorField,   ID_SEPARATOR,
                                   PercentLabel, PercentField};
    constexpr int count = int(sizeof buttons / sizeof buttons[0]);
    bar->SetButtons(buttons, count);
    // The entries at these indices are the separators of the array, each made 8 pixels wide.
    for (int i : {2, 6, 8, 11})
        bar->SetButtonInfo(i, ID_SEPARATOR, TBBS_SEPARATOR, 8);
    // The entry at index 7 is widened to 150 pixels as room for the preset box, whose drop-down
    // reaches 200 pixels below the bar.
    bar->SetButtonInfo(7, PresetCombo, TBBS_SEPARATOR, 150);
    CRect r;
    bar->GetItemRect(7, &r);
    r.bottom = r.top + 200;
    presetCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, r, bar,
                       PresetCombo);
    // A colour count of three digits, a percentage with a decimal, each beside its spin.
    barFields.Add(bar, view,
                  {.index = 9,
                   .edit = &colorField,
                   .id = ColorField,
                   .widest = "8888",
                   .allowed = "0123456789",
                   .label = &colorLabel,
                   .labelId = ColorLabel,
                   .labelWidth = 22,
                   .labelBitmap = ColorLabelBitmap,
                   .spin = &colorSpin,
                   .spinId = ColorSpin,
                   .commit = [this] { OnFieldDone(ColorField); }});
    barFields.Add(bar, view,
                  {.index = 12,
                   .edit = &percentField,
                   .id = PercentField,
                   .widest = "88888",
                   .allowed = "0123456789.",
                   .label = &percentLabel,
                   .labelId = PercentLabel,
                   .labelWidth = 22,
                   .labelBitmap = PercentLabelBitmap,
                   .spin = &percentSpin,
                   .spinId = PercentSpin,
                   .commit = [this] { OnFieldDone(PercentField); }});
    // The spins exist only if the field helper made them.
    if (colorSpin.m_hWnd != nullptr) colorSpin.SetRange(2, 255);
    if (percentSpin.m_hWnd != nullptr) percentSpin.SetRange(0, 100);
    // The bar is laid out again before RefreshToolBar loads the presets and field values.
    RecalcModeToolBar(bar);
    RefreshToolBar();
}

void TraceMode::ShowToolBar(BOOL show) {
    if (!show)
        DestroyToolBar();
    else
        BuildToolBar();
}

// Removing the preset box's window lets a later BuildToolBar build the bar again.
void TraceMode::DestroyToolBar() {
    barFields.Destroy();
    if (presetCombo.m_hWnd != nullptr) presetCombo.DestroyWindow();
}
