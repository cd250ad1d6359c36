// The dimension-line tool in the program's own view, on a new design: path pieces measured by
// a click, lines made by three clicks, a handle dragged, the kind commands, leaving the tool
// half way, and a design with a line saved, opened and saved again.
#include <gtest/gtest.h>

#include <dimension/CDimensionalLine.h>
#include <dimension/DimLineSettings.h>
#include <dimension/DimensionIds.h>
#include <effects/DimLineEditMode.h>
#include <mfc/CToolBar.h>
#include <model/CPathObj.h>
#include <model/FiniteGeometry.h>
#include <select/SelectMode.h>
#include <testing/DialogDriver.h>

#include "EffectViewFixture.h"

namespace {

class DimLineViewTest : public effecttest::EffectViewFixture {
protected:
    void SetUp() override {
        EffectViewFixture::SetUp();
        ProgramServices().dimLineApplied = RedrawAppliedDimLine;
        DimLineSettings& dim = Settings().DimLine;
        dim = DimLineSettings{};
        dim.ArrowSize = 3;
        dim.LetterSize = 5;
        dim.FontName = "DejaVu Sans Book";
    }
    const char* AppName() const override { return "Dimension Line Test"; }

    void MoveTo(floatPoint p) {
        const CPoint c = At(p);
        sdtest::MouseMove(view->m_hWnd, c.x, c.y);
        sdtest::PumpInput();
    }
    // A plain path object of one line from a to b, not selected.
    CPathObj* AddLine(floatPoint a, floatPoint b) {
        auto* path = new CPathObj;
        path->m_path.MoveTo(a);
        path->m_path.LineTo(b);
        path->m_path.ClosePath();
        path->m_path.Prepare();
        path->RefreshBBox();
        path->UpdateStamp();
        doc->AddObject(path, FALSE, -1);
        doc->RecordStep("Test line");
        view->UpdateWindow();
        return path;
    }
    CDimensionalLine* Line(int i) const {
        return dynamic_cast<CDimensionalLine*>(doc->m_sheet.GetObj(i));
    }
    DimLineEditMode* Tool() const { return dynamic_cast<DimLineEditMode*>(view->mode); }
    // A line measured along a path 40 mm long, the only object selected; null when none was
    // made.
    CDimensionalLine* SelectedNewLine() {
        Command(ID_TOOL_DIMLINE);
        AddLine({20, 20}, {60, 20});
        ClickAt({40, 20});
        CDimensionalLine* line = doc->m_sheet.GetSize() == 2 ? Line(1) : nullptr;
        if (!line) return nullptr;
        doc->m_sheet.UnselectAll();
        line->Select();
        doc->m_sheet.UpdateSelection();
        return line;
    }
    static void ExpectNear(floatPoint got, floatPoint want, float tol, const char* what) {
        EXPECT_NEAR(got.x, want.x, tol) << what;
        EXPECT_NEAR(got.y, want.y, tol) << what;
    }
};

} // namespace

TEST_F(DimLineViewTest, ItsCommandStartsTheToolMeasuringWithItsBar) {
    Command(ID_TOOL_DIMLINE);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->state, DimLineEditMode::Measuring);
    EXPECT_EQ(Tool()->lineKind, CDimensionalLine::Aligned);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->CommandToIndex(ID_DIMLINE_HORIZONTAL), 0);
    EXPECT_EQ(bar->CommandToIndex(ID_DIMLINE_MEASURE), 3);
    // The measure switch leaves and re-enters the measuring state.
    Command(ID_DIMLINE_MEASURE);
    EXPECT_EQ(Tool()->state, DimLineEditMode::Idle);
    Command(ID_DIMLINE_MEASURE);
    EXPECT_EQ(Tool()->state, DimLineEditMode::Measuring);
}

TEST_F(DimLineViewTest, AClickMeasuresAPathPieceLeftToRightOrUpwards) {
    struct Case {
        const char* name;
        floatPoint from, to, click;
        floatPoint first, second;
        float offset;
    } cases[] = {
        {"drawn right to left", {80, 50}, {20, 50}, {50, 50}, {20, 50}, {80, 50}, 6},
        {"vertical, upwards", {120, 20}, {120, 70}, {120, 40}, {120, 20}, {120, 70}, -6},
        {"vertical, downwards", {150, 70}, {150, 20}, {150, 40}, {150, 20}, {150, 70}, 6},
    };
    Command(ID_TOOL_DIMLINE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLine(c.from, c.to);
        const int before = doc->m_sheet.GetSize();
        ClickAt(c.click);
        ASSERT_EQ(doc->m_sheet.GetSize(), before + 1);
        CDimensionalLine* line = Line(before);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->m_kind, CDimensionalLine::Aligned);
        ExpectNear(line->m_first, c.first, 1e-4f, "first end");
        ExpectNear(line->m_second, c.second, 1e-4f, "second end");
        EXPECT_FLOAT_EQ(line->m_offset, c.offset);
        EXPECT_FALSE(line->m_bSelected);
        EXPECT_EQ(LastStep(), "Create dimensionalline");
        EXPECT_EQ(Tool()->state, DimLineEditMode::Measuring);
    }
    // Beside nothing: nothing is made.
    const int count = doc->m_sheet.GetSize();
    ClickAt({300, 200});
    EXPECT_EQ(doc->m_sheet.GetSize(), count);
}

