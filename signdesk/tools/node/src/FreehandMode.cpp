/*
 * Lets the user draw a freehand stroke with the mouse and turns it into a fitted path in the sign.
 * A press starts capture, and Track places each pointer position: it can close onto the first
 * point, sit on a nearby open end or outline, or snap to the grid, and Shift erases back.
 * OnMouseMove samples these points into stroke while XOR feedback draws each new segment, and the
 * release hands the points to Place. Place fits them and does one of three things: replaces a
 * stretch of one sub-path, adds a new path object, or joins the stroke to the open ends it
 * touches, recording one undo step. The result is kept in last so the fit slider, color and width
 * commands can act on the stroke again; LastStrokeObject drops it once its object no longer
 * matches.
 */
#include "node/FreehandMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>

#include <app/AppSettings.h>
#include <app/CSignFrame.h>
#include <app/DefaultAttributes.h>
#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <mfc/CString.h>
#include <mfc/CToolBar.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <model/CSign.h>
#include <model/CUndoStep.h>
#include <pathkit/FragmentArray.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <pathkit/PathQueries.h>
#include <pathkit/SubPath.h>
#include <sheet/COleSheetView.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "node/NodeTools.h"
#include "node/OpenEnds.h"
#include "node/StrokeFit.h"
#include "node/StrokePlacement.h"

IMPLEMENT_DYNCREATE(FreehandMode, NodeEditMode)

BEGIN_MESSAGE_MAP(FreehandMode, NodeEditMode)
ON_COMMAND(NodeIds::ColorChange, OnColorChange)
ON_COMMAND(NodeIds::WidthChange, OnWidthChange)
ON_COMMAND(FreehandMode::NodeEditButton, OnNodeEditButton)
END_MESSAGE_MAP()

namespace {

// The largest fit tolerance, reached at slider 100, before FitAccuracy divides it by Scale().
constexpr float kFitPixels = 5.0f;

// Mouse flags carry no Alt bit, so the key is read directly; the high bit of GetKeyState means the
// key is down.
bool AltHeld() {
    return (::GetKeyState(VK_MENU) & 0x8000) != 0;
}

// The larger of the two axis distances, so a pick test against it covers a square around the
// point; for (0,0) and (3,-4) it gives 4.
float Chebyshev(const floatPoint& a, const floatPoint& b) {
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

} // namespace

// The slider is clamped to 0..100 and scales kFitPixels down, then Scale() divides it; slider 40
// with Scale() 2 gives 5 * 0.4 / 2 = 1.0, and slider 0 gives 0.
float FreehandMode::FitAccuracy() const {
    return kFitPixels * float(std::clamp(Options().Node.FitSlider, 0, 100)) / 100.0f / Scale();
}

// A new view drops the unfinished stroke and forgets its feedback, so no XOR drawing made in the
// old view is toggled again.
void FreehandMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    NodeEditMode::SetView(sheetView, fresh);
    stroke.clear();
    strokeFeedback.Forget();
}

// ---- the options bar

