#include "trace/WorkingBitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imaging/KovaImg.h>
#include <imaging/KovaKern.h>
#include <rasterkit/CDib.h>
#include <shared/CSharedBmp.h>

int BitsForColours(int colours) {
    return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
}

int AutomaticReduction(const RGBQUAD* table, const unsigned long* counts, int entries,
                       double percent, BYTE map[256], RGBQUAD colours[256]) {
    entries = std::clamp(entries, 0, 256);
    struct Entry {
        double rgb[3];
        unsigned long count;
    };
    std::vector<int> used;
    Entry e[256] = {};
    double pixels = 0;
    for (int i = 0; i < entries; ++i) {
        e[i] = {{double(table[i].rgbRed), double(table[i].rgbGreen), double(table[i].rgbBlue)},
                counts[i]};
        pixels += double(counts[i]);
        if (counts[i] > 0) used.push_back(i);
    }
    auto distance = [&](int a, int b) {
        const double dr = e[a].rgb[0] - e[b].rgb[0], dg = e[a].rgb[1] - e[b].rgb[1],
                     db = e[a].rgb[2] - e[b].rgb[2];
        return std::sqrt(dr * dr + dg * dg + db * db);
    };
    if (used.size() > 2 && pixels > 0) {
        double weighted = 0, weights = 0;
        for (size_t i = 0; i < used.size(); ++i)
            for (size_t j = i + 1; j < used.size(); ++j) {
                const double w = (double(e[used[i]].count) + double(e[used[j]].count)) / pixels;
                weighted += w * distance(used[i], used[j]);
                weights += w;
            }
        const double threshold = (weights > 0 ? weighted / weights : 0) * percent * 0.01;
        // In palette order, each entry against every earlier one: a close pair takes the
        // colour of the entry with more pixels.
        for (size_t i = 0; i < used.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const int a = used[i], b = used[j];
                if (distance(a, b) >= threshold) continue;
                const Entry& keep = e[a].count > e[b].count ? e[a] : e[b];
                const double rgb[3] = {keep.rgb[0], keep.rgb[1], keep.rgb[2]};
                std::copy(rgb, rgb + 3, e[a].rgb);
                std::copy(rgb, rgb + 3, e[b].rgb);
            }
        // Anti-aliasing: the blends along the edges between two colours lie between them,
        // each on few pixels, and far from both when the two are far apart, so that the merge
        // above keeps them and the tracer cuts them as slivers. An entry of under 1 % of the
        // pixels within 5 % of the straight way between two colours of at least 1 % each takes
        // the colour of the nearer.
        std::vector<int> major;
        for (int i : used)
            if (double(e[i].count) >= pixels * 0.01) major.push_back(i);
        for (int i : used) {
            if (double(e[i].count) >= pixels * 0.01) continue;
            int nearest = -1;
            double best = 0;
            for (size_t a = 0; a < major.size(); ++a)
                for (size_t b = a + 1; b < major.size(); ++b) {
                    const int p = major[a], q = major[b];
                    const double span = distance(p, q), dp = distance(i, p), dq = distance(i, q);
                    if (span <= 0 || dp + dq > span * 1.05) continue;
                    const int near = dp <= dq ? p : q;
                    const double d = std::min(dp, dq);
                    if (nearest < 0 || d < best) nearest = near, best = d;
                }
            if (nearest >= 0) std::copy(e[nearest].rgb, e[nearest].rgb + 3, e[i].rgb);
        }
    }
    int count = 0;
    std::fill(map, map + 256, BYTE(0));
    for (int i : used) {
        const RGBQUAD q{BYTE(e[i].rgb[2]), BYTE(e[i].rgb[1]), BYTE(e[i].rgb[0]), 0};
        int k = 0;
        while (k < count && !(colours[k].rgbRed == q.rgbRed && colours[k].rgbGreen == q.rgbGreen &&
                              colours[k].rgbBlue == q.rgbBlue))
            ++k;
        if (k == count) colours[count++] = q;
        map[i] = BYTE(k);
    }
    // Two colours at least: a picture of one colour gets a white second entry.
    while (count < 2)
        colours[count++] = RGBQUAD{255, 255, 255, 0};
    return count;
}

