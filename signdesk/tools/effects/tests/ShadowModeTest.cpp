// The shadow tool in the program's view: the shadow's box and outline by kind and settings,
// the handle drag, the fields, Create again and Escape during Create, an outline that cannot be
// grown or whose growing is stopped, and the one step the tool records when it is left.
#include <numbers>
#include <string>

#include <pathkit/AbortHandler.h>

#include <model/CGroupObj.h>
#include <sheet/SheetIds.h>

#include "PathArea.h"
#include "StripeToolsFixture.h"
#include "effects/ShadowMode.h"

namespace {

constexpr const char* TooComplex =
    "The outlines are too complex: they need more points, contours or crossings than signdesk "
    "can hold.";
constexpr const char* AsBefore = "\nThe design is as it was before.";
// The tool's prompt, which a failure told leaves in the status bar.
constexpr const char* Prompt =
    "Drag the handle or type the values on the tool options bar, then Create Shadow or "
    "double-click";

class ShadowModeTest : public StripeToolsTest {
protected:
    ShadowMode* Tool() const { return dynamic_cast<ShadowMode*>(view->mode); }
    CFilterEdit& Field(UINT id) { return Tool()->fields[id - ShadowIds::FieldOffsetX]; }
    // The 40 mm square from (0, 20), selected, and the tool started on it.
    CPathObj* StartOnSquare() {
        CPathObj* square = AddRectangle(0, 20, 40, 60);
        Command(SignViewIds::ShadowTool);
        EXPECT_NE(nullptr, Tool());
        return square;
    }
    // A path object through the points (one open contour), selected alone.
    CPathObj* AddLine(std::initializer_list<floatPoint> points) {
        CSign& sheet = doc->m_sheet;
        auto* line = new CPathObj;
        bool first = true;
        for (floatPoint p : points) {
            if (first)
                line->m_path.Append(PC_MOVETO, p.x, p.y);
            else
                line->m_path.Append(p.x, p.y);
            first = false;
        }
        line->m_path.ClosePath();
        line->m_path.Prepare();
        line->RefreshBBox();
        line->UpdateStamp();
        sheet.UnselectAll();
        line->Select();
        sheet.Add(line);
        sheet.CountLayerObjects();
        sheet.RefreshBounds(1);
        sheet.UpdateSelection();
        return line;
    }
    // A group whose one member has no outline (as a text of spaces), selected alone.
    CGroupObj* AddGroupWithoutOutline() {
        auto* group = new CGroupObj;
        group->m_children.Add(new CPathObj);
        group->RefreshBBox();
        doc->m_sheet.UnselectAll();
        group->Select();
        doc->m_sheet.Add(group);
        doc->RecalcBounds();
        doc->m_sheet.UpdateSelection();
        return group;
    }
    // From now on the status bar's text each time a message is shown.
    void WatchStatusWhileTold() {
        SdWatchMessageBoxes(
            [this](const SdMessageBoxRecord&) { statusWhileTold.push_back(Status()); });
    }
    std::vector<std::string> statusWhileTold;
    void ExpectBox(const floatBBox& want, const floatBBox& got, float tol) {
        EXPECT_NEAR(want.left, got.left, tol);
        EXPECT_NEAR(want.bottom, got.bottom, tol);
        EXPECT_NEAR(want.right, got.right, tol);
        EXPECT_NEAR(want.top, got.top, tol);
    }
};

} // namespace

