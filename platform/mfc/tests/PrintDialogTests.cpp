// Print set-up defaults and the print dialogs driven by scripts.

#include <gtest/gtest.h>

#include "mfc/afx.h"
#include "testing/DialogDriver.h"
#include "testing/PlatformTest.h"
#include "testing/PrivateCupsd.h"
#include "win32/SpoolerTesting.h"
#include "win32/help.h"

namespace {

// Every test runs on a fake spooler that starts with no printers; the spooler goes in after the
// base set-up and comes out before the base tear-down, in the reverse order.
class PrintDialogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SdInstallFakeSpooler();
    }
    void TearDown() override {
        SdRemoveFakeSpooler();
        PlatformTest::TearDown();
    }
};

} // namespace

TEST_F(PrintDialogTest, DefaultsArePortraitOnTheFirstPrintersOwnPaper) {
    CPrintDialog none(TRUE);
    // With no printer, GetDefaults fails and leaves no DEVMODE behind.
    EXPECT_FALSE(none.GetDefaults());
    EXPECT_EQ(none.GetDevMode(), nullptr);
    CWinApp app("print");
    PRINTDLGA pd{};
    // The application's device defaults fail in the same way.
    EXPECT_FALSE(app.GetPrinterDeviceDefaults(&pd));

    SdAddFakePrinter("Proof");
    SdAddFakePrinter("Office");
    CPrintDialog setup(TRUE);
    // "Proof" is the first printer added, and it is the one given as the default.
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&setup.m_pd));
    EXPECT_EQ(setup.GetDeviceName(), CString("Proof"));
    EXPECT_EQ(setup.GetDriverName(), CString("winspool"));
    // Each GetDevMode here is matched by a GlobalUnlock of m_pd.hDevMode once the fields have been
    // read.
    const DEVMODEA* dm = setup.GetDevMode();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    // No paper asked for: the printer's default media applies.
    EXPECT_EQ(dm->dmFields & (DM_ORIENTATION | DM_PAPERSIZE), DM_ORIENTATION);
    ::GlobalUnlock(setup.m_pd.hDevMode);
    // The application keeps its set-up: a second query gives the same handles.
    PRINTDLGA again{};
    app.GetPrinterDeviceDefaults(&again);
    // The same handle comes back, so the application holds its set-up and this test frees none of
    // it.
    EXPECT_EQ(again.hDevMode, setup.m_pd.hDevMode);
}

TEST_F(PrintDialogTest, SetupAndPrintDialogs) {
    SdAddFakePrinter("Proof");
    SdAddFakePrinter("Office");
    CPrintDialog setup(TRUE);
    // The script first checks the state the set-up opens with: the first printer, portrait, and no
    // paper chosen.
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_PRINTER), "Proof");
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, SD_PRINT_PORTRAIT), 1u);
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_PAPER), "Printer default");
        sdtest::Select(hwnd, SD_PRINT_PRINTER, "Office");
        sdtest::Click(hwnd, SD_PRINT_LANDSCAPE);
        sdtest::Select(hwnd, SD_PRINT_PAPER, "A3");
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(setup.DoModal(), IDOK);
    EXPECT_EQ(setup.GetDeviceName(), CString("Office"));
    const DEVMODEA* dm = setup.GetDevMode();
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A3);
    // DM_PAPERSIZE is set only once a paper has been chosen, unlike in the defaults above.
    EXPECT_TRUE(dm->dmFields & DM_PAPERSIZE);
    ::GlobalUnlock(setup.m_pd.hDevMode);
    // Shown again with the chosen paper; the printer's default chosen again drops it.
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_PAPER), "A3");
        sdtest::Select(hwnd, SD_PRINT_PAPER, "Printer default");
        sdtest::Click(hwnd, IDOK);
    });
    // The same m_pd, still holding the first run's handles, opens the dialog on A3.
    ASSERT_EQ(setup.DoModal(), IDOK);
    dm = setup.GetDevMode();
    // Choosing Printer default again clears DM_PAPERSIZE, while the landscape choice stays.
    EXPECT_FALSE(dm->dmFields & DM_PAPERSIZE);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    ::GlobalUnlock(setup.m_pd.hDevMode);
    ::GlobalFree(setup.m_pd.hDevMode);
    ::GlobalFree(setup.m_pd.hDevNames);

    CPrintDialog print(FALSE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES |
                                  PD_HIDEPRINTTOFILE);
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_COPIES), "1");
        // The answer is queued before the copy count is set to 0: OK then raises a message box,
        // the queued IDOK closes it, and the dialog stays open.
        PushMessageBoxAnswer(IDOK);
        sdtest::Type(hwnd, SD_PRINT_COPIES, "0");
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        sdtest::Type(hwnd, SD_PRINT_COPIES, "3");
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(print.DoModal(), IDOK);
    // Only the second OK, with 3 copies, ends the dialog.
    EXPECT_EQ(print.GetCopies(), 3);
    ::GlobalFree(print.m_pd.hDevMode);
    ::GlobalFree(print.m_pd.hDevNames);
}

