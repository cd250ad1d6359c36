// The setup sheet's checks: refused input, failed writes, a vanished section, the enabling
// rules, the device line, and a cut that uses what the sheet saved.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <testing/FakeCutter.h>
#include <testing/FakePort.h>
#include <testing/FakeUsbTree.h>
#include <testing/PrivateCupsd.h>
#include <win32/KernelTesting.h>
#include <win32/ProfileLock.h>
#include <win32/SpoolerTesting.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "CoralTest.h"
#include "SheetScript.h"
#include "UnreachablePrintService.h"

namespace {

using namespace sheetscript;

// Page indexes of the setup sheet as Type, Enabled, Text and Page take them, so each script names
// a page by these instead of a bare number.
constexpr int General = 0, Commands = 1, Serial = 2, Coordinates = 3;

// Two sections with CRLF line ends. Most tests compare the file with these bytes afterwards, so a
// test that ends with kDevices unchanged proves that nothing at all was written, including the
// blank line and the [Other] section.
const std::string kDevices = "[Cutter]\r\n"
                             "Driver=cutdrv-coral.dll\r\n"
                             "Device=COM2\r\n"
                             "MaxX=1000\r\n"
                             "\r\n"
                             "[Other]\r\n"
                             "Driver=cutdrv-dune.dll\r\n";

// Each test writes a devices file, binds the driver to its Cutter section, and then works the
// setup sheet through a script that runs while the sheet's window is open.
class SetupChecksTest : public CoralTest {
protected:
    // The file is written in binary mode so the CRLF line ends reach the disk unchanged. The
    // temporary stream closes at the end of the statement, before Bind reads the file. ini_ keeps
    // the path for the later ReadFile, chmod and stat calls.
    PlotterDriver* Load(const std::string& bytes) {
        ini_ = Path("Devices.ini");
        std::ofstream(ini_, std::ios::binary) << bytes;
        return Bind("Cutter");
    }
    // Registers the script for the CSetupSheet window class and then opens the sheet. Setup
    // returns only when the sheet closes, so every script ends with Ok or Cancel. The tests expect
    // 1 after a save by OK and 0 after Cancel.
    int RunSheet(PlotterDriver* driver, std::function<void(HWND)> script) {
        SetDialogScriptForClass("CSetupSheet", std::move(script));
        return driver->Setup(nullptr);
    }
    // Returns an empty string when no box was shown, so a find on it fails instead of reading from
    // an empty log.
    std::string LastMessage() const {
        auto log = MessageBoxLog();
        return log.empty() ? std::string() : log.back().text;
    }
};

// Each value is refused with a prompt that names the limits; the sheet stays, the file is
// untouched, and a valid value then saves.
TEST_F(SetupChecksTest, BadInputKeepsThePage) {
    // One refused entry: where it is typed, the text typed, and a piece the prompt must contain.
    struct Row {
        int page;
        int control;
        std::string text;
        std::string prompt; // a part of the prompt
    };
    // The rows cover text that is no number (a trailing letter, a comma as decimal point, nan),
    // values outside a range whose prompt names a bound, a template too long for MoveRel, a
    // backspace as the name, a name holding a closing bracket, and "other", which the prompt
    // refuses as another device although the section is written [Other].
    const Row rows[] = {
        {General, 1003, "1x", "number"},
        {General, 1025, "0,5", "number"},
        {General, 1025, "nan", "number"},
        {General, 1003, "5", "10"},
        {General, 1024, "4000", "500"},
        {General, 1007, "33", "32"},
        {Serial, 1036, "0", "3600"},
        {Commands, 1010, std::string(30, '#'), "MoveRel"},
        {General, 1002, "\b", "name"},
        {General, 1002, "a]b", "]"},
        {General, 1002, "other", "Another device"},
    };
    // One driver serves every row, because a refused OK neither writes the file nor reloads the
    // driver.
    PlotterDriver* driver = Load(kDevices);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RunSheet(driver,
                           [&](HWND s) {
                               // The answer is queued before OK so that the prompt closes by
                               // itself. The sheet must still be shown afterwards; Cancel then
                               // closes it, and Setup gives 0.
                               PushMessageBoxAnswer(IDOK);
                               Type(s, row.page, row.control, row.text);
                               Ok(s);
                               EXPECT_TRUE(::IsWindowVisible(s));
                               EXPECT_NE(LastMessage().find(row.prompt), std::string::npos)
                                   << LastMessage();
                               Cancel(s);
                           }),
                  0);
        // A refusal writes nothing, not even the keys of other fields, so the file must still
        // match byte for byte.
        EXPECT_EQ(ReadFile(ini_), kDevices);
    }
    // Lengths whose steps would pass 32 bits at the step size name the limit that fits.
    RunSheet(driver, [&](HWND s) {
        // Worked case: at step size 0.0001 a length of 1000000 gives 1e10 steps, past 2147483647.
        // That limit times 0.0001 is 214748.3647, so the prompt must show 214748. The corrected
        // 200000 gives 2e9 steps, which fits, and OK saves it.
        PushMessageBoxAnswer(IDOK);
        Type(s, General, 1006, "0.0001");
        Type(s, General, 1003, "1000000");
        Ok(s);
        EXPECT_NE(LastMessage().find("214748"), std::string::npos) << LastMessage();
        Type(s, General, 1003, "200000");
        Ok(s);
    });
    EXPECT_NE(ReadFile(ini_).find("MaxX=200000\r\n"), std::string::npos);
    // 200000 / 0.0001 = 2e9 steps. The tolerance of 1e3 leaves room for the rounding of a step
    // size held as a float.
    EXPECT_NEAR(double(driver->maxX), 2e9, 1e3)
        << "the driver reloaded (steps of a float step size)";
}

