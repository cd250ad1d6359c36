/*
 * Builds a shadow object for the selected design objects. When the view is set fresh, the
 * selection's outlines are united into sourceOutline, and a gap contour and a grown outline are
 * offset from it. Activate then shows the tool bar and feedback and reports growth problems, or
 * gives up and posts a return to the selection tool if collecting failed or was stopped. The
 * shadow's placement lives in Options().Shadow and is edited through the tool bar fields, the
 * toggles and by dragging the handle at the shadow box's bottom-right corner. Create, or a double
 * click, builds the shadow path and inserts it as a CPathObj, replacing the shadow this mode made
 * before. All path-library work runs under RunStoppable, so Escape and library errors become an
 * OutlineGrowth outcome rather than an exception.
 */
#include "effects/ShadowMode.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <app/AppSettings.h>
#include <app/CPaletteBar.h>
#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWaitCursor.h>
#include <model/CBoxProjection.h>
#include <model/CPathObj.h>
#include <model/CPerspectiveTrans.h>
#include <model/CSign.h>
#include <model/TakePathContents.h>
#include <model/ToolGeometry.h>
#include <pathkit/AbortHandler.h>
#include <pathkit/Exceptions.h>
#include <pathkit/NodeEdit.h>
#include <pathkit/NumericToolkit.h>
#include <pathkit/ParalelPath.h>
#include <pathkit/PathCombination.h>
#include <pathkit/PathDraw.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/BusyIndicator.h>
#include <support/CEscapeAbortHandler.h>
#include <support/MeasureFields.h>
#include <support/PrivateMessages.h>
#include <support/StatusBarPrompts.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/user.h>

#include "ToolFailures.h"

IMPLEMENT_DYNCREATE(ShadowMode, ToolMode)

BEGIN_MESSAGE_MAP(ShadowMode, ToolMode)
ON_COMMAND(ShadowIds::KindFlat, OnKindFlat)
ON_COMMAND(ShadowIds::KindCast, OnKindCast)
ON_COMMAND(ShadowIds::KindExtruded, OnKindExtruded)
ON_UPDATE_COMMAND_UI(ShadowIds::KindFlat, OnUpdateKind)
ON_UPDATE_COMMAND_UI(ShadowIds::KindCast, OnUpdateKind)
ON_UPDATE_COMMAND_UI(ShadowIds::KindExtruded, OnUpdateKind)
ON_COMMAND(ShadowIds::UseOutline, OnUseOutline)
ON_UPDATE_COMMAND_UI(ShadowIds::UseOutline, OnUpdateUseOutline)
ON_COMMAND(ShadowIds::UseGap, OnUseGap)
ON_UPDATE_COMMAND_UI(ShadowIds::UseGap, OnUpdateUseGap)
ON_COMMAND(ShadowIds::CornerFlag, OnCornerFlag)
ON_UPDATE_COMMAND_UI(ShadowIds::CornerFlag, OnUpdateCornerFlag)
ON_COMMAND(ShadowIds::Create, OnCreate)
ON_COMMAND(ShadowIds::ZoomToShadow, OnZoomToShadow)
ON_UPDATE_COMMAND_UI(ShadowIds::ZoomToShadow, OnUpdateAlways)
ON_COMMAND(ID_EDIT_UNDO, OnUndoRedo)
ON_COMMAND(ID_EDIT_REDO, OnUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateUndoRedo)
END_MESSAGE_MAP()

