// The spooler over the system's print service: no service, one that does not answer, and a
// private cupsd with a queue that writes each job into a file.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "testing/PlatformTest.h"
#include "testing/PrivateCupsd.h"
#include "win32/SpoolerTesting.h"
#include "win32/winspool.h"

namespace {

namespace fs = std::filesystem;

// Asks once with no buffer to learn the size needed, then again with that size. Level 5 entries
// point into the buffer, so the names are copied out before it is freed. A failing second call
// gives the single name <failed>, which makes a comparison show the failure.
std::vector<std::string> PrinterNames(DWORD flags = PRINTER_ENUM_LOCAL) {
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersA(flags, nullptr, 5, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(flags, nullptr, 5, buffer.data(), needed, &needed, &count))
        return {"<failed>"};
    std::vector<std::string> names;
    const auto* entries = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names.push_back(entries[i].pPrinterName);
    return names;
}

// A socket on 127.0.0.1 that takes connections (the kernel's backlog) and never answers.
class SilentServer {
public:
    SilentServer() {
        // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; if
        // any step fails, port_ stays 0, which the tests assert against. Non-blocking sockets let
        // Requests drain what is waiting without stopping.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(fd_, 8) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
        for (int c : connections_)
            ::close(c);
    }
    int Port() const { return port_; }
    // The requests sent to it so far (the HTTP requests in what came, all of which the kernel
    // keeps for it until it reads them).
    int Requests() {
        // Accepts every pending connection until accept4 finds none, then reads each connection
        // dry. The bytes are kept across calls, so earlier requests stay counted.
        for (int c;
             fd_ >= 0 && (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
            connections_.push_back(c);
        char buffer[4096];
        for (int c : connections_)
            for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;)
                received_.append(buffer, std::size_t(n));
        int n = 0;
        // Counts each POST in all the bytes received; stepping past a match lets the next search
        // find the following one.
        for (std::size_t at = 0; (at = received_.find("POST ", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
    // Closed: nobody listens on the port any more.
    void Close() {
        ::close(fd_);
        // Marks the socket closed so Requests and the destructor leave it alone.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> connections_;
    std::string received_;
};

class SpoolerSystemQueueTest : public PlatformTest {
protected:
    // The tests point CUPS_SERVER at local ports, so it is saved here and restored or removed in
    // TearDown. The command timeout is also set back to 0 there.
    void SetUp() override {
        PlatformTest::SetUp();
        if (const char* server = std::getenv("CUPS_SERVER")) savedServer_ = server;
    }
    void TearDown() override {
        if (savedServer_)
            setenv("CUPS_SERVER", savedServer_->c_str(), 1);
        else
            unsetenv("CUPS_SERVER");
        SdSetSpoolerCommandTimeout(0);
        PlatformTest::TearDown();
    }
    std::optional<std::string> savedServer_;
};

// A service that cannot be asked is no service without printers: listing and opening fail,
// naming where the service was looked for and why it did not answer.
TEST_F(SpoolerSystemQueueTest, WithoutAPrintServiceListingFailsWithTheReason) {
    SilentServer gone;
    ASSERT_NE(gone.Port(), 0);
    // The port was bound and is now closed, so nobody listens on it and connections are refused.
    gone.Close();
    const std::string address = "127.0.0.1:" + std::to_string(gone.Port());
    setenv("CUPS_SERVER", address.c_str(), 1);
    for (DWORD flags : {PRINTER_ENUM_LOCAL, PRINTER_ENUM_DEFAULT}) {
        SCOPED_TRACE(flags);
        std::vector<BYTE> buffer(4096);
        // Starting needed and count at 1 shows that the failed call sets both to 0.
        DWORD needed = 1, count = 1;
        EXPECT_FALSE(
            EnumPrintersA(flags, nullptr, 5, buffer.data(), DWORD(buffer.size()), &needed, &count));
        EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
        EXPECT_EQ(needed, 0u);
        EXPECT_EQ(count, 0u);
        const std::string reason = SdGetLastErrorText();
        EXPECT_NE(reason.find(address), std::string::npos) << reason;
        EXPECT_NE(reason.find("cannot be reached"), std::string::npos) << reason;
        EXPECT_EQ(PrinterNames(flags), std::vector<std::string>{"<failed>"});
    }
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterA("Cutter", &printer, nullptr));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(printer, nullptr);
}

TEST_F(SpoolerSystemQueueTest, AServiceThatDoesNotAnswerIsGivenUp) {
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(silent.Port())).c_str(), 1);
    // Sets a 200 ms limit on a spooler command, which the elapsed time below must nearly reach.
    SdSetSpoolerCommandTimeout(200);
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0, count = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), DWORD(buffer.size()),
                               &needed, &count));
    EXPECT_EQ(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_NE(std::string(SdGetLastErrorText()).find("does not answer"), std::string::npos)
        << SdGetLastErrorText();
    EXPECT_EQ(count, 0u);
    // A busy machine only makes the wait longer.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150))
        << "the answer was waited for";
    // One cheap question, then no more (libcups waits about a second at least for each).
    EXPECT_EQ(silent.Requests(), 1);
}

// One private service for the whole suite, started again by a test that stops it.
class SpoolerCupsTest : public PlatformTest {
protected:
    // Started once for the suite. Start returns an empty text on success, or otherwise the reason
    // it could not start; that reason is kept in skip_ so every test skips with it.
    static void SetUpTestSuite() {
        cupsd_ = new PrivateCupsd;
        skip_ = cupsd_->Start();
    }
    static void TearDownTestSuite() {
        delete cupsd_;
        cupsd_ = nullptr;
    }
    void SetUp() override {
        PlatformTest::SetUp();
        // If an earlier test stopped the service, it is started again here.
        if (skip_.empty() && !cupsd_->Running()) skip_ = cupsd_->Start();
        if (!skip_.empty()) GTEST_SKIP() << "no private print service: " << skip_;
        // TMPDIR points at the test's tmp folder, so spool files land where the tests check that
        // none are left. The old value is restored in TearDown.
        tmp_ = DataFolder() / "tmp";
        fs::create_directories(tmp_);
        if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
        setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        if (savedTmp_)
            setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        SdSetSpoolerCommandTimeout(0);
        PlatformTest::TearDown();
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Shared by every test in the suite and deleted in TearDownTestSuite.
    static PrivateCupsd* cupsd_;
    static std::string skip_;
    fs::path tmp_;
    std::optional<std::string> savedTmp_;
};

PrivateCupsd* SpoolerCupsTest::cupsd_ = nullptr;
std::string SpoolerCupsTest::skip_;

TEST_F(SpoolerCupsTest, QueuesAreListedAndJobsHandedOverRaw) {
    // The service's default first.
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{PrivateCupsd::Queue, PrivateCupsd::A4Queue,
                                                        PrivateCupsd::RawQueue}));
    EXPECT_EQ(PrinterNames(PRINTER_ENUM_DEFAULT), std::vector<std::string>{PrivateCupsd::Queue});

