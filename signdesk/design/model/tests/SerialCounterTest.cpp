// Serial numbers drawn from the counter of the innermost open scope: numbers kept ahead of
// the counter are stepped over, and scopes restore their outer one.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TestObj.h"
#include "model/SerialCounter.h"

namespace {

TEST(SerialCounterTest, KeptNumbersAheadAreSteppedOver) {
    SerialCounter counter;
    counter.Keep(2);
    counter.Keep(3);
    EXPECT_EQ(counter.Next(), 1u);
    EXPECT_EQ(counter.Next(), 4u);
    counter.Keep(4); // not ahead: nothing to step over
    counter.Keep(0);
    EXPECT_EQ(counter.Next(), 5u);
    EXPECT_EQ(counter.Last(), 5u);
}

TEST(SerialCounterTest, ObjectsDrawFromTheInnermostScopeAndTheOuterOneComesBack) {
    SerialCounter one;
    SerialCounter other;
    std::vector<DWORD> inOne, inOther;
    {
        SerialScope a(one);
        inOne.push_back(CTestObj(0, 0, 1, 1).m_nSerial);
        {
            SerialScope b(other);
            inOther.push_back(CTestObj(0, 0, 1, 1).m_nSerial);
            inOther.push_back(CTestObj(0, 0, 1, 1).m_nSerial);
        }
        inOne.push_back(CTestObj(0, 0, 1, 1).m_nSerial);
    }
    EXPECT_EQ(inOne, (std::vector<DWORD>{1, 2}));
    EXPECT_EQ(inOther, (std::vector<DWORD>{1, 2}));
    EXPECT_EQ(one.Last(), 2u);
    EXPECT_EQ(other.Last(), 2u);

    // Outside every scope: the thread's own counter, which the scopes left alone.
    const DWORD loose = CSignObj::GetSerialCounter();
    CTestObj outside(0, 0, 1, 1);
    EXPECT_EQ(outside.m_nSerial, loose + 1);
}

TEST(SerialCounterTest, ACounterGoneWhileCurrentLeavesTheThreadsOwn) {
    const DWORD loose = CSignObj::GetSerialCounter();
    {
        auto counter = std::make_unique<SerialCounter>();
        SerialScope scope(*counter);
        CTestObj first(0, 0, 1, 1);
        counter.reset();
        CTestObj after(0, 0, 1, 1);
        EXPECT_EQ(after.m_nSerial, loose + 1);
    }
    EXPECT_EQ(CSignObj::GetSerialCounter(), loose + 1);
}

} // namespace
