#include "effects/StripeMode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWaitCursor.h>
#include <model/CGroupObj.h>
#include <model/CObjIterator.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <pathkit/Exceptions.h>
#include <pathkit/PathDraw.h>
#include <select/Picking.h>
#include <settings/CUnit.h>
#include <settings/NumberFields.h>
#include <settings/NumericText.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/BusyIndicator.h>
#include <support/CEscapeAbortHandler.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "ToolFailures.h"

IMPLEMENT_DYNCREATE(StripeMode, SelectMode)

BEGIN_MESSAGE_MAP(StripeMode, SelectMode)
ON_COMMAND(StripeIds::Parallel, OnLayoutParallel)
ON_COMMAND(StripeIds::Radial, OnLayoutRadial)
ON_COMMAND(StripeIds::Rings, OnLayoutRings)
ON_UPDATE_COMMAND_UI(StripeIds::Parallel, OnUpdateLayout)
ON_UPDATE_COMMAND_UI(StripeIds::Radial, OnUpdateLayout)
ON_UPDATE_COMMAND_UI(StripeIds::Rings, OnUpdateLayout)
ON_COMMAND(StripeIds::Apply, OnApply)
ON_UPDATE_COMMAND_UI(StripeIds::Apply, OnUpdateApply)
ON_COMMAND(SelectIds::SelectAll, OnStripeSelectAll)
ON_COMMAND(SelectIds::UnselectAll, OnStripeUnselectAll)
END_MESSAGE_MAP()

