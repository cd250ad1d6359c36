// The member pair search: whatever way the keys are sorted, the visiting order is that of a
// plain sort of (group of i, group of j, i, j); the pairs it holds are bounded, and it can be
// stopped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MemberPairs.h"
#include "PathTestUtil.h"
#include "pathkit/MemberPairsTesting.h"
#include "pathkit/Path.h"
#include "pathkit/PathCombination.h"

namespace {

std::uint64_t Key(unsigned i, unsigned j, unsigned stepA, unsigned stepB) {
    return std::uint64_t(i / stepA) << 48 | std::uint64_t(j / stepB) << 32 |
           std::uint64_t(i) << 16 | j;
}

TEST(MemberPairs, KeysSortAsAPlainSort) {
    struct Case {
        unsigned members, stepA, stepB;
        int near, far; // pairs per member with neighbours and with members anywhere
        int crowd;     // pairs of one member that meets many
    };
    const Case cases[] = {
        {3000, 8, 8, 3, 0, 0},     // a contour with itself: neighbours only
        {3000, 187, 187, 4, 1, 0}, // coarse groups, a few far pairs
        {2000, 8, 500, 2, 2, 120}, // groups of different size, one crowded member
        {600, 1, 1, 1, 0, 40},     // groups of one member
        {60000, 8, 8, 0, 0, 0},    // spread thinly: too few keys for the spread
    };
    std::mt19937 rng(5);
    memberpairs::Workspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.members << " members, steps " << c.stepA << ", " << c.stepB);
        std::uniform_int_distribution<unsigned> any(0, c.members - 1), offset(1, 6);
        std::vector<std::uint64_t> keys;
        for (unsigned i = 0; i < c.members; ++i) {
            for (int k = 0; k < c.near; ++k) {
                unsigned j = std::min(c.members - 1, i + offset(rng));
                keys.push_back(Key(i, j, c.stepA, c.stepB));
                keys.push_back(Key(j, i, c.stepA, c.stepB));
            }
            for (int k = 0; k < c.far; ++k)
                keys.push_back(Key(i, any(rng), c.stepA, c.stepB));
        }
        for (int k = 0; k < c.crowd; ++k)
            keys.push_back(Key(c.members / 2, any(rng), c.stepA, c.stepB));
        if (keys.empty())
            for (int k = 0; k < 400; ++k)
                keys.push_back(Key(any(rng), any(rng), c.stepA, c.stepB));
        std::shuffle(keys.begin(), keys.end(), rng);
        std::vector<std::uint64_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        memberpairs::SortKeys(ws, keys, c.stepA);
        EXPECT_EQ(keys, expected);
    }
}

// A flower of thin petals from one centre: the members from and to the centre all meet one
// another there, and nothing crosses.
void Flower(Path& path, int petals) {
    constexpr double Pi = 3.14159265358979323846;
    path.MoveTo({0, 0});
    for (int k = 0; k < petals; ++k) {
        const double a = 2 * Pi * k / petals, b = a + Pi / petals;
        path.LineTo({float(100 * std::cos(a)), float(100 * std::sin(a))});
        path.LineTo({float(100 * std::cos(b)), float(100 * std::sin(b))});
        path.LineTo({0, 0});
    }
    path.ClosePath();
}

// A star drawn in one stroke from each of n points (n odd) to the one nearly opposite: every
// member passes the centre, so its box meets every other one.
void Star(Path& path, int n) {
    constexpr double Pi = 3.14159265358979323846;
    const int step = (n - 1) / 2;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * Pi * double(k * step % n) / n;
        const floatPoint p(float(100 * std::cos(a)), float(100 * std::sin(a)));
        if (k == 0) {
            path.MoveTo(p);
        } else {
            path.LineTo(p);
        }
    }
    path.ClosePath();
}

// Stops the operation at a given poll.
class StopAt : public AbortHandler {
public:
    explicit StopAt(int at) : previous_(DefAbortHandler), at_(at) { DefAbortHandler = this; }
    ~StopAt() override { DefAbortHandler = previous_; }
    void CheckAbort() override {
        if (++polls == at_) throw AbortedError();
    }
    int polls = 0;

private:
    AbortHandler* previous_;
    int at_;
};

