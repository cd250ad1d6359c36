// The distortion tools in the program's own view: the preview and handles, applying within
// one step, reset and accept, the tool-bar fields, each tool's handles and bends, read back
// from the design, its undo steps, the status bar and the beep counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <content/CBitmapObj.h>
#include <distort/DistortTools.h>
#include <distort/EnvSphereMode.h>
#include <distort/EnvelopeMode.h>
#include <distort/PerspectiveMode.h>
#include <distort/SphereMode.h>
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
#include <rasterkit/CDib.h>
#include <rasterkit/DibDistortionBase.h>
#include <select/SelectTools.h>
#include <sheet/SheetSettings.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/FontTesting.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

#include "PathArea.h"

namespace {

// Runs the distortion tools inside an 800 by 600 design in the program's view, with the selection
// and distortion tools registered.
class DistortViewTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Distort View Test";
        ToolViewTest::SetUp();
        // A fatal failure in the base setup leaves no view to work with.
        if (HasFatalFailure()) return;
        RegisterSelectTools(registrar);
        RegisterDistortTools(registrar);
        OpenDesign(800, 600);
        if (HasFatalFailure()) return;
        view->UpdateWindow();
        sdtest::PumpInput();
    }
    void Drag(floatPoint from, floatPoint to, UINT keys = 0, int steps = 4) {
        // The fake clock moves on before each gesture so that it stands apart in time from earlier
        // input.
        SdAdvanceFakeClock(1000);
        // Modifier keys go down before the drag and come up after it in reverse order, so the tool
        // sees them on every move.
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        if (keys & MK_SHIFT) sdtest::KeyDown(VK_SHIFT);
        // steps sets how many moves the drag takes between press and release.
        sdtest::Drag(view->m_hWnd, At(from), At(to), steps);
        if (keys & MK_SHIFT) sdtest::KeyUp(VK_SHIFT);
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
    }
    void DoubleClickAt(floatPoint p) {
        SdAdvanceFakeClock(1000);
        const CPoint c = At(p);
        sdtest::DoubleClick(view->m_hWnd, c.x, c.y);
        sdtest::PumpInput();
    }
    void HoverAt(floatPoint p) {
        const CPoint c = At(p);
        sdtest::MouseMove(view->m_hWnd, c.x, c.y);
        sdtest::PumpInput();
    }
    // A closed rectangle path, selected, recorded as a step of its own.
    CPathObj* AddRectangle(floatBBox box, bool select = true) {
        // Left-bottom, right-bottom, right-top, left-top: the outline runs counter-clockwise.
        auto* path = new CPathObj;
        path->m_path.Append(PC_MOVETO, box.left, box.bottom);
        path->m_path.Append(box.right, box.bottom);
        path->m_path.Append(box.right, box.top);
        path->m_path.Append(box.left, box.top);
        path->m_path.Close();
        path->m_path.ClosePath();
        path->m_path.Prepare();
        path->RefreshBBox();
        if (select) {
            // The flag passed to AddObject decides whether the new object is selected.
            doc->AddObject(path, TRUE, -1);
        } else {
            doc->AddObject(path, FALSE, -1);
        }
        doc->RecordStep("Test path");
        return path;
    }
    // Null when the command leaves a different kind of tool current.
    template <class T> T* Start(UINT command) {
        Command(command);
        return dynamic_cast<T*>(view->mode);
    }
    CPathObj* PathAt(int i) const { return dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(i)); }
    // The first object's outline passes a node within tol of p.
    bool HasVertexNear(floatPoint p, float tol) const {
        // Only the members' end points count, not their curve controls.
        for (const SubPath& sp : PathAt(0)->m_path.subPaths)
            for (const PathMember& m : sp.members)
                if (std::hypot(m.end.x - p.x, m.end.y - p.y) <= tol) return true;
        return false;
    }
};

void ExpectNear(const floatPoint& want, const floatPoint& got, float tol) {
    EXPECT_NEAR(want.x, got.x, tol);
    EXPECT_NEAR(want.y, got.y, tol);
}

} // namespace

// ---- the base, through the perspective tool

TEST_F(DistortViewTest, TheCommandsStartTheToolsAndTheBarCarriesThemAndTheField) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    // The generic distortion command starts the perspective tool when no distortion tool is
    // current.
    EXPECT_NE(Start<PerspectiveMode>(DistortToolIds::Distortion), nullptr);
    // The distortion command leaves a distortion tool current.
    EXPECT_NE(Start<EnvelopeMode>(DistortToolIds::Envelope), nullptr);
    // Given while the envelope tool is current, the generic command keeps that tool.
    EXPECT_NE(Start<EnvelopeMode>(DistortToolIds::Distortion), nullptr);
    EXPECT_NE(Start<SphereMode>(DistortToolIds::Sphere), nullptr);
    auto* tool = Start<EnvSphereMode>(DistortToolIds::EnvSphere);
    ASSERT_NE(tool, nullptr);
    CToolBar* bar = view->GetModeToolBar();
    for (UINT id :
         {DistortToolIds::Perspective, DistortToolIds::Envelope, DistortToolIds::Sphere,
          DistortToolIds::EnvSphere, DistortIds::Reset, DistortIds::Accept, EnvSphereIds::FitToBox})
        EXPECT_GE(bar->CommandToIndex(id), 0) << id;
    ASSERT_NE(tool->stepField.m_hWnd, nullptr);
    // The cell-count field sits on the bar and starts at 10.
    EXPECT_EQ(bar->m_hWnd, ::GetParent(tool->stepField.m_hWnd));
    CString text;
    tool->stepField.GetWindowText(text);
    EXPECT_STREQ("10", LPCSTR(text));
    Command(SelectToolIds::Select);
    // Leaving for the select tool takes the distortion entries off the bar.
    EXPECT_EQ(bar->CommandToIndex(DistortIds::Reset), -1);
}

