/*
 * The regular-shape tool's parameters: the tool's own kind, corner flag and corner count, and one
 * regular shape that may be selected for editing (EditedRegShape). Each parameter change goes
 * first to that shape, if there is one, through ModifyShape, which rebuilds and repaints it and
 * records one "Modify shape" step. After that the tool keeps the value for the next shape
 * CreateShape makes. Commands from the kind buttons, the corner menu and the tool bar's corner
 * field all lead into SetKind, ToggleCornerFlag and SetCorners. During a creating drag,
 * OnMouseMove shows the drag's size in the status bar using the drawing method from
 * Options().Shape.
 */
#include "shape/RegShapeMode.h"

#include <app/ToolOptions.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <app/AppIds.h>
#include <app/ModeToolBar.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CMenu.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <model/CShapeObj.h>
#include <model/CSign.h>
#include <select/SelectMode.h>
#include <settings/CUnit.h>
#include <sheet/COleSheetView.h>
#include <support/CopyMenuItem.h>
#include <support/MeasureFields.h>
#include <view/CSignView.h>
#include <win32/user.h>

#include "shape/ShapeTools.h"

IMPLEMENT_DYNCREATE(RegShapeMode, ShapeMode)

BEGIN_MESSAGE_MAP(RegShapeMode, ShapeMode)
ON_COMMAND(RegShapeIds::KindPolygon, OnKindPolygon)
ON_COMMAND(RegShapeIds::KindEllipse, OnKindEllipse)
ON_COMMAND(RegShapeIds::KindStar, OnKindStar)
ON_UPDATE_COMMAND_UI(RegShapeIds::KindPolygon, OnUpdateKind)
ON_UPDATE_COMMAND_UI(RegShapeIds::KindEllipse, OnUpdateKind)
ON_UPDATE_COMMAND_UI(RegShapeIds::KindStar, OnUpdateKind)
ON_COMMAND(RegShapeIds::CornerFlag, OnCornerFlag)
ON_UPDATE_COMMAND_UI(RegShapeIds::CornerFlag, OnUpdateCornerFlag)
ON_COMMAND_RANGE(RegShapeIds::CornersFirst, RegShapeIds::CornersLast, OnCorners)
ON_COMMAND(ShapeToolIds::Rectangle, OnBoxRectangle)
ON_COMMAND(ShapeToolIds::Ellipse, OnBoxEllipse)
ON_UPDATE_COMMAND_UI(ShapeToolIds::Rectangle, OnUpdateBoxKind)
ON_UPDATE_COMMAND_UI(ShapeToolIds::Ellipse, OnUpdateBoxKind)
END_MESSAGE_MAP()

float RegShapeMode::StarInnerRadius(int n, float innerAngle) {
    // A count of zero or less yields radius 0, which keeps the division below from running. Worked
    // example for n = 5: 360 / 5 = 72 degrees, and with innerAngle 0.5, 0.5 · cos(36°) ≈ 0.405.
    // The division is an integer one, so for n = 7 the step is 51 degrees and not 51.43.
    if (n <= 0) return 0;
    // Whole degrees between two points, as the shape itself steps them.
    const double step = double(360 / n) * std::numbers::pi / 180;
    return float(0.5 * std::cos(step * innerAngle));
}

// The base runs first. It builds the bar and takes a selected shape's parameters. Only after that
// does the tool-box kind override the kind.
void RegShapeMode::Activate() {
    ShapeMode::Activate();
    if (startKind >= 0) ChooseKind(startKind);
    // This resets after a single use, so a later activation that comes without a tool-box request
    // keeps the tool as it was left.
    startKind = -1;
}

