/*
 * Tests the USB side of comm32. parseUsbId reads a vid_/pid_ pair out of identifier texts.
 * findUsbPort walks a sysfs-style tree under environment.sysRoot for the device whose idVendor and
 * idProduct match, and reports its node under devRoot. The fixture builds that tree from id files
 * and empty folders standing for interface nodes. Printer interfaces (usbmisc/lpN, reported as
 * devRoot/usb/lpN) win over terminal ones (tty/X, reported as devRoot/X).
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <comm32/UsbPortLookup.h>
#include "testing/PlatformTest.h"

namespace {

namespace fs = std::filesystem;
using comm32::findUsbPort;
using comm32::parseUsbId;
using comm32::PortEnvironment;
using comm32::UsbId;

// Each field must be exactly four hex digits. Fields may appear in any case and either order, and
// may sit inside a longer device path. A missing field, a non-hex digit, or three or five digits
// makes the id invalid.
TEST(UsbIdTest, VendorAndProductAreReadFromTheIdentifier) {
    const struct {
        const char* text;
        bool valid;
        unsigned vendor, product;
    } cases[] = {
        {"vid_0b4d&pid_110a{a5dcbf10-6530-11d2-901f-00c04fb951ed}", true, 0x0b4d, 0x110a},
        {"vid_0b4d&pid_111c", true, 0x0b4d, 0x111c},
        {"VID_0B4D&PID_111C", true, 0x0b4d, 0x111c},
        {"\\\\?\\usb#vid_0b4d&pid_110a#5&2e1c&0&1#{a5dcbf10}", true, 0x0b4d, 0x110a},
        {"pid_110a&vid_0b4d", true, 0x0b4d, 0x110a},
        {"vid_0b4d", false, 0, 0},
        {"pid_110a", false, 0, 0},
        {"vid_0b4g&pid_110a", false, 0, 0},
        {"vid_0b4&pid_110a", false, 0, 0},
        {"vid_0b4d1&pid_110a", false, 0, 0},
        {"vid_0b4d&pid_11", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto id = parseUsbId(c.text);
        // ASSERT ends the test at the first wrong validity, so an absent id is never dereferenced
        // below.
        ASSERT_EQ(id.has_value(), c.valid);
        if (!id) continue;
        EXPECT_EQ(id->vendor, c.vendor);
        EXPECT_EQ(id->product, c.product);
    }
}

// A sysfs tree as the kernel lays out USB devices and their interfaces.
class UsbPortLookupTest : public PlatformTest {
protected:
    // devRoot need not exist. findUsbPort only builds result paths under it, as the "/devroot/..."
    // expectations show.
    void SetUp() override {
        PlatformTest::SetUp();
        environment_.sysRoot = (DataFolder() / "sys").string();
        environment_.devRoot = "/devroot";
    }

    // Each device is a folder in sys/bus/usb/devices whose idVendor and idProduct files hold hex
    // text and a newline, the way sysfs writes them.
    fs::path Device(const std::string& name, const char* vendor, const char* product) {
        fs::path device = DataFolder() / "sys/bus/usb/devices" / name;
        fs::create_directories(device);
        std::ofstream(device / "idVendor") << vendor << '\n';
        std::ofstream(device / "idProduct") << product << '\n';
        return device;
    }
    // An empty folder stands in for the node entry; the lookup needs no file inside it.
    static void Node(const fs::path& folder) { fs::create_directories(folder); }

    PortEnvironment environment_;
};

TEST_F(UsbPortLookupTest, FindsThePrinterInterfaceOfTheMatchingDevice) {
    fs::path other = Device("1-1", "046d", "c52b");
    Node(other / "1-1:1.0/usbmisc/lp0");
    fs::path cutter = Device("1-2", "0b4d", "110a");
    Node(cutter / "1-2:1.0/tty/ttyACM0"); // a terminal interface loses to the printer one
    Node(cutter / "1-2:1.1/usbmisc/lp1");
    // With this direct entry also present under devices, the lookup must still give lp1.
    Node(DataFolder() / "sys/bus/usb/devices/1-2:1.1/usbmisc/lp1"); // the kernel's link

    // The other device's ids give its own lp0, and ids that match no device give an empty path.
    EXPECT_EQ(findUsbPort({0x0b4d, 0x110a}, environment_), "/devroot/usb/lp1");
    EXPECT_EQ(findUsbPort({0x046d, 0xc52b}, environment_), "/devroot/usb/lp0");
    EXPECT_EQ(findUsbPort({0x0b4d, 0x111c}, environment_), "");
}

TEST_F(UsbPortLookupTest, TerminalInterfacesServeWhenThereIsNoPrinterInterface) {
    Node(Device("2-1", "0b4d", "111c") / "2-1:1.0/tty/ttyACM2");
    // A USB-serial adapter nests its tty folder one level deeper, under ttyUSB1, and is still
    // found.
    Node(Device("3-4", "0403", "6001") / "3-4:1.0/ttyUSB1/tty/ttyUSB1");
    EXPECT_EQ(findUsbPort({0x0b4d, 0x111c}, environment_), "/devroot/ttyACM2");
    EXPECT_EQ(findUsbPort({0x0403, 0x6001}, environment_), "/devroot/ttyUSB1");
}

TEST_F(UsbPortLookupTest, DevicesWithoutAUsableNodeOrWithBrokenIdsAreSkipped) {
    // The ids match but there is no node, so the search goes on to later devices instead of
    // stopping here.
    Device("1-1", "0b4d", "110a"); // no interface with a node
    // "11xa" is not hex, so this device is skipped even though it has a printer node.
    fs::path broken = Device("1-2", "0b4d", "11xa");
    Node(broken / "1-2:1.0/usbmisc/lp0");
    fs::path good = Device("1-3", "0b4d", "110a");
    Node(good / "1-3:1.0/usbmisc/lp4");
    EXPECT_EQ(findUsbPort({0x0b4d, 0x110a}, environment_), "/devroot/usb/lp4");

    // A sysRoot that does not exist gives an empty result rather than an error.
    environment_.sysRoot = (DataFolder() / "missing").string();
    EXPECT_EQ(findUsbPort({0x0b4d, 0x110a}, environment_), "");
}

} // namespace
