// Offsetting through the outline manager, with the temporary folder pointed at a folder of the
// test's own so that the temporary files can be watched.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ContourSampling.h"
#include "PathTestUtil.h"
#include "pathkit/AbortHandler.h"
#include "pathkit/ParalelPath.h"
#include "pathkit/Path.h"
#include "testing/PlatformTest.h"
#include "win32/ModuleTesting.h"

namespace fs = std::filesystem;

namespace {

constexpr float Accuracy = 0.01f;

// Four quarter arcs with the best circular handles, counter-clockwise.
void Circle(Path& path, double r) {
    double k = 4.0 / 3 * std::tan(std::numbers::pi / 8) * r;
    float R = float(r), K = float(k);
    path.MoveTo({R, 0});
    path.CurveTo({R, K}, {K, R}, {0, R});
    path.CurveTo({-K, R}, {-R, K}, {-R, 0});
    path.CurveTo({-R, -K}, {-K, -R}, {0, -R});
    path.CurveTo({K, -R}, {R, -K}, {R, 0});
    path.ClosePath();
}

double RadialError(const SubPath& sp, double r) {
    double worst = 0;
    for (const contour::Pt& p : contour::Sample(sp, 400))
        worst = std::fmax(worst, std::fabs(std::hypot(p.x, p.y) - r));
    return worst;
}

// Counter-clockwise positive, curves sampled.
double SignedArea(const SubPath& sp) {
    const std::vector<contour::Pt> s = contour::Sample(sp, 100);
    double twice = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        twice += s[i].x * s[(i + 1) % s.size()].y - s[(i + 1) % s.size()].x * s[i].y;
    return twice / 2;
}

class ParalelPathTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        temp_ = UsePrivateTempFolder();
    }
    void TearDown() override {
        SdResetModuleTesting();
        PlatformTest::TearDown();
    }

    static void SetTemp(const std::string& folder) { setenv("TMPDIR", folder.c_str(), 1); }

    int TempFiles() const { return int(std::distance(fs::directory_iterator(temp_), {})); }

    fs::path temp_;
};

class Cancelling : public AbortHandler {
public:
    struct Cancel {};
    void SetStage(const char*, float, float) override {}
    void SetProgress(float) override {}
    void CheckAbort() override { throw Cancel(); }
};

} // namespace

TEST_F(ParalelPathTest, CircleComesBackGrownOrShrunk) {
    Path circle(Accuracy);
    Circle(circle, 10);
    for (float d : {2.0f, -2.0f}) {
        SCOPED_TRACE(d);
        Path out(Accuracy);
        EXPECT_EQ(ParalelPath(circle, d, 0, 0, out, 0), 0);
        ASSERT_EQ(out.subPaths.Filled(), 1);
        EXPECT_LT(RadialError(out.subPaths[0], 10 + d), Accuracy);
        EXPECT_EQ(out.subPaths[0].rotation, -1); // prepared
        EXPECT_EQ(TempFiles(), 0);
    }
    // The source is left as it was.
    EXPECT_EQ(circle.subPaths.Filled(), 1);
    EXPECT_LT(RadialError(circle.subPaths[0], 10), 0.003);
}

TEST_F(ParalelPathTest, BothSidesGivesABand) {
    Path circle(Accuracy);
    Circle(circle, 10);
    Path out(Accuracy);
    ParalelPath(circle, 2, 0, 0, out, 1);
    ASSERT_EQ(out.subPaths.Filled(), 2);
    // Prepared: the inner contour is a hole inside the outer one.
    EXPECT_LT(RadialError(out.subPaths[0], 8), Accuracy);
    EXPECT_EQ(out.subPaths[0].rotation, 1);
    EXPECT_LT(RadialError(out.subPaths[1], 12), Accuracy);
    EXPECT_EQ(out.subPaths[1].rotation, -1);
    EXPECT_EQ(TempFiles(), 0);
}