namespace {

// The intersection: each object keeps what the pattern covers.
constexpr int IntersectOp = 2;

// A closed rectangle from (x0, y0) to (x1, y1).
void AddRectangle(Path& out, float x0, float y0, float x1, float y1) {
    out.Append(PC_MOVETO, x0, y0);
    out.Append(x1, y0);
    out.Append(x1, y1);
    out.Append(x0, y1);
    out.Close();
    out.ClosePath();
}

void AddCircle(Path& out, float r) {
    Arc(out, 0, 0, r, 0, 2 * std::numbers::pi, 1);
    out.Close();
    out.ClosePath();
}

// How far the pattern reaches from its centre c, given the distance R to the farthest corner
// of the selection box: past R by more than a circle as drawn falls inside its radius (its
// cubics by up to 0.1 %, their flattening in the cut by as much again) and more than the
// rounding of float points about c, so that the outer edge never passes through the box and
// only the gaps cut.
float OuterRadius(float R, floatPoint c) {
    const double size = std::max({double(R), std::fabs(double(c.x)), std::fabs(double(c.y))});
    return float(1.01 * R + 1e-5 * size);
}

// A size that grows by its step only while the result stays positive.
float Grown(float value, float step) {
    const float next = value + step;
    return next > 0 ? next : value;
}

// The narrowest gap, mm, that the cut keeps apart: edges of the pattern closer than twice its
// accuracy may be taken for one another (the two circles of a narrower ring gap then both come
// out as holes, and the stripes beside the gap as nothing, so that the cut takes what lies
// inside them).
float SmallestGap(const Path& pattern) {
    return 2 * Path::ValidAccuracy(pattern.accuracy);
}

// The narrowest gap of parallel bands or rings that is wider than 0, as the pattern grows them
// (0: none). A radial layout's gap is a share of the sectors' angle, no width.
float NarrowestGap(const StripeSettings& s) {
    if (s.layout == StripeSettings::Radial) return 0;
    float g = s.gap, narrowest = 0;
    for (int k = 0; k < s.count; ++k) {
        if (g > 0 && (narrowest == 0 || g < narrowest)) narrowest = g;
        g = Grown(g, s.gapStep);
    }
    return narrowest;
}

// A length as the fields show it (to thousandths of a millimetre; one that would show as 0 as
// it is), with the unit's name.
CString LengthText(float mm) {
    const float shown = RoundToThousandths(mm) > 0 ? RoundToThousandths(mm) : mm;
    CString text;
    text.Format("%s %s", FormatProfileDouble(float(AppUnit.FromMM(shown))).c_str(),
                AppUnit.GetName());
    return text;
}

// The result of a copy stands for the original: the same serial where it is the same kind
// of object (member by member through groups of equal size), its lock and its layer word.
void KeepIdentity(CSignObj* original, CSignObj* result) {
    if (original->GetRuntimeClass() != result->GetRuntimeClass()) return;
    result->m_nSerial = original->m_nSerial;
    auto* from = dynamic_cast<CGroupObj*>(original);
    auto* to = dynamic_cast<CGroupObj*>(result);
    if (from == nullptr || to == nullptr || from->m_children.GetSize() != to->m_children.GetSize())
        return;
    for (int i = 0; i < from->m_children.GetSize(); ++i)
        KeepIdentity(static_cast<CSignObj*>(from->m_children.GetAt(i)),
                     static_cast<CSignObj*>(to->m_children.GetAt(i)));
}

// Whether the stripes can cut the path: only closed contours have an area to cut.
bool HasClosedContour(const Path& path) {
    for (const SubPath& sp : path.subPaths)
        if (sp.members.Filled() != 0 && sp.IsClosed()) return true;
    return false;
}

// Twice the signed area a member adds to its contour's (Green's theorem, exact for lines and
// cubics): the cross products of its points weighted as the cubic's Bernstein terms give them.
double TwiceArea(const PathMember& m) {
    const auto cross = [](const floatPoint& a, const floatPoint& b) {
        return double(a.x) * b.y - double(b.x) * a.y;
    };
    if (!m.IsCurve()) return cross(m.start, m.end);
    const floatPoint &p0 = m.start, &p1 = m.ctrl1, &p2 = m.ctrl2, &p3 = m.end;
    return (6 * cross(p0, p1) + 3 * cross(p0, p2) + cross(p0, p3) + 3 * cross(p1, p2) +
            3 * cross(p1, p3) + 6 * cross(p2, p3)) /
           10;
}

// What a prepared path covers: the number of its closed contours, and its area in mm² (the
// outer contours' areas less the holes').
struct Coverage {
    int contours = 0;
    double area = 0;
};

Coverage CoverageOf(const Path& path) {
    Coverage c;
    for (const SubPath& sp : path.subPaths) {
        if (!sp.IsClosed()) continue;
        double twice = 0;
        for (const PathMember& m : sp.members)
            twice += TwiceArea(m);
        ++c.contours;
        c.area += sp.IsHole() ? -std::fabs(twice) / 2 : std::fabs(twice) / 2;
    }
    return c;
}

// Differences of area below this share of it are rounding.
double AreaTolerance(double area) {
    return 1e-7 * std::max(std::fabs(area), 1.0);
}

// Whether the cut of the closed contours `outline` (prepared, covering `before`) changed them.
// A cut that takes nothing gives the same contours back: their number and area stay. A cut
// never covers more than the outline did, so a larger area is the library's rounding where
// the outline touches the pattern (a short edge on a large ring comes back bulged out to it)
// unless the outline's contours cross one another, whose area the prepared path does not
// tell: then it is measured on the outline in normal form.
bool CutChanged(const Path& outline, const Coverage& before, const Coverage& after) {
    if (after.area < before.area - AreaTolerance(before.area)) return true;
    if (after.area <= before.area + AreaTolerance(before.area))
        return after.contours != before.contours;
    Path normal(outline);
    normal.Normalize();
    const Coverage whole = CoverageOf(normal);
    return after.area < whole.area - AreaTolerance(whole.area);
}

// The cut of one leaf's closed contours: its open contours (lines), which the cut would close
// and take away, are set aside and put back as they were. The cut's result code; `changed`
// tells whether the cut changed the outline. A leaf the pattern's gaps do not reach keeps its
// path as it was.
int CutClosedContours(CSignObj& leaf, Path& pattern, bool& changed) {
    Path& path = *leaf.GetPath();
    Path original(path);
    Path open(path.accuracy);
    bool mixed = false;
    for (const SubPath& sp : path.subPaths)
        mixed = mixed || (sp.members.Filled() != 0 && sp.IsOpen());
    if (mixed) {
        Path closed(path.accuracy);
        for (SubPath& sp : path.subPaths)
            (sp.IsClosed() ? closed : open).AddSubPath(sp);
        closed.RefreshBBoxes();
        open.RefreshBBoxes();
        path = std::move(closed);
    }
    Path measured(path);
    measured.Prepare();
    const Coverage before = CoverageOf(measured);
    const int code = leaf.ApplyBooleanOp(IntersectOp, pattern);
    changed = code == 0 && CutChanged(measured, before, CoverageOf(path));
    if (code == 0 && !changed) {
        path = std::move(original);
        leaf.UpdateStamp();
        return 0;
    }
    if (mixed) {
        path.Concat(open);
        path.Prepare();
        leaf.UpdateStamp();
    }
    return code;
}

// Cuts every leaf of the tree that has closed contours to the pattern. How many the cut changed
// (closed: how many had closed contours); a cut whose pieces did not close into
// contours ends the walk with its code in failed, the tree then half cut.
int CutLeaves(CObArray& tree, Path& pattern, int& closed, int& failed) {
    int cut = 0;
    CObjIterator it(&tree);
    for (it.First(); CSignObj* leaf = it.Current(); it.Next()) {
        const Path* path = leaf->GetPath();
        if (path == nullptr || !HasClosedContour(*path)) continue;
        ++closed;
        bool changed = false;
        failed = CutClosedContours(*leaf, pattern, changed);
        if (failed != 0) return cut;
        if (changed) ++cut;
    }
    return cut;
}

} // namespace