    // The value before the job is compared with the value after; it must rise by exactly one for
    // the job printed here.
    const int before = cupsd_->WaitIdle();
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA("signraw", &printer, nullptr)) << "names match without case";
    // A title that a shell would take apart goes through unharmed, in UTF-8.
    DOC_INFO_1A info{const_cast<LPSTR>("Caf\xe9; rm -rf $HOME"), nullptr, const_cast<LPSTR>("RAW")};
    ASSERT_NE(StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    ASSERT_TRUE(StartPagePrinter(printer));
    // The length 14 is given explicitly so the embedded NUL and the 0xff byte stay in the data: 3
    // + 1 + 1 + 7 + 2 bytes.
    const std::string bytes("IN;\0\xff;PU0,0;\r\n", 14);
    DWORD written = 0;
    ASSERT_TRUE(
        WritePrinter(printer, const_cast<char*>(bytes.data()), DWORD(bytes.size()), &written));
    EXPECT_EQ(written, bytes.size());
    ASSERT_TRUE(EndPagePrinter(printer));
    ASSERT_TRUE(EndDocPrinter(printer)) << SdGetLastErrorText();
    ASSERT_TRUE(ClosePrinter(printer));
    EXPECT_TRUE(fs::is_empty(tmp_)) << "the spool file is removed";

    // Exactly one job completed, and the raw queue's output file holds the bytes unchanged.
    ASSERT_EQ(cupsd_->WaitIdle(), before + 1);
    EXPECT_EQ(Read(cupsd_->RawOutput()), bytes);
    const std::vector<std::string> jobs = cupsd_->CompletedJobs();
    ASSERT_FALSE(jobs.empty());
    // The single byte \xe9 in the title arrives as the two bytes \xc3\xa9, and the semicolon and
    // $HOME are kept literally.
    EXPECT_EQ(jobs.back(), "Caf\xc3\xa9; rm -rf $HOME");
}

TEST_F(SpoolerCupsTest, AJobTheServiceCannotTakeFailsWithItsReason) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(PrivateCupsd::RawQueue, &printer, nullptr));
    DOC_INFO_1A info{const_cast<LPSTR>("Job"), nullptr, const_cast<LPSTR>("RAW")};
    ASSERT_NE(StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("PU;"), 3, &written));
    // Stopping the service after the data is written but before EndDocPrinter makes the hand-over
    // fail. The 2000 ms timeout bounds the wait, and the next test's SetUp restarts the service.
    cupsd_->Stop();
    SdSetSpoolerCommandTimeout(2000);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_NE(std::string(SdGetLastErrorText()), "") << "the reason is told";
    // Closing still succeeds after the failed end, and no spool file remains.
    EXPECT_TRUE(ClosePrinter(printer));
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(SpoolerCupsTest, AJobClosedWithoutItsEndIsNotQueued) {
    const int before = cupsd_->WaitIdle();
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA(PrivateCupsd::RawQueue, &printer, nullptr));
    DOC_INFO_1A info{const_cast<LPSTR>("Job"), nullptr, const_cast<LPSTR>("RAW")};
    ASSERT_NE(StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, const_cast<char*>("PU;"), 3, &written));
    // Closing without EndDocPrinter drops the job: the spool file is removed and the completed
    // count does not change.
    EXPECT_TRUE(ClosePrinter(printer));
    EXPECT_TRUE(fs::is_empty(tmp_));
    EXPECT_EQ(cupsd_->WaitIdle(), before);
}

} // namespace
