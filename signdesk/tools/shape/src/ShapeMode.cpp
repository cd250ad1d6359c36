/*
 * The common drag logic of the shape tools. A left press either grabs a handle of the shape being
 * edited, which puts a duplicate into workingShape, or asks the concrete tool's CreateShape for a
 * new one. Mouse moves reshape workingShape through UpdatePlacement or MoveHandle and redraw it in
 * XOR through shapeFeedback. On release, FinishCreation adds the shape, merges it into the
 * selected path, or treats the gesture as a click. FinishHandleEdit puts the duplicate in place of
 * the original. The mode owns workingShape and deletes it on each press, on release and in the
 * destructor. The drawing method and the AutoMerge mode are read from Options().Shape.
 */
#include "shape/ShapeMode.h"

#include <algorithm>
#include <app/ToolOptions.h>
#include <cmath>
#include <cstring>
#include <numbers>

#include <app/AppSettings.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <model/CShapeObj.h>
#include <model/CSign.h>
#include <model/ToolGeometry.h>
#include <pathkit/NumericToolkit.h>
#include <select/WeldMode.h>
#include <sheet/COleSheetView.h>
#include <sheet/SheetSettings.h>
#include <toolkit/HandleInk.h>
#include <win32/user.h>

IMPLEMENT_DYNAMIC(ShapeMode, SelectMode)

BEGIN_MESSAGE_MAP(ShapeMode, SelectMode)
ON_COMMAND(ShapeIds::MethodCentre, OnMethodCentre)
ON_COMMAND(ShapeIds::MethodCircle, OnMethodCircle)
ON_COMMAND(ShapeIds::MethodRectangle, OnMethodRectangle)
ON_UPDATE_COMMAND_UI(ShapeIds::MethodCentre, OnUpdateMethod)
ON_UPDATE_COMMAND_UI(ShapeIds::MethodCircle, OnUpdateMethod)
ON_UPDATE_COMMAND_UI(ShapeIds::MethodRectangle, OnUpdateMethod)
ON_COMMAND(ShapeIds::MergeOff, OnMergeOff)
ON_COMMAND(ShapeIds::MergeUnite, OnMergeUnite)
ON_COMMAND(ShapeIds::MergeSubtract, OnMergeSubtract)
ON_UPDATE_COMMAND_UI(ShapeIds::MergeUnite, OnUpdateAutoMerge)
ON_UPDATE_COMMAND_UI(ShapeIds::MergeSubtract, OnUpdateAutoMerge)
END_MESSAGE_MAP()