BOOL FreehandMode::Slider::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                         LRESULT* pResult) {
    // Only horizontal scrolls count, and only while the slider is tied to a tool; after
    // DestroyToolBarControls clears tool, messages go to the default handling.
    if (message == WM_HSCROLL && tool != nullptr) {
        tool->SetFitSlider(GetPos());
        if (pResult) *pResult = 0;
        return TRUE;
    }
    return CSliderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Does nothing without a sign view or when the slider window already exists, so repeated calls add
// the slider only once.
void FreehandMode::CreateToolBarControls() {
    auto* signView = dynamic_cast<CSignView*>(view);
    if (signView == nullptr || slider.m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    // The mode's buttons are loaded first, so the IDs read below are this mode's and the slider
    // lands after the last of them.
    signView->LoadModeToolBar(ToolBar);
    std::vector<UINT> ids;
    for (int i = 0; i < bar->GetCount(); ++i)
        ids.push_back(bar->GetItemID(i));
    // With six buttons, at is 6: the separator goes to slot 6 and the slider's 150-wide
    // placeholder to slot 7, whose rectangle the slider window then covers.
    const int at = int(ids.size());
    ids.push_back(ID_SEPARATOR);
    ids.push_back(SliderId);
    bar->SetButtons(ids.data(), int(ids.size()));
    bar->SetButtonInfo(at, ID_SEPARATOR, TBBS_SEPARATOR, 2);
    bar->SetButtonInfo(at + 1, SliderId, TBBS_SEPARATOR, 150);
    CRect r;
    bar->GetItemRect(at + 1, &r);
    // The slider is tied to this tool only if its window was created; it starts at the saved
    // option, clamped to 0..100.
    if (slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, r, bar, SliderId)) {
        slider.tool = this;
        slider.SetRange(0, 100);
        slider.SetPos(std::clamp(Options().Node.FitSlider, 0, 100));
    }
    RecalcModeToolBar(bar);
}

// tool is cleared before the window goes, so no notification sent during destruction reaches this
// mode.
void FreehandMode::DestroyToolBarControls() {
    slider.tool = nullptr;
    if (slider.m_hWnd != nullptr) slider.DestroyWindow();
}

// The slider's ID is claimed while it exists; a null pHandlerInfo means MFC is executing the
// command, not asking whether a handler exists, so only then is the position read.
BOOL FreehandMode::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == SliderId && slider.m_hWnd != nullptr) {
        if (pHandlerInfo == nullptr) SetFitSlider(slider.GetPos());
        return TRUE;
    }
    return NodeEditMode::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Clamps, and returns at once when the value has not changed, so repeated notifications at one
// position do no work; a change is saved to the options, mirrored on the slider, shown as status
// text and applied to the last stroke by Refit, or beeps when there is none.
void FreehandMode::SetFitSlider(int value) {
    value = std::clamp(value, 0, 100);
    if (value == Options().Node.FitSlider) return;
    Options().Node.FitSlider = value;
    if (slider.m_hWnd != nullptr && slider.GetPos() != value) slider.SetPos(value);
    if (view != nullptr) {
        CString format, text;
        format.LoadString(SliderText);
        text.Format(format, value);
        if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
        view->UpdateWindow();
    }
    if (last.points.size() >= 2)
        Refit();
    else
        MessageBeep(0);
}

// ---- the last stroke

CSignObj* FreehandMode::FindBySerial(DWORD serial) {
    // Serial 0 finds nothing; otherwise the whole object tree is walked until a serial matches.
    if (m_pSign == nullptr || serial == 0) return nullptr;
    CObjTreeIterator it(m_pSign);
    for (it.First(); !it.IsDone(); it.Next())
        if (CSignObj* obj = it.Current(); obj != nullptr && obj->m_nSerial == serial) return obj;
    return nullptr;
}

// Resetting last to its defaults is how the stroke is dropped: LastStrokeObject, Refit and the
// slider then find nothing to act on.
void FreehandMode::Forget() {
    last = LastStroke{};
}

// The stroke counts only while its object still has the remembered serial and stamp, and the
// sub-path and member range still fit inside it; any failed check forgets the stroke.
CPathObj* FreehandMode::LastStrokeObject() {
    auto* obj = dynamic_cast<CPathObj*>(FindBySerial(last.serial));
    if (obj == nullptr || obj->m_nStamp != last.stamp || last.subPath < 0 ||
        last.subPath >= int(obj->m_path.subPaths.Filled()) ||
        last.first + last.count >
            int(obj->m_path.subPaths[std::uint16_t(last.subPath)].members.Filled())) {
        Forget();
        return nullptr;
    }
    return obj;
}

void FreehandMode::OnDesignRestored() {
    // Undo and redo give the objects back as records held them: the stroke is history.
    Forget();
}

