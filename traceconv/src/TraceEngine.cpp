/*
 * Turns a palette bitmap of 1, 4 or 8 bits per pixel into closed outlines gathered in a Path.
 * PrepareTracing counts the pixels of each palette index and makes one pass per distinct colour in
 * use; a 1-bit bitmap gets a single pass. TraceAll then runs those passes, and Trace runs one pass
 * for the given colours. In each pass every row is spelled as '#' for traced pixels and ' ' for
 * the rest, then handed to Row with progress and abort checks. Output gathers each outline's
 * points and, when a fit tolerance is set, fits them through PolygonFitter; otherwise it appends
 * them as lines. HandOver moves the result to the caller, while an exception makes Abandon discard
 * it before rethrowing.
 */
#include "TraceEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <pathkit/AbortHandler.h>
#include <pathkit/PathMember.h>
#include <pathkit/SubPath.h>

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;
// Parameters beyond this (pixels) act like it: no outline is that large.
constexpr int ParamLimit = 1 << 20;

// The caller's block in a temporary DIB for one call: locked while the call runs, then
// unlocked and forgotten on every path, so it is never freed here.
struct HeldBitmap {
    explicit HeldBitmap(HDIB handle) {
        dib.hDIB = handle;
        dib.Lock();
    }
    ~HeldBitmap() {
        dib.UnLock();
        dib.Empty();
    }
    DIB dib;
};

// Negatives become 0 and anything past 2^20 becomes 2^20, so the doubling in SetTraceParam stays
// within int range (at most 2^21).
int ClampParam(int v) {
    return std::clamp(v, 0, ParamLimit);
}

// Only the degrees are checked: NaN or infinity gives 0, while 90 gives about 1.5708.
float FiniteAngle(float degrees) {
    double radians = double(degrees) * DegreesToRadians;
    return std::isfinite(degrees) ? float(radians) : 0.0f;
}

bool IsTraceDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8;
}

} // namespace

TraceEngine::TraceEngine() = default;

// Each length is stored doubled, so a = 3 gives bumpWidth 6. A tolerance that is not positive or
// not finite stores 0, which turns fitting off in Output.
void TraceEngine::SetTraceParam(AbortHandler* h, int a, int b, int c, float f) {
    handler = h;
    a = ClampParam(a);
    b = ClampParam(b);
    c = ClampParam(c);
    bumpWidth = 2 * a;
    stepLength = 2 * b;
    minSize = 2 * c;
    float doubled = 2.0f * f;
    fitTolerance = (std::isfinite(doubled) && f > 0) ? doubled : 0.0f;
    // Fitting finds the straight stretches of the pixel outline itself, bumps and steps
    // included: where they may be simplified it may keep a pixel further from it.
    simplifySlack = (a || b) ? 1.0f : 0.0f;
    // While fitting is on, bump and step removal are off. The slack above still comes from the
    // caller's a and b, so the fitter's distance keeps that extra pixel.
    if (fitTolerance != 0) bumpWidth = stepLength = 0;
}

// Each flag is kept as a single byte and each angle is converted to radians; connectionAngle and
// spare are only stored here.
void TraceEngine::SetExtTraceParam(int smoothOn, int straightenOn, int cornersOn,
                                   int snapVerticalOn, int snapHorizontalOn, int connectionTypesOn,
                                   float angle1, float angle2, int spareByte) {
    smooth = std::uint8_t(smoothOn);
    straighten = std::uint8_t(straightenOn);
    corners = std::uint8_t(cornersOn);
    snapVertical = std::uint8_t(snapVerticalOn);
    snapHorizontal = std::uint8_t(snapHorizontalOn);
    connectionTypes = std::uint8_t(connectionTypesOn);
    connectionAngle = FiniteAngle(angle1);
    snapAngle = FiniteAngle(angle2);
    spare = std::uint8_t(spareByte);
}

// rowText holds width + 2 chars, so the terminator at text[width] fits. The colour table is zeroed
// first, so an index past the palette's entries compares as 0.
void TraceEngine::ReadBitmap(const DIB& dib) {
    bitCount = dib.BitsPerPixel();
    width = dib.Width();
    height = dib.Height();
    rowText.assign(std::size_t(width) + 2, 0);
    std::memset(colorTable, 0, sizeof colorTable);
    int n = std::min(dib.NumColorEntries(), 256);
    const BYTE* table = reinterpret_cast<const BYTE*>(dib.ColorTab());
    bool core = dib.BmpInfo()->bmiHeader.biSize < sizeof(BITMAPINFOHEADER);
    // An old core header has 3-byte palette entries, while the longer headers have 4-byte ones.
    int entry = core ? 3 : 4;
    for (int i = 0; i < n; ++i) {
        const BYTE* e = table + i * entry; // blue, green, red
        colorTable[i] = RGB(e[2], e[1], e[0]);
    }
}

