#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FreeTypeOutlines.h"
#include "TextTestSupport.h"
#include "testing/ScopedTypeManager.h"
#include "text/ATMBinding.h"
#include "text/ATMFont.h"
#include "win32/FontTesting.h"

namespace {

namespace fs = std::filesystem;

const char* const Urw = "/usr/share/fonts/type1/urw-base35/";
const std::string RegularT1 = std::string(Urw) + "NimbusSans-Regular.t1";
const std::string ItalicT1 = std::string(Urw) + "NimbusSans-Italic.t1";
const std::string RegularOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// A copy of a Type 1 face with some of its clear-text header changed.
bool WriteEdited(const std::string& from, const std::filesystem::path& to,
                 const std::vector<std::pair<std::string, std::string>>& edits) {
    std::ifstream in(from, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string t1 = text.str();
    for (const auto& [was, now] : edits) {
        const auto at = t1.find(was);
        if (at == std::string::npos) return false;
        t1.replace(at, was.size(), now);
    }
    std::ofstream(to, std::ios::binary) << t1;
    return true;
}

class ATMFontTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        if (!fs::exists(RegularT1) || !fs::exists(ItalicT1) || !fs::exists(RegularOtf))
            GTEST_SKIP() << "no Type 1 faces: fonts-urw-base35 is not installed";
        ATMShutdown();
    }
    void TearDown() override {
        ATMShutdown();
        SdUseSystemFonts();
        TextTest::TearDown();
    }
    std::unique_ptr<GeneralFont> Create(const char* name) {
        return std::unique_ptr<GeneralFont>(CreateFontByName(name, Folders()));
    }
};

// The largest distance between the points of two outlines of the same build, member by
// member; infinite when contours or members do not pair up.
double Deviation(const Path& expected, const Path& read) {
    const double apart = std::numeric_limits<double>::infinity();
    if (expected.subPaths.Filled() != read.subPaths.Filled()) return apart;
    double most = 0;
    for (std::uint16_t s = 0; s < expected.subPaths.Filled(); ++s) {
        const SubPath& a = expected.subPaths[s];
        const SubPath& b = read.subPaths[s];
        if (a.members.Filled() > b.members.Filled()) return apart;
        for (std::uint16_t m = 0; m < a.members.Filled(); ++m)
            most = std::max({most, double(std::fabs(a.members[m].end.x - b.members[m].end.x)),
                             double(std::fabs(a.members[m].end.y - b.members[m].end.y))});
    }
    return most;
}

TEST_F(ATMFontTest, TypeManagerFontsAreFoundByPostScriptNameAndDrawTheType1Face) {
    // The OpenType twin first: the installed-face list keeps it, the type manager the other.
    SdUseFontFiles({RegularOtf, RegularT1});
    ATMStartup();
    ASSERT_TRUE(ATMIsRunning());
    EXPECT_EQ(0, FindATMFont("NimbusSans-Regular"));
    EXPECT_EQ(-1, FindATMFont("nimbussans-regular"));
    EXPECT_EQ(-1, FindATMFont("NimbusSans-Regula"));
    EXPECT_EQ(-1, FindATMFont("Nimbus Sans"));
    EXPECT_EQ(-1, FindATMFont(std::string(1000, 'N').c_str()));
    EXPECT_EQ(ATM_NO_CALLBACK, CallATMEnumFonts(4, nullptr, 0));

    auto font = Create("NimbusSans-Regular");
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, dynamic_cast<ATMFont*>(font.get()));
    FreeTypeOutlines type1(RegularT1.c_str()), openType(RegularOtf.c_str());
    ASSERT_TRUE(type1.ok() && openType.ok());
    // The drawing layer gives whole units of a 2048-unit cell (about 9e-4 em here): a point
    // is off by less than one, and M's top, which sets the scale, by less than one too, so
    // by less than 1 + |coordinate| units, and glyphs stay inside 1.2 em.
    const double unit = font->glyphMatrix.m11;
    const double bound = 2.2 * unit;
    ASSERT_GT(unit, 0);
    ASSERT_LT(unit, 1e-3);
    for (char c : std::string("AMgQ&8")) {
        SCOPED_TRACE(c);
        Path read;
        ASSERT_EQ(1, font->GetCharPath(std::uint8_t(c), read));
        read.Transform(font->glyphMatrix);
        EXPECT_LE(Deviation(type1.Outline(std::uint8_t(c)), read), bound);
    }
    // The family name still names the installed face, not the type manager's.
    auto twin = Create("Nimbus Sans");
    ASSERT_NE(nullptr, twin);
    EXPECT_EQ(nullptr, dynamic_cast<ATMFont*>(twin.get()));
}

