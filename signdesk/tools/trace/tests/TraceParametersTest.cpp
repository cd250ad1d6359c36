// The text form of the tracing parameters and the preset lists the settings dialog keeps:
// formatting, partial and refused texts, saving and deleting presets, and the dialog worked
// as a user would.
#include <gtest/gtest.h>

#include <string>

#include <mfc/CStringArray.h>
#include <mfc/CWinApp.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <win32/DialogTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

#include "trace/CTraceSettingsDlg.h"
#include "trace/TraceParameters.h"

namespace {

// Format's result is copied into a std::string so that EXPECT_EQ compares the text and not
// pointers. Each test checks the whole formatted text, which covers all thirteen fields at once.
std::string Text(const TraceParameters& p) {
    return std::string(LPCSTR(p.Format()));
}

TEST(TraceParameters, DefaultsFormatToThirteenCommaEndedFields) {
    // Every field, the last one included, is followed by a comma. These default values are the
    // ones the later cases expect wherever a text leaves a field out.
    EXPECT_EQ("3,3,10,0.5,5,5,1,1,1,1,1,0,1,", Text(TraceParameters{}));
}

TEST(TraceParameters, ParsingTakesFieldsWhileEachEndsWithAComma) {
    struct Case {
        const char* text;
        const char* want;
    };
    // Each case parses into a new default object, so want shows the default for every field the
    // text does not reach. For example, in "7,9" the 7 is taken, but the 9 has no comma, so
    // minimum size keeps 3.
    const Case cases[] = {
        // Three fields: step length, minimum size, bump width; the rest keep their values.
        {"4,2,8,", "4,2,8,0.5,5,5,1,1,1,1,1,0,1,"},
        // The last switch without its comma stays as it was.
        {"2,3,10,0.25,4,6,0,0,0,0,0,1,0", "2,3,10,0.25,4,6,0,0,0,0,0,1,1,"},
        // A field without a comma ends the text, even with fields after it.
        {"7,9", "7,3,10,0.5,5,5,1,1,1,1,1,0,1,"},
        {"", "3,3,10,0.5,5,5,1,1,1,1,1,0,1,"},
        // Numbers are read from the start of each field.
        {"5x,1.9,12abc,1.5e0,", "5,1,12,1.5,5,5,1,1,1,1,1,0,1,"},
        {"1,4,0,0,5,5,0,0,0,0,0,0,0,", "1,4,0,0,5,5,0,0,0,0,0,0,0,"},
    };
    for (const Case& c : cases) {
        TraceParameters p;
        p.Parse(c.text);
        // Streaming the input text names the failing case.
        EXPECT_EQ(c.want, Text(p)) << c.text;
    }
}

TEST(TraceParameters, ATextOverNinetyFiveCharactersChangesNothing) {
    std::string text = "4,2,8,";
    TraceParameters p;
    p.Parse(text.c_str());
    const std::string before = Text(p);
    std::string longText = "1,1,1,";
    // The text "1,1,1," is 6 characters, and the spaces bring it to MaxTextLength + 1. The assert
    // fixes that total at 96, so the limit is 95. The values from "4,2,8," must survive a parse of
    // this longer text.
    longText.append(size_t(TraceParameters::MaxTextLength) + 1 - longText.size(), ' ');
    ASSERT_EQ(96u, longText.size());
    p.Parse(longText.c_str());
    EXPECT_EQ(before, Text(p));
    // 95 characters are still read.
    longText.pop_back();
    // At exactly 95 characters the text is read, so step length becomes 1.
    p.Parse(longText.c_str());
    EXPECT_EQ(1u, p.stepLength);
}

TEST(TraceParameters, FindMatchesWholeEntriesOnly) {
    CStringArray list;
    list.Add("B2");
    list.Add("B");
    list.Add("b");
    // "B2" comes first and starts with "B", yet the match is index 1, so a prefix does not count.
    // The next line shows that the match is also case-sensitive.
    EXPECT_EQ(1, FindEntry(list, "B"));
    EXPECT_EQ(2, FindEntry(list, "b"));
    EXPECT_EQ(-1, FindEntry(list, "B2 "));
    // A null name finds nothing and gives -1, like a name that is not in the list.
    EXPECT_EQ(-1, FindEntry(list, nullptr));
}

// The dialog's preset operations on lists of the application's kind, without its window.
class PresetTable : public ::testing::Test {
protected:
    // Names and texts are parallel: texts[i] belongs to names[i]. The tests read these arrays
    // after calling the dialog, so the dialog changes the caller's lists.
    PresetTable() {
        names.Add("Logo");
        texts.Add("2,3,10,0.5,5,5,1,1,1,1,1,0,1,");
        names.Add("Text");
        texts.Add("1,3,1,0.2,5,5,1,1,1,1,1,0,1,");
    }
    CStringArray names, texts, deleted;
};

TEST_F(PresetTable, SavingAnExistingNameReplacesItsText) {
    CTraceSettingsDlg dlg(names, texts, deleted);
    dlg.presetName = "Text";
    dlg.params.Parse("4,2,8,");
    // An existing name has its text replaced at the same index. The count stays 2, and the other
    // preset is untouched.
    dlg.SavePreset();
    ASSERT_EQ(2, names.GetSize());
    ASSERT_EQ(2, texts.GetSize());
    EXPECT_STREQ("4,2,8,0.5,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[1]));
    EXPECT_STREQ("2,3,10,0.5,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[0]));
}

TEST_F(PresetTable, ANewNameIsAppendedAndAnEmptyOneSavesNothing) {
    CTraceSettingsDlg dlg(names, texts, deleted);
    dlg.presetName = "";
    // An empty name adds nothing to either list.
    dlg.SavePreset();
    EXPECT_EQ(2, names.GetSize());
    // "Te" is a prefix of "Text" but still counts as a new name. It is appended with the current
    // parameters, which are the defaults here.
    dlg.presetName = "Te";
    dlg.SavePreset();
    ASSERT_EQ(3, names.GetSize());
    EXPECT_STREQ("Te", LPCSTR(names[2]));
    EXPECT_STREQ("3,3,10,0.5,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[2]));
}

TEST_F(PresetTable, DeletingNotesTheNameOnceAndSavingItAgainClearsIt) {
    CTraceSettingsDlg dlg(names, texts, deleted);
    dlg.presetName = "Logo";
    // Deleting removes the name and its text at the same index, clears presetName and records the
    // name in deleted.
    dlg.DeletePreset();
    EXPECT_TRUE(dlg.presetName.IsEmpty());
    ASSERT_EQ(1, names.GetSize());
    EXPECT_STREQ("Text", LPCSTR(names[0]));
    EXPECT_STREQ("1,3,1,0.2,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[0]));
    ASSERT_EQ(1, deleted.GetSize());
    EXPECT_STREQ("Logo", LPCSTR(deleted[0]));
    // A name that is no preset deletes nothing.
    dlg.presetName = "Logo";
    // The name is already gone, so deleted is not extended a second time.
    dlg.DeletePreset();
    EXPECT_EQ(1, deleted.GetSize());
    EXPECT_EQ(1, names.GetSize());

    dlg.presetName = "Logo";
    // Saving a name that was deleted takes it out of deleted again.
    dlg.SavePreset();
    EXPECT_EQ(0, deleted.GetSize());
    EXPECT_EQ(2, names.GetSize());
}

class SettingsApp : public CWinApp {
public:
    SettingsApp() : CWinApp("Trace Settings Test") {}
};

class TraceSettingsDialog : public PlatformTest {
protected:
    // The resource module is loaded and made the resource handle so that DoModal can find the
    // dialog template. The previous handle is kept for TearDown.
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<SettingsApp>();
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
        names.Add("Logo");
        texts.Add("2,3,10,0.5,5,5,1,1,1,1,1,0,1,");
        names.Add("Exact");
        texts.Add("0,0,0,0,5,5,0,0,0,0,0,0,0,");
    }
    void TearDown() override {
        // Scripts are cleared first so that none carries into the next test. The resource handle
        // is restored before the module is freed, so it never points at an unloaded module.
        SdClearDialogScripts();
        AfxSetResourceHandle(previous);
        if (resources != nullptr) ::FreeLibrary(resources);
        app.reset();
        PlatformTest::TearDown();
    }
    std::unique_ptr<SettingsApp> app;
    HMODULE resources = nullptr;
    HINSTANCE previous = nullptr;
    CStringArray names, texts, deleted;
};

TEST_F(TraceSettingsDialog, OpensOnThePresetOfTheCurrentTextAndEnablesByTheSwitches) {
    using namespace TraceSettingsIds;
    // checked proves that the script actually ran inside DoModal.
    bool checked = false;
    SdSetDialogScript(Dialog, [&](HWND dialog) {
        EXPECT_EQ("Exact", sdtest::TextOf(dialog, PresetName));
        // Snapping and connections are off: their angles are disabled.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, SnapAngle)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, ConnectionAngle)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, SavePreset)));
        sdtest::Click(dialog, SnapHorizontal);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, SnapAngle)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, ConnectionAngle)));
        sdtest::Click(dialog, ConnectionTypes);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, ConnectionAngle)));
        checked = true;
        sdtest::Click(dialog, IDCANCEL);
    });
    CTraceSettingsDlg dlg(names, texts, deleted);
    // The current parameters equal the "Exact" text, so the preset box opens on "Exact". In that
    // text the snapping and connection switches are 0.
    dlg.params.Parse("0,0,0,0,5,5,0,0,0,0,0,0,0,");
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(checked);
    // Cancel leaves the preset lists as they were.
    EXPECT_EQ(2, names.GetSize());
}

