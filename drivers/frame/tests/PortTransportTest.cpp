/*
 * Exercises the template driver's port transport, which chooses an output from the Device key of
 * section [Cutter] and then sends the job to it. Each test writes Devices.ini in the data folder,
 * binds a fresh driver, and runs Init, Write and Exit. It then checks the kind chosen, the bytes
 * that arrived in a file, a spooled job or the fake port library, the message-box log (answers are
 * pushed in advance), and how often the test plotter was aborted. Tests that measure waits install
 * a fake clock, so time-outs pass in simulated ticks. configure_, setError_ and setReply_ script
 * the fake port before Init.
 */
#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <driverframe/DriverStrings.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/kernel.h>

#include "FrameTest.h"
#include "UnreachablePrintService.h"

namespace {

using namespace std::string_literals;

class PortTransportTest : public FrameTest {
protected:
    // A driver bound to section [Cutter] with the given keys.
    TestDriver& Driver(const std::string& keys, bool portLibrary = true) {
        // The ini is rewritten on every call. MakeDriver replaces driver_, so a reference returned
        // by an earlier call must not be used afterwards.
        ini_ = WriteFile("Devices.ini", "[Cutter]\n" + keys);
        TestDriver& d = MakeDriver(portLibrary);
        d.Bind("Cutter", ini_.c_str());
        return d;
    }

    // Runs in the data folder, where a device without a folder becomes a file.
    struct InDataFolder {
        // Changes the process's current folder for the object's lifetime, so relative device names
        // resolve in the data folder and leave no files elsewhere.
        explicit InDataFolder(const std::filesystem::path& folder)
            : previous(std::filesystem::current_path()) {
            std::filesystem::current_path(folder);
        }
        ~InDataFolder() { std::filesystem::current_path(previous); }
        std::filesystem::path previous;
    };

    // A fixed wall-clock time for the fake clock, so the run does not depend on the real date.
    static SYSTEMTIME Noon() {
        SYSTEMTIME t{};
        t.wYear = 2024;
        t.wMonth = 1;
        t.wDay = 1;
        t.wHour = 12;
        return t;
    }