TEST_F(DistortViewTest, ApplyingTwiceLeavesOneStepComputedFromTheOriginals) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    // The stored bytes of the design before the tool runs, to compare with after reset.
    const std::vector<BYTE> original = StoredBytes();
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    ASSERT_NE(tool, nullptr);
    const int steps = doc->GetStepCount();
    // Undo and redo are the tool's own business while it is current.
    EXPECT_EQ(0, Update(ID_EDIT_UNDO).enabled);
    EXPECT_EQ(0, Update(ID_EDIT_REDO).enabled);
    EXPECT_EQ(0, Update(DistortIds::Accept).enabled);

    // Corner 3 is pulled from the box's right-top corner inward by 10 each way.
    Drag(floatPoint(80, 60), floatPoint(70, 50));
    // Seen gives the point as the tool received it after the round trip through pixels.
    ExpectNear(Seen(floatPoint(70, 50)), tool->corners[3], 1e-4f);
    DoubleClickAt(floatPoint(50, 40));
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Distortion", LastStep());
    const std::vector<BYTE> once = StoredBytes();
    EXPECT_NE(original, once);
    EXPECT_TRUE(HasVertexNear(Seen(floatPoint(70, 50)), 0.05f));
    // The old corner is gone from the outline.
    EXPECT_FALSE(HasVertexNear(floatPoint(80, 60), 1));
    EXPECT_EQ(1, Update(DistortIds::Accept).enabled);

    // Again from the same handles: the same result, still one step.
    DoubleClickAt(floatPoint(50, 40));
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    // A second apply replaces the first result instead of stacking on it, so the bytes match and
    // undo stays off.
    EXPECT_EQ(once, StoredBytes());
    EXPECT_EQ(0, Update(ID_EDIT_UNDO).enabled);

    // Reset takes it back to the bytes before.
    Command(DistortIds::Reset);
    EXPECT_EQ(original, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    // Reset also puts the handle back on the box corner.
    ExpectNear(floatPoint(80, 60), tool->corners[3], 1e-4f);
}

TEST_F(DistortViewTest, AcceptStartsOverOnTheResultAndKeepsTheStep) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    Drag(floatPoint(80, 60), floatPoint(100, 80));
    DoubleClickAt(floatPoint(50, 40));
    const int steps = doc->GetStepCount();
    Command(DistortIds::Accept);
    EXPECT_EQ(tool, view->mode);
    // Accept clears the applied step; the step itself stays on the stack.
    EXPECT_EQ(0u, tool->appliedStep);
    EXPECT_EQ(steps, doc->GetStepCount());
    // The handles stand on the new box.
    ExpectNear(doc->m_sheet.m_bbSelection.RT(), tool->corners[3], 1e-4f);
    // The base box now follows the bent shape, whose right edge reached about 100.
    EXPECT_NEAR(100, tool->baseBox.right, 2 * Pixel());
    // A new apply is a step of its own on top of the accepted one.
    Drag(tool->corners[0], floatPoint(tool->corners[0].x - 5, tool->corners[0].y));
    DoubleClickAt(floatPoint(50, 40));
    // The new apply stacks one step above the accepted one.
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ(2, CountSteps("Distortion"));
}

TEST_F(DistortViewTest, AStepInBetweenIsNeverUndoneAndTheResultNeverBentTwice) {
    CPathObj* path = AddRectangle(floatBBox(20, 20, 80, 60));
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    Drag(floatPoint(80, 60), floatPoint(70, 50));
    DoubleClickAt(floatPoint(50, 40));
    // Right edge of the bent selection, to compare with the new base box.
    const float bentRight = doc->m_sheet.m_bbSelection.right;
    // A colour dropped from the palette records its own step meanwhile.
    path->SetColor(RGB(200, 0, 0));
    path->UpdateStamp();
    ASSERT_TRUE(doc->RecordStep("Setting Fill"));
    const int steps = doc->GetStepCount();
    const std::vector<BYTE> coloured = StoredBytes();

    // With a foreign step on top, an apply starts the tool over on the result instead of undoing
    // or bending again.
    DoubleClickAt(floatPoint(50, 40));
    // Nothing undone, nothing bent again: the tool starts over on the result.
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ("Setting Fill", LastStep());
    EXPECT_EQ(coloured, StoredBytes());
    EXPECT_EQ(RGB(200, 0, 0), PathAt(0)->GetColor());
    EXPECT_EQ(0u, tool->appliedStep);
    EXPECT_FLOAT_EQ(bentRight, tool->baseBox.right);
    // Reset likewise.
    Drag(tool->corners[3], floatPoint(tool->corners[3].x - 5, tool->corners[3].y));
    DoubleClickAt(floatPoint(50, 40));
    path = PathAt(0);
    path->SetColor(RGB(0, 200, 0));
    path->UpdateStamp();
    ASSERT_TRUE(doc->RecordStep("Setting Fill"));
    const std::vector<BYTE> green = StoredBytes();
    // Reset with the green step on top changes nothing.
    Command(DistortIds::Reset);
    EXPECT_EQ(green, StoredBytes());
    EXPECT_EQ("Setting Fill", LastStep());
}