namespace {

// The picture through the toolkit's reduction at `bits` with at most `colours` colours, no
// dithering, the picture's own palette.
bool ToolkitReduce(const CDib& source, int bits, int colours, CDib& out) {
    CDib copy(source.Copy());
    if (copy.IsEmpty()) return false;
    KOVABITMAP bitmap;
    KovaInitBitmap(&bitmap, 1, 1, 1);
    if (ConvertDibToToolkitBitmap(&copy, &bitmap) != 0) return false;
    const int result = KovaColorRes(&bitmap, &bitmap, bits, 2, nullptr, colours, 0, 0);
    if (result != IMG_SUCCESS) {
        KovaFreeBitmap(&bitmap);
        return false;
    }
    return ConvertToolkitBitmapToDib(&bitmap, &out) == 0 && !out.IsEmpty();
}

// Entries of the picture's table in use, with their pixel counts.
void CountPixels(CDib& picture, unsigned long counts[256]) {
    std::fill(counts, counts + 256, 0UL);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            unsigned v = 0;
            picture.GetPixel(x, y, v);
            ++counts[v & 0xFF];
        }
}

// The tracer follows entry 0 of a 1-bit picture: the darker colour goes there, so that ink on
// paper is what is traced whatever order the table came in.
void DarkFirst(CDib& picture) {
    if (picture.IsEmpty() || picture.GetBitsPerPixel() != 1) return;
    RGBQUAD* table = picture.GetColorTab();
    auto light = [](const RGBQUAD& q) {
        return 299 * q.rgbRed + 587 * q.rgbGreen + 114 * q.rgbBlue;
    };
    if (light(table[0]) <= light(table[1])) return;
    std::swap(table[0], table[1]);
    BYTE* bits = picture.GetBits();
    for (long i = 0; i < picture.GetTotalBytes(); ++i)
        bits[i] = BYTE(~bits[i]);
}

} // namespace

bool BuildWorkingImage(const CDib& source, bool automatic, int colours, double percent, CDib& out,
                       int& resultColours) {
    if (source.IsEmpty()) return false;
    CDib palette;
    if (source.GetBitsPerPixel() > 8) {
        if (!ToolkitReduce(source, 8, 256, palette)) return false;
    } else {
        palette = CDib(source.Copy());
        if (palette.IsEmpty()) return false;
    }
    if (!automatic) {
        colours = std::clamp(colours, 2, 255);
        if (!ToolkitReduce(palette, BitsForColours(colours), colours, out)) return false;
        DarkFirst(out);
        resultColours = std::max(2, std::min(colours, 1 << out.GetBitsPerPixel()));
        return true;
    }
    unsigned long counts[256];
    CountPixels(palette, counts);
    BYTE map[256];
    RGBQUAD reduced[256];
    const int entries = 1 << palette.GetBitsPerPixel();
    const int count =
        AutomaticReduction(palette.GetColorTab(), counts, entries, percent, map, reduced);
    CDib result(palette.GetWidth(), palette.GetHeight(), BitsForColours(count));
    if (result.IsEmpty()) return false;
    RGBQUAD* table = result.GetColorTab();
    const int tableSize = 1 << result.GetBitsPerPixel();
    for (int i = 0; i < tableSize; ++i)
        table[i] = i < count ? reduced[i] : RGBQUAD{0, 0, 0, 0};
    for (int y = 0; y < palette.GetHeight(); ++y)
        for (int x = 0; x < palette.GetWidth(); ++x) {
            unsigned v = 0;
            palette.GetPixel(x, y, v);
            unsigned w = map[v & 0xFF];
            result.SetPixel(x, y, w);
        }
    DarkFirst(result);
    out = std::move(result);
    resultColours = count;
    return true;
}