// Acts on the last stroke's object only; the palette bar's flags decide whether the fill, the
// outline color or both are set from the defaults.
void FreehandMode::OnColorChange() {
    CPathObj* obj = LastStrokeObject();
    CSignDoc* doc = Doc();
    auto* frame = view ? DYNAMIC_DOWNCAST(CSignFrame, view->GetParentFrame()) : nullptr;
    if (obj == nullptr || doc == nullptr || frame == nullptr) return;
    if (frame->paletteBar.fillChanged) obj->SetColor(Settings().DefaultFillColor);
    if (frame->paletteBar.outlineChanged) obj->SetOutlineColor(Settings().DefaultOutlineColor);
    view->InvalidateWorldRect(&obj->m_path.ctrlBox, TRUE, 8);
    Record("Color change");
}

// Gives the last stroke's object the default outline width and records it as its own step.
void FreehandMode::OnWidthChange() {
    CPathObj* obj = LastStrokeObject();
    if (obj == nullptr || Doc() == nullptr) return;
    obj->m_fOutlineWidth = Settings().DefaultWidth;
    view->InvalidateWorldRect(&obj->m_path.ctrlBox, TRUE, 8);
    Record("Width change");
}

// Posted rather than sent, so the NodeEdit command runs after this handler has returned.
void FreehandMode::OnNodeEditButton() {
    view->PostMessage(WM_COMMAND, NodeToolIds::NodeEdit, 0);
}

// ---- drawing the stroke

void FreehandMode::DrawStroke(std::size_t first, CDC* dc, const floatTMatrix& m) {
    // Draws the segments ending at index first and later, since segment i joins points i-1 and i;
    // first 0 is raised to 1, and first 5 draws from the segment 4-5 on.
    if (stroke.size() < 2) return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // NOTXOR drawing twice restores the pixels, which lets the same call both show and erase a
    // segment.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    for (std::size_t i = std::max<std::size_t>(first, 1); i < stroke.size(); ++i) {
        PathMember segment(stroke[i - 1], stroke[i]);
        Draw(dc, m, segment, PD_CURVE);
    }
    dc->SetROP2(oldRop);
}

void FreehandMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    NodeEditMode::DrawFeedback(dc, matrix);
    // The repaint wiped the stroke where it painted: put it back there.
    if (captured) strokeFeedback.Repaint(dc, matrix);
}

// Does nothing unless the feedback is shown; callers erase segments before removing their points
// and draw them after appending, since the points must exist when they are toggled.
void FreehandMode::ToggleStrokeFrom(std::size_t first) {
    if (!strokeFeedback.IsShown()) return;
    XorFeedback::DrawInView(*this,
                            [&](CDC* dc, const floatTMatrix& m) { DrawStroke(first, dc, m); });
}