TEST_F(DimLineViewTest, ThreeClicksMakeALabelledLineInOneStep) {
    Command(ID_TOOL_DIMLINE);
    Command(ID_DIMLINE_HORIZONTAL);
    const int steps = doc->GetStepCount();
    ClickAt({20, 40}, true);
    ASSERT_NE(Tool()->editLine, nullptr);
    EXPECT_EQ(::GetCapture(), view->m_hWnd);
    // A right press while making a line only beeps.
    const int beeps = SdBeepCount();
    const CPoint r = At({40, 40});
    sdtest::Click(view->m_hWnd, r.x, r.y, true);
    EXPECT_EQ(SdBeepCount(), beeps + 1);
    MoveTo({70, 40});
    ClickAt({70, 40});
    MoveTo({45, 60});
    ClickAt({45, 60});
    ASSERT_EQ(doc->m_sheet.GetSize(), 1);
    CDimensionalLine* line = Line(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_kind, CDimensionalLine::Horizontal);
    ExpectNear(line->m_first, Seen({20, 40}), 1e-4f, "first click");
    ExpectNear(line->m_second, Seen({70, 40}), 1e-4f, "second click");
    EXPECT_NEAR(line->GetDimensionPoint().y, Seen({45, 60}).y, 1e-4);
    // The label is part of the outline: more than the arrows and extension lines.
    EXPECT_GT(line->m_path.subPaths.Filled(), 6);
    EXPECT_EQ(LastStep(), "Edit dimensionalline");
    // Shift found nothing selected to change: the line is the one step.
    EXPECT_EQ(doc->GetStepCount(), steps + 1);
    EXPECT_EQ(Tool()->editLine, nullptr);
    EXPECT_NE(::GetCapture(), view->m_hWnd);
    EXPECT_EQ(Tool()->state, DimLineEditMode::Idle);
}

TEST_F(DimLineViewTest, DraggingHandleTwoReplacesTheLineInOneStep) {
    Command(ID_TOOL_DIMLINE);
    Command(ID_DIMLINE_HORIZONTAL);
    ClickAt({20, 40}, true);
    MoveTo({70, 40});
    ClickAt({70, 40});
    MoveTo({45, 50});
    ClickAt({45, 50});
    ASSERT_EQ(doc->m_sheet.GetSize(), 1);
    CDimensionalLine* old = Line(0);
    // A click on the line selects it for editing.
    ClickAt({45, 50});
    ASSERT_EQ(Tool()->GetSelectedDimLine(), old);
    const std::vector<BYTE> before = StoredBytes("before.wtp");
    const int steps = doc->GetStepCount();
    const floatPoint handle = old->GetDimensionPoint();
    SdAdvanceFakeClock(1000);
    sdtest::Drag(view->m_hWnd, At(handle), At({handle.x, 70}));
    ASSERT_EQ(doc->m_sheet.GetSize(), 1);
    CDimensionalLine* edited = Line(0);
    ASSERT_NE(edited, nullptr);
    EXPECT_NE(edited, old);
    EXPECT_NEAR(edited->GetDimensionPoint().y, Seen({handle.x, 70}).y, 1e-4);
    EXPECT_EQ(doc->GetStepCount(), steps + 1);
    EXPECT_EQ(LastStep(), "Edit dimensionalline");
    Command(57643); // undo
    EXPECT_EQ(StoredBytes("undone.wtp"), before);
}

TEST_F(DimLineViewTest, AKindCommandChangesTheSelectedLineOrTheNextOne) {
    Command(ID_TOOL_DIMLINE);
    Command(ID_DIMLINE_VERTICAL);
    EXPECT_EQ(Tool()->lineKind, CDimensionalLine::Vertical);
    EXPECT_EQ(doc->m_sheet.GetSize(), 0);
    AddLine({20, 20}, {60, 20});
    ClickAt({40, 20});
    ASSERT_EQ(doc->m_sheet.GetSize(), 2);
    Command(ID_DIMLINE_MEASURE);
    ClickAt(Line(1)->GetDimensionPoint());
    ASSERT_EQ(Tool()->GetSelectedDimLine(), Line(1));
    Command(ID_DIMLINE_HORIZONTAL);
    EXPECT_EQ(Line(1)->m_kind, CDimensionalLine::Horizontal);
    EXPECT_EQ(LastStep(), "Edit dimensionalline");
}

