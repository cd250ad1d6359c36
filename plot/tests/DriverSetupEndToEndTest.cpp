// The cut page's Setup through the device binding: each driver's sheet saves, and the binding
// and the next job take what it saved.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    ASSERT_TRUE(cut_.plotter.Attach("cutdrv-dune.dll", "Setup Cutter", ini_.c_str(), nullptr));
    ASSERT_FLOAT_EQ(cut_.plotter.GetStepSize(), 0.025f);
    SetDialogScriptForClass("CSetupSheet", [](HWND sheet) {
        auto* s = static_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
        sdtest::Type(s->GetPage(0)->m_hWnd, 1006, "0.05");
        sdtest::Click(sheet, IDOK);
    });
    EXPECT_EQ(cut_.plotter.Setup(nullptr), 1);
    EXPECT_EQ(Key("Setup Cutter", "StepSize"), "0.05");
    EXPECT_FLOAT_EQ(cut_.plotter.GetStepSize(), 0.05f);
    // The plot library's first coordinate runs across the media: the driver's max y.
    EXPECT_EQ(cut_.plotter.GetMaxXStep(), 10000);
    EXPECT_EQ(cut_.plotter.GetMaxYStep(), 20000);

    // Cancel changes nothing.
    SetDialogScriptForClass("CSetupSheet", [](HWND sheet) { sdtest::Click(sheet, IDCANCEL); });
    EXPECT_EQ(cut_.plotter.Setup(nullptr), 0);
    EXPECT_FLOAT_EQ(cut_.plotter.GetStepSize(), 0.05f);
}

// Each driver's setup sheet, filled in as a user does: the field is saved under its key in
// Devices.ini, and the next job through the plot library carries the change.
struct SheetCase {
    const char* section;
    int page, field;
    const char* typed;
    const char* key;
    std::string bytes;    // found in the next job
    bool atEnd = true;    // its last bytes
    bool spooled = false; // a USB cutter's job, read from the spool file
};

std::string BigEndianWord(long v) {
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// The commands of a spool file: what follows the length word, the header and the zero word.
std::string SpoolFileCommands(const std::string& file) {
    if (file.size() < 8) return {};
    std::uint32_t length = std::uint8_t(file[0]) | std::uint8_t(file[1]) << 8 |
                           std::uint8_t(file[2]) << 16 | std::uint32_t(std::uint8_t(file[3])) << 24;
    return file.size() < 8 + length ? std::string() : file.substr(8 + length);
}

const SheetCase kSheets[] = {
    {"Generic HP-GL Cutter", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Generic GP-GL Cutter", 1, 1027, "H,", "End", "H,"},
    {"Cutter with Force Setting", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Cutter with Acceleration Setting", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"Cutter through the Maker's Library", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    {"USB Pipe Cutter", 1, 1027, "PU;SP0;NR;", "End", "PU;SP0;NR;"},
    // Cut speed 5 in the cut init, where the default sends 3.
    {"USB Desktop GP-GL Cutter CC200", 0, 1027, "5", "CutSpeed", "L0,\3!5\3FX3,0\3", false, true},
    // A step of 0.1 mm: the square from (5, 5) starts at 50 steps, as a move and a line record.
    {"Record-Language Cutter", 0, 1006, "0.1", "StepSize",
     std::string("\0\xFF\xFF\xFF\xFF\0", 6) + BigEndianWord(50) + BigEndianWord(50) +
         std::string(1, '\0') + BigEndianWord(150) + BigEndianWord(50),
     false},
};

TEST_F(DriverSetupEndToEndTest, EachSheetsFieldIsSavedAndReachesTheNextJob) {
    ColorPath design = ReadDesign(kSquareAndArch);
    for (const SheetCase& c : kSheets) {
        SCOPED_TRACE(c.section);
        const std::string out = (DataFolder() / "cut.plt").string();
        std::filesystem::remove(out);
        ASSERT_TRUE(WritePrivateProfileStringA(c.section, "Device", out.c_str(), ini_.c_str()));
        ASSERT_TRUE(cut_.plotter.Attach(Key(c.section, "Driver").c_str(), c.section, ini_.c_str(),
                                        nullptr));
        SetDialogScriptForClass("CSetupSheet", [&c](HWND sheet) {
            auto* s = static_cast<CPropertySheet*>(CWnd::FromHandle(sheet));
            s->SetActivePage(c.page);
            sdtest::Type(s->GetPage(c.page)->m_hWnd, c.field, c.typed);
            sdtest::Click(sheet, IDOK);
        });
        EXPECT_EQ(cut_.plotter.Setup(nullptr), 1);
        cut_.plotter.Detach();
        EXPECT_EQ(Key(c.section, c.key), c.typed);
        const std::filesystem::path spool = DataFolder() / "spool";
        std::filesystem::remove_all(spool);
        std::filesystem::create_directories(spool);
        if (c.spooled) {
            cut_.plotter.useSpooler = 1;
            cut_.plotter.spoolDirectory = spool.c_str();
            cut_.plotter.jobName = "Sign";
            cut_.plotter.sheetText = "1/1";
        }
        ASSERT_TRUE(CutJob(c.section, {&design}));
        cut_.plotter.useSpooler = 0;
        std::string job = ReadFile(out);
        if (c.spooled) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(spool))
                files.push_back(entry.path());
            ASSERT_EQ(files.size(), 1u);
            job = SpoolFileCommands(ReadFile(files[0]));
        }
        ASSERT_GE(job.size(), c.bytes.size());
        if (c.atEnd)
            EXPECT_EQ(job.substr(job.size() - c.bytes.size()), c.bytes);
        else
            EXPECT_NE(job.find(c.bytes), std::string::npos);
    }
}

} // namespace
