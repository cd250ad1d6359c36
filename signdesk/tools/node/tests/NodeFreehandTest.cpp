// The freehand tool's placing of strokes: continuing and joining open ends, replacing a
// stretch, Alt's straight segments, Shift's erasing, and the slider's fit again of the last
// stroke, which never touches an object the stroke no longer owns.
#include "NodeViewFixture.h"

#include <functional>

#include <mfc/CToolBar.h>
#include <node/StrokePlacement.h>

namespace {

class NodeFreehandTest : public SignViewNodeTest {
protected:
    void SetUp() override {
        SignViewNodeTest::SetUp();
        Command(NodeToolIds::Freehand);
        ASSERT_NE(nullptr, Freehand());
    }
    FreehandMode* Freehand() { return dynamic_cast<FreehandMode*>(view->mode); }
    std::vector<POINT> Pixels(const std::vector<floatPoint>& world) {
        std::vector<POINT> out;
        for (const floatPoint& w : world) {
            const CPoint p = At(w.x, w.y);
            out.push_back(POINT{p.x, p.y});
        }
        return out;
    }
    void Stroke(const std::vector<floatPoint>& world) {
        SdAdvanceFakeClock(1000);
        sdtest::DragAlong(view->m_hWnd, Pixels(world));
        sdtest::PumpInput();
    }
    // Points from a to b in n steps, bent sideways by bend along a sine.
    static std::vector<floatPoint> Wave(floatPoint a, floatPoint b, int n, float bend) {
        std::vector<floatPoint> out;
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / float(n), s = bend * float(std::sin(t * 3.14159265));
            out.push_back({a.x + dx * t - dy / len * s, a.y + dy * t + dx / len * s});
        }
        return out;
    }
    // Two pixels in millimetres: how far a sample may lie from the point it was aimed at.
    float TwoPixels() { return 200.0f / float(At(100, 0).x - At(0, 0).x); }
    static bool HasEnd(const SubPath& sp, floatPoint p) {
        const std::uint16_t n = sp.members.Filled();
        return n > 0 && (sp.members[0].start == p || sp.members[std::uint16_t(n - 1)].end == p);
    }
    // Every sample but the two ends within tol of the path's outline (a sample aimed at an end
    // may lie beyond it).
    static bool Follows(CPathObj* o, const std::vector<floatPoint>& samples, float tol) {
        o->m_path.Validate(SP_ALL_INVALID);
        for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
            const floatPoint& s = samples[i];
            bool near = false;
            for (std::uint16_t k = 0; k < o->m_path.subPaths.Filled() && !near; ++k) {
                unsigned member = 0;
                std::uint32_t param = 0;
                near = o->m_path.subPaths[k].IsBeside(s, tol, member, param) != 0;
            }
            if (!near) return false;
        }
        return true;
    }
};

TEST_F(NodeFreehandTest, AStrokeFromAnOpenEndContinuesThatPath) {
    const int objects = doc->m_sheet.GetSize();
    Stroke(Wave({100, 20}, {150, 80}, 60, 6));
    EXPECT_EQ("Freehand drawing", LastStep());
    EXPECT_EQ(objects, doc->m_sheet.GetSize());
    ASSERT_EQ(1, lines->m_path.subPaths.Filled());
    const SubPath& sp = Sub(lines);
    EXPECT_GT(sp.members.Filled(), 2);
    EXPECT_TRUE(HasEnd(sp, {20, 20}));
    // The old end is now a joint inside the path.
    bool joint = false;
    for (std::uint16_t k = 0; k + 1 < sp.members.Filled(); ++k)
        joint = joint || sp.members[k].end == floatPoint(100, 20);
    EXPECT_TRUE(joint);
}