// Two failures in turn, a file made read-only with chmod and a write that fails with ENOSPC. Each
// must keep the sheet open with a message that names the cause.
TEST_F(SetupChecksTest, AFailedWriteNamesTheFileAndKeepsTheSheet) {
    PlotterDriver* driver = Load(kDevices);
    ::chmod(ini_.c_str(), 0444);
    // With the file at mode 0444, OK must show a message holding the file's path and the words
    // read-only, leave the sheet shown, and Cancel then gives 0.
    EXPECT_EQ(RunSheet(driver,
                       [&](HWND s) {
                           PushMessageBoxAnswer(IDOK);
                           Type(s, General, 1003, "1200");
                           Ok(s);
                           EXPECT_TRUE(::IsWindowVisible(s));
                           EXPECT_NE(LastMessage().find(ini_), std::string::npos);
                           EXPECT_NE(LastMessage().find("read-only"), std::string::npos);
                           Cancel(s);
                       }),
              0);
    struct stat st {};
    ::stat(ini_.c_str(), &st);
    // Masking with 0777 drops the file-type bits of st_mode. The mode must still be 0444, so the
    // save did not change the file's permissions to get through.
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "the read-only file is never made writable";
    EXPECT_EQ(ReadFile(ini_), kDevices);
    // MaxX=1000 loads as 40000, matching 1200 as 48000 in the Apply test (40 per unit), so an
    // unchanged value means the driver was not reloaded.
    EXPECT_EQ(driver->maxX, 40000) << "nothing reloaded";
    ::chmod(ini_.c_str(), 0644);

    // The injected ENOSPC makes the first OK fail with a disk-full message. The second OK in the
    // same script then saves MaxX=1200, and Setup gives 1.
    SdFailFileOperation(SD_FILE_WRITE, 1, ENOSPC);
    EXPECT_EQ(RunSheet(driver,
                       [&](HWND s) {
                           PushMessageBoxAnswer(IDOK);
                           Type(s, General, 1003, "1200");
                           Ok(s);
                           EXPECT_NE(LastMessage().find("disk is full"), std::string::npos);
                           Ok(s);
                       }),
              1);
    // Clears the injected failure once Setup has returned, so it reaches no later test.
    SdResetFileOperationTesting();
    EXPECT_NE(ReadFile(ini_).find("MaxX=1200"), std::string::npos);
}