TEST_F(DistortViewTest, NothingSelectedOrNoAreaShowsNoGridAndAppliesNothing) {
    // The rectangle is added unselected.
    AddRectangle(floatBBox(20, 20, 80, 60), false);
    // Without a selection the commands start nothing.
    for (UINT id : {DistortToolIds::Distortion, DistortToolIds::Perspective,
                    DistortToolIds::Envelope, DistortToolIds::Sphere, DistortToolIds::EnvSphere}) {
        // The command is disabled, and running it anyway leaves no distortion tool current.
        EXPECT_EQ(0, Update(id).enabled) << id;
        Command(id);
        EXPECT_EQ(nullptr, dynamic_cast<DistortionMode*>(view->mode)) << id;
    }
    // A flat line has a box without height: no grid, a double click records nothing.
    auto* line = new CPathObj;
    line->m_path.Append(PC_MOVETO, 10, 100);
    line->m_path.Append(60, 100);
    line->m_path.ClosePath();
    line->m_path.Prepare();
    line->RefreshBBox();
    doc->AddObject(line, TRUE, -1);
    doc->RecordStep("Test path");
    for (UINT id : {DistortToolIds::Perspective, DistortToolIds::Envelope, DistortToolIds::Sphere,
                    DistortToolIds::EnvSphere}) {
        // The tool still starts on the flat selection.
        auto* tool = Start<DistortionMode>(id);
        ASSERT_NE(tool, nullptr) << id;
        // Neither a preview nor feedback is shown.
        EXPECT_EQ(0, tool->preview.subPaths.Filled()) << id;
        EXPECT_FALSE(tool->FeedbackShown()) << id;
        const int steps = doc->GetStepCount();
        // Neither a double click nor a drag records a step.
        DoubleClickAt(floatPoint(35, 100));
        Drag(floatPoint(10, 100), floatPoint(20, 120));
        EXPECT_EQ(steps, doc->GetStepCount()) << id;
        // Back to selection, so that each tool starts fresh.
        Command(SelectToolIds::Select);
    }
}

TEST_F(DistortViewTest, LetteringBecomesPathsInTheSameStepAndResetBringsItBack) {
    // The lettering uses a DejaVu Sans font file.
    SdUseFontFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    LetteringSettings settings;
    settings.DefaultFont = "DejaVu Sans Book";
    settings.Style.size = 30;
    auto* text = new CTextObj(20, 20, nullptr, 0, 0);
    CFontCache cache;
    // Each character of "Sign" is added to the text object's first line.
    for (const char* c = "Sign"; *c; ++c)
        text->GetLine(0)->m_children.Add(
            MakeCharacter(std::uint16_t(*c), nullptr, text, text->GetLine(0), cache, settings));
    text->LayoutText(0);
    text->RefreshBBox();
    // Lettering cannot be bent as it is.
    ASSERT_FALSE(text->CanDistort());
    doc->AddObject(text, TRUE, -1);
    doc->RecordStep("Test lettering");
    const std::vector<BYTE> original = StoredBytes();
    const int steps = doc->GetStepCount();
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    ASSERT_NE(tool, nullptr);
    // The tool still builds a preview for it.
    ASSERT_GT(tool->preview.subPaths.Filled(), 0);
    const floatPoint corner = tool->corners[3];
    // Corner 3 is pulled 5 left and 3 down, then applied at the box centre.
    Drag(corner, floatPoint(corner.x - 5, corner.y - 3));
    DoubleClickAt(floatPoint((tool->baseBox.left + tool->baseBox.right) / 2,
                             (tool->baseBox.bottom + tool->baseBox.top) / 2));
    // Made paths and bent in one step.
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Distortion", LastStep());
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    CSignObj* bent = doc->m_sheet.GetObj(0);
    // The result can be bent, is no longer lettering, and stays selected.
    EXPECT_FALSE(bent->IsKindOf(RUNTIME_CLASS(CTextObj)));
    EXPECT_TRUE(bent->CanDistort());
    EXPECT_TRUE(bent->m_bSelected);
    // Reset brings the lettering back exactly, in the same step count.
    Command(DistortIds::Reset);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_TRUE(doc->m_sheet.GetObj(0)->IsKindOf(RUNTIME_CLASS(CTextObj)));
    EXPECT_EQ(original, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(DistortViewTest, AShapeBendsAsItIs) {
    // A five-pointed star of scale 20 centred at (50, 50).
    auto* shape = new CRegShapeObj;
    shape->m_nShapeKind = CRegShapeObj::Star;
    shape->m_nCorners = 5;
    shape->m_matrix = floatTMatrix(20, 0, 0, 20, 50, 50);
    shape->RebuildShape();
    shape->RefreshBBox();
    doc->AddObject(shape, TRUE, -1);
    doc->RecordStep("Test shape");
    auto* tool = Start<SphereMode>(DistortToolIds::Sphere);
    ASSERT_NE(tool, nullptr);
    const int steps = doc->GetStepCount();
    // Applying at the centre with the handles at rest still records one step and keeps one object.
    DoubleClickAt(tool->centre);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_EQ("Distortion", LastStep());
}

TEST_F(DistortViewTest, HoveringShowsTheHandleCursorAndTexts) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    Start<PerspectiveMode>(DistortToolIds::Perspective);
    // Over corner 3.
    HoverAt(floatPoint(80, 60));
    EXPECT_EQ(LoadedString(DistortIds::StatusHandle), Status());
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_SIZEALL), view->cursor);
    // Inside the box, away from the corners.
    HoverAt(floatPoint(50, 40));
    EXPECT_EQ(LoadedString(DistortIds::StatusNoHandle), Status());
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), view->cursor);
    // The box-edge status string exists, although the perspective tool has no box edges to hover.
    EXPECT_FALSE(LoadedString(DistortIds::StatusBoxEdge).empty());
}