StripeMode::~StripeMode() {
    DestroyToolBar();
}

// ---- the pattern

void StripeMode::BuildPattern(Path& out, const floatBBox& sel, const StripeSettings& s,
                              floatPoint offset) {
    out = Path(Path::DefAccuracy);
    if (!(sel.right >= sel.left && sel.top >= sel.bottom) || s.count < StripeIds::MinCount ||
        s.count > StripeIds::MaxCount || !(s.width > 0) || !(s.gap >= 0))
        return;
    const float baseY =
        s.layout == StripeSettings::Parallel ? sel.bottom : (sel.bottom + sel.top) / 2;
    const floatPoint c((sel.left + sel.right) / 2 + offset.x, baseY + offset.y);
    float R = 0;
    for (floatPoint corner : {floatPoint(sel.left, sel.bottom), floatPoint(sel.right, sel.bottom),
                              floatPoint(sel.right, sel.top), floatPoint(sel.left, sel.top)})
        R = std::max(R, float(std::hypot(double(corner.x) - c.x, double(corner.y) - c.y)));
    const float outer = OuterRadius(R, c);
    if (!(R > 0) || !std::isfinite(outer)) return;
    float w = s.width, g = s.gap;
    switch (s.layout) {
    case StripeSettings::Radial: {
        const double step = 2 * std::numbers::pi / s.count;
        const double sector = double(w) * step / (double(w) + g);
        for (int k = 0; k < s.count; ++k) {
            Arc(out, 0, 0, outer, k * step, k * step + sector, 1);
            out.Append(0, 0);
            out.Close();
            out.ClosePath();
        }
        break;
    }
    case StripeSettings::Rings: {
        float r = 0;
        for (int k = 0; k < s.count; ++k) {
            if (r > 0) AddCircle(out, r);
            AddCircle(out, r + w);
            r += g + w;
            w = Grown(w, s.widthStep);
            g = Grown(g, s.gapStep);
        }
        // Beyond the last gap up to the outer edge; a gap that ends past it leaves the box
        // within its inner circle.
        if (r < outer) {
            AddCircle(out, r);
            AddCircle(out, outer);
        }
        break;
    }
    default: {
        AddRectangle(out, -outer, -outer, outer, -g);
        float p = 0;
        for (int k = 0; k < s.count; ++k) {
            AddRectangle(out, -outer, p, outer, p + w);
            p += g + w;
            w = Grown(w, s.widthStep);
            g = Grown(g, s.gapStep);
        }
        AddRectangle(out, -outer, p, outer, outer);
        break;
    }
    }
    floatTMatrix m;
    m.Rotate(float(double(s.angle) * std::numbers::pi / 180));
    m.Translate(c.x, c.y);
    out.Transform(m);
    out.Prepare();
}

