/*
 * Drives the winspool calls against a FakeSpooler that the test fills with named printers, some
 * flagged to refuse a step; its recorded jobs are read back afterwards. A job goes through
 * OpenPrinterA, StartDocPrinterA, StartPagePrinter, WritePrinter, EndPagePrinter, EndDocPrinter
 * and ClosePrinter. The tests check that steps out of this order, bad arguments and refused steps
 * fail with their Win32 error codes. SdPrinterListingCount and SdOpenPrinterCount show how often
 * the printer list was asked for and how many handles are open.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/FakeSpooler.h"
#include "testing/PlatformTest.h"
#include "win32/winspool.h"

namespace {

using SpoolerTest = PlatformTest;

// Asks for the size first, then the entries; a failure shows as the single name <failed>.
std::vector<std::string> PrinterNames() {
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count))
        return {"<failed>"};
    std::vector<std::string> names;
    const auto* entries = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names.push_back(entries[i].pPrinterName);
    return names;
}

// Opens the printer and starts a raw document with one page; null when a step fails.
HANDLE StartRawJob(const char* printer, const char* document) {
    HANDLE handle = nullptr;
    if (!OpenPrinterA(printer, &handle, nullptr)) return nullptr;
    DOC_INFO_1A info{const_cast<LPSTR>(document), nullptr, const_cast<LPSTR>("RAW")};
    // A failed start closes the handle, so no open printer is left for SdOpenPrinterCount to see.
    if (!StartDocPrinterA(handle, 1, reinterpret_cast<LPBYTE>(&info)) ||
        !StartPagePrinter(handle)) {
        ClosePrinter(handle);
        return nullptr;
    }
    return handle;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SpoolerTest, FakePrintersAreListedInOrderAtLevelFive) {
    FakeSpooler spooler;
    EXPECT_TRUE(PrinterNames().empty());
    spooler.AddPrinter("Vinyl Cutter");
    spooler.AddPrinter("Office Laser");
    // An empty name is accepted and listed like any other.
    spooler.AddPrinter("");
    EXPECT_EQ(PrinterNames(), (std::vector<std::string>{"Vinyl Cutter", "Office Laser", ""}));

    DWORD needed = 0;
    DWORD count = 7;
    // Room for the three entries only, with none for their texts.
    std::vector<BYTE> small(sizeof(PRINTER_INFO_5A) * 3);
    SetLastError(0);
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, small.data(), DWORD(small.size()),
                               &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // This is the three fixed entries, plus the names with terminators (12 + 1, 12 + 1 and 0 + 1),
    // plus 3 bytes more for the entries' other texts.
    EXPECT_EQ(needed, 3 * sizeof(PRINTER_INFO_5A) + 13 + 13 + 1 + 3);
    // The count of 7 set beforehand shows that a failure resets it to 0.
    EXPECT_EQ(count, 0u);

    std::vector<BYTE> buffer(needed);
    // Adding PRINTER_ENUM_CONNECTIONS does not change the list.
    ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 5,
                              buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 3u);
    const auto* entries = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // Every text lies inside the caller's buffer.
        for (const char* text : {entries[i].pPrinterName, entries[i].pPortName}) {
            // Texts are packed after the array of three entries, inside the caller's buffer.
            EXPECT_GE(reinterpret_cast<const BYTE*>(text), buffer.data() + 3 * sizeof *entries);
            EXPECT_LT(reinterpret_cast<const BYTE*>(text), buffer.data() + buffer.size());
        }
        EXPECT_EQ(entries[i].Attributes, PRINTER_ATTRIBUTE_LOCAL);
    }

    // Only level 5 is served here; level 2 fails with ERROR_INVALID_LEVEL. A missing needed
    // pointer also fails, and a call with no flags succeeds with an empty list.
    EXPECT_FALSE(
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, nullptr, &count));
    EXPECT_TRUE(EnumPrintersA(0, nullptr, 5, nullptr, 0, &needed, &count));
    EXPECT_EQ(count, 0u);
}

// The hook counts what asks for the list of printers, and nothing else of the spooler.
TEST_F(SpoolerTest, ListingsOfThePrintersAreCounted) {
    FakeSpooler spooler;
    spooler.AddPrinter("Cutter");
    const unsigned before = SdPrinterListingCount();
    EXPECT_EQ(PrinterNames(), std::vector<std::string>{"Cutter"});
    EXPECT_EQ(SdPrinterListingCount() - before, 2u) << "the size, then the entries";

    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterA("Cutter", &handle, nullptr));
    ClosePrinter(handle);
    // OpenPrinterA looks the name up in the list, which makes a third listing.
    EXPECT_EQ(SdPrinterListingCount() - before, 3u);

    // Refused before the list is asked for.
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_TRUE(EnumPrintersA(0, nullptr, 5, nullptr, 0, &needed, &count));
    EXPECT_FALSE(OpenPrinterA("", &handle, nullptr));
    EXPECT_EQ(SdPrinterListingCount() - before, 3u);
}

TEST_F(SpoolerTest, ARawJobIsCapturedByteForByte) {
    const std::string folder = DataFolder().string();
    // Given a folder, the fake writes each job's bytes to job-<id>.prn there.
    FakeSpooler spooler(folder);
    spooler.AddPrinter("Cutter");

    HANDLE printer = StartRawJob("cutter", "Sign 1"); // names match without case
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(SdOpenPrinterCount(), 1);
    std::string bytes = "IN;PU0,0;PD100,0;\r\n";
    // Every byte value from 0 to 255 follows the text, so NUL and high bytes must pass through
    // unchanged.
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    DWORD written = 0;
    // The data goes in three writes. The last is zero-length; it succeeds and adds nothing.
    ASSERT_TRUE(WritePrinter(printer, bytes.data(), 10, &written));
    EXPECT_EQ(written, 10u);
    ASSERT_TRUE(WritePrinter(printer, bytes.data() + 10, DWORD(bytes.size() - 10), &written));
    ASSERT_TRUE(WritePrinter(printer, bytes.data(), 0, &written));
    ASSERT_TRUE(EndPagePrinter(printer));
    ASSERT_TRUE(EndDocPrinter(printer));
    ASSERT_TRUE(ClosePrinter(printer));
    // Closing the only handle brings the open count back to 0.
    EXPECT_EQ(SdOpenPrinterCount(), 0);

    auto jobs = spooler.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Cutter");
    EXPECT_EQ(jobs[0].document, "Sign 1");
    EXPECT_EQ(jobs[0].datatype, "RAW");
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_EQ(jobs[0].bytes, bytes);
    EXPECT_EQ(jobs[0].file, folder + "/job-" + std::to_string(jobs[0].jobId) + ".prn");
    EXPECT_EQ(FileBytes(jobs[0].file), bytes);
}

TEST_F(SpoolerTest, UnknownPrintersAndRefusedStepsFailCleanly) {
    FakeSpooler spooler;
    spooler.AddPrinter("Plotter");
    spooler.AddPrinter("Locked", SD_REFUSE_OPEN);
    spooler.AddPrinter("Busy", SD_REFUSE_START_DOC);
    spooler.AddPrinter("Jammed", SD_REFUSE_WRITE);

    // The handle starts non-null so the failing open can be seen to set it to null.
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenPrinterA("No such printer", &printer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(printer, nullptr);
    EXPECT_FALSE(OpenPrinterA("", &printer, nullptr));
    EXPECT_FALSE(OpenPrinterA(nullptr, &printer, nullptr));
    EXPECT_FALSE(OpenPrinterA("Plotter", nullptr, nullptr));
    EXPECT_FALSE(OpenPrinterA("Locked", &printer, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A refused StartDocPrinterA makes StartRawJob close the handle and return null.
    EXPECT_EQ(StartRawJob("Busy", "Job"), nullptr);

    HANDLE jammed = StartRawJob("Jammed", "Job");
    ASSERT_NE(jammed, nullptr);
    DWORD written = 99;
    // The refused write sets written from 99 to 0.
    EXPECT_FALSE(WritePrinter(jammed, const_cast<char*>("PU;"), 3, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(ClosePrinter(jammed));
    EXPECT_EQ(SdOpenPrinterCount(), 0);

    // After ClosePrinter the same value is stale: closing again gives ERROR_INVALID_HANDLE, and
    // writing fails.
    HANDLE stale = jammed;
    EXPECT_FALSE(ClosePrinter(stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WritePrinter(stale, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(StartDocPrinterA(nullptr, 1, nullptr), 0u);
}

TEST_F(SpoolerTest, StepsOutOfOrderAreRefused) {
    FakeSpooler spooler;
    spooler.AddPrinter("Plotter");
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterA("Plotter", &printer, nullptr));
    DWORD written = 0;

    // Before StartDocPrinterA, writing fails with ERROR_SPL_NO_STARTDOC, and ending a page or the
    // document fails too.
    EXPECT_FALSE(WritePrinter(printer, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_FALSE(StartPagePrinter(printer));
    EXPECT_FALSE(EndPagePrinter(printer));
    EXPECT_FALSE(EndDocPrinter(printer));

    // Each row differs from the accepted document info (level 1, raw, no output file) in one
    // field, and gives the error expected.
    const struct {
        DWORD level;
        const char* datatype;
        const char* outputFile;
        DWORD error;
    } refused[] = {
        {2, "RAW", nullptr, ERROR_INVALID_LEVEL},
        {1, "EMF", nullptr, ERROR_INVALID_DATATYPE},
        {1, "TEXT", nullptr, ERROR_INVALID_DATATYPE},
        {1, "RAW", "/tmp/out.prn", ERROR_INVALID_PARAMETER},
    };
    for (const auto& r : refused) {
        DOC_INFO_1A info{const_cast<LPSTR>("Doc"), const_cast<LPSTR>(r.outputFile),
                         const_cast<LPSTR>(r.datatype)};
        EXPECT_EQ(StartDocPrinterA(printer, r.level, reinterpret_cast<LPBYTE>(&info)), 0u);
        EXPECT_EQ(GetLastError(), r.error) << r.datatype;
    }

    DOC_INFO_1A info{const_cast<LPSTR>("Doc"), nullptr, nullptr}; // no data type: raw
    DWORD job = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u);
    // A second StartDocPrinterA while a document is open fails with ERROR_INVALID_PRINTER_STATE.
    EXPECT_EQ(StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
    // Writing is allowed before any page. EndPagePrinter needs an open page, and StartPagePrinter
    // refuses to nest. Two pages are started here, so the job counts 2.
    EXPECT_TRUE(WritePrinter(printer, const_cast<char*>("before the page"), 15, &written));
    EXPECT_FALSE(EndPagePrinter(printer));
    EXPECT_TRUE(StartPagePrinter(printer));
    EXPECT_FALSE(StartPagePrinter(printer));
    EXPECT_TRUE(EndPagePrinter(printer));
    EXPECT_TRUE(StartPagePrinter(printer));
    // Null data with a nonzero size is refused, while a null written pointer is accepted.
    EXPECT_FALSE(WritePrinter(printer, nullptr, 4, &written));
    EXPECT_TRUE(WritePrinter(printer, const_cast<char*>("!"), 1, nullptr));
    EXPECT_TRUE(EndDocPrinter(printer)); // ends the open page too
    EXPECT_FALSE(EndPagePrinter(printer));

    // A second document on the same handle, closed without its end: cancelled.
    DWORD second = StartDocPrinterA(printer, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_GT(second, job);
    EXPECT_TRUE(WritePrinter(printer, const_cast<char*>("lost"), 4, &written));
    EXPECT_TRUE(ClosePrinter(printer));

    // The first job holds the 15 bytes written before the page and the 1 byte written after. The
    // second job is recorded as not ended and has no file.
    auto jobs = spooler.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].bytes, "before the page!");
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_FALSE(jobs[1].ended);
    EXPECT_TRUE(jobs[1].file.empty());
}

} // namespace
