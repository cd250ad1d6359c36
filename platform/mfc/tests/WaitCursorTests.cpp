#include <gtest/gtest.h>

#include <stdexcept>

#include "mfc/CCmdTarget.h"
#include "mfc/CWaitCursor.h"
#include "win32/user.h"

TEST(WaitCursorTest, CountsNestedShowsAndSurvivesExceptions) {
    const int base = SdWaitCursorCount();
    CCmdTarget target;
    target.BeginWaitCursor();
    EXPECT_EQ(SdWaitCursorCount(), base + 1);
    try {
        CWaitCursor wait;
        EXPECT_EQ(SdWaitCursorCount(), base + 2);
        wait.Restore();
        EXPECT_EQ(SdWaitCursorCount(), base + 2);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(SdWaitCursorCount(), base + 1);
    target.EndWaitCursor();
    EXPECT_EQ(SdWaitCursorCount(), base);
    // An unmatched end never takes the count below zero.
    for (int i = 0; i <= base; ++i)
        target.EndWaitCursor();
    EXPECT_EQ(SdWaitCursorCount(), 0);
}

// The wait cursor is the cursor while any show lasts, also after something else set another
// (Restore); the one before comes back when the last ends.
TEST(WaitCursorTest, TheCursorIsTheWaitCursorWhileShown) {
    const HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW),
                  wait = ::LoadCursorA(nullptr, IDC_WAIT);
    ::SetCursor(arrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(::GetCursor(), wait);
        {
            CWaitCursor inner;
            ::SetCursor(arrow);
            inner.Restore();
            EXPECT_EQ(::GetCursor(), wait);
        }
        EXPECT_EQ(::GetCursor(), wait);
    }
    EXPECT_EQ(::GetCursor(), arrow);
}