TEST_F(NodeFreehandTest, AStrokeBetweenTwoPathsEndsJoinsThemAndRemovesTheEmptiedOne) {
    const std::vector<BYTE> before = StoredBytes();
    const int objects = doc->m_sheet.GetSize();
    Stroke(Wave({100, 20}, {100, 100}, 60, 10)); // the lines' end to the curves' end
    EXPECT_EQ("Freehand drawing", LastStep());
    EXPECT_EQ(objects - 1, doc->m_sheet.GetSize());
    // One open sub-path from the lines' start to the curves' start.
    CPathObj* joined = nullptr;
    for (int i = 0; i < doc->m_sheet.GetSize(); ++i) {
        auto* o = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(i));
        if (o != nullptr && o->m_path.subPaths.Filled() == 1 && HasEnd(Sub(o), {20, 20}))
            joined = o;
    }
    ASSERT_NE(nullptr, joined);
    EXPECT_TRUE(Sub(joined).IsOpen());
    EXPECT_TRUE(HasEnd(Sub(joined), {20, 100}));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
}

TEST_F(NodeFreehandTest, AStrokeFromOnePlaceOfAClosedPathToAnotherReplacesTheShorterStretch) {
    // From the bottom side round the outside of the corner (160, 20) to the right side.
    std::vector<floatPoint> points = Wave({135, 20}, {160, 45}, 40, -8);
    Stroke(points);
    EXPECT_EQ("Freehand drawing", LastStep());
    const SubPath& sp = Sub(square);
    EXPECT_TRUE(sp.IsClosed());
    bool corner = false, far = false;
    for (const PathMember& m : sp.members) {
        corner = corner || m.start == floatPoint(160, 20);
        far = far || m.start == floatPoint(120, 60);
    }
    EXPECT_FALSE(corner); // the short way round went
    EXPECT_TRUE(far);     // the long way stayed
    std::vector<floatPoint> inner(points.begin() + 2, points.end() - 2);
    EXPECT_TRUE(Follows(square, inner, 2 * Freehand()->FitAccuracy() + TwoPixels()));
}

TEST_F(NodeFreehandTest, AltDrawsAStraightSegmentAndWithCtrlOnTheCrossHair) {
    struct Case {
        UINT keys;
        floatPoint end, expect;
    } cases[] = {{0, {70, 134}, {70, 134}}, {MK_CONTROL, {70, 134}, {70, 130}}};
    for (const Case& c : cases) {
        const std::vector<POINT> pixels = Pixels(Wave({20, 130}, c.end, 30, 6));
        SdAdvanceFakeClock(1000);
        sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, pixels[0].x, pixels[0].y);
        SdSetKeyDown(VK_MENU, true);
        if (c.keys & MK_CONTROL) SdSetKeyDown(VK_CONTROL, true);
        for (const POINT& p : pixels)
            sdtest::MouseMove(view->m_hWnd, p.x, p.y);
        EXPECT_EQ(2u, Freehand()->stroke.size());
        sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, pixels.back().x, pixels.back().y);
        SdSetKeyDown(VK_MENU, false);
        SdSetKeyDown(VK_CONTROL, false);
        sdtest::PumpInput();
        auto* o = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(doc->m_sheet.GetSize() - 1));
        ASSERT_NE(nullptr, o);
        ASSERT_EQ(1, Sub(o).members.Filled());
        const PathMember& m = Sub(o).members[0];
        const floatPoint e = m.end == floatPoint(20, 130) ? m.start : m.end;
        EXPECT_NEAR(c.expect.x, e.x, 0.3f) << c.keys;
        EXPECT_NEAR(c.expect.y, e.y, 0.3f) << c.keys;
        Command(ID_EDIT_UNDO);
    }
}

