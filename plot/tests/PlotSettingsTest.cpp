// Plot.ini and Devices.ini: where they lie, what is read with which default, what is written.

#include <cmath>

#include <mfc/CStringArray.h>
#include <settings/CIniFile.h>

#include "PlotSettings.h"
#include "PlotTest.h"
#include "plot/CutPageSettings.h"
#include "plot/CutSession.h"
#include "plot/PlotIni.h"

namespace {

// Reads in binary mode, so the CR LF pairs that Save writes are compared byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlotSettingsTest : public PlotTest {
protected:
    void SetUp() override { PlotTest::SetUp(); }
    void TearDown() override {
        // The session's plotter is detached before the base teardown runs, because
        // AttachSelectedDevice binds it to a driver during a test.
        session_.plotter.Detach();
        PlotTest::TearDown();
    }

    // Binary mode with trunc replaces the whole file and keeps each "\n" as written, so later byte
    // comparisons see exactly this text.
    void WritePlotIni(const std::string& text) const {
        std::ofstream(std::string(GetPlotIni()), std::ios::binary | std::ios::trunc) << text;
    }

    CutSession session_;
};

TEST_F(PlotSettingsTest, TheFilesLieInTheDataFolderAndStartAsTheProgramsDefaults) {
    std::string plotIni = std::string(GetPlotIni());
    EXPECT_EQ(plotIni, (DataFolder() / "signdesk" / "Plot.ini").string());
    EXPECT_EQ(ReadFile(plotIni), ReadFile(std::string(GetProgramDir()) + "Plot.ini"));
    EXPECT_EQ(DevicesIni(), (DataFolder() / "signdesk" / "Devices.ini").string());
}

TEST_F(PlotSettingsTest, JobSettingsReadTheMediaWithinTheDevicesLimits) {
    struct Case {
        const char* name;
        const char* plotIni;
        // When this is null, no section is written for Device, and only the [Other] decoy section
        // exists.
        const char* device; // the section's keys
        float width, length, page;
    };
    // Each case traced: a width of 600 is capped by MaxY to 470. Zero, nan or negative sizes
    // against unusable limits fall back to 470 by 800. With no section, 20000 is capped to 10000.
    // Zeros on a cutter with MaxY 610 and MaxX 5000 take those limits, unless PaperWidth and
    // PaperHeight name a size.
    const Case cases[] = {
        {"WidthLimitedByMaxY", "[Vinil]\nwidth=600\nheight=300\n", "MaxY=470\nMaxX=2000\n", 470,
         300, 0},
        {"ZerosGiveDefaults", "[Vinil]\nwidth=0\nheight=0\n", "MaxY=0\nMaxX=0\n", 470, 800, 0},
        {"MissingSection", "[Vinil]\nwidth=1000\nheight=20000\n", nullptr, 470, 10000, 0},
        {"PageSize", "[Vinil]\nwidth=300\nheight=900\n", "MaxY=610\nMaxX=1200\nPageSize=297\n", 300,
         900, 297},
        {"NoNumbers", "[Vinil]\nwidth=nan\nheight=-5\n", "MaxY=inf\nMaxX=1e99\n", 470, 800, 0},
        {"NeverSetTakesTheCuttersLimits", "[Vinil]\nwidth=0\nheight=0\n", "MaxY=610\nMaxX=5000\n",
         610, 5000, 0},
        {"NeverSetTakesTheSizeChosenForTheCutter", "[Vinil]\nwidth=0\nheight=0\n",
         "MaxY=610\nMaxX=5000\nPaperWidth=500\nPaperHeight=1200\n", 500, 1200, 0},
    };
    for (const Case& c : cases) {
        // [Other] carries MaxY=100 in every case, so a read from the wrong section would show up
        // as a width of 100.
        std::string devices = "[Other]\nMaxY=100\n";
        if (c.device) devices.append("[").append(Device).append("]\n").append(c.device);
        WriteDevicesIni(devices);
        // CurrentPlotter names Device, and Load takes its limits from that section of Devices.ini.
        std::string plot = "[General]\nCurrentPlotter=";
        plot.append(Device).append("\n").append(c.plotIni);
        WritePlotIni(plot);
        JobSettings job;
        job.Load();
        EXPECT_EQ(job.mediaWidth, c.width) << c.name;
        EXPECT_EQ(job.mediaLength, c.length) << c.name;
        EXPECT_EQ(job.pageLength, c.page) << c.name;
    }
}