void StripeMode::MakePattern() {
    CSignDoc* doc = Doc();
    if (doc != nullptr && doc->m_sheet.UpdateSelection() != 0) {
        patternBox = doc->m_sheet.m_bbSelection;
        BuildPattern(pattern, patternBox, Options().Stripes, offset);
    } else {
        pattern = Path(Path::DefAccuracy);
    }
}

void StripeMode::RebuildPattern() {
    ToggleFeedback(TRUE, FALSE);
    MakePattern();
    ToggleFeedback(TRUE, FALSE);
}

void StripeMode::OnDocumentChanged() {
    SelectMode::OnDocumentChanged();
    CSignDoc* doc = Doc();
    if (doc == nullptr || patternDrag) return;
    const bool selected = doc->m_sheet.UpdateSelection() != 0;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    const bool moved = selected && (b.left != patternBox.left || b.right != patternBox.right ||
                                    b.bottom != patternBox.bottom || b.top != patternBox.top);
    if (selected == (pattern.subPaths.Filled() != 0) && !moved) return;
    MakePattern();
    // What is on screen of the old pattern cannot be told apart any more: all of it is drawn.
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
}

void StripeMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || pattern.subPaths.Filled() == 0) return;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    float x0 = b.left, y0 = b.top, x1 = b.right, y1 = b.bottom;
    m.Transform(x0, y0);
    m.Transform(x1, y1);
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(int(std::lround(std::min(x0, x1))), int(std::lround(std::min(y0, y1))),
                          int(std::lround(std::max(x0, x1))) + 1,
                          int(std::lround(std::max(y0, y1))) + 1);
    CBrush grey(RGB(192, 192, 192));
    CGdiSelection penSelection(dc, GdiStock{NULL_PEN});
    CGdiSelection brushSelection(dc, &grey);
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    Paint(dc, m, pattern, PP_FILL);
    dc->SetROP2(oldRop);
    brushSelection.Restore();
    penSelection.Restore();
    dc->RestoreDC(saved);
}

BOOL StripeMode::HitPattern(const floatPoint& p) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || pattern.subPaths.Filled() == 0) return FALSE;
    const floatBBox& b = doc->m_sheet.m_bbSelection;
    if (p.x < b.left || p.x > b.right || p.y < b.bottom || p.y > b.top) return FALSE;
    floatPoint q = p;
    return (pattern.Inside(q) & 1) != 0;
}

int StripeMode::HitHandle(floatPoint& p) {
    return HitPattern(p) ? 0 : -1;
}

void StripeMode::UpdateCursor(int handle) {
    if (pattern.subPaths.Filled() == 0) {
        SelectMode::UpdateCursor(handle);
        return;
    }
    SetViewCursor(::LoadCursorA(nullptr, handle == 0 ? IDC_SIZEALL : IDC_ARROW));
}

// ---- life

void StripeMode::Activate() {
    SelectMode::Activate();
    MakePattern();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    UpdateFields();
}

void StripeMode::Deactivate(COleOperatingMode* next) {
    patternDrag = FALSE;
    SelectMode::Deactivate(next);
}

// ---- the tool bar

CFilterEdit* StripeMode::StripeField(UINT id) {
    if (id < StripeIds::FieldFirst || id > StripeIds::FieldLast) return nullptr;
    return &fields[id - StripeIds::FieldFirst];
}

void StripeMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr || fields[0].m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(StripeIds::ToolBar);
    // The three layouts, then a label and field (and a gap) per number, then Apply; the
    // labels and fields take separator positions, so the buttons keep their pictures.
    UINT buttons[29] = {StripeIds::Parallel, StripeIds::Radial, StripeIds::Rings};
    for (int i = 3; i < 28; ++i)
        buttons[i] = ID_SEPARATOR;
    buttons[28] = StripeIds::Apply;
    bar->SetButtons(buttons, 29);
    for (int i = 0; i < 8; ++i) {
        const UINT id = StripeIds::FieldFirst + UINT(i);
        CCommitSpinCtrl* spin = i == 0 ? &countSpin : i == 7 ? &angleSpin : nullptr;
        const UINT spinId = i == 0 ? StripeIds::CountSpin : i == 7 ? StripeIds::AngleSpin : 0;
        barFields.Add(bar, view,
                      {.index = 4 + 3 * i,
                       .edit = &fields[i],
                       .id = id,
                       .widest = i == 0 ? "888" : "-8888.888",
                       .allowed = i == 0 ? "0123456789" : "0123456789.-",
                       .label = &stripeLabels[i],
                       .labelId = StripeIds::LabelFirst + UINT(i),
                       .labelWidth = 20,
                       .labelBitmap = StripeIds::LabelBitmaps[i],
                       .spin = spin,
                       .spinId = spinId,
                       .commit = [this, id] { ReadField(id); }});
    }
    if (countSpin.m_hWnd != nullptr) countSpin.SetRange(2, 100);
    if (angleSpin.m_hWnd != nullptr) angleSpin.SetRange(-90, 90);
    RecalcModeToolBar(bar);
}

void StripeMode::DestroyToolBar() {
    barFields.Destroy();
}

void StripeMode::UpdateFields() {
    using namespace StripeIds;
    const float lengths[6] = {Options().Stripes.width,
                              Options().Stripes.widthStep,
                              Options().Stripes.gap,
                              Options().Stripes.gapStep,
                              offset.x,
                              offset.y};
    // The spins first: a buddy's text follows its spin, which holds only part of the range.
    if (countSpin.m_hWnd != nullptr) countSpin.SetPos(Options().Stripes.count);
    if (angleSpin.m_hWnd != nullptr) angleSpin.SetPos(int(Options().Stripes.angle));
    if (fields[0].m_hWnd != nullptr) SetWindowFloat(&fields[0], float(Options().Stripes.count));
    for (int i = 0; i < 6; ++i)
        if (fields[i + 1].m_hWnd != nullptr) SetWindowMeasure(&fields[i + 1], lengths[i]);
    if (fields[7].m_hWnd != nullptr) SetWindowFloat(&fields[7], Options().Stripes.angle);
    // The increments do not shape radial sectors.
    const BOOL steps = Options().Stripes.layout != StripeSettings::Radial;
    if (fields[2].m_hWnd != nullptr) fields[2].EnableWindow(steps);
    if (fields[4].m_hWnd != nullptr) fields[4].EnableWindow(steps);
}

void StripeMode::ReadField(UINT id) {
    using namespace StripeIds;
    CFilterEdit* field = StripeField(id);
    if (field == nullptr || field->m_hWnd == nullptr) return;
    float v = 0;
    const bool plain = id == FieldCount || id == FieldAngle;
    bool taken = plain ? GetWindowFloat(field, v) : GetWindowMeasure(field, v);
    if (taken) {
        switch (id) {
        case FieldCount:
            // Truncated toward zero; a count of 0 would leave radial sectors without a step.
            v = std::trunc(v);
            taken = v >= MinCount && v <= MaxCount;
            break;
        case FieldWidth:
            taken = v > 0 && v <= MaxLength;
            break;
        case FieldGap:
            taken = v >= 0 && v <= MaxLength;
            break;
        case FieldAngle:
            break;
        default:
            taken = std::fabs(v) <= MaxLength;
            break;
        }
    }
    if (!taken) {
        MessageBeep(0);
        UpdateFields();
        return;
    }
    switch (id) {
    case FieldCount:
        Options().Stripes.count = int(v);
        break;
    case FieldWidth:
        Options().Stripes.width = v;
        break;
    case FieldWidthStep:
        Options().Stripes.widthStep = v;
        break;
    case FieldGap:
        Options().Stripes.gap = v;
        break;
    case FieldGapStep:
        Options().Stripes.gapStep = v;
        break;
    case FieldOffsetX:
        offset.x = v;
        break;
    case FieldOffsetY:
        offset.y = v;
        break;
    default:
        Options().Stripes.angle = std::fmod(v, 360.0f);
        break;
    }
    RebuildPattern();
    UpdateFields();
}

