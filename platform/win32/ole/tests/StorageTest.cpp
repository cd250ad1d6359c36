/*
 * Tests the storage layer end to end. Compound builds small compound files byte by byte and can
 * damage one field, Write puts them in the test temp directory, and ReadContents opens each file
 * by path and drains its Contents stream. Results are checked against the Pattern bytes that went
 * in, and against the gsf tool and the olefile Python reader when those are installed. Damaged or
 * truncated files must end in a negative code. A final group builds images in memory with
 * MakeCompoundImage and opens them through CreateILockBytesOnHGlobal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32/storage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Special FAT and directory values the builder writes. NoStream shares FreeSect's value and marks
// absent sibling and child links.
constexpr std::uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD,
                        NoStream = 0xFFFFFFFF;

// Each value other than None makes Compound corrupt one field of an otherwise valid file.
enum class Damage { None, FatCycle, PastEnd, DirectoryLoop, Oversize };

// Little-endian stores. The buffer must already reach at + 2 (at + 4 for Put32), since nothing
// grows the vector.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Fills the 128-byte slot at index. It writes the name widened byte by byte and its byte length
// including the terminator (Contents gives 18), the type and colour, no siblings, the given child,
// the start sector and the size.
void DirEntry(Bytes& dir, int index, const char* name, std::uint8_t type, std::uint32_t child,
              std::uint32_t start, std::uint32_t size) {
    const std::size_t at = std::size_t(index) * 128;
    const std::size_t len = std::strlen(name);
    for (std::size_t i = 0; i < len; ++i)
        Put16(dir, at + 2 * i, std::uint8_t(name[i]));
    Put16(dir, at + 64, std::uint16_t(2 * (len + 1)));
    dir[at + 66] = type;
    dir[at + 67] = 1; // black
    Put32(dir, at + 68, NoStream);
    Put32(dir, at + 72, NoStream);
    Put32(dir, at + 76, child);
    Put32(dir, at + 116, start);
    Put32(dir, at + 120, size);
}

// A compound file with one stream "Contents" at the top, of version 3 with 512-byte sectors
// or version 4 with 4096-byte ones:
// sector 0 the FAT, 1 the directory, 2 the mini FAT, then the data (the stream itself from
// 4096 bytes on, else the mini stream holding it).
Bytes Compound(const Bytes& contents, Damage damage = Damage::None, std::size_t sector = 512) {
    // Streams under 4096 bytes go into the mini stream as 64-byte mini sectors, which matches the
    // 4096 stored at header offset 56.
    const bool mini = contents.size() < 4096;
    const std::size_t miniSectors = (contents.size() + 63) / 64;
    const std::size_t dataBytes = mini ? miniSectors * 64 : contents.size();
    // 100 bytes need 2 mini sectors (128 bytes), which fit in one 512-byte sector. 5000 bytes kept
    // in sectors need 10 sectors of 512 bytes or 2 of 4096.
    const std::size_t dataSectors = (dataBytes + sector - 1) / sector;
    // Each table is a single sector, so the FAT has sector/4 entries. With 512-byte sectors the
    // data may use sectors 3 to 127 only, so contents must fit in 125 sectors.
    Bytes header(512, 0), fat(sector, 0xFF), dir(sector, 0), miniFat(sector, 0xFF);
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    Put16(header, 24, 0x3E);
    Put16(header, 26, sector == 4096 ? 4 : 3);
    if (sector == 4096) Put32(header, 40, 1); // directory sectors
    Put16(header, 28, 0xFFFE);
    // Offsets 30 and 32 hold shifts: 1<<9 = 512 or 1<<12 = 4096 for sectors, and 1<<6 = 64 for
    // mini sectors, matching the sizes used above.
    Put16(header, 30, sector == 4096 ? 12 : 9);
    Put16(header, 32, 6);
    Put32(header, 44, 1); // FAT sectors
    Put32(header, 48, 1); // first directory sector
    Put32(header, 56, 4096);
    // In the mini case the mini FAT starts at sector 2 and has one sector. Otherwise there is
    // none.
    Put32(header, 60, mini ? 2 : EndOfChain);
    Put32(header, 64, mini ? 1 : 0);
    Put32(header, 68, EndOfChain);
    Put32(header, 72, 0);
    // Only the first header DIFAT slot is used, pointing at FAT sector 0. The other 108 stay free.
    for (int i = 0; i < 109; ++i)
        Put32(header, 76 + 4 * i, i == 0 ? 0 : FreeSect);

    // Sector 0 marks itself as FAT, and sector 1 (the directory) ends at once. Sector 2 ends its
    // one-sector mini FAT chain or stays free.
    Put32(fat, 0, FatSect);
    Put32(fat, 4, EndOfChain);
    Put32(fat, 8, mini ? EndOfChain : FreeSect);
    const std::uint32_t first = 3;
    // Data sectors chain from 3 onward. With 10 sectors, entries 3 to 11 point to the next sector
    // and entry 12 ends the chain.
    for (std::size_t i = 0; i < dataSectors; ++i)
        Put32(fat, 4 * (first + i),
              i + 1 < dataSectors ? std::uint32_t(first + i + 1) : EndOfChain);
    for (std::size_t i = 0; mini && i < miniSectors; ++i)
        Put32(miniFat, 4 * i, i + 1 < miniSectors ? std::uint32_t(i + 1) : EndOfChain);

    // The root entry owns the mini stream. It starts at sector 3 with the padded dataBytes as its
    // size, for example 128 for 100 bytes of contents.
    DirEntry(dir, 0, "Root Entry", 5, 1, mini ? first : EndOfChain,
             mini ? std::uint32_t(dataBytes) : 0);
    // Contents starts at mini sector 0 in the mini case, else at sector 3, and keeps its exact
    // unpadded size.
    DirEntry(dir, 1, "Contents", 2, NoStream, mini ? 0 : first, std::uint32_t(contents.size()));
    // Unused slots still get no-stream links, so only entries 0 and 1 can be reached.
    for (std::size_t i = 2; i < sector / 128; ++i) {
        Put32(dir, i * 128 + 68, NoStream);
        Put32(dir, i * 128 + 72, NoStream);
        Put32(dir, i * 128 + 76, NoStream);
    }
    switch (damage) {
    case Damage::None:
        break;
    // FAT entry 4 points back at 3, giving the loop 3, 4, 3. The 1500-byte case keeps its mini
    // stream in three sectors, so the loop is in that chain.
    case Damage::FatCycle: // back before the end
        Put32(fat, 4 * (first + 1), first);
        break;
    case Damage::PastEnd:
        // The first data sector points to sector 5000, far past the file. With 300 mini bytes this
        // replaces the end of the mini stream's one-sector chain.
        Put32(fat, 4 * first, 5000);
        break;
    case Damage::DirectoryLoop: // its own right sibling
        Put32(dir, 128 + 72, 1);
        break;
    case Damage::Oversize:
        // Declares Contents at 0x7FFFFFF0 bytes while the file holds only its real data.
        Put32(dir, 128 + 120, 0x7FFFFFF0);
        break;
    }

    // Padding the header to a full sector puts sector N at file offset (N + 1) * sector for both
    // sizes.
    header.resize(sector, 0);
    Bytes file = header;
    for (const Bytes* s : {&fat, &dir, &miniFat})
        file.insert(file.end(), s->begin(), s->end());
    Bytes data = contents;
    // Zero-padding to whole sectors keeps the last chained sector inside the file.
    data.resize(dataSectors * sector, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The i / 256 term shifts each 256-byte block so the pattern does not repeat. b[0] is 0, but
// b[256] is (1792 + 1) mod 256 = 1.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + i / 256);
    return b;
}

// Widens each char to one char16_t, so only ASCII text such as these names and temp paths keeps
// its meaning.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

class StorageTest : public ::testing::Test {
protected:
    std::u16string Write(const std::string& name, const Bytes& bytes) {
        // Every file gets the sdole- prefix in the test temp directory, and a repeated name
        // overwrites the earlier file.
        const std::string path = ::testing::TempDir() + "sdole-" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Wide(path);
    }
    // The whole "Contents" stream, or the first failing code.
    static HRESULT ReadContents(const std::u16string& path, DWORD mode, Bytes& out) {
        IStorage* storage = nullptr;
        HRESULT hr = StgOpenStorage(path.c_str(), nullptr, mode, nullptr, 0, &storage);
        if (hr != S_OK) return hr;
        IStream* stream = nullptr;
        hr =
            storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        // The stream keeps reading after the storage goes, since each Stream holds its own input
        // reference.
        storage->Release();
        if (hr != S_OK) return hr;
        out.clear();
        std::uint8_t buffer[1000];
        ULONG got = 0;
        // Reads 1000 bytes at a time until a call fails or returns zero bytes. On a clean end hr
        // is S_OK; a failure part way through is returned even though out already holds the bytes
        // read before it.
        while ((hr = stream->Read(buffer, sizeof buffer, &got)) == S_OK && got)
            out.insert(out.end(), buffer, buffer + got);
        stream->Release();
        return hr;
    }
};

TEST_F(StorageTest, ContentsInTheMiniStreamAndInSectors) {
    // The sizes straddle the mini-stream bound of 4096, and 5000 needs several sectors.
    for (std::size_t size : {std::size_t(1), std::size_t(100), std::size_t(4095), std::size_t(4096),
                             std::size_t(5000)}) {
        SCOPED_TRACE(size);
        const Bytes contents = Pattern(size);
        for (std::size_t sector : {512, 4096}) {
            const auto path =
                Write("plan" + std::to_string(size) + "-" + std::to_string(sector) + ".wmp",
                      Compound(contents, Damage::None, sector));
            EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
            Bytes read;
            ASSERT_EQ(ReadContents(path, STGM_READ | STGM_SHARE_DENY_WRITE, read), S_OK) << sector;
            EXPECT_EQ(read, contents);
        }
    }
}

TEST_F(StorageTest, PlainFilesMissingFilesAndStreams) {
    const Bytes plain = Pattern(300);
    const auto plainPath = Write("plain.wmp", plain);
    EXPECT_EQ(StgIsStorageFile(plainPath.c_str()), S_FALSE);
    Bytes read;
    // Without STGM_CONVERT a file lacking the signature is refused.
    EXPECT_EQ(ReadContents(plainPath, STGM_READ, read), STG_E_FILEALREADYEXISTS);
    // Converted, a plain file is its own "Contents" stream.
    ASSERT_EQ(ReadContents(plainPath, STGM_READ | STGM_CONVERT, read), S_OK);
    EXPECT_EQ(read, plain);

    const auto missing = Wide(::testing::TempDir() + "sdole-none.wmp");
    EXPECT_EQ(StgIsStorageFile(missing.c_str()), STG_E_FILENOTFOUND);
    EXPECT_EQ(ReadContents(missing, STGM_READ, read), STG_E_FILENOTFOUND);

    const auto path = Write("other.wmp", Compound(Pattern(10)));
    IStorage* storage = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &storage), S_OK);
    // A non-null sentinel shows that a failed OpenStream clears the out pointer.
    IStream* stream = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(storage->OpenStream(u"Other", nullptr, STGM_READ, 0, &stream), STG_E_FILENOTFOUND);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READWRITE, 0, &stream),
              STG_E_ACCESSDENIED);
    storage->Release();
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE, nullptr, 0, &storage),
              STG_E_ACCESSDENIED);
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, nullptr),
              STG_E_INVALIDPOINTER);
}

TEST_F(StorageTest, SeekAndReadPastTheEnd) {
    const Bytes contents = Pattern(5000);
    const auto path = Write("seek.wmp", Compound(contents));
    IStorage* storage = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &storage), S_OK);
    IStream* stream = nullptr;
    // The lowercase name still opens, since names compare without case.
    ASSERT_EQ(storage->OpenStream(u"contents", nullptr, STGM_READ, 0, &stream), S_OK);
    storage->Release();
    EXPECT_EQ(stream->Size(), 5000u);
    std::uint64_t at = 0;
    // From the end, 5000 - 1000 = 4000. Reading 2000 bytes there yields only the last 1000, and
    // the next read gets 0 with S_OK.
    ASSERT_EQ(stream->Seek(-1000, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at, 4000u);
    std::uint8_t buffer[2000];
    ULONG got = 0;
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &got), S_OK);
    ASSERT_EQ(got, 1000u);
    EXPECT_TRUE(std::equal(buffer, buffer + got, contents.begin() + 4000));
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &got), S_OK);
    EXPECT_EQ(got, 0u);
    // Neither rejected seek moves the position away from 5000, where the two reads left it.
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_END, &at), STG_E_INVALIDFUNCTION);
    // Failed seeks leave the position.
    ASSERT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &at), S_OK);
    EXPECT_EQ(at, 5000u);
    stream->Release();
}

// Files of another writer (libgsf's "gsf createole", when installed): a stream in the mini
// stream, one in sectors and one large enough for the FAT to need DIFAT sectors.
TEST_F(StorageTest, FilesOfAnotherWriter) {
    // Skipped when no gsf command is on the path. The test drives the tool through shell commands.
    if (std::system("command -v gsf >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gsf";
    const std::string dir = ::testing::TempDir() + "sdole-gsf/";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    const struct {
        const char* name;
        std::size_t size;
    } streams[] = {{"Contents", 5000}, {"Small", 100}, {"Big", 7600000}};
    std::string command = "cd '" + dir + "' && rm -f plan.wmp && gsf createole plan.wmp";
    for (const auto& s : streams) {
        const Bytes bytes = Pattern(s.size);
        std::ofstream(dir + s.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        command += std::string(" ") + s.name;
    }
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    const std::u16string path = Wide(dir + "plan.wmp");
    std::ifstream in(dir + "plan.wmp", std::ios::binary);
    std::uint8_t header[76] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // Offset 68 holds the first DIFAT sector. 0xFFFE is the low half of the end-of-chain value
    // that stands there when there is none.
    EXPECT_NE(header[68] | header[69] << 8, 0xFFFE) << "no DIFAT sector";
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    IStorage* storage = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ, nullptr, 0, &storage), S_OK);
    for (const auto& s : streams) {
        SCOPED_TRACE(s.name);
        IStream* stream = nullptr;
        ASSERT_EQ(storage->OpenStream(Wide(s.name).c_str(), nullptr, STGM_READ, 0, &stream), S_OK);
        // Ten spare bytes check that a single Read stops at the end of the stream.
        Bytes read(s.size + 10);
        ULONG got = 0;
        EXPECT_EQ(stream->Read(read.data(), ULONG(read.size()), &got), S_OK);
        read.resize(got);
        EXPECT_EQ(read, Pattern(s.size));
        stream->Release();
    }
    storage->Release();
    std::filesystem::remove_all(dir);
}

// The Python olefile reader that agrees on what a stream holds: a python3 that imports it,
// or empty.
std::string OlefilePython() {
    // Tries the system python3 first, then any python3 on the path. The first one that imports
    // olefile is used.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import olefile' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

// The stream as olefile reads it; false when it fails.
bool OlefileStream(const std::string& python, const std::string& file, const std::string& name,
                   Bytes& out) {
    // olefile writes the stream to a side file, which is read back and removed. Paths go inside
    // single quotes, so they must not contain one.
    const std::string target = file + "." + name + ".olefile";
    const std::string command =
        python +
        " -c 'import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
        "open(sys.argv[3],\"wb\").write(o.openstream(sys.argv[2]).read())' '" +
        file + "' '" + name + "' '" + target + "' >/dev/null 2>&1";
    // A nonzero exit, such as a missing stream or an olefile error, returns false and leaves out
    // unchanged.
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream in(target, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(target);
    return true;
}

// The layer and olefile read the same bytes from our own fixtures (mini stream and sectors,
// 512- and 4096-byte sectors) and from another writer's file with DIFAT sectors.
TEST_F(StorageTest, AgreesWithOlefile) {
    const std::string python = OlefilePython();
    if (python.empty()) GTEST_SKIP() << "no python3 with olefile (python3-olefile)";
    const struct {
        const char* name;
        std::size_t size;
        std::size_t sector;
    } fixtures[] = {{"ole-mini", 300, 512},
                    {"ole-sectors", 5000, 512},
                    {"ole-mini-4k", 100, 4096},
                    {"ole-sectors-4k", 9000, 4096}};
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Bytes contents = Pattern(f.size);
        const std::u16string path =
            Write(std::string(f.name) + ".wmp", Compound(contents, Damage::None, f.sector));
        Bytes ours, theirs;
        ASSERT_EQ(ReadContents(path, STGM_READ, ours), S_OK);
        ASSERT_TRUE(
            OlefileStream(python, std::string(path.begin(), path.end()), "Contents", theirs));
        // Our bytes must match both olefile's and the bytes written.
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ours, contents);
    }
    // The fixture checks above still count when gsf is missing; only the DIFAT part is skipped.
    if (std::system("command -v gsf >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gsf";
    const std::string dir = ::testing::TempDir() + "sdole-olefile/";
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        std::size_t size;
    } streams[] = {{"Contents", 5000}, {"Small", 100}, {"Big", 7600000}};
    std::string command = "cd '" + dir + "' && rm -f plan.wmp && gsf createole plan.wmp";
    for (const auto& st : streams) {
        const Bytes bytes = Pattern(st.size);
        std::ofstream(dir + st.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        command += std::string(" ") + st.name;
    }
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    IStorage* storage = nullptr;
    ASSERT_EQ(
        StgOpenStorage(Wide(dir + "plan.wmp").c_str(), nullptr, STGM_READ, nullptr, 0, &storage),
        S_OK);
    for (const auto& st : streams) {
        SCOPED_TRACE(st.name);
        IStream* stream = nullptr;
        ASSERT_EQ(storage->OpenStream(Wide(st.name).c_str(), nullptr, STGM_READ, 0, &stream), S_OK);
        Bytes ours(st.size + 10);
        ULONG got = 0;
        EXPECT_EQ(stream->Read(ours.data(), ULONG(ours.size()), &got), S_OK);
        ours.resize(got);
        stream->Release();
        Bytes theirs;
        ASSERT_TRUE(OlefileStream(python, dir + "plan.wmp", st.name, theirs));
        // Sizes are compared separately so a mismatch reports lengths rather than millions of
        // bytes.
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
    storage->Release();
    std::filesystem::remove_all(dir);
}

// Damaged files end in an error code, never a hang nor data past the file.
TEST_F(StorageTest, DamagedFilesFail) {
    const struct {
        const char* name;
        Damage damage;
        std::size_t size;
    } cases[] = {
        {"fat-cycle", Damage::FatCycle, 5000},     {"past-end", Damage::PastEnd, 5000},
        {"dir-loop", Damage::DirectoryLoop, 5000}, {"oversize", Damage::Oversize, 5000},
        {"mini-past-end", Damage::PastEnd, 300},   {"mini-cycle", Damage::FatCycle, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(std::string(c.name) + ".wmp", Compound(Pattern(c.size), c.damage));
        Bytes read;
        const HRESULT hr = ReadContents(path, STGM_READ, read);
        // Only a negative HRESULT is required. The reader may fail at open, at OpenStream or
        // during Read, and the message shows the code and how much was read.
        EXPECT_LT(hr, 0) << std::hex << hr << " read " << read.size();
    }
    // Cut short: a header alone, and half a file.
    const Bytes whole = Compound(Pattern(5000));
    // 8 bytes keep only the signature, and 512 keep the header without its tables. Half of the
    // file cuts off part of the data.
    for (std::size_t keep : {std::size_t(8), std::size_t(512), whole.size() / 2}) {
        SCOPED_TRACE(keep);
        const auto path = Write("short.wmp", Bytes(whole.begin(), whole.begin() + long(keep)));
        Bytes read;
        EXPECT_LT(ReadContents(path, STGM_READ, read), 0);
    }
}

} // namespace

// ---- storages held in memory ----

#include "testing/CompoundImage.h"
#include "win32/kernel.h"

namespace {
// Copies image into new moveable global memory and opens a storage on it. The bytes object is told
// to free that memory, which happens at its release here, after the open has taken its own copy.
IStorage* OpenImage(const Bytes& image, HRESULT* result = nullptr) {
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, image.size());
    if (void* p = ::GlobalLock(mem)) {
        // An empty image skips memcpy, and a zero-byte allocation may not lock at all.
        if (!image.empty()) std::memcpy(p, image.data(), image.size());
        ::GlobalUnlock(mem);
    }
    ILockBytes* bytes = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(mem, TRUE, &bytes), S_OK);
    IStorage* storage = nullptr;
    const HRESULT hr = StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ, nullptr, 0, &storage);
    bytes->Release(); // the storage keeps what it needs
    if (result) *result = hr;
    return storage;
}
} // namespace

TEST(StorageOnBytes, OpensAnImageWithItsStreamsAndClass) {
    // Data1 is built little-endian from the first four bytes as 0x315, and Data4 takes bytes 8 to
    // 15 as they are.
    const std::uint8_t id[16] = {0x15, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const Bytes image = sdtest::MakeCompoundImage({{"\x02OlePres000", Bytes{1, 2, 3}}}, id);
    IStorage* storage = OpenImage(image);
    ASSERT_NE(storage, nullptr);
    CLSID clsid{};
    EXPECT_EQ(ReadClassStg(storage, &clsid), S_OK);
    EXPECT_EQ(clsid.Data1, 0x315u);
    EXPECT_EQ(clsid.Data4[0], 0xC0);
    EXPECT_EQ(clsid.Data4[7], 0x46);
    IStream* stream = nullptr;
    ASSERT_EQ(storage->OpenStream(u"\x02OlePres000", nullptr, STGM_READ, 0, &stream), S_OK);
    std::uint8_t got[4] = {};
    ULONG n = 0;
    // Asking for 4 bytes of a 3-byte stream reads 3 with S_OK.
    EXPECT_EQ(stream->Read(got, 4, &n), S_OK);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(got[2], 3);
    stream->Release();
    storage->Release();
}

TEST(StorageOnBytes, RefusesWhatIsNoCompoundFile) {
    HRESULT hr = S_OK;
    // 64 bytes of 7 and an empty block both lack the signature. The empty one fails the size test
    // before any compare.
    EXPECT_EQ(OpenImage(Bytes(64, 7), &hr), nullptr);
    EXPECT_EQ(hr, STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(OpenImage(Bytes{}, &hr), nullptr);
    EXPECT_EQ(hr, STG_E_FILEALREADYEXISTS);
    Bytes cut = sdtest::MakeCompoundImage({{"a", Bytes(5000, 1)}});
    // 600 bytes keep the signature but cut off most of the 5000-byte stream. The failure must show
    // either at open or at OpenStream.
    cut.resize(600);
    IStorage* storage = OpenImage(cut, &hr);
    if (storage != nullptr) { // the header reads; the stream does not
        IStream* stream = nullptr;
        EXPECT_NE(storage->OpenStream(u"a", nullptr, STGM_READ, 0, &stream), S_OK);
        storage->Release();
    } else {
        EXPECT_EQ(hr, STG_E_DOCFILECORRUPT);
    }
    // ReadClassStg checks both pointers before anything else.
    EXPECT_EQ(ReadClassStg(nullptr, nullptr), STG_E_INVALIDPOINTER);
}