namespace {

// Radius in device pixels of the round marker drawn on each handle.
constexpr int MarkerRadius = 4;

void ApplyDefaults(CSignObj* obj, const AppSettings& settings) {
    obj->SetColor(settings.GetDefaultFillColor());
    obj->SetOutlineColor(settings.GetDefaultOutlineColor());
    obj->m_fOutlineWidth = settings.GetDefaultWidth();
    // The layer argument is narrowed to a char.
    obj->SetLayer(char(settings.GetDefaultLayer(0)), 0);
}

// Whole matrices, so that each step applies to the translation gathered before it too.
floatTMatrix Rotation(double angle) {
    // The order (c, s, −s, c) rotates counter-clockwise when products are applied from left to
    // right, which is how UpdatePlacement composes them.
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    return floatTMatrix(c, s, -s, c, 0, 0);
}

floatTMatrix Scaling(float k) {
    return floatTMatrix(k, 0, 0, k, 0, 0);
}

floatTMatrix Shift(float x, float y) {
    return floatTMatrix(1, 0, 0, 1, x, y);
}

int Sign(float v) {
    // Zero maps to 0. MakeSquare relies on this to flatten a drag that has no height.
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

ShapeMode::~ShapeMode() {
    delete workingShape;
}

float ShapeMode::PickDistance() const {
    // The view's mouse sensitivity and snap proximity are divided by the scale. This turns them
    // into world units.
    return float(view->Sheet().UsableMouseSens()) / Scale();
}

float ShapeMode::SnapDistance() const {
    return float(view->Sheet().SnapProximity) / Scale();
}

void ShapeMode::SetView(COleSheetView* sheetView, BOOL fresh) {
    SelectMode::SetView(sheetView, fresh);
    CSignDoc* doc = Doc();
    // With no shape to edit, the selection is cleared when the view is set.
    if (doc != nullptr && GetEditedShape() == nullptr) {
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
    }
}

void ShapeMode::Activate() {
    BuildToolBar();
    SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
    RefreshSelection();
    // A shape for editing takes precedence over a merge target. Either branch records a "Selection
    // change" step.
    if (CShapeObj* shape = GetEditedShape())
        SelectShapeForEditing(shape);
    else if (CPathObj* path = GetMergeTarget())
        SelectMergeTarget(path);
}

void ShapeMode::Deactivate(COleOperatingMode* next) {
    // The XOR picture is removed before the base deactivates, so no leftover image remains on the
    // view.
    shapeFeedback.Hide();
    SelectMode::Deactivate(next);
}

void ShapeMode::RefreshSelection() {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    doc->m_sheet.UpdateSelection();
    if (view != nullptr && view->m_hWnd != nullptr) view->Invalidate(FALSE);
    ShowSelectionStatus();
}

// ---- feedback

void ShapeMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    CShapeObj* shape = workingShape != nullptr ? workingShape : GetEditedShape();
    // A shape whose path has no filled sub-paths gets no markers.
    if (shape == nullptr || shape->m_path.subPaths.Filled() == 0) return;
    HandleInk ink(dc);
    for (int i = 0; i < shape->GetHandleCount(); ++i) {
        floatPoint h;
        if (!shape->GetHandlePoint(i, h)) continue;
        m.Transform(h.x, h.y);
        // Adding 0.5 and taking the floor rounds to the nearest pixel. For example, 3.5 becomes 4
        // and −2.6 becomes −3.
        DrawRoundMarker(dc, int(std::floor(h.x + 0.5f)), int(std::floor(h.y + 0.5f)), MarkerRadius);
    }
}

void ShapeMode::DrawFeedback(CDC* dc, const floatTMatrix* matrix) {
    if (view == nullptr || matrix == nullptr) return;
    // The repaint drew the design without the working shape: its XOR picture is gone.
    shapeFeedback.Forget();
    // Handles of the edited shape are drawn here only when there is no working shape. While there
    // is one, DrawShape draws its handles inside the XOR picture.
    if (!feedbackHidden && workingShape == nullptr) DrawHandles(dc, *matrix);
    CSignDoc* doc = Doc();
    if (doc != nullptr && doc->m_sheet.UpdateSelection() != 0) DrawPreview(dc, *matrix);
    if (!feedbackHidden) ShowShapeFeedback();
}

void ShapeMode::DrawShape(CDC* dc, const floatTMatrix& m) {
    if (workingShape == nullptr) return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // With R2_NOTXORPEN, drawing the same outline twice restores the pixels. This is how
    // shapeFeedback can hide the picture again.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    workingShape->PaintOutline(dc, m, 0);
    dc->SetROP2(oldRop);
    penSelection.Restore();
    DrawHandles(dc, m);
}

void ShapeMode::ShowShapeFeedback() {
    if (workingShape != nullptr) shapeFeedback.Show();
}

void ShapeMode::HideFeedback() {
    shapeFeedback.Hide();
    // While the flag is set, DrawFeedback neither draws handles nor shows the shape, until
    // ShowFeedback clears it.
    feedbackHidden = 1;
}

void ShapeMode::ShowFeedback() {
    feedbackHidden = 0;
    ShowShapeFeedback();
}

// ---- the tool bar

void ShapeMode::BuildToolBar() {}

void ShapeMode::DestroyToolBar() {}

// ---- handles and placement

int ShapeMode::HitHandle(floatPoint& p) {
    CShapeObj* shape = GetEditedShape();
    if (shape == nullptr || view == nullptr) return -1;
    const float pick = PickDistance();
    for (int i = 0; i < shape->GetHandleCount(); ++i) {
        floatPoint h;
        if (!shape->GetHandlePoint(i, h)) continue;
        // Chebyshev distance: the point hits when it lies inside a square of half-side pick around
        // the handle. For example, with pick 2, a handle at (10, 10) is hit from (11.5, 8.5).
        if (std::max(std::fabs(p.x - h.x), std::fabs(p.y - h.y)) <= pick) return i;
    }
    return -1;
}

void ShapeMode::UpdatePlacement() {
    if (workingShape == nullptr) return;
    const float dx = currentWorld.x - pressWorld.x, dy = currentWorld.y - pressWorld.y;
    const float r = float(std::hypot(double(dx), double(dy)));
    // The unit shape's first vertex lies at this start angle. Each method below turns that angle
    // so it points along the drag.
    const double start = workingShape->GetStartAngle();
    // Gives the direction of the drag measured from the x axis.
    const double direction = VectAngle(1, 0, dx, dy);
    floatTMatrix m;
    switch (Options().Shape.DrawingMethod) {
    case 0:
        // The press point is the centre, the first vertex lies at the pointer.
        m = Rotation(direction - start) * Scaling(r) * Shift(pressWorld.x, pressWorld.y);
        break;
    case 1: {
        // Press point and pointer are the ends of a diameter, the first vertex at the pointer.
        const double a = start + std::numbers::pi;
        // The first shift moves the unit circle so the point opposite the start angle sits on the
        // origin. The start vertex is then at distance 2. Worked example: start 90° and drag from
        // (0, 0) to (10, 0). The vertex at (0, 2) rotates to (2, 0) and scales to (10, 0).
        m = Shift(float(-std::cos(a)), float(-std::sin(a))) *
            Rotation(direction - a + std::numbers::pi) * Scaling(r / 2) *
            Shift(pressWorld.x, pressWorld.y);
        break;
    }
    case 2: {
        // The unit shape's own box onto the rectangle of the drag.
        workingShape->m_matrix.IdentMatrix();
        // The matrix is reset and the shape rebuilt, so accBox is the unit shape's own box and not
        // the previous placement's.
        workingShape->RebuildShape();
        const floatBBox base = workingShape->m_path.accBox;
        const floatBBox to(
            std::min(pressWorld.x, currentWorld.x), std::min(pressWorld.y, currentWorld.y),
            std::max(pressWorld.x, currentWorld.x), std::max(pressWorld.y, currentWorld.y));
        BoxTransformation(m, base, to);
        break;
    }
    default:
        // An unknown method leaves the shape as it was.
        return;
    }
    workingShape->m_matrix = m;
    workingShape->RebuildShape();
}

void ShapeMode::MakeSquare() {
    const float side = std::fabs(currentWorld.x - pressWorld.x);
    // Worked example: press (0, 0) and current (5, −2). The result is y = −5. A drag with no
    // height stays flat, because Sign(0) is 0.
    currentWorld.y = pressWorld.y + float(Sign(currentWorld.y - pressWorld.y)) * side;
}

// ---- the mouse

BOOL ShapeMode::OnLButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return FALSE;
    view->ClientToWorld(x, y, pressWorld);
    // The press point is snapped before the handle test. A handle is therefore found at the
    // snapped point.
    doc->SnapPoint(&pressWorld, SnapDistance(), 0);
    handleIndex = HitHandle(pressWorld);
    ShowKeyHints(1, 1, 0, 0);
    shapeFeedback.Hide();
    // Any leftover shape from an earlier drag is dropped before a new one is made.
    delete workingShape;
    workingShape = nullptr;
    if (handleIndex == -1) {
        dragState = Creating;
        SetViewCursor(ToolCursor(ShapeIds::CursorCreate));
        CreateShape();
        // If the concrete tool makes no shape, the press is ignored without capturing the mouse.
        if (workingShape == nullptr) {
            dragState = Idle;
            return TRUE;
        }
        workingShape->RebuildShape();
        const float pick = PickDistance();
        // The starting point is offset by one pick distance on each axis. This gives the first
        // feedback a non-zero size before any move.
        currentWorld = floatPoint(pressWorld.x + pick, pressWorld.y + pick);
        UpdatePlacement();
    } else {
        CShapeObj* edited = GetEditedShape();
        SetViewCursor(::LoadCursorA(nullptr, IDC_CROSS));
        dragState = EditingHandle;
        // The original's box is kept for the undo invalidation that FinishHandleEdit performs.
        savedBox = *edited->GetBBox();
        workingShape = static_cast<CShapeObj*>(edited->Duplicate());
        workingShape->Select();
        currentWorld = pressWorld;
    }
    ShowShapeFeedback();
    view->SetCapture();
    captured = TRUE;
    return TRUE;
}