TEST_F(ShadowModeTest, TheInitialSettingsExtrudeTheOutlineTowardsAMovedBox) {
    CPathObj* square = StartOnSquare();
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(0, bar->CommandToIndex(ShadowIds::KindFlat));
    EXPECT_EQ(13, bar->CommandToIndex(ShadowIds::CornerFlag));
    EXPECT_EQ(21, bar->CommandToIndex(ShadowIds::Create));
    EXPECT_EQ("20", Text(Field(ShadowIds::FieldOffsetX)));
    EXPECT_EQ("20", Text(Field(ShadowIds::FieldOffsetY)));
    EXPECT_EQ("100", Text(Field(ShadowIds::FieldScale)));
    EXPECT_EQ(1, Update(ShadowIds::KindExtruded).checked);
    EXPECT_EQ(1, Update(ShadowIds::UseOutline).checked);
    EXPECT_EQ(0, Update(ShadowIds::UseGap).checked);
    // The selection is let go; undo and redo wait until the tool is left.
    EXPECT_EQ(0u, doc->m_sheet.UpdateSelection());
    EXPECT_EQ(0, Update(ID_EDIT_UNDO).enabled);
    ExpectBox(floatBBox(20, 40, 60, 80), Tool()->GetShadowBox(), 1e-4f);
    // Its command again keeps the tool.
    ShadowMode* first = Tool();
    Command(SignViewIds::ShadowTool);
    EXPECT_EQ(first, Tool());

    Command(ShadowIds::Create);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    CSignObj* shadow = doc->m_sheet.GetObj(0);
    EXPECT_EQ(square, doc->m_sheet.GetObj(1));
    EXPECT_TRUE(shadow->m_bSelected);
    EXPECT_FALSE(square->m_bSelected);
    // The square swept by (20, 20): 1600 + 40 * 20 + 40 * 20.
    EXPECT_NEAR(3200, SignedArea(*shadow->GetPath()), 0.5);
    ExpectBox(floatBBox(0, 20, 60, 80), *shadow->GetBBox(), 0.01f);
}

TEST_F(ShadowModeTest, KindsAndFieldsPlaceTheShadowBox) {
    Settings().DefaultFillColor = RGB(10, 20, 30);
    Settings().DefaultOutlineColor = RGB(200, 0, 0);
    Settings().DefaultWidth = 0.75f;
    StartOnSquare();
    Command(ShadowIds::KindFlat);
    Command(ShadowIds::UseOutline);
    EXPECT_EQ(0, Options().Shadow.useOutline);
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        const char* scale;
        floatBBox box;
        double area;
    };
    const Case cases[] = {
        // Half the size, on the same bottom line, centred under the source.
        {"half", "0", "0", "50", floatBBox(10, 20, 30, 40), 400},
        {"moved", "5", "-3", "100", floatBBox(5, 17, 45, 57), 1600},
        // A negative scale turns the box over about the bottom middle; it stays a box.
        {"-5 %", "20", "20", "-5", floatBBox(39, 38, 41, 40), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdResetBeeps();
        Type(Field(ShadowIds::FieldOffsetX), c.x);
        Type(Field(ShadowIds::FieldOffsetY), c.y);
        Type(Field(ShadowIds::FieldScale), c.scale);
        EXPECT_EQ(0, SdBeepCount());
        ExpectBox(c.box, Tool()->GetShadowBox(), 1e-4f);
        ASSERT_TRUE(Tool()->CreateShadow());
        ASSERT_EQ(2, doc->m_sheet.GetSize());
        CSignObj* shadow = doc->m_sheet.GetObj(0);
        ExpectBox(c.box, *shadow->GetBBox(), 0.01f);
        EXPECT_NEAR(c.area, SignedArea(*shadow->GetPath()), 0.01);
        EXPECT_EQ(RGB(10, 20, 30), shadow->GetColor());
        EXPECT_EQ(DWORD(RGB(200, 0, 0)), shadow->m_clrOutline);
        EXPECT_FLOAT_EQ(0.75f, shadow->m_fOutlineWidth);
    }
    EXPECT_FLOAT_EQ(-0.05f, Options().Shadow.scale);
    // Refused: not a number, a scale of 0, a width below 0 (the field takes no sign).
    for (auto [field, text] :
         {std::pair{ShadowIds::FieldScale, "abc"}, std::pair{ShadowIds::FieldScale, "0"},
          std::pair{ShadowIds::FieldOffsetX, "1e9"}, std::pair{ShadowIds::FieldOutline, "-1"}}) {
        SCOPED_TRACE(text);
        SdResetBeeps();
        Type(Field(field), text);
        EXPECT_EQ(1, SdBeepCount());
    }
    EXPECT_FLOAT_EQ(-0.05f, Options().Shadow.scale);
    EXPECT_FLOAT_EQ(20, Options().Shadow.offsetX);
    EXPECT_EQ("-5", Text(Field(ShadowIds::FieldScale)));
}

