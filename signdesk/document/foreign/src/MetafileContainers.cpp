// Metafile containers: loading from files, playing, and their compressed records.
#include "foreign/MetafileContainers.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <compressor/ArchiveCompressor.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CException.h>
#include <mfc/CFileException.h>
#include <mfc/CMemFile.h>
#include <pathkit/EMFReader.h>
#include <pathkit/WMFReader.h>
#include <win32/wingdi.h>

// Registers both containers for MFC serialisation with schema 1.
IMPLEMENT_SERIAL(EMFContainer, CSharedObj, 1)
IMPLEMENT_SERIAL(WMFContainer, CSharedObj, 1)

namespace {

using Bytes = std::vector<BYTE>;

// Little-endian reads, so the bytes 01 02 03 04 give 0x04030201.
std::uint32_t U32(const BYTE* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}
std::uint16_t U16(const BYTE* b) {
    return std::uint16_t(b[0] | b[1] << 8);
}
// The same two bytes read as signed, so FF FF gives -1.
std::int16_t S16(const BYTE* b) {
    return std::int16_t(U16(b));
}

} // namespace

// Sizes, then the bytes compressed, as every stored picture is written.
void StoreCompressedPicture(CArchive& ar, const std::vector<BYTE>& bytes) {
    // Compression goes to memory first, so the compressed length is known and can be written ahead
    // of the bytes.
    CMemFile mem(1024);
    {
        CArchive packed(&mem, CArchive::store, 4096);
        ArchiveCompressor::Compress(bytes.data(), bytes.size(), packed);
        // Closing the inner archive flushes it into mem before mem's length is taken.
        packed.Close();
    }
    const std::uint64_t packedSize = mem.GetLength();
    Bytes packed(static_cast<size_t>(packedSize));
    mem.SeekToBegin();
    if (!packed.empty()) mem.Read(packed.data(), UINT(packed.size()));
    // Both sizes are always written; the compressed bytes follow only when there are any.
    ar << DWORD(bytes.size()) << DWORD(packed.size());
    if (!packed.empty()) ar.Write(packed.data(), UINT(packed.size()));
}

// The stored bytes of a picture (u32 size, u32 compressed size, the compressed bytes): the
// compressed bytes must be in the archive, and able to fill the size, before anything is
// allocated. Bytes that do not expand to the size give an empty result.
Bytes LoadCompressedPicture(CArchive& ar) {
    DWORD size = 0, packed = 0;
    ar >> size >> packed;
    ar.RequireBytes(packed);
    Bytes out;
    // A zero size, or one larger than the compressed bytes could expand to, allocates nothing. The
    // compressed bytes are still read past, so the archive ends up at the next field.
    if (size == 0 || size > ArchiveCompressor::MaxExpandedSize(packed)) {
        BYTE skip[4096];
        for (DWORD left = packed; left > 0;) {
            const UINT n = UINT(left < sizeof skip ? left : sizeof skip);
            // A short read throws end of file rather than returning a partial picture.
            if (ar.Read(skip, n) != n)
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            left -= n;
        }
        return out;
    }
    out.resize(size);
    // Decompression that does not fill the whole size leaves the result empty.
    if (ArchiveCompressor::Decompress(ar, packed, out.data(), size) != size) out.clear();
    return out;
}

floatBBox MeasureEnhMetafile(HENHMETAFILE emf) {
    if (emf == nullptr) return floatBBox();
    EMFReader reader(emf, 0.5f);
    return reader.GetBBox();
}

// --- EMFContainer ---

EMFContainer::~EMFContainer() {
    // The container owns its handle.
    if (metafile != nullptr) ::DeleteEnhMetaFile(metafile);
}

void EMFContainer::Take(HENHMETAFILE emf) {
    // Taking back the handle already held does not delete it. The box is measured again for every
    // handle, and MeasureEnhMetafile gives an empty box for null.
    if (metafile != nullptr && metafile != emf) ::DeleteEnhMetaFile(metafile);
    metafile = emf;
    box = MeasureEnhMetafile(metafile);
}