void ShapeMode::OnMouseMove(UINT flags, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    view->ClientToWorld(x, y, currentWorld);
    // Without capture the mode is only hovering. The cross cursor marks a grabbable handle, and
    // the arrow is shown everywhere else.
    if (::GetCapture() != view->m_hWnd) {
        floatPoint p = currentWorld;
        const int hit = HitHandle(p);
        ShowKeyHints(0, 0, 0, 0);
        SetViewCursor(::LoadCursorA(nullptr, hit >= 0 ? IDC_CROSS : IDC_ARROW));
        return;
    }
    ShowKeyHints(0, 1, 0, 0);
    if (dragState == Creating) {
        // Squaring happens before snapping, so a snapped point can undo the square.
        if (flags & MK_CONTROL) MakeSquare();
        doc->SnapPoint(&currentWorld, SnapDistance(), 0);
        shapeFeedback.Hide();
        UpdatePlacement();
        ShowShapeFeedback();
    } else if (dragState == EditingHandle && workingShape != nullptr) {
        // Handle 0 with Ctrl stays on the cross-hair's axes through the press point.
        if (handleIndex == 0 && (flags & MK_CONTROL))
            RotatePointAbout(pressWorld.x, pressWorld.y, currentWorld, view->crossHairAngle);
        doc->SnapPoint(&currentWorld, SnapDistance(), 0);
        shapeFeedback.Hide();
        workingShape->MoveHandle(handleIndex, currentWorld, flags);
        ShowShapeFeedback();
    } else {
        // Captured, but neither creating nor editing a handle.
        MessageBeep(0);
    }
}

