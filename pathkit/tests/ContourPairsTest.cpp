// The searches between the contours of a path (breaking where they touch and cross, coinciding
// members, depths) on contours that all meet one another: they hold no more pairs at once than
// there are contours, they can be stopped, and a stop or a limit on the way leaves the path as
// it was.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PathTestUtil.h"
#include "pathkit/AbortHandler.h"
#include "pathkit/Exceptions.h"
#include "pathkit/MemberPairsTesting.h"
#include "pathkit/Path.h"
#include "pathkit/PathCombination.h"

namespace {

using pathtest::Describe;
using pathtest::Square;

// n squares of side 100 moved along a slant: every one crosses every other.
Path CrossingSquares(int n) {
    Path path(0.01f);
    for (int i = 0; i < n; ++i)
        Square(path, float(i) * 1.3f, float(i) * 0.7f, 100, false);
    path.Prepare();
    return path;
}

// n squares one inside the other: every box holds the smaller ones, nothing touches.
Path NestedSquares(int n) {
    Path path(0.01f);
    for (int i = 0; i < n; ++i)
        Square(path, -float(i), -float(i), 10 + 2 * float(i), i % 2 != 0);
    path.Prepare();
    return path;
}

// Every closed contour of the path with its depth and turn, for comparing whole results.
std::string Contours(const Path& path) {
    std::string s;
    for (const SubPath& sp : path.subPaths)
        s += std::to_string(sp.depth) + " " + std::to_string(pathtest::SignedArea2(sp) > 0) + " " +
             Describe(sp) + "\n";
    return s;
}

// Stops the operation at a given poll (never with 0), counting the polls.
class StopAt : public AbortHandler {
public:
    explicit StopAt(int at) : previous_(DefAbortHandler), at_(at) { DefAbortHandler = this; }
    ~StopAt() override { DefAbortHandler = previous_; }
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;
    void CheckAbort() override {
        if (++polls == at_) throw AbortedError();
    }
    int polls = 0;

private:
    AbortHandler* previous_;
    int at_;
};

class PairsLimit {
public:
    explicit PairsLimit(std::size_t pairs) { SdSetMemberPairsLimit(pairs); }
    ~PairsLimit() { SdSetMemberPairsLimit(0); }
    PairsLimit(const PairsLimit&) = delete;
    PairsLimit& operator=(const PairsLimit&) = delete;
};

// 80 contours make 6,320 pairs of contours whose boxes overlap; the searches hold those of
// one contour at a time.
TEST(ContourPairs, ContoursThatAllMeetAreSearchedOneAtATime) {
    struct Case {
        const char* name;
        Path path;
        unsigned contours; // after normalising
    };
    Case cases[] = {{"crossing", CrossingSquares(80), 0}, {"nested", NestedSquares(80), 80}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned n = c.path.subPaths.Filled();
        SdResetSubPathPairsPeak();
        c.path.Normalize();
        EXPECT_GT(SdSubPathPairsPeak(), 0u);
        EXPECT_LE(SdSubPathPairsPeak(), std::max(n, unsigned(c.path.subPaths.Filled())));
        if (c.contours) {
            EXPECT_EQ(c.path.subPaths.Filled(), c.contours);
        }
    }

    // A union holds no more either: a square united with the pieces of the crossing squares.
    Path heap = CrossingSquares(60), square(0.01f), out(0.01f);
    Path pieces(heap);
    pieces.Normalize();
    Square(square, 30, 20, 100, false);
    square.Prepare();
    SdResetSubPathPairsPeak();
    EXPECT_EQ(SafeMerge(square, heap, out), 0);
    EXPECT_LE(SdSubPathPairsPeak(), pieces.subPaths.Filled() + 1u);
}

// Preparing finds the contours around each one through a grid of their boxes. Contours that
// all lie on each other, as copies of one do, make boxes as large as the whole: each is listed
// in a few cells, not in every cell of a grid made for small boxes, so that each question looks
// at about as many entries as there are contours (it looked at some 500 times that).
TEST(ContourPairs, CopiesLyingOnEachOtherAreFoundWithoutScanningEveryCell) {
    constexpr int n = 300;
    Path copies(0.01f);
    for (int i = 0; i < n; ++i)
        Square(copies, float(i % 7) * 0.003f, float(i % 5) * 0.002f, 10, i % 2 != 0);
    SdResetContourGridVisits();
    copies.Prepare();
    // Twice through the pairs: counting, then asking.
    EXPECT_GT(SdContourGridVisits(), 0u);
    EXPECT_LE(SdContourGridVisits(), 2u * 4 * n * n);
    EXPECT_EQ(copies.subPaths.Filled(), n);
}

// Stopped at one of its polls, normalising throws the handler's AbortedError and leaves the
// contours as they were; run again it gives what a run never stopped gives.
TEST(ContourPairs, StoppedAtAPollTheContoursAreAsTheyWere) {
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "crossing");
        const Path start = nested ? NestedSquares(50) : CrossingSquares(36);
        Path whole(start);
        int polls = 0;
        {
            StopAt never(0);
            whole.Normalize();
            polls = never.polls;
        }
        ASSERT_GE(polls, 2) << "the searches poll";
        // The first and the last poll and some spread between them.
        std::vector<int> stops;
        for (int at = 1; at < polls; at += std::max(1, polls / 8))
            stops.push_back(at);
        stops.push_back(polls);
        for (int at : stops) {
            SCOPED_TRACE(at);
            Path path(start);
            const std::string before = Contours(path);
            {
                StopAt stop(at);
                EXPECT_THROW(path.Normalize(), AbortedError);
            }
            EXPECT_EQ(Contours(path), before);
            EXPECT_FALSE(path.IsNormal());
            path.Normalize();
            EXPECT_EQ(Contours(path), Contours(whole));
        }
    }
}

// A limit of pairs met on the way (here in a search between broken contours) throws
// LimitCheckError and leaves the contours as they were, with no marks or points of the
// searches left on them.
TEST(ContourPairs, ALimitMetOnTheWayLeavesTheContoursAsTheyWere) {
    const Path start = CrossingSquares(30);
    Path whole(start);
    whole.Normalize();
    for (std::size_t limit : {10u, 40u, 100u}) {
        SCOPED_TRACE(limit);
        Path path(start);
        const std::string before = Contours(path);
        {
            PairsLimit few(limit);
            EXPECT_THROW(path.Normalize(), LimitCheckError);
        }
        EXPECT_EQ(Contours(path), before);
        for (const SubPath& sp : path.subPaths) {
            EXPECT_EQ(sp.intersections.Filled(), 0);
            EXPECT_EQ(sp.Count(PM_INSERTED | PM_OVERLAYED, 0), sp.members.Filled());
        }
        path.Normalize();
        EXPECT_EQ(Contours(path), Contours(whole));
    }
}

} // namespace