CRegShapeObj* RegShapeMode::EditedRegShape() {
    CSignDoc* doc = Doc();
    // A shape counts only if it is the one and only selected object. Also, it must be a regular
    // shape that is not locked.
    if (doc == nullptr || doc->m_sheet.UpdateSelection() != 1) return nullptr;
    const int i = doc->m_sheet.m_nFirstSelected;
    if (i < 0 || i >= doc->m_sheet.GetSize()) return nullptr;
    auto* shape = dynamic_cast<CRegShapeObj*>(doc->m_sheet.GetObj(i));
    return shape != nullptr && !shape->m_bLocked ? shape : nullptr;
}

CShapeObj* RegShapeMode::GetEditedShape() {
    return EditedRegShape();
}

void RegShapeMode::SelectShapeForEditing(CShapeObj* shape) {
    CSignDoc* doc = Doc();
    if (doc == nullptr) return;
    // The selection is cleared even when shape is null, so a null call leaves nothing selected.
    doc->m_sheet.UnselectAll();
    if (shape != nullptr) {
        // A shape that is not a regular shape is still selected, but the tool's parameters stay as
        // they were.
        if (auto* reg = dynamic_cast<CRegShapeObj*>(shape)) {
            shapeKind = reg->m_nShapeKind;
            cornerFlag = reg->m_bRounded;
            cornerCount = reg->m_nCorners;
        }
        shape->Select();
        UpdateCornerField();
    }
    RefreshSelection();
    // This step is recorded on every call, including a call with null.
    doc->RecordStep("Selection change");
}

void RegShapeMode::CreateShape() {
    auto* shape = new CRegShapeObj;
    // New shapes always start with sharp corners. The tool's flag is cleared to match.
    cornerFlag = 0;
    shape->m_nShapeKind = CRegShapeObj::ShapeKind(shapeKind);
    shape->m_bRounded = 0;
    shape->m_nCorners = BYTE(cornerCount);
    shape->m_fRounding = 0.1f;
    shape->m_fInnerAngle = 0.5f;
    shape->m_bCustomized = 0;
    // The star radius is filled in for every kind. Only a star uses it, and it follows the default
    // inner angle of 0.5.
    shape->m_fInnerRadius = StarInnerRadius(cornerCount);
    workingShape = shape;
}

// ---- parameters of the edited shape

void RegShapeMode::ModifyShape(CRegShapeObj* shape, const floatBBox& handlesBefore) {
    CSignDoc* doc = Doc();
    // The design's extent is taken before and after the rebuild. If the two differ, the whole undo
    // area is invalidated, not just the two handle boxes.
    floatBBox extentBefore;
    doc->GetExtent(extentBefore);
    doc->InvalidateUndoBox(&handlesBefore);
    shape->RebuildShape();
    shape->RefreshBBox();
    floatBBox handlesAfter;
    shape->GetHandlesBox(handlesAfter);
    doc->InvalidateUndoBox(&handlesAfter);
    shape->UpdateStamp();
    doc->m_sheet.RefreshBounds(1);
    floatBBox extentAfter;
    doc->GetExtent(extentAfter);
    // A byte-for-byte comparison: any change in any coordinate counts as a different extent.
    if (std::memcmp(&extentBefore, &extentAfter, sizeof extentAfter) != 0)
        doc->InvalidateUndoBox(nullptr);
    RefreshSelection();
    doc->RecordStep("Modify shape");
}

void RegShapeMode::SetKind(int kind) {
    CRegShapeObj* shape = EditedRegShape();
    // The edited shape is changed only when its kind actually differs. The tool's kind is set in
    // either case.
    if (shape != nullptr && shape->m_nShapeKind != kind) {
        floatBBox before;
        shape->GetHandlesBox(before);
        shape->m_nShapeKind = CRegShapeObj::ShapeKind(kind);
        // Turning a shape into an ellipse keeps its old corner count. Any other kind takes the
        // tool's count.
        if (kind != CRegShapeObj::Ellipse) shape->m_nCorners = BYTE(cornerCount);
        ModifyShape(shape, before);
    }
    shapeKind = kind;
}

