/*
 * Checks that FormatShortestFloat gives the shortest text that reads back as the same float, that
 * formatting and ParseFloatText use '.' under a comma locale, and that ParseStrictProfileNumber
 * accepts only a whole finite decimal number.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "settings/NumberFields.h"
#include "settings/NumericText.h"

namespace {

// The shortest text that reads back the same float: untouched fields must not change value.
TEST(FormatShortestFloat, ReadsBackTheSameFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},           {0.025f, "0.025"},       {20.0f, "20"},
        {123456.7f, "123456.7"}, {1234.567f, "1234.567"}, {1e6f, "1e+06"},
        {0.0001f, "0.0001"},     {-3.5f, "-3.5"},         {16777216.0f, "16777216"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatShortestFloat(c.value), c.text);
        // The text must read back as the same float, not only a close one.
        EXPECT_EQ(float(ParseProfileDouble(FormatShortestFloat(c.value).c_str())), c.value);
    }
}

TEST(FormatShortestFloat, PointWhateverTheLocale) {
    // The whole process locale changes here, so it is saved first and restored at the end. Only
    // EXPECTs come in between, so the restore is always reached.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* comma = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!comma) GTEST_LOG_(INFO) << "no comma locale installed; checked under the C locale only";
    EXPECT_EQ(FormatShortestFloat(0.5f), "0.5");
    float value = 0;
    // A comma is not read as a decimal point, even under the German locale.
    EXPECT_FALSE(ParseFloatText("0,5", value));
    EXPECT_TRUE(ParseFloatText("0.5", value));
    EXPECT_EQ(value, 0.5f);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace

// Settings a user edits are read strictly: the whole value a finite number, or nothing.
TEST(ParseStrictProfileNumber, TheWholeValueMustBeAFiniteNumber) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},     {"-5", true, -5},    {" 10.5\t", true, 10.5}, {"1e3", true, 1000},
        {".5", true, 0.5},  {"5.", true, 5},     {"+2E-1", true, 0.2},    {"1e40", true, 1e40},
        {"", false, 0},     {"  ", false, 0},    {"abc", false, 0},       {"1.5x", false, 0},
        {"1 2", false, 0},  {"inf", false, 0},   {"-infinity", false, 0}, {"nan", false, 0},
        {"0x10", false, 0}, {"1e400", false, 0}, {"1e", false, 0},        {".", false, 0},
        {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        // v starts at -99 so that a failed parse can be shown to leave it untouched.
        double v = -99;
        EXPECT_EQ(ParseStrictProfileNumber(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    }
}
