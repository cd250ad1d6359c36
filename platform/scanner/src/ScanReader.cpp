/*
 * Reads a scan from a ScanSource one frame at a time, checks each frame's parameters against fixed
 * limits and against the first frame, gathers the bytes into per-plane buffers, and then builds a
 * packed bottom-up bitmap in a movable global block. A scan is either one grey or RGB frame, or
 * three red, green and blue passes in any order with only the last one marked last. Every failure
 * goes through Fail, which records a status and a message, and makes Read return null. Cancel is
 * called on the source once after the frame loop, on success and failure alike. The result is
 * 1-bit with a two-entry table, 8-bit grey with a 256-entry table, or 24-bit.
 */
#include "scanner/ScanReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <win32/kernel.h>
#include <win32/wingdi.h>

namespace {

// Frame kinds are read as plain integers: a device may send a value no enumerator has.
int FormatOf(const SANE_Parameters& p) {
    int f;
    // Copying the bytes, with the sizes checked at compile time, yields the raw integer even when
    // it matches no enumerator.
    static_assert(sizeof f == sizeof p.format);
    std::memcpy(&f, &p.format, sizeof f);
    return f;
}

int ChannelsOf(int f) {
    // Only RGB frames carry three samples per pixel; grey and the single-colour passes carry one.
    return f == SANE_FRAME_RGB ? 3 : 1;
}

bool IsSingle(int f) {
    // Grey and RGB frames each hold a whole picture; the other kinds are passes of one colour.
    return f == SANE_FRAME_GRAY || f == SANE_FRAME_RGB;
}

// The plane a colour frame fills in an RGB picture; -1 for other frames.
int PlaneOf(int f) {
    return f == SANE_FRAME_RED ? 0 : f == SANE_FRAME_GREEN ? 1 : f == SANE_FRAME_BLUE ? 2 : -1;
}

// A sample of a line as 8 bits.
BYTE Sample(const BYTE* line, long index, int depth) {
    switch (depth) {
    // Pixel 0 is the top bit of byte 0. For index 10, the code reads byte 1 shifted right by 5,
    // and a set bit becomes 255.
    case 1: return (line[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
    case 8: return line[index];
    // Only depth 16 reaches this branch after Read's depth check; the high byte is kept, so 0x1234
    // becomes 0x12.
    default: {
        // Native byte order.
        std::uint16_t v;
        std::memcpy(&v, line + 2 * index, 2);
        return BYTE(v >> 8);
    }
    }
}

} // namespace

bool ScanReader::Fail(SANE_Status s, const std::string& why) {
    status = s;
    failure = why;
    // Always false, so callers write ok = Fail(...). Each call overwrites the status and message,
    // so the last failure wins.
    return false;
}

HGLOBAL ScanReader::Read(ScanSource& source, int dpi) {
    // Clearing these first keeps a reused reader from reporting the previous scan's failure.
    status = SANE_STATUS_GOOD;
    failure.clear();
    SANE_Parameters first{};
    // Each frame's lines as they came; planes[0] holds grey or RGB, planes[0..2] the three
    // passes.
    std::vector<BYTE> planes[3];
    // Stays -1 until the first frame's line count is known from the data it delivered.
    long lines = -1;
    bool seen[3] = {false, false, false};
    bool done = false;
    bool ok = true;
    for (int frame = 0; ok && !done; ++frame) {
        SANE_Status s = source.Start();
        if (s != SANE_STATUS_GOOD) {
            ok = Fail(s, "the scan did not start");
            break;
        }
        SANE_Parameters p{};
        s = source.GetParameters(p);
        if (s != SANE_STATUS_GOOD) {
            ok = Fail(s, "the device gave no parameters");
            break;
        }
        const int format = FormatOf(p);
        const bool single = IsSingle(format);
        if (!single && PlaneOf(format) < 0) {
            ok = Fail(SANE_STATUS_GOOD, "a frame of an unknown kind");
            break;
        }
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) {
            ok = Fail(SANE_STATUS_GOOD, "a depth other than 1, 8 or 16");
            break;
        }
        // A line count of -1 means the height is unknown and is found while reading; 0 and values
        // below -1 are rejected.
        if (p.pixels_per_line < 1 || p.pixels_per_line > MaxSide || p.lines == 0 ||
            p.lines < -1 || p.lines > MaxSide) {
            ok = Fail(SANE_STATUS_GOOD, "a picture size out of bounds");
            break;
        }
        // The bytes the pixels need, rounded up to whole bytes; 10 pixels at 1 bit need (10+7)/8 =
        // 2. Up to 4096 bytes of padding per line are allowed.
        const long long need =
            (static_cast<long long>(p.pixels_per_line) * ChannelsOf(format) * p.depth + 7) / 8;
        if (p.bytes_per_line < need || p.bytes_per_line > need + 4096) {
            ok = Fail(SANE_STATUS_GOOD, "bytes per line that do not fit the pixels");
            break;
        }
        if (frame == 0) {
            first = p;
        } else if (single || p.pixels_per_line != first.pixels_per_line ||
                   p.lines != first.lines || p.depth != first.depth ||
                   p.bytes_per_line != first.bytes_per_line || IsSingle(FormatOf(first))) {
            ok = Fail(SANE_STATUS_GOOD, "the frames of the scan disagree");
            break;
        }
        const int plane = single ? 0 : PlaneOf(format);
        if (seen[plane]) {
            ok = Fail(SANE_STATUS_GOOD, "a colour frame came twice");
            break;
        }
        seen[plane] = true;
        // The frame's lines: all of them at once when known, else in steps.
        std::vector<BYTE>& data = planes[plane];
        const long long bpl = p.bytes_per_line;
        // With an unknown height, expected is -1 and the buffer starts at GrowLines lines.
        const long long expected = p.lines > 0 ? bpl * p.lines : -1;
        // The size is checked before resizing, so an oversized allocation is never attempted.
        if ((expected > 0 ? expected : bpl * GrowLines) > MaxBytes) {
            ok = Fail(SANE_STATUS_GOOD, "a picture too large");
            break;
        }
        data.resize(size_t(expected > 0 ? expected : bpl * GrowLines));
        long long got = 0;
        for (;;) {
            if (got == static_cast<long long>(data.size())) {
                if (expected > 0) {
                    // All promised bytes are in: the next read must end the frame.
                    BYTE extra;
                    SANE_Int n = 0;
                    s = source.Read(&extra, 1, &n);
                    if (s == SANE_STATUS_EOF) break;
                    ok = s == SANE_STATUS_GOOD ? Fail(s, "more data than the parameters promise")
                                               : Fail(s, "the scan ended with an error");
                    break;
                }
                const long long grown = static_cast<long long>(data.size()) + bpl * GrowLines;
                // Growth stops once the bytes pass MaxBytes or the lines pass MaxSide by more than
                // one step.
                if (grown > MaxBytes || grown / bpl > MaxSide + GrowLines) {
                    ok = Fail(SANE_STATUS_GOOD, "a picture too large");
                    break;
                }
                data.resize(size_t(grown));
            }
            const long long room = static_cast<long long>(data.size()) - got;
            SANE_Int n = 0;
            // Each read asks for no more than the free room and no more than 1 MiB, so the count
            // fits in SANE_Int.
            s = source.Read(data.data() + got, SANE_Int(std::min<long long>(room, 1 << 20)), &n);
            if (s == SANE_STATUS_EOF) {
                if (expected > 0 && got != expected) {
                    ok = Fail(SANE_STATUS_GOOD, "less data than the parameters promise");
                } else if (expected < 0 && (got == 0 || got % bpl != 0 || got / bpl > MaxSide)) {
                    ok = Fail(SANE_STATUS_GOOD, "data that end inside a line");
                }
                break;
            }
            if (s != SANE_STATUS_GOOD) {
                ok = Fail(s, "the scan ended with an error");
                break;
            }
            // The count is checked before it is added, so got can never pass the buffer's size.
            if (n < 0 || n > room) {
                ok = Fail(SANE_STATUS_GOOD, "a read longer than asked");
                break;
            }
            got += n;
        }
        if (!ok) break;
        // Trims the grown buffer to the bytes that actually came.
        data.resize(size_t(got));
        const long frameLines = long(got / bpl);
        // Every pass must give the same line count as the first frame; this matters when the
        // height was unknown.
        if (lines < 0)
            lines = frameLines;
        else if (frameLines != lines) {
            ok = Fail(SANE_STATUS_GOOD, "the frames of the scan disagree");
            break;
        }
        done = p.last_frame != 0;
        // These checks set ok without breaking, and the loop condition then ends the loop. Frame 2
        // is the third, so a third frame that is not last fails.
        if (!done && single) ok = Fail(SANE_STATUS_GOOD, "a single frame that is not the last");
        if (done && !single && !(seen[0] && seen[1] && seen[2]))
            ok = Fail(SANE_STATUS_GOOD, "a colour scan without all three frames");
        if (!done && frame >= 2) ok = Fail(SANE_STATUS_GOOD, "more frames than colours");
    }
    source.Cancel();
    if (!ok) return nullptr;

    const long w = first.pixels_per_line, h = lines;
    const int firstFormat = FormatOf(first);
    const bool grey = firstFormat == SANE_FRAME_GRAY;
    // 1-bit grey stays 1-bit, grey at 8 or 16 bits becomes 8-bit, and colour becomes 24-bit.
    const int bits = grey ? (first.depth == 1 ? 1 : 8) : 24;
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240+31)/32 = 8 words, which is 32
    // bytes.
    const long stride = ((w * bits + 31) / 32) * 4;
    const int tableEntries = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    const SIZE_T size = sizeof(BITMAPINFOHEADER) + SIZE_T(tableEntries) * 4 + SIZE_T(stride) * SIZE_T(h);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) {
        Fail(SANE_STATUS_NO_MEM, "no memory for the picture");
        return nullptr;
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = WORD(bits);
    header->biCompression = BI_RGB;
    header->biSizeImage = DWORD(stride * h);
    // Dots per inch become pixels per metre: 300 * 10000 / 254 = 11811 in integer division.
    header->biXPelsPerMeter = header->biYPelsPerMeter = LONG(dpi > 0 ? dpi * 10000L / 254 : 0);
    auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
    if (bits == 1) {
        // Entry 1 is black, so a set bit still shows as black and the bytes can be copied
        // unchanged.
        table[0] = RGBQUAD{255, 255, 255, 0};
        table[1] = RGBQUAD{0, 0, 0, 0};
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    BYTE* out = reinterpret_cast<BYTE*>(table + tableEntries);
    const long bpl = first.bytes_per_line;
    for (long y = 0; y < h; ++y) {
        // Scan lines arrive top first; the bitmap's rows run from the bottom up.
        BYTE* row = out + size_t(h - 1 - y) * size_t(stride);
        if (bits == 1) {
            // Only the (w+7)/8 bytes of pixels are copied; the row padding stays zero from
            // GMEM_ZEROINIT.
            std::memcpy(row, planes[0].data() + size_t(y) * size_t(bpl), size_t((w + 7) / 8));
            continue;
        }
        for (long x = 0; x < w; ++x) {
            if (grey) {
                row[x] = Sample(planes[0].data() + size_t(y) * size_t(bpl), x, first.depth);
                continue;
            }
            BYTE rgb[3];
            // RGB samples are interleaved in plane 0 at 3x+c. For passes, planes[c] holds red,
            // green and blue in PlaneOf's order.
            for (int c = 0; c < 3; ++c)
                rgb[c] = firstFormat == SANE_FRAME_RGB
                             ? Sample(planes[0].data() + size_t(y) * size_t(bpl), 3 * x + c, first.depth)
                             : Sample(planes[c].data() + size_t(y) * size_t(bpl), x, first.depth);
            // The bitmap's bytes go blue, green, red.
            row[3 * x] = rgb[2];
            row[3 * x + 1] = rgb[1];
            row[3 * x + 2] = rgb[0];
        }
    }
    GlobalUnlock(block);
    return block;
}