TEST_F(ShadowModeTest, TheGrownOutlineJoinsAndTheGapContourCutsTheShadow) {
    StartOnSquare();
    Command(ShadowIds::KindFlat);
    // The outline grown by 2 mm (round corners) stands for the source and is joined to the
    // shadow, its copy moved by (20, 20): two such boxes overlapping by 24 x 24 less two round
    // corners.
    Type(Field(ShadowIds::FieldOutline), "2");
    // The grown corners are fitted curves, true to a few hundredths.
    ExpectBox(floatBBox(-2, 18, 42, 62), Tool()->GetSourceBox(), 0.05f);
    ASSERT_TRUE(Tool()->CreateShadow());
    CSignObj* shadow = doc->m_sheet.GetObj(0);
    ExpectBox(floatBBox(-2, 18, 62, 82), *shadow->GetBBox(), 0.05f);
    const double grown = SignedArea(Tool()->grownOutline);
    EXPECT_NEAR(44.0 * 44 - 4 * (4 - std::numbers::pi), grown, 5);
    EXPECT_NEAR(2 * grown - (24.0 * 24 - 2 * (4 - std::numbers::pi)),
                SignedArea(*shadow->GetPath()), 1.0);
    // Without it, the square moved by (20, 20) less the gap contour 1 mm around the source,
    // whose corner at (41, 61) is round.
    Command(ShadowIds::UseOutline);
    Command(ShadowIds::UseGap);
    Type(Field(ShadowIds::FieldGap), "1");
    ASSERT_TRUE(Tool()->CreateShadow());
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    shadow = doc->m_sheet.GetObj(0);
    ExpectBox(floatBBox(20, 40, 60, 80), *shadow->GetBBox(), 0.01f);
    EXPECT_NEAR(1600 - (441 - (1 - std::numbers::pi / 4)), SignedArea(*shadow->GetPath()), 0.5);
    floatPoint inside(50, 70), cut(30, 50);
    EXPECT_EQ(1, shadow->GetPath()->Inside(inside) & 1);
    EXPECT_EQ(0, shadow->GetPath()->Inside(cut) & 1);
}

TEST_F(ShadowModeTest, ShiftDragOfTheHandleScalesByTheSourceWidth) {
    StartOnSquare();
    const floatPoint handle = Tool()->GetHandle();
    EXPECT_FLOAT_EQ(60, handle.x);
    EXPECT_FLOAT_EQ(40, handle.y);
    // The full source width to the right adds 2.0.
    const floatPoint to(handle.x + 40, handle.y);
    Drag(handle, to, MK_SHIFT);
    const float dx = Seen(to).x - handle.x;
    EXPECT_NEAR(1 + 2 * dx / 40, Options().Shadow.scale, 1e-4);
    EXPECT_NEAR(3.0, Options().Shadow.scale, 4 * Pixel() / 40);
    EXPECT_FLOAT_EQ(20, Options().Shadow.offsetX);
    // Without Shift the handle moves the box.
    const floatPoint at = Tool()->GetHandle();
    Drag(at, {at.x - 10, at.y + 5});
    EXPECT_NEAR(10, Options().Shadow.offsetX, 2 * Pixel());
    EXPECT_NEAR(25, Options().Shadow.offsetY, 2 * Pixel());
    float shown = 0;
    ASSERT_TRUE(GetWindowMeasure(&Field(ShadowIds::FieldOffsetY), shown));
    EXPECT_NEAR(Options().Shadow.offsetY, shown, 0.001);
    // A press beside the handle moves nothing.
    const float scale = Options().Shadow.scale;
    const floatPoint h = Tool()->GetHandle();
    Drag({h.x + 20, h.y + 20}, {h.x + 40, h.y + 40}, MK_SHIFT);
    EXPECT_FLOAT_EQ(scale, Options().Shadow.scale);
}

