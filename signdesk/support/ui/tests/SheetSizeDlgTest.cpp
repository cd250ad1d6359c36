// The sheet size and grid dialog on the program's template, and the standard sheet list.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include <mfc/afx.h>
#include <win32/SpoolerTesting.h>
#include <win32/kernel.h>
#include <win32/module.h>

#include "settings/CUnit.h"
#include "settings/ProgramFolders.h"
#include "support/CSheetSizeDlg.h"
#include "support/StdSheets.h"
#include "testing/DialogDriver.h"
#include "testing/PlatformTest.h"
#include "win32/ProfileTesting.h"

namespace {

// Fixture that loads the program's resource module as the resource handle, installs a spooler with
// no printers, and points the profile and sheet list at the test data folder. Every test starts in
// millimetres.
class SheetSizeDlgTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SdInstallFakeSpooler(); // no printers
        // The dialog templates are looked up through the resource handle, so this module must load
        // before AfxSetResourceHandle.
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        // Kept so that TearDown can restore it before the module is freed.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        app.m_pszProfileName = strdup((DataFolder() / "Application.ini").c_str());
        AppUnit.unit = CUnit::MM;
        sheets = std::string(GetDataFilePath("StdSheets.cfg"));
    }
    void TearDown() override {
        // Restored before FreeLibrary so that the application never holds the handle of a module
        // that has been unloaded.
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        SdRemoveFakeSpooler();
        PlatformTest::TearDown();
    }
    // The temporary stream truncates the file, so each call replaces the whole list under its one
    // section header.
    void WriteSheets(const std::string& text) {
        std::ofstream(sheets) << "[StandardSheets]\n" << text;
    }
    // A missing key or file reads as the "" default; values longer than 63 characters come back
    // cut.
    std::string Profile(const char* section, const char* key, const std::string& file) {
        char text[64];
        ::GetPrivateProfileStringA(section, key, "", text, sizeof text, file.c_str());
        return text;
    }
    CWinApp app{"sheet size"};
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    std::string sheets;
};

} // namespace

TEST_F(SheetSizeDlgTest, AFreshListHasTheBuiltInSizesAndIsWrittenBack) {
    // With no list in the data file, the loader falls back to its built-in sizes and then writes
    // them to the file.
    LoadStdSheets(sheets.c_str());
    // 26 = A0 to A12 at indexes 0 to 12, then B0 to B12 at 13 to 25.
    ASSERT_EQ(StdSheetNames.Filled(), 26);
    struct {
        int index;
        const char* name;
        float w, h;
    } cases[] = {{0, "A0", 840, 1188},   {4, "A4", 210, 297},  {12, "A12", 13, 18},
                 {13, "B0", 1028, 1456}, {15, "B2", 514, 728}, {25, "B12", 16, 22}};
    for (auto& c : cases) {
        EXPECT_STREQ(StdSheetNames[std::uint16_t(c.index)], c.name);
        EXPECT_EQ(StdSheetWidths[std::uint16_t(c.index)], c.w);
        EXPECT_EQ(StdSheetHeights[std::uint16_t(c.index)], c.h);
    }
    // The file's keys count from 1: index 25 (B12) is stored as Name26, and index 0's width as W1.
    EXPECT_EQ(Profile("StandardSheets", "NumberOfSheets", sheets), "26");
    EXPECT_EQ(Profile("StandardSheets", "Name26", sheets), "B12");
    EXPECT_EQ(Profile("StandardSheets", "W1", sheets), "840");
}

TEST_F(SheetSizeDlgTest, TheFileIsNotTrusted) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"zero sizes", "NumberOfSheets=2\nName1=X\nW1=0\nH1=5\nName2=Y\nW2=4\nH2=0\n", {}},
        {"negative count", "NumberOfSheets=-3\nName1=X\nW1=1\nH1=1\n", {}},
        {"wild count",
         "NumberOfSheets=2000000000\nName1=X\nW1=1\nH1=1\nName2=\nW2=1\nH2=1\n"
         "Name3=Z\nW3=nan\nH3=1\nName4=Q\nW4=2\nH4=3\n",
         {"X", "Q"}},
        {"long name",
         "NumberOfSheets=1\nName1=" + std::string(100, 'n') + "\nW1=1\nH1=2\n",
         {std::string(79, 'n')}},
    };
    // Each case rewrites the file and reloads it. A negative count gives an empty list. Entries
    // with an empty name, a zero size or a nan width drop out, so "wild count" keeps only X and Q,
    // in file order. A 100-character name is cut to 79.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSheets(c.text);
        LoadStdSheets(sheets.c_str());
        std::vector<std::string> names;
        for (std::uint16_t i = 0; i < StdSheetNames.Filled(); ++i)
            names.emplace_back(StdSheetNames[i]);
        EXPECT_EQ(names, c.names);
    }
}