// Converts the pointer to world space and decides its place in priority order: closing onto the
// first point, then an open end, then an outline, with Shift erasing instead; it returns FALSE
// only for non-finite coordinates.
BOOL FreehandMode::Track(UINT flags, int x, int y, floatPoint& p) {
    view->ClientToWorld(x, y, p);
    pointerEnd = EndPlace{};
    pointerPath = PathPlace{};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return FALSE;
    const float pick = PointTolerance();
    CSignDoc* doc = Doc();
    cursorId = CursorDraw;
    // More than two points are needed, so the samples just after the press cannot close the stroke
    // onto its start.
    if (captured && stroke.size() > 2 && Chebyshev(p, stroke[0]) < pick) {
        // Back at the first point: the stroke closes there.
        p = stroke[0];
        cursorId = CursorEnd;
    } else if (!(flags & MK_SHIFT)) {
        CPathObj* owner = nullptr;
        int s = -1;
        if (floatPoint* end = FindOpenEndNear(p, nullptr, pick, m_pSign, &owner, &s)) {
            p = *end;
            // The flag tells whether the end found is the start of member 0, by comparing its
            // address, rather than the sub-path's other end.
            pointerEnd =
                EndPlace{owner->m_nSerial, s,
                         end == &owner->m_path.subPaths[std::uint16_t(s)].members[0].start};
            cursorId = CursorEnd;
        } else {
            if (AltHeld()) {
                // The constraint is taken from the point before the last one, because with Alt the
                // last point is the moving one that OnMouseMove replaces.
                if ((flags & MK_CONTROL) && stroke.size() >= 2)
                    ConstrainToCrossHair(p, stroke[stroke.size() - 2]);
                if (doc) doc->SnapPoint(&p, SnapTolerance(), 0);
            }
            floatPoint q = p;
            unsigned hs = 0, hm = 0;
            std::uint32_t param = 0;
            // The hit test works on a copy, so p stays as it is when nothing counts; a hit moves p
            // onto the member at param.
            CPathObj* hit = HitTest(q, pick, &hs, &hm, &param);
            // While drawing, only the selected paths and the one the stroke began on count.
            if (hit != nullptr && captured && !hit->m_bSelected &&
                hit->m_nSerial != pressPath.serial)
                hit = nullptr;
            if (hit != nullptr) {
                hit->m_path.subPaths[std::uint16_t(hs)].members[std::uint16_t(hm)].GetPointAt(param,
                                                                                              p);
                pointerPath = PathPlace{hit->m_nSerial, int(hs), int(hm), param};
                cursorId = CursorOutline;
            }
        }
    } else {
        // Shift erases back to the first segment near the pointer.
        cursorId = CursorErase;
        // Takes the lowest segment near the pointer: with ten points and the pointer beside
        // segment 3-4, i is 4, segments from 4 on are erased and four points remain.
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            double t = 0;
            if (!IsBeside(stroke[i - 1], stroke[i], p, pick, t)) continue;
            ToggleStrokeFrom(i);
            stroke.resize(i);
            break;
        }
    }
    // The grid snaps only the first point here, and only when it sits on no end or outline; later
    // points snap only with Alt.
    if (stroke.empty() && doc && !pointerEnd.IsSet() && !pointerPath.IsSet())
        doc->SnapPoint(&p, SnapTolerance(), 0);
    ShowCursor(cursorId);
    return TRUE;
}

// Skips a repeat of the last point; past MaxStrokePoints further points are dropped with one beep
// per stroke, since overflowBeeped is reset on each press.
void FreehandMode::Sample(const floatPoint& p) {
    if (!stroke.empty() && stroke.back() == p) return;
    if (stroke.size() >= MaxStrokePoints) {
        if (!overflowBeeped) MessageBeep(0);
        overflowBeeped = TRUE;
        return;
    }
    stroke.push_back(p);
    ToggleStrokeFrom(stroke.size() - 1);
}

// Every press resets the stroke, the places and last; a Shift press or a missing sign starts no
// capture.
BOOL FreehandMode::OnLButtonDown(UINT flags, int x, int y) {
    bandStart = bandEnd = CPoint(x, y);
    dragState = DragNone;
    stroke.clear();
    strokeFeedback.Forget();
    overflowBeeped = FALSE;
    pressEnd = pointerEnd = EndPlace{};
    pressPath = pointerPath = PathPlace{};
    Forget();
    if (flags & MK_SHIFT) return TRUE;
    if (m_pSign == nullptr) return TRUE;
    ShowKeyHints(1, 0, 0, 1);
    floatPoint p;
    const BOOL usable = Track(flags, x, y, p);
    // The press places come from the Track above and decide, with the release places, how Place
    // joins the stroke.
    pressPath = pointerPath;
    pressEnd = pointerEnd;
    // Without Ctrl, every node and object selection is cleared before drawing starts.
    if (!(flags & MK_CONTROL)) {
        InvalidateNodeDisplay();
        UnselectAllNodes();
        InvalidateMarkedNodes();
        m_pSign->UnselectAll();
        InvalidateMarkedNodes();
        view->Invalidate(FALSE);
        view->UpdateWindow();
    }
    view->SetCapture();
    captured = TRUE;
    // A press at non-finite coordinates still captures, but the stroke starts empty.
    if (usable) stroke.push_back(p);
    strokeFeedback.Show();
    return TRUE;
}