TEST_F(ShadowModeTest, ASourceWithoutWidthKeepsItsScale) {
    // A vertical line.
    auto* line = new CPathObj;
    line->m_path.Append(PC_MOVETO, 10, 20);
    line->m_path.Append(10, 60);
    line->m_path.ClosePath();
    line->m_path.Prepare();
    line->RefreshBBox();
    line->Select();
    doc->AddObject(line, 1, -1);
    doc->RecordStep("Test objects");
    Command(SignViewIds::ShadowTool);
    ASSERT_NE(nullptr, Tool());
    const floatPoint handle = Tool()->GetHandle();
    Drag(handle, {handle.x + 20, handle.y + 10}, MK_SHIFT);
    EXPECT_FLOAT_EQ(1, Options().Shadow.scale);
    EXPECT_TRUE(std::isfinite(Options().Shadow.scale));
    EXPECT_NEAR(30, Options().Shadow.offsetY, 2 * Pixel());
}

TEST_F(ShadowModeTest, CreateAgainReplacesTheShadowAndKeepsEverythingElse) {
    CPathObj* square = StartOnSquare();
    Command(ShadowIds::Create);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    const DWORD serial = doc->m_sheet.GetObj(0)->m_nSerial;
    // Whatever else is selected meanwhile stays: only the last shadow gives way.
    square->Select();
    doc->m_sheet.UpdateSelection();
    Type(Field(ShadowIds::FieldOffsetX), "30");
    const CPoint c = At(100, 100);
    sdtest::DoubleClick(view->m_hWnd, c.x, c.y);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    EXPECT_EQ(square, doc->m_sheet.GetObj(1));
    CSignObj* shadow = doc->m_sheet.GetObj(0);
    EXPECT_EQ(serial, shadow->m_nSerial);
    EXPECT_NEAR(70, shadow->GetBBox()->right, 0.01);
}

TEST_F(ShadowModeTest, EscapeDuringASecondCreateKeepsTheFirstShadow) {
    StartOnSquare();
    Command(ShadowIds::KindFlat);
    Command(ShadowIds::Create);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    const DWORD serial = doc->m_sheet.GetObj(0)->m_nSerial;
    const std::vector<BYTE> before = StoredBytes();
    AbortHandler* handler = DefAbortHandler;
    Type(Field(ShadowIds::FieldOffsetX), "35");
    SdResetBeeps();
    view->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(Tool()->CreateShadow());
    EXPECT_LE(1, SdBeepCount());
    EXPECT_EQ(handler, DefAbortHandler);
    EXPECT_EQ("Cancelled.", Status());
    EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    EXPECT_EQ(before, StoredBytes());
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    EXPECT_EQ(serial, doc->m_sheet.GetObj(0)->m_nSerial);
    // Without Escape the next Create replaces it.
    EXPECT_TRUE(Tool()->CreateShadow());
    EXPECT_EQ(2, doc->m_sheet.GetSize());
    EXPECT_NEAR(75, doc->m_sheet.GetObj(0)->GetBBox()->right, 0.01);
}

TEST_F(ShadowModeTest, ColoursDraggedFromThePaletteBarAreNotTaken) {
    CPathObj* square = StartOnSquare();
    const COLORREF colour = square->GetColor();
    const CPoint c = At(20, 40);
    CWnd* bar = &frame->paletteBar;
    EXPECT_TRUE(Tool()->OnCtrlDragEnter(bar, 0, c.x, c.y));
    EXPECT_TRUE(Tool()->OnCtrlDragOver(bar, 0, c.x, c.y));
    EXPECT_TRUE(Tool()->OnCtrlDrop(bar, 0, c.x, c.y));
    EXPECT_EQ(colour, square->GetColor());
    EXPECT_EQ(1, doc->m_sheet.GetSize());
}