// The list is read from its file once, and a declared count costs no more lookups than the
// file names sheets: "Name65534" alone is one sheet's worth, not 65,534.
TEST_F(SheetSizeDlgTest, ReadOnceAndBoundedByTheNamedSheets) {
    WriteSheets("NumberOfSheets=65534\nName65534=X\nW65534=1\nH65534=2\n");
    // Sampled before loading, so that the difference counts only this load's reads of the file.
    long long reads = SdProfileFileReads();
    SdStartProfileLog();
    LoadStdSheets(sheets.c_str());
    std::size_t lookups = SdStopProfileLog().size();
    EXPECT_EQ(SdProfileFileReads() - reads, 1);
    EXPECT_LE(lookups, 8u);
    // The only sheet is named at index 65534 yet lands at index 0, because the loaded list is
    // packed.
    ASSERT_EQ(StdSheetNames.Filled(), 1);
    EXPECT_STREQ(StdSheetNames[0], "X");

    // 2000 named entries must all load and still cost a single read of the file.
    std::string list = "NumberOfSheets=2000\n";
    for (int i = 1; i <= 2000; ++i)
        list += "Name" + std::to_string(i) + "=s" + std::to_string(i) + "\nW" + std::to_string(i) +
                "=10\nH" + std::to_string(i) + "=20\n";
    WriteSheets(list);
    reads = SdProfileFileReads();
    LoadStdSheets(sheets.c_str());
    EXPECT_EQ(SdProfileFileReads() - reads, 1);
    EXPECT_EQ(StdSheetNames.Filled(), 2000);
}

TEST_F(SheetSizeDlgTest, TheCurrentSizeChoosesItsSheetAndLandscapeTurnsTheChoice) {
    CSheetSizeDlg dialog;
    dialog.sheetWidth = 297;
    dialog.sheetHeight = 210;
    SetDialogScript(IDD_SHEET_SIZE, [](HWND hwnd) {
        // 297 x 210 is A4 on its side, so A4 is chosen with landscape checked, and the width field
        // stays disabled while a standard sheet is chosen.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_STD_SHEETS), "A4");
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, IDC_LANDSCAPE), 1u);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_SHEET_WIDTH)));
        sdtest::Select(hwnd, IDC_STD_SHEETS, "A3");
        // With landscape still on, choosing A3 fills in its sizes turned: 420 wide, 297 high.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SHEET_WIDTH), "420");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SHEET_HEIGHT), "297");
        sdtest::Click(hwnd, IDC_LANDSCAPE); // portrait again
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SHEET_WIDTH), "297");
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, IDC_LANDSCAPE), 0u);
        // The custom entry enables the size fields and keeps the current 297 x 420, which OK then
        // returns as portrait.
        sdtest::Select(hwnd, IDC_STD_SHEETS, "[...]");
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_SHEET_WIDTH)));
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.sheetWidth, 297);
    EXPECT_EQ(dialog.sheetHeight, 420);
    EXPECT_FALSE(dialog.landscape);
}

TEST_F(SheetSizeDlgTest, PrinterPageWithoutPrinterGivesTheDefaultAndSizesBecomeTheDefault) {
    CSheetSizeDlg dialog;
    float storedWidth = 0, storedHeight = 0;
    // Runs when the store button is clicked, not on OK: the test cancels the dialog and still
    // expects the stored values.
    dialog.storeDefault = [&](float width, float height) {
        storedWidth = width;
        storedHeight = height;
    };
    dialog.sheetWidth = 210;
    dialog.sheetHeight = 297;
    SetDialogScript(IDD_SHEET_SIZE, [](HWND hwnd) {
        sdtest::Click(hwnd, IDC_PRINTER_PAGE);
        // With no printer, the page size matches no standard sheet, so the list shows the custom
        // entry; the test expects 800 x 470 with landscape checked.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_STD_SHEETS), "[...]");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SHEET_WIDTH), "800");
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_SHEET_HEIGHT), "470");
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, IDC_LANDSCAPE), 1u);
        sdtest::Click(hwnd, IDC_STORE_DEFAULT);
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FLOAT_EQ(storedWidth, 800);
    EXPECT_FLOAT_EQ(storedHeight, 470);
}

TEST_F(SheetSizeDlgTest, AGridSpacingOfZeroIsRefusedAndColoursComeFromTheColourDialog) {
    CSheetSizeDlg dialog;
    dialog.sheetWidth = 100;
    dialog.sheetHeight = 50;
    // Only the red field is typed in the colour dialog; the test expects green and blue of 192 at
    // the end.
    SetDialogScriptForClass("CColorDialog", [](HWND hwnd) {
        sdtest::Type(hwnd, SD_COLOR_RED, "10");
        sdtest::Click(hwnd, IDOK);
    });
    SetDialogScript(IDD_SHEET_SIZE, [](HWND hwnd) {
        // The grid spacing the dialog starts with for this sheet.
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_GRID_DENSITY_X), "25");
        sdtest::Click(hwnd, IDC_GRID_COLOR);
        sdtest::Type(hwnd, IDC_GRID_DENSITY_X, "0");
        // The zero spacing raises one message box, answered by the queued IDOK, and keeps the
        // dialog open; the final check counts exactly that box.
        sdtest::Click(hwnd, IDOK); // refused: the dialog stays
        EXPECT_TRUE(::IsWindow(hwnd));
        sdtest::Type(hwnd, IDC_GRID_DENSITY_X, "12.5");
        sdtest::Click(hwnd, IDC_LINE_GRID);
        sdtest::Click(hwnd, IDOK);
    });
    // Queued before DoModal, so the refusal's message box finds its answer waiting.
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.gridDensityX, 12.5f);
    EXPECT_TRUE(dialog.lineGrid);
    EXPECT_EQ(dialog.gridColor, RGB(10, 192, 192));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
}