void RegShapeMode::ChooseKind(int kind) {
    shapeKind = kind;
    // The rectangle button is a polygon with four corners, so choosing it resets the count to 4.
    // Choosing an ellipse leaves the count alone.
    if (kind == CRegShapeObj::Polygon) {
        cornerCount = 4;
        UpdateCornerField();
    }
}

void RegShapeMode::ToggleCornerFlag() {
    // The flag flips even when no shape is edited, so it also applies to the next shape drawn. An
    // edited ellipse is left unchanged.
    cornerFlag = !cornerFlag;
    CRegShapeObj* shape = EditedRegShape();
    if (shape == nullptr || shape->m_nShapeKind == CRegShapeObj::Ellipse) return;
    floatBBox before;
    shape->GetHandlesBox(before);
    shape->m_bRounded = BYTE(cornerFlag);
    ModifyShape(shape, before);
}

void RegShapeMode::SetCorners(int n) {
    CRegShapeObj* shape = EditedRegShape();
    if (shape != nullptr) {
        floatBBox before;
        shape->GetHandlesBox(before);
        if (shape->m_nShapeKind == CRegShapeObj::Ellipse)
            shape->m_nShapeKind = CRegShapeObj::Polygon;
        shape->m_nCorners = BYTE(n);
        // A star whose inner radius the user has customized keeps that radius. Otherwise the
        // radius follows the new count at the star's own inner angle.
        if (shape->m_nShapeKind == CRegShapeObj::Star && !shape->m_bCustomized)
            shape->m_fInnerRadius = StarInnerRadius(n, shape->m_fInnerAngle);
        ModifyShape(shape, before);
        // The shape is re-selected so the tool takes back its stored kind, flag and count. This
        // also records a "Selection change" step after the "Modify shape" step.
        SelectShapeForEditing(shape);
    }
    cornerCount = n;
    UpdateCornerField();
}

void RegShapeMode::UpdateCornerField() {
    if (cornerField.m_hWnd != nullptr) SetWindowFloat(&cornerField, float(cornerCount));
}

// ---- commands

void RegShapeMode::OnKind(UINT id) {
    // Maps the command to kind 0, 1 or 2. Any id other than Polygon or Ellipse counts as Star.
    SetKind(id == RegShapeIds::KindPolygon ? 0 : id == RegShapeIds::KindEllipse ? 1 : 2);
}

void RegShapeMode::OnUpdateKind(CCmdUI* pCmdUI) {
    const int kind = pCmdUI->m_nID == RegShapeIds::KindPolygon   ? 0
                     : pCmdUI->m_nID == RegShapeIds::KindEllipse ? 1
                                                                 : 2;
    pCmdUI->SetCheck(shapeKind == kind);
}

void RegShapeMode::OnUpdateBoxKind(CCmdUI* pCmdUI) {
    // The rectangle button is pressed for any polygon, whatever its corner count.
    const int kind = pCmdUI->m_nID == ShapeToolIds::Ellipse ? int(CRegShapeObj::Ellipse)
                                                             : int(CRegShapeObj::Polygon);
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(shapeKind == kind);
}

void RegShapeMode::OnCornerFlag() {
    ToggleCornerFlag();
}

void RegShapeMode::OnUpdateCornerFlag(CCmdUI* pCmdUI) {
    // Kind 1 is the kind the Ellipse command sets. An ellipse has no corners, so the flag is
    // greyed and shown unchecked.
    pCmdUI->Enable(shapeKind != 1);
    pCmdUI->SetCheck(shapeKind != 1 && cornerFlag);
}

void RegShapeMode::OnCorners(UINT id) {
    // Worked example: the menu ids CornersFirst to CornersLast map to counts 3 to 10, so
    // CornersFirst + 2 gives 5 corners.
    SetCorners(int(id - RegShapeIds::CornersFirst) + 3);
}