TEST_F(ShadowModeTest, LeavingTheToolRecordsOneStep) {
    StartOnSquare();
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    // Left without Create: the design as it was, nothing to record.
    Command(SelectToolIds::Select);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(before, StoredBytes());
    // Two Creates and the handle dragged between them: one step when the tool is left.
    doc->m_sheet.GetObj(0)->Select();
    doc->m_sheet.UpdateSelection();
    Command(SignViewIds::ShadowTool);
    Command(ShadowIds::Create);
    const floatPoint h = Tool()->GetHandle();
    Drag(h, {h.x + 5, h.y});
    Command(ShadowIds::Create);
    EXPECT_EQ(steps, doc->GetStepCount());
    Command(SelectToolIds::Select);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Create Shadow", LastStep());
    EXPECT_EQ(2, doc->m_sheet.GetSize());
    doc->Undo();
    EXPECT_EQ(1, doc->m_sheet.GetSize());
}

// The outline grown around a square meets a small limit of the path library (the searches of
// crossings inside the outline module): that is told when it is grown and again when Create
// would take it, and no shadow of the plain square is made in its place. A limit met by the
// shadow's own union is told as well, and so is a gap contour past the limit. The design, with
// the shadow made before, and its undo stay as they were.
TEST_F(ShadowModeTest, AnOutlinePastALimitIsToldAndNoShadowIsMadeWithoutIt) {
    WatchStatusWhileTold();
    StartOnSquare();
    Command(ShadowIds::KindFlat);
    Command(ShadowIds::Create);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    const DWORD newest = doc->GetNewestStepId();
    AbortHandler* handler = DefAbortHandler;
    const std::string notGrown =
        std::string("The outline around the objects could not be grown. ") + TooComplex +
        "\nEnter a smaller width for it, or switch off Grown Outline on "
        "the tool bar.";
    {
        SmallPairsLimit limit;
        PushMessageBoxAnswer(IDOK);
        Type(Field(ShadowIds::FieldOutline), "3");
        EXPECT_EQ(OutlineGrowth::failed, Tool()->outlineGrowth.outcome);
        EXPECT_EQ(0u, Tool()->grownOutline.subPaths.Filled());
        ASSERT_EQ(1u, MessageBoxLog().size());
        EXPECT_EQ(notGrown, MessageBoxLog().back().text);
        EXPECT_EQ(Prompt, Status());

        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(Tool()->CreateShadow());
        ASSERT_EQ(2u, MessageBoxLog().size());
        EXPECT_EQ("Create Shadow could not be done. " + notGrown + AsBefore,
                  MessageBoxLog().back().text);
        EXPECT_EQ(Prompt, Status());
    }
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(newest, doc->GetNewestStepId());
    EXPECT_EQ(handler, DefAbortHandler);

    // Grown without the limit; the union of shadow and outline meets it.
    Type(Field(ShadowIds::FieldOutline), "2");
    EXPECT_EQ(OutlineGrowth::made, Tool()->outlineGrowth.outcome);
    {
        SmallPairsLimit limit;
        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(Tool()->CreateShadow());
    }
    ASSERT_EQ(3u, MessageBoxLog().size());
    EXPECT_EQ(std::string("Create Shadow could not be done. ") + TooComplex +
                  "\nMake the shadow of fewer objects at a time, or switch off Grown Outline and "
                  "Gap on the tool bar." +
                  AsBefore,
              MessageBoxLog().back().text);
    EXPECT_EQ(Prompt, Status());
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());

    // Without it the shadow takes the outline, in the first one's place.
    EXPECT_TRUE(Tool()->CreateShadow());
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    ExpectBox(floatBBox(-2, 18, 62, 82), *doc->m_sheet.GetObj(0)->GetBBox(), 0.05f);
    const std::vector<BYTE> made = StoredBytes();

    // A gap contour that cannot be grown while the gap is off is told once Create would take it.
    {
        SmallPairsLimit limit;
        Type(Field(ShadowIds::FieldGap), "1");
    }
    EXPECT_EQ(OutlineGrowth::failed, Tool()->gapGrowth.outcome);
    EXPECT_EQ(3u, MessageBoxLog().size());
    Command(ShadowIds::UseGap);
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(Tool()->CreateShadow());
    ASSERT_EQ(4u, MessageBoxLog().size());
    EXPECT_EQ(
        std::string("Create Shadow could not be done. The gap contour around the objects could "
                    "not be grown. ") +
            TooComplex + "\nEnter a smaller width for it, or switch off Gap on the tool bar." +
            AsBefore,
        MessageBoxLog().back().text);
    EXPECT_EQ(made, StoredBytes());
    // While each message was up the status bar showed the tool's prompt, never "Done.".
    EXPECT_EQ(std::vector<std::string>(4, Prompt), statusWhileTold);

    // One step on leaving.
    Command(SelectToolIds::Select);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
}

