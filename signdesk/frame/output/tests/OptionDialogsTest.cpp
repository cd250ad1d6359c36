// The outline options dialog, the print-and-cut options page and the print options page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <mfc/CPropertySheet.h>
#include <settings/CUnit.h>
#include <testing/DialogDriver.h>
#include <win32/user.h>

#include "OutputFixture.h"
#include "output/COutlineDlg.h"
#include "output/CPrintAndCutPage.h"
#include "output/CPrintOptionsPage.h"
#include "output/PrintOptions.h"

namespace {
// SetUp puts the shared AppUnit on millimetres before each test, so every value typed into or read
// from these dialogs is in millimetres.
class OptionDialogsTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        AppUnit.unit = CUnit::MM;
    }
};
// Reads the enabled state of one control of dialog d, found by its id.
bool Enabled(HWND d, int id) {
    return ::IsWindowEnabled(::GetDlgItem(d, id)) != 0;
}
} // namespace

// The script runs while DoModal shows the dialog. It checks the opening values 2 and 1, how the
// check box at 2664 governs 2665, and how inward and both sides lock each other out. It then tries
// three refused values before the accepted 3.5.
TEST_F(OptionDialogsTest, OutlineDialogStartsAtTwoMillimetresAndKeepsItsRules) {
    OutlineOptions kept;
    COutlineDlg dlg(kept);
    SetDialogScript(COutlineDlg::IDD, [&](HWND d) {
        EXPECT_EQ(sdtest::TextOf(d, 2600), "2");
        EXPECT_EQ(sdtest::TextOf(d, 2601), "1");
        EXPECT_EQ(::IsDlgButtonChecked(d, 2664), 1u);
        EXPECT_TRUE(Enabled(d, 2665));
        sdtest::Click(d, 2664);
        EXPECT_FALSE(Enabled(d, 2665));
        sdtest::Click(d, 2663); // inward
        EXPECT_FALSE(Enabled(d, 2660));
        EXPECT_FALSE(Enabled(d, 2661));
        sdtest::Click(d, 2663);
        sdtest::Click(d, 2660); // both sides
        EXPECT_FALSE(Enabled(d, 2663));
        // Out of range: refused with the range message, the dialog stays.
        sdtest::Type(d, 2601, "101");
        sdtest::Click(d, IDOK);
        EXPECT_TRUE(::IsWindow(d));
        // A count of 0 is refused like 101. The 4 typed next is the count that is kept.
        sdtest::Type(d, 2601, "0");
        sdtest::Click(d, IDOK);
        sdtest::Type(d, 2601, "4");
        // With a good count the distance is checked in turn: 0.05 is refused, and 3.5 is accepted
        // and closes the dialog.
        sdtest::Type(d, 2600, "0.05");
        sdtest::Click(d, IDOK);
        sdtest::Type(d, 2600, "3.5");
        sdtest::Click(d, IDOK);
    });
    // The refusals put up message boxes with no script of their own. Letting them through logs
    // them, and the log size of 3 below is one box for each refused value: 101, 0 and 0.05.
    AllowUnscriptedMessageBoxes();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(MessageBoxLog().size(), 3u);
    // The kept options hold the last, accepted state: distance 3.5, count 4, both sides on, and
    // combined off after the click on 2664 cleared its check.
    EXPECT_FLOAT_EQ(kept.distance, 3.5f);
    EXPECT_EQ(kept.count, 4);
    EXPECT_EQ(kept.bothSides, 1);
    EXPECT_EQ(kept.combined, 0);
}

// The distance is typed in the program's unit, and the dialog says which beside the field.
TEST_F(OptionDialogsTest, OutlineDistanceNamesItsUnit) {
    // Each unit in turn goes into the shared AppUnit before the dialog is built, so the label the
    // dialog sets up can be compared with that unit's own name.
    for (const std::uint32_t unit :
         {std::uint32_t(CUnit::MM), std::uint32_t(CUnit::CM), std::uint32_t(CUnit::INCH)}) {
        AppUnit.unit = unit;
        const std::string name = AppUnit.GetName();
        SCOPED_TRACE(name);
        // An empty name would let the label check pass on an empty label, so the loop stops here
        // instead.
        ASSERT_FALSE(name.empty());
        OutlineOptions kept;
        COutlineDlg dlg(kept);
        SetDialogScript(COutlineDlg::IDD, [&](HWND d) {
            EXPECT_EQ(sdtest::TextOf(d, COutlineDlg::UnitLabel), name);
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d, COutlineDlg::UnitLabel)));
            sdtest::Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // The loop leaves the unit on inches, so it is put back on millimetres, the value SetUp gave
    // it.
    AppUnit.unit = CUnit::MM;
}

