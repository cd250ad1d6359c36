#pragma once
// Colour calibration profiles (".wcl"): "WLUT", u32 version 1, then the cyan, magenta,
// yellow and black curves in CColorCurve's stored form (u32 version 1, u32 count n, n pairs
// of f32 input and output), little-endian. And what the curves become: 256-byte tables.

#include <cstddef>
#include <vector>

#include <win32/base.h>
#include <win32/wingdi.h>

#include "support/CColorCurve.h"

// The four curves of a profile, in file order.
struct ColorCurves {
    CColorCurve curve[4];
    // Four identity curves: (0, 0) and (1, 1).
    ColorCurves();
    void Reset(int channel); // that curve to the identity
};

// false, the curves untouched, for a wrong magic, a version or curve version above 1, a count
// that the bytes left cannot hold, or a file that ends early.
bool ReadColorProfile(const unsigned char* bytes, std::size_t size, ColorCurves& curves);
std::vector<unsigned char> WriteColorProfile(const ColorCurves& curves);
// The file replaced in one step: the old profile stays whole when writing fails.
bool SaveColorProfile(const char* fileName, const ColorCurves& curves);

// A profile file read into curves; the curves are untouched unless it is read whole.
enum class ProfileRead { Read, CannotOpen, Damaged };
ProfileRead LoadColorProfile(const char* fileName, ColorCurves& curves);

// table[v] = floor(clamp(Evaluate(v / 255)) * 255 + 0.5).
void BuildCorrectionTable(const CColorCurve& curve, BYTE table[256]);

// Moves point i of curve to (x, y) from base, the curve as it was when the drag began (null:
// the curve itself): x kept between its neighbours; with keepMonotone, earlier points above
// y come down to it when the point moved down, later ones below it go up when it moved up;
// then every value clamped to 0..1 and points closer than 1 / displayScale to a kept one in
// both directions removed. selected and dragged (point indexes, -1 none) are kept inside
// the curve. Returns whether x was used unchanged.
bool MoveCurvePoint(CColorCurve& curve, const CColorCurve* base, int i, float x, float y,
                    bool keepMonotone, float displayScale, int* selected, int* dragged);

// The screen colour of ink t (0..1) on channel 0..3 (cyan, magenta, yellow, black): the ink
// byte floor(t x 255 + 0.5) taken from white, black from all three.
COLORREF InkRampColor(int channel, double t);

// The profile's tables into c, m, y, k; identity for an empty name or a profile that cannot
// be read. Returns whether the profile was read.
bool LoadColorCorrection(const char* fileName, BYTE c[256], BYTE m[256], BYTE y[256], BYTE k[256]);