BOOL StripeMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == ID_UNIT_CHANGED && nCode == CN_COMMAND && pHandlerInfo == nullptr) {
        UpdateFields();
        return SelectMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    return SelectMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- commands

void StripeMode::SetLayout(int layout) {
    if (layout < 0 || layout > 2 || layout == Options().Stripes.layout) return;
    Options().Stripes.layout = layout;
    UpdateFields();
    RebuildPattern();
}

void StripeMode::OnLayout(UINT id) {
    SetLayout(id == StripeIds::Parallel ? 0 : id == StripeIds::Radial ? 1 : 2);
}

void StripeMode::OnUpdateLayout(CCmdUI* pCmdUI) {
    const int layout = pCmdUI->m_nID == StripeIds::Parallel ? 0
                       : pCmdUI->m_nID == StripeIds::Radial ? 1
                                                            : 2;
    pCmdUI->SetCheck(Options().Stripes.layout == layout ? 1 : 0);
}

void StripeMode::OnUpdateApply(CCmdUI* pCmdUI) {
    CSignDoc* doc = Doc();
    pCmdUI->Enable(doc != nullptr && doc->m_sheet.m_nSelected != 0);
}

void StripeMode::OnStripeSelectAll() {
    ToggleFeedback(TRUE, FALSE);
    pattern = Path(Path::DefAccuracy);
    OnSelectAll();
    view->Invalidate(FALSE);
    RebuildPattern();
}

void StripeMode::OnStripeUnselectAll() {
    ToggleFeedback(TRUE, FALSE);
    pattern = Path(Path::DefAccuracy);
    OnUnselectAll();
    view->Invalidate(FALSE);
    RebuildPattern();
}

BOOL StripeMode::ApplyStripes() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return FALSE;
    CSign& sheet = doc->m_sheet;
    if (sheet.UpdateSelection() == 0) return FALSE;
    CWaitCursor wait;
    ToggleFeedback(TRUE, TRUE);
    doc->UpdateSelectedObjects();
    // Every object is cut on a copy; the design changes only once all of them are done. The
    // copies are made editable paths: a shape (which may be bent) would regenerate its
    // outline from its parameters on loading and undo, and lose the cut. An object without
    // closed contours (a line, a picture) is not cut and stays as it is.
    std::vector<std::pair<CSignObj*, std::unique_ptr<CSignObj>>> results;
    bool aborted = false;
    int closed = 0;
    CString failure;
    const float narrowest = NarrowestGap(Options().Stripes);
    if (narrowest > 0 && narrowest < SmallestGap(pattern))
        failure.Format(Loaded(StripeIds::GapTooNarrow),
                       static_cast<const char*>(LengthText(narrowest)),
                       static_cast<const char*>(LengthText(SmallestGap(pattern))));
    if (failure.IsEmpty() && pattern.subPaths.Filled() != 0) {
        CEscapeAbortHandler abort;
        try {
            for (int i = 0; i < sheet.GetSize(); ++i) {
                CSignObj* original = sheet.GetObj(i);
                if (!original->m_bSelected) continue;
                CSign work;
                CSignObj* copy = original->Duplicate();
                copy->Select();
                work.Add(copy);
                work.ReplaceSelectionByEditablePaths();
                int code = 0;
                const int cut = CutLeaves(work, pattern, closed, code);
                // The half cut copy goes with the work.
                if (code != 0) {
                    failure = Loaded(StripeIds::NotClosed);
                    break;
                }
                // The gaps reach none of its outlines: it stays as it is.
                if (cut == 0) continue;
                results.emplace_back(original, std::unique_ptr<CSignObj>(work.GetObj(0)));
                work.RemoveAll();
            }
        } catch (const AbortedError&) {
            aborted = true;
        } catch (const RuntimeError&) {
            failure = ToldWithReason(StripeIds::NotCut, CaughtPathLibraryReason());
        }
    }
    if (failure.IsEmpty() && !aborted && results.empty())
        failure = Loaded(closed != 0 ? StripeIds::NoGapMeets : StripeIds::NothingToCut);
    if (aborted || !failure.IsEmpty()) {
        // After the handler's end, so that the status bar tells the cut was stopped.
        if (aborted) ShowBusyPrompt();
        ToggleFeedback(TRUE, TRUE);
        if (!failure.IsEmpty()) {
            // Before the message: the busy indicator's "Done." would say the cut was made.
            ShowSelectionStatus();
            TellCommandFailed(StripeIds::Apply, failure);
        }
        return FALSE;
    }
    for (auto& [original, result] : results) {
        KeepIdentity(original, result.get());
        result->m_bLocked = original->m_bLocked;
        result->SetLayerWord(original->GetLayerWord());
        result->Select();
        result->RefreshBBox();
        sheet.ReplaceObject(original, result.release());
    }
    sheet.CountLayerObjects();
    doc->RecalcBounds();
    sheet.UpdateSelection();
    doc->UpdateAllViews(nullptr);
    doc->RecordStep(StripeIds::StepName);
    MakePattern();
    view->Invalidate(FALSE);
    ShowSelectionStatus();
    return TRUE;
}

