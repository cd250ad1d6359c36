/*
 * Writes and reads the preview picture stored in a design file. MakePreviewPng renders a sheet's
 * box into a bitmap whose longer side is PreviewSide, reduces it to 8-bit colour and encodes it as
 * PNG. In the file the PNG follows a 16-byte marker and a 4-byte length. ReadPreviewBlock reads
 * that block from an archive positioned at the marker. ReadDocumentPreview scans a raw file for
 * the marker, checks the length and the PNG's stated size, and decodes the PNG into a DIB section.
 */
#include "doc/DocumentPreview.h"

#include <cmath>
#include <cstring>
#include <map>

#include <imaging/ImagingToolkit.h>
#include <mfc/CArchive.h>
#include <mfc/CArchiveException.h>
#include <mfc/CFile.h>
#include <model/CSign.h>
#include <rasterkit/CDIBSection.h>
#include <rasterkit/CDibDC.h>

// Both readers match this marker byte for byte; FindMarker uses its first byte as a quick test.
const std::uint8_t PreviewIdentifier[16] = {0x31, 0x3D, 0x69, 0x84, 0x26, 0xDA, 0x11, 0xD2,
                                            0x83, 0x5F, 0xC4, 0x14, 0x06, 0xC1, 0x00, 0xFE};

namespace {

// The picture's colours as an 8-bit palette bitmap: exact when it has at most 256 colours,
// else by 3-3-2 levels. GetRGB gives blue first, as the palette's entries hold it.
std::vector<std::uint8_t> PackTo8Bits(DIBInterface& dib) {
    const int w = dib.GetWidth(), h = dib.GetHeight();
    // Distinct colours are keyed as blue | green<<8 | red<<16. Counting stops at 256, and a 257th
    // distinct colour switches to the 3-3-2 levels.
    std::map<std::uint32_t, int> index;
    bool exact = true;
    // The outer loop's exact test ends the scan once the inner break has cleared it.
    for (int y = 0; y < h && exact; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE bgr[3];
            dib.GetRGB(x, y, bgr);
            const std::uint32_t key = bgr[0] | (bgr[1] << 8) | (std::uint32_t(bgr[2]) << 16);
            if (index.count(key)) continue;
            if (index.size() == 256) {
                exact = false;
                break;
            }
            index.emplace(key, 0);
        }
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
    const int stride = (w + 3) & ~3;
    // A 40-byte header, a full table of 256 four-byte entries, then the pixel rows. The buffer is
    // zero-filled, so padding and each entry's fourth byte stay 0.
    std::vector<std::uint8_t> packed(40 + 1024 + std::size_t(stride) * h, 0);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biClrUsed = 256;
    std::memcpy(packed.data(), &header, 40);
    std::uint8_t* table = packed.data() + 40;
    if (exact) {
        int i = 0;
        // The map is ordered by key, so table slots follow ascending key order; each slot records
        // its index for the second pass.
        for (auto& [key, slot] : index) {
            slot = i;
            table[i * 4 + 0] = std::uint8_t(key); // blue
            table[i * 4 + 1] = std::uint8_t(key >> 8);
            table[i * 4 + 2] = std::uint8_t(key >> 16);
            ++i;
        }
    } else {
        // Index bits run rrrgggbb: 3 bits of red, 3 of green and 2 of blue, each spread over
        // 0..255.
        for (int i = 0; i < 256; ++i) {
            table[i * 4 + 2] = std::uint8_t(((i >> 5) & 7) * 255 / 7);
            table[i * 4 + 1] = std::uint8_t(((i >> 2) & 7) * 255 / 7);
            table[i * 4 + 0] = std::uint8_t((i & 3) * 255 / 3);
        }
    }
    std::uint8_t* bits = table + 1024;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE bgr[3];
            dib.GetRGB(x, y, bgr);
            int v;
            // Red 200, green 100, blue 50 gives (6<<5)|(3<<2)|0 = 204, and entry 204 holds red
            // 218, green 109, blue 0.
            if (exact)
                v = index[bgr[0] | (bgr[1] << 8) | (std::uint32_t(bgr[2]) << 16)];
            else
                v = ((bgr[2] >> 5) << 5) | ((bgr[1] >> 5) << 2) | (bgr[0] >> 6);
            // Packed rows run bottom-up; GetRGB counts y from the top.
            bits[std::size_t(h - 1 - y) * stride + x] = std::uint8_t(v);
        }
    return packed;
}

} // namespace

