// The stripe tool in the program's view: its bar and fields, the pattern's layouts read back
// as the areas the cut leaves, the pattern dragged, and Escape or a limit during the cut.
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <pathkit/AbortHandler.h>
#include <support/BusyIndicator.h>

#include <model/CGroupObj.h>
#include <model/CShapeObj.h>

#include "ObjectArchive.h"
#include "PathArea.h"
#include "StripeToolsFixture.h"
#include "effects/ShadowMode.h"
#include "effects/StripeMode.h"

namespace {

// A 40 mm square from (0, 20): its bottom edge y0 = 20, its centre (20, 40).
constexpr float X0 = 0, Y0 = 20, Side = 40;

class StripeModeTest : public StripeToolsTest {
protected:
    // The accuracy the program gives paths at its start.
    void SetUp() override {
        StripeToolsTest::SetUp();
        Path::DefAccuracy = 0.01f;
    }
    void TearDown() override {
        Path::DefAccuracy = savedAccuracy;
        StripeToolsTest::TearDown();
    }
    const float savedAccuracy = Path::DefAccuracy;
    StripeMode* Tool() const { return dynamic_cast<StripeMode*>(view->mode); }
    CFilterEdit& Field(UINT id) { return Tool()->fields[id - StripeIds::FieldFirst]; }
    CPathObj* Square() { return AddRectangle(X0, Y0, X0 + Side, Y0 + Side); }
    void Start() {
        Command(SignViewIds::StripeTool);
        ASSERT_NE(nullptr, Tool());
    }
    double AreaOf(int i) { return SignedArea(*doc->m_sheet.GetObj(i)->GetPath()); }
    // A path object through the points: one contour, closed when asked.
    static CPathObj* PathThrough(std::initializer_list<floatPoint> points, bool closed) {
        auto* obj = new CPathObj;
        Path& p = obj->m_path;
        bool first = true;
        for (floatPoint q : points) {
            if (first)
                p.Append(PC_MOVETO, q.x, q.y);
            else
                p.Append(q.x, q.y);
            first = false;
        }
        if (closed) p.Close();
        p.ClosePath();
        p.Prepare();
        obj->RefreshBBox();
        obj->UpdateStamp();
        return obj;
    }
    // The object added to the design, selected with the others.
    template <class Obj> Obj* AddSelected(Obj* obj) {
        obj->RefreshBBox();
        obj->Select();
        doc->m_sheet.Add(obj);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test objects");
        return obj;
    }
    // The object's record as the design file holds it.
    static Bytes Stored(CSignObj* obj) {
        return StoreObj([&](CArchive& ar) { obj->Serialize(ar); });
    }
    // The points of the path's open contours, in order.
    static std::vector<float> OpenPoints(const Path& path) {
        std::vector<float> points;
        for (const SubPath& sp : path.subPaths) {
            if (sp.IsClosed()) continue;
            for (const PathMember& m : sp.members)
                points.insert(points.end(), {m.start.x, m.start.y, m.end.x, m.end.y});
        }
        return points;
    }
    CSignObj* BySerial(DWORD serial) {
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
            if (doc->m_sheet.GetObj(i)->m_nSerial == serial) return doc->m_sheet.GetObj(i);
        return nullptr;
    }
    // The selection tool's text of the selection, as the status bar starts it.
    bool StatusTellsSelection(int count) {
        return Status().rfind(std::to_string(count) + " objects selected", 0) == 0;
    }
    // Whether a contour of some object has a node at p (to a thousandth of a millimetre).
    bool HasCorner(floatPoint p) {
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i) {
            const Path* path = doc->m_sheet.GetObj(i)->GetPath();
            if (path == nullptr) continue;
            for (const SubPath& sp : path->subPaths)
                for (const PathMember& m : sp.members)
                    if (std::fabs(m.start.x - p.x) < 1e-3f && std::fabs(m.start.y - p.y) < 1e-3f)
                        return true;
        }
        return false;
    }
    bool Covers(int i, float x, float y) {
        floatPoint p(x, y);
        return (doc->m_sheet.GetObj(i)->GetPath()->Inside(p) & 1) != 0;
    }
};

} // namespace