// Without capture only the cursor and place are updated.
void FreehandMode::OnMouseMove(UINT flags, int x, int y) {
    if (view == nullptr || m_pSign == nullptr) return;
    floatPoint p;
    if (!captured) {
        Track(flags, x, y, p);
        ShowKeyHints(0, 0, 0, 0);
        return;
    }
    if (Track(flags, x, y, p)) {
        // With Alt the last segment follows the pointer as a straight line.
        if (AltHeld() && stroke.size() >= 2) {
            // With points A, B, C and Alt held, C is erased and removed before the pointer P is
            // sampled, giving A, B, P.
            ToggleStrokeFrom(stroke.size() - 1);
            stroke.pop_back();
        }
        Sample(p);
    }
    bandEnd = CPoint(x, y);
}

// The release point is tracked first, so releaseEnd and releasePath describe it; fewer than two
// points place nothing.
BOOL FreehandMode::OnLButtonUp(UINT flags, int x, int y) {
    if (!captured) return TRUE;
    OnMouseMove(flags, x, y);
    ::ReleaseCapture();
    captured = FALSE;
    strokeFeedback.Hide();
    CSignDoc* doc = Doc();
    if (stroke.size() < 2 || doc == nullptr) {
        stroke.clear();
        return TRUE;
    }
    const EndPlace releaseEnd = pointerEnd;
    const PathPlace releasePath = pointerPath;
    // The end point snaps to the grid only when the stroke is open and ends on no end or outline.
    if (stroke.back() != stroke.front() && !releaseEnd.IsSet() && !releasePath.IsSet())
        doc->SnapPoint(&stroke.back(), SnapTolerance(), 0);
    // The points and the joining plan are kept so Refit can fit them again at another accuracy.
    last.points = stroke;
    stroke.clear();
    // The places the stroke joins, for a fit again.
    plan = Plan{pressEnd, releaseEnd, pressPath, releasePath};
    if (!Place(last.points, FitAccuracy())) Forget();
    return TRUE;
}