std::vector<std::uint8_t> MakePreviewPng(CSign& sheet, const floatBBox& box, bool whiteFill) {
    // The box's y grows upwards, so height is top minus bottom. An empty, inverted or non-finite
    // box gives an empty result.
    const double bw = double(box.right) - box.left, bh = double(box.top) - box.bottom;
    if (!(bw > 0) || !(bh > 0) || !std::isfinite(bw) || !std::isfinite(bh)) return {};
    // The longer side becomes PreviewSide pixels. A box twice as wide as tall gets half that
    // height, rounded and never less than one.
    const double scale = PreviewSide / std::max(bw, bh);
    const int w = std::max(1, int(std::lround(bw * scale)));
    const int h = std::max(1, int(std::lround(bh * scale)));
    CDibDC dc(w, h);
    if (!dc.IsValid()) return {};
    if (whiteFill)
        dc.m_DIB.Fill(255, 255, 255, w, h, 0, 0);
    else
        dc.m_DIB.Clear(0xFF);
    // The box's corner of least x and greatest y at the origin, y growing downwards.
    floatTMatrix m(float(scale), 0, 0, float(-scale), float(-box.left * scale),
                   float(box.top * scale));
    // Through the matrix, (left, top) lands on pixel (0, 0) and (right, bottom) on (w, h).
    sheet.Draw(&dc, m, 0);
    ::GdiFlush();
    // GdiFlush makes GDI finish drawing into the section before its pixels are read.
    std::vector<std::uint8_t> packed = PackTo8Bits(dc.m_DIB);
    HGLOBAL out = nullptr;
    DWORD size = 0;
    // A nonzero result is a failure and gives an empty vector; on success the encoder hands back a
    // global block and its size.
    if (ImgEncode(packed.data(), packed.size(), IMG_FORMAT_PNG, &out, &size) != 0) return {};
    std::vector<std::uint8_t> png(size);
    if (void* p = ::GlobalLock(out)) {
        std::memcpy(png.data(), p, size);
        ::GlobalUnlock(out);
    } else {
        // A block that cannot be locked yields an empty result; the block is freed either way.
        png.clear();
    }
    ::GlobalFree(out);
    return png;
}

std::vector<std::uint8_t> ReadPreviewBlock(CArchive& ar) {
    std::uint8_t id[16];
    // A short read or a different marker throws instead of returning, so callers see a missing
    // block as an exception.
    if (ar.Read(id, 16) != 16)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (std::memcmp(id, PreviewIdentifier, 16) != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    DWORD length = 0;
    ar >> length;
    ar.RequireBytes(length);
    std::vector<std::uint8_t> png(length);
    // A zero length gives an empty vector without reading.
    if (length != 0 && ar.Read(png.data(), length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    return png;
}

long long FindMarker(CFile& file) {
    constexpr std::size_t Block = 8192;
    // The 15 spare bytes hold the tail of the previous read in front of the next one.
    std::vector<std::uint8_t> block(Block + 15);
    // base is the file offset of block[0], so a match at i lies at base + i.
    std::uint64_t base = file.GetPosition();
    std::size_t carried = 0;
    for (;;) {
        const UINT got = file.Read(block.data() + carried, UINT(Block));
        const std::size_t have = carried + got;
        for (std::size_t i = 0; i + 16 <= have; ++i) {
            if (block[i] != PreviewIdentifier[0]) continue;
            if (std::memcmp(block.data() + i, PreviewIdentifier, 16) == 0) {
                // On a match the file is left just past the marker, where the length field starts.
                file.Seek(std::int64_t(base + i + 16), CFile::begin);
                return (long long)(base + i);
            }
        }
        // Reached only after the last bytes were scanned; fewer than 16 carried bytes cannot hold
        // a marker.
        if (got == 0) return -1;
        // A marker split across blocks: keep the last 15 bytes.
        carried = std::min<std::size_t>(15, have);
        std::memmove(block.data(), block.data() + have - carried, carried);
        // After a first 8192-byte read from offset 0, the 15 kept bytes start at 8177 and the next
        // read lands at 8192.
        base += have - carried;
    }
}

bool ReadDocumentPreview(CFile& file, CDIBSection& picture) {
    // Emptied first, so a false return or a throw leaves no old picture behind.
    picture.Destroy();
    if (FindMarker(file) < 0) return false;
    std::uint8_t lengthBytes[4];
    if (file.Read(lengthBytes, 4) != 4)
        AfxThrowArchiveException(CArchiveException::endOfFile, file.GetFilePath());
    // The length is stored little-endian.
    const std::uint32_t length = lengthBytes[0] | (lengthBytes[1] << 8) | (lengthBytes[2] << 16) |
                                 (std::uint32_t(lengthBytes[3]) << 24);
    // A length reaching past the end of the file is rejected before any buffer is allocated.
    if (length > file.GetLength() - file.GetPosition())
        AfxThrowArchiveException(CArchiveException::badSchema, file.GetFilePath());
    std::vector<std::uint8_t> png(length);
    if (length != 0 && file.Read(png.data(), length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile, file.GetFilePath());
    // The PNG header's size, checked before anything is decoded.
    if (length >= 24 && ImgIsPNG(png.data(), length)) {
        // PNG fields are big-endian; the header's width sits at offset 16 and its height at 20.
        auto be32 = [&](std::size_t at) {
            return (std::uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) |
                   png[at + 3];
        };
        // A side above PreviewMaxSide is refused before anything is decoded.
        if (be32(16) > PreviewMaxSide || be32(20) > PreviewMaxSide)
            AfxThrowArchiveException(CArchiveException::badSchema, file.GetFilePath());
    }
    // The section takes the decoded block over.
    if (HGLOBAL dib = ImgDecode(png.data(), png.size())) picture.CreateFromDIB(dib);
    // True means a block was found and read, even if decoding failed; the caller checks the
    // picture's bits.
    return true;
}