    std::string ini_;
};

// A length of -1 writes up to the terminating zero, 3 writes the embedded zero byte as well, and 0
// writes nothing. The expected text uses the s suffix so the zero byte stays in the comparison.
TEST_F(PortTransportTest, FileReceivesTheBytesAsWritten) {
    std::string out = Path("job.plt");
    TestDriver& d = Driver("Device=" + out + "\n");
    d.Init();
    EXPECT_EQ(d.port_.GetKind(), PortTransport::Kind::File);
    d.Write("IN;", -1);
    d.Write("A\0B", 3);
    d.Write("ignored", 0);
    d.Exit();
    EXPECT_FALSE(d.port_.IsOpen());
    EXPECT_EQ(ReadFile(out), "IN;A\0B"s);
    // After Exit the port is closed, so a timed write reports 0.
    EXPECT_EQ(d.WriteWithTimeout(10, "x", 1), 0); // closed
    EXPECT_TRUE(MessageBoxLog().empty());
}

// The device text is ANSI (code page 1252) with either separator: the file on disk carries
// its name in UTF-8, and a failure names it as typed.
TEST_F(PortTransportTest, AFileNameOutsideAsciiIsCreatedUnderItsUtf8Name) {
    // Each case pairs the device bytes as stored with the name expected on disk. The second case
    // also uses a backslash that must become a folder separator into sub.
    std::filesystem::create_directories(Path("sub"));
    struct Case {
        std::string device; // as stored, ANSI
        std::string onDisk; // UTF-8
    } cases[] = {
        {Path("Gr\xf6\xdf"
              "e\xd7"
              "2.plt"),
         Path("Gr\xc3\xb6\xc3\x9f"
              "e\xc3\x97"
              "2.plt")},
        {Path("sub") + "\\caf\xe9.plt", Path("sub/caf\xc3\xa9.plt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        TestDriver& d = Driver("Device=" + c.device + "\n");
        d.Init();
        d.Write("IN;", -1);
        d.Exit();
        EXPECT_EQ(ReadFile(c.onDisk), "IN;");
        EXPECT_FALSE(std::filesystem::exists(c.device)) << "no file under the ANSI bytes";
    }
    EXPECT_TRUE(MessageBoxLog().empty());
    // The folder does not exist, so opening fails. The message repeats the device exactly as
    // stored.
    const std::string missing = Path("no\xe9/job.plt");
    TestDriver& d = Driver("Device=" + missing + "\n");
    PushMessageBoxAnswer(IDOK);
    d.Init();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "cannot open " + missing + ": No such file or directory");
    d.Exit();
}

TEST_F(PortTransportTest, DeviceIsReadAgainAtEachOpening) {
    std::string first = Path("first.plt"), second = Path("second.plt");
    TestDriver& d = Driver("Device=" + first + "\n");
    // The key is changed after Bind but before Init, so the bytes go to the new file while
    // GetDeviceName still reports the bound one.
    WritePrivateProfileStringA("Cutter", "Device", second.c_str(), ini_.c_str());
    d.Init();
    d.Write("X", -1);
    d.Exit();
    EXPECT_EQ(ReadFile(second), "X");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(std::string(d.GetDeviceName()), first); // the section as loaded
}

// A file that cannot be created gives one message and one abort. Later writes are dropped without
// a second message.
TEST_F(PortTransportTest, FileThatCannotBeCreatedAbortsTheJob) {
    std::string out = Path("no/such/folder/job.plt");
    TestDriver& d = Driver("Device=" + out + "\n");
    PushMessageBoxAnswer(IDOK);
    d.Init();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "cannot open " + out + ": No such file or directory");
    EXPECT_EQ(plotter_.aborted, 1);
    d.Write("PU0,0;", -1); // dropped without a second message
    d.Exit();
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

TEST_F(PortTransportTest, FileWriteFailureAbortsTheJob) {
    // A file size limit fails the writes as a full disk would.
    std::string out = Path("job.plt");
    TestDriver& d = Driver("Device=" + out + "\n");
    // The size limit is set to 4096 bytes, and 1000 writes of 10 bytes each ask for 10000. SIGXFSZ
    // is ignored so the excess write fails with an error instead of ending the process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    PushMessageBoxAnswer(IDOK);
    d.Init();
    for (int i = 0; i < 1000; ++i)
        d.Write("PD100,100;", -1);
    d.Exit();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "write failed on " + out);
    EXPECT_EQ(plotter_.aborted, 1);
}

// Paths under /dev, their backslash form, and a symlink resolving to /dev/null all go to the port
// library. A plain file path does not. reset_ zeroes the open count for each case.
TEST_F(PortTransportTest, DeviceFilesGoToThePortLibrary) {
    struct Case {
        std::string device;
        bool port;
    };
    const std::string link = Path("cutter-link");
    std::filesystem::create_symlink("/dev/null", link);
    const Case cases[] = {
        {"/dev/ttyUSB0", true}, {"/dev/usb/lp0", true}, {"/dev/ttyUSB9", true},
        {"\\dev\\ttyS1", true}, {link, true},           {Path("cut.plt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        reset_();
        TestDriver& d = Driver("Device=" + c.device + "\n");
        d.Init();
        EXPECT_EQ(d.port_.GetKind(),
                  c.port ? PortTransport::Kind::PortLibrary : PortTransport::Kind::File);
        EXPECT_EQ(openCount_(), c.port ? 1 : 0);
        d.Exit();
    }
    // Opening a device that does not exist must not create it as a file.
    EXPECT_FALSE(std::filesystem::exists("/dev/ttyUSB9"));
}

TEST_F(PortTransportTest, APortThatCannotBeOpenedIsReportedWithTheLibrarysReason) {
    struct Case {
        const char* reason; // what the port library says; null: it says nothing
        std::string message;
    };
    const Case cases[] = {
        {"COM1 (/dev/ttyS0): Permission denied; the device belongs to the group dialout",
         "cannot open COM1 (/dev/ttyS0): Permission denied; the device belongs to the group "
         "dialout"},
        {"", "cannot open COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        reset_();
        // A last argument of 1 makes the fake refuse to open (as in
        // PortThatCannotBeOpenedAbortsTheJob). The reason set by setError_ follows "cannot open ",
        // and an empty reason leaves just the device name.
        configure_(INT_MAX, 0, 1);
        setError_(c.reason);
        TestDriver& d = Driver("Device=COM1\n");
        PushMessageBoxAnswer(IDOK);
        d.Init();
        EXPECT_FALSE(d.port_.IsOpen());
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog().back().text, c.message);
        EXPECT_EQ(plotter_.aborted, 1);
        SdClearMessageBoxes();
        plotter_.aborted = 0;
    }
}

// The spooled job takes its document name from jobName and is sent as RAW on one page. It is
// ended, and no printer handle is left open.
TEST_F(PortTransportTest, PrinterGetsARawJobNamedAfterTheJob) {
    SdAddFakePrinter("Vinyl Cutter");
    TestDriver& d = Driver("Device=Vinyl Cutter\n");
    d.jobName = "Shop sign";
    d.Init();
    EXPECT_EQ(d.port_.GetKind(), PortTransport::Kind::Printer);
    d.Write("IN;PU0,0;", -1);
    d.Exit();
    auto jobs = SdSpooledJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Vinyl Cutter");
    EXPECT_EQ(jobs[0].document, "Shop sign");
    EXPECT_EQ(jobs[0].datatype, "RAW");
    EXPECT_EQ(jobs[0].bytes, "IN;PU0,0;");
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_EQ(SdOpenPrinterCount(), 0);
}

TEST_F(PortTransportTest, PrinterFailuresAbortTheJob) {
    struct Case {
        DWORD refusal;
        const char* message;
    } cases[] = {
        {SD_REFUSE_OPEN, "cannot open Refusing"},
        {SD_REFUSE_START_DOC, "cannot open Refusing"},
        {SD_REFUSE_START_PAGE, "cannot open Refusing"},
        {SD_REFUSE_WRITE, "write failed on Refusing"},
    };
    // The spooler is reinstalled for each case. A refusal at open, at document start or at page
    // start reads as "cannot open", and a refused write reads as "write failed". Two writes still
    // give only one message.
    for (const Case& c : cases) {
        SdInstallFakeSpooler();
        SdAddFakePrinter("Refusing", c.refusal);
        SdClearMessageBoxes();
        plotter_.aborted = 0;
        TestDriver& d = Driver("Device=Refusing\n");
        PushMessageBoxAnswer(IDOK);
        d.Init();
        d.Write("IN;", -1);
        d.Write("IN;", -1);
        d.Exit();
        ASSERT_EQ(MessageBoxLog().size(), 1u) << c.refusal;
        EXPECT_EQ(MessageBoxLog()[0].text, c.message);
        EXPECT_EQ(plotter_.aborted, 1);
        EXPECT_EQ(SdOpenPrinterCount(), 0);
    }
}

// Port names match without regard to case and may end in a colon. COM8 still counts as a port
// while COM9 is taken as a file name. Printer names must match exactly, and an existing printer
// wins over a USB id.
TEST_F(PortTransportTest, DeviceTextChoosesThePort) {
    SdAddFakePrinter("USB");
    SdAddFakePrinter("Cutter Queue");
    struct Case {
        std::string device;
        std::string usbId;
        PortTransport::Kind kind;
    } cases[] = {
        {"com3", "", PortTransport::Kind::PortLibrary},
        {"COM3:", "", PortTransport::Kind::PortLibrary},
        {"lpt4", "", PortTransport::Kind::PortLibrary},
        {"COM8", "", PortTransport::Kind::PortLibrary},
        {"COM9", "", PortTransport::Kind::File},
        {"LPT1.DOS", "", PortTransport::Kind::File},
        {"Cutter Queue", "", PortTransport::Kind::Printer},
        {"cutter queue", "", PortTransport::Kind::File},            // printer names match with case
        {"USB", "vid_1234&pid_5678", PortTransport::Kind::Printer}, // a printer wins
    };
    InDataFolder here(DataFolder());
    for (const Case& c : cases) {
        TestDriver& d = Driver("Device=" + c.device + "\nWindowsUSBID=" + c.usbId + "\n");
        d.Init();
        EXPECT_TRUE(d.port_.IsOpen()) << c.device;
        EXPECT_EQ(d.port_.GetKind(), c.kind) << c.device;
        d.Exit();
        if (c.kind == PortTransport::Kind::File) {
            EXPECT_TRUE(std::filesystem::exists(DataFolder() / c.device)) << c.device;
        }
    }
    // The four port-library openings are com3, COM3:, lpt4 and COM8.
    EXPECT_EQ(openCount_(), 4);
    EXPECT_STREQ(lastSection_(), "Cutter");

    // With no printers, "USB" plus an id goes to the port library. Only the upper-case name
    // qualifies, and an empty id leaves a file.
    SdInstallFakeSpooler(); // no printers
    struct UsbCase {
        std::string device;
        std::string usbId;
        PortTransport::Kind kind;
    } usbCases[] = {
        {"USB", "vid_1234&pid_5678", PortTransport::Kind::PortLibrary},
        {"usb", "vid_1234&pid_5678", PortTransport::Kind::File}, // USB only as written
        {"USB", "", PortTransport::Kind::File},
    };
    for (const UsbCase& c : usbCases) {
        TestDriver& d = Driver("Device=" + c.device + "\nWindowsUSBID=" + c.usbId + "\n");
        d.Init();
        EXPECT_EQ(d.port_.GetKind(), c.kind) << c.device << " " << c.usbId;
        d.Exit();
    }
    EXPECT_FALSE(isOpen_());
}

// The owner is told what each opening reached: a file by its whole path, however it was
// written, a print queue and a port by their names.
TEST_F(PortTransportTest, TheOwnerIsToldWhatEachOpeningReached) {
    SdAddFakePrinter("Vinyl Cutter");
    std::filesystem::create_directories(Path("sub"));
    InDataFolder here(DataFolder());
    const std::filesystem::path cwd = std::filesystem::current_path();
    using Output = TestPlotter::Output;
    const std::pair<std::string, Output> cases[] = {
        {"Vinyl Cutter", {DriverOutput::PrintQueue, "Vinyl Cutter"}},
        {"COM1", {DriverOutput::Port, "COM1"}},
        {"job.plt", {DriverOutput::File, (cwd / "job.plt").string()}},
        {"./sub/../sub\\job.plt", {DriverOutput::File, (cwd / "sub/job.plt").string()}},
        {Path("abs.plt"), {DriverOutput::File, Path("abs.plt")}},
    };
    for (const auto& [device, output] : cases) {
        SCOPED_TRACE(device);
        plotter_.outputs.clear();
        TestDriver& d = Driver("Device=" + device + "\n");
        d.Init();
        d.Exit();
        EXPECT_EQ(plotter_.outputs, std::vector<Output>{output});
    }
    // A port that does not open reports no output.
    plotter_.outputs.clear();
    // The fake refuses to open here, so no output is reported.
    configure_(100, 0, 1);
    PushMessageBoxAnswer(IDOK);
    Driver("Device=COM2\n").Init();
    EXPECT_TRUE(plotter_.outputs.empty());
}

// A device text with a character that cannot be seen is refused before anything is opened,
// naming the character's place: no file, no port, no message but the one.
TEST_F(PortTransportTest, ANameWithAControlCharacterIsRefused) {
    std::filesystem::create_directories(Path("jobs"));
    struct Case {
        std::string device;
        std::string says;
    };
    // Places count from 1: in "job\x01.plt" the letters j, o, b take places 1 to 3, so the control
    // character is at place 4. Path("") ends with the folder separator, so "jo" brings the
    // character to its length plus 3.
    const Case cases[] = {
        {"\x7f", "(code 0x7F) at place 1."},
        {"job\x01.plt", "(code 0x01) at place 4."},
        {Path("jo\x1b") + "/out.plt",
         "(code 0x1B) at place " + std::to_string(Path("").size() + 3)},
        {Path("jobs/out\x7f.plt"),
         "(code 0x7F) at place " + std::to_string(Path("jobs/out").size() + 1)},
        {"COM1\x7f", "(code 0x7F) at place 5."},
    };
    InDataFolder here(DataFolder());
    const auto listing = [this] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder()))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    // The ini is written before the first listing, so the later rewrites change no entry in the
    // listing.
    Driver("Device=COM1\n");
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        SdClearMessageBoxes();
        plotter_.aborted = 0;
        TestDriver& d = Driver("Device=" + c.device + "\n");
        PushMessageBoxAnswer(IDOK);
        d.Init();
        d.Write("IN;", -1);
        d.Exit();
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        const std::string text = MessageBoxLog()[0].text;
        EXPECT_EQ(text.rfind("cannot open The port \"", 0), 0u) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find("Use a name without it."), std::string::npos) << text;
        EXPECT_EQ(plotter_.aborted, 1);
    }
    EXPECT_EQ(openCount_(), 0);
    EXPECT_EQ(listing(), before) << "nothing was made";
}

