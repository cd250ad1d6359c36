// The regular-shape tool in the program's own view, on a new design: shapes dragged out with
// each drawing method, clicks, handle drags, AutoMerge and the parameter commands, read back
// from the design, its undo steps and the beep counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CShapeObj.h>
#include <model/CUndoStep.h>
#include <select/SelectTools.h>
#include <select/WeldMode.h>
#include <shape/RegShapeMode.h>
#include <shape/ShapeTools.h>
#include <sheet/SheetSettings.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <tooltest/ToolViewTest.h>

#include "PathArea.h"
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

namespace {

class RegShapeViewTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Shape View Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterSelectTools(registrar);
        RegisterShapeTools(registrar);
        OpenDesign(800, 600);
        if (HasFatalFailure()) return;
        view->UpdateWindow();
        sdtest::PumpInput();
        Command(ShapeToolIds::RegShape);
        ASSERT_NE(Tool(), nullptr);
    }

    void Drag(floatPoint from, floatPoint to, bool ctrl = false) {
        SdAdvanceFakeClock(1000);
        if (ctrl) sdtest::KeyDown(VK_CONTROL);
        sdtest::Drag(view->m_hWnd, At(from.x, from.y), At(to.x, to.y));
        if (ctrl) sdtest::KeyUp(VK_CONTROL);
    }
    void ClickAt(floatPoint p) {
        SdAdvanceFakeClock(1000);
        const CPoint c = At(p.x, p.y);
        sdtest::Click(view->m_hWnd, c.x, c.y);
    }
    RegShapeMode* Tool() const { return dynamic_cast<RegShapeMode*>(view->mode); }
    CRegShapeObj* Shape(int i) const { return dynamic_cast<CRegShapeObj*>(doc->m_sheet.GetObj(i)); }
    void ExpectBox(const floatBBox& want, const floatBBox& got, float tol) {
        EXPECT_NEAR(want.left, got.left, tol);
        EXPECT_NEAR(want.bottom, got.bottom, tol);
        EXPECT_NEAR(want.right, got.right, tol);
        EXPECT_NEAR(want.top, got.top, tol);
    }
    // A shape drawn in the rectangle from a to b, made a plain path and selected.
    CPathObj* AddRectanglePath(floatPoint a, floatPoint b) {
        Drag(a, b);
        auto* shape = Shape(doc->m_sheet.GetSize() - 1);
        auto* path = static_cast<CPathObj*>(shape->CPathObj::Duplicate());
        doc->m_sheet.ReplaceObject(shape, path);
        path->Select();
        doc->m_sheet.RefreshBounds(1);
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test path");
        return path;
    }
};

} // namespace