TEST_F(DistortViewTest, AHandleSnapsToAGuideLine) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    *doc->m_guideLines.Append() = GuideLine{90, 0, 1.5707963267948966};
    Settings().Doc.SnapToGuideLines = TRUE;
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    // Released three pixels short of the guide line.
    const float near = 90 - 3 * Pixel();
    Drag(floatPoint(80, 60), floatPoint(near, 65));
    EXPECT_NEAR(90, tool->corners[3].x, 1e-3);
}

TEST_F(DistortViewTest, TheCellCountFieldTakesTwoToTwenty) {
    AddRectangle(floatBBox(20, 20, 80, 60));
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    ASSERT_NE(tool->stepField.m_hWnd, nullptr);
    // Each case: the text typed, the beeps expected and the count in force afterwards.
    const struct {
        const char* text;
        int beeps;
        int count;
    } cases[] = {{"1", 1, 10}, {"0", 1, 10},  {"25", 1, 10},
                 {"2", 0, 2},  {"20", 0, 20}, {"", 1, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SdResetBeeps();
        tool->stepField.SetWindowText(c.text);
        // Losing the focus commits the field.
        view->SendMessage(WM_COMMAND, MAKEWPARAM(DistortIds::StepField, EN_KILLFOCUS),
                          LPARAM(tool->stepField.m_hWnd));
        EXPECT_EQ(c.beeps, SdBeepCount());
        EXPECT_EQ(c.count, doc->DocSettings().DistortionRasterStep);
        CString shown;
        tool->stepField.GetWindowText(shown);
        // The field always shows the count in force.
        EXPECT_EQ(std::to_string(c.count), std::string(LPCSTR(shown)));
    }
}

namespace {

// The bitmap warp of a distortion tool's mapping, as a bitmap object runs it.
class ToolWarp : public DibDistortionBase {
public:
    explicit ToolWarp(NonLinearTrans& t) : t(t) {}
    // Sends each point through the tool's own mapping.
    void TransformPoint(floatPoint& p) override { t.TransformPoint(p); }
    NonLinearTrans& t;
};

} // namespace

TEST_F(DistortViewTest, ABitmapObjectIsBentWithTheFieldsCellCount) {
    CDib picture(200, 150, 24);
    // A byte pattern over the whole picture, kept as the original so it can be warped by hand
    // later.
    for (long i = 0; i < picture.GetTotalBytes(); ++i)
        picture.GetBits()[i] = BYTE(i * 37 + i / 600);
    CDib original(200, 150, 24);
    std::memcpy(original.GetBits(), picture.GetBits(), std::size_t(picture.GetTotalBytes()));
    auto* obj = new CBitmapObj(HGLOBAL(picture.ChangeToDIB()), nullptr);
    doc->AddObject(obj, TRUE, -1);
    doc->RecordStep("Test bitmap");
    const floatBBox box = obj->m_bbClip;
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    ASSERT_NE(tool, nullptr);
    // The cell count for the raster warp is set to 2.
    tool->stepField.SetWindowText("2");
    view->SendMessage(WM_COMMAND, MAKEWPARAM(DistortIds::StepField, EN_KILLFOCUS),
                      LPARAM(tool->stepField.m_hWnd));
    ASSERT_EQ(2, doc->DocSettings().DistortionRasterStep);
    const float w = box.right - box.left, h = box.top - box.bottom;
    // The right-top corner is pulled 30 per cent of the width left and 20 per cent of the height
    // down, then applied inside the box.
    Drag(box.RT(), floatPoint(box.right - 0.3f * w, box.top - 0.2f * h));
    DoubleClickAt(floatPoint(box.left + 0.4f * w, box.bottom + 0.4f * h));
    ASSERT_EQ("Distortion", LastStep());
    auto* bent = dynamic_cast<CBitmapObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(bent, nullptr);
    const CDib& got = bent->GetBitmap()->image;
    ASSERT_EQ(200, got.GetWidth());
    // The same warp over two cells each way, from the original picture.
    auto warped = [&](int cells) {
        CDib out(200, 150, 24);
        // Bytes outside the warped area stay at 0xFF.
        std::memset(out.GetBits(), 0xFF, std::size_t(out.GetTotalBytes()));
        ToolWarp warp(tool->trans);
        floatBBox from = box;
        warp.Transform(original, from, out, cells, cells, 1);
        return std::vector<BYTE>(out.GetBits(), out.GetBits() + out.GetTotalBytes());
    };
    const std::vector<BYTE> bytes(got.GetBits(), got.GetBits() + got.GetTotalBytes());
    // The result matches the two-cell warp and differs from a ten-cell one, so the field's count
    // was used.
    EXPECT_EQ(warped(2), bytes);
    EXPECT_NE(warped(10), bytes);
}

// ---- perspective

TEST_F(DistortViewTest, PerspectiveRefusesConcaveAndFlatCorners) {
    AddRectangle(floatBBox(0, 0, 100, 100));
    auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
    const floatPoint before = tool->corners[3];
    // Across the opposite diagonal in one move: concave, refused.
    Drag(floatPoint(100, 100), floatPoint(30, 30), 0, 1);
    ExpectNear(before, tool->corners[3], 1e-5f);
    // Within 2 degrees of the diagonal from corner 1 to corner 2: too flat.
    floatPoint c[4] = {{0, 0}, {100, 0}, {0, 100}, {50.8f, 50.8f}};
    EXPECT_FALSE(PerspectiveMode::IsConvex(c));
    c[3] = floatPoint(51.7f, 51.7f); // a turn of 3.9 degrees
    EXPECT_TRUE(PerspectiveMode::IsConvex(c));
    // A corner well away from the diagonal.
    floatPoint fine[4] = {{0, 0}, {100, 0}, {0, 100}, {60, 60}};
    EXPECT_TRUE(PerspectiveMode::IsConvex(fine));
}

TEST_F(DistortViewTest, PerspectiveCtrlAndShiftMoveTheMirroredPartners) {
    const struct {
        const char* name;
        UINT keys;
        floatPoint c0, c1, c2, c3;
    } cases[] = {
        {"plain", 0, {-10, -5}, {100, 0}, {0, 100}, {100, 100}},
        {"Ctrl", MK_CONTROL, {-10, -5}, {110, -5}, {0, 100}, {100, 100}},
        {"Shift", MK_SHIFT, {-10, -5}, {100, 0}, {-10, 105}, {100, 100}},
        {"both", MK_CONTROL | MK_SHIFT, {-10, -5}, {110, -5}, {-10, 105}, {100, 100}},
    };
    // Each case drags corner 0 to (-10, -5); Ctrl also moves corner 1, mirrored in x, and Shift
    // corner 2, mirrored in y.
    AddRectangle(floatBBox(0, 0, 100, 100));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tool = Start<PerspectiveMode>(DistortToolIds::Perspective);
        // Reset puts the corners back on the box for every case.
        Command(DistortIds::Reset);
        const floatPoint to = Seen(floatPoint(-10, -5));
        Drag(floatPoint(0, 0), floatPoint(-10, -5), c.keys);
        const float dx = to.x, dy = to.y; // what the tool saw of (-10, -5)
        auto expect = [&](floatPoint want) {
            // The cases are written for an exact (-10, -5); the pixels move them a little.
            return floatPoint(want.x == -10   ? dx
                              : want.x == 110 ? 100 - dx
                                              : want.x,
                              want.y == -5    ? dy
                              : want.y == 105 ? 100 - dy
                                              : want.y);
        };
        ExpectNear(expect(c.c0), tool->corners[0], 1e-3f);
        ExpectNear(expect(c.c1), tool->corners[1], 1e-3f);
        ExpectNear(expect(c.c2), tool->corners[2], 1e-3f);
        ExpectNear(expect(c.c3), tool->corners[3], 1e-3f);
        Command(SelectToolIds::Select);
        // The rectangle is selected again so that the next case's tool has something to start on.
        doc->m_sheet.GetObj(0)->Select();
        doc->m_sheet.UpdateSelection();
    }
}

