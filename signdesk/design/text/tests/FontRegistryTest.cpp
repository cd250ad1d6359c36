#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "TextTestSupport.h"
#include "mfc/CControls.h"
#include "mfc/CRect.h"
#include "text/FontCombo.h"
#include "text/JpFont.h"
#include "text/TarvelFont.h"
#include "text/WftFormat.h"

namespace {

class FontRegistryTest : public TextTest {
protected:
    // A native font and a double-byte family (its first member, named at offset 112) in the
    // test's font folder.
    void WriteFixtureFonts() {
        WftFontImage native("Folder Native");
        native.SetProgram('M', {139, 248, 146, 13, 139, 4, 248, 136, 6, 248, 136, 7, 9, 14});
        WriteBytes(Fonts() / "native.wft", native.Bytes());
        std::vector<std::uint8_t> family(200, 0);
        const std::string name = "Folder Family";
        std::copy(name.begin(), name.end(), family.begin() + 112);
        WriteBytes(Fonts() / "fam1.isf", family);
    }
    FontFolders FoldersOf(FontRegistry& fonts) { return {FontDirectory, KerningDirectory, &fonts}; }
    static std::unique_ptr<GeneralFont> Make(const char* name, const FontFolders& folders) {
        return std::unique_ptr<GeneralFont>(CreateFontByName(name, folders));
    }
};

TEST_F(FontRegistryTest, TwoRegistriesKeepTheirOwnLists) {
    WriteFixtureFonts();
    FontRegistry filled, other;
    filled.Load(FontDirectory);
    EXPECT_EQ(1u, filled.Generation());
    EXPECT_EQ(0u, other.Generation());
    EXPECT_EQ(0, FindFontName(filled.NativeFontNames, "Folder Native"));
    EXPECT_EQ(0, FindFontName(filled.IsfFontNames, "Folder Family"));
    EXPECT_EQ((std::string(FontDirectory) + "\\fam1.isf"), std::string(filled.IsfFontPaths[0]));
    for (const CStringArray* list :
         {&other.NativeFontNames, &other.NativeFontPaths, &other.IsfFontNames, &other.IsfFontPaths,
          &other.TrueTypeFaceNames})
        EXPECT_EQ(0, list->GetSize());

    // A font is made from the registry handed with the folders, bound to that registry's file.
    auto native = Make("Folder Native", FoldersOf(filled));
    ASSERT_NE(nullptr, native);
    ASSERT_TRUE(native->IsKindOf(RUNTIME_CLASS(TarvelFont)));
    EXPECT_EQ(1, native->Load());
    auto family = Make("Folder Family", FoldersOf(filled));
    ASSERT_NE(nullptr, family);
    ASSERT_NE(nullptr, dynamic_cast<JpFont*>(family.get()));
    EXPECT_STREQ(filled.IsfFontPaths[0], static_cast<JpFont*>(family.get())->familyPath);
    for (FontFolders folders : {FoldersOf(other), FontFolders{FontDirectory, KerningDirectory}}) {
        EXPECT_EQ(nullptr, Make("Folder Native", folders));
        EXPECT_EQ(nullptr, Make("Folder Family", folders));
    }

    // Reading the lists again, or emptying them, leaves the other registry as it was.
    other.Load((DataFolder() / "no such folder").string().c_str());
    EXPECT_EQ(0, other.NativeFontNames.GetSize());
    EXPECT_EQ(1, filled.NativeFontNames.GetSize());
    filled.Clear();
    EXPECT_EQ(0, filled.NativeFontNames.GetSize());
    EXPECT_EQ(1u, filled.Generation());
    EXPECT_EQ(1u, other.Generation());
}

#ifdef SIGNDESK_TEXT_TRUETYPE
// A name no font answers to has the face list read again: of the registry it was asked
// through, and no other.
TEST_F(FontRegistryTest, UnknownNameRelistsOnlyTheAskingRegistrysFaces) {
    FontRegistry asked, bystander;
    EXPECT_EQ(nullptr, Make("No Such Font Anywhere", FoldersOf(asked)));
    EXPECT_GT(asked.TrueTypeFaceNames.GetSize(), 0);
    EXPECT_EQ(0, bystander.TrueTypeFaceNames.GetSize());
}
#endif

TEST_F(FontRegistryTest, FontComboOffersTheGivenRegistrysFonts) {
    WriteFixtureFonts();
    FontRegistry filled, empty;
    EnumWftFonts(filled, FontDirectory);
    EnumIsfFonts(filled, FontDirectory);
    // Face lists already read are taken as they are, not read from the system again.
    filled.TrueTypeFaceNames.Add("Listed Face");
    empty.TrueTypeFaceNames.Add("Other Face");

    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr));
    const auto offered = [&](FontRegistry* fonts) {
        CComboBox combo;
        EXPECT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 200, 300), &parent, 7));
        FillFontCombo(&combo, fonts);
        std::set<std::string> names;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString name;
            combo.GetLBText(i, name);
            names.insert(std::string(name));
        }
        combo.DestroyWindow();
        return names;
    };
    EXPECT_EQ((std::set<std::string>{"Listed Face", "Folder Native", "Folder Family"}),
              offered(&filled));
    EXPECT_EQ((std::set<std::string>{"Other Face"}), offered(&empty));
    // Without a registry: the installed faces alone, read for the call.
    const std::set<std::string> faces = offered(nullptr);
    EXPECT_EQ(0u, faces.count("Folder Native"));
    EXPECT_EQ(0u, faces.count("Listed Face"));
    parent.DestroyWindow();
}

} // namespace
