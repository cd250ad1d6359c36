/*
 * Loads the type manager module once per test and checks it from outside through the Win32 loader:
 * the stubbed entry points answer -1, ATMIsUp answers 1 or 0, and ATMEnumFonts hands over Type 1
 * faces in enumeration order until the callback answers 0. The fixture frees the module in
 * TearDown, so every test starts from a fresh load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/PlatformTest.h"
#include "testing/ScopedTypeManager.h"
#include "win32/FontTesting.h"
#include "win32/gdifont.h"
#include "win32/module.h"

namespace {

using EnumProc = int (*)(const LOGFONTA*, const char*, LPARAM);
using EnumFonts = int (*)(int, EnumProc, LPARAM);
using NoArguments = int (*)();

// Each of these is called with no arguments and must answer -1; a name missing from the module
// fails the test with that name.
const char* const Unsupported[] = {
    "ATMAddFont",       "ATMBBoxBaseXYShowText", "ATMBeginFontChange", "ATMForceFontChange",
    "ATMEndFontChange", "ATMEnumMMFonts",        "ATMFontAvailable",   "ATMFontSelected",
    "ATMGetBuildStr",   "ATMGetFontBBox",        "ATMGetFontPaths",    "ATMGetMenuName",
    "ATMGetOutline",    "ATMGetPostScriptName",  "ATMGetVersion",      "ATMMakePFM",
    "ATMMakePSS",       "ATMRemoveFont",         "ATMSelectObject",    "ATMSetFlags",
    "ATMXYShowText"};

// Both files must exist, or the enumeration test is skipped rather than failed.
const std::string RegularT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
const std::string BoldT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1";

class TypeManagerTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module_ = LoadLibraryA("sdatm.dll");
        // The handle must exceed 32 for the load to count; otherwise the loader's error text is
        // printed.
        ASSERT_GT(reinterpret_cast<UINT_PTR>(module_), 32u) << SdLastLoadError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
        SdUseSystemFonts();
        PlatformTest::TearDown();
    }
    // Null when the module exports no such name; the cast goes through void* to turn the procedure
    // address into any function type.
    template <class F> F Entry(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_ = nullptr;
};

struct Seen {
    std::vector<std::string> names;
    std::vector<LOGFONTA> fonts;
    // The collector answers 0 once this many names are held; the default is large enough that no
    // test reaches it.
    std::size_t stopAfter = 1000;
};

int Collect(const LOGFONTA* lf, const char* name, LPARAM context) {
    auto* seen = reinterpret_cast<Seen*>(context);
    seen->names.push_back(name);
    seen->fonts.push_back(*lf);
    // Worked example: with stopAfter 1, the first call stores one name, then 1 < 1 is false, so it
    // answers 0 and the enumeration ends.
    return seen->names.size() < seen->stopAfter ? 1 : 0;
}

TEST_F(TypeManagerTest, AnswersUpAndFailsWhatItDoesNotDo) {
    auto isUp = Entry<NoArguments>("ATMIsUp");
    ASSERT_NE(nullptr, isUp);
    EXPECT_EQ(1, isUp());
    for (const char* name : Unsupported) {
        auto entry = Entry<NoArguments>(name);
        ASSERT_NE(nullptr, entry) << name;
        EXPECT_EQ(-1, entry()) << name;
    }
    {
        ScopedTypeManager down(ScopedTypeManager::NotRunning);
        EXPECT_EQ(0, isUp());
    }
    {
        ScopedTypeManager noEnum(ScopedTypeManager::WithoutEnumFonts);
        // Outside this scope the entry must be found again.
        EXPECT_EQ(nullptr, Entry<EnumFonts>("ATMEnumFonts"));
    }
    EXPECT_NE(nullptr, Entry<EnumFonts>("ATMEnumFonts"));
}

TEST_F(TypeManagerTest, EnumeratesType1FacesByPostScriptNameUntilTold) {
    if (!std::filesystem::exists(RegularT1) || !std::filesystem::exists(BoldT1))
        GTEST_SKIP() << "no Type 1 faces: fonts-urw-base35 is not installed";
    // Bold is given before Regular, and a TrueType file is added that must never reach the
    // callback.
    SdUseFontFiles({BoldT1, RegularT1, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    auto enumFonts = Entry<EnumFonts>("ATMEnumFonts");
    ASSERT_NE(nullptr, enumFonts);

    Seen all;
    // The counter is read first, because the module adds one on every call, even a rejected one.
    const long calls = ScopedTypeManager::EnumFontsCalls();
    EXPECT_EQ(0, enumFonts(4, Collect, reinterpret_cast<LPARAM>(&all)));
    EXPECT_EQ(calls + 1, ScopedTypeManager::EnumFontsCalls());
    // Regular comes first despite the file order, because faces sort by weight (400 before 700).
    ASSERT_EQ((std::vector<std::string>{"NimbusSans-Regular", "NimbusSans-Bold"}), all.names);
    EXPECT_STREQ("Nimbus Sans", all.fonts[0].lfFaceName);
    EXPECT_EQ(FW_NORMAL, all.fonts[0].lfWeight);
    EXPECT_EQ(FW_BOLD, all.fonts[1].lfWeight);
    EXPECT_EQ(OUT_PS_ONLY_PRECIS, all.fonts[1].lfOutPrecision);

    Seen first;
    first.stopAfter = 1;
    EXPECT_EQ(0, enumFonts(4, Collect, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(1u, first.names.size());

    Seen none;
    // Mode 3 is not the LOGFONT mode, and a null callback is rejected; neither may reach the
    // collector.
    EXPECT_LT(enumFonts(3, Collect, reinterpret_cast<LPARAM>(&none)), 0);
    EXPECT_LT(enumFonts(4, nullptr, 0), 0);
    EXPECT_TRUE(none.names.empty());
}

} // namespace