TEST_F(TraceSettingsDialog, APresetChosenLoadsItsParametersAndOkWithANewNameStoresIt) {
    using namespace TraceSettingsIds;
    SdSetDialogScript(Dialog, [&](HWND dialog) {
        // "4,2,8," matches no preset, so the name box is empty and Save is disabled.
        EXPECT_EQ("", sdtest::TextOf(dialog, PresetName));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, SavePreset)));
        // Choosing "Logo" loads its parameters, so step length shows 2. A bump width of 7 and the
        // new name "Mine" are then typed over them.
        EXPECT_TRUE(sdtest::Select(dialog, PresetName, "Logo"));
        EXPECT_EQ("Logo", sdtest::TextOf(dialog, PresetName));
        EXPECT_EQ("2", sdtest::TextOf(dialog, StepLength));
        sdtest::Type(dialog, BumpWidth, "7");
        sdtest::Type(dialog, PresetName, "Mine");
        EXPECT_EQ("Mine", sdtest::TextOf(dialog, PresetName));
        EXPECT_EQ("7", sdtest::TextOf(dialog, BumpWidth));
        sdtest::Click(dialog, IDOK);
    });
    CTraceSettingsDlg dlg(names, texts, deleted);
    dlg.params.Parse("4,2,8,");
    ASSERT_EQ(IDOK, dlg.DoModal());
    // OK keeps Logo's values with the bump width changed. It also appends them under "Mine",
    // because that name is new.
    EXPECT_EQ("2,3,7,0.5,5,5,1,1,1,1,1,0,1,", Text(dlg.params));
    ASSERT_EQ(3, names.GetSize());
    EXPECT_STREQ("Mine", LPCSTR(names[2]));
    EXPECT_STREQ("2,3,7,0.5,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[2]));
    // The preset chosen keeps its text.
    EXPECT_STREQ("2,3,10,0.5,5,5,1,1,1,1,1,0,1,", LPCSTR(texts[0]));
}

TEST_F(TraceSettingsDialog, AValueOutOfRangeKeepsTheDialogOpen) {
    using namespace TraceSettingsIds;
    SdSetDialogScript(Dialog, [&](HWND dialog) {
        // The tolerance of 3.5 is refused. The message box answer is queued before the click so
        // that the box does not wait for a user, and the dialog stays open.
        sdtest::Type(dialog, Tolerance, "3.5");
        SdPushMessageBoxAnswer(IDOK);
        sdtest::Click(dialog, IDOK);
        EXPECT_TRUE(::IsWindow(dialog));
        // A tolerance of 2 is accepted, so this OK closes the dialog and the value reaches params.
        sdtest::Type(dialog, Tolerance, "2");
        sdtest::Click(dialog, IDOK);
    });
    CTraceSettingsDlg dlg(names, texts, deleted);
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_FLOAT_EQ(2.0f, dlg.params.tolerance);
}

} // namespace
