#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <time.h>

#include "win32/KernelTesting.h"
#include "win32/kernel.h"

namespace {

constexpr SYSTEMTIME kNoon{2024, 3, 5, 12, 12, 0, 0, 0};

bool sameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek &&
           a.wDay == b.wDay && a.wHour == b.wHour && a.wMinute == b.wMinute &&
           a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { SdRemoveFakeClock(); }
};

TEST_F(ClockTest, FakeClockStandsStillUntilSleep) {
    SdInstallFakeClock(0xFFFFFF00u, kNoon);
    EXPECT_TRUE(SdFakeClockInstalled());
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);

    // A sleep of 24 days returns: one that waited would not come back within the minute the
    // test gives it, however busy the machine (the thread is left behind then).
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> slept = done->get_future();
    std::thread([done] {
        Sleep(0x7FFFFFFF);
        done->set_value();
    }).detach();
    ASSERT_EQ(slept.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u + 0x7FFFFFFFu);
    Sleep(60000);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u + 0x7FFFFFFFu + 60000u); // wraps like the original

    SdAdvanceFakeClock(5);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u + 0x7FFFFFFFu + 60005u);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_TRUE(sameTime(now, kNoon));
    SYSTEMTIME later = kNoon;
    later.wHour = 13;
    SdSetFakeLocalTime(later);
    GetLocalTime(&now);
    EXPECT_TRUE(sameTime(now, later));
}

TEST_F(ClockTest, RealClockAfterRemoval) {
    SdInstallFakeClock(1, kNoon);
    SdRemoveFakeClock();
    EXPECT_FALSE(SdFakeClockInstalled());

    // The tick count is the system's monotonic clock in milliseconds, read between two readings
    // of it; a real Sleep waits (a busy machine only makes it longer).
    auto monotonic = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return DWORD(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
    };
    const DWORD before = monotonic();
    DWORD start = GetTickCount();
    const DWORD after = monotonic();
    EXPECT_LE(start - before, after - before);
    Sleep(30);
    EXPECT_GE(GetTickCount() - start, 29u);

    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_TRUE(now.wMonth >= 1 && now.wMonth <= 12);
    EXPECT_TRUE(now.wDay >= 1 && now.wDay <= 31);
    EXPECT_LE(now.wDayOfWeek, 6);
    EXPECT_LE(now.wHour, 23);
    EXPECT_LE(now.wMinute, 59);
    EXPECT_LE(now.wMilliseconds, 999);
}

} // namespace