TEST_F(NodeFreehandTest, ShiftErasesTheStrokeBackToThePointer) {
    const std::vector<POINT> out = Pixels(Wave({20, 130}, {80, 130}, 60, 0));
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, out[0].x, out[0].y);
    for (const POINT& p : out)
        sdtest::MouseMove(view->m_hWnd, p.x, p.y);
    const std::size_t full = Freehand()->stroke.size();
    SdSetKeyDown(VK_SHIFT, true);
    const CPoint back = At(50, 130);
    sdtest::MouseMove(view->m_hWnd, back.x, back.y);
    SdSetKeyDown(VK_SHIFT, false);
    const std::vector<floatPoint>& s = Freehand()->stroke;
    EXPECT_LT(s.size(), full);
    EXPECT_LE(s.back().x, 50.5f);
    EXPECT_GE(s.back().x, 48.0f);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, back.x, back.y);
    sdtest::PumpInput();
    auto* o = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(doc->m_sheet.GetSize() - 1));
    ASSERT_NE(nullptr, o);
    EXPECT_LE(o->m_path.ctrlBox.right, 51.0f);
}

TEST_F(NodeFreehandTest, TheSliderFitsTheLastStrokeAgainInItsOwnStep) {
    const std::vector<floatPoint> points = Wave({20, 130}, {120, 130}, 120, 12);
    Stroke(points);
    const int steps = doc->GetStepCount();
    auto current = [&] { return Freehand()->LastStrokeObject(); };
    ASSERT_NE(nullptr, current());
    // Through the bar's slider: 0 gives a line per sample, 100 few curves; each joins the
    // stroke's step.
    CSliderCtrl& slider = Freehand()->slider;
    ASSERT_NE(nullptr, slider.m_hWnd);
    std::size_t lastCount = 0;
    for (int value : {0, 100, 50}) {
        slider.SetPos(value);
        frame->toolOptionsBar.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                                          LPARAM(slider.m_hWnd));
        sdtest::PumpInput();
        EXPECT_EQ(value, Options().Node.FitSlider);
        EXPECT_EQ(steps, doc->GetStepCount()) << value;
        EXPECT_EQ("Freehand drawing", LastStep());
        CPathObj* o = current();
        ASSERT_NE(nullptr, o) << value;
        const std::size_t count = Sub(o).members.Filled();
        if (value == 0) {
            EXPECT_GE(count, points.size() - 3);
        }
        if (value == 100) {
            EXPECT_LT(count, lastCount);
        }
        EXPECT_TRUE(Follows(o, points, 2 * Freehand()->FitAccuracy() + TwoPixels())) << value;
        lastCount = count;
    }
    // Another object changed since: the fit again records a step of its own, which undo takes
    // back alone.
    lines->m_path.Transform(floatTMatrix(1, 0, 0, 1, 0, 5));
    lines->UpdateStamp();
    doc->RecordStep("Moved");
    const int afterEdit = doc->GetStepCount();
    const std::vector<BYTE> before = StoredBytes();
    Freehand()->SetFitSlider(0);
    EXPECT_EQ(afterEdit + 1, doc->GetStepCount());
    EXPECT_EQ("Freehand drawing", LastStep());
    ASSERT_NE(nullptr, current());
    EXPECT_GE(std::size_t(Sub(current()).members.Filled()), points.size() - 3);
    EXPECT_TRUE(Follows(current(), points, TwoPixels()));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
    EXPECT_EQ("Moved", LastStep());
}

// After undo, redo or another edit the last stroke is forgotten: the slider beeps, and the
// palette's colour and width reach nothing.
TEST_F(NodeFreehandTest, TheLastStrokeIsForgottenOnceItsObjectIsNoLongerWhatItLeft) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"undo", [&] { Command(ID_EDIT_UNDO); }},
        {"undo and redo",
         [&] {
             Command(ID_EDIT_UNDO);
             Command(ID_EDIT_REDO);
         }},
        {"edit",
         [&] {
             auto* o = dynamic_cast<CPathObj*>(doc->m_sheet.GetObj(doc->m_sheet.GetSize() - 1));
             o->m_path.Transform(floatTMatrix(1, 0, 0, 1, 5, 0));
             o->UpdateStamp();
             doc->RecordStep("Moved");
         }},
    };
    for (const Case& c : cases) {
        Stroke(Wave({20, 130}, {120, 130}, 80, 10));
        c.change();
        const std::vector<BYTE> before = StoredBytes();
        const int steps = doc->GetStepCount(), beeps = SdBeepCount();
        Freehand()->SetFitSlider(Options().Node.FitSlider == 10 ? 20 : 10);
        EXPECT_EQ(1, SdBeepCount() - beeps) << c.what;
        Settings().DefaultWidth = 3.0f;
        Command(NodeIds::WidthChange);
        EXPECT_EQ(steps, doc->GetStepCount()) << c.what;
        EXPECT_EQ(before, StoredBytes()) << c.what;
    }
}