// Escape at any poll of the growing stops it: no outline, "Cancelled." and no message. Create
// grows it first, and Escape there stops the shadow, the one made before staying; without
// Escape the shadow is made with it.
TEST_F(ShadowModeTest, EscapeStopsTheGrowingOfAnOutlineAndTheShadowThatTakesIt) {
    StartOnSquare();
    Command(ShadowIds::KindFlat);
    Command(ShadowIds::Create);
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    AbortHandler* handler = DefAbortHandler;
    // How often growing polls, counted on a run that is let through.
    EscapeAtPoll counter(frame, view->m_hWnd, 0);
    SetBusyIndicator(&counter);
    Type(Field(ShadowIds::FieldOutline), "2");
    SetBusyIndicator(frame);
    ASSERT_EQ(OutlineGrowth::made, Tool()->outlineGrowth.outcome);
    const int polls = counter.polls;
    ASSERT_LE(3, polls);
    auto withEscapeAt = [&](int k, auto&& work) {
        EscapeAtPoll escape(frame, view->m_hWnd, k);
        SetBusyIndicator(&escape);
        SdResetBeeps();
        work();
        SetBusyIndicator(frame);
        EXPECT_EQ(1, SdBeepCount());
        EXPECT_EQ(OutlineGrowth::stopped, Tool()->outlineGrowth.outcome);
        EXPECT_EQ(0u, Tool()->grownOutline.subPaths.Filled());
        EXPECT_EQ(handler, DefAbortHandler);
        EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    };
    for (int k = 1; k <= polls; ++k) {
        SCOPED_TRACE(k);
        Type(Field(ShadowIds::FieldOutline), "0");
        withEscapeAt(k, [&] { Type(Field(ShadowIds::FieldOutline), "2"); });
        EXPECT_EQ("Cancelled.", Status());
    }
    withEscapeAt(polls / 2, [&] { EXPECT_FALSE(Tool()->CreateShadow()); });
    EXPECT_EQ("Cancelled.", Status());
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());

    EXPECT_TRUE(Tool()->CreateShadow());
    EXPECT_EQ(OutlineGrowth::made, Tool()->outlineGrowth.outcome);
    ASSERT_EQ(2, doc->m_sheet.GetSize());
    ExpectBox(floatBBox(-2, 18, 62, 82), *doc->m_sheet.GetObj(0)->GetBBox(), 0.05f);
    EXPECT_TRUE(MessageBoxLog().empty());
}

