/*
 * Tests how comm32::PortTable turns a Device text into a port name, a port name into a default
 * device path under the environment's device root, and how the user's Ports.ini overrides or
 * disables those defaults. Each test builds its files inside PlatformTest's DataFolder.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <comm32/PortTable.h>
#include "testing/PlatformTest.h"
#include "win32/kernel.h"

namespace {

using comm32::PortEnvironment;
using comm32::PortTable;

using PortTableTest = PlatformTest;

// Accepted names are COM1–COM8, LPT1–LPT4 and USB, in any case, with surrounding spaces and at
// most one trailing colon. LPT may carry ".DOS" but COM may not, and USB takes no colon. Anything
// else yields an empty name.
TEST_F(PortTableTest, DeviceTextsNameThePortsOfTheTable) {
    const struct {
        const char* device;
        const char* name;
    } cases[] = {
        {"COM1", "COM1"},
        {"com3", "COM3"},
        {"COM3:", "COM3"},
        {" COM8 ", "COM8"},
        {"LPT1", "LPT1"},
        {"lpt4:", "LPT4"},
        {"LPT1.DOS", "LPT1"},
        {"lpt2.dos", "LPT2"},
        {"USB", "USB"},
        {"usb", "USB"},
        {"COM9", ""},
        {"COM0", ""},
        {"LPT5", ""},
        {"COM1::", ""},
        {"COM1.DOS", ""},
        {"COM10", ""},
        {"USB:", ""},
        {"/tmp/job.plt", ""},
        {"", ""},
        {"LPT", ""},
    };
    // The streamed text names the failing input, since a single loop runs all cases.
    for (const auto& c : cases)
        EXPECT_EQ(PortTable::normalName(c.device), c.name) << "Device=\"" << c.device << '"';
}

TEST_F(PortTableTest, DefaultsFollowTheDeviceFolder) {
    PortEnvironment environment;
    environment.devRoot = (DataFolder() / "dev").string();
    const std::string& dev = environment.devRoot;
    // COMn maps to ttyS(n-1), so COM1 gives ttyS0 and COM8 gives ttyS7. LPTn maps to lp(n-1) in
    // the same way.
    EXPECT_EQ(PortTable::devicePath("COM1", environment), dev + "/ttyS0");
    EXPECT_EQ(PortTable::devicePath("COM8", environment), dev + "/ttyS7");
    EXPECT_EQ(PortTable::devicePath("LPT2", environment), dev + "/lp1");

    // A USB printer-class node wins over the parallel port of the same number.
    std::filesystem::create_directories(dev + "/usb");
    // A one-byte regular file at usb/lp1 is enough for devicePath to prefer it for LPT2.
    std::ofstream(dev + "/usb/lp1").put('\0');
    EXPECT_EQ(PortTable::devicePath("LPT2", environment), dev + "/usb/lp1");
    // LPT1 keeps its parallel default because only usb/lp1 exists, not usb/lp0.
    EXPECT_EQ(PortTable::devicePath("LPT1", environment), dev + "/lp0");

    // COM9 is no port at all. USB has no fixed node, because it is found by its ids rather than
    // through the table's defaults.
    EXPECT_FALSE(PortTable::devicePath("COM9", environment));
    EXPECT_FALSE(PortTable::devicePath("USB", environment));
}

TEST_F(PortTableTest, TheUsersTableOverridesAndDisablesPorts) {
    const std::string table = PortTable::fileName();
    // The table's location is pinned to signdesk/Ports.ini under the data folder.
    EXPECT_EQ(table, (DataFolder() / "signdesk/Ports.ini").string());
    std::filesystem::create_directories(DataFolder() / "signdesk");
    WritePrivateProfileStringA("Ports", "COM2", "/dev/ttyUSB0", table.c_str());
    // The key is written in lower case, so that LPT1 must match it regardless of case.
    WritePrivateProfileStringA("Ports", "lpt1", "/dev/usb/lp3", table.c_str());
    WritePrivateProfileStringA("Ports", "COM1", "", table.c_str());

    PortEnvironment environment;
    EXPECT_EQ(PortTable::devicePath("COM2", environment), "/dev/ttyUSB0");
    EXPECT_EQ(PortTable::devicePath("LPT1", environment), "/dev/usb/lp3"); // keys match any case
    EXPECT_FALSE(PortTable::devicePath("COM1", environment)) << "an empty entry disables";
    // COM3 has no entry and keeps its default. devRoot is left at its default here, which yields
    // /dev.
    EXPECT_EQ(PortTable::devicePath("COM3", environment), "/dev/ttyS2");
}

} // namespace