TEST(StrokePlacementTest, AStretchOfAnOpenOrClosedSubPathGivesWayToTheStroke) {
    // A square of side 10 from (0, 0), counter-clockwise; a stroke from the middle of the bottom
    // side to the middle of the right side, the short way (15) against the long way (25).
    auto square = [] {
        Path p;
        p.MoveTo({0, 0});
        p.LineTo({10, 0});
        p.LineTo({10, 10});
        p.LineTo({0, 10});
        p.LineTo({0, 0});
        p.ClosePath();
        return p;
    };
    auto strokeFrom = [](floatPoint a, floatPoint b) {
        Path s;
        s.MoveTo(a);
        s.LineTo({12, -2});
        s.LineTo(b);
        s.ClosePath();
        s.SetPMState(StrokeMark, StrokeMark, 0, 0);
        return s;
    };
    const StrokePos bottom{0, PM_PARAM_ONE / 2}, right{1, PM_PARAM_ONE / 2};
    for (bool reversed : {false, true}) {
        Path p = square();
        Path s = reversed ? strokeFrom({10, 5}, {5, 0}) : strokeFrom({5, 0}, {10, 5});
        SubPath& sp = p.subPaths[0];
        ASSERT_TRUE(ReplaceStretch(sp, bottom, right, s.subPaths[0]));
        EXPECT_TRUE(sp.IsClosed()) << reversed;
        std::vector<floatPoint> starts;
        for (const PathMember& m : sp.members)
            starts.push_back(m.start);
        EXPECT_EQ(0, std::count(starts.begin(), starts.end(), floatPoint(10, 0))) << reversed;
        EXPECT_EQ(1, std::count(starts.begin(), starts.end(), floatPoint(12, -2))) << reversed;
        EXPECT_EQ(1, std::count(starts.begin(), starts.end(), floatPoint(0, 10))) << reversed;
        int s0 = -1, first = -1, count = 0;
        ASSERT_TRUE(TakeStrokeRange(p, s0, first, count));
        EXPECT_EQ(2, count);
        EXPECT_EQ(floatPoint(5, 0), sp.members[std::uint16_t(first)].start) << reversed;
        EXPECT_EQ(floatPoint(10, 5), sp.members[std::uint16_t(first + 1)].end) << reversed;
    }
    // On an open sub-path the stretch between the places goes, the ends stay.
    Path open;
    open.MoveTo({0, 0});
    open.LineTo({10, 0});
    open.LineTo({10, 10});
    open.ClosePath();
    Path s = strokeFrom({5, 0}, {10, 5});
    ASSERT_TRUE(ReplaceStretch(open.subPaths[0], bottom, right, s.subPaths[0]));
    const SubPath& o = open.subPaths[0];
    ASSERT_EQ(4, o.members.Filled());
    EXPECT_EQ(floatPoint(0, 0), o.members[0].start);
    EXPECT_EQ(floatPoint(10, 10), o.members[3].end);
    // A place beyond the members changes nothing.
    EXPECT_FALSE(ReplaceStretch(open.subPaths[0], {9, 0}, right, s.subPaths[0]));
    EXPECT_EQ(4, o.members.Filled());
}

} // namespace