TEST_F(RegShapeViewTest, ItsCommandStartsTheToolAndFillsTheOptionsBar) {
    EXPECT_EQ(RUNTIME_CLASS(RegShapeMode), view->mode->GetRuntimeClass());
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(0, bar->CommandToIndex(ShapeIds::MethodCentre));
    EXPECT_EQ(6, bar->CommandToIndex(RegShapeIds::KindStar));
    EXPECT_EQ(8, bar->CommandToIndex(RegShapeIds::CornerFlag));
    ASSERT_NE(nullptr, Tool()->cornerField.m_hWnd);
    CString text;
    Tool()->cornerField.GetWindowText(text);
    EXPECT_STREQ("4", LPCSTR(text));
    // Its command again changes nothing; the selection command leaves it.
    Command(ShapeToolIds::RegShape);
    EXPECT_EQ(RUNTIME_CLASS(RegShapeMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Select);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
}

struct CreateCase {
    const char* name;
    int method;
    int kind;
    floatPoint from, to;
    bool ctrl;
    floatBBox box;
    floatPoint firstVertex;
};

TEST_F(RegShapeViewTest, DraggingOutAShapePlacesItByTheDrawingMethod) {
    const CreateCase cases[] = {
        {"rectangle", 2, 0, {10, 10}, {50, 30}, false, {10, 10, 50, 30}, {50, 30}},
        {"rectangle reversed", 2, 1, {50, 30}, {10, 10}, false, {10, 10, 50, 30}, {50, 20}},
        {"rectangle, Ctrl: square", 2, 0, {10, 10}, {50, 30}, true, {10, 10, 50, 50}, {50, 50}},
        {"rectangle, Ctrl downwards", 2, 1, {10, 60}, {50, 40}, true, {10, 20, 50, 60}, {30, 60}},
        // The first vertex of the square (at 45 degrees unplaced) lands on the pointer.
        {"centre", 0, 0, {100, 100}, {130, 100}, false, {70, 70, 130, 130}, {130, 100}},
        {"centre, ellipse", 0, 1, {100, 100}, {100, 120}, false, {80, 80, 120, 120}, {100, 120}},
        {"circle", 1, 1, {100, 100}, {160, 100}, false, {100, 70, 160, 130}, {160, 100}},
        // A diagonal of the square from the press point up to the pointer.
        {"circle, square", 1, 0, {100, 100}, {100, 140}, false, {80, 100, 120, 140}, {100, 140}},
    };
    const float tol = 2 * Pixel();
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options().Shape.DrawingMethod = c.method;
        // A press on the last shape's handle would edit it.
        Command(SelectIds::UnselectAll);
        Tool()->SetKind(c.kind);
        const int before = doc->m_sheet.GetSize();
        Drag(c.from, c.to, c.ctrl);
        ASSERT_EQ(before + 1, doc->m_sheet.GetSize());
        CRegShapeObj* shape = Shape(before);
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ(c.kind, shape->m_nShapeKind);
        EXPECT_TRUE(shape->m_bSelected);
        EXPECT_EQ("Create shape", LastStep());
        ExpectBox(c.box, *shape->GetBBox(), tol);
        const floatPoint first = shape->m_path.subPaths[0].members[0].start;
        // An ellipse's outline starts wherever its unit circle does.
        if (c.kind != 1) {
            EXPECT_NEAR(c.firstVertex.x, first.x, tol);
            EXPECT_NEAR(c.firstVertex.y, first.y, tol);
        }
        // Every placement is a rotation and scale: the outline runs counter-clockwise.
        EXPECT_GT(SignedArea(shape->m_path), 0);
    }
}

TEST_F(RegShapeViewTest, ANewShapeTakesTheDefaultAttributes) {
    Settings().DefaultFillColor = RGB(10, 20, 30);
    Settings().DefaultOutlineColor = RGB(200, 0, 0);
    Settings().DefaultWidth = 0.75f;
    Settings().DefaultLayer = 3;
    Drag({10, 10}, {50, 30});
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    CSignObj* shape = doc->m_sheet.GetObj(0);
    EXPECT_EQ(RGB(10, 20, 30), shape->GetColor());
    EXPECT_EQ(DWORD(RGB(200, 0, 0)), shape->m_clrOutline);
    EXPECT_FLOAT_EQ(0.75f, shape->m_fOutlineWidth);
    EXPECT_EQ(3, shape->GetLayer());
}

TEST_F(RegShapeViewTest, ATinyDragIsAClickThatSelects) {
    Tool()->SetKind(2);
    Tool()->SetCorners(7);
    Drag({10, 10}, {50, 30});
    const floatPoint vertex = Shape(0)->m_path.subPaths[0].members[0].start;
    ClickAt({150, 150});
    EXPECT_EQ(0u, doc->m_sheet.m_nSelected);
    // Selecting is no change of the design: no step.
    EXPECT_EQ("Create shape", LastStep());
    // With nothing selected these change only the tool.
    Tool()->SetKind(0);
    Tool()->SetCorners(5);
    EXPECT_EQ(CRegShapeObj::Star, Shape(0)->m_nShapeKind);
    // A drag within the pick distance on the star's outline creates nothing and selects it.
    Drag(vertex, {vertex.x + Pixel(), vertex.y + Pixel()});
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_TRUE(doc->m_sheet.GetObj(0)->m_bSelected);
    // The tool took the clicked star's parameters: the next shape repeats it.
    EXPECT_EQ(2, Tool()->shapeKind);
    EXPECT_EQ(7, Tool()->cornerCount);
    Drag({100, 100}, {140, 140});
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    EXPECT_EQ(CRegShapeObj::Star, Shape(1)->m_nShapeKind);
    EXPECT_EQ(7, Shape(1)->m_nCorners);
}