BOOL ShapeMode::OnLButtonUp(UINT flags, int x, int y) {
    SetViewCursor(::LoadCursorA(nullptr, IDC_ARROW));
    CSignDoc* doc = Doc();
    // A release without this view's capture only resets the state.
    if (doc == nullptr || view == nullptr || ::GetCapture() != view->m_hWnd) {
        dragState = Idle;
        return TRUE;
    }
    ::ReleaseCapture();
    captured = FALSE;
    floatPoint release;
    view->ClientToWorld(x, y, release);
    doc->SnapPoint(&release, SnapDistance(), 0);
    if (dragState == Creating) {
        FinishCreation(flags, release);
    } else if (dragState == EditingHandle) {
        FinishHandleEdit();
    }
    // The finish routines set workingShape to null when they take ownership. Anything still left
    // here is discarded.
    delete workingShape;
    workingShape = nullptr;
    dragState = Idle;
    return TRUE;
}

void ShapeMode::FinishCreation(UINT flags, floatPoint release) {
    CSignDoc* doc = Doc();
    shapeFeedback.Hide();
    currentWorld = release;
    // The release point is squared again, because the final placement is rebuilt from it.
    if (flags & MK_CONTROL) MakeSquare();
    UpdatePlacement();
    CShapeObj* shape = workingShape;
    workingShape = nullptr;
    ApplyDefaults(shape, Settings());
    // The merge target is read here, before the new shape changes the selection.
    CPathObj* target = GetMergeTarget();
    shape->RebuildShape();
    const floatBBox* box = shape->m_path.subPaths.Filled() != 0 ? shape->GetBBox() : nullptr;
    const float pick = PickDistance();
    const float extent = std::min(std::fabs(currentWorld.x - pressWorld.x),
                                  std::fabs(currentWorld.y - pressWorld.y));
    // A shape is rejected when it has no filled sub-paths or a zero width or height, or when the
    // rectangle method leaves the smaller side within the pick distance. Worked example: with pick
    // 1.5 and press (0, 0), a release at (1, 1) counts as a click. A release at (10, 1) is dropped
    // without any action.
    if (box == nullptr || box->right - box->left == 0 || box->top - box->bottom == 0 ||
        (Options().Shape.DrawingMethod == 2 && extent <= pick)) {
        delete shape;
        if (std::max(std::fabs(release.x - pressWorld.x), std::fabs(release.y - pressWorld.y)) <=
            pick)
            TakeClick(release);
        return;
    }
    // When AutoMerge is off, the parametric shape is kept as it is.
    if (Options().Shape.AutoMergeMode == 0) {
        doc->AddObject(shape, TRUE, -1);
        doc->RecordStep("Create shape");
    } else if (target == nullptr) {
        // AutoMerge with no target adds a plain path copy of the shape instead of the shape
        // itself.
        CSignObj* path = shape->CPathObj::Duplicate();
        delete shape;
        doc->AddObject(path, TRUE, -1);
        doc->RecordStep("Create shape with AutoMerge");
    } else {
        const BOOL merged = MergeInto(target, shape);
        delete shape;
        if (!merged) {
            // The design stays as it was; the status bar says why.
            MessageBeep(0);
            CString text;
            text.LoadString(WeldIds::Failed);
            if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
            return;
        }
        doc->UpdateSelectedObjects();
        doc->RecordStep("Create shape with AutoMerge");
    }
    RefreshSelection();
    view->UpdateWindow();
}

