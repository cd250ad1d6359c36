/*
 * Converts colours between RGB and hue-lightness-saturation in floats, and converts RGB to YIQ in
 * place. Byte wrappers mask each input to its low byte, scale it to units or degrees, and truncate
 * the results back to bytes. HLSToRGB derives two bounds, m1 and m2, from lightness and
 * saturation, and reads each channel from HueValue at hues 120 degrees apart.
 */
#include "support/ColorModel.h"

namespace {

constexpr double kByteToUnit = 0.00392156862745098;   // 1/255
constexpr double kByteToDegrees = 1.4117647058823528; // 360/255
constexpr double kDegreesToByte = 0.7083333333333334; // 255/360
constexpr float kSixtieth = 1.0f / 60.0f;

// Wraps x only once, so inputs are expected within one turn of 0..360. The channel then rises from
// m1 to m2 over 0..60 degrees, holds m2 to 180 and falls back to m1 by 240. Example: m1 = 0, m2 =
// 1, x = 30 gives 0.5.
float HueValue(float m1, float m2, float x) {
    if (x > 360.0f)
        x -= 360.0f;
    else if (x < 0.0f)
        x += 360.0f;
    if (x < 60.0f)
        return m1 + (m2 - m1) * x * kSixtieth;
    if (x < 180.0f)
        return m2;
    if (x < 240.0f)
        return m1 + (m2 - m1) * (240.0f - x) * kSixtieth;
    return m1;
}

// Truncates rather than rounds: 0.5 gives 127.5, stored as 127.
uint8_t TruncByte(float v) { return static_cast<uint8_t>(static_cast<int>(v * 255.0f)); }

} // namespace

void HLSToRGB(float hue, float lightness, float saturation, float* r, float* g, float* b) {
    const float m2 = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                       : lightness + saturation - lightness * saturation;
    const float m1 = 2.0f * lightness - m2;
    // Any other zero-saturation colour still comes out grey, because m1 and m2 both equal
    // lightness then.
    if (saturation == 0.0f && hue == -1.0f) {
        *r = *g = *b = lightness;
        return;
    }
    *r = HueValue(m1, m2, hue + 120.0f);
    *g = HueValue(m1, m2, hue);
    *b = HueValue(m1, m2, hue - 120.0f);
}

void HLSToRGBBytes(uint32_t h, uint32_t l, uint32_t s, uint8_t* r, uint8_t* g, uint8_t* b) {
    float rf, gf, bf;
    // h 255 maps to 360 degrees, which gives the same channels as h 0: g reads 360 (m1), r wraps
    // to 120 and b reads 240.
    HLSToRGB(static_cast<float>((h & 0xFF) * kByteToDegrees), static_cast<float>((l & 0xFF) * kByteToUnit),
             static_cast<float>((s & 0xFF) * kByteToUnit), &rf, &gf, &bf);
    *r = TruncByte(rf);
    *g = TruncByte(gf);
    *b = TruncByte(bf);
}

void RGBToHLS(float r, float g, float b, float* hue, float* lightness, float* saturation) {
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *lightness = (mx + mn) * 0.5f;
    if (mx == mn) {
        *saturation = 0.0f;
        *hue = -1.0f;
        return;
    }
    const float d = mx - mn;
    *saturation = *lightness <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    float h;
    // The hue sector is chosen by which channel is largest, with red checked first on ties.
    // Example: (0, 0, 1) gives 4 + 0 = 4, then 240 degrees; (1, 0, 0.5) gives -0.5, which becomes
    // -30 and is wrapped to 330.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    *hue = h;
}

void RGBToHLSBytes(uint32_t r, uint32_t g, uint32_t b, uint8_t* h, uint8_t* l, uint8_t* s) {
    float hf, lf, sf;
    RGBToHLS(static_cast<float>((r & 0xFF) * kByteToUnit), static_cast<float>((g & 0xFF) * kByteToUnit),
             static_cast<float>((b & 0xFF) * kByteToUnit), &hf, &lf, &sf);
    // Toward zero: a grey's hue of -1 gives 0.
    *h = static_cast<uint8_t>(static_cast<int>(hf * kDegreesToByte));
    *l = TruncByte(lf);
    *s = TruncByte(sf);
}

void RGBToYIQ(float& r, float& g, float& b) {
    const double rd = r, gd = g, bd = b;
    r = static_cast<float>(0.299 * rd + 0.587 * gd + 0.114 * bd);
    g = static_cast<float>(0.596 * rd - 0.274 * gd - 0.322 * bd);
    b = static_cast<float>(0.211 * rd - 0.522 * gd + 0.311 * bd);
}