TEST_F(StripeModeTest, ItsCommandStartsTheToolWithItsBarAndFields) {
    Square();
    Start();
    EXPECT_EQ(1, Update(SignViewIds::StripeTool).checked);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(0, bar->CommandToIndex(StripeIds::Parallel));
    EXPECT_EQ(2, bar->CommandToIndex(StripeIds::Rings));
    EXPECT_EQ(28, bar->CommandToIndex(StripeIds::Apply));
    EXPECT_EQ("10", Text(Field(StripeIds::FieldCount)));
    EXPECT_EQ("10", Text(Field(StripeIds::FieldWidth)));
    EXPECT_EQ("5", Text(Field(StripeIds::FieldGap)));
    EXPECT_EQ("0", Text(Field(StripeIds::FieldAngle)));
    EXPECT_EQ(1, Update(StripeIds::Parallel).checked);
    EXPECT_EQ(1, Update(StripeIds::Apply).enabled);
    // Its command again keeps the tool; the selection tool ends it.
    StripeMode* first = Tool();
    Command(SignViewIds::StripeTool);
    EXPECT_EQ(first, Tool());
    Command(SelectToolIds::Select);
    EXPECT_EQ(nullptr, Tool());
}

TEST_F(StripeModeTest, ParallelBandsCutTheGapsBelowAndAfterEachBand) {
    struct Case {
        const char* name;
        float offsetY;
        double area;
        float kept[2], cut[2];
    };
    // Count 1, width 10, gap 5: the gaps run from y0 - 5 to y0 and from y0 + 10 to y0 + 15.
    const Case cases[] = {
        {"at the bottom edge", 0, Side * 35, {Y0 + 5, Y0 + 20}, {Y0 + 12, Y0 + 14}},
        // Moved up by 10 both gaps lie on the square.
        {"moved up", 10, Side * 30, {Y0 + 2, Y0 + 15}, {Y0 + 7, Y0 + 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_sheet.DeleteAll();
        Square();
        Start();
        Type(Field(StripeIds::FieldCount), "1");
        Type(Field(StripeIds::FieldOffsetY), c.offsetY == 0 ? "0" : "10");
        const int steps = doc->GetStepCount();
        Command(StripeIds::Apply);
        EXPECT_EQ(steps + 1, doc->GetStepCount());
        EXPECT_EQ("Stripes", LastStep());
        ASSERT_EQ(1, doc->m_sheet.GetSize());
        // Exact to the paths' accuracy (0.1 mm) at each cut edge; a millimetre of a band is 40.
        EXPECT_NEAR(c.area, AreaOf(0), 1.0);
        for (float y : c.kept)
            EXPECT_TRUE(Covers(0, 20, y)) << y;
        for (float y : c.cut)
            EXPECT_FALSE(Covers(0, 20, y)) << y;
        // The result stands for the square: same serial, still selected.
        EXPECT_TRUE(doc->m_sheet.GetObj(0)->m_bSelected);
        Command(SelectToolIds::Select);
    }
}

TEST_F(StripeModeTest, LayoutsAndIncrementsShapeWhatIsLeft) {
    struct Case {
        const char* name;
        UINT layout;
        const char* count;
        const char* width;
        const char* gap;
        const char* widthStep;
        const char* gapStep;
        double area, tolerance;
    };
    const double square = double(Side) * Side;
    const Case cases[] = {
        // Sectors of half a step each over a square about their centre keep half of it.
        {"radial, width = gap", StripeIds::Radial, "4", "5", "5", "0", "0", square / 2, 1.0},
        // The disc of 5, the ring 10..15 and everything beyond 20 stay.
        {"rings", StripeIds::Rings, "2", "5", "5", "0", "0", square - 250 * std::numbers::pi, 2.0},
        // Bands of 10, 4 and 4 (the width stays at its last positive value), gaps of 5.
        {"width shrinking below zero", StripeIds::Parallel, "3", "10", "5", "-6", "0",
         double(Side) * 45, 1.0},
        // Gaps of 5, 1 and 1, bands of 10.
        {"gap shrinking below zero", StripeIds::Parallel, "3", "10", "5", "0", "-4",
         double(Side) * 53, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_sheet.DeleteAll();
        // Taller, so that every parallel band lies on it.
        AddRectangle(X0, Y0, X0 + Side, c.layout == StripeIds::Parallel ? Y0 + 60 : Y0 + Side);
        Start();
        Command(c.layout);
        Type(Field(StripeIds::FieldCount), c.count);
        Type(Field(StripeIds::FieldWidth), c.width);
        Type(Field(StripeIds::FieldGap), c.gap);
        Type(Field(StripeIds::FieldWidthStep), c.widthStep);
        Type(Field(StripeIds::FieldGapStep), c.gapStep);
        Command(StripeIds::Apply);
        ASSERT_EQ(1, doc->m_sheet.GetSize());
        EXPECT_NEAR(c.area, AreaOf(0), c.tolerance);
        Command(SelectToolIds::Select);
    }
}

TEST_F(StripeModeTest, AShapeIsCutAsAPathThatKeepsItsStripes) {
    // A regular 40 mm square as a parametric shape, which would rebuild its outline.
    auto* shape = new CRegShapeObj;
    shape->m_nCorners = 4;
    shape->m_fInnerRadius = 0.5f;
    shape->m_matrix = floatTMatrix(20 * std::numbers::sqrt2_v<float>, 0, 0,
                                   20 * std::numbers::sqrt2_v<float>, 20, 40);
    shape->RebuildShape();
    shape->RefreshBBox();
    shape->Select();
    doc->AddObject(shape, 1, -1);
    doc->RecordStep("Test objects");
    const double whole = AreaOf(0);
    ASSERT_GT(whole, 100);
    Start();
    Type(Field(StripeIds::FieldCount), "1");
    Command(StripeIds::Apply);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    EXPECT_EQ(RUNTIME_CLASS(CPathObj), doc->m_sheet.GetObj(0)->GetRuntimeClass());
    const double cut = AreaOf(0);
    EXPECT_LT(cut, whole - 100);
    // Undo and redo bring back the cut outline, not one rebuilt from parameters.
    doc->Undo();
    EXPECT_NEAR(whole, AreaOf(0), 0.01);
    doc->Redo();
    EXPECT_NEAR(cut, AreaOf(0), 0.01);
}

TEST_F(StripeModeTest, FieldsTakeNumbersInRangeAndBeepOtherwise) {
    Square();
    Start();
    struct Case {
        UINT field;
        const char* text;
        bool taken;
        const char* shown;
    };
    const Case cases[] = {
        {StripeIds::FieldAngle, "370", true, "10"},
        {StripeIds::FieldAngle, "-370", true, "-10"},
        {StripeIds::FieldCount, "0", false, "10"},
        {StripeIds::FieldCount, "101", false, "10"},
        {StripeIds::FieldCount, "100", true, "100"},
        {StripeIds::FieldCount, "1", true, "1"},
        {StripeIds::FieldCount, "", false, "1"},
        {StripeIds::FieldWidth, "0", false, "10"},
        {StripeIds::FieldWidth, "abc", false, "10"},
        {StripeIds::FieldWidth, "2.5", true, "2.5"},
        {StripeIds::FieldGap, "-1", false, "5"},
        {StripeIds::FieldGap, "0", true, "0"},
        {StripeIds::FieldWidthStep, "-1.5", true, "-1.5"},
        {StripeIds::FieldOffsetX, "1e9", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        SdResetBeeps();
        Type(Field(c.field), c.text);
        EXPECT_EQ(c.taken ? 0 : 1, SdBeepCount());
        EXPECT_EQ(c.shown, Text(Field(c.field)));
    }
    EXPECT_FLOAT_EQ(-10, Options().Stripes.angle);
    EXPECT_EQ(1, Options().Stripes.count);
    // A count of 0 never reaches radial sectors, whose step it would divide.
    Command(StripeIds::Radial);
    SdResetBeeps();
    Type(Field(StripeIds::FieldCount), "0");
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(1, Options().Stripes.count);
    EXPECT_NE(0u, Tool()->pattern.subPaths.Filled());
    // The increments do not shape radial sectors.
    EXPECT_FALSE(Field(StripeIds::FieldWidthStep).IsWindowEnabled());
    Command(StripeIds::Parallel);
    EXPECT_TRUE(Field(StripeIds::FieldWidthStep).IsWindowEnabled());
}

TEST_F(StripeModeTest, DraggingThePatternMovesItsCentre) {
    Square();
    Start();
    Type(Field(StripeIds::FieldCount), "1");
    // On the band from y0 to y0 + 10; a drag up by 8 mm moves the gaps to y0 + 3..y0 + 8 and
    // y0 + 18..y0 + 23.
    const floatPoint from(20, Y0 + 5), to(20, Y0 + 13);
    const int steps = doc->GetStepCount();
    Drag(from, to);
    const float moved = Seen(to).y - Seen(from).y;
    EXPECT_NEAR(moved, Tool()->offset.y, 1e-4);
    EXPECT_NEAR(0, Tool()->offset.x, 1e-4);
    float shown = 0;
    ASSERT_TRUE(GetWindowMeasure(&Field(StripeIds::FieldOffsetY), shown));
    EXPECT_NEAR(moved, shown, 0.001);
    // Dragging the pattern changes no object and keeps the selection.
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(1u, doc->m_sheet.m_nSelected);
    Command(StripeIds::Apply);
    EXPECT_TRUE(Covers(0, 20, Y0 + 12));
    EXPECT_FALSE(Covers(0, 20, Y0 + moved + 12));
    EXPECT_FALSE(Covers(0, 20, Y0 + moved - 2));
    EXPECT_NEAR(Side * 30, AreaOf(0), 1.0);
}

TEST_F(StripeModeTest, WithoutASelectionThereIsNoPattern) {
    Square();
    Start();
    Command(SelectIds::UnselectAll);
    EXPECT_EQ(0u, Tool()->pattern.subPaths.Filled());
    EXPECT_EQ(0, Update(StripeIds::Apply).enabled);
    floatPoint p(20, Y0 + 5);
    EXPECT_EQ(-1, Tool()->HitHandle(p));
    // Select All brings the pattern back.
    Command(SelectIds::SelectAll);
    EXPECT_NE(0u, Tool()->pattern.subPaths.Filled());
    EXPECT_EQ(0, Tool()->HitHandle(p));
    // Deleting the selection takes the pattern away; undo brings both back.
    Command(SelectIds::Delete);
    EXPECT_EQ(0, doc->m_sheet.GetSize());
    EXPECT_EQ(0u, Tool()->pattern.subPaths.Filled());
    Command(57643);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    doc->m_sheet.GetObj(0)->Select();
    Command(SelectIds::SelectAll);
    EXPECT_NE(0u, Tool()->pattern.subPaths.Filled());
    SdResetBeeps();
    const CPoint c = At(20, Y0 + 5);
    sdtest::DoubleClick(view->m_hWnd, c.x, c.y);
    EXPECT_LE(1, SdBeepCount());
    EXPECT_EQ(1, doc->m_sheet.GetSize());
}

// Escape at any poll of the cut shows "Cancelled."; a limit of the path library met by the cut
// is told with what to change. Either way the design, its selection and undo stay as they were.
TEST_F(StripeModeTest, EscapeOrALimitDuringTheCutLeavesTheDesignAsItWas) {
    AddRectangle(0, 20, 40, 60);
    AddRectangle(50, 20, 90, 60);
    AddRectangle(100, 20, 140, 60);
    Start();
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    AbortHandler* handler = DefAbortHandler;
    // How often the cut polls, counted on a run that is let through and undone.
    EscapeAtPoll counter(frame, view->m_hWnd, 0);
    SetBusyIndicator(&counter);
    Command(StripeIds::Apply);
    SetBusyIndicator(frame);
    ASSERT_EQ(steps + 1, doc->GetStepCount());
    const int polls = counter.polls;
    ASSERT_LE(3, polls);
    doc->Undo();
    Command(SelectIds::SelectAll);
    ASSERT_EQ(before, StoredBytes());
    for (int k = 1; k <= polls; ++k) {
        SCOPED_TRACE(k);
        EscapeAtPoll escape(frame, view->m_hWnd, k);
        SetBusyIndicator(&escape);
        SdResetBeeps();
        Command(StripeIds::Apply);
        SetBusyIndicator(frame);
        EXPECT_LE(1, SdBeepCount());
        EXPECT_EQ(before, StoredBytes());
        EXPECT_EQ(steps, doc->GetStepCount());
        EXPECT_EQ(handler, DefAbortHandler);
        EXPECT_EQ(3u, doc->m_sheet.m_nSelected);
        EXPECT_EQ("Cancelled.", Status());
        EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    }
    EXPECT_TRUE(MessageBoxLog().empty());
    {
        SmallPairsLimit limit;
        PushMessageBoxAnswer(IDOK);
        Command(StripeIds::Apply);
    }
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_EQ("Apply Stripes could not be done. The outlines are too complex: they need more "
              "points, contours or crossings than signdesk can hold.\nCut fewer objects at a "
              "time, or make fewer stripes.\nThe design is as it was before.",
              MessageBoxLog().back().text);
    // Neither cancelled nor done: the selection's text.
    EXPECT_TRUE(StatusTellsSelection(3)) << Status();
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(handler, DefAbortHandler);
    EXPECT_EQ(3u, doc->m_sheet.m_nSelected);
}

// Lines have no area to cut: a line stays as it is, alone, in a group or beside a closed
// contour of its path, while the closed outlines around it are cut; undo brings them back.
TEST_F(StripeModeTest, LinesStayAsTheyAreWhileClosedOutlinesAreCut) {
    CPathObj* square = Square();
    CPathObj* line = AddSelected(PathThrough({{2, Y0 + 1}, {38, Y0 + 39}}, false));
    auto* group = new CGroupObj;
    group->m_children.Add(PathThrough({{5, Y0 + 2}, {35, Y0 + 2}, {35, Y0 + 30}}, true));
    CPathObj* groupLine = PathThrough({{5, Y0 + 35}, {20, Y0 + 12}, {35, Y0 + 35}}, false);
    group->m_children.Add(groupLine);
    AddSelected(group);
    // One path of a closed triangle and an open polyline.
    CPathObj* mixed = PathThrough({{4, Y0 + 4}, {30, Y0 + 4}, {4, Y0 + 36}}, true);
    {
        std::unique_ptr<CPathObj> open(
            PathThrough({{10, Y0 + 38}, {36, Y0 + 6}, {36, Y0 + 38}}, false));
        mixed->m_path.Concat(open->m_path);
        mixed->m_path.Prepare();
        mixed->RefreshBBox();
    }
    AddSelected(mixed);
    const std::vector<BYTE> design = StoredBytes();
    const Bytes lineBytes = Stored(line), groupLineBytes = Stored(groupLine);
    const std::vector<float> mixedOpen = OpenPoints(mixed->m_path);
    ASSERT_EQ(8u, mixedOpen.size());
    const DWORD squareSerial = square->m_nSerial, groupSerial = group->m_nSerial,
                mixedSerial = mixed->m_nSerial;
    const double squareArea = SignedArea(square->m_path),
                 groupArea = SignedArea(*group->GetChild(0)->GetPath()),
                 mixedArea = SignedArea(mixed->m_path);
    Start();
    const int steps = doc->GetStepCount();
    Command(StripeIds::Apply);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    ASSERT_EQ(4, doc->m_sheet.GetSize());
    EXPECT_EQ(4u, doc->m_sheet.m_nSelected);
    EXPECT_TRUE(StatusTellsSelection(4)) << Status();
    // The line is the same object, its record unchanged.
    ASSERT_EQ(line, doc->m_sheet.GetObj(1));
    EXPECT_EQ(lineBytes, Stored(line));
    auto* cutGroup = dynamic_cast<CGroupObj*>(BySerial(groupSerial));
    ASSERT_NE(nullptr, cutGroup);
    ASSERT_EQ(2, cutGroup->m_children.GetSize());
    EXPECT_EQ(groupLineBytes, Stored(cutGroup->GetChild(1)));
    EXPECT_LT(SignedArea(*cutGroup->GetChild(0)->GetPath()), groupArea - 50);
    CSignObj* cutMixed = BySerial(mixedSerial);
    ASSERT_NE(nullptr, cutMixed);
    EXPECT_EQ(mixedOpen, OpenPoints(*cutMixed->GetPath()));
    EXPECT_LT(SignedArea(*cutMixed->GetPath()), mixedArea - 50);
    ASSERT_NE(nullptr, BySerial(squareSerial));
    EXPECT_LT(SignedArea(*BySerial(squareSerial)->GetPath()), squareArea - 100);
    doc->Undo();
    EXPECT_EQ(design, StoredBytes());
}

// A selection without closed outlines is told, and nothing changes: no step, the selection's
// text in the status bar.
TEST_F(StripeModeTest, ASelectionOfLinesIsToldThatThereIsNothingToCut) {
    AddSelected(PathThrough({{0, 20}, {40, 60}}, false));
    AddSelected(PathThrough({{0, 60}, {20, 30}, {40, 60}}, false));
    auto* group = new CGroupObj;
    group->m_children.Add(PathThrough({{10, 25}, {30, 25}}, false));
    AddSelected(group);
    Start();
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    PushMessageBoxAnswer(IDOK);
    Command(StripeIds::Apply);
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_EQ("Apply Stripes could not be done. None of the selected objects has a closed "
              "outline to cut: lines and pictures are not cut into stripes.\nSelect closed "
              "shapes, paths or text, then apply the stripes again.\nThe design is as it was "
              "before.",
              MessageBoxLog().back().text);
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_TRUE(StatusTellsSelection(3)) << Status();
}

// A cut whose pieces do not close into contours (this crossing outline over the default
// bands) is told, and no object is cut: the square cut before it stays whole too.
TEST_F(StripeModeTest, ACutThatDoesNotCloseIsToldAndCutsNothing) {
    Square();
    AddSelected(PathThrough(
        {{5, 30}, {0, 65}, {25, 25}, {15, 15}, {30, 30}, {20, 20}, {20, 25}, {35, 40}}, true));
    AddSelected(PathThrough({{2, 21}, {38, 59}}, false));
    Start();
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    const DWORD newest = doc->GetNewestStepId();
    PushMessageBoxAnswer(IDOK);
    Command(StripeIds::Apply);
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_EQ("Apply Stripes could not be done. The stripes could not be cut out of an outline: "
              "the pieces do not close into contours.\nMove the stripes a little, or change "
              "their width or gap.\nThe design is as it was before.",
              MessageBoxLog().back().text);
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(newest, doc->GetNewestStepId());
    EXPECT_TRUE(StatusTellsSelection(3)) << Status();
}

// Patterns whose gaps reach none of the selected outlines are told, with what to change, and
// change nothing: no step, the same bytes, the selection's text in the status bar (also while
// the message is up); so are patterns with a gap narrower than the cut keeps apart. Beside them
// patterns that do reach an outline cut it as one step.
TEST_F(StripeModeTest, APatternWhoseGapsReachNoOutlineIsToldAndChangesNothing) {
    struct Pattern {
        UINT layout;
        const char *count, *width, *gap, *offsetX, *angle;
        const char* gapStep = "0";
    };
    struct Case {
        const char* name;
        std::function<void()> build;
        Pattern pattern;
        bool cuts;
        // After a cut: points that are still corners of what is left, objects (in the order
        // built) that keep their bytes, and the area of all objects when not 0.
        std::vector<floatPoint> corners = {};
        std::vector<int> whole = {};
        double area = 0, tolerance = 0;
        // Told that this gap is too narrow, rather than that no gap reaches an outline.
        const char* narrowGap = nullptr;
    };
    const auto square = [this](float x, float y, float side) {
        AddRectangle(x, y, x + side, y + side);
    };
    const auto line = [this](std::initializer_list<floatPoint> points) {
        AddSelected(PathThrough(points, false));
    };
    // The square the shadow tool's defaults extrude, with a grown outline of 1 mm, selected
    // alone once the tool is left.
    const auto shadow = [this, square] {
        square(0, 20, 40);
        Command(SignViewIds::ShadowTool);
        auto* tool = dynamic_cast<ShadowMode*>(view->mode);
        ASSERT_NE(nullptr, tool);
        Type(tool->fields[ShadowIds::FieldOutline - ShadowIds::FieldOffsetX], "1");
        Command(ShadowIds::Create);
        Command(SelectToolIds::Select);
        ASSERT_EQ(2, doc->m_sheet.GetSize());
        ASSERT_EQ(1u, doc->m_sheet.m_nSelected);
    };
    const auto twoSquares = [&] {
        square(0, 0, 20);
        square(320, 0, 20);
    };
    const Pattern defaults{StripeIds::Parallel, "10", "10", "5", "0", "0"};
    const Pattern rings{StripeIds::Rings, "5", "5", "5", "0", "0"};
    const Case cases[] = {
        // The bands end 150 mm above the line; the rectangle lies in the block beyond them.
        {"a rectangle above a line, the defaults",
         [&] {
             square(0, 200, 40);
             line({{0, 0}, {20, 10}, {40, 0}});
         },
         defaults, false},
        {"the defaults on a rectangle", [&] { square(0, 20, 40); }, defaults, true},
        // The rings, 50 mm across, lie between the squares.
        {"rings between two squares 600 mm apart",
         [&] {
             square(0, 0, 20);
             square(600, 0, 20);
         },
         rings, false},
        {"rings on one of two squares 600 mm apart",
         [&] {
             square(0, 0, 20);
             square(600, 0, 20);
         },
         {StripeIds::Rings, "5", "5", "5", "-300", "0"},
         true},
        // A gap just below the square, whose bottom edge it touches, and one 30 mm above it.
        {"one stripe whose 0.05 mm gaps miss a 20 mm square",
         [&] { square(0, 20, 20); },
         {StripeIds::Parallel, "1", "50", "0.05", "0", "0"},
         false},
        {"one stripe whose 0.05 mm gap crosses a tall square",
         [&] { square(0, 20, 80); },
         {StripeIds::Parallel, "1", "50", "0.05", "0", "0"},
         true},
        // Sectors of 80 degrees turned by -30: the square, seen from 500 mm away, lies within
        // the one from 150 to 230 degrees.
        {"sectors that miss a far square",
         [&] { square(0, 20, 40); },
         {StripeIds::Radial, "4", "80", "10", "500", "-30"},
         false},
        {"sectors around a square",
         [&] { square(0, 20, 40); },
         {StripeIds::Radial, "4", "80", "10", "0", "0"},
         true},
        {"rings that miss a shadow just made",
         shadow,
         {StripeIds::Rings, "5", "5", "5", "1000", "0"},
         false},
        {"rings on a shadow just made", shadow, rings, true},
        // A line crosses every gap beside a rectangle the gaps miss: lines are not cut.
        {"a line across the gaps beside a rectangle they miss",
         [&] {
             square(0, 200, 40);
             line({{60, 0}, {60, 150}});
         },
         defaults, false},
        // The outer edge of rings and sectors runs through the corners of the selection box
        // farthest from their centre; only the gaps cut. A 20 mm square, the centre 40.54 mm
        // right of its middle, (50.54, 10): its left corners 51.52 mm from it; without gaps the
        // ring of 40.54 and the one beyond it cover everything.
        {"rings without gaps on a square at their outer edge",
         [&] { square(0, 0, 20); },
         {StripeIds::Rings, "1", "40.54", "0", "40.54", "0"},
         false},
        // Sectors of 90 degrees about the middle of the right edge, (20, 10).
        {"sectors without gaps on a square at their outer edge",
         [&] { square(0, 0, 20); },
         {StripeIds::Radial, "4", "10", "0", "10", "0"},
         false},
        // Squares from x = 0 and x = 320, the centre (330, 10) in the right one: the left
        // one's corners are the farthest, 330.15 mm away.
        {"rings without gaps on two squares 300 mm apart",
         [&] {
             square(0, 0, 20);
             square(320, 0, 20);
         },
         {StripeIds::Rings, "1", "5", "0", "160", "0"},
         false},
        // The gap from 5 to 7 about (170, 10) between them; all outer corners 170.29 mm away.
        {"rings whose gap falls between two squares 300 mm apart",
         [&] {
             square(0, 0, 20);
             square(320, 0, 20);
         },
         {StripeIds::Rings, "1", "5", "2", "0", "0"},
         false},
        // A 1,569.68 mm square, the centre 1,000 mm right of its middle: (1784.84, 784.84),
        // the left corners 1,949.78 mm away.
        {"rings of 1,000 mm without gaps on a large square",
         [&] { square(0, 0, 1569.68f); },
         {StripeIds::Rings, "1", "1000", "0", "1000", "0"},
         false},
        // The centre 2,000 mm right: the gap from 1,000 to 1,005 stays right of x = 1,779.84.
        {"rings of 1,000 mm whose gap misses a large square",
         [&] { square(0, 0, 1569.68f); },
         {StripeIds::Rings, "1", "1000", "5", "2000", "0"},
         false},
        // The same squares with gaps on them: the far corners stay where they are.
        // The gap from 35.54 to 40.54 crosses the square between x = 10 and x = 15: the
        // integral over y = 0..20 of sqrt(40.54^2 - (y - 10)^2) - sqrt(35.54^2 - (y - 10)^2),
        // 101.19 mm^2.
        {"rings whose gap crosses a square at their outer edge",
         [&] { square(0, 0, 20); },
         {StripeIds::Rings, "1", "35.54", "5", "40.54", "0"},
         true,
         {{0, 0}, {0, 20}},
         {},
         400 - 101.19,
         0.1},
        // Sectors of 45 degrees about (20, 10): those from 90 and from 180 degrees keep the
        // triangle (20, 10) (20, 20) (10, 20) and the quadrilateral (20, 10) (0, 10) (0, 0)
        // (10, 0), 50 + 150 mm^2.
        {"sectors with gaps on a square at their outer edge",
         [&] { square(0, 0, 20); },
         {StripeIds::Radial, "4", "10", "10", "10", "0"},
         true,
         {{0, 0}},
         {},
         200,
         0.1},
        // The gap from 5 to 7 about (330, 10) inside the right square takes 24 pi mm^2 of it;
        // the left square is not reached.
        {"rings with a gap in one of two squares 300 mm apart",
         [&] {
             square(0, 0, 20);
             square(320, 0, 20);
         },
         {StripeIds::Rings, "1", "5", "2", "160", "0"},
         true,
         {{0, 0}, {0, 20}},
         {0},
         800 - 24 * std::numbers::pi,
         0.2},
        {"rings of 1,000 mm whose gap crosses a large square",
         [&] { square(0, 0, 1569.68f); },
         {StripeIds::Rings, "1", "1000", "5", "1000", "0"},
         true,
         {{0, 0}, {0, 1569.68f}}},
        // Gaps narrower than twice the accuracy of 0.01 mm: the two circles of a ring gap would
        // be taken for one, the stripes beside it for holes, and the cut would take the left
        // square, which lies inside the second stripe about (330, 10) and no gap reaches.
        {"rings whose 0.01 mm gap reaches neither of two squares 300 mm apart",
         twoSquares,
         {StripeIds::Rings, "1", "72.3739", "0.01", "160", "0"},
         false,
         {},
         {},
         0,
         0,
         "0.01 mm"},
        {"rings whose 0.1 mm gap reaches neither of two squares 300 mm apart",
         twoSquares,
         {StripeIds::Rings, "1", "72.3739", "0.1", "160", "0"},
         false},
        {"rings whose 0.019 mm gap falls in one of two squares",
         twoSquares,
         {StripeIds::Rings, "1", "5", "0.019", "160", "0"},
         false,
         {},
         {},
         0,
         0,
         "0.019 mm"},
        // The narrowest gap the cut takes, from 5 to 5.02 about (330, 10): 0.2 pi (5.01) mm^2.
        {"rings whose 0.02 mm gap falls in one of two squares",
         twoSquares,
         {StripeIds::Rings, "1", "5", "0.02", "160", "0"},
         true,
         {{0, 0}, {0, 20}},
         {0},
         800 - 0.02 * std::numbers::pi * 10.02,
         0.005},
        // Gaps of 5 and then 0.01: the increment makes the second one too narrow.
        {"rings whose increment narrows a gap to 0.01 mm",
         twoSquares,
         {StripeIds::Rings, "3", "5", "5", "160", "0", "-4.99"},
         false,
         {},
         {},
         0,
         0,
         "0.01 mm"},
        {"bands with a 0.01 mm gap",
         [&] { square(0, 20, 80); },
         {StripeIds::Parallel, "1", "50", "0.01", "0", "0"},
         false,
         {},
         {},
         0,
         0,
         "0.01 mm"},
        // A radial gap is a share of the sectors' angle, no width.
        {"sectors with gaps of a thousandth of the step around a square",
         [&] { square(0, 20, 40); },
         {StripeIds::Radial, "4", "10", "0.01", "0", "0"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command(SelectToolIds::Select);
        doc->m_sheet.DeleteAll();
        c.build();
        if (HasFatalFailure()) return;
        Command(SelectIds::SelectAll);
        const unsigned selected = doc->m_sheet.m_nSelected;
        Start();
        Command(c.pattern.layout);
        Type(Field(StripeIds::FieldCount), c.pattern.count);
        Type(Field(StripeIds::FieldWidth), c.pattern.width);
        Type(Field(StripeIds::FieldGap), c.pattern.gap);
        Type(Field(StripeIds::FieldGapStep), c.pattern.gapStep);
        Type(Field(StripeIds::FieldOffsetX), c.pattern.offsetX);
        Type(Field(StripeIds::FieldAngle), c.pattern.angle);
        const std::vector<BYTE> before = StoredBytes();
        std::vector<Bytes> objects;
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
            objects.push_back(Stored(doc->m_sheet.GetObj(i)));
        const int steps = doc->GetStepCount();
        SdClearMessageBoxes();
        std::vector<std::string> statusWhileTold;
        SdWatchMessageBoxes(
            [&](const SdMessageBoxRecord&) { statusWhileTold.push_back(Status()); });
        if (!c.cuts) PushMessageBoxAnswer(IDOK);
        Command(StripeIds::Apply);
        SdWatchMessageBoxes(nullptr);
        if (c.cuts) {
            EXPECT_TRUE(MessageBoxLog().empty());
            EXPECT_NE(before, StoredBytes());
            EXPECT_EQ(steps + 1, doc->GetStepCount());
            EXPECT_EQ("Stripes", LastStep());
            for (floatPoint corner : c.corners)
                EXPECT_TRUE(HasCorner(corner)) << corner.x << ", " << corner.y;
            for (int i : c.whole)
                EXPECT_EQ(objects[size_t(i)], Stored(doc->m_sheet.GetObj(i))) << i;
            if (c.area != 0) {
                double area = 0;
                for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
                    area += AreaOf(i);
                EXPECT_NEAR(c.area, area, c.tolerance);
            }
            continue;
        }
        ASSERT_EQ(1u, MessageBoxLog().size());
        if (c.narrowGap != nullptr) {
            EXPECT_EQ("Apply Stripes could not be done. A gap of " + std::string(c.narrowGap) +
                          " between the stripes is narrower than the cut can keep apart: it "
                          "would be taken for no gap, and what lies inside the stripes beside it "
                          "cut away.\nEnter a gap of at least 0.02 mm (or 0 for stripes without "
                          "gaps); with a gap increment, keep every gap that wide.\nThe design "
                          "is as it was before.",
                      MessageBoxLog().back().text);
        } else {
            EXPECT_EQ("Apply Stripes could not be done. The gaps between the stripes do not "
                      "reach any of the selected outlines, so nothing would be cut.\nMove the "
                      "stripes onto the outlines (drag the pattern, or change its centre "
                      "offset), or change their count, width or gap.\nThe design is as it was "
                      "before.",
                      MessageBoxLog().back().text);
        }
        EXPECT_EQ(before, StoredBytes());
        EXPECT_EQ(steps, doc->GetStepCount());
        EXPECT_EQ(selected, doc->m_sheet.m_nSelected);
        // The selection's text ("1 path object selected", "2 objects selected"), never "Done.".
        ASSERT_EQ(1u, statusWhileTold.size());
        EXPECT_EQ(0u, statusWhileTold[0].rfind(std::to_string(selected) + " ", 0))
            << statusWhileTold[0];
        EXPECT_NE(std::string::npos, statusWhileTold[0].find("selected")) << statusWhileTold[0];
        EXPECT_EQ(statusWhileTold[0], Status());
    }
}