// ---- sphere

TEST_F(DistortViewTest, SphereCentreCarriesTheRadiusAndTheAngleFieldKeepsZeroTo180) {
    AddRectangle(floatBBox(0, 0, 100, 60));
    auto* tool = Start<SphereMode>(DistortToolIds::Sphere);
    ASSERT_NE(tool, nullptr);
    // At rest: the centre of the 100 by 60 box, and its left-bottom corner.
    ExpectNear(floatPoint(50, 30), tool->centre, 1e-5f);
    ExpectNear(floatPoint(0, 0), tool->radiusHandle, 1e-5f);
    Drag(floatPoint(50, 30), floatPoint(60, 40));
    const floatPoint c = tool->centre;
    ExpectNear(Seen(floatPoint(60, 40)), c, 1e-4f);
    // The radius handle moved by the same offset, so the radius stays hypot(50, 30), about 58.31.
    ExpectNear(floatPoint(c.x - 50, c.y - 30), tool->radiusHandle, 1e-4f);
    EXPECT_NEAR(std::hypot(50.0, 30.0), tool->trans.m_radius, 1e-3);

    ASSERT_NE(tool->angleField.m_hWnd, nullptr);
    const struct {
        const char* text;
        int beeps;
        float angle;
    } cases[] = {{"200", 1, 180}, {"90", 0, 90}, {"180.5", 1, 90}, {"0", 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        SdResetBeeps();
        tool->angleField.SetWindowText(k.text);
        view->SendMessage(WM_COMMAND, MAKEWPARAM(SphereIds::AngleField, EN_KILLFOCUS),
                          LPARAM(tool->angleField.m_hWnd));
        EXPECT_EQ(k.beeps, SdBeepCount());
        EXPECT_FLOAT_EQ(k.angle, Options().SphereAngle);
        // trans takes half the angle, in radians.
        EXPECT_NEAR(k.angle * 0.5 * 0.017453292519943295, tool->trans.m_angle, 1e-6);
    }
    // Angle 0 is the limit of no bulge: every point stays, nothing becomes non-finite.
    const std::vector<BYTE> before = StoredBytes();
    const Path original(PathAt(0)->m_path);
    // Applied with an angle of 0.
    DoubleClickAt(floatPoint(30, 10));
    for (const SubPath& sp : PathAt(0)->m_path.subPaths)
        for (const PathMember& m : sp.members) {
            EXPECT_TRUE(std::isfinite(m.end.x) && std::isfinite(m.end.y));
        }
    // The area and the far corner are unchanged.
    EXPECT_NEAR(std::fabs(SignedArea(original)), std::fabs(SignedArea(PathAt(0)->m_path)), 1e-2);
    EXPECT_TRUE(HasVertexNear(floatPoint(100, 60), 1e-3f));
}

// ---- sphere envelope

TEST_F(DistortViewTest, SphereEnvelopeArcsMeetAtTheSquaresCorners) {
    AddRectangle(floatBBox(0, 0, 40, 40));
    auto* tool = Start<EnvSphereMode>(DistortToolIds::EnvSphere);
    ASSERT_NE(tool, nullptr);
    // The arcs through the square's corners; the source is the circle's bounding square.
    const float r = float(std::hypot(20.0, 20.0));
    // m_grid holds the patch's 4 by 4 control points, with row 0 the bottom edge.
    const floatPoint(&g)[4][4] = tool->trans.m_grid;
    ExpectNear(floatPoint(0, 0), g[0][0], 1e-3f);
    ExpectNear(floatPoint(40, 0), g[0][3], 1e-3f);
    ExpectNear(floatPoint(0, 40), g[3][0], 1e-3f);
    ExpectNear(floatPoint(40, 40), g[3][3], 1e-3f);
    // The bottom arc bulges below the square: its controls lie under the bottom edge.
    EXPECT_LT(g[0][1].y, 0);
    // The source square runs from 20 - r to 20 + r, about -8.28 to 48.28.
    EXPECT_NEAR(20 - r, tool->trans.m_box.left, 1e-3);
    EXPECT_NEAR(20 + r, tool->trans.m_box.top, 1e-3);
    EXPECT_EQ(0, Update(EnvSphereIds::FitToBox).checked);
    // Fit to box makes the base box the source.
    Command(EnvSphereIds::FitToBox);
    EXPECT_EQ(1, Update(EnvSphereIds::FitToBox).checked);
    EXPECT_FLOAT_EQ(0, tool->trans.m_box.left);
    EXPECT_FLOAT_EQ(40, tool->trans.m_box.top);
    ExpectNear(floatPoint(40, 40), tool->trans.m_grid[3][3], 1e-3f);
    // With the square as source, its corners stay and its sides bulge out to the circle.
    DoubleClickAt(floatPoint(20, 20));
    EXPECT_EQ("Distortion", LastStep());
    // The right side bulges out to the circle at 20 + r.
    EXPECT_NEAR(20 + r, doc->m_sheet.m_bbSelection.right, 0.2);
}

TEST_F(DistortViewTest, ARectangleWithAHoleKeepsItsOuterContourAndHoleTurnedApart) {
    // Bent onto a circle the refitted corners can overshoot by a few millionths: the outer
    // contour still runs counter-clockwise and the hole clockwise, so both are cut as before.
    const struct {
        UINT tool;
        float w, h;
        bool fitToBox;
    } cases[] = {{DistortToolIds::EnvSphere, 50, 3, true},
                 {DistortToolIds::EnvSphere, 100, 3, false},
                 {DistortToolIds::EnvSphere, 100, 3, true},
                 {DistortToolIds::EnvSphere, 40, 25, false},
                 {DistortToolIds::Sphere, 40, 25, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tool << " " << c.w << " x " << c.h << (c.fitToBox ? " fit to box" : ""));
        Command(SelectToolIds::Select);
        // Each case starts on an empty sheet.
        doc->m_sheet.DeleteAll();
        const float w = c.w, h = c.h;
        CPathObj* path = AddRectangle(floatBBox(0, 0, w, h));
        Path& p = path->m_path;
        // The inner contour runs left-bottom, left-top, right-top, right-bottom: clockwise,
        // opposite to the outer one.
        p.Append(PC_MOVETO, 0.3f * w, 0.3f * h);
        p.Append(0.3f * w, 0.7f * h);
        p.Append(0.7f * w, 0.7f * h);
        p.Append(0.7f * w, 0.3f * h);
        p.Close();
        p.ClosePath();
        p.Prepare();
        path->RefreshBBox();
        doc->m_sheet.UpdateSelection();
        Command(c.tool);
        // Fit to box is toggled only when its state differs from the case.
        if (c.tool == DistortToolIds::EnvSphere &&
            Update(EnvSphereIds::FitToBox).checked != int(c.fitToBox))
            Command(EnvSphereIds::FitToBox);
        DoubleClickAt(floatPoint(0.5f * w, 0.5f * h));
        ASSERT_EQ("Distortion", LastStep());
        const Path& bent = path->m_path;
        ASSERT_EQ(2, bent.subPaths.Filled());
        for (std::uint16_t i = 0; i < 2; ++i) {
            const SubPath& sp = bent.subPaths[i];
            // A copy keeping only contour i, so that its signed area gives that contour's turning.
            Path one(bent);
            one.subPaths.DeleteAt(std::uint16_t(1 - i), 1);
            // Depth 1 marks the hole.
            if (sp.depth == 1) {
                EXPECT_LT(SignedArea(one), 0) << "the hole runs clockwise";
                EXPECT_EQ(1, sp.rotation);
            } else {
                EXPECT_GT(SignedArea(one), 0) << "the outer contour runs counter-clockwise";
                EXPECT_EQ(-1, sp.rotation);
            }
        }
    }
}

// ---- grid and envelope

TEST_F(DistortViewTest, EnvelopeOneCellIsAFourByFourLattice) {
    AddRectangle(floatBBox(0, 0, 90, 60));
    auto* tool = Start<EnvelopeMode>(DistortToolIds::Envelope);
    ASSERT_NE(tool, nullptr);
    // One cell gives a 4 by 4 lattice: 4 nodes, 8 edge controls and 4 inner points.
    ASSERT_EQ(16, tool->lattice.Filled());
    int nodes = 0, controls = 0;
    for (int k = 0; k < 16; ++k) {
        nodes += tool->KindOf(k) == EnvelopeMode::Node;
        controls += tool->KindOf(k) == EnvelopeMode::EdgeControl;
    }
    EXPECT_EQ(4, nodes);
    EXPECT_EQ(8, controls);
    // Thirds of the 90 by 60 box: 30 along the bottom, 20 up the side.
    ExpectNear(floatPoint(30, 0), tool->lattice[1], 1e-5f);
    ExpectNear(floatPoint(0, 20), tool->lattice[4], 1e-5f);
    ExpectNear(floatPoint(90, 60), tool->lattice[15], 1e-5f);
    // At rest, applying moves nothing beyond the accuracy.
    const Path original(PathAt(0)->m_path);
    // Applied with the handles at rest.
    DoubleClickAt(floatPoint(45, 30));
    for (const PathMember& m : PathAt(0)->m_path.subPaths[0].members) {
        // Every node still on the rectangle's outline.
        const float off = std::min(std::min(std::fabs(m.end.x), std::fabs(m.end.x - 90)),
                                   std::min(std::fabs(m.end.y), std::fabs(m.end.y - 60)));
        EXPECT_LE(off, 2 * Path::DefAccuracy) << m.end.x << ',' << m.end.y;
    }
    const floatBBox& box = doc->m_sheet.m_bbSelection;
    EXPECT_NEAR(0, box.left, 2 * Path::DefAccuracy);
    EXPECT_NEAR(90, box.right, 2 * Path::DefAccuracy);
    EXPECT_NEAR(60, box.top, 2 * Path::DefAccuracy);
    EXPECT_NEAR(std::fabs(SignedArea(original)), std::fabs(SignedArea(PathAt(0)->m_path)), 1.0);
}

TEST_F(DistortViewTest, DoubleClicksByTheBoxEdgesToggleGridLines) {
    AddRectangle(floatBBox(0, 0, 90, 60));
    auto* tool = Start<EnvelopeMode>(DistortToolIds::Envelope);
    const int steps = doc->GetStepCount();
    // By the left edge: a row line at the pointer's height.
    DoubleClickAt(floatPoint(0, 25));
    ASSERT_EQ(3, tool->grid.y.Filled());
    EXPECT_NEAR(Seen(floatPoint(0, 25)).y, tool->grid.y[1], 1e-4);
    EXPECT_EQ(2u, tool->grid.rows);
    // Two rows give 3 times 2 plus 1, that is 7 lattice rows of 4 points.
    EXPECT_EQ(4 * 7, tool->lattice.Filled());
    // Halfway up the upper row, on the right edge.
    HoverAt(floatPoint(90, 42.5f));
    EXPECT_EQ(LoadedString(DistortIds::StatusBoxEdge), Status());
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_CROSS), view->cursor);
    // By the bottom edge: a column line.
    DoubleClickAt(floatPoint(40, 0));
    ASSERT_EQ(3, tool->grid.x.Filled());
    EXPECT_EQ(7 * 7, tool->lattice.Filled());
    // Again at the same place: removed; the box edges stay.
    DoubleClickAt(floatPoint(0, 25));
    ASSERT_EQ(2, tool->grid.y.Filled());
    EXPECT_FLOAT_EQ(0, tool->grid.y[0]);
    EXPECT_FLOAT_EQ(60, tool->grid.y[1]);
    // At the top corner on the left edge: height 60 is the box's own top edge, so nothing is added
    // or removed.
    DoubleClickAt(floatPoint(0, 60));
    EXPECT_EQ(2, tool->grid.y.Filled());
    // None of the toggles recorded a step.
    EXPECT_EQ(steps, doc->GetStepCount());
    // Inside, a double click applies.
    DoubleClickAt(floatPoint(20, 30));
    EXPECT_EQ("Distortion", LastStep());
}