BOOL ShapeMode::MergeInto(CPathObj* target, CShapeObj* shape) {
    CSignDoc* doc = Doc();
    auto* copy = static_cast<CSignObj*>(target->Duplicate());
    // Operation 1 for Unite and 3 for Subtract. Any non-zero return code counts as failure, the
    // copy is dropped and the target is left as it was.
    const int code =
        copy->ApplyBooleanOp(Options().Shape.AutoMergeMode == 1 ? 1 : 3, shape->m_path);
    if (code != 0) {
        delete copy;
        return FALSE;
    }
    // The combined path takes the target's place and identity.
    copy->m_nSerial = target->m_nSerial;
    copy->Select();
    copy->RefreshBBox();
    copy->UpdateStamp();
    doc->UpdateSelectedObjects();
    doc->m_sheet.ReplaceObject(target, copy);
    doc->m_sheet.RefreshBounds(1);
    doc->m_sheet.UpdateSelection();
    return TRUE;
}

void ShapeMode::FinishHandleEdit() {
    CSignDoc* doc = Doc();
    shapeFeedback.Hide();
    CShapeObj* edited = GetEditedShape();
    CShapeObj* copy = workingShape;
    if (edited == nullptr || copy == nullptr) return;
    workingShape = nullptr;
    floatBBox extentBefore;
    doc->GetExtent(extentBefore);
    doc->InvalidateUndoBox(&savedBox);
    copy->UpdateStamp();
    copy->m_nSerial = edited->m_nSerial;
    // The fill keeps its place on the shape: undo the old placement, apply the new one.
    if (copy->m_pFill != nullptr || copy->m_pTransparencyFill != nullptr) {
        // The inverse of the old placement followed by the new one. This moves the fill from its
        // old position on the shape to the same position on the reshaped copy.
        const floatTMatrix follow = edited->m_matrix.Inv() * copy->m_matrix;
        if (copy->m_pFill != nullptr) copy->TransformFill(follow);
        if (copy->m_pTransparencyFill != nullptr) copy->TransformTransparency(follow);
    }
    doc->m_sheet.ReplaceObject(edited, copy);
    doc->m_sheet.RefreshBounds(1);
    doc->m_sheet.UpdateSelection();
    floatBBox extentAfter;
    doc->GetExtent(extentAfter);
    // If the design's extent did not change, only the copy's box is repainted for undo. Otherwise
    // the whole area is repainted.
    if (std::memcmp(&extentBefore, &extentAfter, sizeof extentAfter) == 0)
        doc->InvalidateUndoBox(copy->GetBBox());
    else
        doc->InvalidateUndoBox(nullptr);
    RefreshSelection();
    view->UpdateWindow();
    doc->RecordStep("Edit shape");
}