// A port box left empty (or blank) is no file and no queue, whether the print service answers or
// not: the cut stops saying that no port is set.
TEST_F(PortTransportTest, NoPortSetIsRefused) {
    InDataFolder here(DataFolder());
    const auto listing = [this] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder()))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    Driver("Device=COM1\n");
    const std::vector<std::string> before = listing();
    // Empty and blank device texts are refused the same way whether the print service answers or
    // is unreachable.
    for (const bool serviceDown : {false, true}) {
        std::optional<UnreachablePrintService> down;
        if (serviceDown) down.emplace();
        for (const std::string device : {"", "  "}) {
            SCOPED_TRACE(std::string(serviceDown ? "service down, " : "") + "\"" + device + "\"");
            SdClearMessageBoxes();
            plotter_.aborted = 0;
            TestDriver& d = Driver("Device=" + device + "\n");
            PushMessageBoxAnswer(IDOK);
            d.Init();
            EXPECT_FALSE(d.port_.IsOpen());
            d.Write("IN;", -1);
            d.Exit();
            EXPECT_EQ(plotter_.aborted, 1);
            ASSERT_EQ(MessageBoxLog().size(), 1u);
            EXPECT_NE(MessageBoxLog()[0].text.find("No port is set for this cutter."),
                      std::string::npos)
                << MessageBoxLog()[0].text;
        }
    }
    EXPECT_EQ(openCount_(), 0);
    EXPECT_EQ(listing(), before) << "nothing was made";
}

