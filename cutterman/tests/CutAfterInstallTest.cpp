// The installed definitions as the plot library uses them: the active cutter of Plot.ini is
// bound through Plotter::Attach, and a square is cut into a file.

#include <gtest/gtest.h>

#include <pathkit/ColorPath.h>
#include <pathkit/ColorWPFReader.h>
#include <pathkit/InStrStream.h>
#include <pathkit/TMatrix.h>
#include <plot/CutSession.h>
#include <testing/FakeCutter.h>
#include <testing/FakeSpooler.h>
#include <win32/kernel.h>

#include "Installer.h"
#include "InstallerTree.h"

namespace {

using namespace sdtest;

// The master section that both tests install and cut; it must exist in the shipped device list.
constexpr const char* kSection = "Generic HP-GL Cutter";
// A closed square path from (5,5) to (15,15) in the text form ColorWPFReader reads.
constexpr const char* kSquare = "Path Layer=1 Color=R0G0B0\r\n"
                                "SubPath 5 5\r\n L 15 5\r\n L 15 15\r\n L 5 15\r\n L 5 5\r\n"
                                "EndSubPath\r\nEndPath\r\n";

class CutAfterInstallTest : public InstallerTree {
protected:
    void SetUp() override {
        InstallerTree::SetUp();
        // The shipped Devices.ini serves as the master list, so an installed section can be
        // compared with the shipped one.
        WriteMaster(*Read(SHIPPED_DEVICES_INI));
        spooler_ = std::make_unique<FakeSpooler>(); // no printers: Device is a file
    }
    void TearDown() override {
        // The plotter is detached before the fake spooler goes and the tree is torn down.
        cut_.plotter.Detach();
        spooler_.reset();
        InstallerTree::TearDown();
    }

    // Missing keys and sections read as the empty string, which the first test relies on to see a
    // removed section.
    static std::string Key(const std::string& ini, const std::string& section, const char* key) {
        char value[512];
        GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, ini.c_str());
        return value;
    }

    // The section of `ini` cut into `out`; false when no driver was bound, with the binding's
    // reason in `unbound`.
    bool Cut(const std::string& ini, const std::string& section, const std::string& out) {
        // Writes the Device key before Attach reads the section, so each cut goes to the output
        // given here.
        WritePrivateProfileStringA(section.c_str(), "Device", out.c_str(), ini.c_str());
        // The driver is read from the same section; after a removal it is empty, Attach fails and
        // its reason is kept in unbound.
        AttachResult bound = cut_.plotter.Attach(Key(ini, section, "Driver").c_str(),
                                                 section.c_str(), ini.c_str(), nullptr);
        if (!bound) {
            unbound = bound.text;
            return false;
        }
        InStrStream in(kSquare, long(std::strlen(kSquare)));
        ColorWPFReader reader(in, 0);
        ColorPath design;
        EXPECT_TRUE(reader.Read(design));
        design.Prepare();
        // The head starts at the origin; design units are scaled by the inverse step size into
        // device steps and clipped to the cutter's full range.
        cut_.plotter.headX = cut_.plotter.headY = 0;
        cut_.plotter.Init(1);
        cut_.plotter.HPStart();
        cut_.plotter.HPEnd();
        cut_.plotter.Start(1);
        cut_.plotter.SetSpeed(1);
        floatTMatrix toDevice;
        toDevice.Scale(1 / cut_.plotter.GetStepSize(), 1 / cut_.plotter.GetStepSize());
        floatBBox clip(0, 0, float(cut_.plotter.GetMaxXStep()), float(cut_.plotter.GetMaxYStep()));
        cut_.PlotPath(design, toDevice, clip, 0, 0, 0, 0, nullptr);
        cut_.plotter.Home();
        cut_.plotter.End();
        cut_.plotter.Exit();
        cut_.plotter.Detach();
        return true;
    }

    std::unique_ptr<FakeSpooler> spooler_;
    CutSession cut_;
    std::string unbound;
};

