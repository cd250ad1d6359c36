/*
 * Keeps one bitmap in a movable global block that stays locked from Attach until Destroy, with
 * m_pPacked pointing at it and DIBInterface's Init given the header and the start of the bits.
 * Every block enters through Attach: Create builds one, ChangeFromDIB adopts a canonical handle as
 * it is or has ReadDib convert it, Load reads the 14-byte file header and hands the rest to
 * ReadDib, and CreateFromClipboard copies the clipboard's CF_DIB into a block for ChangeFromDIB.
 * Save writes the file header, then the block's header, table and bits. GrayScale replaces the
 * picture by an 8-bit grey one.
 */
#include "rasterkit/CDib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <guardalloc/Guardalloc.h>
#include <mfc/CException.h>
#include <mfc/CFile.h>
#include <mfc/COleDataObject.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>

#include "BmpIntake.h"
#include "HalfToneTable.h"

namespace {

// Writes little-endian whatever the machine's order, as the BMP file header needs; PutU32 does the
// same for four bytes.
void PutU16(BYTE* p, unsigned v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void PutU32(BYTE* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

} // namespace

const char* CDib::LoadErrorText(LoadError e) {
    switch (e) {
    case LoadOk:
        return "no error";
    case NotBMP:
        return "not a BMP file";
    case Truncated:
        return "the file ends too early";
    case HeaderSize:
        return "unknown bitmap header size";
    case Dimensions:
        return "bad picture dimensions";
    case ColorCount:
        return "bad colour depth or colour count";
    case Compression:
        return "unsupported or damaged compression";
    case BitsPastEnd:
        return "the pixels lie outside the file";
    case NoMemory:
        return "not enough memory";
    case ReadError:
        return "the file could not be read";
    }
    // Reached only for a value outside the enumeration.
    return "unknown error";
}

// The source is left empty, so its destructor frees nothing; its load error is copied, not reset.
CDib::CDib(CDib&& other) noexcept : DIBInterface(std::move(other)) {
    m_hDib = std::exchange(other.m_hDib, nullptr);
    m_pPacked = std::exchange(other.m_pPacked, nullptr);
    m_bGray = std::exchange(other.m_bGray, false);
    m_loadError = other.m_loadError;
}

CDib& CDib::operator=(CDib&& other) noexcept {
    if (this != &other) {
        // Our own block is freed first, otherwise it would be lost once the source's handle is
        // taken over.
        Destroy();
        MoveFrom(other);
        m_hDib = std::exchange(other.m_hDib, nullptr);
        m_pPacked = std::exchange(other.m_pPacked, nullptr);
        m_bGray = std::exchange(other.m_bGray, false);
        m_loadError = other.m_loadError;
    }
    return *this;
}

CDib::~CDib() {
    // Qualified so that it is this class's Destroy that unlocks and frees the block held since
    // Attach.
    CDib::Destroy();
}

// Unlocks before freeing, balancing the lock Attach took; the load error is left as it was.
void CDib::Destroy() {
    if (m_hDib) {
        GlobalUnlock(m_hDib);
        GlobalFree(m_hDib);
    }
    m_hDib = nullptr;
    m_pPacked = nullptr;
    m_bGray = false;
    DIBInterface::Destroy();
}

// Like Destroy but without unlocking or freeing: the handle now belongs to whoever took it, as in
// ChangeToDIB.
void CDib::Empty() {
    m_hDib = nullptr;
    m_pPacked = nullptr;
    m_bGray = false;
    DIBInterface::Destroy();
}

// The block must already be canonical: the bits are found right after the 40-byte header and the
// depth's full table, for example 40 + 256 * 4 = 1064 bytes in at 8 bits and 40 bytes in at 24
// bits. Attach clears m_bGray, so callers that install a grey picture set it afterwards.
void CDib::Attach(HGLOBAL block) {
    m_hDib = block;
    m_pPacked = GlobalLock(block);
    BITMAPINFO* info = static_cast<BITMAPINFO*>(m_pPacked);
    BYTE* bits =
        static_cast<BYTE*>(m_pPacked) + 40 + GetNoPaletteEntries(info->bmiHeader.biBitCount) * 4;
    Init(info, bits);
    m_bGray = false;
}

int CDib::Create(int w, int h, int bits) {
    Destroy();
    // Depths without a colour table are accepted only when they are 24.
    if (w < 1 || h < 1 || (GetNoPaletteEntries(bits) == 0 && bits != 24)) return 0;
    const std::uint64_t entries = std::uint64_t(GetNoPaletteEntries(bits));
    // Bits per row rounded up to a multiple of 32, in bytes: width 5 at 24 bits gives (120 + 31)
    // >> 3 = 18, masked down to 16, the first multiple of 4 holding 15 bytes.
    const std::uint64_t stride = ((std::uint64_t(w) * unsigned(bits) + 31) >> 3) & ~3ull;
    // Compared by division so that stride * h is never formed before it is known to stay within
    // kMaxDibBlock.
    if (stride > kMaxDibBlock / std::uint64_t(h)) return 0;
    const std::uint64_t size = 40 + entries * 4 + stride * std::uint64_t(h);
    if (size > kMaxDibBlock) return 0;
    HGLOBAL block = SafeGAlloc(GMEM_MOVEABLE, unsigned(size));
    if (!block) return 0;
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = WORD(bits);
    info.biCompression = BI_RGB;
    info.biXPelsPerMeter = 12000;
    info.biYPelsPerMeter = 12000;
    std::memcpy(p, &info, 40);
    std::memcpy(p + 40, kHalfToneTable, std::size_t(entries * 4));
    // Every bit byte, padding included, is 0xFF: white at 24 bits, the last table entry at 1, 4 or
    // 8 bits.
    std::memset(p + 40 + entries * 4, 0xFF, std::size_t(stride * std::uint64_t(h)));
    // Unlocked here because Attach takes its own lock, which Destroy releases.
    GlobalUnlock(block);
    Attach(block);
    return 1;
}

int CDib::ChangeFromDIB(void* handle) {
    Destroy();
    m_loadError = LoadOk;
    if (!handle) return 0;
    const SIZE_T size = GlobalSize(handle);
    void* p = GlobalLock(handle);
    if (!p) {
        m_loadError = NotBMP;
        return 0;
    }
    // A canonical block is adopted as it is, without copying; plane count, image size and colour
    // counts are overwritten so the saved header matches one made by the intake.
    if (IsCanonicalDib(p, size)) {
        BITMAPINFOHEADER& h = static_cast<BITMAPINFO*>(p)->bmiHeader;
        h.biPlanes = 1;
        h.biSizeImage = 0;
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        GlobalUnlock(handle);
        Attach(handle);
        // Reserved table bytes and row padding are zeroed, as the intake does, so the
        // picture saves the same bytes however it came.
        RGBQUAD* table = GetColorTab();
        for (int i = 0; i < GetNoPaletteEntries(GetBitsPerPixel()); ++i)
            table[i].rgbReserved = 0;
        // Bytes that hold pixels: width 5 at 4 bits is 20 bits, 3 bytes, so a 4-byte row has its
        // last byte zeroed.
        const int used = int((std::int64_t(m_width) * GetBitsPerPixel() + 7) / 8);
        for (int y = 0; y < m_height; ++y)
            std::memset(m_rows[y] + used, 0, std::size_t(m_bytesPerRow - used));
        return 1;
    }
    // Any other form is read from offset 0 by ReadDib into a new block; the handle is freed
    // whether or not that succeeds, and unlike Load no bits offset from a file header is given.
    MemorySource src(p, size);
    IntakeResult r = ReadDib(src, 0, -1);
    GlobalUnlock(handle);
    GlobalFree(handle);
    if (!r.block) {
        m_loadError = r.error;
        return 0;
    }
    Attach(r.block);
    return 1;
}

// Unlocked before Empty, which forgets the handle without unlocking; the caller receives an
// unlocked block and must free it.
void* CDib::ChangeToDIB() {
    HGLOBAL h = m_hDib;
    if (h) GlobalUnlock(h);
    Empty();
    return h;
}

void* CDib::Copy() const {
    if (!m_hDib) return nullptr;
    const SIZE_T size = GlobalSize(m_hDib);
    // GlobalSize may exceed what was asked for at allocation; the whole size, extra bytes
    // included, is copied.
    if (size == 0 || size > kMaxDibBlock) return nullptr;
    HGLOBAL copy = SafeGAlloc(GMEM_MOVEABLE, unsigned(size));
    if (!copy) return nullptr;
    std::memcpy(GlobalLock(copy), m_pPacked, size);
    GlobalUnlock(copy);
    return copy;
}

void* CDib::Copy24() {
    if (IsEmpty()) return nullptr;
    CDib copy;
    // A fresh 24-bit bitmap of the same size receives the picture through CopyRect; ChangeToDIB
    // takes its block out so the temporary's destructor does not free it.
    if (!copy.Create(m_width, m_height, 24)) return nullptr;
    copy.CopyRect(*this, 0, 0, 0, 0, 0, 0);
    return copy.ChangeToDIB();
}

void CDib::CopyPaletteFrom(CDib& other) {
    const int bits = GetBitsPerPixel();
    if (bits == 0 || bits > 8 || other.GetBitsPerPixel() == 0 || other.GetBitsPerPixel() > 8)
        return;
    // Only the entries both tables have.
    const int n = std::min(GetNoPaletteEntries(bits), GetNoPaletteEntries(other.GetBitsPerPixel()));
    std::memcpy(GetColorTab(), other.GetColorTab(), std::size_t(n) * 4);
}

// A 24-bit picture turns grey within its own block: each grey row is a third as long as the
// colour row it comes from, so written in storage order it lands where colour bytes were
// already read, once the 1,024-byte table that now precedes the rows has been made up for;
// the rows before that wait in a buffer. The block then shrinks where it lies. Nothing is
// filled that is written afterwards.
bool CDib::GrayScaleInPlace() {
    const std::size_t w = std::size_t(m_width), h = std::size_t(m_height);
    const std::size_t from = std::size_t(m_bytesPerRow), to = (w + 3) & ~std::size_t(3);
    const std::size_t table = 256 * 4;
    // Only at width 1 are both strides 4 bytes, so nothing would be gained; GrayScale then takes
    // the copying path.
    if (from <= to) return false;
    // Width 100 gives from 300 and to 100, 200 bytes gained per row, so ceil(1024 / 200) = 6. Grey
    // row i ends at 40 + 1024 + 100 * (i + 1), which is no later than colour row i's start, 40 +
    // 300 * i, exactly from i = 6.
    const std::size_t waiting = (table + from - to - 1) / (from - to);
    // Declined for pictures too short to absorb the table, or whose waiting rows would need more
    // than 1 MiB of buffer.
    if (waiting >= h || waiting * to > (std::size_t(1) << 20)) return false;
    BYTE* packed = static_cast<BYTE*>(m_pPacked);
    BYTE* const in = m_pBits;       // storage order: the bottom row first
    BYTE* const out = packed + 40 + table;
    std::uint16_t weighted[3][256];
    for (unsigned i = 0; i < 256; ++i) {
        weighted[0][i] = std::uint16_t(11 * i);
        weighted[1][i] = std::uint16_t(59 * i);
        weighted[2][i] = std::uint16_t(30 * i);
    }
    // Each channel's weighted share from a table; the sum stays below 25,600, where
    // (v * 5243) >> 19 is v / 100.
    auto convert = [&](const BYTE* src, BYTE* dst) {
        for (std::size_t x = 0; x < w; ++x, src += 3) {
            const std::uint32_t v =
                std::uint32_t(weighted[0][src[0]]) + weighted[1][src[1]] + weighted[2][src[2]];
            // White, 255 in each channel, gives v = 25,500, and (25,500 * 5243) >> 19 = 255.
            dst[x] = BYTE((v * 5243u) >> 19);
        }
        std::memset(dst + w, 0xFF, to - w); // as a new picture's rows are padded
    };
    std::vector<BYTE> first(waiting * to);
    // These rows' destinations overlap colour bytes not yet read, so they are held until every
    // other row is converted.
    for (std::size_t i = 0; i < waiting; ++i) convert(in + i * from, first.data() + i * to);
    for (std::size_t i = waiting; i < h; ++i) convert(in + i * from, out + i * to);
    std::memcpy(out, first.data(), first.size());
    // Written only now because the table's 1,024 bytes cover the start of the colour rows, all of
    // which have been read.
    RGBQUAD* colors = reinterpret_cast<RGBQUAD*>(packed + 40);
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    BITMAPINFOHEADER& info = reinterpret_cast<BITMAPINFO*>(packed)->bmiHeader;
    info.biBitCount = 8;
    info.biSizeImage = 0;
    info.biClrUsed = 0;
    info.biClrImportant = 0;
    // ChangeToDIB unlocks the block and resets the row pointers; if shrinking fails, the larger
    // block still holds the grey picture and is attached instead.
    HGLOBAL block = static_cast<HGLOBAL>(ChangeToDIB());
    HGLOBAL smaller = GlobalReAlloc(block, 40 + table + to * h, GMEM_MOVEABLE);
    Attach(smaller ? smaller : block);
    // Set after Attach, which clears it.
    m_bGray = true;
    return true;
}

void CDib::GrayScale() {
    if (m_bGray || IsEmpty() || !m_pixel) return;
    // The in-place path declines for width 1, too few rows or too large a buffer; the picture is
    // then copied.
    if (GetBitsPerPixel() == 24 && GrayScaleInPlace()) return;
    CDib grey;
    if (!grey.Create(m_width, m_height, 8)) return;
    // Create filled the table from kHalfToneTable; it is replaced by a ramp where entry i is (i,
    // i, i).
    RGBQUAD* table = grey.GetColorTab();
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // The rows are read directly by depth; a colour table's grey values are worked out once
    // per entry used.
    auto greyOf = [](unsigned b, unsigned g, unsigned r) {
        return BYTE((30 * r + 59 * g + 11 * b) / 100);
    };
    const int bits = GetBitsPerPixel();
    if (bits == 24) {
        // Each channel's weighted share from a table; the sum stays below 25,600, where
        // (v * 5243) >> 19 is v / 100.
        std::uint16_t weighted[3][256];
        for (unsigned i = 0; i < 256; ++i) {
            weighted[0][i] = std::uint16_t(11 * i);
            weighted[1][i] = std::uint16_t(59 * i);
            weighted[2][i] = std::uint16_t(30 * i);
        }
        for (int y = 0; y < m_height; ++y) {
            const BYTE* in = m_rows[y];
            BYTE* row = grey.m_rows[y];
            for (int x = 0; x < m_width; ++x, in += 3) {
                const std::uint32_t v =
                    std::uint32_t(weighted[0][in[0]]) + weighted[1][in[1]] + weighted[2][in[2]];
                row[x] = BYTE((v * 5243u) >> 19);
            }
        }
    } else if (bits == 1 || bits == 4 || bits == 8) {
        const RGBQUAD* colors = GetColorTab();
        BYTE entryGrey[256];
        bool known[256] = {};
        auto entry = [&](unsigned v) {
            if (!known[v]) {
                entryGrey[v] = greyOf(colors[v].rgbBlue, colors[v].rgbGreen, colors[v].rgbRed);
                known[v] = true;
            }
            return entryGrey[v];
        };
        for (int y = 0; y < m_height; ++y) {
            const BYTE* in = m_rows[y];
            BYTE* row = grey.m_rows[y];
            for (int x = 0; x < m_width; ++x) {
                // At 4 bits the high nibble is the left pixel; at 1 bit the most significant bit
                // is, so x = 5 reads bit 2 of byte 0.
                unsigned v = bits == 8   ? in[x]
                             : bits == 4 ? ((x & 1) ? in[x >> 1] & 0x0F : in[x >> 1] >> 4)
                                         : (in[x >> 3] >> (7 - (x & 7))) & 1u;
                row[x] = entry(v);
            }
        }
    } else {
        PixelInterface* in = m_pixel.get();
        for (int y = 0; y < m_height; ++y) {
            BYTE* row = grey.m_rows[y];
            for (int x = 0; x < m_width; ++x) {
                BYTE bgr[3];
                in->GetRGB(x, y, bgr);
                row[x] = greyOf(bgr[0], bgr[1], bgr[2]);
            }
        }
    }
    // Create set a default resolution; the original's is kept.
    grey.m_pInfo->bmiHeader.biXPelsPerMeter = m_pInfo->bmiHeader.biXPelsPerMeter;
    grey.m_pInfo->bmiHeader.biYPelsPerMeter = m_pInfo->bmiHeader.biYPelsPerMeter;
    *this = std::move(grey);
    m_bGray = true;
}

void CDib::SetTransientPalette(COLORREF a, COLORREF b) {
    // Grey first, so a picture that converts has 8 bits; an empty picture has depth 0 and stops
    // below.
    GrayScale();
    const int bits = GetBitsPerPixel();
    if (bits == 0 || bits > 8) return;
    const int n = 1 << bits;
    RGBQUAD* table = GetColorTab();
    const float from[3] = {float(GetRValue(a)), float(GetGValue(a)), float(GetBValue(a))};
    const float to[3] = {float(GetRValue(b)), float(GetGValue(b)), float(GetBValue(b))};
    float step[3];
    for (int c = 0; c < 3; ++c)
        step[c] = (to[c] - from[c]) / float(n - 1);
    for (int i = 0; i < n; ++i) {
        BYTE v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = BYTE(std::floor(float(i) * step[c] + from[c] + 0.5f));
        // Table entries are stored blue, green, red.
        table[i] = RGBQUAD{v[2], v[1], v[0], 0};
    }
}

unsigned CDib::GetBMPSize() const {
    if (IsEmpty()) return 0;
    // 58 is 14 for the file header, 40 for the information header, and the extra 4.
    return unsigned(GetTotalBytes()) + unsigned(GetPaletteSize()) + 58;
}

int CDib::Save(CFile& file) {
    if (IsEmpty()) return -1;
    const std::uint32_t table = std::uint32_t(GetPaletteSize());
    const std::uint32_t bits = std::uint32_t(GetTotalBytes());
    const std::uint32_t fileSize = 14 + 40 + table + bits;
    BYTE header[14] = {};
    // Written little-endian, this puts 'B' then 'M'.
    PutU16(header, 19778); // "BM"
    PutU32(header + 2, fileSize);
    // The bits start after the 14-byte file header, the 40-byte header and the table; bytes 6 to 9
    // stay zero.
    PutU32(header + 10, 54 + table);
    try {
        file.Write(header, 14);
        file.Write(m_pInfo, 40);
        file.Write(GetColorTab(), table);
        file.Write(m_pBits, bits);
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return int(fileSize);
}

int CDib::Load(CFile& file) {
    Destroy();
    m_loadError = LoadOk;
    try {
        FileSource src(file);
        BYTE header[14];
        const std::uint64_t have = src.Size() < 14 ? src.Size() : 14;
        // Fewer than 2 bytes or no "BM" magic is NotBMP; 2 to 13 bytes starting with "BM" is
        // Truncated.
        if (have < 2 || !src.Read(0, header, std::size_t(have)) || header[0] != 'B' ||
            header[1] != 'M') {
            m_loadError = NotBMP;
            return -1;
        }
        if (have < 14) {
            m_loadError = Truncated;
            return -1;
        }
        // Bytes 10 to 13, little-endian: where the file header puts the bits.
        const std::uint32_t offBits = std::uint32_t(header[10]) | (std::uint32_t(header[11]) << 8) |
                                      (std::uint32_t(header[12]) << 16) |
                                      (std::uint32_t(header[13]) << 24);
        IntakeResult r = ReadDib(src, 14, std::int64_t(offBits));
        if (!r.block) {
            m_loadError = r.error;
            return -1;
        }
        Attach(r.block);
        // Leaves the file just past the data ReadDib used, counted from where the source begins in
        // the file.
        file.Seek(std::int64_t(src.Base() + r.end), CFile::begin);
        return 0;
    } catch (CException* e) {
        e->Delete();
        // Frees anything attached before the exception.
        Destroy();
        m_loadError = ReadError;
        return -1;
    }
}

int CDib::CreateFromClipboard() {
    COleDataObject data;
    data.AttachClipboard();
    // These early returns leave the current bitmap and its load error as they were.
    if (!data.IsDataAvailable(CF_DIB)) return 0;
    CFile* file = data.GetFileData(CF_DIB);
    if (!file) return 0;
    const std::uint64_t length = file->GetLength();
    HGLOBAL block = nullptr;
    // A zero length or one above kMaxDibBlock gets no block.
    if (length > 0 && length <= kMaxDibBlock) block = SafeGAlloc(GMEM_MOVEABLE, unsigned(length));
    if (block) {
        try {
            const UINT got = file->Read(GlobalLock(block), UINT(length));
            GlobalUnlock(block);
            if (got != length) {
                GlobalFree(block);
                block = nullptr;
            }
        } catch (CException* e) {
            e->Delete();
            GlobalUnlock(block);
            GlobalFree(block);
            block = nullptr;
        }
    }
    // The CFile returned by GetFileData is the caller's to delete.
    delete file;
    if (!block) {
        Destroy();
        // An empty stream is Truncated; any other failure to get the bytes, a short or failed read
        // included, is reported as NoMemory.
        m_loadError = length == 0 ? Truncated : NoMemory;
        return 0;
    }
    // ChangeFromDIB takes the block over.
    return ChangeFromDIB(block) ? 1 : 0;
}
