// Colour correction as the program is wired: a calibration profile chosen in the curves
// dialog, opened from Tools > Colour Correction or from the output sheet's print options,
// becomes the profile in use when the user agrees, and printed colours follow it on the
// view's printout, the output sheet's print run and the palette chart.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <app/AppIds.h>
#include <app/CPaletteBar.h>
#include <app/OptionPageIds.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CPropertySheet.h>
#include <mfc/FrameworkIds.h>
#include <model/CPathObj.h>
#include <support/CCurveDlg.h>
#include <testing/DialogDriver.h>
#include <win32/GdiTesting.h>
#include <win32/SpoolerTesting.h>
#include <win32/commdlg.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

constexpr COLORREF Red = RGB(255, 0, 0);

CColorCurve Line(float at0, float at1) {
    CColorCurve c;
    c.input.Append(0.0f);
    c.output.Append(at0);
    c.input.Append(1.0f);
    c.output.Append(at1);
    return c;
}

// Pixels of the colour on a page.
int Count(const SdGdiImage& page, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < page.height; y += 4)
        for (int x = 0; x < page.width; x += 4)
            n += page.at(x, y) == colour;
    return n;
}

class ColourCorrectionTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        // Half the magenta: red prints orange. No yellow: red prints magenta.
        ColorCurves half, noYellow;
        half.curve[1] = Line(0, 0.5f);
        noYellow.curve[2] = Line(0, 0);
        press = (DataFolder() / "Press.wcl").string();
        proof = (DataFolder() / "Proof.wcl").string();
        ASSERT_TRUE(SaveColorProfile(press.c_str(), half));
        ASSERT_TRUE(SaveColorProfile(proof.c_str(), noYellow));
        WriteProfile("[ColorCalibration]\nEnableWCL=1\n");
        WireProgram(*app);
        ASSERT_TRUE(Start());
        doc = dynamic_cast<CSignDoc*>(Frame()->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        auto* square = new CPathObj;
        square->m_path.MoveTo({20, 20});
        square->m_path.LineTo({80, 20});
        square->m_path.LineTo({80, 80});
        square->m_path.LineTo({20, 80});
        square->m_path.LineTo({20, 20});
        square->m_path.ClosePath();
        square->SetColor(Red);
        square->SetLayer(char(1), 1);
        square->RefreshBBox();
        doc->AddObject(square, FALSE, -1);
        SdInstallFakeSpooler();
        SdAddFakePrinter("Raster");
        HGLOBAL mode = nullptr, names = nullptr;
        ASSERT_TRUE(AfxMakePrinterSetup("Raster", &mode, &names));
        app->SelectPrinter(names, mode);
        SdGdiClearPrintedPages();
        SetDialogScriptForClass("CPrintDialog", [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    }
    void TearDown() override {
        SdRemoveFakeSpooler();
        Exit();
        SignAppTest::TearDown();
    }
    // The curves dialog opens the profile and ends with OK.
    void ChooseInCurves(const std::string& file) {
        SetDialogScript(IDD_CURVES, [file](HWND hwnd) {
            SdSetDialogScriptForClass("CFileDialog", [file](HWND d) {
                sdtest::Type(d, edt1, file);
                sdtest::Click(d, IDOK);
            });
            sdtest::Click(hwnd, IDC_CURVE_OPEN);
            EXPECT_EQ(sdtest::TextOf(hwnd, IDC_CURVE_FILE), file);
            sdtest::Click(hwnd, IDOK);
        });
    }
    SdGdiImage LastPage() const {
        const auto pages = SdGdiPrintedPages();
        return pages.empty() ? SdGdiImage{} : pages.back().image;
    }

    std::string press, proof;
    CSignDoc* doc = nullptr;
};

TEST_F(ColourCorrectionTest, AProfileChosenInTheCurvesReachesEveryPrintout) {
    EXPECT_TRUE(Settings().Print.wclProfile.IsEmpty());
    // Tools > Colour Correction, enabled now.
    CTestCmdUI state;
    state.m_nID = ID_COLOR_CORRECTION;
    Frame()->OnCmdMsg(ID_COLOR_CORRECTION, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_TRUE(state.m_bEnabled);
    ChooseInCurves(press);
    PushMessageBoxAnswer(IDYES);
    Frame()->SendMessage(WM_COMMAND, ID_COLOR_CORRECTION);
    ASSERT_FALSE(MessageBoxLog().empty());
    CString question;
    question.LoadString(IDS_CURVE_FILE_CHANGED);
    EXPECT_EQ(MessageBoxLog().back().text, std::string(LPCSTR(question)));
    EXPECT_EQ(std::string(LPCSTR(Settings().Print.wclProfile)), press);
    EXPECT_EQ(Settings().Print.correction.M[255], 128);
    const COLORREF orange = RGB(255, 127, 0);

    // The view's printout.
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    PumpMessages();
    ASSERT_EQ(SdGdiPrintedPages().size(), 1u);
    EXPECT_GT(Count(LastPage(), orange), 50);
    EXPECT_EQ(Count(LastPage(), Red), 0);

    // The palette chart.
    Frame()->paletteBar.SetColors({Red});
    Frame()->SendMessage(WM_COMMAND, ID_PRINT_PALETTE);
    ASSERT_EQ(SdGdiPrintedPages().size(), 2u);
    EXPECT_GT(Count(LastPage(), orange), 50);
    EXPECT_EQ(Count(LastPage(), Red), 0);

    // The output sheet: its curves button opens the same dialog; the page shows the profile
    // chosen there, and the print run prints with it.
    std::string shown;
    SetDialogScriptForClass("CPrintSheet", [&](HWND hwnd) {
        auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hwnd));
        ASSERT_TRUE(sheet->SetActivePage(2));
        sdtest::PumpDialog();
        HWND page = sheet->GetActivePage()->m_hWnd;
        ChooseInCurves(proof);
        PushMessageBoxAnswer(IDYES);
        ASSERT_TRUE(sdtest::Click(page, 2700));
        shown = sdtest::TextOf(page, 2600);
        ASSERT_TRUE(sheet->SetActivePage(3));
        sdtest::PumpDialog();
        ASSERT_TRUE(sdtest::Click(sheet->GetActivePage()->m_hWnd, 2700));
        sheet->EndDialog(IDCANCEL);
    });
    Frame()->SendMessage(WM_COMMAND, 32940);
    PumpMessages();
    EXPECT_EQ(shown, proof);
    EXPECT_EQ(std::string(LPCSTR(Settings().Print.wclProfile)), proof);
    ASSERT_EQ(SdGdiPrintedPages().size(), 3u);
    EXPECT_GT(Count(LastPage(), RGB(255, 0, 255)), 50);
    EXPECT_EQ(Count(LastPage(), Red), 0);
}

// No to the question keeps the profile in use; Close changes nothing at all.
TEST_F(ColourCorrectionTest, TheProfileInUseChangesOnlyWhenTheUserAgrees) {
    ChooseInCurves(press);
    PushMessageBoxAnswer(IDNO);
    Frame()->SendMessage(WM_COMMAND, ID_COLOR_CORRECTION);
    EXPECT_TRUE(Settings().Print.wclProfile.IsEmpty());
    EXPECT_EQ(Settings().Print.correction.M[255], 255);
    SetDialogScript(IDD_CURVES, [](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    const size_t boxes = MessageBoxLog().size();
    Frame()->SendMessage(WM_COMMAND, ID_COLOR_CORRECTION);
    EXPECT_EQ(MessageBoxLog().size(), boxes);
    EXPECT_TRUE(Settings().Print.wclProfile.IsEmpty());
}

} // namespace