// A second process holds the file's ProfileLock during the whole sheet. Saving must fail with a
// message that names 10 seconds and must leave the file as it was.
TEST_F(SetupChecksTest, ALockHeldTooLongIsReported) {
    PlotterDriver* driver = Load(kDevices);
    // The pipe makes the parent wait until the child holds the lock, so the sheet never opens
    // before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    // The child takes the lock, sends one byte and then sleeps in pause until SIGKILL, so the lock
    // is held for as long as the parent needs. The _exit(1) keeps a child whose write failed from
    // running on into the test framework.
    if (holder == 0) {
        ProfileLock lock(ini_.c_str());
        char byte = 'y';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    // Blocks until the child's byte arrives; anything but one byte fails the test here, before the
    // sheet is opened.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The fake clock is in place only while the sheet runs; it is removed before the holder is
    // killed.
    SdInstallFakeClock(1000, SYSTEMTIME{});
    EXPECT_EQ(RunSheet(driver,
                       [&](HWND s) {
                           PushMessageBoxAnswer(IDOK);
                           Type(s, General, 1003, "1200");
                           Ok(s);
                           EXPECT_NE(LastMessage().find("10 seconds"), std::string::npos);
                           Cancel(s);
                       }),
              0);
    // The holder is then killed and reaped with waitpid so no child outlives the test, and both
    // ends of the pipe are closed.
    SdRemoveFakeClock();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(ReadFile(ini_), kDevices);
}

// While the sheet is open, the script rewrites the file without the Cutter section. A Yes/No
// prompt at OK then decides whether the section is written again.
TEST_F(SetupChecksTest, AVanishedSectionIsWrittenAgainOnlyWhenAsked) {
    const std::string others = "[Other]\r\nDriver=cutdrv-dune.dll\r\n";
    PlotterDriver* driver = Load(kDevices);
    EXPECT_EQ(RunSheet(driver,
                       [&](HWND s) {
                           // This rewrite comes after the sheet has loaded its values and before
                           // OK, so OK finds its section gone.
                           std::ofstream(ini_, std::ios::binary) << others;
                           // No leaves the file exactly as the script wrote it, and Setup gives 0
                           // as for Cancel.
                           PushMessageBoxAnswer(IDNO);
                           Ok(s);
                       }),
              0);
    EXPECT_EQ(ReadFile(ini_), others);

    // Load writes kDevices again and rebinds, since the first half left the file without its
    // Cutter section.
    driver = Load(kDevices);
    EXPECT_EQ(RunSheet(driver,
                       [&](HWND s) {
                           std::ofstream(ini_, std::ios::binary) << others;
                           PushMessageBoxAnswer(IDYES);
                           Ok(s);
                       }),
              1);
    // With Yes, the rewritten bytes stay at the start and a Cutter section follows with the
    // sheet's values. This includes BaudRate=4 and StartLine=PD#,#, which kDevices never held:
    // they are what the sheet shows for absent keys.
    std::string written = ReadFile(ini_);
    EXPECT_EQ(written.find(others), 0u);
    for (const char* line : {"[Cutter]\r\n", "Device=COM2\r\n", "MaxX=1000\r\n", "BaudRate=4\r\n",
                             "StartLine=PD#,#\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

TEST_F(SetupChecksTest, EnablingRules) {
    FakeCutter cutter;
    ASSERT_TRUE(cutter.IsOpen());
    struct Port {
        std::string device;
        bool serial;
    };
    // Each case pairs a device with whether the serial controls must be enabled. Lower-case "com2"
    // and the fake cutter's path enable them; "COM9" and "LPT1:" do not.
    for (const Port& port : {Port{"com2", true}, Port{cutter.PortPath(), true}, Port{"COM9", false},
                             Port{"LPT1:", false}}) {
        SCOPED_TRACE(port.device);
        PlotterDriver* driver = Load("[Cutter]\r\nDevice=" + port.device + "\r\n");
        RunSheet(driver, [&](HWND s) {
            // All seven serial-page controls must share the same state.
            for (int id : {1019, 1020, 1021, 1022, 549, 550, 551})
                EXPECT_EQ(Enabled(s, Serial, id), port.serial) << id;
            Cancel(s);
        });
    }
    // No Device key, so the device is the LPT1 that the comment below names and the serial page is
    // disabled. isGPGL=1, OrigoPos=2 and the out-of-list BaudRate=40 set up the other rules.
    PlotterDriver* driver = Load("[Cutter]\r\nisGPGL=1\r\nOrigoPos=2\r\nBaudRate=40\r\n");
    RunSheet(driver, [&](HWND s) {
        EXPECT_TRUE(Enabled(s, Commands, 1011));
        EXPECT_FALSE(Enabled(s, Commands, 1018));
        // Clicking 1035 turns 1011 off and 1018 to 1020 on, while 1032 and 1034 are off
        // afterwards.
        Click(s, Commands, 1035);
        EXPECT_FALSE(Enabled(s, Commands, 1011));
        for (int id : {1018, 1019, 1020})
            EXPECT_TRUE(Enabled(s, Commands, id));
        EXPECT_FALSE(Enabled(s, Commands, 1032));
        EXPECT_FALSE(Enabled(s, Commands, 1034));
        EXPECT_TRUE(Enabled(s, Coordinates, 1043));
        // With OrigoPos=2, 1043 is enabled. Choosing "0" in 1042 disables 1043 and 1044, and the
        // saved file then shows OrigoPos=0.
        sdtest::Select(Page(s, Coordinates), 1042, "0");
        EXPECT_FALSE(Enabled(s, Coordinates, 1043));
        EXPECT_FALSE(Enabled(s, Coordinates, 1044));
        // A baud index outside the list shows no choice; the serial page is disabled (LPT1),
        // so none is required.
        EXPECT_EQ(Text(s, Serial, 1019), "");
        Ok(s);
    });
    // isGPGL and BaudRate=40 keep their place and value even though the list showed no choice for
    // 40. OrigoPos takes the selected 0, and Driver and MuliplePoints are appended after the
    // existing keys.
    EXPECT_EQ(ReadFile(ini_),
              "[Cutter]\r\nisGPGL=1\r\nOrigoPos=0\r\nBaudRate=40\r\nDriver=cutdrv-coral.dll\r\n"
              "MuliplePoints=1\r\n");
}

// Each device text gives one summary line in control 1050. The sheet is only opened and cancelled,
// so nothing on disk may be created by it.
TEST_F(SetupChecksTest, DeviceLineSaysWhatTheTextReaches) {
    FakeCutter cutter;
    ASSERT_TRUE(cutter.IsOpen());
    // COM3 is mapped to the fake cutter's path, and the line shows that target with "(Ports.ini)".
    FakePort com3("COM3", cutter.PortPath());
    const std::string missing = "/dev/ttyUSB97";
    // The path must not exist, or the "missing" row would prove nothing.
    ASSERT_FALSE(std::filesystem::exists(missing));
    const std::string newJob = Path("new.plt");
    const std::string oldJob = Path("old.plt");
    std::ofstream(oldJob) << "IN;";
    // An existing job whose name lies outside ASCII: ANSI in the settings, UTF-8 on disk.
    const std::string oldAnsi = Path("alt-\xe4.plt");
    std::ofstream(Path("alt-\xc3\xa4.plt")) << "IN;";
    // A folder that exists only under its UTF-8 name, which the rows reach through the ANSI form.
    std::filesystem::create_directory(Path("Auftr\xc3\xa4ge"));
    struct Row {
        std::string device;
        std::string line;
    };
    // On a missing folder the line names only the file's last part and the folder's full path. A
    // folder path that is really a file (old.plt) counts as missing. A bare name is resolved
    // against the current folder, and "USB" with no matching device reports the ids.
    const Row rows[] = {
        {"COM3", "COM3 -> " + cutter.PortPath() + " (Ports.ini)"},
        {missing, missing + ": missing"},
        {newJob, "file " + newJob + ", will be created"},
        {oldJob, "file " + oldJob},
        {oldAnsi, "file " + oldAnsi},
        {Path("neu-\xe4.plt"), "file " + Path("neu-\xe4.plt") + ", will be created"},
        // A new file needs its folder: the cut cannot make a missing one.
        {Path("jobs/new.plt"), "file new.plt: the folder " + Path("jobs") + " does not exist"},
        {Path("old.plt/new.plt"),
         "file new.plt: the folder " + Path("old.plt") + " does not exist"},
        {Path("Auftr\xe4ge/new.plt"), "file " + Path("Auftr\xe4ge/new.plt") + ", will be created"},
        {Path("Auftr\xe4ge/sub/neu-\xe4.plt"),
         "file neu-\xe4.plt: the folder " + Path("Auftr\xe4ge/sub") + " does not exist"},
        {"out.plt",
         "file " + (std::filesystem::current_path() / "out.plt").string() + ", will be created"},
        {"USB", "USB: no cutter with these ids"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        PlotterDriver* driver =
            Load("[Cutter]\r\nDevice=" + row.device + "\r\nWindowsUSBID=vid_0b4d&pid_110a\r\n");
        RunSheet(driver, [&](HWND s) {
            EXPECT_EQ(Text(s, General, 1050), row.line);
            Cancel(s);
        });
    }
    // The rows only show lines, so neither the new job file nor the jobs folder may exist
    // afterwards.
    EXPECT_FALSE(std::filesystem::exists(newJob)) << "nothing is created";
    EXPECT_FALSE(std::filesystem::exists(Path("jobs")));

    // The USB cutter plugged in; the list offers the device files present.
    FakeUsbTree usb(DataFolder() / "usb");
    // Adds a device with the ids that WindowsUSBID names, tied to the fake cutter's path. The line
    // must then start with "USB -> " and the fake device root.
    usb.AddDevice("1-2", "0b4d", "110a", cutter.PortPath());
    PlotterDriver* driver = Load("[Cutter]\r\nDevice=USB\r\nWindowsUSBID=vid_0b4d&pid_110a\r\n");
    RunSheet(driver, [&](HWND s) {
        EXPECT_EQ(Text(s, General, 1050).rfind("USB -> " + usb.DevRoot(), 0), 0u)
            << Text(s, General, 1050);
        // The Port list must offer a device file under the fake root, ttyACM0 or ttyUSB0. With it
        // selected, the baud control on the serial page must be enabled.
        EXPECT_TRUE(sdtest::Select(Page(s, General), 1001, usb.DevRoot() + "/ttyACM0") ||
                    sdtest::Select(Page(s, General), 1001, usb.DevRoot() + "/ttyUSB0"));
        EXPECT_TRUE(Enabled(s, Serial, 1019)) << "a terminal takes the serial settings";
        Cancel(s);
    });
}

// The page lists the printers once, when it opens; keys in the Port box and picks from its
// list ask the spooler nothing, and the line still tells a printer's exact name from a file's.
TEST_F(SetupChecksTest, ThePortBoxAsksForThePrintersOnlyWhenThePageOpens) {
    // Only the exact printer name, after trimming blanks, counts as a printer. A prefix, other
    // letter case or an extra character is a new file in the current folder.
    spooler_->AddPrinter("Shop Cutter");
    const auto file = [](const std::string& name) {
        return "file " + (std::filesystem::current_path() / name).string() + ", will be created";
    };
    struct Row {
        std::string keys;
        std::string line;
    };
    const Row rows[] = {
        {"Shop Cutte", file("Shop Cutte")},        {"Shop Cutter", "printer Shop Cutter"},
        {"  Shop Cutter ", "printer Shop Cutter"}, {"shop cutter", file("shop cutter")},
        {"Shop Cutter2", file("Shop Cutter2")},
    };
    PlotterDriver* driver = Load("[Cutter]\r\nDevice=" + Path("old.plt") + "\r\n");
    // The count is read before Setup, at the start of the script and after the typing. This splits
    // the listings made by the opening (2, its size then its entries) from those made while typing
    // (0).
    const unsigned before = SdPrinterListingCount();
    unsigned opened = 0, keys = 0;
    RunSheet(driver, [&](HWND s) {
        opened = SdPrinterListingCount();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.keys);
            // Type must report that the keys reached the box, and the line is read at once after
            // each row.
            EXPECT_TRUE(Type(s, General, 1001, row.keys));
            EXPECT_EQ(Text(s, General, 1050), row.line);
        }
        EXPECT_TRUE(sdtest::Select(Page(s, General), 1001, "Shop Cutter"));
        EXPECT_EQ(Text(s, General, 1050), "printer Shop Cutter");
        keys = SdPrinterListingCount() - opened;
        Cancel(s);
    });
    EXPECT_EQ(opened - before, 2u) << "one listing when the page opens: its size, its entries";
    EXPECT_EQ(keys, 0u) << "listings while typing";

    // Each opening lists them afresh.
    spooler_->AddPrinter("Plotter 2");
    // Plotter 2 was added after the first sheet closed. The line must still show it, so the
    // printer list is fetched again at each opening.
    driver = Load("[Cutter]\r\nDevice=Plotter 2\r\n");
    RunSheet(driver, [&](HWND s) {
        EXPECT_EQ(Text(s, General, 1050), "printer Plotter 2");
        Cancel(s);
    });
}

// The line for a text nobody can see whole names the character's place; without a print
// service to ask, a name without a folder says so and how to write a file instead, while a
// name with a folder is the file it always is.
TEST_F(SetupChecksTest, TheLineTellsControlCharactersAndAPrintServiceThatCannotBeReached) {
    // The rows expect the line of a print service that cannot be reached while this object exists.
    UnreachablePrintService down;
    const std::string cwd = std::filesystem::current_path().string();
    struct Row {
        std::string device;
        std::string line;
    };
    // Places count from 1: "\x7f" alone is at place 1, and the 0x01 after Path("job") sits at that
    // string's length plus one. A bare name could be a queue, so the line offers ./SignRaw
    // instead; with ./ or a folder the name is a file.
    const Row rows[] = {
        {"\x7f", "invisible character 0x7F at place 1: type it again"},
        {Path("job\x01.plt"), "invisible character 0x01 at place " +
                                  std::to_string(Path("job").size() + 1) + ": type it again"},
        {"SignRaw", "print service cannot be reached; for a file: ./SignRaw"},
        {"./SignRaw", "file " + cwd + "/SignRaw, will be created"},
        {Path("new.plt"), "file " + Path("new.plt") + ", will be created"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.device);
        PlotterDriver* driver = Load("[Cutter]\r\nDevice=" + row.device + "\r\n");
        RunSheet(driver, [&](HWND s) {
            EXPECT_EQ(Text(s, General, 1050), row.line);
            Cancel(s);
        });
    }
}

// With a print service of the test's own: its queue is a printer on the line and takes the
// cut; stopped before the sheet opens, the line says it cannot be reached and the cut writes
// no file of the queue's name.
TEST_F(SetupChecksTest, AQueueIsNoFileWhenThePrintServiceStopped) {
    // Start returns an empty string on success, or else the reason, and the test is then skipped.
    PrivateCupsd cupsd;
    const std::string why = cupsd.Start();
    if (!why.empty()) GTEST_SKIP() << "no private print service: " << why;
    // The fixture's spooler is released before the sheet, so the printer on the line must come
    // from the private service's queue.
    spooler_.reset();
    const std::string queue = PrivateCupsd::RawQueue;
    PlotterDriver* driver = Load("[Cutter]\r\nDevice=" + queue + "\r\nMoveRel=PU#,#;\r\n");
    RunSheet(driver, [&](HWND s) {
        EXPECT_EQ(Text(s, General, 1050), "printer " + queue);
        Cancel(s);
    });
    // With MoveRel=PU#,#; the move must reach the queue's raw output as PU, without aborting the
    // cut.
    Job(driver, [](PlotterDriver* d) { d->MoveTo(10, 20); });
    EXPECT_EQ(plotter_.aborted, 0);
    EXPECT_GE(cupsd.WaitIdle(), 1);
    EXPECT_NE(ReadFile(cupsd.RawOutput().string()).find("PU"), std::string::npos);

    // Once stopped, the queue name reads like SignRaw above: a bare name that offers the ./ form.
    cupsd.Stop();
    RunSheet(driver, [&](HWND s) {
        EXPECT_EQ(Text(s, General, 1050),
                  "print service cannot be reached; for a file: ./" + queue);
        Cancel(s);
    });
    // Earlier boxes are cleared so the log holds only this cut's. The queued OK closes the one
    // message the failed cut shows.
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDOK);
    Job(driver, [](PlotterDriver* d) { d->MoveTo(10, 20); });
    // The cut is aborted once. Its message names the service and the ./ form, and no file named
    // after the queue may appear, since a bare name is not written as a file.
    EXPECT_EQ(plotter_.aborted, 1);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    const std::string text = MessageBoxLog()[0].text;
    EXPECT_NE(text.find("cannot be reached"), std::string::npos) << text;
    EXPECT_NE(text.find("such as ./" + queue), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(queue)) << "no file in the current folder";
}

// A cut after the sheet's OK uses the new keys: the new bytes reach the cutter, on the new
// line settings, and the old device gets nothing.
TEST_F(SetupChecksTest, TheNextCutUsesWhatWasSaved) {
    // The sheet moves the device from COM1 to COM2, changes the MoveRel template and picks 9600
    // baud. The next Job must use all three.
    FakeCutter oldCutter, newCutter;
    ASSERT_TRUE(oldCutter.IsOpen() && newCutter.IsOpen());
    FakePort com1("COM1", oldCutter.PortPath());
    FakePort com2("COM2", newCutter.PortPath());
    PlotterDriver* driver = Load("[Cutter]\r\nDevice=COM1\r\nMoveRel=PU#,#;\r\nBaudRate=4\r\n");
    EXPECT_EQ(RunSheet(driver,
                       [](HWND s) {
                           Type(s, General, 1001, "COM2");
                           Type(s, Commands, 1010, "MV#,#;");
                           sdtest::Select(Page(s, Serial), 1019, "9600");
                           Ok(s);
                       }),
              1);
    // The template's two # take 100 and 200, giving "MV100,200;" on the new cutter. The new
    // cutter's line must run at 9600, and the old cutter must receive nothing.
    Job(driver, [](PlotterDriver* d) { d->MoveTo(100, 200); });
    EXPECT_TRUE(newCutter.WaitForReceived("MV100,200;"));
    EXPECT_EQ(newCutter.LineSettings().baudRate, 9600u);
    EXPECT_EQ(oldCutter.Received(), "");
}

// A process killed at its write, fsync or rename while OK saves leaves the old file or the
// new one, byte for byte.
TEST_F(SetupChecksTest, OkKilledMidWriteLeavesTheOldOrTheNewFile) {
    // Each kind of file step is set to kill a forked child while OK saves. The parent then
    // requires the old bytes. A final OK in the parent must give exactly `changed`, which differs
    // from kDevices only in MaxX.
    PlotterDriver* driver = Load(kDevices);
    const std::string changed = "[Cutter]\r\nDriver=cutdrv-coral.dll\r\nDevice=COM2\r\n"
                                "MaxX=1200\r\n\r\n[Other]\r\nDriver=cutdrv-dune.dll\r\n";
    for (SdFileOperation kind : {SD_FILE_WRITE, SD_FILE_FSYNC, SD_FILE_RENAME}) {
        SCOPED_TRACE(int(kind));
        // The file is rewritten before each child, so every kind starts from kDevices.
        std::ofstream(ini_, std::ios::binary) << kDevices;
        pid_t child = ::fork();
        // The kill, the script and Setup all run only in the child. Reaching _exit(0) would be a
        // normal exit, which the WIFSIGNALED check rejects.
        if (child == 0) {
            SdKillAtFileOperation(kind, 1);
            SetDialogScriptForClass("CSetupSheet", [](HWND s) {
                Type(s, General, 1003, "1200");
                Ok(s);
            });
            driver->Setup(nullptr);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadFile(ini_), kDevices);
    }
    SdResetFileOperationTesting();
    EXPECT_EQ(RunSheet(driver,
                       [](HWND s) {
                           Type(s, General, 1003, "1200");
                           Ok(s);
                       }),
              1);
    EXPECT_EQ(ReadFile(ini_), changed);
}

} // namespace

namespace {

// Every shown control of the page, with its rectangle in the page's client pixels.
std::vector<std::pair<HWND, RECT>> ShownControls(HWND page) {
    // The loop walks the page's children with GW_CHILD and then GW_HWNDNEXT, skipping hidden ones.
    // GetWindowRect gives screen coordinates, so both corners are mapped with ScreenToClient to
    // put every rectangle in the page's client space.
    std::vector<std::pair<HWND, RECT>> out;
    for (HWND c = ::GetWindow(page, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c)) continue;
        RECT r{};
        ::GetWindowRect(c, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ::ScreenToClient(page, &corners[0]);
        ::ScreenToClient(page, &corners[1]);
        r = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        out.push_back({c, r});
    }
    return out;
}

} // namespace

// The general page as shown with its values: no label is cut short by its own width, and no
// control lies over another (a unit text once hid the tool offset's label).
TEST_F(SetupChecksTest, TheGeneralPagesLabelsShowWhole) {
    PlotterDriver* driver = Load(kDevices);
    RunSheet(driver, [&](HWND s) {
        HWND page = Page(s, General);
        const auto controls = ShownControls(page);
        // More than 20 shown controls are required, so a page that failed to build cannot pass by
        // having nothing to check.
        ASSERT_GT(controls.size(), 20u);
        for (const auto& [c, r] : controls) {
            // Only Static controls with text are measured, in their own font. The WM_GETFONT font
            // is selected into the control's DC, and the old object is restored before the DC is
            // released. '&' marks a mnemonic and is not drawn, so it is left out of the measured
            // text.
            char cls[32] = "", text[128] = "";
            ::GetClassNameA(c, cls, sizeof cls);
            ::GetWindowTextA(c, text, sizeof text);
            if (std::string(cls) != "Static" || *text == '\0') continue;
            HDC dc = ::GetDC(c);
            HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageA(c, WM_GETFONT, 0, 0)));
            std::string shown;
            for (const char* t = text; *t; ++t)
                if (*t != '&') shown += *t;
            SIZE size{};
            ::GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
            ::SelectObject(dc, old);
            ::ReleaseDC(c, dc);
            // The drawn width of the text must fit the control's width in client pixels.
            EXPECT_LE(size.cx, r.right - r.left) << '"' << shown << '"';
        }
        // Each pair is checked once, since j starts after i. IntersectRect is nonzero when two
        // rectangles overlap, and the message names both texts and both control ids.
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                RECT both{};
                char a[64] = "", b[64] = "";
                ::GetWindowTextA(controls[i].first, a, sizeof a);
                ::GetWindowTextA(controls[j].first, b, sizeof b);
                EXPECT_FALSE(::IntersectRect(&both, &controls[i].second, &controls[j].second))
                    << '"' << a << "\" and \"" << b << '"' << " ids "
                    << ::GetDlgCtrlID(controls[i].first) << ", "
                    << ::GetDlgCtrlID(controls[j].first);
            }
        Cancel(s);
    });
}
