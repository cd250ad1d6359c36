#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FlatContours.h"
#include "OutlineTestUtil.h"
#include "pathkit/AbortHandler.h"

using namespace outlinetest;

namespace {

// Every point of each curve lies within the tolerance of the chords: loops, cusps, S-curves,
// a straight curve running back over itself past its end.
TEST(FlatContours, ChordsStayWithinTheToleranceOfTheCurve) {
    const floatPoint curves[][4] = {
        {{0, 0}, {30, 40}, {-10, 40}, {20, 0}},                                  // loop
        {{0, 0}, {20, 20}, {0, 20}, {20, 0}},                                    // cusp
        {{0, 0}, {14.79041f, 10.526639f}, {12.3053513f, -1.63407826f}, {20, 0}}, // S
        {{0, 0}, {30, 0}, {-10, 0}, {20, 0}}, // straight, doubling back
        {{11.0553f, -9.5788f}, {-12.15f, -14.2798f}, {4.17361f, -16.9326f}, {17.9636f, 8.44112f}},
    };
    for (double tol : {0.1, 0.01, 0.0025}) {
        for (std::size_t i = 0; i < std::size(curves); ++i) {
            SCOPED_TRACE(testing::Message() << "curve " << i << ", tolerance " << tol);
            const floatPoint* c = curves[i];
            Path path(0.01f);
            path.MoveTo(c[0]);
            path.CurveTo(c[1], c[2], c[3]);
            path.LineTo(c[0]);
            path.ClosePath();
            FlatContours flat(path, tol);
            const PathMember& m = path.subPaths[0].members[0];
            for (int k = 0; k <= 2000; ++k) {
                Pt p = Cubic(m, k / 2000.0);
                ASSERT_TRUE(flat.NearerThan(p.x, p.y, tol)) << k;
            }
        }
    }
}

// Long thin slanted contours over a square, each far taller than the many chords make a row,
// and long lines across it: the indexes answer every winding and distance question as a scan
// of all chords does, and hold a few entries per chord (they held some 150).
TEST(FlatContours, IndexesAnswerAsAScanAndGrowWithTheChords) {
    unsigned seed = 99;
    auto next = [&seed](double range) {
        seed = seed * 1103515245u + 12345u;
        return range * double((seed >> 8) % 100000) / 100000;
    };
    Path path(0.01f);
    std::vector<std::pair<Pt, Pt>> chords;
    auto polygon = [&](std::initializer_list<floatPoint> points) {
        Polygon(path, points);
        const floatPoint* p = points.begin();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const floatPoint &a = p[i], &b = p[(i + 1) % points.size()];
            chords.push_back({{a.x, a.y}, {b.x, b.y}});
        }
    };
    for (int i = 0; i < 2500; ++i) {
        float x = float(next(90)), y = float(next(90)), w = float(next(10)), h = float(next(10));
        polygon({{x, y}, {x + 0.2f, y}, {x + w + 0.2f, y + h}, {x + w, y + h}});
    }
    polygon({{0, 0}, {100, 100}, {100, 100.5f}, {0, 0.5f}});
    polygon({{0, 100}, {100, 0}, {100, -0.5f}, {0, 99.5f}});
    FlatContours flat(path, 0.0025);
    EXPECT_LE(flat.IndexEntries(), 8 * chords.size());

    for (int k = 0; k < 400; ++k) {
        const double x = next(110) - 5, y = next(110) - 5, reach = next(2);
        int winding = 0;
        bool near = false;
        for (const auto& [a, b] : chords) {
            double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y) {
                if (b.y > y && side > 0) ++winding;
            } else if (b.y <= y && side < 0) {
                --winding;
            }
            near = near || SegmentDistance(a, b, {x, y}) < reach;
        }
        SCOPED_TRACE(testing::Message() << x << ", " << y << " within " << reach);
        EXPECT_EQ(flat.Winding(x, y), winding);
        EXPECT_EQ(flat.NearerThan(x, y, reach), near);
    }
}

// Flattening and indexing poll the abort handler at least once per 1,024 members, so that a stop
// is seen after a bounded part of the work, and a stop passes out of the constructor.
TEST(FlatContours, PollsAsItFlattensAndMayBeStopped) {
    struct Stop {};
    class Counting : public AbortHandler {
    public:
        void SetStage(const char*, float, float) override {}
        void SetProgress(float) override {}
        void CheckAbort() override {
            if (++polls == stopAt) throw Stop();
        }
        int polls = 0;
        int stopAt = 0;
    };
    Path path(0.01f);
    for (int i = 0; i < 2000; ++i)
        Circle(path, (i % 50) * 3.0, (i / 50) * 3.0, 1.2, i % 2 == 1);
    const int members = 4 * 2000;
    Counting handler;
    AbortHandler* saved = DefAbortHandler;
    DefAbortHandler = &handler;
    { FlatContours whole(path, 0.0025); }
    const int polls = handler.polls;
    EXPECT_GE(polls, members / 1024);
    handler.polls = 0;
    handler.stopAt = 3;
    EXPECT_THROW(FlatContours(path, 0.0025), Stop);
    EXPECT_EQ(handler.polls, 3);
    DefAbortHandler = saved;
}

} // namespace