// Both sides of a square drawn many times (1,600 copies, every second one reversed, each
// corner up to 0.005 mm off: a design imported with its copies) is the band of one square:
// outside 10.2 mm with corners rounded by 0.1 mm, inside 9.8 mm. Two exact copies give the
// same band.
TEST_F(ParalelPathTest, BothSidesOfCopiesIsTheBandOfOne) {
    unsigned seed = 7;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float(int((seed >> 16) % 1001) - 500) * 0.00001f;
    };
    Path two(Accuracy), many(Accuracy);
    pathtest::Square(two, 0, 0, 10, false);
    pathtest::Square(two, 0, 0, 10, true);
    for (int i = 0; i < 1600; ++i) {
        floatPoint c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (floatPoint& p : c)
            p = floatPoint(p.x + jitter(), p.y + jitter());
        if (i % 2) std::swap(c[1], c[3]);
        pathtest::Polygon(many, {c[0], c[1], c[2], c[3]});
    }
    const double outer = 10.2 * 10.2 - (4 - std::numbers::pi) * 0.01, inner = 9.8 * 9.8;
    for (Path* source : {&two, &many}) {
        SCOPED_TRACE(source->subPaths.Filled());
        const double tol = source == &two ? 0.002 : 0.2;
        Path out(Accuracy);
        ParalelPath(*source, 0.1f, 0, 0, out, 1);
        ASSERT_EQ(out.subPaths.Filled(), 2);
        // Prepared: the hole first, clockwise.
        EXPECT_NEAR(SignedArea(out.subPaths[0]), -inner, tol);
        EXPECT_NEAR(SignedArea(out.subPaths[1]), outer, tol);
    }
    EXPECT_EQ(TempFiles(), 0);
}

TEST_F(ParalelPathTest, ModeReachesTheManager) {
    Path square(Accuracy);
    pathtest::Square(square, 0, 0, 20, false);
    Path mitred(Accuracy), round(Accuracy);
    ParalelPath(square, 2, 0, 1, mitred, 0);
    ParalelPath(square, 2, 0, 0, round, 0);
    ASSERT_EQ(mitred.subPaths.Filled(), 1);
    ASSERT_EQ(round.subPaths.Filled(), 1);
    mitred.Validate(SP_ACCBOX_INVALID);
    round.Validate(SP_ACCBOX_INVALID);
    EXPECT_NEAR(mitred.accBox.left, -2, 1e-5);
    EXPECT_NEAR(mitred.accBox.top, 22, 1e-5);
    for (const PathMember& m : mitred.subPaths[0].members)
        EXPECT_FALSE(m.IsCurve());
    unsigned arcs = 0;
    for (const PathMember& m : round.subPaths[0].members)
        arcs += m.IsCurve();
    EXPECT_EQ(arcs, 4u);
}

TEST_F(ParalelPathTest, FailuresGiveNothingAndLeaveNoFiles) {
    Path circle(Accuracy);
    Circle(circle, 10);

    // The manager cannot be loaded.
    SdSetModuleMissing("Outline.dll", true);
    Path out(Accuracy);
    EXPECT_EQ(ParalelPath(circle, 2, 0, 0, out, 1), 0);
    EXPECT_EQ(out.subPaths.Filled(), 0);
    EXPECT_EQ(TempFiles(), 0);
    SdSetModuleMissing("Outline.dll", false);

    // Cancelled from the abort handler while the manager works: the exception passes, the
    // files go.
    Cancelling handler;
    AbortHandler* saved = DefAbortHandler;
    DefAbortHandler = &handler;
    EXPECT_THROW(ParalelPath(circle, 2, 0, 0, out, 0), Cancelling::Cancel);
    DefAbortHandler = saved;
    EXPECT_EQ(TempFiles(), 0);

    // No temporary folder, or one whose name does not fit the buffer.
    SetTemp((temp_ / "missing").string());
    EXPECT_EQ(ParalelPath(circle, 2, 0, 0, out, 0), 0);
    EXPECT_EQ(out.subPaths.Filled(), 0);
    fs::path deep = temp_ / std::string(150, 'd');
    fs::create_directories(deep);
    SetTemp(deep.string());
    EXPECT_EQ(ParalelPath(circle, 2, 0, 0, out, 0), 0);
    EXPECT_EQ(out.subPaths.Filled(), 0);
    EXPECT_TRUE(fs::is_empty(deep));
    fs::remove(deep);
    EXPECT_EQ(TempFiles(), 0);
}