// FitStroke yields a single sub-path, fit; without open ends, both ends on one sub-path replace a
// stretch, otherwise a new object is made, and any open end joins instead.
BOOL FreehandMode::Place(const std::vector<floatPoint>& points, float accuracy) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || m_pSign == nullptr) return FALSE;
    Path fitted;
    if (!FitStroke(points, accuracy, fitted)) return FALSE;
    SubPath& fit = fitted.subPaths[0];
    CPathObj* target = nullptr;
    const bool ends = plan.startEnd.IsSet() || plan.endEnd.IsSet();
    if (!ends && plan.startPath.IsSet() && plan.endPath.IsSet() &&
        plan.startPath.serial == plan.endPath.serial &&
        plan.startPath.subPath == plan.endPath.subPath) {
        // From one place of a sub-path to another: the stroke replaces the stretch between.
        target = dynamic_cast<CPathObj*>(FindBySerial(plan.startPath.serial));
        if (target == nullptr || plan.startPath.subPath >= int(target->m_path.subPaths.Filled()))
            return FALSE;
        SubPath& sp = target->m_path.subPaths[std::uint16_t(plan.startPath.subPath)];
        view->InvalidateWorldRect(&target->m_path.ctrlBox, TRUE, 8);
        if (!ReplaceStretch(sp, {plan.startPath.member, plan.startPath.param},
                            {plan.endPath.member, plan.endPath.param}, fit))
            return FALSE;
        target->m_path.Invalidate(SP_ALL_INVALID);
        target->m_path.Prepare();
    } else if (!ends) {
        target = new CPathObj;
        target->m_path.Concat(fitted);
        target->m_path.Prepare();
        ApplyDefaultAttributes(target, Settings());
        m_pSign->Add(target);
    } else {
        // Joined to the open ends it starts or ends on: the paths that own them become one.
        const EndPlace& first = plan.startEnd.IsSet() ? plan.startEnd : plan.endEnd;
        target = dynamic_cast<CPathObj*>(FindBySerial(first.serial));
        if (target == nullptr || first.subPath >= int(target->m_path.subPaths.Filled()))
            return FALSE;
        Path work;
        view->InvalidateWorldRect(&target->m_path.ctrlBox, TRUE, 8);
        work.AddSubPath(target->m_path.subPaths[std::uint16_t(first.subPath)]);
        CPathObj* other = nullptr;
        if (plan.startEnd.IsSet() && plan.endEnd.IsSet() &&
            (plan.endEnd.serial != plan.startEnd.serial ||
             plan.endEnd.subPath != plan.startEnd.subPath)) {
            other = dynamic_cast<CPathObj*>(FindBySerial(plan.endEnd.serial));
            if (other != nullptr && plan.endEnd.subPath < int(other->m_path.subPaths.Filled())) {
                view->InvalidateWorldRect(&other->m_path.ctrlBox, TRUE, 8);
                work.AddSubPath(other->m_path.subPaths[std::uint16_t(plan.endEnd.subPath)]);
            }
        }
        work.AddSubPath(fit);
        work.SelectPM(0, 0);
        FragmentArray fragments;
        fragments.FillWithSelected(work);
        Path joined;
        fragments.BuildPath(joined);
        joined.UnSelectPM(0, 0);
        target->m_path.Concat(joined);
        target->m_path.Clean();
        target->m_path.Invalidate(SP_ALL_INVALID);
        target->m_path.Prepare();
        // The other path gives up its joined sub-path, so it is cleaned and restamped, and
        // RemoveEmptyParts drops what is left empty.
        if (other != nullptr && other != target) {
            other->m_path.Clean();
            other->m_path.Invalidate(SP_ALL_INVALID);
            other->m_path.Prepare();
            other->UpdateStamp();
        }
        RemoveEmptyParts();
    }
    int s = -1, firstMember = -1, count = 0;
    // Only when TakeStrokeRange finds the stroke's members can the stroke later be refit,
    // recolored or given a new width.
    const bool located = TakeStrokeRange(target->m_path, s, firstMember, count);
    target->RefreshBBox();
    target->UpdateStamp();
    target->Select();
    m_pSign->CountLayerObjects();
    m_pSign->RefreshBounds(1);
    m_pSign->UpdateSelection();
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    view->InvalidateWorldRect(&target->m_path.ctrlBox, TRUE, 8);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    Record("Freehand drawing");
    if (located) {
        last.serial = target->m_nSerial;
        last.stamp = target->m_nStamp;
        last.subPath = s;
        last.first = firstMember;
        last.count = count;
        // The step count and newest step are kept so Refit can tell whether this placement is
        // still the last step.
        const int steps = doc->GetStepCount();
        last.stepCount = steps;
        last.step = steps > 0 ? doc->GetStep(steps - 1) : nullptr;
    } else {
        Forget();
    }
    return TRUE;
}

