/*
 * Works out the kerning between two neighbouring characters of a text line. The kerning is reset
 * to zero first, then taken from the font's tables when custom kerning applies. With auto kerning,
 * copies of both glyphs are slid together through PairProbe until their outlines touch, and
 * bisection narrows the boundary between touching and clear. PathsTouch finds contact: it rejects
 * by control boxes before testing sub-paths for touch points and intersections.
 */
#include "text/KernPair.h"

#include <algorithm>
#include <memory>

#include "pathkit/Path.h"
#include "pathkit/PathQueries.h"
#include "support/GeometryRecords.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"
#include "text/FontCache.h"
#include "text/GeneralFont.h"

namespace {

constexpr int ApproachProbes = 10;
constexpr int OutwardProbes = 10;
constexpr int BisectionRounds = 10;
constexpr float KerningTolerance = 0.001f; // em

// Edges count as overlapping, so boxes that only meet still go on to the finer test.
bool BoxesOverlap(const floatBBox& a, const floatBBox& b) {
    return a.right >= b.left && a.left <= b.right && a.top >= b.bottom && a.bottom <= b.top;
}

// The outline of a character's copy that the search moves: outer contours, the bar, and
// an accuracy of 0.2 % of the larger size.
void PrepareProbeOutline(Path& p, float pitch, float accuracy) {
    FilterSubPaths(p, p, 1);
    AddKerningBar(p, pitch);
    p.SetAccuracy(accuracy);
}

class PairProbe {
public:
    PairProbe(CTextLine* line, int i, CCharacter* prev, CCharacter* cur, Path& a, Path& b)
        : line_(line), i_(i), prev_(prev), cur_(cur), a_(a), b_(b) {}

    // Places the pair with kerning k on the first character: whether the outlines touch,
    // and the distance between the two placements.
    bool Touches(float k, float& d) {
        // The kerning is written into the real character so the line's matrices include it. Each
        // probe overwrites it, and KernPair sets the final value.
        prev_->m_style.kerning = k;
        Path pa(a_), pb(b_);
        floatTMatrix ma, mb;
        line_->GetCharMatrix(i_ - 1, prev_, ma, 0);
        line_->GetCharMatrix(i_, cur_, mb, 0);
        pa.Transform(ma);
        pa.Prepare();
        pb.Transform(mb);
        pb.Prepare();
        // With size 10, width 8 and k = -0.2, d = 6. d goes negative once the kerning pulls back
        // more than the width.
        d = k * prev_->m_style.size + prev_->m_fWidth;
        return PathsTouch(pa, pb) != 0;
    }

private:
    CTextLine* line_;
    int i_;
    CCharacter* prev_;
    CCharacter* cur_;
    Path& a_;
    Path& b_;
};

} // namespace

int SubPathsTouch(SubPath& a, SubPath& b) {
    a.CtrlBBox();
    b.CtrlBBox();
    if (!BoxesOverlap(a.ctrlBox, b.ctrlBox)) return 0;
    GetTouchPoints(a, b, 0.0f);
    GetIntersections(a, b);
    // Contact found from either side counts.
    const int found = a.intersections.Filled() + b.intersections.Filled();
    // Results are cleared so the sub-paths can be tested again against another pair.
    a.intersections.Reset();
    b.intersections.Reset();
    return found != 0 ? 1 : 0;
}

int PathsTouch(Path& a, Path& b) {
    if (!BoxesOverlap(a.ctrlBox, b.ctrlBox)) return 0;
    for (SubPath& sa : a.subPaths)
        for (SubPath& sb : b.subPaths)
            if (SubPathsTouch(sa, sb)) return 1;
    return 0;
}

void AddKerningBar(Path& p, float pitch) {
    p.ClosePath();
    p.RefreshBBoxes();
    const float left = p.accBox.left, right = p.accBox.right;
    const float w = right - left;
    // The bar covers the middle fifth of the glyph's width and runs from -0.25 to 0.8 of the line
    // pitch. The two bars meet once the pair is pushed far enough, so contact is found even
    // between glyphs with open gaps.
    const floatPoint corners[4] = {{left + 0.4f * w, -0.25f * pitch},
                                   {right - 0.4f * w, -0.25f * pitch},
                                   {right - 0.4f * w, 0.8f * pitch},
                                   {left + 0.4f * w, 0.8f * pitch}};
    p.MoveTo(corners[0]);
    for (int k = 1; k < 4; ++k)
        p.LineTo(corners[k]);
    p.Close();
    p.ClosePath();
    p.Prepare();
}