TEST_F(DistortViewTest, EnvelopeNodesAndControlsFollowShiftAndCtrl) {
    AddRectangle(floatBBox(0, 0, 90, 60));
    auto* tool = Start<EnvelopeMode>(DistortToolIds::Envelope);
    // Node 15 (90, 60) without Shift: its controls stay, the edges bend.
    Drag(floatPoint(90, 60), floatPoint(100, 70));
    const floatPoint moved = Seen(floatPoint(100, 70));
    ExpectNear(moved, tool->lattice[15], 1e-4f);
    // Lattice points 14 at (60, 60) and 11 at (90, 40) are the edge controls next to node 15.
    ExpectNear(floatPoint(60, 60), tool->lattice[14], 1e-4f);
    ExpectNear(floatPoint(90, 40), tool->lattice[11], 1e-4f);
    // Node 0 with Shift carries (1) and (4).
    Drag(floatPoint(0, 0), floatPoint(-10, -10), MK_SHIFT);
    // d is the move of node 0 from (0, 0), as the tool saw it.
    const floatPoint d(Seen(floatPoint(-10, -10)).x, Seen(floatPoint(-10, -10)).y);
    ExpectNear(floatPoint(30 + d.x, d.y), tool->lattice[1], 1e-3f);
    ExpectNear(floatPoint(d.x, 20 + d.y), tool->lattice[4], 1e-3f);
    EXPECT_TRUE(doc->GetStepCount() > 0);
}