// Without a print service to ask, a name without a folder may be a print queue: it is not
// taken for a file in the current folder. A name with a folder, a port and a device file are
// what they always are.
TEST_F(PortTransportTest, WithoutThePrintersANameWithoutAFolderIsNoFile) {
    // The print service is unreachable for the whole test. A bare name is refused with a hint to
    // write ./name, while a name with a folder, a port or a /dev path opens as usual.
    UnreachablePrintService down;
    InDataFolder here(DataFolder());
    const std::filesystem::path cwd = std::filesystem::current_path();
    struct Case {
        std::string device;
        PortTransport::Kind kind;
        bool opens;
    };
    const Case cases[] = {
        {"SignRaw", PortTransport::Kind::File, false},
        {"LPT1.DOS", PortTransport::Kind::File, false},
        {"./SignRaw", PortTransport::Kind::File, true},
        {Path("out.plt"), PortTransport::Kind::File, true},
        {"COM1", PortTransport::Kind::PortLibrary, true},
        {"/dev/ttyUSB0", PortTransport::Kind::PortLibrary, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        SdClearMessageBoxes();
        plotter_.aborted = 0;
        TestDriver& d = Driver("Device=" + c.device + "\n");
        if (!c.opens) PushMessageBoxAnswer(IDOK);
        d.Init();
        EXPECT_EQ(d.port_.IsOpen(), c.opens);
        EXPECT_EQ(d.port_.GetKind(), c.kind);
        d.Write("IN;", -1);
        d.Exit();
        EXPECT_EQ(plotter_.aborted, c.opens ? 0 : 1);
        if (c.opens) {
            EXPECT_TRUE(MessageBoxLog().empty());
            continue;
        }
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        const std::string text = MessageBoxLog()[0].text;
        EXPECT_NE(text.find("the print service at " + down.Address() + " cannot be reached"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("such as ./" + c.device + "."), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(cwd / c.device)) << "no file in the current folder";
    }
    // The files prove that the opened cases really received their bytes.
    EXPECT_EQ(ReadFile((cwd / "SignRaw").string()), "IN;");
    EXPECT_EQ(ReadFile(Path("out.plt")), "IN;");
}

TEST_F(PortTransportTest, PortLibraryTakesTheDataInPieces) {
    // The fake accepts three bytes a call, so the commands go out in pieces, and the owner is
    // polled along the way.
    configure_(3, 0, 0);
    TestDriver& d = Driver("Device=COM1\n");
    d.Init();
    // Transmit mode 1 is the default after Init. lastMode_ records the mode used by the latest
    // send.
    EXPECT_EQ(d.port_.GetTransmitMode(), 1);
    d.Write("PU100,200;PD300,400;", -1);
    EXPECT_EQ(lastMode_(), 1);
    d.port_.SetTransmitMode(0);
    d.Write("SP0;", -1);
    EXPECT_EQ(lastMode_(), 0);
    d.Exit();
    EXPECT_EQ(FakeWritten(), "PU100,200;PD300,400;SP0;");
    EXPECT_FALSE(isOpen_());
    EXPECT_GT(plotter_.polls, 0);
}

// TimeOut=1 means 1000 simulated milliseconds. After Yes the driver waits a second full time-out
// before asking again, and No then aborts, so the wait falls between 2000 and 2500 ms.
TEST_F(PortTransportTest, TimeOutQuestionWaitsAFullTimeOutAfterYes) {
    SdInstallFakeClock(1000, Noon());
    configure_(0, 0, 0);
    TestDriver& d = Driver("Device=COM1\nTimeOut=1\n");
    d.Init();
    PushMessageBoxAnswer(IDYES);
    PushMessageBoxAnswer(IDNO);
    DWORD start = GetTickCount();
    d.Write("PU0,0;", -1);
    DWORD waited = GetTickCount() - start;
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].text, "timeout on COM1");
    EXPECT_EQ(MessageBoxLog()[0].style & MB_TYPEMASK, UINT(MB_YESNO));
    // The second question comes only after a second full time-out.
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 2500u);
    EXPECT_EQ(plotter_.aborted, 1);
    d.Write("PU0,0;", -1); // the job is over: no further question
    d.Exit();
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    // The fake accepted no byte, so nothing arrived.
    EXPECT_EQ(FakeWritten(), "");
}

