// A copy of a path that keeps what is known of its contours.

#include <gtest/gtest.h>

#include <cstring>

#include "PathTestUtil.h"
#include "pathkit/KnownCopy.h"

namespace knowncopy {

using pathtest::Square;

constexpr float Acc = 0.01f;

// Two rings, one with a curved side, brought to normal form.
Path NormalRings() {
    Path p(Acc);
    Square(p, 0, 0, 10, false);
    Square(p, 3, 3, 4, true);
    p.MoveTo({20, 0});
    p.LineTo({30, 0});
    p.CurveTo({34, 3}, {34, 7}, {30, 10});
    p.LineTo({20, 10});
    p.LineTo({20, 0});
    p.ClosePath();
    for (int i = 0; i < 2 && !p.IsNormal(); ++i)
        p.Normalize();
    p.Validate(SP_ALL_INVALID);
    return p;
}

bool SameBox(const floatBBox& a, const floatBBox& b) {
    return a.left == b.left && a.right == b.right && a.bottom == b.bottom && a.top == b.top;
}

} // namespace knowncopy

using knowncopy::Acc;
using knowncopy::NormalRings;
using knowncopy::SameBox;

// What the copy keeps is what working it out again gives: boxes, clusters and turns equal a
// fresh copy's validated ones, and the copy is known in normal form.
TEST(KnownCopy, KeepsWhatWorkingItOutAgainGives) {
    Path original = NormalRings();
    ASSERT_TRUE(original.IsNormal());
    Path kept = KnownCopy(original);
    Path fresh(original); // knows nothing
    ASSERT_FALSE(fresh.IsNormal());
    fresh.Validate(SP_ALL_INVALID);
    for (std::uint16_t i = 0; i < fresh.subPaths.Filled(); ++i)
        fresh.subPaths[i].CalcRotation();

    EXPECT_TRUE(kept.IsNormal());
    ASSERT_EQ(kept.subPaths.Filled(), original.subPaths.Filled());
    EXPECT_TRUE(SameBox(kept.ctrlBox, fresh.ctrlBox));
    EXPECT_TRUE(SameBox(kept.accBox, fresh.accBox));
    for (std::uint16_t i = 0; i < kept.subPaths.Filled(); ++i) {
        SCOPED_TRACE(i);
        const SubPath &k = kept.subPaths[i], &f = fresh.subPaths[i];
        EXPECT_EQ(0, k.state & SP_ALL_INVALID);
        EXPECT_TRUE(SameBox(k.ctrlBox, f.ctrlBox));
        EXPECT_TRUE(SameBox(k.accBox, f.accBox));
        EXPECT_EQ(k.depth, f.depth);
        EXPECT_EQ(k.rotation, f.rotation);
        ASSERT_EQ(k.members.Filled(), f.members.Filled());
        EXPECT_EQ(
            0, std::memcmp(&k.members[0], &f.members[0], sizeof(PathMember) * k.members.Filled()));
        ASSERT_EQ(k.clusters.Filled(), f.clusters.Filled());
        EXPECT_EQ(k.clusterStep, f.clusterStep);
        for (std::uint16_t c = 0; c < k.clusters.Filled(); ++c) {
            const longBBox &a = k.clusters[c], &b = f.clusters[c];
            EXPECT_TRUE(a.left == b.left && a.right == b.right && a.bottom == b.bottom &&
                        a.top == b.top);
        }
    }
    // The copy is its own: changing it leaves the original as it was.
    kept.subPaths[0].members[0].start.x += 1;
    EXPECT_NE(kept.subPaths[0].members[0].start.x, original.subPaths[0].members[0].start.x);
}

// What is not known stays to be worked out; a sub-path at another accuracy than the path's
// makes the plain copy, which knows nothing.
TEST(KnownCopy, LeavesTheUnknownToBeWorkedOut) {
    Path original = NormalRings();
    original.subPaths[1].Invalidate(SP_ACCBOX_INVALID);
    Path kept = KnownCopy(original);
    EXPECT_FALSE(kept.IsNormal());
    EXPECT_TRUE(kept.subPaths[1].state & SP_ACCBOX_INVALID);
    EXPECT_FALSE(kept.subPaths[0].state & SP_ACCBOX_INVALID);

    Path mixed = NormalRings();
    mixed.subPaths[0].accuracy = 0.001f;
    Path plain = KnownCopy(mixed);
    EXPECT_FALSE(plain.IsNormal());
    for (const SubPath& sp : plain.subPaths) {
        EXPECT_EQ(SP_ALL_INVALID, sp.state & SP_ALL_INVALID);
        EXPECT_EQ(Acc, sp.accuracy);
    }
}
