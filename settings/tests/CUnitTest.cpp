/*
 * Tests unit conversion and naming with and without a loaded table, resetting of the current unit
 * on load, files that are damaged, rounding helpers, and how many reads and lookups a table load
 * costs. The unit table and AppUnit are process-wide, so each fixture test writes its own
 * Units.cfg into the test data folder and loads it. TearDown then loads an empty file, which
 * empties the table again.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

#include "settings/CUnit.h"
#include "settings/NumberFields.h"
#include "testing/PlatformTest.h"
#include "win32/ProfileTesting.h"

namespace {

class CUnitTest : public PlatformTest {
protected:
    // Empty text empties the table, and the unit is set back to mm, so the next test starts on the
    // built-ins.
    void TearDown() override {
        Load("");
        AppUnit.unit = CUnit::MM;
        PlatformTest::TearDown();
    }

    void Load(const std::string& text) {
        std::string path = (DataFolder() / "Units.cfg").string();
        std::ofstream(path) << text;
        LoadUnitTable(path.c_str());
    }
};

TEST_F(CUnitTest, BuiltInUnits) {
    // In these cases a default CUnit's pixels and custom units convert 1 mm to 150/25.4 units.
    CUnit u;
    struct Case {
        int unit;
        float mm;
        double expected;
    } cases[] = {
        {CUnit::MM, 7.5f, 7.5},        {CUnit::CM, 25.0f, 2.5},
        {CUnit::INCH, 25.4f, 1.0},     {CUnit::PIXELS, 1.0f, 150 / 25.4},
        {CUnit::CUSTOM, 25.4f, 150.0}, {7, 3.0f, 3.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(u.FromMM(c.mm, c.unit), c.expected, 1e-4) << c.unit;
        // Each case converts back again and must return to the starting millimetres.
        EXPECT_NEAR(u.ToMM(float(c.expected), c.unit), c.mm, 1e-4) << c.unit;
    }
    EXPECT_STREQ(u.GetName(CUnit::INCH), "inch");
    EXPECT_STREQ(u.GetName(CUnit::CUSTOM), "unit");
    EXPECT_STREQ(u.GetName(7), "");
    EXPECT_STREQ(u.GetNameByFactor(25.4f), "inch");
    // This is 25.4 / 150 as a float, the pixel factor.
    EXPECT_STREQ(u.GetNameByFactor(0.16933334f), "pixels");
    EXPECT_STREQ(u.GetNameByFactor(2.0f), "");
    // A factor off by float rounding names the unit; one further off names none.
    EXPECT_STREQ(u.GetNameByFactor(25.4f * (1 + 4e-7f)), "inch");
    EXPECT_STREQ(u.GetNameByFactor(25.4f * (1 + 4e-6f)), "");
    // No built-in factor is zero, and zero matches only itself.
    EXPECT_STREQ(u.GetNameByFactor(0.0f), "");
    u.unit = CUnit::CM;
    EXPECT_DOUBLE_EQ(u.FromMM(10.0f), 1.0);
    EXPECT_STREQ(u.GetName(), "cm");
}

TEST_F(CUnitTest, TableReplacesBuiltInsAndSkipsEmptyEntries) {
    // Unit 2's zero factor is skipped, so yard moves up to table index 1.
    Load("[Units]\nNumberOfUnits=3\nName1=foot\nUnit1PerMM=304.8\n"
         "Name2=broken\nUnit2PerMM=0\nName3=yard\nUnit3PerMM=914.4\n");
    ASSERT_EQ(GetUnitTableCount(), 2);
    EXPECT_STREQ(AppUnit.GetName(0), "foot");
    EXPECT_STREQ(AppUnit.GetName(1), "yard");
    EXPECT_NEAR(AppUnit.FromMM(914.4f, 1), 1.0, 1e-6);
    EXPECT_NEAR(AppUnit.ToMM(2.0f, 0), 609.6, 1e-4);
    EXPECT_STREQ(AppUnit.GetNameByFactor(914.4f), "yard");
    EXPECT_STREQ(AppUnit.GetNameByFactor(25.4f), ""); // built-ins are out of force
    // Past the table: unknown, never read beyond it.
    EXPECT_DOUBLE_EQ(AppUnit.FromMM(5.0f, 2), 5.0);
    EXPECT_DOUBLE_EQ(AppUnit.ToMM(5.0f, 400), 5.0);
    EXPECT_STREQ(AppUnit.GetName(2), "");
}

TEST_F(CUnitTest, LoadingResetsACurrentUnitPastTheNewTable) {
    // With a one-unit table, any current index of 1 or more is reset to 0.
    AppUnit.unit = CUnit::CUSTOM;
    Load("[Units]\nNumberOfUnits=1\nName1=foot\nUnit1PerMM=304.8\n");
    EXPECT_EQ(AppUnit.unit, 0u);
    EXPECT_NEAR(MmToCurrentUnit(304.8f), 1.0, 1e-6);
    EXPECT_NEAR(CurrentUnitToMm(2.0f), 609.6, 1e-4);

    // A current unit inside the table stays.
    Load("[Units]\nNumberOfUnits=2\nName1=a\nUnit1PerMM=1\nName2=b\nUnit2PerMM=2\n");
    AppUnit.unit = 1;
    Load("[Units]\nNumberOfUnits=2\nName1=c\nUnit1PerMM=3\nName2=d\nUnit2PerMM=4\n");
    EXPECT_EQ(AppUnit.unit, 1u);
}

TEST_F(CUnitTest, DamagedFilesGiveATableOrNone) {
    // A count that does not read as a number loads nothing, even though Name1 is present.
    Load("[Units]\nNumberOfUnits=junk\nName1=a\nUnit1PerMM=1\n");
    EXPECT_EQ(GetUnitTableCount(), 0);
    Load("[Units]\nNumberOfUnits=2\nName1=" + std::string(300, 'x') +
         "\nUnit1PerMM=2\nName2=nan\nUnit2PerMM=nan\n");
    ASSERT_EQ(GetUnitTableCount(), 1);
    EXPECT_EQ(std::string(AppUnit.GetName(0)).size(), 79u);
    // A count of 99999 is clamped, and no names are given, so the table stays empty.
    Load("\x01\x02garbage without sections\n[Units]\nNumberOfUnits=99999\n");
    EXPECT_EQ(GetUnitTableCount(), 0);
}

TEST(CUnitRounding, ThousandthsAndSteps) {
    // 0.1 stored as 0.099999994 still compares equal to the limit 0.1.
    EXPECT_EQ(RoundToThousandths(0.099999994f), RoundToThousandths(0.1f));
    EXPECT_FLOAT_EQ(RoundToThousandths(12.3456f), 12.346f);
    EXPECT_FLOAT_EQ(RoundToThousandths(-1.0004f), -1.0f);
    // Halves go up in both signs: 2.5 becomes 3 and -2.5 becomes -2.
    EXPECT_DOUBLE_EQ(RoundToStep(2.5, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(RoundToStep(-2.5, 1.0), -2.0);
    EXPECT_NEAR(RoundToStep(1.23456789, 0.000001), 1.234568, 1e-12);
}

} // namespace

namespace {

class UnitTableCostTest : public CUnitTest {
protected:
    // The table loaded from text: how many file reads and key lookups it took.
    std::pair<long long, std::size_t> Cost(const std::string& text) {
        const std::string path = (DataFolder() / "Units.cfg").string();
        // Binary mode writes the text byte for byte, so CRLF line ends reach the loader as
        // written.
        std::ofstream(path, std::ios::binary) << text;
        const long long before = SdProfileFileReads();
        SdStartProfileLog();
        LoadUnitTable(path.c_str());
        // The profile layer counts reads of the file, and the lookups logged between start and
        // stop give the second count.
        return {SdProfileFileReads() - before, SdStopProfileLog().size()};
    }
};

} // namespace

// A table is read from its file once, however many units it has, and a declared count costs
// no more lookups than the file names units: 54 bytes that declare 65,534 units hold one.
TEST_F(UnitTableCostTest, ReadOnceAndBoundedByTheNamedUnits) {
    std::ifstream in(SD_TEST_DATA_DIR "/r4-units-cfg-count-65534.cfg", std::ios::binary);
    const std::string declared((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    ASSERT_EQ(declared.size(), 54u);
    auto [reads, lookups] = Cost(declared);
    EXPECT_EQ(reads, 1);
    EXPECT_LE(lookups, 8u);
    ASSERT_EQ(GetUnitTableCount(), 1);
    EXPECT_STREQ(CUnit().GetName(0), "mm");

    // 2000 units with CRLF line ends. Each unit needs two lookups, a name and a factor, and 8
    // lookups are allowed for the rest.
    std::string table = "[Units]\r\nNumberOfUnits=2000\r\n";
    for (int i = 1; i <= 2000; ++i)
        table += "Name" + std::to_string(i) + "=u" + std::to_string(i) + "\r\nUnit" +
                 std::to_string(i) + "PerMM=" + std::to_string(i) + "\r\n";
    std::tie(reads, lookups) = Cost(table);
    EXPECT_EQ(reads, 1);
    EXPECT_LE(lookups, 2u * 2000 + 8);
    ASSERT_EQ(GetUnitTableCount(), 2000);
    EXPECT_STREQ(CUnit().GetName(1999), "u2000");
}