BOOL EMFContainer::LoadFile(const char* path) {
    // The old picture is dropped first, so any failure below leaves the container empty.
    Take(nullptr);
    HENHMETAFILE file = ::GetEnhMetaFileA(path);
    if (file == nullptr) return 0;
    // The first call returns the size, and the second copies the bits. The picture is rebuilt in
    // memory from those bits, and the handle from the file is released whether or not the copy
    // worked.
    const UINT size = ::GetEnhMetaFileBits(file, 0, nullptr);
    Bytes bits(size);
    const bool copied = size > 0 && ::GetEnhMetaFileBits(file, size, bits.data()) == size;
    ::DeleteEnhMetaFile(file);
    if (!copied) return 0;
    Take(::SetEnhMetaFileBits(size, bits.data()));
    return metafile != nullptr ? 1 : 0;
}

void EMFContainer::Play(CDC* dc, const RECT& r) {
    if (dc == nullptr || metafile == nullptr) return;
    // Saving and restoring the DC keeps the metafile's changes to the DC's state out of the
    // caller's later drawing.
    const int saved = dc->SaveDC();
    ::PlayEnhMetaFile(dc->m_hDC, metafile, &r);
    dc->RestoreDC(saved);
}

void EMFContainer::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << Schema;
        Bytes bits;
        if (metafile != nullptr) {
            bits.resize(::GetEnhMetaFileBits(metafile, 0, nullptr));
            if (!bits.empty()) ::GetEnhMetaFileBits(metafile, UINT(bits.size()), bits.data());
        }
        StoreCompressedPicture(ar, bits);
        return;
    }
    WORD schema = 0;
    ar >> schema;
    // A schema newer than this code's own throws badSchema before any picture bytes are read.
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    const Bytes bits = LoadCompressedPicture(ar);
    // Bits that are no metafile leave the container empty: the object draws nothing.
    Take(bits.empty() ? nullptr : ::SetEnhMetaFileBits(UINT(bits.size()), bits.data()));
}

// --- WMFContainer ---

namespace {

// Collects the extent of everything a Windows metafile draws.
class CWMFMeasurer : public WMFReader {
public:
    explicit CWMFMeasurer(HMETAFILE wmf) : WMFReader(wmf, 1, 1, 0) {}
    // In the records' own units: the caller takes 0.01 mm a unit.
    void Output(floatTMatrix&, Path& path, unsigned long, unsigned long, float) override {
        Path p(path);
        p.Validate(0x200);
        p.RefreshBBoxes();
        // Paths with no filled subpaths do not widen the box.
        if (p.subPaths.Filled() == 0) return;
        // The first drawn path sets the box and later ones enlarge it. If nothing is drawn, box
        // keeps its default value and seen stays false.
        if (!seen)
            box = p.accBox;
        else
            box += p.accBox;
        seen = true;
    }
    bool seen = false;
    floatBBox box;
};

// PlaceableKey is compared with the file's first four bytes, read little-endian. The sizes are the
// placeable header and the standard metafile header that follows it.
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7u;
constexpr size_t PlaceableSize = 22, MetaHeaderSize = 18;

} // namespace

WMFContainer::~WMFContainer() {
    if (metafile != nullptr) ::DeleteMetaFile(metafile);
}

// The box is rebuilt from the width and height alone, not from the picture's contents.
void WMFContainer::Take(HMETAFILE wmf, float width, float height) {
    if (metafile != nullptr && metafile != wmf) ::DeleteMetaFile(metafile);
    metafile = wmf;
    box = floatBBox();
    box += floatPoint(width, height);
}

// The extent in record units is scaled by 0.01. For example, 2540 units wide becomes a width of
// 25.4.
void WMFContainer::TakeMeasured(HMETAFILE wmf) {
    floatBBox b;
    if (wmf != nullptr) {
        CWMFMeasurer measure(wmf);
        measure.Process();
        b = measure.box;
    }
    Take(wmf, (b.right - b.left) * 0.01f, (b.top - b.bottom) * 0.01f);
}

