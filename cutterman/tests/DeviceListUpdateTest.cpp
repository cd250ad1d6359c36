/*
 * Runs Installer::UpdateDeviceFile over a table of cases and checks everything it leaves behind:
 * the rewritten Devices.ini, the Devices.old backup, the return value, the failed flag and any
 * message box. Each case writes its own master list and starting Devices.ini into the program
 * folder. The installed list starts as the names DeviceText reads from that starting file, minus
 * the case's removed names and plus its added ones, so the update sees only that difference. A
 * case that expects names to go unadded queues an OK answer first, because the update then shows
 * one message box.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DeviceText.h"
#include "Installer.h"
#include "InstallerTree.h"

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

// Reuses InstallerTree's per-test folder tree and adds a reader for named files from the test data
// folder.
class DeviceListUpdateTest : public InstallerTree {
protected:
    // Returns the raw bytes of a file under SD_TEST_DATA_DIR; the file is expected to exist.
    static std::string Fixture(const char* name) { return *Read(SD_TEST_DATA_DIR "/"s + name); }
};

// Sections of master.mst as they are appended: the master's own line ends.
const std::string kGamma = "[Gamma]\nDriver=cutdrv-flint.dll\nDevice=out.plt\n";
// Holds the comment line too, so a copied section keeps comments inside it. It must match the
// master fixture's Beta Cutter section byte for byte, or the expected texts below will not match.
const std::string kBeta = "[Beta Cutter]\n; the Alpha Cutter's smaller sibling\n"
                          "Driver=cutdrv-dune.dll\nDevice=LPT1\nMaxX=300\nMaxY=610\n";

TEST_F(DeviceListUpdateTest, SectionsAreRemovedAndAddedByWholeNameWithThePrintersOwnKeptApart) {
    const std::string twinAfter = Fixture("r3-device-list-protected-twin-after.ini");
    const std::string twinFirst = Fixture("r3-device-list-protected-twin-first.ini");
    const std::string afterNul = Fixture("r3-device-list-readable-after-nul.ini");
    const std::string master = MasterFixture();
    const std::string mine = "[Mine]\r\nk=0\r\n";
    // Removing Gamma here takes [Gamma] and [gamma]Readable, since names match without regard to
    // case and a printer's header of the name goes too. [Universal Gamma] and [Gamma 2] only
    // contain the name, so they stay.
    const std::string others = "[Gamma]\r\nk=1\r\n[Universal Gamma]\r\nk=3\r\n[Gamma 2]\r\nk=2\r\n"
                               "[gamma]Readable\r\nk=4";
    // One run of the update. When notAdded is empty the run must return true, set no failure and
    // show no message box.
    struct Case {
        const char* what;
        std::string master;  // Devices.mst
        std::string devices; // Devices.ini before
        Names removed, added;
        std::string after;                 // Devices.ini after
        std::optional<std::string> backup; // Devices.old; none: not written
        Names notAdded;                    // told to the user
    } cases[] = {
        // clang-format off
        {"a printer's header of the removed name goes with it",
         master, twinAfter, {"Gamma"}, {}, "", twinAfter, {}},
        {"a printer's header of the name holds back no addition",
         master, "[Gamma]Readable\r\nk=1\r\n", {}, {"Gamma"},
         "[Gamma]Readable\r\nk=1\r\n\r\n" + kGamma, "[Gamma]Readable\r\nk=1\r\n", {}},
        {"the first plain header of the name is copied",
         twinFirst, mine, {}, {"Gamma"}, mine + "\r\n[Gamma]\r\nk=2\r\n", mine, {}},
        {"a printer's header before the removed section goes too",
         master, twinFirst, {"Gamma"}, {}, "", twinFirst, {}},
        {"Readable after a NUL protects nothing: copied",
         afterNul, mine, {}, {"Gcu"}, mine + "\r\n\t[Gcu\0x-Readable\n"s, mine, {}},
        {"Readable after a NUL protects nothing: removed",
         master, afterNul, {"Gcu"}, {}, "", afterNul, {}},
        {"a printer's header and a look-alike of other names are kept",
         master, others, {"Gamma"}, {}, "[Universal Gamma]\r\nk=3\r\n[Gamma 2]\r\nk=2\r\n",
         others, {}},
        {"a key naming the cutter before its header does not start the copy",
         "[Other]\r\nComment=like the Gamma\r\n[Gamma]\r\nk=1\r\n", "", {}, {"Gamma"},
         "\r\n[Gamma]\r\nk=1\r\n", "", {}},
        {"a name the master list lacks is told; the next is still added",
         master, mine, {}, {"Delta", "Beta Cutter 2", "Beta Cutter"}, mine + "\r\n" + kBeta, mine,
         {"Delta", "Beta Cutter 2"}},
        {"only a name the master list lacks: nothing is written",
         master, mine, {}, {"Delta"}, mine, std::nullopt, {"Delta"}},
        // clang-format on
    };
    // Each case rewrites the master and Devices.ini from scratch, so no case depends on the one
    // before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMaster(c.master);
        Write(Program() + "Devices.ini", c.devices);
        // A backup left by the previous case would otherwise satisfy this case's check on
        // Devices.old.
        std::filesystem::remove(Program() + "Devices.old");
        Installer in;
        in.setup = true;
        in.programFolder = Program();
        // Installed starts equal to the baseline, so only the names listed in removed and added
        // differ between the two.
        in.baseline = DeviceText(c.devices).ListedNames();
        in.installed = in.baseline;
        for (const std::string& name : c.removed) {
            // A removed name that is not listed would leave the case testing nothing, so this
            // stops the case first.
            ASSERT_TRUE(ContainsName(in.installed, name));
            RemoveName(in.installed, name);
        }
        in.installed.insert(in.installed.end(), c.added.begin(), c.added.end());
        if (!c.notAdded.empty()) PushMessageBoxAnswer(IDOK);
        // The message-box log persists across the loop's cases, so each check counts from the size
        // taken here.
        const std::size_t shown = MessageBoxLog().size();

        // True only when every added name was found in the master list; one missing name makes it
        // false, as in the Delta cases.
        EXPECT_EQ(in.UpdateDeviceFile(Program(), false), c.notAdded.empty());
        EXPECT_EQ(Read(Program() + "Devices.ini"), c.after);
        EXPECT_EQ(Read(Program() + "Devices.old"), c.backup);
        EXPECT_EQ(in.failed, !c.notAdded.empty());
        const auto log = MessageBoxLog();
        if (c.notAdded.empty()) {
            EXPECT_EQ(log.size(), shown);
            continue;
        }
        // The expected text is a fixed sentence followed by one CR LF line per missing name, in
        // the order the names were added. The Beta case, for example, ends in "\r\nDelta\r\nBeta
        // Cutter 2".
        std::string text = "These cutters were not added, as Devices.mst holds no definition of "
                           "them:";
        for (const std::string& name : c.notAdded)
            text += "\r\n" + name;
        ASSERT_EQ(log.size(), shown + 1);
        EXPECT_EQ(log.back().text, text);
        EXPECT_EQ(log.back().caption, "Oops");
        // The failure text must contain every missing name, not just the first.
        for (const std::string& name : c.notAdded)
            EXPECT_NE(in.failure.find(name), std::string::npos) << in.failure;
    }
}

} // namespace
