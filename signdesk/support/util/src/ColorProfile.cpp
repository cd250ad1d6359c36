/*
 * Reads, writes and applies colour-correction profiles made of four curves, each a list of paired
 * input and output points. The stored form is the magic "WLUT" and a 32-bit version, then for each
 * curve a 32-bit version, a point count and that many input/output float pairs, all in the
 * machine's own byte order. ReadColorProfile parses into a scratch set and hands it over only when
 * all four curves parse; LoadColorProfile and LoadColorCorrection add file reading and an identity
 * fallback. BuildCorrectionTable samples a curve into 256 bytes, and MoveCurvePoint applies one
 * drag step to a curve and then normalises it.
 */
#include "support/ColorProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include <win32/fileio.h>

namespace {

// 4 << 20 is 4,194,304 bytes; LoadColorProfile treats any larger file as damaged before allocating
// for it.
constexpr std::size_t maxProfileSize = std::size_t(4) << 20;

// Forward-only cursor over a byte span: each read copies raw bytes out, and when fewer are left
// than it needs it fails without moving or writing.
class ByteReader {
public:
    ByteReader(const unsigned char* p, std::size_t n) : p(p), left(n) {}
    bool U32(std::uint32_t& v) { return Take(&v, 4); }
    bool F32(float& v) { return Take(&v, 4); }
    std::size_t Left() const { return left; }

private:
    bool Take(void* out, std::size_t n) {
        if (left < n) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    const unsigned char* p;
    std::size_t left;
};

// Appends the value's bytes in the machine's own order, the order ByteReader reads back.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// Stores the float's exact bit pattern through a 32-bit word, so a written profile reads back to
// identical floats.
void PutF32(std::vector<unsigned char>& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

// The points a curve can use are the shorter of its two arrays, so writing and editing never index
// past either one.
int PointCount(const CColorCurve& c) {
    return std::min<int>(c.input.Filled(), c.output.Filled());
}

} // namespace

ColorCurves::ColorCurves() {
    for (int i = 0; i < 4; ++i)
        Reset(i);
}

// Empties both arrays and leaves the two identity points; channel indexes curve directly, so it
// must be 0..3.
void ColorCurves::Reset(int channel) {
    CColorCurve& c = curve[channel];
    c.input.Destroy();
    c.output.Destroy();
    c.input.Append(0.0f);
    c.output.Append(0.0f);
    c.input.Append(1.0f);
    c.output.Append(1.0f);
}

// Returns false for a null pointer, fewer than 8 bytes (magic plus version), a wrong magic, a
// version above 1, or any curve that fails. Bytes after the fourth curve are not looked at.
bool ReadColorProfile(const unsigned char* bytes, std::size_t size, ColorCurves& curves) {
    if (!bytes || size < 8 || std::memcmp(bytes, "WLUT", 4) != 0) return false;
    ByteReader in(bytes + 4, size - 4);
    std::uint32_t version = 0;
    if (!in.U32(version) || version > 1) return false;
    ColorCurves read;
    for (CColorCurve& c : read.curve) {
        std::uint32_t curveVersion = 0, n = 0;
        if (!in.U32(curveVersion) || curveVersion > 1 || !in.U32(n)) return false;
        // The count against what is left, before anything is kept for it.
        if (n > in.Left() / 8 || n > floatDynArr::DefaultLimit) return false;
        // The scratch set starts with identity points; emptying both arrays leaves exactly the n
        // pairs read, and n = 0 gives an empty curve.
        c.input.Destroy();
        c.output.Destroy();
        for (std::uint32_t i = 0; i < n; ++i) {
            float a = 0, b = 0;
            // The results can go unchecked because the count test above ensures 8 bytes per pair
            // remain: with 20 bytes left at most 2 pairs fit, so n = 3 has already been refused.
            in.F32(a);
            in.F32(b);
            c.input.Append(a);
            c.output.Append(b);
        }
    }
    // Copying only after all four curves parse is what leaves the caller's curves untouched on any
    // refusal.
    for (int i = 0; i < 4; ++i)
        curves.curve[i] = read.curve[i];
    return true;
}

// Always writes version 1 for the file and for each curve: 8 bytes plus 8 + 8n per curve of n
// points, which comes to 104 bytes for the default curves.
std::vector<unsigned char> WriteColorProfile(const ColorCurves& curves) {
    std::vector<unsigned char> out = {'W', 'L', 'U', 'T'};
    PutU32(out, 1);
    for (const CColorCurve& c : curves.curve) {
        const int n = PointCount(c);
        PutU32(out, 1);
        PutU32(out, std::uint32_t(n));
        for (int i = 0; i < n; ++i) {
            PutF32(out, c.input[std::uint16_t(i)]);
            PutF32(out, c.output[std::uint16_t(i)]);
        }
    }
    return out;
}

// A null or empty name is refused before anything is built; otherwise the result is whether
// SdReplaceFileContent returned something other than FALSE.
bool SaveColorProfile(const char* fileName, const ColorCurves& curves) {
    if (!fileName || !*fileName) return false;
    const std::vector<unsigned char> bytes = WriteColorProfile(curves);
    return SdReplaceFileContent(fileName, bytes.data(), DWORD(bytes.size())) != FALSE;
}

// Byte v is read as v/255, run through the curve, clamped to 0..1 and rounded half up. For a line
// from (0, 0.2) to (1, 0.8), v = 0 gives 0.2 × 255 = 51 and v = 255 gives 204.
void BuildCorrectionTable(const CColorCurve& curve, BYTE table[256]) {
    for (int v = 0; v < 256; ++v) {
        double y = std::clamp(curve.Evaluate(float(v * (1.0 / 255))), 0.0, 1.0);
        table[v] = BYTE(std::floor(y * 255 + 0.5));
    }
}

// When base is another curve, each call starts again from it, so a drag applies the move from its
// start rather than summing steps. Point i gets (x, y), with x kept between its neighbours' x, and
// keepMonotone pulls the points on one side level with y. Then all points are clamped to 0..1 and
// near-duplicates are merged, with selected and dragged moved to follow. Returns false only when x
// had to be clamped.
bool MoveCurvePoint(CColorCurve& curve, const CColorCurve* base, int i, float x, float y,
                    bool keepMonotone, float displayScale, int* selected, int* dragged) {
    if (base && base != &curve) curve = *base;
    const int n = PointCount(curve);
    bool unchanged = true;
    // An index outside the curve skips the edit, and only the normalising below runs.
    if (i >= 0 && i < n) {
        auto in = [&](int k) -> float& { return curve.input[std::uint16_t(k)]; };
        auto out = [&](int k) -> float& { return curve.output[std::uint16_t(k)]; };
        // With neighbours at x 0.25 and 0.75, x = 0.9 becomes 0.75 and the call returns false.
        if (i + 1 < n && x > in(i + 1)) x = in(i + 1), unchanged = false;
        if (i > 0 && x < in(i - 1)) x = in(i - 1), unchanged = false;
        const float old = out(i);
        in(i) = x;
        out(i) = y;
        if (keepMonotone) {
            // Lowering pulls earlier points above y down to y, and raising pushes later points
            // below y up to it. With outputs 0, 0.25, 0.5 and point 2 lowered from 0.5 to 0.1,
            // point 1 goes to 0.1 and point 0 stays.
            if (y <= old) {
                for (int k = 0; k < i; ++k)
                    if (out(k) > y) out(k) = y;
            } else {
                for (int k = i + 1; k < n; ++k)
                    if (out(k) < y) out(k) = y;
            }
        }
    }
    // Normalise: values into 0..1, then points too close to a kept one go.
    for (int k = 0; k < PointCount(curve); ++k) {
        curve.input[std::uint16_t(k)] = std::clamp(curve.input[std::uint16_t(k)], 0.0f, 1.0f);
        curve.output[std::uint16_t(k)] = std::clamp(curve.output[std::uint16_t(k)], 0.0f, 1.0f);
    }
    // Points closer than one display step in both x and y count as one: 0.01 at scale 100, or
    // 1/255 when no scale is given.
    const float near = displayScale > 0 ? 1.0f / displayScale : 1.0f / 255;
    // After a merge k stays put, so the new follower is checked against the same kept point.
    for (int k = 0; k + 1 < PointCount(curve);) {
        const int next = k + 1;
        if (std::fabs(curve.input[std::uint16_t(next)] - curve.input[std::uint16_t(k)]) < near &&
            std::fabs(curve.output[std::uint16_t(next)] - curve.output[std::uint16_t(k)]) < near) {
            curve.input.DeleteAt(std::uint16_t(next), 1);
            curve.output.DeleteAt(std::uint16_t(next), 1);
            // Indexes after the removed point move down; one on it stays on its neighbour.
            for (int* index : {selected, dragged})
                if (index && *index >= next) --*index;
        } else {
            ++k;
        }
    }
    // Indexes at or past the end go to the last point, or to -1 when the curve is empty.
    const int left = PointCount(curve);
    for (int* index : {selected, dragged})
        if (index && *index >= left) *index = left - 1;
    return unchanged;
}

// Returns CannotOpen for a null or empty name, a file that won't open, an unknown size or a short
// read. Returns Damaged for a file over maxProfileSize or one that ReadColorProfile refuses, an
// empty file included.
ProfileRead LoadColorProfile(const char* fileName, ColorCurves& curves) {
    if (!fileName || !*fileName) return ProfileRead::CannotOpen;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return ProfileRead::CannotOpen;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0) return ProfileRead::CannotOpen;
    // Far more than four curves of the arrays' limit: not a profile.
    if (std::size_t(size) > maxProfileSize) return ProfileRead::Damaged;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return ProfileRead::CannotOpen;
    return ReadColorProfile(bytes.data(), bytes.size(), curves) ? ProfileRead::Read
                                                                : ProfileRead::Damaged;
}

COLORREF InkRampColor(int channel, double t) {
    const int ink = int(std::floor(std::clamp(t, 0.0, 1.0) * 255 + 0.5));
    int c = 0, m = 0, y = 0;
    switch (channel) {
    case 0: c = ink; break;
    case 1: m = ink; break;
    case 2: y = ink; break;
    default: c = m = y = ink; break;
    }
    return RGB(255 - std::min(c, 255), 255 - std::min(m, 255), 255 - std::min(y, 255));
}

// Fills the tables from curves 0..3 in order. When the file can't be read, all four come from
// identity curves (table[v] = v) and false is returned, so the tables are always written.
bool LoadColorCorrection(const char* fileName, BYTE c[256], BYTE m[256], BYTE y[256], BYTE k[256]) {
    BYTE* tables[4] = {c, m, y, k};
    ColorCurves curves;
    const bool read = fileName && *fileName && LoadColorProfile(fileName, curves) == ProfileRead::Read;
    if (!read) curves = ColorCurves();
    for (int i = 0; i < 4; ++i)
        BuildCorrectionTable(curves.curve[i], tables[i]);
    return read;
}
