// The cut page's Setup through the device binding: the driver's sheet saves, and the binding
// takes the driver's new step size and limits for the next cut.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <mfc/CPropertySheet.h>
#include <pathkit/TMatrix.h>
#include <plot/PlotPath.h>
#include <plot/Plotter.h>
#include <testing/DialogDriver.h>
#include <testing/FakeSpooler.h>
#include <testing/PlatformTest.h>
#include <win32/KernelTesting.h>
#include <win32/kernel.h>

#include "DataFolder.h"
#include "PlotEndToEndTest.h"
#include "PlotSettings.h"

namespace {

class DriverSetupEndToEndTest : public PlotEndToEndTest {};

TEST_F(DriverSetupEndToEndTest, TheBindingTakesWhatTheSheetSaved) {
    std::ofstream(ini_, std::ios::app) << "\n[Setup Cutter]\nDriver=cutdrv-dune.dll\n"
                                          "Device=out.plt\nMaxX=1000\nMaxY=500\n";
    ASSERT_EQ(DRV.Attach("cutdrv-dune.dll", "Setup Cutter", ini_.c_str(), nullptr), 0);
    ASSERT_FLOAT_EQ(DRV.GetStepSize(), 0.025f);
    SetDialogScriptForClass("CSetupSheet", [](HWND sheet) {
        auto* s = static_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
        sdtest::Type(s->GetPage(0)->m_hWnd, 1006, "0.05");
        sdtest::Click(sheet, IDOK);
    });
    EXPECT_EQ(DRV.Setup(nullptr), 1);
    EXPECT_EQ(Key("Setup Cutter", "StepSize"), "0.05");
    EXPECT_FLOAT_EQ(DRV.GetStepSize(), 0.05f);
    // The plot library's first coordinate runs across the media: the driver's max y.
    EXPECT_EQ(DRV.GetMaxXStep(), 10000);
    EXPECT_EQ(DRV.GetMaxYStep(), 20000);

    // Cancel changes nothing.
    SetDialogScriptForClass("CSetupSheet", [](HWND sheet) { sdtest::Click(sheet, IDCANCEL); });
    EXPECT_EQ(DRV.Setup(nullptr), 0);
    EXPECT_FLOAT_EQ(DRV.GetStepSize(), 0.05f);
}

// Each driver's setup sheet, filled in as a user does: the field is saved under its key in
// Devices.ini, and the next job through the plot library carries the change.
struct SheetCase {
    const char* section;
    int page, field;
    const char* typed;
    const char* key;
    std::string jobEnds; // the last bytes of the next job
};

const SheetCase kSheets[] = {
    {"Generic HP-GL Cutter", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Generic GP-GL Cutter", 1, 1027, "H,", "End", "H,"},
    {"Cutter with Force Setting", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Cutter with Acceleration Setting", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Cutter through the Maker's Library", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"USB Pipe Cutter", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
};

TEST_F(DriverSetupEndToEndTest, EachSheetsFieldIsSavedAndReachesTheNextJob) {
    ColorPath design = ReadDesign(kSquareAndArch);
    for (const SheetCase& c : kSheets) {
        SCOPED_TRACE(c.section);
        const std::string out = (DataFolder() / "cut.plt").string();
        std::filesystem::remove(out);
        ASSERT_TRUE(WritePrivateProfileStringA(c.section, "Device", out.c_str(), ini_.c_str()));
        ASSERT_EQ(DRV.Attach(Key(c.section, "Driver").c_str(), c.section, ini_.c_str(), nullptr), 0);
        SetDialogScriptForClass("CSetupSheet", [&c](HWND sheet) {
            auto* s = static_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
            s->SetActivePage(c.page);
            sdtest::Type(s->GetPage(c.page)->m_hWnd, c.field, c.typed);
            sdtest::Click(sheet, IDOK);
        });
        EXPECT_EQ(DRV.Setup(nullptr), 1);
        DRV.Detach();
        EXPECT_EQ(Key(c.section, c.key), c.typed);
        ASSERT_TRUE(CutJob(c.section, {&design}));
        const std::string job = ReadFile(out);
        ASSERT_GE(job.size(), c.jobEnds.size());
        EXPECT_EQ(job.substr(job.size() - c.jobEnds.size()), c.jobEnds);
    }
}

} // namespace