// The start on two overlapping squares, whose outlines are united: Escape at any poll of that,
// or a limit of the path library met there, ends the start, "Cancelled." or told, and the
// selection tool takes the tool's place with the squares still selected. Escape while the
// outline is grown starts the tool without it, "Cancelled." showing over its prompt, and Create
// grows it. An outline past the limit at the start is told once, not again when the tool comes
// back from the zoom tool. The design and its undo stay as they were.
TEST_F(ShadowModeTest, EscapeOrALimitAtTheStartIsToldAndKeepsTheSelection) {
    CPathObj* squares[2] = {AddRectangle(0, 20, 40, 60), AddRectangle(20, 40, 60, 80)};
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    AbortHandler* handler = DefAbortHandler;
    auto startWithEscapeAt = [&](int k) {
        for (CPathObj* square : squares)
            square->Select();
        doc->m_sheet.UpdateSelection();
        EscapeAtPoll escape(frame, view->m_hWnd, k);
        SetBusyIndicator(&escape);
        SdResetBeeps();
        Command(SignViewIds::ShadowTool);
        SetBusyIndicator(frame);
        EXPECT_EQ(handler, DefAbortHandler);
        EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
        return escape.polls;
    };
    // How often uniting polls, counted on a start that is let through.
    const int polls = startWithEscapeAt(0);
    ASSERT_NE(nullptr, Tool());
    ASSERT_LE(1, polls);
    Command(SelectToolIds::Select);
    auto expectGivenWay = [&] {
        EXPECT_EQ(nullptr, Tool());
        EXPECT_NE(nullptr, dynamic_cast<SelectMode*>(view->mode));
        EXPECT_EQ(2u, doc->m_sheet.UpdateSelection());
        EXPECT_EQ(before, StoredBytes());
        EXPECT_EQ(steps, doc->GetStepCount());
    };
    for (int k = 1; k <= polls; ++k) {
        SCOPED_TRACE(k);
        startWithEscapeAt(k);
        EXPECT_EQ(1, SdBeepCount());
        EXPECT_EQ("Cancelled.", Status());
        expectGivenWay();
    }
    EXPECT_TRUE(MessageBoxLog().empty());
    {
        SmallPairsLimit limit(1);
        PushMessageBoxAnswer(IDOK);
        startWithEscapeAt(0);
    }
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_EQ(std::string("Shadow could not be done. ") + TooComplex +
                  "\nSelect fewer objects, then start the Shadow tool again." + AsBefore,
              MessageBoxLog().back().text);
    // Neither cancelled nor done: the selection tool's text of the selection.
    EXPECT_EQ(0u, Status().rfind("2 objects selected", 0)) << Status();
    expectGivenWay();

    // Escape at the first poll of growing the outline.
    Options().Shadow.outlineWidth = 2;
    startWithEscapeAt(polls + 1);
    ASSERT_NE(nullptr, Tool());
    EXPECT_EQ(OutlineGrowth::stopped, Tool()->outlineGrowth.outcome);
    EXPECT_EQ("Cancelled.", Status());
    EXPECT_EQ(1u, MessageBoxLog().size());
    EXPECT_TRUE(Tool()->CreateShadow());
    EXPECT_EQ(OutlineGrowth::made, Tool()->outlineGrowth.outcome);
    EXPECT_EQ(3, doc->m_sheet.GetSize());
    Command(SelectToolIds::Select);
    EXPECT_EQ(steps + 1, doc->GetStepCount());

    // One square, whose outline needs no uniting, grown past the limit.
    doc->m_sheet.UnselectAll();
    squares[0]->Select();
    doc->m_sheet.UpdateSelection();
    {
        SmallPairsLimit limit;
        PushMessageBoxAnswer(IDOK);
        Command(SignViewIds::ShadowTool);
    }
    ASSERT_NE(nullptr, Tool());
    EXPECT_EQ(OutlineGrowth::failed, Tool()->outlineGrowth.outcome);
    EXPECT_EQ(2u, MessageBoxLog().size());
    Command(ID_ZOOM_TOOL);
    EXPECT_EQ(nullptr, Tool());
    view->SendMessage(WM_CHAR, VK_ESCAPE, 1);
    ASSERT_NE(nullptr, Tool());
    EXPECT_EQ(2u, MessageBoxLog().size());
}