// ---- the mouse

BOOL StripeMode::OnLButtonDown(UINT flags, int x, int y) {
    if (view == nullptr) return FALSE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (!(flags & MK_RBUTTON) && HitPattern(p)) {
        view->SetCapture();
        captured = TRUE;
        patternDrag = TRUE;
        lastDrag = p;
        OnMouseMove(flags, x, y);
        return TRUE;
    }
    return SelectMode::OnLButtonDown(flags, x, y);
}

void StripeMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    if (patternDrag && ::GetCapture() == view->m_hWnd) {
        ShowKeyHints(0, 1, 0, 0);
        if (flags & MK_CONTROL) RotatePointAbout(lastDrag.x, lastDrag.y, p, view->crossHairAngle);
        if (p.x == lastDrag.x && p.y == lastDrag.y) return;
        offset.x += p.x - lastDrag.x;
        offset.y += p.y - lastDrag.y;
        lastDrag = p;
        UpdateFields();
        RebuildPattern();
        return;
    }
    if (dragState == DragResize || dragState == DragMove) return;
    if (dragState != DragNone) {
        SelectMode::OnMouseMove(flags, x, y);
        return;
    }
    const float tolPick = float(view->Sheet().UsableMouseSens()) / Scale();
    CSignObj* hit = PickObject(doc->m_sheet, p, tolPick, DocSettings().Detail);
    if (HitPattern(p)) {
        UpdateCursor(0);
    } else if (hit != nullptr) {
        SetViewCursor(::LoadCursorA(nullptr, hit->m_bSelected ? IDC_CROSS : IDC_ARROW));
    } else {
        SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
    }
    ShowKeyHints(hit != nullptr, 0, 0, 0);
}

BOOL StripeMode::OnLButtonUp(UINT flags, int x, int y) {
    patternDrag = FALSE;
    const BOOL result = SelectMode::OnLButtonUp(flags, x, y);
    RebuildPattern();
    return result;
}

BOOL StripeMode::OnLButtonDblClk(UINT, int, int) {
    MessageBeep(0);
    return TRUE;
}

BOOL StripeMode::OnRButtonDown(UINT flags, int x, int y) {
    if (flags & MK_LBUTTON) return SelectMode::OnRButtonDown(flags, x, y);
    return FALSE;
}