// The shipped Plot.ini names no cutter: the first of the device list is the active one, and
// the media is its own.
TEST_F(PlotSettingsTest, FreshSettingsLayOutOnTheFirstCuttersMedia) {
    // The cutter listed first in Devices.ini is expected to become the active one, since the
    // shipped Plot.ini names none.
    WriteDevicesIni("[Generic HP-GL Cutter]\nMaxY=610\nMaxX=5000\n[Other]\nMaxY=100\n");
    WritePlotIni(ReadFile(std::string(GetProgramDir()) + "Plot.ini"));
    JobSettings job;
    job.Load();
    EXPECT_EQ(job.mediaWidth, 610);
    EXPECT_EQ(job.mediaLength, 5000);
    EXPECT_EQ(std::string(CurrentDevice()), "Generic HP-GL Cutter");
}

TEST_F(PlotSettingsTest, JobSettingsKeepTheFractionOfLengthsWrittenAsFloats) {
    WritePlotIni("[General]\nweedBox=0\nweedDx=2.5\nweedDy=nan\nregistrationMarkers=1\n"
                 "markerSize=12.5\npanelMarkers=0\npanelMarkLength=7.5\npanelMarkWidth=2\n"
                 "overlapX=3.25\noverlapY=0\nmanualFeed=1\n");
    JobSettings job;
    job.Load();
    EXPECT_EQ(job.weedBox, 0);
    EXPECT_EQ(job.weedDx, 2.5f);
    // A nan length is not kept as a value. It falls back to 1.0, the same default that a missing
    // weedDx gets.
    EXPECT_EQ(job.weedDy, 1.0f);
    EXPECT_EQ(job.registrationMarkers, 1);
    EXPECT_EQ(job.markerSize, 12.5f);
    EXPECT_EQ(job.panelMarkers, 0);
    EXPECT_EQ(job.panelMarkLength, 7.5f);
    EXPECT_EQ(job.panelMarkWidth, 2.0f);
    EXPECT_EQ(job.overlapX, 3.25f);
    EXPECT_EQ(job.overlapY, 0.0f);
    EXPECT_EQ(job.manualFeed, 1);

    // Missing keys take the defaults.
    WritePlotIni("");
    JobSettings defaults;
    // markerSize is preset to 99 to show that Load overwrites a missing key with its default of 10
    // rather than leaving the field as it was.
    defaults.markerSize = 99;
    defaults.Load();
    EXPECT_EQ(defaults.weedBox, 1);
    EXPECT_EQ(defaults.weedDx, 1.0f);
    EXPECT_EQ(defaults.markerSize, 10.0f);
    EXPECT_EQ(defaults.panelMarkers, 1);
    EXPECT_EQ(defaults.panelMarkLength, 10.0f);
    EXPECT_EQ(defaults.panelMarkWidth, 5.0f);
    EXPECT_EQ(defaults.overlapX, 5.0f);
    EXPECT_EQ(defaults.manualFeed, 0);

    // What the pages write is read back unchanged.
    job.markerSize = 17.75f;
    job.overlapY = 0.5f;
    // Both page saves are followed by a fresh Load. manualFeed=1 from the earlier file is still
    // read back after them.
    job.SaveMarks();
    job.SaveTiling();
    JobSettings again;
    again.Load();
    EXPECT_EQ(again.markerSize, 17.75f);
    EXPECT_EQ(again.overlapY, 0.5f);
    EXPECT_EQ(again.manualFeed, 1);
}