// A smaller limit of pairs for one test.
class PairsLimit {
public:
    explicit PairsLimit(std::size_t pairs) { SdSetMemberPairsLimit(pairs); }
    ~PairsLimit() { SdSetMemberPairsLimit(0); }
    PairsLimit(const PairsLimit&) = delete;
    PairsLimit& operator=(const PairsLimit&) = delete;
};

// 201 members that all meet one another make 40,200 pairs, 20,100 of them with the first member
// the lower. The search, and the check around new members, hold no more than the limit and
// throw LimitCheckError, the contour as it was; below the limit they work.
TEST(MemberPairs, MembersInAHeapStopAtTheLimit) {
    EXPECT_EQ(SdMemberPairsLimit(), std::size_t(1) << 24);
    Path star(0.01f);
    Star(star, 201);
    star.Prepare();
    SubPath& sp = star.subPaths[0];
    const std::string before = pathtest::Describe(sp);
    const std::vector<char> isNew(sp.members.Filled(), 1);
    {
        PairsLimit limit(10'000);
        SdResetMemberPairsPeak();
        EXPECT_THROW(sp.BreakAtSelfConnections(), LimitCheckError);
        EXPECT_EQ(SdMemberPairsPeak(), 10'000u);
        EXPECT_EQ(pathtest::Describe(sp), before);
        SdResetMemberPairsPeak();
        EXPECT_THROW(sp.ConnectsAtNewMembers(isNew.data()), LimitCheckError);
        EXPECT_EQ(SdMemberPairsPeak(), 10'000u);
        EXPECT_EQ(pathtest::Describe(sp), before);
    }
    SdResetMemberPairsPeak();
    SubPath whole(sp);
    EXPECT_NE(whole.BreakAtSelfConnections(), 0) << "every member crosses the others";
    EXPECT_EQ(SdMemberPairsPeak(), 40'200u);
    EXPECT_TRUE(sp.ConnectsAtNewMembers(isNew.data()));
}

// A comb of 100 slanted teeth 1,000 mm long, whose long members' boxes all overlap, in normal
// form, united with a square across a few teeth: the check that would show the union in normal
// form searches the whole new contour with itself, 82,000 pairs. Past a limit below that, the
// check shows nothing and the union stands as it is without the limit.
TEST(MemberPairs, AUnionStandsWhenTheCheckOfItsFormMeetsTheLimit) {
    Path comb(0.01f);
    comb.MoveTo({0, 0});
    for (int k = 0; k < 100; ++k) {
        const float x = float(k) * 2;
        comb.LineTo({x + 1000, 1000});
        comb.LineTo({x + 1001, 1000});
        comb.LineTo({x + 1, 0});
        comb.LineTo({x + 2, 0});
    }
    comb.LineTo({200, -5});
    comb.LineTo({0, -5});
    comb.LineTo({0, 0});
    comb.ClosePath();
    comb.Prepare();
    comb.Normalize();
    ASSERT_TRUE(comb.IsNormal());
    auto unite = [&] {
        Path square(0.01f);
        pathtest::Square(square, 600, 500, 10, false);
        square.Prepare();
        Path teeth(comb), out(0.01f);
        teeth.MarkNormal();
        EXPECT_EQ(SafeMerge(square, teeth, out), 0);
        return pathtest::Describe(out);
    };
    const std::string whole = unite();
    PairsLimit limit(5'000);
    SdResetMemberPairsPeak();
    EXPECT_EQ(unite(), whole);
    EXPECT_EQ(SdMemberPairsPeak(), 5'000u) << "the check met the limit";
}

// A long search polls the abort handler, sweeping and visiting: stopped at any of its polls, it
// throws the handler's AbortedError.
TEST(MemberPairs, ALongSearchPollsTheAbortHandler) {
    Path flower(0.01f);
    Flower(flower, 300); // 600 members from or to the centre: 360,000 pairs
    flower.Prepare();
    int polls = 0;
    {
        StopAt never(0);
        SubPath sp(flower.subPaths[0]);
        sp.BreakAtSelfConnections();
        polls = never.polls;
    }
    ASSERT_GE(polls, 360'000 / int(memberpairs::VisitsPerPoll));
    for (int at : {1, polls / 2, polls}) {
        SCOPED_TRACE(at);
        StopAt stop(at);
        SubPath sp(flower.subPaths[0]);
        EXPECT_THROW(sp.BreakAtSelfConnections(), AbortedError);
        EXPECT_EQ(stop.polls, at);
    }
}

} // namespace