void KernPair(CTextLine* line, int i, CTextObj* text, CFontCache& cache) {
    if (line == nullptr || text == nullptr || i < 1 || i >= line->GetCount()) return;
    CCharacter* prev = line->GetChar(i - 1);
    CCharacter* cur = line->GetChar(i);
    // Reset first, so every early return below leaves the pair unkerned.
    prev->m_style.kerning = 0;
    const float spacing = prev->m_style.charSpacing;
    if (!line->m_bAutoKerning && !line->m_bCustomKerning) return;
    if (prev->IsBlank() || cur->IsBlank()) return;
    if (!prev->m_style.IsUsable() || !cur->m_style.IsUsable()) return;

    if (line->m_bCustomKerning && line->CanKernPair(i)) {
        const CString name = FontNameAt(text->m_fontNames, prev->m_nFontIndex);
        GeneralFont* font = cache.GetFont(GetFontIndex(name, cache));
        font->Load();
        const KerningPair* entry = font->FindKerningPair(prev->m_nCode, cur->m_nCode);
        const float advance = font->GetCharWidth(prev->m_nCode);
        // Font advance in em minus current width in em: advance 1 with width 9 at size 10 gives
        // 0.1. This value survives only when auto kerning is off, because the auto search resets
        // it.
        if (advance != 0) prev->m_style.kerning = advance - prev->m_fWidth / prev->m_style.size;
        // A stored pair takes precedence over both the advance and the font's own kerning.
        if (entry != nullptr) {
            prev->m_style.kerning = entry->value;
            return;
        }
        const float pair = font->GetKerning(prev->m_nCode, cur->m_nCode);
        if (pair != 0) {
            prev->m_style.kerning = pair;
            return;
        }
    }
    if (!line->m_bAutoKerning) return;

    // The search places the pair without the user's spacing; it comes back on every way out.
    struct SpacingKept {
        CCharacter* ch;
        float spacing;
        ~SpacingKept() { ch->m_style.charSpacing = spacing; }
    } kept{prev, spacing};
    prev->m_style.kerning = 0;
    prev->m_style.charSpacing = 0;
    // Copies of the pair with their glyphs built afresh; the characters themselves only move.
    std::unique_ptr<CCharacter> a(static_cast<CCharacter*>(prev->Duplicate()));
    std::unique_ptr<CCharacter> b(static_cast<CCharacter*>(cur->Duplicate()));
    a->BuildGlyph(text->m_fontNames, cache, line->LeftAlignsGlyphs());
    b->BuildGlyph(text->m_fontNames, cache, line->LeftAlignsGlyphs());
    // At size 50 the accuracy is 0.1.
    const float accuracy = std::max(prev->m_style.size, cur->m_style.size) * 0.002f;
    PrepareProbeOutline(a->m_path, line->m_fPitch, accuracy);
    PrepareProbeOutline(b->m_path, line->m_fPitch, accuracy);
    PairProbe probe(line, i, prev, cur, a->m_path, b->m_path);
    const float size = prev->m_style.size;

    float lo = -0.5f * prev->m_fWidth / size, hi = 0, k = 0, d = 0;
    bool contact = false, touchingAtOnce = false;
    for (int n = 0; n < ApproachProbes; ++n) {
        const bool touch = probe.Touches(k, d);
        // Width 8 at size 10: k = 0 gives d = 8 and the next k is -0.16; then d = 6.4 and k =
        // -0.288. Crossing over (d < 0) counts as contact.
        if (!touch && d >= 0) {
            hi = k;
            k -= 0.2f * d / size; // a fifth of the remaining distance closer
            continue;
        }
        lo = k;
        contact = true;
        touchingAtOnce = n == 0;
        break;
    }
    if (!contact) {
        // Never touched: the closest placement probed without contact.
        prev->m_style.kerning = hi;
        return;
    }
    // Touching already at zero: kerning grows in steps of 0.5 until clear. If all ten probes still
    // touch, hi stays 0 and the result is 0.
    if (touchingAtOnce) {
        lo = 0;
        k = 0.5f;
        for (int n = 0; n < OutwardProbes; ++n) {
            const bool touch = probe.Touches(k, d);
            if (!touch || d < 0) {
                hi = k;
                break;
            }
            k += 0.5f;
        }
    }
    // lo always counts as contact and hi never does. A gap of 0.16 needs eight halvings to fall
    // under 0.001.
    for (int n = 0; n < BisectionRounds && hi - lo >= KerningTolerance; ++n) {
        const float m = (lo + hi) / 2;
        if (probe.Touches(m, d))
            lo = m;
        else
            hi = m;
    }
    // The result lies on the touching side of the boundary.
    prev->m_style.kerning = lo;
}