// CutSettings::Load splits its keys. Plotter, head position and mode go to the page, while
// overcut, optimization and the spooler fields go to the session and its plotter.
TEST_F(PlotSettingsTest, CutSettingsLoadIntoThePageTheSessionAndItsBinding) {
    WritePlotIni("[General]\nCurrentPlotter=Mock Cutter\nOvercutting=0.75\nHeadPos=5\n"
                 "PlotMode=1\nUseSpooler=1\nSpoolDirectory=/var/spool/signs\nMedia=Vinyl\n"
                 "Color=Blue\n");
    // optimization starts at 0, so the expected 1 proves that a missing Optimization key sets it
    // on rather than leaving it untouched.
    session_.optimization = 0;
    CutSettings page;
    page.Load(session_);
    EXPECT_EQ(page.currentPlotter, "Mock Cutter");
    EXPECT_EQ(session_.overCut, 0.75f);
    EXPECT_EQ(session_.optimization, 1); // missing means on
    EXPECT_EQ(page.headPos, 5);
    EXPECT_EQ(page.plotMode, 1);
    EXPECT_EQ(session_.plotter.useSpooler, 1);
    EXPECT_EQ(session_.plotter.spoolDirectory, "/var/spool/signs");
    EXPECT_EQ(session_.plotter.media, "Vinyl");
    EXPECT_EQ(session_.plotter.color, "Blue");

    // After an empty file, the defaults are an empty plotter name, overcut 0, headPos 3, plotMode
    // 0 and no spooler.
    WritePlotIni("");
    page.Load(session_);
    EXPECT_EQ(page.currentPlotter, "");
    EXPECT_EQ(session_.overCut, 0.0f);
    EXPECT_EQ(page.headPos, 3);
    EXPECT_EQ(page.plotMode, 0);
    EXPECT_EQ(session_.plotter.useSpooler, 0);
}

TEST_F(PlotSettingsTest, CutSettingsAreSavedInTheirOrder) {
    WritePlotIni("");
    CutSettings page;
    page.currentPlotter = "Mock Cutter";
    page.headPos = 2;
    page.plotMode = 0;
    session_.overCut = 1.5f;
    session_.optimization = 0;
    session_.plotter.useSpooler = 1;
    session_.plotter.spoolDirectory = "/spool";
    session_.plotter.media = "Flex";
    session_.plotter.color = "";
    page.Save(session_);
    // The expected text fixes both the key order and CR LF line ends. An empty colour is still
    // written, as "Color=".
    EXPECT_EQ(ReadFile(std::string(GetPlotIni())),
              "[General]\r\nCurrentPlotter=Mock Cutter\r\nOvercutting=1.5\r\nOptimization=0\r\n"
              "PlotMode=0\r\nHeadPos=2\r\nUseSpooler=1\r\nSpoolDirectory=/spool\r\n"
              "Media=Flex\r\nColor=\r\n");
}