// Create with settings whose shadow cannot be made says why and what to change, and makes
// none: the shadow made before, the design and its undo stay as they were. So does Create on
// objects without outlines.
TEST_F(ShadowModeTest, AShadowThatCannotBeMadeIsToldWithWhatToChange) {
    enum Source { Vertical, Open, NoOutline };
    struct Case {
        const char* name;
        Source source;
        int kind;
        BOOL useOutline;
        BOOL useGap;
        const char* told;
    };
    const Case cases[] = {
        {"cast of a vertical line", Vertical, 1, 0, 0,
         "A cast shadow needs objects that have both width and height.\nChoose the flat shadow "
         "on the tool bar."},
        {"vertical line extruded with its outline", Vertical, 2, 1, 0,
         "The block between the objects and the shadow could not be built from these "
         "outlines.\nChoose the flat shadow on the tool bar, or move the shadow a little."},
        {"open line joined to its outline", Open, 0, 1, 0,
         "The shadow could not be joined to the outline of the objects.\nSwitch off Grown "
         "Outline on the tool bar, or move the shadow a little."},
        {"gap cut from an open line", Open, 0, 0, 1,
         "The gap could not be cut out of the shadow.\nEnter another width for the gap, or "
         "switch off Gap on the tool bar."},
        {"no outline", NoOutline, 0, 0, 0,
         "The objects selected when the tool started have no outlines to make a shadow of.\n"
         "Select objects with outlines, such as shapes, paths or text, and start the Shadow tool "
         "again."},
    };
    WatchStatusWhileTold();
    auto set = [&](int kind, BOOL useOutline, BOOL useGap) {
        Command(ShadowIds::KindFlat + UINT(kind));
        if (Options().Shadow.useOutline != useOutline) Command(ShadowIds::UseOutline);
        if (Options().Shadow.useGap != useGap) Command(ShadowIds::UseGap);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.source) {
        case Vertical:
            AddLine({{10, 20}, {10, 60}});
            break;
        case Open:
            AddLine({{0, 20}, {40, 20}, {40, 60}, {10, 30}});
            break;
        case NoOutline:
            AddGroupWithoutOutline();
            break;
        }
        doc->RecordStep("Test objects");
        Command(SignViewIds::ShadowTool);
        ASSERT_NE(nullptr, Tool());
        const int size = doc->m_sheet.GetSize();
        // A flat shadow, neither joined nor cut, is made of any outline.
        if (c.source != NoOutline) {
            set(0, 0, 0);
            ASSERT_TRUE(Tool()->CreateShadow());
            ASSERT_EQ(size + 1, doc->m_sheet.GetSize());
        }
        const std::vector<BYTE> before = StoredBytes();
        const int steps = doc->GetStepCount();
        const std::size_t told = MessageBoxLog().size();
        set(c.kind, c.useOutline, c.useGap);
        PushMessageBoxAnswer(IDOK);
        EXPECT_FALSE(Tool()->CreateShadow());
        ASSERT_EQ(told + 1, MessageBoxLog().size());
        EXPECT_EQ(std::string("Create Shadow could not be done. ") + c.told + AsBefore,
                  MessageBoxLog().back().text);
        ASSERT_FALSE(statusWhileTold.empty());
        EXPECT_EQ(Prompt, statusWhileTold.back());
        EXPECT_EQ(Prompt, Status());
        EXPECT_EQ(before, StoredBytes());
        EXPECT_EQ(steps, doc->GetStepCount());
        Command(SelectToolIds::Select);
        EXPECT_EQ(steps + (c.source != NoOutline ? 1 : 0), doc->GetStepCount());
    }
}