// Set-up installs the section and makes it the active cutter; its cut must match, byte for byte, a
// cut made with the shipped section.
TEST_F(CutAfterInstallTest, TheActiveCutterCutsAsTheShippedSectionAndIsGoneAfterRemoval) {
    // An empty device file, so the section can come only from the master list.
    Write(Program() + "Devices.ini", "");
    RunSetup([](HWND d) {
        Select(d, IDC_MASTER_LIST, kSection);
        Click(d, IDC_ADD);
        Click(d, IDC_NEXT);
    });
    const std::string installed = Program() + "Devices.ini";
    const std::string active = Key(Program() + "Plot.ini", "General", "CurrentPlotter");
    ASSERT_EQ(active, kSection);
    ASSERT_TRUE(Cut(installed, active, DataFolder().string() + "/installed.plt"));

    const std::string shipped = DataFolder().string() + "/shipped.ini";
    Write(shipped, *Read(SHIPPED_DEVICES_INI));
    ASSERT_TRUE(Cut(shipped, kSection, DataFolder().string() + "/shipped.plt"));
    const auto cut = Read(DataFolder().string() + "/installed.plt");
    ASSERT_TRUE(cut && !cut->empty());
    EXPECT_EQ(cut, Read(DataFolder().string() + "/shipped.plt"));

    // Removed: the section has no driver any more, and binding it fails naming it.
    Installer in;
    in.setup = true;
    in.programFolder = Program();
    // baseline holds the section while installed stays empty, so the update treats it as a removal
    // by the user.
    in.baseline = {kSection};
    ASSERT_TRUE(in.UpdateDeviceFile(Program(), false));
    EXPECT_EQ(Key(installed, active, "Driver"), "");
    EXPECT_FALSE(Cut(installed, active, DataFolder().string() + "/removed.plt"));
    EXPECT_NE(unbound.find(kSection), std::string::npos) << unbound;
}

TEST_F(CutAfterInstallTest, AChangedDefinitionReachesTheCutterOnceReinstalled) {
    Write(Program() + "Devices.ini", "");
    RunSetup([](HWND d) {
        Select(d, IDC_MASTER_LIST, kSection);
        Click(d, IDC_ADD);
        Click(d, IDC_NEXT);
    });
    std::string master = *Read(SHIPPED_DEVICES_INI);
    // The master is edited only after installation; each replacement keeps its length (15 and 10
    // bytes) and changes one character of the value.
    const std::size_t init = master.find("CutInit=PR;SP1;"), baud = master.find("BaudRate=6");
    ASSERT_NE(init, std::string::npos);
    ASSERT_NE(baud, std::string::npos);
    ASSERT_LT(baud, init); // both in the first section
    master.replace(init, 15, "CutInit=PR;SP2;");
    master.replace(baud, 10, "BaudRate=8");
    WriteMaster(master);

    Installer in;
    in.setup = true;
    in.programFolder = Program();
    in.baseline = {kSection};
    // The first call removes the section; the second adds it back, copied from the edited master
    // list, because the file no longer holds it.
    ASSERT_TRUE(in.UpdateDeviceFile(Program(), false)); // removed
    in.installed = {kSection};
    ASSERT_TRUE(in.UpdateDeviceFile(Program(), false)); // added again from the master list

    FakeCutter cutter;
    ASSERT_TRUE(cutter.IsOpen());
    ASSERT_TRUE(Cut(Program() + "Devices.ini", kSection, cutter.PortPath()));
    // Waits for the closing sequence, then checks that the received bytes begin with the edited
    // init string.
    EXPECT_TRUE(cutter.WaitForReceived("PU;SP0;"));
    EXPECT_EQ(cutter.Received().rfind("IN;PR;SP2;", 0), 0u) << cutter.Received();
    EXPECT_EQ(cutter.LineSettings().baudRate, 19200u);
}

} // namespace