// Both cut pages' sections under one rule: read and written back unchanged, byte for byte,
// refused values included; the other sections are left as they are.
TEST_F(PlotSettingsTest, BothCutPagesSectionsAreWrittenBackAsTheyWereRead) {
    // [Plotter] holds refused values ("abc", "7") and has no HeadPos key. [Vinil] and [Sync]
    // belong to neither page and must survive untouched.
    const std::string file =
        "[General]\r\nCurrentPlotter=Mock Cutter\r\nOvercutting=0.75\r\nOptimization=0\r\n"
        "PlotMode=1\r\nHeadPos=5\r\nUseSpooler=1\r\nSpoolDirectory=/var/spool/signs\r\n"
        "Media=Vinyl\r\nColor=Blue\r\nweedBox=0\r\n"
        "[Plotter]\r\nCurrentPlotter=Other Cutter\r\nOvercutting=abc\r\nOptimization=7\r\n"
        "PlotMode=0\r\nUseSpooler=0\r\nSpoolDirectory=\r\nMedia=Flex\r\nColor=\r\n"
        "[Vinil]\r\nwidth=610\r\nheight=2000\r\n[Sync]\r\nType=0\r\n";
    WritePlotIni(file);

    // PlotSheetSection reads the [General] keys, and ProgramPageSection reads [Plotter], as the
    // expected values show.
    CutPageSettings sheet(CutPageSettings::PlotSheetSection);
    sheet.Read();
    EXPECT_EQ(sheet.currentPlotter, "Mock Cutter");
    EXPECT_EQ(sheet.overCut, 0.75f);
    EXPECT_EQ(sheet.optimization, 0);
    EXPECT_EQ(sheet.headPos, 5);
    EXPECT_EQ(sheet.plotMode, 1);
    EXPECT_EQ(sheet.useSpooler, 1);
    EXPECT_EQ(sheet.spoolDirectory, "/var/spool/signs");
    EXPECT_EQ(sheet.refusedOverCut, "");

    CutPageSettings program(CutPageSettings::ProgramPageSection);
    program.Read();
    EXPECT_EQ(program.currentPlotter, "Other Cutter");
    // A refused value reads as its default (overcut 0, optimization 1), and its raw text is kept
    // in the refused fields.
    EXPECT_EQ(program.overCut, 0.0f); // stands in for the refused value
    EXPECT_EQ(program.optimization, 1);
    EXPECT_EQ(program.refusedOverCut, "abc");
    EXPECT_EQ(program.refusedOptimization, "7");
    EXPECT_EQ(program.media, "Flex");

    sheet.Write();
    program.Write();
    // Writing both sections back yields the original bytes. This means refused texts are written
    // instead of defaults, and no HeadPos is added to [Plotter].
    EXPECT_EQ(ReadFile(std::string(GetPlotIni())), file);

    // The plot sheet's own load and save go the same way.
    CutSettings page;
    page.Load(session_);
    page.Save(session_);
    EXPECT_EQ(ReadFile(std::string(GetPlotIni())), file);

    // A value set on the page replaces a refused one, and only in its own section.
    program.overCut = 2.5f;
    // Setting overCut clears refusedOverCut on Write. The refused Optimization text "7" stays, and
    // [General] keeps 0.75.
    program.Write();
    EXPECT_EQ(program.refusedOverCut, "");
    CIniFile ini(GetPlotIni());
    EXPECT_EQ(ini.GetCString("Plotter", "Overcutting", ""), "2.5");
    EXPECT_EQ(ini.GetCString("Plotter", "Optimization", ""), "7");
    EXPECT_EQ(ini.GetCString("General", "Overcutting", ""), "0.75");
    EXPECT_EQ(ini.GetCString("Plotter", "HeadPos", "<none>"), "<none>");
}

// The rule for a value that is no number in the page's range, the same in both sections.
TEST_F(PlotSettingsTest, ARefusedValueStandsAsItsDefaultInEitherSection) {
    struct Case {
        const char* line;
        float overCut;
        int optimization;
        const char* refusedOverCut;
        const char* refusedOptimization;
    };
    // Overcut accepts whole numbers up to 10, so 10.5 is refused. An empty value reads as 0 with
    // nothing recorded as refused. Optimization accepts 0, while 0.5, 99 and "abc" are refused and
    // stand as 1.
    const Case cases[] = {
        {"Overcutting=10", 10, 1, "", ""},      {"Overcutting=10.5", 0, 1, "10.5", ""},
        {"Overcutting=-5", 0, 1, "-5", ""},     {"Overcutting=nan", 0, 1, "nan", ""},
        {"Overcutting=1e40", 0, 1, "1e40", ""}, {"Overcutting=2x", 0, 1, "2x", ""},
        {"Overcutting=", 0, 1, "", ""},         {"Optimization=0", 0, 0, "", ""},
        {"Optimization=0.5", 0, 1, "", "0.5"},  {"Optimization=99", 0, 1, "", "99"},
        {"Optimization=abc", 0, 1, "", "abc"},
    };
    for (const char* section :
         {CutPageSettings::PlotSheetSection, CutPageSettings::ProgramPageSection}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(section) + " " + c.line);
            // Each case rewrites the file with only that one section, so nothing carries over from
            // the previous case.
            WritePlotIni(std::string("[") + section + "]\n" + c.line + "\n");
            CutPageSettings settings(section);
            settings.Read();
            EXPECT_EQ(settings.overCut, c.overCut);
            EXPECT_EQ(settings.optimization, c.optimization);
            EXPECT_EQ(settings.refusedOverCut, c.refusedOverCut);
            EXPECT_EQ(settings.refusedOptimization, c.refusedOptimization);
        }
    }
}