void ShapeMode::TakeClick(floatPoint p) {
    CSignDoc* doc = Doc();
    CSignObj* hit = doc->m_sheet.HitTest(p, PickDistance(), DocSettings().Detail, 0);
    auto* path = dynamic_cast<CPathObj*>(hit);
    // A click on empty ground, a locked object or something that is not a path clears the
    // selection.
    if (path == nullptr || path->m_bLocked) {
        SelectShapeForEditing(nullptr);
    } else if (auto* shape = dynamic_cast<CShapeObj*>(path)) {
        SelectShapeForEditing(shape);
    } else if (Options().Shape.AutoMergeMode == 0) {
        SelectShapeForEditing(nullptr);
    } else {
        SelectMergeTarget(path);
    }
}

// ---- AutoMerge

CPathObj* ShapeMode::GetMergeTarget() {
    CSignDoc* doc = Doc();
    // Exactly one selected object is required. It must be a path that is unlocked and editable.
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1) return nullptr;
    const int i = doc->m_sheet.m_nFirstSelected;
    if (i < 0 || i >= doc->m_sheet.GetSize()) return nullptr;
    auto* path = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(i));
    if (path == nullptr || path->m_bLocked || !path->IsEditable()) return nullptr;
    return path;
}

void ShapeMode::SelectMergeTarget(CPathObj* path) {
    CSignDoc* doc = Doc();
    doc->m_sheet.UnselectAll();
    path->Select();
    RefreshSelection();
    // The selection change is recorded as its own step.
    doc->RecordStep("Selection change");
}

// ---- commands

void ShapeMode::OnMethod(UINT id) {
    // Any id other than Centre or Circle sets method 2, the rectangle.
    Options().Shape.DrawingMethod = id == ShapeIds::MethodCentre   ? 0
                                    : id == ShapeIds::MethodCircle ? 1
                                                                   : 2;
}

void ShapeMode::OnUpdateMethod(CCmdUI* pCmdUI) {
    const int method = pCmdUI->m_nID == ShapeIds::MethodCentre   ? 0
                       : pCmdUI->m_nID == ShapeIds::MethodCircle ? 1
                                                                 : 2;
    pCmdUI->SetCheck(Options().Shape.DrawingMethod == method);
}

void ShapeMode::OnAutoMerge(UINT id) {
    // Any id other than Off or Unite sets mode 2, Subtract.
    Options().Shape.AutoMergeMode = id == ShapeIds::MergeOff     ? 0
                                    : id == ShapeIds::MergeUnite ? 1
                                                                 : 2;
}

void ShapeMode::OnUpdateAutoMerge(CCmdUI* pCmdUI) {
    // Only the Unite and Subtract buttons have an update handler. Any id other than Unite is
    // compared against mode 2.
    pCmdUI->SetCheck(Options().Shape.AutoMergeMode ==
                     (pCmdUI->m_nID == ShapeIds::MergeUnite ? 1 : 2));
}