// Returns the pass count; any other depth, such as 24 bits, gives 0 passes. Two indices with the
// same colour share one pass, because the palette keeps each colour only once. totalWork counts
// rows over all passes for progress.
int TraceEngine::PrepareTracing(HDIB handle) {
    rowCounter = 0;
    HeldBitmap held(handle);
    const DIB& dib = held.dib;
    std::memset(selection, 0, sizeof selection);
    if (!dib.IsTraceable()) {
        passCount = 0;
        totalWork = 0;
        return 0;
    }
    ReadBitmap(dib);
    if (bitCount == 4 || bitCount == 8) {
        const BYTE* bits = static_cast<const BYTE*>(dib.GetBits());
        int stride = dib.StorageWidth();
        for (int y = 0; y < height; ++y) {
            const BYTE* row = bits + std::size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                // At 4 bits the even pixel is the high nibble, so x = 5 reads row[2] & 0x0F.
                int index =
                    bitCount == 8 ? row[x] : ((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
                ++selection[index];
            }
        }
    }
    if (bitCount == 1) {
        passCount = 1;
    } else {
        passCount = 0;
        if (bitCount == 4 || bitCount == 8) {
            std::memset(passPalette, 0, sizeof passPalette);
            for (int i = 0; i < 256; ++i) {
                if (!selection[i]) continue;
                COLORREF c = colorTable[i];
                if (std::find(passPalette, passPalette + passCount, c) == passPalette + passCount)
                    passPalette[passCount++] = c;
            }
        }
    }
    totalWork = height * passCount;
    return passCount;
}

// Writes width chars and a terminator into rowText. At 1 bit a 0 bit is always traced, whatever
// the palette says. Other depths trace the pixels whose palette colour equals this pass's colour.
void TraceEngine::ClassifyPassRow(const DIB& dib, int y) {
    const BYTE* row = static_cast<const BYTE*>(dib.GetBits()) + std::size_t(y) * dib.StorageWidth();
    char* text = rowText.data();
    if (bitCount == 1) {
        // Eight pixels a byte; a 0 bit is traced.
        static const auto spelled = [] {
            std::array<std::array<char, 8>, 256> t{};
            for (int b = 0; b < 256; ++b)
                for (int i = 0; i < 8; ++i)
                    t[b][i] = ((b >> (7 - i)) & 1) ? ' ' : '#';
            return t;
        }();
        // For width 20, two whole bytes give 16 chars through the table, and x = 16..19 are read
        // bit by bit from row[2].
        const int whole = width / 8;
        for (int i = 0; i < whole; ++i)
            std::memcpy(text + 8 * i, spelled[row[i]].data(), 8);
        for (int x = 8 * whole; x < width; ++x)
            text[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? ' ' : '#';
        text[width] = 0;
        return;
    }
    COLORREF colour = passPalette[passIndex & 0xFF];
    for (int x = 0; x < width; ++x) {
        bool traced = false;
        switch (bitCount) {
        case 1:
            traced = ((row[x >> 3] >> (7 - (x & 7))) & 1) == 0;
            break;
        case 4:
            traced = colorTable[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4] == colour;
            break;
        case 8:
            traced = colorTable[row[x]] == colour;
            break;
        default:
            break;
        }
        text[x] = traced ? '#' : ' ';
    }
    text[width] = 0;
}

// A pixel is traced when its index was marked in selection; at 1 bit the index is the bit itself.
void TraceEngine::ClassifySelectionRow(const DIB& dib, int y) {
    const BYTE* row = static_cast<const BYTE*>(dib.GetBits()) + std::size_t(y) * dib.StorageWidth();
    char* text = rowText.data();
    for (int x = 0; x < width; ++x) {
        int index = 0;
        switch (bitCount) {
        case 1:
            index = (row[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
            break;
        case 8:
            index = row[x];
            break;
        default:
            break;
        }
        text[x] = selection[index] ? '#' : ' ';
    }
    text[width] = 0;
}

// After an abort the row is not passed on, and each later call returns at once. Dividing by at
// least 1 avoids a zero divisor. strlen gives width, since only '#' and ' ' come before the
// terminator.
void TraceEngine::RowStep(int y) {
    if (handler) {
        handler->CheckAbort();
        if (handler->aborted) return;
        handler->SetProgress(float(rowCounter * 100.0 / std::max(totalWork, 1)));
        ++rowCounter;
    }
    Row(rowText.data(), int(std::strlen(rowText.data())), y);
}

// Uses the pass count and palette left by the last PrepareTracing, so that call must come first.
void TraceEngine::TraceAll(HDIB handle, Path& out) {
    try {
        HeldBitmap held(handle);
        const DIB& dib = held.dib;
        if (dib.IsTraceable()) {
            ReadBitmap(dib);
            if (IsTraceDepth(bitCount)) {
                for (passIndex = 0; passIndex < passCount; ++passIndex) {
                    BeginPass();
                    for (int y = 0; y < height; ++y) {
                        ClassifyPassRow(dib, y);
                        RowStep(y);
                    }
                    EndPass();
                }
            }
        }
    } catch (...) {
        Abandon();
        throw;
    }
    HandOver(out);
}

// Every palette index whose colour matches any given colour is traced, all in a single pass.
void TraceEngine::Trace(HDIB handle, const COLORREF* colors, int count, Path& out) {
    try {
        HeldBitmap held(handle);
        const DIB& dib = held.dib;
        if (colors && count > 0 && dib.IsTraceable()) {
            ReadBitmap(dib);
            totalWork = height;
            std::memset(selection, 0, sizeof selection);
            int n = std::min(dib.NumColorEntries(), 256);
            for (int i = 0; i < count; ++i)
                for (int index = 0; index < n; ++index)
                    if (colorTable[index] == colors[i]) selection[index] = 1;
            if (IsTraceDepth(bitCount)) {
                BeginPass();
                for (int y = 0; y < height; ++y) {
                    ClassifySelectionRow(dib, y);
                    RowStep(y);
                }
                EndPass();
            }
        }
    } catch (...) {
        Abandon();
        throw;
    }
    HandOver(out);
}

// Ring points are truncated to int.
void TraceEngine::Output(int kind, float x, float y) {
    switch (kind) {
    case KindStart:
        subPathsBefore = path.subPaths.Filled();
        if (fitTolerance != 0) {
            ring.clear();
            ring.push_back(int(x));
            ring.push_back(int(y));
        } else {
            path.Append(PC_MOVETO, x, y, nullptr);
        }
        break;
    case KindLine:
        if (fitTolerance != 0) {
            ring.push_back(int(x));
            ring.push_back(int(y));
        } else {
            path.Append(PC_LINETO, x, y, nullptr);
        }
        break;
    case KindEnd: {
        if (fitTolerance != 0) FitRing();
        path.ClosePath();
        // Only a sub-path this outline made: one that came to nothing leaves the previous
        // outline's sub-path alone.
        if (path.subPaths.Filled() > subPathsBefore) {
            SubPath& sp = *path.subPaths.last();
            // Keeps the state's high byte and ORs in the pass index and 0x0700.
            sp.state = std::uint16_t((sp.state & 0xFF00) | passIndex | 0x0700);
        }
        break;
    }
    default:
        break;
    }
}

// The outline arrives as its corner points with the first repeated at the end.
void TraceEngine::FitRing() {
    // Fit wants the ring without a repeated first point.
    if (ring.size() >= 4 && ring[0] == ring[ring.size() - 2] && ring[1] == ring.back())
        ring.resize(ring.size() - 2);
    PolygonFitter::Settings s;
    // Each point of the fitted outline stays within this many pixels of the pixel outline.
    s.distance = fitTolerance + simplifySlack; // twice the tolerance, in pixels, and the slack
    s.curves = smooth != 0;
    s.smoothFlags = connectionTypes != 0;
    s.snapAngle = snapAngle;
    s.snapHorizontal = snapHorizontal != 0;
    s.snapVertical = snapVertical != 0;
    // On false Fit appends nothing, so the points are appended as a polyline with an explicit line
    // back to the start.
    if (fitter.Fit(ring, s, path)) return;
    // Not a pixel outline: kept as it is.
    path.Append(PC_MOVETO, float(ring[0]), float(ring[1]), nullptr);
    for (std::size_t i = 2; i + 1 < ring.size(); i += 2)
        path.Append(PC_LINETO, float(ring[i]), float(ring[i + 1]), nullptr);
    path.Append(PC_LINETO, float(ring[0]), float(ring[1]), nullptr);
}

// Both paths are closed before the move, so a sub-path still open in either is ended.
void TraceEngine::HandOver(Path& out) {
    out.ClosePath();
    path.ClosePath();
    // Assignment moves the sub-path array and fields and leaves the tracer's path empty;
    // out's former sub-paths are freed.
    out = path;
}

// Assigning a fresh path of the same accuracy frees the gathered sub-paths.
void TraceEngine::Abandon() {
    Reset();
    ring.clear();
    Path fresh(path.accuracy);
    path = fresh;
}