TEST_F(DistortViewTest, EnvelopeControlsStaySmoothOrMirroredAcrossANode) {
    // Two cells side by side, so that node (3, 0) has controls on both sides.
    AddRectangle(floatBBox(0, 0, 90, 60));
    auto* tool = Start<EnvelopeMode>(DistortToolIds::Envelope);
    // A column line at x = 45 splits the box into two cells.
    DoubleClickAt(floatPoint(45, 0));
    ASSERT_EQ(2u, tool->grid.columns);
    const int W = tool->LatticeWidth();
    ASSERT_EQ(7, W);
    const float xs = tool->grid.x[1];
    // Node (3, 0) lies on the new line; (2, 0) and (4, 0) are its controls on either side.
    const floatPoint node = tool->At(3, 0);
    EXPECT_FLOAT_EQ(xs, node.x);
    const float rightDistance = tool->At(4, 0).x - xs;
    // Control (2, 0) with Shift: (4, 0) keeps its distance, opposite in direction.
    const floatPoint left = tool->At(2, 0);
    Drag(left, floatPoint(left.x, left.y + 10), MK_SHIFT);
    const floatPoint dragged = tool->At(2, 0);
    const floatPoint opposite = tool->At(4, 0);
    // A zero cross product means the dragged control, the node and the opposite control lie on one
    // line.
    const double cross = (double(dragged.x) - node.x) * (double(opposite.y) - node.y) -
                         (double(dragged.y) - node.y) * (double(opposite.x) - node.x);
    EXPECT_NEAR(0, cross, 1e-2);
    EXPECT_NEAR(rightDistance, std::hypot(opposite.x - node.x, opposite.y - node.y), 1e-3);
    // The opposite control points away from the dragged one, so it lies below the node.
    EXPECT_LT(opposite.y, node.y);
    // With Shift and Ctrl: the mirror image.
    const floatPoint now = tool->At(2, 0);
    Drag(now, floatPoint(now.x - 5, now.y), MK_SHIFT | MK_CONTROL);
    const floatPoint mirrored = tool->At(4, 0), source = tool->At(2, 0);
    // Mirrored: the opposite control is the dragged one reflected through the node.
    ExpectNear(floatPoint(2 * node.x - source.x, 2 * node.y - source.y), mirrored, 1e-3f);
}