// "0", "x" and "-5" all load as 60, and the one question comes after 60000 to 60500 ms.
TEST_F(PortTransportTest, ATimeOutThatIsNoTimeTakesSixtySeconds) {
    for (const char* value : {"0", "x", "-5"}) {
        SCOPED_TRACE(value);
        SdInstallFakeClock(1000, Noon());
        reset_();
        configure_(0, 0, 0);
        TestDriver& d = Driver(std::string("Device=COM1\nTimeOut=") + value + "\n");
        EXPECT_EQ(d.Section().timeOut, 60);
        d.Init();
        PushMessageBoxAnswer(IDNO);
        DWORD start = GetTickCount();
        d.Write("PU0,0;", -1);
        DWORD waited = GetTickCount() - start;
        d.Exit();
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_GE(waited, 60000u);
        EXPECT_LT(waited, 60500u);
        SdClearMessageBoxes();
        plotter_.aborted = 0;
        SdRemoveFakeClock();
    }
}

// An abort at the fifth poll ends the wait with no time-out question.
TEST_F(PortTransportTest, AbortWhileWaitingEndsTheWrite) {
    SdInstallFakeClock(0, Noon());
    configure_(0, 0, 0);
    TestDriver& d = Driver("Device=COM1\nTimeOut=60\n");
    d.Init();
    plotter_.abortAtPoll = 5;
    d.Write("PU0,0;", -1);
    EXPECT_EQ(plotter_.polls, 5);
    EXPECT_TRUE(MessageBoxLog().empty());
    d.Exit();
}