// F1 opens the help of the dialog in front: Print Setup's and Print's own, not no context.
TEST_F(PrintDialogTest, F1AsksForTheHelpOfEachPrintDialog) {
    SdAddFakePrinter("Proof");
    CWinApp app("print");
    // Each pass checks one kind of dialog, the set-up one first and then Print.
    for (const BOOL setupOnly : {TRUE, FALSE}) {
        CPrintDialog dialog(setupOnly);
        // The log is cleared on each pass, so the size of 1 counts only this dialog's F1.
        SdClearHelpLog();
        SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
            sdtest::PressKey(hwnd, VK_F1);
            EXPECT_TRUE(::IsWindow(hwnd)) << "F1 leaves the dialog open";
            sdtest::Click(hwnd, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        const std::vector<SdHelpRecord> asked = SdHelpLog();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].command, UINT(HELP_CONTEXT));
        // The help context is HID_BASE_RESOURCE plus the dialog's own template id, so the two
        // passes expect different numbers.
        EXPECT_EQ(asked[0].data,
                  HID_BASE_RESOURCE + (setupOnly ? AFX_IDD_PRINTSETUP : AFX_IDD_PRINT));
        ::GlobalFree(dialog.m_pd.hDevMode);
        ::GlobalFree(dialog.m_pd.hDevNames);
    }
}

TEST_F(PrintDialogTest, NoPrinterIsToldAndCancelled) {
    CPrintDialog print(FALSE);
    // Without a printer, DoModal shows a message box instead of the dialog, and this queued answer
    // closes it.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(print.DoModal(), IDCANCEL);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "No printers are installed.");
}

TEST_F(PrintDialogTest, ThePrinterChosenInTheDialogStaysTheApplications) {
    SdAddFakePrinter("Proof");
    SdAddFakePrinter("Office");
    CWinApp app("print");
    // chosen reads the application's current printer by putting its hDevNames into a throwaway
    // dialog used only for GetDeviceName.
    auto chosen = [&] {
        PRINTDLGA pd{};
        app.GetPrinterDeviceDefaults(&pd);
        CPrintDialog look(TRUE);
        look.m_pd.hDevNames = pd.hDevNames;
        return look.GetDeviceName();
    };
    CPrintDialog first(TRUE);
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        sdtest::Select(hwnd, SD_PRINT_PRINTER, "Office");
        sdtest::Click(hwnd, IDOK);
    });
    // DoPrintDialog runs the dialog on the application's set-up and keeps the dialog's choice when
    // OK ends it.
    EXPECT_EQ(app.DoPrintDialog(&first), IDOK);
    EXPECT_EQ(chosen(), CString("Office"));
    // Cancel keeps it.
    CPrintDialog second(TRUE);
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_PRINTER), "Office");
        sdtest::Select(hwnd, SD_PRINT_PRINTER, "Proof");
        sdtest::Click(hwnd, IDCANCEL);
    });
    // Cancel leaves the application on Office, even though Proof was selected in the dialog.
    EXPECT_EQ(app.DoPrintDialog(&second), IDCANCEL);
    EXPECT_EQ(chosen(), CString("Office"));
}

namespace {

// The application's default set-up on a queue of a print service of the test's own, whose
// default media is A6 at 100 dpi.
class QueueSetupTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Start returns an empty string on success and otherwise the reason it failed, which then
        // skips the test.
        const std::string why = cupsd.Start();
        if (!why.empty()) GTEST_SKIP() << "no private print service: " << why;
    }
    PrivateCupsd cupsd;
};

} // namespace

TEST_F(QueueSetupTest, WithoutAChosenPaperTheQueuesOwnMediaIsUsed) {
    CWinApp app("print");
    CPrintDialog print(FALSE);
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&print.m_pd));
    // The private service's queue is the default printer here.
    ASSERT_EQ(print.GetDeviceName(), CString(PrivateCupsd::Queue));
    HDC dc = print.CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    // A6, 105 x 148 mm at 100 dpi.
    EXPECT_EQ(::GetDeviceCaps(dc, PHYSICALWIDTH), 413);
    // 105 mm is 105 / 25.4 × 100 ≈ 413.4 dots, giving 413, and 148 mm ≈ 582.7 dots, giving 583.
    EXPECT_EQ(::GetDeviceCaps(dc, PHYSICALHEIGHT), 583);
    ::DeleteDC(dc);
    // A4 chosen in the set-up dialog: the queue prints on A4.
    CPrintDialog setup(TRUE);
    SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, SD_PRINT_PAPER), "Printer default");
        sdtest::Select(hwnd, SD_PRINT_PAPER, "A4");
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(app.DoPrintDialog(&setup), IDOK);
    CPrintDialog again(FALSE);
    app.GetPrinterDeviceDefaults(&again.m_pd);
    dc = again.CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    // A4 is 210 × 297 mm: 826.8 dots giving 827 and 1169.3 dots giving 1169.
    EXPECT_EQ(::GetDeviceCaps(dc, PHYSICALWIDTH), 827);
    EXPECT_EQ(::GetDeviceCaps(dc, PHYSICALHEIGHT), 1169);
    ::DeleteDC(dc);
}