// The page gets a red mark colour and choice 3 before it is shown. The script then walks the
// enabling rules and limits, and the checks after DoModal show what the page wrote back on OK.
TEST_F(OptionDialogsTest, PrintAndCutPageEnablingAndLimits) {
    PrintOptions options;
    CPrintAndCutPage page(options);
    page.markColor = RGB(255, 0, 0);
    page.choice = 3;
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    SetDialogScriptForClass("CPropertySheet", [&](HWND s) {
        // The script is handed the sheet's window, but the controls live on the page, so the page
        // window is taken from the sheet's active page.
        HWND d = static_cast<CPropertySheet*>(CWnd::FromHandle(s))->GetActivePage()->m_hWnd;
        EXPECT_EQ(::IsDlgButtonChecked(d, 2643), 1u);
        EXPECT_TRUE(Enabled(d, 2660));
        sdtest::Click(d, 2649); // two marks: no crop marks
        EXPECT_FALSE(Enabled(d, 2660));
        // Clicking 2648 after 2649 brings 2660 back, and after OK the page's choice is 1,
        // replacing the 3 set before.
        sdtest::Click(d, 2648);
        EXPECT_TRUE(Enabled(d, 2660));
        EXPECT_FALSE(Enabled(d, 2600));
        // 2600 stays disabled until 2662 is clicked, and that click also gives colourCalibration 1
        // after OK.
        sdtest::Click(d, 2662);
        EXPECT_TRUE(Enabled(d, 2600));
        sdtest::Click(d, 2641);
        // Cancelling the colour dialog keeps the colour.
        SetDialogScriptForClass("CColorDialog", [](HWND c) { sdtest::Click(c, IDCANCEL); });
        // The log's last entry proves the click on 1130 opened the colour dialog. So the unchanged
        // red checked after DoModal comes from the cancel, not from a dialog that never appeared.
        sdtest::Click(d, 1130);
        EXPECT_EQ(DialogLog().back().className, "CColorDialog");
        // The field takes no more than 255 characters.
        sdtest::Type(d, 2600, std::string(256, 'a'));
        EXPECT_EQ(sdtest::TextOf(d, 2600).size(), 255u);
        sdtest::Type(d, 2600, "/profiles/shop.wcl");
        // Pressing OK through the sheet ends DoModal with IDOK and makes the page write its fields
        // back.
        static_cast<CPropertySheet*>(CWnd::FromHandle(s))->PressButton(PSBTN_OK);
    });
    AllowUnscriptedMessageBoxes();
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.markColor, RGB(255, 0, 0));
    EXPECT_EQ(page.choice, 1);
    EXPECT_EQ(page.syncMarks, 1);
    EXPECT_EQ(page.colourCalibration, 1);
    EXPECT_EQ(std::string(page.profilePath), "/profiles/shop.wcl");
}

// Before the page opens, the engine lays out 4 copies of a 50 x 30 rectangle with no gap and no
// marks. The page's changes then show up as a new layout while the sheet is still up.
TEST_F(OptionDialogsTest, PrintOptionsPageSavesMarksAndLaysOutAgain) {
    Set("General", "MarkerDist", "2.5");
    design.AddRect(0, 0, 50, 30);
    design.copies = 4;
    design.gap = 0;
    engine->Attach(&design);
    engine->UpdateLayout(1);
    ASSERT_EQ(engine->columnsPerPage, 4); // no marks: 4 x 50 in 210
    engine->BuildPreviewBitmap(100, 100);
    // The number of preview builds so far is kept, so the checks below can tell which changes
    // rebuild the preview.
    const int builds = engine->previewBitmapBuilds;
    PrintOptions options; // the program's settings, handed to the page
    CPrintOptionsPage page(*engine, options);
    CPropertySheet sheet("Options");
    sheet.AddPage(&page);
    SetDialogScriptForClass("CPropertySheet", [&](HWND s) {
        HWND d = static_cast<CPropertySheet*>(CWnd::FromHandle(s))->GetActivePage()->m_hWnd;
        EXPECT_EQ(sdtest::TextOf(d, 2602), "2.5");
        sdtest::Type(d, 2602, "5");
        sdtest::Click(d, 2660); // crop marks: cells of 60
        // A cell of 60 is the 50-wide copy with the mark distance 5 on either side, and 210 / 60 =
        // 3.5 gives 3 columns. The layout already shows this while the sheet is open.
        EXPECT_EQ(engine->columnsPerPage, 3);
        EXPECT_EQ(engine->previewBitmapBuilds, builds); // marks do not redraw the picture
        sdtest::Click(d, 2646);                         // the detail does
        EXPECT_EQ(engine->previewBitmapBuilds, builds + 1);
        // 150 is refused: OK must not both succeed and close the sheet, so the sheet stays up for
        // the correction to 5 below.
        sdtest::Type(d, 2602, "150");
        EXPECT_FALSE(static_cast<CPropertySheet*>(CWnd::FromHandle(s))->PressButton(PSBTN_OK) &&
                     !::IsWindow(s));
        sdtest::Type(d, 2602, "5");
        sdtest::Click(d, 2662); // the colour calibration, with its profile
        sdtest::Type(d, 2600, "/profiles/shop.wcl");
        static_cast<CPropertySheet*>(CWnd::FromHandle(s))->PressButton(PSBTN_OK);
    });
    AllowUnscriptedMessageBoxes();
    // DoModal's answer is not checked here; the options and the profile file show what OK saved.
    sheet.DoModal();
    // The page writes into the options it was handed, here the local options. It stores the mark
    // switches and the distance in the profile's General section, where they are read back as
    // text.
    EXPECT_EQ(options.enableWCL, 1);
    EXPECT_EQ(std::string(options.wclProfile), "/profiles/shop.wcl");
    char text[32];
    ::GetPrivateProfileStringA("General", "CropMarks", "", text, sizeof text, profile.c_str());
    EXPECT_STREQ(text, "1");
    ::GetPrivateProfileStringA("General", "MarkerDist", "", text, sizeof text, profile.c_str());
    EXPECT_STREQ(text, "5");
}