TEST_F(PortTransportTest, AnAbortTakesEffectBetweenCommands) {
    // Three bytes a call: the abort comes while the first command is half sent.
    configure_(3, 0, 0);
    TestDriver& d = Driver("Device=COM1\n");
    d.Init();
    plotter_.polls = 0;
    plotter_.abortAtPoll = 3; // the entry's poll, the first piece's, then mid-command
    d.Write("PU100,200;", -1);
    EXPECT_EQ(plotter_.aborted, 1);
    // The abort is honored only after the whole first command has gone out. Later writes are
    // dropped.
    d.Write("PD300,400;", -1);
    EXPECT_EQ(FakeWritten(), "PU100,200;");
    EXPECT_TRUE(d.port_.UserAborted());
    // Finishing writes past the abort; a port failure is no user's abort.
    d.port_.SetFinishing(true);
    d.Write("SP0;", -1);
    d.port_.SetFinishing(false);
    EXPECT_EQ(FakeWritten(), "PU100,200;SP0;");
    d.Exit();
    // Exit clears the user-abort flag.
    EXPECT_FALSE(d.port_.UserAborted());
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(PortTransportTest, TransmissionErrorAbortsTheJob) {
    // A negative first argument makes the fake fail every send. The second write adds no further
    // message.
    configure_(-1, 0, 0);
    TestDriver& d = Driver("Device=COM1\n");
    d.Init();
    PushMessageBoxAnswer(IDOK);
    d.Write("PU0,0;", -1);
    d.Write("PU0,0;", -1);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "write failed on COM1");
    EXPECT_EQ(plotter_.aborted, 1);
    d.Exit();
}