TEST_F(DimLineViewTest, LeavingHalfWayDropsTheLineAndTheMouseWithoutAStep) {
    Command(ID_TOOL_DIMLINE);
    ClickAt({20, 40}, true);
    MoveTo({70, 40});
    ClickAt({70, 40});
    ASSERT_NE(Tool()->editLine, nullptr);
    ASSERT_EQ(::GetCapture(), view->m_hWnd);
    const int steps = doc->GetStepCount();
    Command(SelectToolIds::Select);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    EXPECT_NE(::GetCapture(), view->m_hWnd);
    EXPECT_EQ(doc->m_sheet.GetSize(), 0);
    EXPECT_EQ(doc->GetStepCount(), steps);
}

TEST_F(DimLineViewTest, ADesignWithALineSavesOpensAndSavesTheSameBytes) {
    Command(ID_TOOL_DIMLINE);
    AddLine({20, 20}, {60, 20});
    ClickAt({40, 20});
    ASSERT_EQ(doc->m_sheet.GetSize(), 2);
    const std::vector<BYTE> first = StoredBytes("first.wtp");
    ASSERT_TRUE(doc->OnOpenDocument((DataFolder() / "first.wtp").c_str()));
    ASSERT_EQ(doc->m_sheet.GetSize(), 2);
    ASSERT_NE(Line(1), nullptr);
    EXPECT_EQ(StoredBytes("second.wtp"), first);
}

namespace {

// The sheet's page that holds the control.
HWND PageWith(HWND sheet, int id) {
    for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, id) != nullptr) return child;
    return nullptr;
}

} // namespace

// The line's properties page: typed values go into the line, which is built again; Make
// Default makes the label's values those of new lines.
TEST_F(DimLineViewTest, ThePropertiesPageWritesTheLineAndItsDefaults) {
    CDimensionalLine* line = SelectedNewLine();
    ASSERT_NE(line, nullptr);
    std::string title;
    SetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        char text[128] = {};
        ::GetWindowTextA(sheet, text, sizeof text);
        title = text;
        HWND page = PageWith(sheet, IDC_DL_PREFIX);
        ASSERT_NE(page, nullptr);
        sdtest::Type(page, IDC_DL_PREFIX, "L=");
        sdtest::Select(page, IDC_DL_PRECISION, "#.##");
        sdtest::Click(page, IDC_DL_MAKE_DEFAULT);
        sdtest::Click(sheet, IDOK);
    });
    Command(SelectIds::Properties);
    EXPECT_EQ(title, "Dimension Line Properties");
    ASSERT_EQ(Line(1), line);
    EXPECT_STREQ(LPCSTR(line->m_prefix), "L=");
    EXPECT_EQ(line->m_precision, 3);
    EXPECT_STREQ(LPCSTR(line->LabelText()), "L=40.00 mm");
    EXPECT_STREQ(LPCSTR(Settings().DimLine.Prefix), "L=");
    EXPECT_EQ(Settings().DimLine.Precision, 3);
    EXPECT_EQ(LastStep(), "Property change");
}

// Typed values that would build the line past the float range are refused with a beep, and
// the page stays: OK takes nothing (the line, its outline and the steps stay as they were);
// values in range are then taken.
TEST_F(DimLineViewTest, ThePropertiesPageRefusesValuesThatBuildPastTheFloatRange) {
    CDimensionalLine* line = SelectedNewLine();
    ASSERT_NE(line, nullptr);
    const float offset = line->m_offset;
    const int outlineMembers = line->m_path.subPaths.Filled();
    const int steps = doc->GetStepCount();
    const int beeps = SdBeepCount();
    // 3.4e38 mm: the dimension line's middle lies past the float range.
    const char* const farOffset = "340000000000000000000000000000000000000";
    bool stayed = false;
    SetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        HWND page = PageWith(sheet, IDC_DL_OFFSET);
        ASSERT_NE(page, nullptr);
        sdtest::Type(page, IDC_DL_OFFSET, farOffset);
        sdtest::Click(sheet, IDOK);
        stayed = ::IsWindow(sheet) && ::IsWindowVisible(sheet);
        sdtest::Click(sheet, IDCANCEL);
    });
    Command(SelectIds::Properties);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(SdBeepCount(), beeps + 1);
    ASSERT_EQ(Line(1), line);
    EXPECT_EQ(line->m_offset, offset);
    EXPECT_EQ(line->m_path.subPaths.Filled(), outlineMembers);
    EXPECT_TRUE(IsFinitePath(line->m_path));
    EXPECT_EQ(doc->GetStepCount(), steps);

    SetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        HWND page = PageWith(sheet, IDC_DL_OFFSET);
        ASSERT_NE(page, nullptr);
        sdtest::Type(page, IDC_DL_OFFSET, "12");
        sdtest::Click(sheet, IDOK);
    });
    Command(SelectIds::Properties);
    EXPECT_EQ(line->m_offset, 12);
    EXPECT_EQ(SdBeepCount(), beeps + 1);
    EXPECT_EQ(LastStep(), "Property change");
}
