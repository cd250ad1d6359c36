/*
 * Pins the virtual-function layout of PlotterDriver and SaturatingBez3Base by reading each
 * member's table slot out of its member-function pointer, so adding, removing or reordering a
 * virtual fails here. It also checks that a subclass overriding nothing starts with the listed
 * field values and gives neutral answers from the base operations. Slot assumes the Itanium C++
 * ABI form of a pointer to virtual member: an odd word holding one plus the slot's byte offset,
 * followed by a this-adjustment.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include <driverframe/SaturatingBez3Base.h>
#include <plotterdriver/PlotterDriver.h>

namespace {

// The virtual-table slot of a virtual member function (a pointer to it holds 1 + the
// slot's byte offset).
template <class F> std::ptrdiff_t Slot(F f) {
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    } rep;
    // If the pointer were not exactly two words, the memcpy would read the wrong layout.
    static_assert(sizeof f == sizeof rep);
    std::memcpy(&rep, &f, sizeof rep);
    // On a 64-bit build, slot 2 is stored as 1 + 16 = 17, and (17 - 1) / 8 gives 2.
    return std::ptrdiff_t((rep.ptr - 1) / sizeof(void*));
}

TEST(PlotterDriverTest, VirtualSlotsKeepTheirOrder) {
    using D = PlotterDriver;
    const std::ptrdiff_t slots[] = {Slot(&D::Setup),
                                    Slot(&D::Release),
                                    Slot(&D::Reset),
                                    Slot(&D::Abort),
                                    Slot(&D::Init),
                                    Slot(&D::Exit),
                                    Slot(&D::HPStart),
                                    Slot(&D::HPEnd),
                                    Slot(&D::Start),
                                    Slot(&D::SetOrigin),
                                    Slot(&D::End),
                                    Slot(&D::SelectPen),
                                    Slot(&D::SetSpeed),
                                    Slot(&D::MoveTo),
                                    Slot(&D::LineTo),
                                    Slot(&D::CurveTo),
                                    Slot(&D::GetHeadPos),
                                    Slot(&D::SetHeadPos),
                                    Slot(&D::ReadSheetSize),
                                    Slot(&D::ReadHeadPos),
                                    Slot(&D::GetOrientation),
                                    Slot(&D::GetDeviceName),
                                    Slot(&D::Write),
                                    Slot(&D::CanAutoCalibrate),
                                    Slot(&D::AutoCalibrate),
                                    Slot(&D::ReadWithTimeout),
                                    Slot(&D::WriteWithTimeout),
                                    Slot(&D::DeviceToDriver)};
    // Entry i must sit in slot i, so Setup is slot 0 and DeviceToDriver is slot 27.
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(std::size(slots)); ++i)
        EXPECT_EQ(slots[i], i);
    EXPECT_EQ(Slot(&SaturatingBez3Base::Output), 0);
    EXPECT_EQ(Slot(&SaturatingBez3Base::CheckEntry), 1);
    EXPECT_EQ(Slot(&SaturatingBez3Base::CheckOutput), 2);
}

// Bare adds nothing, so every value and answer checked below comes from PlotterDriver itself.
TEST(PlotterDriverTest, BaseOperationsAnswerNeutrally) {
    struct Bare : PlotterDriver {
    } d;
    EXPECT_EQ(d.owner, nullptr);
    EXPECT_FLOAT_EQ(d.stepSize, 0.025f);
    EXPECT_EQ(d.maxX, 6000);
    EXPECT_EQ(d.maxY, 5600);
    EXPECT_EQ(d.pageSize, 4000);
    EXPECT_EQ(d.numberOfPens, 8);
    EXPECT_EQ(d.plotSpeed, 20);
    EXPECT_EQ(d.cutSpeed, 20);
    EXPECT_EQ(d.headPosDelay, 0);
    EXPECT_STREQ(d.jobName, "");

    EXPECT_EQ(d.Setup(nullptr), 0);
    EXPECT_EQ(d.Start(1), 0);
    EXPECT_EQ(d.ReadSheetSize(), 0);
    EXPECT_EQ(d.ReadHeadPos(), 0);
    EXPECT_EQ(d.GetOrientation(), 1);
    EXPECT_STREQ(d.GetDeviceName(), "");
    EXPECT_EQ(d.CanAutoCalibrate(), 0);
    LONG r[6] = {};
    EXPECT_EQ(d.AutoCalibrate(1, 2, 3, 4, 5, 6, r[0], r[1], r[2], r[3], r[4], r[5]), 0);
    char buffer[4];
    // With no port, a read reports -1, while a write reports 0.
    EXPECT_EQ(d.ReadWithTimeout(buffer, 4, 10, nullptr), -1);
    EXPECT_EQ(d.WriteWithTimeout(10, "x", 1), 0);

    // The head position is stored as given, and DeviceToDriver leaves the coordinates unchanged.
    LONG x = 12, y = -34;
    d.SetHeadPos(x, y);
    LONG gx = 0, gy = 0;
    d.GetHeadPos(gx, gy);
    EXPECT_EQ(gx, 12);
    EXPECT_EQ(gy, -34);
    d.DeviceToDriver(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -34);
}

} // namespace