TEST_F(RegShapeViewTest, CornerCountsChangeTheEditedShape) {
    Tool()->SetKind(2);
    Drag({10, 10}, {50, 50});
    CRegShapeObj* star = Shape(0);
    EXPECT_FLOAT_EQ(float(0.5 * std::cos(45 * std::numbers::pi / 180)), star->m_fInnerRadius);
    const int steps = doc->GetStepCount();
    // The field's Enter: six points, the inner radius from six.
    Tool()->cornerField.SetWindowText("6");
    Tool()->OnCmdMsg(RegShapeIds::CornerField, CN_COMMAND, nullptr, nullptr);
    star = Shape(0);
    EXPECT_EQ(6, star->m_nCorners);
    EXPECT_FLOAT_EQ(float(0.5 * std::cos(30 * std::numbers::pi / 180)), star->m_fInnerRadius);
    EXPECT_EQ(12, int(star->m_path.subPaths[0].members.Filled()));
    // Selecting the shape again changes nothing, so no step follows "Modify shape".
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Modify shape", LastStep());
    EXPECT_EQ(6, Tool()->cornerCount);

    // Out of range or not a number: a beep, nothing changed.
    for (const char* text : {"2", "101", "abc", ""}) {
        SCOPED_TRACE(text);
        SdResetBeeps();
        Tool()->cornerField.SetWindowText(text);
        Tool()->OnCmdMsg(RegShapeIds::CornerField, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(1, SdBeepCount());
        EXPECT_EQ(6, Shape(0)->m_nCorners);
        EXPECT_EQ(steps + 1, doc->GetStepCount());
    }

    // A count makes an ellipse a polygon.
    Command(RegShapeIds::KindEllipse);
    EXPECT_EQ(CRegShapeObj::Ellipse, Shape(0)->m_nShapeKind);
    EXPECT_EQ("Modify shape", LastStep());
    Command(RegShapeIds::CornersFirst + 2);
    EXPECT_EQ(CRegShapeObj::Polygon, Shape(0)->m_nShapeKind);
    EXPECT_EQ(5, Shape(0)->m_nCorners);
    EXPECT_EQ(5, int(Shape(0)->m_path.subPaths[0].members.Filled()));
}

TEST_F(RegShapeViewTest, TheCornerOptionIsForPolygonsAndStarsOnly) {
    Drag({10, 10}, {50, 50});
    Command(RegShapeIds::CornerFlag);
    EXPECT_EQ(1, Shape(0)->m_bRounded);
    EXPECT_EQ(4, Shape(0)->GetHandleCount());
    EXPECT_EQ("Modify shape", LastStep());
    Command(RegShapeIds::KindEllipse);
    const int steps = doc->GetStepCount();
    Command(RegShapeIds::CornerFlag);
    EXPECT_EQ(steps, doc->GetStepCount());
    // Its button is disabled and not pressed with the ellipse kind, pressed with a polygon.
    UpdateProbe probe(RegShapeIds::CornerFlag);
    view->OnCmdMsg(RegShapeIds::CornerFlag, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_EQ(0, probe.enabled);
    EXPECT_EQ(0, probe.checked);
    Command(RegShapeIds::KindPolygon);
    view->OnCmdMsg(RegShapeIds::CornerFlag, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_EQ(1, probe.enabled);
    EXPECT_EQ(1, probe.checked);
}

TEST_F(RegShapeViewTest, DraggingAHandleEditsACopyUnderTheSameSerial) {
    Tool()->SetKind(2);
    Drag({10, 10}, {50, 50});
    CRegShapeObj* star = Shape(0);
    const DWORD serial = star->m_nSerial;
    const float innerBefore = star->m_fInnerRadius;
    floatPoint inner;
    ASSERT_TRUE(star->GetHandlePoint(2, inner));
    // Handle 2 (the inner radius) dragged towards the centre.
    const floatPoint centre{30, 30};
    const floatPoint to{(inner.x + centre.x) / 2, (inner.y + centre.y) / 2};
    Drag(inner, to);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_EQ("Edit shape", LastStep());
    CRegShapeObj* edited = Shape(0);
    EXPECT_NE(nullptr, edited);
    EXPECT_EQ(serial, edited->m_nSerial);
    EXPECT_LT(edited->m_fInnerRadius, innerBefore);
    EXPECT_TRUE(edited->m_bSelected);

    // Handle 0 (the centre) with Ctrl stays on the cross-hair's axes through the press point:
    // a drag mostly to the right moves it only to the right.
    floatPoint centreHandle;
    ASSERT_TRUE(edited->GetHandlePoint(0, centreHandle));
    Drag(centreHandle, {centreHandle.x + 20, centreHandle.y + 4}, true);
    floatPoint moved;
    ASSERT_TRUE(Shape(0)->GetHandlePoint(0, moved));
    EXPECT_NEAR(Seen(centreHandle).y, moved.y, 0.01);
    EXPECT_NEAR(centreHandle.x + 20, moved.x, 2 * Pixel());
}

TEST_F(RegShapeViewTest, AutoMergeCutsTheShapeFromTheSelectedPath) {
    CPathObj* target = AddRectanglePath({10, 10}, {110, 110});
    const floatPoint a = Seen({10, 10}), b = Seen({110, 110});
    const double before = SignedArea(target->m_path);
    EXPECT_NEAR((b.x - a.x) * (b.y - a.y), before, 0.01);
    Options().Shape.AutoMergeMode = 2;
    Tool()->SetKind(1);
    Drag({40, 40}, {80, 60});
    const floatPoint c = Seen({40, 40}), d = Seen({80, 60});
    const double ellipse = std::numbers::pi * (d.x - c.x) / 2 * (d.y - c.y) / 2;
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    auto* path = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(nullptr, dynamic_cast<CShapeObj*>(path));
    EXPECT_EQ(2, int(path->m_path.subPaths.Filled()));
    // Less the ellipse inside it (semi-axes about 20 and 10).
    EXPECT_NEAR(before - ellipse, SignedArea(path->m_path), 0.5);
    EXPECT_EQ("Create shape with AutoMerge", LastStep());
}

TEST_F(RegShapeViewTest, WithAutoMergeAClickOnAPathMakesItTheTarget) {
    CPathObj* target = AddRectanglePath({10, 10}, {60, 60});
    ClickAt({150, 150});
    EXPECT_EQ(0u, doc->m_sheet.m_nSelected);
    // Without AutoMerge a plain path is not taken.
    ClickAt(Seen({10, 35}));
    EXPECT_EQ(0u, doc->m_sheet.m_nSelected);
    Options().Shape.AutoMergeMode = 1;
    ClickAt(Seen({10, 35}));
    EXPECT_TRUE(target->m_bSelected);
    EXPECT_EQ("Test path", LastStep());
    // Merged: the square grows by the part of the new one outside it.
    const double before = SignedArea(target->m_path);
    Drag({40, 40}, {80, 80});
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    auto* merged = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(1, int(merged->m_path.subPaths.Filled()));
    const floatPoint a = Seen({40, 40}), b = Seen({80, 80}), c = Seen({60, 60});
    const double added = (b.x - a.x) * (b.y - a.y) - (c.x - a.x) * (c.y - a.y);
    EXPECT_NEAR(before + added, SignedArea(merged->m_path), 0.5);
    EXPECT_EQ("Create shape with AutoMerge", LastStep());
}

namespace {

// A path whose combination with any other fails, as an aborted or unassemblable one does.
class UnmergeablePath : public CPathObj {
public:
    int ApplyBooleanOp(int operation, Path& other) override {
        CPathObj::ApplyBooleanOp(operation, other);
        return -1;
    }
    CSignObj* Duplicate() override {
        auto* copy = new UnmergeablePath;
        static_cast<Path&>(copy->m_path) = Path(m_path);
        copy->RefreshBBox();
        return copy;
    }
};

} // namespace

TEST_F(RegShapeViewTest, AFailedAutoMergeKeepsTheDesignRecordsNoStepAndSaysWhy) {
    CPathObj* drawn = AddRectanglePath({10, 10}, {110, 110});
    auto* target = new UnmergeablePath;
    static_cast<Path&>(target->m_path) = Path(drawn->m_path);
    target->CopyAttributes(drawn);
    target->RefreshBBox();
    doc->m_sheet.ReplaceObject(drawn, target);
    target->Select();
    doc->m_sheet.UpdateSelection();
    doc->RecordStep("Test path");
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    Options().Shape.AutoMergeMode = 2;
    SdResetBeeps();
    Drag({40, 40}, {80, 60});
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ("Test path", LastStep());
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_EQ(target, doc->m_sheet.GetObj(0));
    EXPECT_EQ(1, SdBeepCount());
    CString why;
    why.LoadString(WeldIds::Failed);
    EXPECT_STREQ(LPCSTR(why), LPCSTR(frame->GetStatusBar()->GetPaneText(0)));
}

TEST_F(RegShapeViewTest, AutoMergeWithoutATargetAddsAPlainPath) {
    Options().Shape.AutoMergeMode = 1;
    Drag({10, 10}, {50, 30});
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    CSignObj* obj = doc->m_sheet.GetObj(0);
    EXPECT_NE(nullptr, dynamic_cast<CPathObj*>(obj));
    EXPECT_EQ(nullptr, dynamic_cast<CShapeObj*>(obj));
    EXPECT_EQ("Create shape with AutoMerge", LastStep());
}

TEST_F(RegShapeViewTest, TheDrawingMethodAndAutoMergeCommandsAreProgramWide) {
    Command(ShapeIds::MethodCentre);
    EXPECT_EQ(0, Options().Shape.DrawingMethod);
    Command(ShapeIds::MethodCircle);
    EXPECT_EQ(1, Options().Shape.DrawingMethod);
    Command(ShapeIds::MethodRectangle);
    EXPECT_EQ(2, Options().Shape.DrawingMethod);
    Command(ShapeIds::MergeSubtract);
    EXPECT_EQ(2, Options().Shape.AutoMergeMode);
    Command(ShapeIds::MergeUnite);
    EXPECT_EQ(1, Options().Shape.AutoMergeMode);
    Command(ShapeIds::MergeOff);
    EXPECT_EQ(0, Options().Shape.AutoMergeMode);
}

namespace {

int MenuItemState(const SdPopupMenuRecord& popup, UINT id) {
    for (const SdPopupMenuItem& item : popup.items)
        if (item.id == id) return int(item.state & (MF_GRAYED | MF_DISABLED));
    return -1;
}

} // namespace

TEST_F(RegShapeViewTest, TheRightButtonSelectsAShapeAndOffersItsMenu) {
    Tool()->SetKind(2);
    Drag(floatPoint(10, 10), floatPoint(50, 50));
    Command(SelectIds::UnselectAll);
    const int steps = doc->GetStepCount();
    // On empty ground with nothing selected: the object items greyed.
    const CPoint empty = At(120, 120);
    sdtest::Click(view->m_hWnd, empty.x, empty.y, true);
    SdPopupMenuRecord popup = sdtest::LastPopupMenu();
    for (UINT id : {32773u, 32869u, 57634u, 57635u, 32800u})
        EXPECT_NE(0, MenuItemState(popup, id)) << id;
    EXPECT_EQ(0u, doc->m_sheet.m_nSelected);
    // On the star: it becomes the selection (no step) and the items are offered; the corner
    // counts come as a submenu and change the star.
    sdtest::ChooseFromPopupMenus({RegShapeIds::CornersFirst + 3});
    const CPoint on = At(30, 30);
    sdtest::Click(view->m_hWnd, on.x, on.y, true);
    popup = sdtest::LastPopupMenu();
    ASSERT_TRUE(Shape(0)->m_bSelected);
    for (UINT id : {32773u, 32869u, 57634u, 57635u, 32800u})
        EXPECT_EQ(0, MenuItemState(popup, id)) << id;
    EXPECT_EQ(UINT(-1), popup.items[2].id);
    sdtest::PumpInput();
    EXPECT_EQ(6, Shape(0)->m_nCorners);
    // The selection already stood as the change left it: one step.
    EXPECT_EQ("Modify shape", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
}

// The tool box's rectangle and ellipse each start the tool drawing its own kind, the rectangle
// with four corners whatever the tool drew before; only the button of the kind drawn shows
// pressed, and choosing one leaves the selected shape as it is.
TEST_F(RegShapeViewTest, TheToolBoxsRectangleAndEllipseDrawTheirOwnKind) {
    CToolBar& box = frame->signToolBar;
    const int rectangle = box.CommandToIndex(ShapeToolIds::Rectangle);
    const int ellipse = box.CommandToIndex(ShapeToolIds::Ellipse);
    ASSERT_GE(rectangle, 0);
    ASSERT_GE(ellipse, 0);
    auto press = [&](int index) {
        CRect button;
        box.GetItemRect(index, &button);
        SdAdvanceFakeClock(1000);
        sdtest::Click(box.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
        sdtest::IdlePass();
    };
    auto pressed = [&] {
        return std::pair{(box.GetButtonStyle(rectangle) & TBBS_CHECKED) != 0,
                         (box.GetButtonStyle(ellipse) & TBBS_CHECKED) != 0};
    };
    struct Press {
        int button;
        CRegShapeObj::ShapeKind kind;
        std::pair<bool, bool> shown;
    };
    Command(SelectToolIds::Select);
    const Press presses[] = {{ellipse, CRegShapeObj::Ellipse, {false, true}},
                             {rectangle, CRegShapeObj::Polygon, {true, false}},
                             {ellipse, CRegShapeObj::Ellipse, {false, true}}};
    float x = 10;
    for (const Press& p : presses) {
        press(p.button);
        ASSERT_NE(Tool(), nullptr);
        EXPECT_EQ(pressed(), p.shown);
        const int before = doc->m_sheet.GetSize();
        Drag({x, 10}, {x + 30, 40});
        ASSERT_EQ(before + 1, doc->m_sheet.GetSize());
        EXPECT_EQ(p.kind, Shape(before)->m_nShapeKind);
        EXPECT_EQ(4, Shape(before)->m_nCorners);
        x += 40;
    }
    // A six-cornered star chosen on the options bar (nothing selected): neither button is
    // pressed; the rectangle brings back four corners.
    ClickAt({300, 300});
    ASSERT_EQ(0, doc->m_sheet.UpdateSelection());
    Command(RegShapeIds::KindStar);
    Command(RegShapeIds::CornersFirst + 3);
    sdtest::IdlePass();
    EXPECT_EQ(pressed(), (std::pair{false, false}));
    // The star drawn last is selected: the button leaves it a star.
    Drag({x, 10}, {x + 30, 40});
    CRegShapeObj* star = Shape(doc->m_sheet.GetSize() - 1);
    ASSERT_EQ(CRegShapeObj::Star, star->m_nShapeKind);
    ASSERT_TRUE(star->m_bSelected);
    const int steps = doc->GetStepCount();
    press(rectangle);
    EXPECT_EQ(CRegShapeObj::Star, star->m_nShapeKind);
    EXPECT_EQ(6, star->m_nCorners);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(pressed(), (std::pair{true, false}));
    EXPECT_EQ(4, Tool()->cornerCount);
    CString text;
    Tool()->cornerField.GetWindowText(text);
    EXPECT_STREQ("4", LPCSTR(text));
}