// A placeable file: the 22-byte header (its rectangle and units per inch give the size), then
// the metafile, whose size in words is held against the bytes that follow.
int WMFContainer::LoadFile(const char* path) {
    // The container is emptied first, so every return of 0 below leaves no picture.
    Take(nullptr, 0, 0);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), std::fclose);
    // A file that cannot be opened throws; every later failure returns 0.
    if (!f) AfxThrowFileException(CFileException::fileNotFound, -1, path);
    BYTE head[PlaceableSize + MetaHeaderSize];
    if (std::fread(head, 1, 4, f.get()) != 4) return 0;
    // Without the key, GDI reads the file by its path as a plain metafile, and its size is
    // measured from what it draws.
    if (U32(head) != PlaceableKey) {
        f.reset();
        HMETAFILE wmf = ::GetMetaFileA(path);
        if (wmf == nullptr) return 0;
        TakeMeasured(wmf);
        return 1;
    }
    // This reads the rest of the placeable header and the standard header after it in one step.
    if (std::fread(head + 4, 1, sizeof head - 4, f.get()) != sizeof head - 4) return 0;
    // The bounding rectangle sits at offsets 6 to 13 and the units per inch at offset 14. A zero
    // unit count would divide by zero below.
    const int left = S16(head + 6), top = S16(head + 8), right = S16(head + 10),
              bottom = S16(head + 12), inch = U16(head + 14);
    if (inch == 0) return 0;
    // The metafile header's size field counts 16-bit words, so it is doubled. The 64-bit type
    // keeps the doubling from overflowing.
    const std::uint64_t size = std::uint64_t(U32(head + PlaceableSize + 6)) * 2;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f.get());
    // The metafile must hold at least its own header and fit in the file after the 22 placeable
    // bytes. For example, a 1000-byte file allows at most 978 bytes.
    if (size < MetaHeaderSize || end < 0 || size > std::uint64_t(end) - PlaceableSize) return 0;
    Bytes bits(static_cast<size_t>(size));
    if (std::fseek(f.get(), long(PlaceableSize), SEEK_SET) != 0 ||
        std::fread(bits.data(), 1, bits.size(), f.get()) != bits.size())
        return 0;
    HMETAFILE wmf = ::SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    if (wmf == nullptr) return 0;
    // This converts header units to millimetres. With 1440 units per inch, a rectangle 2880 units
    // wide gives 2880 * 25.4 / 1440 = 50.8.
    const float k = 25.4f / float(inch);
    Take(wmf, float(right - left) * k, float(bottom - top) * k);
    return 1;
}

void WMFContainer::Play(CDC* dc, const RECT& r) {
    if (dc == nullptr || metafile == nullptr) return;
    const int saved = dc->SaveDC();
    // The target rectangle's corners are converted to device units, using the attribute DC when
    // there is one. An anisotropic viewport is then placed over them, and the picture is drawn
    // into it.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::LPtoDP(dc->m_hAttribDC != nullptr ? dc->m_hAttribDC : dc->m_hDC, corners, 2);
    ::SetMapMode(dc->m_hDC, MM_ANISOTROPIC);
    ::SetViewportOrgEx(dc->m_hDC, corners[0].x, corners[0].y, nullptr);
    ::SetViewportExtEx(dc->m_hDC, corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                       nullptr);
    ::PlayMetaFile(dc->m_hDC, metafile);
    // Restoring the DC undoes the mapping mode and viewport set above.
    dc->RestoreDC(saved);
}

void WMFContainer::Serialize(CArchive& ar) {
    // Storing writes the schema, then the compressed bits, which are empty when there is no
    // metafile.
    if (ar.IsStoring()) {
        ar << Schema;
        Bytes bits;
        if (metafile != nullptr) {
            bits.resize(::GetMetaFileBitsEx(metafile, 0, nullptr));
            if (!bits.empty()) ::GetMetaFileBitsEx(metafile, UINT(bits.size()), bits.data());
        }
        StoreCompressedPicture(ar, bits);
        return;
    }
    WORD schema = 0;
    ar >> schema;
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    const Bytes bits = LoadCompressedPicture(ar);
    HMETAFILE wmf = bits.empty() ? nullptr : ::SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    // Unlike EMF loading, this does not go through Take, so box keeps whatever value it held
    // before the load.
    if (metafile != nullptr) ::DeleteMetaFile(metafile);
    metafile = wmf; // the box is the holder's
}