// The installed twins draw alike, so the Type 1 face here is the bold one under the regular
// face's names: the type manager's font must draw bold, the installed face regular.
TEST_F(ATMFontTest, TheType1FaceIsDrawnNotItsOpenTypeTwin) {
    const fs::path disguised = DataFolder() / "disguised.t1";
    ASSERT_TRUE(WriteEdited(std::string(Urw) + "NimbusSans-Bold.t1", disguised,
                            {{"(Nimbus Sans Bold)", "(Nimbus Sans)"},
                             {"/Weight (Bold)", "/Weight (Regular)"},
                             {"/FontName /NimbusSans-Bold", "/FontName /NimbusSans-Regular"}}));
    SdUseFontFiles({RegularOtf, disguised.string()});
    ATMStartup();
    LOGFONTA lf{};
    ASSERT_TRUE(FindATMLogFont("NimbusSans-Regular", lf));
    ASSERT_EQ(FW_NORMAL, lf.lfWeight);
    ASSERT_STREQ("Nimbus Sans", lf.lfFaceName);

    auto font = Create("NimbusSans-Regular");
    auto twin = Create("Nimbus Sans");
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, twin);
    FreeTypeOutlines bold(disguised.string().c_str()), regular(RegularOtf.c_str());
    const double bound = 2.2 * font->glyphMatrix.m11; // as above
    for (char c : std::string("AMo")) {
        SCOPED_TRACE(c);
        Path read, twinRead;
        ASSERT_EQ(1, font->GetCharPath(std::uint8_t(c), read));
        ASSERT_EQ(1, twin->GetCharPath(std::uint8_t(c), twinRead));
        read.Transform(font->glyphMatrix);
        twinRead.Transform(twin->glyphMatrix);
        EXPECT_LE(Deviation(bold.Outline(std::uint8_t(c)), read), bound);
        EXPECT_GT(Deviation(regular.Outline(std::uint8_t(c)), read), 0.01);
        EXPECT_LE(Deviation(regular.Outline(std::uint8_t(c)), twinRead), bound);
    }
}

TEST_F(ATMFontTest, NotRunningFailsWithoutCallingTheModule) {
    SdUseFontFiles({RegularOtf, RegularT1});
    ScopedTypeManager down(ScopedTypeManager::NotRunning);
    const long calls = ScopedTypeManager::EnumFontsCalls();
    ATMStartup();
    EXPECT_FALSE(ATMIsRunning());
    EXPECT_EQ(-1, FindATMFont("NimbusSans-Regular"));
    EXPECT_EQ(ATM_NOT_RUNNING, CallATMEnumFonts(
                                   4, [](const LOGFONTA*, const char*, LPARAM) { return 1; }, 0));
    EXPECT_EQ(nullptr, Create("NimbusSans-Regular"));
    auto installed = Create("Nimbus Sans");
    ASSERT_NE(nullptr, installed);
    EXPECT_EQ(nullptr, dynamic_cast<ATMFont*>(installed.get()));
    EXPECT_EQ(calls, ScopedTypeManager::EnumFontsCalls());
}

TEST_F(ATMFontTest, AModuleWithoutEnumFontsAnswersMinusFive) {
    SdUseFontFiles({RegularT1});
    ScopedTypeManager noEnum(ScopedTypeManager::WithoutEnumFonts);
    ATMStartup();
    EXPECT_TRUE(ATMIsRunning());
    EXPECT_EQ(ATM_ENUM_NOT_BOUND,
              CallATMEnumFonts(
                  4, [](const LOGFONTA*, const char*, LPARAM) { return 1; }, 0));
    EXPECT_EQ(-1, FindATMFont("NimbusSans-Regular"));
    EXPECT_EQ(nullptr, Create("NimbusSans-Regular"));
}

TEST_F(ATMFontTest, TwoFacesOfOneNameGiveTheFirstLogFont) {
    // The italic face renamed: enumerated after the upright one of the same name.
    const fs::path renamed = DataFolder() / "renamed.t1";
    ASSERT_TRUE(WriteEdited(ItalicT1, renamed,
                            {{"/FontName /NimbusSans-Italic", "/FontName /NimbusSans-Regular"}}));
    SdUseFontFiles({renamed.string(), RegularT1});
    ATMStartup();

    int seen = 0;
    CallATMEnumFonts(
        4,
        [](const LOGFONTA*, const char* name, LPARAM context) {
            if (std::string(name) == "NimbusSans-Regular") ++*reinterpret_cast<int*>(context);
            return 1;
        },
        reinterpret_cast<LPARAM>(&seen));
    ASSERT_EQ(2, seen);
    LOGFONTA lf{};
    ASSERT_TRUE(FindATMLogFont("NimbusSans-Regular", lf));
    EXPECT_EQ(0, lf.lfItalic);
    EXPECT_EQ(OUT_PS_ONLY_PRECIS, lf.lfOutPrecision);
    // The callback's 0 stops the enumeration at once.
    int calls = 0;
    CallATMEnumFonts(
        4,
        [](const LOGFONTA*, const char*, LPARAM context) {
            ++*reinterpret_cast<int*>(context);
            return 0;
        },
        reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(1, calls);
}

} // namespace