namespace {

// The handle's marker, pixels.
constexpr int HandleRadius = 5;
// Node classification of the collected outline: a joint within 0.2 degrees is smooth.
constexpr float SmoothAngle = 0.0034906585f;
constexpr float SymmetricRatio = 0.01f;
// The member state bits of node selection and classification.
constexpr std::uint16_t NodeBits = 0x3C00;

// Orders the corners so the box stays valid for a negative scale; for example x0 = 10 and x1 = 4
// give left 4 and right 10.
floatBBox Normalised(float x0, float y0, float x1, float y1) {
    return floatBBox(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

// Runs the path library's work with the busy prompts in the status bar and Escape; how it
// ended.
template <class Work> OutlineGrowth RunStoppable(Work&& work) {
    // The outcome stays as constructed when the work returns without throwing; only AbortedError
    // and RuntimeError are mapped, and any other exception passes on to the caller.
    OutlineGrowth ended;
    StartBusyIndicator();
    // Kept in scope for the whole work and ended when this function returns, before any caller
    // shows its prompts.
    CEscapeAbortHandler escape;
    try {
        work();
    } catch (const AbortedError&) {
        ended.outcome = OutlineGrowth::stopped;
    } catch (const RuntimeError&) {
        ended.outcome = OutlineGrowth::failed;
        ended.reason = CaughtPathLibraryReason();
    }
    return ended;
}

// a := a op b on copies, closed; the code of the operation.
template <class Op> int Combine(Op op, Path& a, Path& b, Path& target) {
    // Working on copies lets target be the same Path as a or b, as BuildShadowPath passes working
    // twice; out takes the target's accuracy.
    Path first(a), second(b), out(target.accuracy);
    const int code = op(first, second, out);
    out.ClosePath();
    // The target is only overwritten once the operation has returned, so a throwing operation
    // leaves it unchanged.
    target = out;
    return code;
}

} // namespace

// All three outlines start empty at the default accuracy.
ShadowMode::ShadowMode()
    : sourceOutline(Path::DefAccuracy), gapContour(Path::DefAccuracy),
      grownOutline(Path::DefAccuracy) {}

ShadowMode::~ShadowMode() {
    // DestroyToolBar runs here as well as in Deactivate, so barFields.Destroy can be called twice.
    DestroyToolBar();
}

// ---- the outlines

void ShadowMode::CollectSourceOutline() {
    CWaitCursor wait;
    // Reset first, so any early return leaves an empty outline, which the other methods treat as
    // having nothing to work on.
    sourceOutline = Path(Path::DefAccuracy);
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    CSign& sheet = doc->m_sheet;
    // The selection is brought up to date before m_nFirstSelected and the m_bSelected flags are
    // read.
    sheet.UpdateSelection();
    // The new shadow goes in at the first selected object's index unless it replaces an earlier
    // shadow.
    insertIndex = sheet.m_nFirstSelected;
    bool first = true;
    for (int i = 0; i < sheet.GetSize(); ++i) {
        CSignObj* obj = sheet.GetObj(i);
        if (!obj->m_bSelected) continue;
        const signed char l = obj->GetLayer();
        // The lowest layer among the selected objects; layers 3, 1 and 2 give 1. With nothing
        // selected, layer keeps its earlier value.
        layer = first ? l : std::min(layer, l);
        first = false;
    }
    // Uniting overlapping outlines is the work of a combination: many objects take a while, and
    // complex ones may pass the path library's limits.
    collected = RunStoppable([&] {
        for (int i = 0; i < sheet.GetSize(); ++i)
            if (sheet.GetObj(i)->m_bSelected) sheet.GetObj(i)->AddToPath(sourceOutline);
        // The node bits are cleared before the two classification passes and again after them, so
        // the outline leaves here with those bits zero.
        sourceOutline.SetPMState(NodeBits, 0, 0, 0);
        DetectConnectionTypesIn(sourceOutline, 1, SmoothAngle, 1, SymmetricRatio, 0);
        DetectConnectionTypesIn(sourceOutline, 1, SmoothAngle, 1, SymmetricRatio, 2);
        sourceOutline.SetPMState(NodeBits, 0, 0, 0);
        sourceOutline.Prepare();
    });
    // Covers both a stopped and a failed collection.
    if (collected.outcome != OutlineGrowth::made) {
        // Told once the tool is active, which then gives way.
        sourceOutline = Path(Path::DefAccuracy);
        return;
    }
    // Told once the tool is active.
    gapGrowth = BuildOffsetOutline(gapContour, Options().Shadow.gapWidth);
    outlineGrowth = BuildOffsetOutline(grownOutline, Options().Shadow.outlineWidth);
}

OutlineGrowth ShadowMode::BuildOffsetOutline(Path& out, float width) {
    CWaitCursor wait;
    OutlineGrowth growth;
    // A width of zero or less, or an empty source, leaves out empty and returns the growth outcome
    // as constructed.
    out = Path(sourceOutline.accuracy);
    if (width > 0 && sourceOutline.subPaths.Filled() != 0) {
        const float a = sourceOutline.accuracy;
        // The offset is worked at a hundredth of its width at least.
        const bool finer = a * 100 >= width;
        bool finerInForce = false;
        // Puts the source's accuracy back only while the finer one is in force; it is called
        // inside the work right after ParalelPath and again after RunStoppable, so an abort or
        // error still restores it.
        auto restore = [&] {
            if (!finerInForce) return;
            finerInForce = false;
            sourceOutline.SetAccuracy(a);
            out.SetAccuracy(a);
        };
        growth = RunStoppable([&] {
            if (finer) {
                finerInForce = true;
                sourceOutline.SetAccuracy(std::fabs(width * 0.01f));
                sourceOutline.Prepare();
                out.SetAccuracy(sourceOutline.accuracy);
            }
            ParalelPath(sourceOutline, width, sourceOutline.accuracy, Options().Shadow.cornerFlag,
                        out, 0);
            restore();
            // An empty offset is left as is here and turned into a failure below.
            if (out.subPaths.Filled() == 0) return;
            out.subPaths.Compact();
            out.Smooth(0);
            out.Invalidate(1792);
            out.Prepare();
        });
        restore();
        // Contours grown outwards are never nothing: the offset was not worked (no outline
        // module, no temporary files).
        if (growth.outcome == OutlineGrowth::made && out.subPaths.Filled() == 0) {
            growth.outcome = OutlineGrowth::failed;
            growth.reason = PathLibraryReason(CPathLibraryException::other);
        }
        if (growth.outcome == OutlineGrowth::made) return growth;
        // A stopped or failed growth leaves an empty contour at the source's accuracy, never a
        // partial one.
        out = Path(sourceOutline.accuracy);
    }
    out.Prepare();
    return growth;
}

void ShadowMode::TellGrowth(const OutlineGrowth& growth, BOOL used, UINT textId) {
    // A stopped growth always brings back the busy prompt, even for a contour not in use; a
    // failure is told only for one in use.
    if (growth.outcome == OutlineGrowth::stopped) ShowBusyPrompt();
    // One not in use is told when Create would take it.
    if (growth.outcome == OutlineGrowth::failed && used) {
        ShowToolPrompt(*this);
        // The tool's prompt is restored before the modal message box appears.
        AfxMessageBox(ToldWithReason(textId, growth.reason), MB_ICONEXCLAMATION);
    }
}

// ---- boxes

floatBBox ShadowMode::GetSourceBox() const {
    // The drawn contour's box: a curve's control points lie beyond it.
    if (Options().Shadow.useOutline && grownOutline.subPaths.Filled() != 0)
        return grownOutline.accBox;
    // Also taken when the outline option is on but the grown contour is empty.
    return sourceOutline.accBox;
}

floatBBox ShadowMode::GetShadowBox() const {
    // The shadow box scales about the source's horizontal centre and its bottom edge. With a
    // source of 0 to 10 by 0 to 4, an offset of (2, 1) and a scale of 0.5: cx = 5, left = 5 + 2 −
    // 2.5 = 4.5, bottom = 1, right = 9.5, top = 3.
    const floatBBox s = GetSourceBox();
    const float w = s.right - s.left, h = s.top - s.bottom;
    const float cx = (s.left + s.right) * 0.5f;
    const float left = cx + Options().Shadow.offsetX - 0.5f * w * Options().Shadow.scale;
    const float bottom = s.bottom + Options().Shadow.offsetY;
    return Normalised(left, bottom, left + w * Options().Shadow.scale,
                      bottom + h * Options().Shadow.scale);
}

floatPoint ShadowMode::GetHandle() const {
    const floatBBox b = GetShadowBox();
    // Right and bottom of the normalised box, so the handle stays at that corner even for a
    // negative scale.
    return floatPoint(b.right, b.bottom);
}

// ---- drawing

void ShadowMode::PaintOutlines(CDC* dc, const floatTMatrix& m) {
    // Detail 2 or more draws dotted black lines with NOTXOR, otherwise the selection colour with
    // XOR; an XOR-type raster operation lets a second identical paint remove the lines.
    const bool detailed = DocSettings().Detail >= 2;
    {
        CPen pen(detailed ? PS_DOT : PS_SOLID, 1,
                 detailed ? RGB(0, 0, 0) : DocSettings().SelectionColor);
        CGdiSelection penSelection(dc, &pen);
        const int oldRop = dc->SetROP2(detailed ? R2_NOTXORPEN : R2_XORPEN);
        CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
        Paint(dc, m, sourceOutline, PP_STROKE);
        brushSelection.Restore();
        dc->SetROP2(oldRop);
    }
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CGdiSelection blueSelection(dc, &blue);
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    // Each offset contour is drawn only while its option is on.
    if (Options().Shadow.useGap) Paint(dc, m, gapContour, PP_STROKE);
    if (Options().Shadow.useOutline) Paint(dc, m, grownOutline, PP_STROKE);
    brushSelection.Restore();
    dc->SetROP2(oldRop);
}

void ShadowMode::DrawXorFeedback(CDC* dc, const floatTMatrix& m) {
    // Without a source outline there is no frame and no handle.
    if (sourceOutline.subPaths.Filled() == 0) return;
    auto client = [&](float x, float y) {
        m.Transform(x, y);
        // Client coordinates are rounded to the nearest pixel.
        return CPoint(int(std::lround(x)), int(std::lround(y)));
    };
    CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
    CGdiSelection penSelection(dc, &pen);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    CGdiSelection brushSelection(dc, GdiStock{NULL_BRUSH});
    const floatBBox s = GetSourceBox(), b = GetShadowBox();
    auto rectangle = [&](const floatBBox& box) {
        const CPoint a = client(box.left, box.top), c = client(box.right, box.bottom);
        // Five points, the last repeating the first, close the rectangle.
        const POINT corners[5] = {{a.x, a.y}, {c.x, a.y}, {c.x, c.y}, {a.x, c.y}, {a.x, a.y}};
        dc->Polyline(corners, 5);
    };
    rectangle(s);
    switch (Options().Shadow.kind) {
    case ShadowSettings::FlatShadow:
        rectangle(b);
        break;
    case ShadowSettings::CastShadow: {
        // The cast frame runs from the source's bottom-left corner to the shadow's bottom edge and
        // back to the source's bottom-right corner.
        const CPoint p[4] = {client(s.left, s.bottom), client(b.left, b.bottom),
                             client(b.right, b.bottom), client(s.right, s.bottom)};
        const POINT line[4] = {
            {p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
        dc->Polyline(line, 4);
        break;
    }
    // The extruded frame is the shadow box, with four lines joining each source corner to the
    // matching shadow corner.
    default: {
        rectangle(b);
        const floatPoint from[4] = {
            {s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}};
        const floatPoint to[4] = {
            {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        for (int i = 0; i < 4; ++i) {
            dc->MoveTo(client(from[i].x, from[i].y));
            dc->LineTo(client(to[i].x, to[i].y));
        }
        break;
    }
    }
    // The handle is filled white.
    dc->SelectStockObject(WHITE_BRUSH);
    const floatPoint h = GetHandle();
    const CPoint c = client(h.x, h.y);
    // A circle of HandleRadius pixels about the handle, in a 10 by 10 pixel square.
    dc->Ellipse(c.x - HandleRadius, c.y - HandleRadius, c.x + HandleRadius, c.y + HandleRadius);
    brushSelection.Restore();
    dc->SetROP2(oldRop);
}

void ShadowMode::DrawFrame() {
    heldFrame.Show();
}

void ShadowMode::HideFeedback() {
    heldFrame.Hold();
}

void ShadowMode::ShowFeedback() {
    heldFrame.Release(true);
}

void ShadowMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (view == nullptr || matrix == nullptr) return;
    // The repaint drew the design without them: both are drawn afresh.
    outlineFeedback.ShowIn(dc, *matrix);
    feedback.Forget();
    if (!heldFrame.IsHeld()) feedback.ShowIn(dc, *matrix);
}

// ---- life

void ShadowMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    COleOperatingMode::SetView(sheetView, fresh);
    // Only a fresh view collects again; otherwise the outlines and growth results stay as they
    // were.
    if (fresh) CollectSourceOutline();
}

void ShadowMode::Activate() {
    // A failed or stopped collection never shows the tool bar; the mode hands back to the
    // selection tool.
    if (collected.outcome != OutlineGrowth::made) {
        GiveUpStart();
        return;
    }
    BuildToolBar();
    outlineFeedback.Show();
    DrawFrame();
    UpdateFields();
    if (CSignDoc* doc = Doc()) {
        // The source objects are unselected once their outline is held in sourceOutline.
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
        view->Invalidate(FALSE);
    }
    // startTold limits the growth reports to the first activation of this mode.
    if (startTold) return;
    startTold = TRUE;
    TellGrowth(outlineGrowth, Options().Shadow.useOutline, ShadowIds::OutlineNotGrown);
    TellGrowth(gapGrowth, Options().Shadow.useGap, ShadowIds::GapNotGrown);
    // A cancelled notice follows when either growth was stopped.
    if (outlineGrowth.outcome == OutlineGrowth::stopped ||
        gapGrowth.outcome == OutlineGrowth::stopped)
        ShowCancelledAfterStart();
}

void ShadowMode::GiveUpStart() {
    // The give-up path also runs once only, sharing startTold with Activate.
    if (startTold) return;
    startTold = TRUE;
    if (collected.outcome == OutlineGrowth::failed) {
        ShowToolPrompt(*this);
        TellCommandFailed(SignViewIds::ShadowTool,
                          ToldWithReason(ShadowIds::SourceNotCollected, collected.reason));
    }
    // Without a window on the view nothing is posted.
    if (view == nullptr || view->m_hWnd == nullptr) return;
    view->PostMessage(WM_SELECTTOOL, 0, 0);
    if (collected.outcome == OutlineGrowth::stopped) ShowCancelledAfterStart();
}

void ShadowMode::ShowCancelledAfterStart() {
    // Posted: the view tells the frame of the tool after its start, and the frame then shows the
    // tool's prompt (or the selection tool its selection). The prompt is back once the bar is
    // idle again.
    CFrameWnd* frame = view != nullptr ? view->GetParentFrame() : nullptr;
    if (frame != nullptr && frame->m_hWnd != nullptr)
        frame->PostMessage(WM_SETMESSAGESTRING, IDS_BUSY_CANCELLED);
}

void ShadowMode::Deactivate(COleOperatingMode*) {
    // Capture is released and the drag ended, so a later mouse-up or move finds no drag in
    // progress.
    DestroyToolBar();
    outlineFeedback.Hide();
    feedback.Hide();
    feedback.Forget();
    if (view != nullptr && ::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    dragging = FALSE;
    if (CSignDoc* doc = Doc()) doc->RecordStep(ShadowIds::StepName);
}

// ---- the tool bar

CFilterEdit* ShadowMode::Field(UINT id) {
    // Maps the contiguous ids FieldOffsetX to FieldGap onto fields[0] to fields[4]: offset X,
    // offset Y, scale, outline, gap. FieldOffsetX + 2 gives fields[2], the scale.
    if (id < ShadowIds::FieldOffsetX || id > ShadowIds::FieldGap) return nullptr;
    return &fields[id - ShadowIds::FieldOffsetX];
}

void ShadowMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    // A window on the first field means the bar is already built, so it is never built twice.
    if (signView == nullptr || fields[0].m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(ShadowIds::ToolBar);
    using namespace ShadowIds;
    // The labels and fields take separator positions, so the buttons keep their pictures.
    static const UINT buttons[22] = {
        KindFlat,     KindCast,     KindExtruded, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR,
        ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR,
        ID_SEPARATOR, CornerFlag,   ID_SEPARATOR, ID_SEPARATOR, UseOutline,   ID_SEPARATOR,
        ID_SEPARATOR, UseGap,       ID_SEPARATOR, Create};
    // The kind buttons take positions 0 to 2, CornerFlag 13, UseOutline 16, UseGap 19 and Create
    // 21; the outline and gap fields take 15 and 18.
    bar->SetButtons(buttons, 22);
    // Label and field pairs at 4, 7 and 10 (the label one position before its field).
    for (int i = 0; i < 3; ++i) {
        const UINT id = FieldOffsetX + UINT(i);
        barFields.Add(bar, view,
                      {.index = 3 + 3 * i,
                       .edit = &fields[i],
                       .id = id,
                       .widest = "-8888.888",
                       .allowed = "0123456789.-",
                       .label = &labels[i],
                       .labelId = LabelFirst + UINT(i),
                       .labelWidth = 24,
                       .labelBitmap = LabelBitmaps[i],
                       .commit = [this, id] { ReadField(id); }});
    }
    barFields.Add(bar, view,
                  {.index = 15,
                   .edit = &fields[3],
                   .id = FieldOutline,
                   .widest = "888.888",
                   .allowed = "0123456789.",
                   .commit = [this] { ReadField(ShadowIds::FieldOutline); }});
    barFields.Add(bar, view,
                  {.index = 18,
                   .edit = &fields[4],
                   .id = FieldGap,
                   .widest = "888.888",
                   .allowed = "0123456789.",
                   .commit = [this] { ReadField(ShadowIds::FieldGap); }});
    // The bar is laid out again after the fields have been added.
    RecalcModeToolBar(bar);
}

void ShadowMode::DestroyToolBar() {
    barFields.Destroy();
}

void ShadowMode::UpdateFields() {
    using namespace ShadowIds;
    if (fields[0].m_hWnd != nullptr) SetWindowMeasure(&fields[0], Options().Shadow.offsetX);
    if (fields[1].m_hWnd != nullptr) SetWindowMeasure(&fields[1], Options().Shadow.offsetY);
    // The scale is shown as a percentage, so 0.5 shows as 50.
    if (fields[2].m_hWnd != nullptr) SetWindowFloat(&fields[2], Options().Shadow.scale * 100.0f);
    if (fields[3].m_hWnd != nullptr) {
        SetWindowMeasure(&fields[3], Options().Shadow.outlineWidth);
        // The width fields can be edited only while their option is on.
        fields[3].EnableWindow(Options().Shadow.useOutline);
    }
    if (fields[4].m_hWnd != nullptr) {
        SetWindowMeasure(&fields[4], Options().Shadow.gapWidth);
        fields[4].EnableWindow(Options().Shadow.useGap);
    }
}

void ShadowMode::ReadField(UINT id) {
    using namespace ShadowIds;
    CFilterEdit* field = Field(id);
    if (field == nullptr || field->m_hWnd == nullptr) return;
    float v = 0;
    // The scale is read as a plain number, the others as measures in the current unit.
    const bool scale = id == FieldScale;
    const BOOL read = scale ? GetWindowFloat(field, v) : GetWindowMeasure(field, v);
    bool taken = false;
    if (read) {
        switch (id) {
        case FieldOffsetX:
        case FieldOffsetY:
            // Offsets may be negative, up to MaxOffset either way.
            taken = std::fabs(v) <= MaxOffset;
            break;
        case FieldScale:
            // A scale of zero is refused, while a negative one is taken and flips the shadow.
            taken = v != 0 && std::fabs(v) <= MaxScalePercent;
            break;
        default:
            // Widths run from 0 to MaxWidth; a width of 0 grows no contour.
            taken = v >= 0 && v <= MaxWidth;
            break;
        }
    }
    if (!taken) {
        // A refused value beeps, and the fields are rewritten from the options, dropping the typed
        // text.
        MessageBeep(0);
        UpdateFields();
        return;
    }
    // The frame is hidden while it still matches the old values; DrawFrame shows it for the new
    // ones.
    feedback.Hide();
    switch (id) {
    case FieldOffsetX:
        Options().Shadow.offsetX = v;
        break;
    case FieldOffsetY:
        Options().Shadow.offsetY = v;
        break;
    case FieldScale:
        // Percent to factor: 150 becomes 1.5.
        Options().Shadow.scale = v * 0.01f;
        break;
    case FieldOutline:
        // An unchanged width is not grown again; only the frame is redrawn.
        if (v != Options().Shadow.outlineWidth) {
            outlineFeedback.Hide();
            Options().Shadow.outlineWidth = v;
            outlineGrowth = BuildOffsetOutline(grownOutline, v);
            outlineFeedback.Show();
            DrawFrame();
            TellGrowth(outlineGrowth, Options().Shadow.useOutline, OutlineNotGrown);
            // Returns here because the frame is already drawn.
            return;
        }
        break;
    default:
        if (v != Options().Shadow.gapWidth) {
            outlineFeedback.Hide();
            Options().Shadow.gapWidth = v;
            gapGrowth = BuildOffsetOutline(gapContour, v);
            outlineFeedback.Show();
            DrawFrame();
            TellGrowth(gapGrowth, Options().Shadow.useGap, GapNotGrown);
            return;
        }
        break;
    }
    DrawFrame();
}

BOOL ShadowMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A unit change rewrites the fields in the new unit. Returning FALSE leaves the command to its
    // other handlers, and pHandlerInfo being null means this is a real dispatch rather than a
    // query.
    if (nID == ID_UNIT_CHANGED && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
        UpdateFields();
        return FALSE;
    }
    return ToolMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- commands

void ShadowMode::SetKind(int kind) {
    // Values outside 0 to 2 and the kind already chosen are ignored, so the frame is not redrawn
    // needlessly.
    if (kind < 0 || kind > 2 || kind == Options().Shadow.kind) return;
    feedback.Hide();
    Options().Shadow.kind = kind;
    DrawFrame();
}

void ShadowMode::OnKind(UINT id) {
    SetKind(int(id - ShadowIds::KindFlat));
}

void ShadowMode::OnUpdateKind(CCmdUI* pCmdUI) {
    // Checks the button whose offset from KindFlat equals the kind.
    pCmdUI->SetCheck(Options().Shadow.kind == int(pCmdUI->m_nID - ShadowIds::KindFlat) ? 1 : 0);
}

void ShadowMode::ToggleUseOutline() {
    feedback.Hide();
    outlineFeedback.Hide();
    // Toggling grows nothing; it changes which contour is drawn and used, and UpdateFields enables
    // or disables its field.
    Options().Shadow.useOutline = !Options().Shadow.useOutline;
    outlineFeedback.Show();
    DrawFrame();
    UpdateFields();
}

void ShadowMode::OnUpdateUseOutline(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Shadow.useOutline ? 1 : 0);
    if (fields[3].m_hWnd != nullptr) fields[3].EnableWindow(Options().Shadow.useOutline);
}

void ShadowMode::ToggleUseGap() {
    feedback.Hide();
    outlineFeedback.Hide();
    Options().Shadow.useGap = !Options().Shadow.useGap;
    outlineFeedback.Show();
    DrawFrame();
    UpdateFields();
}

void ShadowMode::OnUpdateUseGap(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Shadow.useGap ? 1 : 0);
    if (fields[4].m_hWnd != nullptr) fields[4].EnableWindow(Options().Shadow.useGap);
}

void ShadowMode::ToggleCornerFlag() {
    feedback.Hide();
    outlineFeedback.Hide();
    Options().Shadow.cornerFlag = !Options().Shadow.cornerFlag;
    // The corner flag is passed to ParalelPath, so both contours are grown again.
    gapGrowth = BuildOffsetOutline(gapContour, Options().Shadow.gapWidth);
    outlineGrowth = BuildOffsetOutline(grownOutline, Options().Shadow.outlineWidth);
    outlineFeedback.Show();
    DrawFrame();
    TellGrowth(outlineGrowth, Options().Shadow.useOutline, ShadowIds::OutlineNotGrown);
    TellGrowth(gapGrowth, Options().Shadow.useGap, ShadowIds::GapNotGrown);
}

void ShadowMode::OnUpdateCornerFlag(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(Options().Shadow.cornerFlag ? 1 : 0);
}

void ShadowMode::OnZoomToShadow() {
    if (view == nullptr || sourceOutline.subPaths.Filled() == 0) return;
    const floatBBox s = GetSourceBox(), b = GetShadowBox();
    // Zooms to the union of the source and shadow boxes.
    view->ZoomToBox(floatBBox(std::min(s.left, b.left), std::min(s.bottom, b.bottom),
                              std::max(s.right, b.right), std::max(s.top, b.top)));
}

void ShadowMode::OnUpdateAlways(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
}

void ShadowMode::OnUpdateUndoRedo(CCmdUI* pCmdUI) {
    // Undo and redo are disabled while the tool is active.
    pCmdUI->Enable(FALSE);
}

// ---- the palette bar's drags are not taken here

BOOL ShadowMode::OnCtrlDragEnter(CWnd* sender, UINT flags, int x, int y) {
    // Drags from the palette bar are answered TRUE without passing to the base mode.
    if (dynamic_cast<CPaletteBar*>(sender) != nullptr) return TRUE;
    return COleOperatingMode::OnCtrlDragEnter(sender, flags, x, y);
}

BOOL ShadowMode::OnCtrlDragLeave(CWnd* sender, UINT flags, int x, int y) {
    if (dynamic_cast<CPaletteBar*>(sender) != nullptr) return TRUE;
    return COleOperatingMode::OnCtrlDragLeave(sender, flags, x, y);
}

BOOL ShadowMode::OnCtrlDragOver(CWnd* sender, UINT flags, int x, int y) {
    if (dynamic_cast<CPaletteBar*>(sender) != nullptr) return TRUE;
    return COleOperatingMode::OnCtrlDragOver(sender, flags, x, y);
}

BOOL ShadowMode::OnCtrlDrop(CWnd* sender, UINT flags, int x, int y) {
    if (dynamic_cast<CPaletteBar*>(sender) != nullptr) return TRUE;
    return COleOperatingMode::OnCtrlDrop(sender, flags, x, y);
}

// ---- the mouse

BOOL ShadowMode::OnLButtonDown(UINT flags, int x, int y) {
    // FALSE on a miss or with no outline, leaving the click unclaimed.
    if (view == nullptr || sourceOutline.subPaths.Filled() == 0) return FALSE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    const floatPoint h = GetHandle();
    // The mouse sensitivity divided by the view's scale: 4 at a scale of 2 gives 2 world units.
    const double tol = double(view->Sheet().UsableMouseSens()) / Scale();
    const double dx = double(p.x) - h.x, dy = double(p.y) - h.y;
    // The round handle is hit within the pick distance as a radius.
    if (tol * tol < dx * dx + dy * dy) return FALSE;
    // Press and last point start at the handle, not the pointer, so the OnMouseMove call below
    // moves the handle onto the pointer.
    pressWorld = lastWorld = h;
    view->SetCapture();
    dragging = TRUE;
    OnMouseMove(flags, x, y);
    return TRUE;
}

void ShadowMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // A lost capture also ends the drag; the pointer then only changes the cursor over the handle.
    if (!dragging || ::GetCapture() != view->m_hWnd) {
        dragging = FALSE;
        ShowKeyHints(0, 0, 0, 0);
        bool over = false;
        if (sourceOutline.subPaths.Filled() != 0) {
            const floatPoint h = GetHandle();
            const double tol = double(view->Sheet().UsableMouseSens()) / Scale();
            const double dx = double(p.x) - h.x, dy = double(p.y) - h.y;
            over = tol * tol >= dx * dx + dy * dy;
        }
        view->cursor = ::LoadCursorA(nullptr, over ? IDC_CROSS : IDC_ARROW);
        ::SetCursor(view->cursor);
        return;
    }
    ShowKeyHints(1, 1, 0, 0);
    feedback.Hide();
    // With Control held, the point is rotated about the press point by the crosshair angle before
    // snapping.
    if (flags & MK_CONTROL) RotatePointAbout(pressWorld.x, pressWorld.y, p, view->crossHairAngle);
    // The snap proximity is divided by the scale in the same way as the pick distance.
    if (CSignDoc* doc = Doc()) doc->SnapPoint(&p, float(view->Sheet().SnapProximity) / Scale(), 0);
    const float dx = p.x - lastWorld.x, dy = p.y - lastWorld.y;
    if (flags & MK_SHIFT) {
        // A source without width (a vertical line) keeps its scale.
        const float w = sourceOutline.accBox.right - sourceOutline.accBox.left;
        // The factor of 2 keeps the handle under the pointer, since the box grows about its
        // centre. With dx = 5 and w = 10 the scale grows by 1, moving the right edge by 0.5 × 10 ×
        // 1 = 5.
        if (w > 0) Options().Shadow.scale += 2 * dx / w;
    } else {
        Options().Shadow.offsetX += dx;
    }
    // Vertical motion always moves the offset, so the bottom edge follows the pointer.
    Options().Shadow.offsetY += dy;
    // Later moves add only the change from this point.
    lastWorld = p;
    DrawFrame();
    UpdateFields();
}

BOOL ShadowMode::OnLButtonUp(UINT, int, int) {
    if (view != nullptr && ::GetCapture() == view->m_hWnd) ::ReleaseCapture();
    dragging = FALSE;
    return TRUE;
}

BOOL ShadowMode::OnLButtonDblClk(UINT, int, int) {
    CreateShadow();
    return TRUE;
}

// ---- the shadow

UINT ShadowMode::BuildShadowPath(Path& working) {
    const floatBBox sourceBox = GetSourceBox(), shadowBox = GetShadowBox();
    // The grown outline is taken only while it is enabled and not empty.
    Path& source = Options().Shadow.useOutline && grownOutline.subPaths.Filled() != 0
                       ? grownOutline
                       : sourceOutline;
    working = Path(Path::ValidAccuracy(source.accuracy));
    switch (Options().Shadow.kind) {
    case ShadowSettings::FlatShadow: {
        floatTMatrix m;
        // The flat shadow maps the source box onto the shadow box.
        BoxTransformation(m, sourceBox, shadowBox);
        working = Path(source);
        working.Transform(m);
        break;
    }
    case ShadowSettings::CastShadow: {
        CPerspectiveTrans t(Path::DefAccuracy, 30, 0, 0);
        // The bottom edge stays; the top edge lies on the shadow box's bottom edge.
        if (!t.SetCorners(sourceBox.left, sourceBox.right, sourceBox.bottom, sourceBox.top,
                          sourceBox.left, sourceBox.bottom, sourceBox.right, sourceBox.bottom,
                          shadowBox.left, shadowBox.bottom, shadowBox.right, shadowBox.bottom))
            return ShadowIds::CastNotMade;
        working = Path(source);
        t.Transform(working);
        break;
    }
    default: {
        // A nonzero result from MapPath means the extrusion failed.
        CBoxProjection projection(sourceBox, shadowBox);
        Path copy(source);
        if (projection.MapPath(copy, working, 0, Options().Shadow.useOutline != 0) != 0)
            return ShadowIds::ExtrudedNotMade;
        break;
    }
    }
    // A combination that did not close into contours left only part of the shadow.
    if (Options().Shadow.kind != ShadowSettings::ExtrudedShadow && Options().Shadow.useOutline &&
        Combine([](Path& a, Path& b, Path& out) { return SafeMerge(a, b, out); }, working, source,
                working) != 0)
        return ShadowIds::OutlineNotJoined;
    if (Options().Shadow.useGap) {
        // With the gap on but its contour empty, as for a width of 0, the source outline itself is
        // the cutter.
        Path& cutter = gapContour.subPaths.Filled() != 0 ? gapContour : sourceOutline;
        // The shadow without the cutter.
        if (Combine([](Path& a, Path& b, Path& out) { return SafeSubtract(a, b, out); }, cutter,
                    working, working) != 0)
            return ShadowIds::GapNotCut;
    }
    // 0 when the shadow was made, otherwise the id of the text telling why not.
    return 0;
}

BOOL ShadowMode::ReadyOutlines() {
    // Taken holds references, so a growth worked again here is stored back in the mode's members.
    struct Taken {
        BOOL used;
        float width;
        Path& path;
        OutlineGrowth& growth;
        UINT textId;
    };
    const Taken taken[] = {{Options().Shadow.useOutline, Options().Shadow.outlineWidth,
                            grownOutline, outlineGrowth, ShadowIds::OutlineNotGrown},
                           {Options().Shadow.useGap, Options().Shadow.gapWidth, gapContour,
                            gapGrowth, ShadowIds::GapNotGrown}};
    for (const Taken& t : taken) {
        if (!t.used) continue;
        // A stopped growth is worked once more here; a failed one is not retried.
        if (t.growth.outcome == OutlineGrowth::stopped) {
            feedback.Hide();
            outlineFeedback.Hide();
            t.growth = BuildOffsetOutline(t.path, t.width);
            outlineFeedback.Show();
            DrawFrame();
        }
        if (t.growth.outcome == OutlineGrowth::stopped) {
            // After the handler's end, so that the status bar tells the work was stopped.
            ShowBusyPrompt();
            return FALSE;
        }
        if (t.growth.outcome == OutlineGrowth::failed) {
            // Without it the shadow would be another than the one asked for.
            TellCreateFailed(ToldWithReason(t.textId, t.growth.reason));
            return FALSE;
        }
    }
    return TRUE;
}

void ShadowMode::TellCreateFailed(const CString& why) {
    // Before the message: the busy indicator's "Done." would say the shadow was made.
    ShowToolPrompt(*this);
    TellCommandFailed(ShadowIds::Create, why);
}

BOOL ShadowMode::CreateShadow() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return FALSE;
    // An empty source outline is told as a failed Create.
    if (sourceOutline.subPaths.Filled() == 0) {
        TellCreateFailed(Loaded(ShadowIds::NoOutlines));
        return FALSE;
    }
    // Contours in use must be grown before the shadow can be built.
    if (!ReadyOutlines()) return FALSE;
    Path working;
    UINT notMade = 0;
    OutlineGrowth built;
    {
        CWaitCursor wait;
        built = RunStoppable([&] { notMade = BuildShadowPath(working); });
    }
    // After the handler's end, so that the status bar tells the work was stopped. The design
    // stays as it was.
    if (built.outcome == OutlineGrowth::stopped) {
        ShowBusyPrompt();
        return FALSE;
    }
    if (built.outcome == OutlineGrowth::failed) {
        TellCreateFailed(ToldWithReason(ShadowIds::ShadowNotMade, built.reason));
        return FALSE;
    }
    // notMade holds the id of the text telling why BuildShadowPath failed.
    if (notMade != 0) {
        TellCreateFailed(Loaded(notMade));
        return FALSE;
    }
    // The unique_ptr owns the new object until it is handed to the document.
    auto shadow = std::make_unique<CPathObj>();
    TakePathContents(*shadow, working);
    AppSettings& app = App();
    shadow->m_path.Prepare();
    shadow->SetColor(app.DefaultFillColor);
    // The shadow takes the lowest layer found among the selected objects.
    shadow->SetLayer(char(layer), 1);
    shadow->SetOutlineColor(app.DefaultOutlineColor);
    shadow->m_fOutlineWidth = app.DefaultWidth;
    shadow->m_bFixedOutlineWidth = 0;
    shadow->RefreshBBox();
    // The shadow made before gives way to the new one, which takes its place and serial.
    CSign& sheet = doc->m_sheet;
    int index = insertIndex;
    // A serial of 0 means no shadow has been made by this mode yet. When the earlier shadow is no
    // longer in the sheet, the new one goes in at insertIndex with a new serial.
    if (shadowSerial != 0) {
        for (int i = 0; i < sheet.GetSize(); ++i) {
            CSignObj* old = sheet.GetObj(i);
            if (old->m_nSerial != shadowSerial) continue;
            // The old shadow's box is invalidated before the object is removed and deleted.
            doc->InvalidateUndoBox(old->GetBBox());
            sheet.RemoveAt(i);
            delete old;
            index = i;
            shadow->m_nSerial = shadowSerial;
            break;
        }
    }
    feedback.Hide();
    // Released just before AddObject, which then holds the object.
    CPathObj* made = shadow.release();
    doc->AddObject(made, 1, index);
    // Remembered, so the next Create replaces this shadow.
    shadowSerial = made->m_nSerial;
    DrawFrame();
    return TRUE;
}