// A refit needs the stroke's object and at least two kept points, and beeps otherwise.
void FreehandMode::Refit() {
    CSignDoc* doc = Doc();
    CPathObj* obj = LastStrokeObject();
    if (doc == nullptr || obj == nullptr || last.points.size() < 2) {
        MessageBeep(0);
        return;
    }
    const std::vector<floatPoint> points = last.points;
    const int steps = doc->GetStepCount();
    // The stroke's step is the newest only when both the count and the last step match what Place
    // remembered.
    const bool newest =
        steps > 0 && steps == last.stepCount && doc->GetStep(steps - 1) == last.step;
    if (newest) {
        // The stroke's own step takes the new fit: the stroke is placed again where it was.
        InvalidateNodeDisplay();
        doc->Undo();
        Attach(&doc->m_sheet);
        ClearHit();
        // As the stroke left it: only its object selected.
        m_pSign->UnselectAll();
        // Place fills every field of last but the points, so they are put back for later refits;
        // if placing fails, Redo restores the old stroke.
        last.points = points;
        if (!Place(points, FitAccuracy())) {
            doc->Redo();
            Attach(&doc->m_sheet);
            Forget();
        }
        return;
    }
    // Another step came since: the members of the stroke are replaced in place, as a step of
    // their own.
    Path fitted;
    if (!FitStroke(points, FitAccuracy(), fitted)) return;
    SubPath& fit = fitted.subPaths[0];
    SubPath& sp = obj->m_path.subPaths[std::uint16_t(last.subPath)];
    const PathMember& a = sp.members[std::uint16_t(last.first)];
    const PathMember& b = sp.members[std::uint16_t(last.first + last.count - 1)];
    const floatPoint fs = fit.members[0].start;
    const floatPoint fe = fit.members[std::uint16_t(fit.members.Filled() - 1)].end;
    // The fit must start and end where the old range did, either way round; otherwise nothing
    // changes.
    if (!(fs == a.start && fe == b.end)) {
        if (!(fs == b.end && fe == a.start)) return;
        fit.Reverse();
    }
    view->InvalidateWorldRect(&obj->m_path.ctrlBox, TRUE, 8);
    std::vector<PathMember> members(fit.members.begin(), fit.members.end());
    // The mark lets TakeStrokeRange find the new members; with first 3 and count 4, a six-member
    // fit replaces members 3..6 and takes 3..8.
    for (PathMember& m : members)
        m.flags |= StrokeMark;
    sp.members.DeleteAt(std::uint16_t(last.first), std::uint16_t(last.count));
    sp.members.InsertAt(std::uint16_t(last.first), members.data(), std::uint16_t(members.size()));
    sp.Invalidate(SP_ALL_INVALID);
    obj->m_path.Prepare();
    int s = -1, first = -1, count = 0;
    const bool located = TakeStrokeRange(obj->m_path, s, first, count);
    obj->RefreshBBox();
    obj->UpdateStamp();
    m_pSign->RefreshBounds(1);
    ComputeSelectionBox();
    CountSelectedNodes(nullptr, nullptr, nullptr);
    view->InvalidateWorldRect(&obj->m_path.ctrlBox, TRUE, 8);
    InvalidateMarkedNodes();
    view->UpdateWindow();
    Record("Freehand drawing");
    if (!located) {
        Forget();
        return;
    }
    last.serial = obj->m_nSerial;
    last.stamp = obj->m_nStamp;
    last.subPath = s;
    last.first = first;
    last.count = count;
    last.points = points;
    last.stepCount = doc->GetStepCount();
    last.step = last.stepCount > 0 ? doc->GetStep(last.stepCount - 1) : nullptr;
}

// ---- keys and feedback

void FreehandMode::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Shift during capture shows the erase cursor; Space without capture switches to the NodeEdit
    // command.
    if (key == VK_SHIFT && captured) {
        ShowCursor(CursorErase);
        return;
    }
    if (key == VK_SPACE && !captured) {
        view->PostMessage(WM_COMMAND, NodeToolIds::NodeEdit, 0);
        return;
    }
    NodeEditMode::OnKeyDown(key, repeat, flags);
}

void FreehandMode::OnKeyUp(UINT key, UINT, UINT) {
    if (key == VK_SHIFT && captured) ShowCursor(CursorDraw);
}

// Only the stroke's feedback, and only during capture, is hidden or shown here.
void FreehandMode::HideFeedback() {
    if (captured) strokeFeedback.Hide();
}

void FreehandMode::ShowFeedback() {
    if (captured) strokeFeedback.Show();
}