void RegShapeMode::ReadCornerField() {
    if (cornerField.m_hWnd == nullptr) return;
    CString text;
    cornerField.GetWindowText(text);
    // atoi returns 0 for text that is not a number, so empty or non-numeric input falls into the
    // beep branch.
    const int n = std::atoi(text);
    // Worked example: typing "2" or "150" beeps, and the field is reset to the tool's count.
    // Typing "12" sets 12 corners.
    if (n < RegShapeIds::MinCorners || n > RegShapeIds::MaxCorners) {
        MessageBeep(0);
        UpdateCornerField();
        return;
    }
    // An unchanged count is still applied when a shape is being edited. This lets the field push
    // the tool's count onto that shape.
    if (n != cornerCount || EditedRegShape() != nullptr) SetCorners(n);
}

// ---- the context menu

namespace {

// The title of the pop-up (at any depth) that holds the command itself.
bool FindPopupTitle(CMenu* menu, UINT id, CString& title) {
    // Depth-first search. Each pop-up's direct items are checked before its nested pop-ups. The
    // title is read from the level that holds that pop-up.
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CMenu* sub = menu->GetSubMenu(i);
        if (sub == nullptr) continue;
        for (int k = 0; k < sub->GetMenuItemCount(); ++k) {
            if (sub->GetMenuItemID(k) == id) {
                menu->GetMenuString(UINT(i), title, MF_BYPOSITION);
                return true;
            }
        }
        if (FindPopupTitle(sub, id, title)) return true;
    }
    // When nothing is found, the title is left untouched, so the caller's default stays.
    return false;
}

} // namespace

BOOL RegShapeMode::OnRButtonDown(UINT, int x, int y) {
    CSignDoc* doc = Doc();
    if (doc == nullptr || view == nullptr) return TRUE;
    floatPoint p;
    view->ClientToWorld(x, y, p);
    // The hit test runs before the menu is built. This means the greying of items below sees the
    // new selection.
    CSignObj* hit = doc->m_sheet.HitTest(p, PickDistance(), DocSettings().Detail, 0);
    if (auto* shape = dynamic_cast<CRegShapeObj*>(hit)) {
        // The shape under the pointer becomes the selection the menu acts on (no step).
        HideFeedback();
        // The XOR feedback is hidden around the selection change, so the repaint does not leave a
        // stale picture behind.
        doc->m_sheet.UnselectAll();
        shape->Select();
        RefreshSelection();
        ShowFeedback();
    }
    CPoint screen(x, y);
    view->ClientToScreen(&screen);
    CMenu menu;
    if (menu.CreatePopupMenu()) {
        BuildContextMenu(&menu);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, view);
        menu.DestroyMenu();
    }
    return TRUE;
}

void RegShapeMode::BuildContextMenu(CMenu* menu) {
    CSignDoc* doc = Doc();
    CMenu main, objects;
    // Every item is copied from the program's main menu. ConvertToShape comes from the
    // regular-shape menu and is left out when that menu fails to load.
    if (doc == nullptr || !main.LoadMenu(IDR_MAINFRAME)) return;
    const BOOL haveObjects = objects.LoadMenu(IDR_REGSHAPE_MENU);
    using namespace SelectIds;
    CopyMenuItem(&main, menu, Properties);
    menu->AppendMenu(MF_SEPARATOR);
    // The corner counts under the title the program's menu gives them.
    CMenu corners;
    if (corners.CreatePopupMenu()) {
        CString title = "Corners";
        for (UINT id = RegShapeIds::CornersFirst; id <= RegShapeIds::CornersLast; ++id)
            CopyMenuItem(&main, &corners, id);
        FindPopupTitle(&main, RegShapeIds::CornersFirst, title);
        // Detach hands ownership of the corners pop-up to the context menu. It is then destroyed
        // along with that menu.
        menu->AppendMenu(MF_POPUP, UINT_PTR(corners.Detach()), title);
    }
    if (haveObjects) CopyMenuItem(&objects, menu, ConvertToShape);
    menu->AppendMenu(MF_SEPARATOR);
    for (UINT id : {Copy, Cut, Delete})
        CopyMenuItem(&main, menu, id);
    // With nothing selected, the commands that act on the selection are greyed. The corner counts
    // stay enabled, because they also set the tool's count.
    if (doc->m_sheet.UpdateSelection() == 0) {
        for (UINT id : {Properties, ConvertToShape, Copy, Cut, Delete})
            menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    }
    main.DestroyMenu();
    if (haveObjects) objects.DestroyMenu();
}