TEST_F(PortTransportTest, PortThatCannotBeOpenedAbortsTheJob) {
    configure_(100, 0, 1);
    TestDriver& d = Driver("Device=COM2\n");
    PushMessageBoxAnswer(IDOK);
    d.Init();
    EXPECT_FALSE(d.port_.IsOpen());
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "cannot open COM2");
    EXPECT_EQ(plotter_.aborted, 1);
}

// An owner that takes driver messages gets the time-out question and the failures with their
// cause and text, its answers decide, and the driver opens no box itself.
TEST_F(PortTransportTest, MessagesGoToAnOwnerThatTakesThem) {
    // With takesMessages set, questions and failures go to the plotter, which answers from answers
    // in order. Each entry records the string id, the text and the box style.
    SdInstallFakeClock(1000, Noon());
    plotter_.takesMessages = true;
    {
        configure_(0, 0, 0);
        TestDriver& d = Driver("Device=COM1\nTimeOut=1\n");
        d.Init();
        plotter_.answers = {IDYES, IDNO};
        d.Write("PU0,0;", -1);
        d.Exit();
        ASSERT_EQ(plotter_.told.size(), 2u);
        for (const TestPlotter::Told& t : plotter_.told) {
            EXPECT_EQ(t.cause, UINT(IDS_PORT_TIMEOUT));
            EXPECT_EQ(t.text, "timeout on COM1");
            EXPECT_EQ(t.style, UINT(MB_YESNO | MB_ICONQUESTION));
        }
        EXPECT_EQ(plotter_.aborted, 1);
    }
    plotter_.told.clear();
    plotter_.aborted = 0;
    {
        configure_(100, 0, 1);
        TestDriver& d = Driver("Device=COM2\n");
        d.Init();
        EXPECT_FALSE(d.port_.IsOpen());
        ASSERT_EQ(plotter_.told.size(), 1u);
        EXPECT_EQ(plotter_.told[0].text, "cannot open COM2");
        EXPECT_EQ(plotter_.told[0].style, UINT(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(plotter_.aborted, 1);
    }
    EXPECT_TRUE(MessageBoxLog().empty());
}

// The missing library is reported once when the driver is made. After that, only port devices
// fail, and they fail without any open attempt. A file device set later still works.
TEST_F(PortTransportTest, WithoutThePortLibraryOnlyPortsFail) {
    TestDriver& d = Driver("Device=COM1\n", false);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "no port library");
    EXPECT_EQ(MessageBoxLog()[0].style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    PushMessageBoxAnswer(IDOK);
    d.Init();
    d.Write("IN;", -1);
    d.Exit();
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[1].text, "port COM1 unavailable");
    EXPECT_EQ(plotter_.aborted, 1);
    EXPECT_EQ(openCount_(), 0);

    plotter_.aborted = 0;
    std::string out = Path("still.plt");
    WritePrivateProfileStringA("Cutter", "Device", out.c_str(), ini_.c_str());
    d.Init();
    d.Write("IN;", -1);
    d.Exit();
    EXPECT_EQ(ReadFile(out), "IN;");
}

TEST_F(PortTransportTest, ReadStopsAtATerminatorOrAfterTheTimeOut) {
    // chunk limits the bytes delivered per read, and terminators lists the bytes that end a reply.
    // The count returned excludes the terminator: "10,20;30\n" stops at ';' with 5 bytes.
    struct Case {
        std::string reply;
        int chunk;
        const char* terminators;
        int size;
        int expected;
    } cases[] = {
        {"1,2\r", 0, "\r\n;", 79, 3},
        {"1,2\r", 1, "\r\n;", 79, 3}, // the reply may come byte by byte
        {"10,20;30\n", 2, "\r\n;", 79, 5},
        {"12\0"s + "34", 0, "\r", 79, 2}, // a zero byte ends the reply too
        {"1,2\r", 0, nullptr, 3, 3},      // full buffer
        {"1,2", 0, "\r", 79, 3},          // time-out with what came
        {"", 0, "\r", 79, 0},
    };
    SdInstallFakeClock(0, Noon());
    TestDriver& d = Driver("Device=COM1\n");
    d.Init();
    for (const Case& c : cases) {
        setReply_(c.reply.data(), int(c.reply.size()), c.chunk);
        char buffer[80];
        DWORD start = GetTickCount();
        EXPECT_EQ(d.ReadWithTimeout(buffer, c.size, 500, c.terminators), c.expected) << c.reply;
        // A reply that came whole without a terminator, as in "1,2" or the empty reply, must have
        // waited the full 500 ms.
        if (c.expected == int(c.reply.size()) && c.terminators) {
            EXPECT_GE(GetTickCount() - start, 500u) << c.reply; // no terminator came
        }
    }
    d.Exit();

    std::string out = Path("reply.plt");
    WritePrivateProfileStringA("Cutter", "Device", out.c_str(), ini_.c_str());
    d.Init();
    char buffer[8];
    // A file device has nothing to read, so the read reports -1.
    EXPECT_EQ(d.ReadWithTimeout(buffer, 8, 500, "\r"), -1); // files do not answer
    d.Exit();
}

TEST_F(PortTransportTest, WriteWithTimeoutGivesUp) {
    SdInstallFakeClock(0, Noon());
    TestDriver& d = Driver("Device=COM1\n");
    d.Init();
    // A timed write returns 1 when all bytes were taken. It returns 0 after 200 ms with nothing
    // taken, and 0 on a send error, with no message in either case.
    EXPECT_EQ(d.WriteWithTimeout(200, "OH;", -1), 1);
    configure_(0, 0, 0);
    DWORD start = GetTickCount();
    EXPECT_EQ(d.WriteWithTimeout(200, "OA;", -1), 0);
    EXPECT_GE(GetTickCount() - start, 200u);
    configure_(-1, 0, 0);
    EXPECT_EQ(d.WriteWithTimeout(200, "OA;", -1), 0);
    d.Exit();
    EXPECT_EQ(FakeWritten(), "OH;");
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(PortTransportTest, DrainingAsksAfterTheTimeOut) {
    SdInstallFakeClock(0, Noon());
    // The middle argument sets when draining completes: 3 means ready at the fourth poll, and -1
    // means never. Never draining leads to the time-out question, and No aborts.
    configure_(100, 3, 0);
    TestDriver& d = Driver("Device=COM1\nTimeOut=1\n");
    d.Init();
    d.port_.WaitUntilSent(); // ready at the fourth poll
    EXPECT_TRUE(MessageBoxLog().empty());
    d.Exit();

    configure_(100, -1, 0);
    d.Init();
    PushMessageBoxAnswer(IDNO);
    d.port_.WaitUntilSent();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(plotter_.aborted, 1);
    d.Exit();
}

TEST_F(PortTransportTest, OverlongCommandIsRefusedAndReportedOnce) {
    std::string out = Path("long.plt");
    // The MoveRel template is over the command length limit. Sending it fails every time, but it
    // is reported once, aborts once, and leaves the file empty.
    TestDriver& d =
        Driver("Device=" + out + "\nMoveRel=PU#,#;" + std::string(260, 'x') + "\nLineRel=PD#,#;\n");
    d.Init();
    PushMessageBoxAnswer(IDOK);
    EXPECT_FALSE(d.Send(Cmd::MoveRel, {1, 2}));
    EXPECT_FALSE(d.Send(Cmd::MoveRel, {1, 2}));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "command too long in Cutter");
    EXPECT_EQ(plotter_.aborted, 1);
    d.Exit();
    EXPECT_EQ(ReadFile(out), "");
}

} // namespace