TEST_F(PlotSettingsTest, TheLayoutPagesMediaSizeGoesToBothFiles) {
    WritePlotIni(std::string("[General]\nCurrentPlotter=") + Device + "\n");
    // SaveMedia writes the size to [Vinil] in Plot.ini and as PaperWidth and PaperHeight under the
    // current cutter in Devices.ini. The fraction .5 is kept in both.
    JobSettings().SaveMedia(610, 1250.5f);
    CIniFile plot(GetPlotIni());
    EXPECT_EQ(plot.GetFloat("Vinil", "width", 0), 610);
    EXPECT_EQ(plot.GetFloat("Vinil", "height", 0), 1250.5);
    CIniFile devices(GetDevicesIni());
    EXPECT_EQ(devices.GetFloat(Device, "PaperWidth", 0), 610);
    EXPECT_EQ(devices.GetFloat(Device, "PaperHeight", 0), 1250.5);
}

TEST_F(PlotSettingsTest, DeviceSectionsAreListedReadAndRemoved) {
    WriteDevicesIni(std::string("[Zeta]\nDriver=cutdrv-coral.dll\nDevice=COM3\n"
                                "DisableLeaveHeadAt=1\n[Alpha]\n[") +
                    Device + "]\nDriver=" + MockDriverFile + "\n");
    CStringArray names;
    // Names come back in file order. The empty [Alpha] section is still listed and reads the
    // defaults: cutdrv-dune.dll, LPT1: and 0.
    DeviceSettings::GetDeviceNames(names);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "Zeta");
    EXPECT_EQ(names[1], "Alpha");
    EXPECT_EQ(DeviceSettings("Zeta").Driver(), "cutdrv-coral.dll");
    EXPECT_EQ(DeviceSettings("Zeta").Device(), "COM3");
    EXPECT_EQ(DeviceSettings("Zeta").DisableLeaveHeadAt(), 1);
    EXPECT_EQ(DeviceSettings("Alpha").Driver(), "cutdrv-dune.dll");
    EXPECT_EQ(DeviceSettings("Alpha").Device(), "LPT1:");
    EXPECT_EQ(DeviceSettings("Alpha").DisableLeaveHeadAt(), 0);

    // Remove drops the whole Zeta section, so Alpha moves to the front of the list.
    DeviceSettings("Zeta").Remove();
    names.RemoveAll();
    DeviceSettings::GetDeviceNames(names);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[0], "Alpha");
}

TEST_F(PlotSettingsTest, AttachSelectedDeviceBindsThePlotterToTheDevicesDriver) {
    // The mock driver receives both the section name and the path of Devices.ini on which it was
    // attached.
    EXPECT_TRUE(AttachSelectedDevice(session_.plotter, Device, nullptr));
    EXPECT_NE(session_.plotter.driver, nullptr);
    EXPECT_EQ(mock_->attachedSection, Device);
    EXPECT_EQ(mock_->attachedIni, DevicesIni());
    session_.plotter.Detach();

    // A driver that is not installed is answered with its cause and leaves the fallback
    // limits; the binding itself shows nothing.
    WriteDevicesIni("[Plain]\nDriver=plot-nosuchdriver.dll\n");
    // An uninstalled driver returns DriverNotLoaded, with the DLL named in its text. No message
    // box appears, driver stays null, and the X step limit falls back to 18800.
    const AttachResult missing = AttachSelectedDevice(session_.plotter, "Plain", nullptr);
    EXPECT_EQ(missing.cause, AttachResult::DriverNotLoaded);
    EXPECT_NE(std::string(missing.text).find("plot-nosuchdriver.dll"), std::string::npos);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(session_.plotter.driver, nullptr);
    EXPECT_EQ(session_.plotter.GetMaxXStep(), 18800);
}

} // namespace