// ---- the status while creating

void RegShapeMode::OnMouseMove(UINT flags, int x, int y) {
    ShapeMode::OnMouseMove(flags, x, y);
    // The base has already updated currentWorld for this position. The status appears only while
    // the mouse is captured in the middle of a creating drag.
    if (view != nullptr && ::GetCapture() == view->m_hWnd && dragState == Creating)
        ShowCreateStatus();
}

void RegShapeMode::ShowCreateStatus() {
    // Worked example: press (10, 10) and pointer (13, 14). Methods 0 and 1 show 5, the distance
    // between the two points, which method 0 uses as the radius and method 1 as the diameter.
    // Method 2 shows width 3 and height 4. Each value is passed through MmToCurrentUnit.
    const float dx = currentWorld.x - pressWorld.x, dy = currentWorld.y - pressWorld.y;
    const float r = float(std::hypot(double(dx), double(dy)));
    CString format, text;
    switch (Options().Shape.DrawingMethod) {
    case 0:
        format.LoadString(RegShapeIds::StatusCentre);
        text.Format(format, MmToCurrentUnit(r));
        break;
    case 1:
        format.LoadString(RegShapeIds::StatusCircle);
        text.Format(format, MmToCurrentUnit(r));
        break;
    default:
        format.LoadString(RegShapeIds::StatusRectangle);
        text.Format(format, MmToCurrentUnit(std::fabs(dx)), MmToCurrentUnit(std::fabs(dy)));
        break;
    }
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetMessageText(text);
}

// ---- the tool-options bar

void RegShapeMode::BuildToolBar() {
    auto* signView = dynamic_cast<CSignView*>(view);
    // A corner field that already exists means the bar is built, so a second call does nothing.
    if (signView == nullptr || cornerField.m_hWnd != nullptr) return;
    CToolBar* bar = signView->GetModeToolBar();
    if (bar == nullptr || bar->m_hWnd == nullptr) return;
    signView->LoadModeToolBar(RegShapeIds::ToolBar);
    // Eleven entries. The separators at indexes 3, 7 and 9 get widths of 12, 12 and 8. Index 10 is
    // the slot for the corner field.
    static const UINT buttons[11] = {ShapeIds::MethodCentre,    ShapeIds::MethodCircle,
                                     ShapeIds::MethodRectangle, ID_SEPARATOR,
                                     RegShapeIds::KindPolygon,  RegShapeIds::KindEllipse,
                                     RegShapeIds::KindStar,     ID_SEPARATOR,
                                     RegShapeIds::CornerFlag,   ID_SEPARATOR,
                                     RegShapeIds::CornerField};
    bar->SetButtons(buttons, 11);
    bar->SetButtonInfo(3, ID_SEPARATOR, TBBS_SEPARATOR, 12);
    bar->SetButtonInfo(7, ID_SEPARATOR, TBBS_SEPARATOR, 12);
    bar->SetButtonInfo(9, ID_SEPARATOR, TBBS_SEPARATOR, 8);
    // A corner count is a byte.
    barFields.Add(bar, view,
                  {.index = 10,
                   .edit = &cornerField,
                   .id = RegShapeIds::CornerField,
                   .widest = "888",
                   .allowed = "0123456789",
                   .commit = [this] { ReadCornerField(); }});
    // The layout is recalculated after the field has been added. The field then shows the tool's
    // current count.
    RecalcModeToolBar(bar);
    UpdateCornerField();
}

void RegShapeMode::DestroyToolBar() {
    // Removes the fields that barFields added to the bar in BuildToolBar.
    barFields.Destroy();
}
