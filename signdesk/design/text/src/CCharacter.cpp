#include "text/CCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "LineFonts.h"
#include "PreparedGlyphs.h"
#include "TextSupport.h"
#include "mfc/CArchive.h"
#include "mfc/CArchiveException.h"
#include "mfc/CStringArray.h"
#include "model/PathConnections.h"
#include "model/StampFields.h"
#include "pathkit/KnownCopy.h"
#include "text/FontCache.h"
#include "text/GeneralFont.h"

IMPLEMENT_SERIAL(CCharacter, CPathObj, VERSIONABLE_SCHEMA | 0)

namespace {

constexpr double Pi = 3.14159265358979323846;

// Codes of vertical writing (Shift-JIS as stored, and a few ASCII punctuation marks).
// Glyphs that keep their orientation on a vertical line:
constexpr std::uint32_t VerticalUnrotatedCodes[] = {
    0x8146, 0x814E, 0x814F, 0x8150, 0x8151, 0x815B, 0x815C, 0x815D, 0x816C, 0x816D, 0x8160,
    0x8161, 0x8162, 0x8163, 0x8164, 0x8169, 0x816A, 0x816B, 0x816E, 0x816F, 0x8170, 0x8171,
    0x8172, 0x8173, 0x8174, 0x8175, 0x8176, 0x8177, 0x8178, 0x8179, 0x817A, 0x817C, 0x817F,
    0x8181, 0x8182, 0x8183, 0x8184, 0x2D,   0x3D,   0x3A,   0x7E,   0x7C,   0x28,   0x29,
    0x7B,   0x7D,   0x5B,   0x5D,   0x3C,   0x3E,   0x3B};
// ... of those, glyphs moved half the size across the line:
constexpr std::uint32_t VerticalShiftCodes[] = {
    0x8143, 0x8144, 0x814A, 0x814B, 0x814C, 0x814D, 0x8165, 0x8166, 0x8167, 0x8168,
    0x8175, 0x8176, 0x8177, 0x8178, 0x2E,   0x2C,   0x60,   0x22,   0x27,   0x3B};
// Small glyphs (punctuation, small kana) set into the corner of their square:
constexpr std::uint32_t VerticalSmallCodes[] = {
    0x8141, 0x8142, 0x8143, 0x8144, 0x814A, 0x814B, 0x814D, 0x814E, 0x814F, 0x8166,
    0x8168, 0x818B, 0x818C, 0x818D, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1,
    0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362,
    0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396, 0x2E,   0x2C,   0x22,   0x27};
// Glyphs mirrored across the line:
constexpr std::uint32_t VerticalMirrorCodes[] = {0x8150, 0x8151, 0x815B, 0x815C,
                                                 0x815D, 0x817C, 0x8181};

template <std::size_t N> bool IsCodeIn(std::uint16_t code, const std::uint32_t (&table)[N]) {
    return std::find(std::begin(table), std::end(table), std::uint32_t(code)) != std::end(table);
}

bool Finite(float v) {
    return std::isfinite(v);
}

// The layer word as stored: a layer number in the low byte has 0 above it.
WORD StoredLayerWord(std::int16_t layer) {
    return layer >= -128 && layer < 0 ? WORD(layer & 0xFF) : WORD(layer);
}

// A fingerprint of every member's flags and points, telling whether an outline is still the
// one placed. Four lanes take a member's four points side by side, so that the check, made at
// every layout and conversion of every character, does not wait on one chain of multiplies.
std::uint64_t OutlineHash(const Path& path) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t h, std::uint64_t v) {
        h = (h ^ v) * K;
        return h ^ (h >> 29);
    };
    std::uint64_t a = path.subPaths.Filled(), b = 1, c = 2, d = 3;
    for (const SubPath& sp : path.subPaths) {
        a = mix(a, sp.members.Filled());
        for (const PathMember& pm : sp.members) {
            const float f[8] = {pm.start.x, pm.start.y, pm.ctrl1.x, pm.ctrl1.y,
                                pm.ctrl2.x, pm.ctrl2.y, pm.end.x,   pm.end.y};
            std::uint64_t w[4];
            std::memcpy(w, f, sizeof w);
            a = mix(a, w[0] ^ (std::uint64_t(pm.flags) << 32));
            b = mix(b, w[1]);
            c = mix(c, w[2]);
            d = mix(d, w[3]);
        }
    }
    const auto rotl = [](std::uint64_t v, int n) { return v << n | v >> (64 - n); };
    return mix(mix(mix(a, rotl(b, 16)), rotl(c, 32)), rotl(d, 48));
}

// v with its magnitude at most `limit`, its sign kept; a NaN stays one.
float LimitMagnitude(float v, float limit) {
    return std::fabs(v) > limit ? std::copysign(limit, v) : v;
}

bool SameMatrix(const floatTMatrix& a, const floatTMatrix& b) {
    const float x[6] = {a.m11, a.m12, a.m21, a.m22, a.dx, a.dy};
    const float y[6] = {b.m11, b.m12, b.m21, b.m22, b.dx, b.dy};
    return std::memcmp(x, y, sizeof x) == 0;
}

} // namespace

// The glyph and matrix of the last placement, the outline's hash right after it and, once
// asked for a second time, the outline with its connection types detected.
struct CCharacter::Placement {
    std::shared_ptr<const PreparedGlyph> glyph;
    floatTMatrix matrix;
    std::uint64_t hash = 0;
    DWORD stamp = 0; // the stamp the transform gave
    bool convertedOnce = false;
    std::unique_ptr<Path> converted;
};

bool CharStyle::IsUsable() const {
    return Finite(size) && size > 0 && Finite(aspect) && aspect > 0 && Finite(baselineShift) &&
           Finite(charSpacing) && Finite(kerning) && Finite(italicAngle);
}

CCharacter::CCharacter() = default;

CCharacter::~CCharacter() = default;

void CCharacter::Serialize(CArchive& ar) {
    CSignObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << WORD(Schema) << DWORD(m_path.colour) << StoredLayerWord(m_path.layer) << WORD(m_nCode)
           << m_fWidth << BYTE(m_nFontIndex) << m_style.size << m_style.aspect
           << m_style.baselineShift << m_style.charSpacing << m_style.kerning << m_style.italicAngle
           << DWORD(m_style.slant) << BYTE(m_style.charAlign);
        return;
    }
    WORD schema;
    ar >> schema;
    if (schema > Schema) AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    DWORD colour, slant;
    WORD layer, code;
    BYTE fontIndex;
    ar >> colour >> layer >> code >> m_fWidth >> fontIndex >> m_style.size >> m_style.aspect >>
        m_style.baselineShift >> m_style.charSpacing >> m_style.kerning >> m_style.italicAngle >>
        slant;
    m_path.colour = colour;
    m_path.layer = std::int16_t(layer);
    m_nCode = code;
    m_nFontIndex = fontIndex;
    m_style.slant = slant;
    // Sizes and aspects past the largest are damage: placed as they are, their glyph would
    // not fit the float range and every later character of the line would lose its place.
    m_style.size = LimitMagnitude(m_style.size, MaxCharSize);
    m_style.aspect = LimitMagnitude(m_style.aspect, MaxCharAspect);
    // An older record has no alignment: it takes the initial one, not the tool's.
    BYTE align = BYTE(CharStyle().charAlign);
    if (schema >= 2) ar >> align;
    m_style.charAlign = align;
    m_fCustomBLShift = 0;
}

DWORD CCharacter::StoreStamp() {
    // A laid-out character's outline is its line's business: only its fields count.
    const BYTE laidOut = m_bLaidOut ? 1 : 0;
    StampFields fields(laidOut ? 0 : m_nStamp);
    fields.Add(&laidOut, 1);
    fields.Add(&m_nCode, 2);
    fields.Add(&m_fWidth, 4);
    fields.Add(&m_style, DWORD(CharStyleBytes));
    fields.Add(&m_nFontIndex, 1);
    return fields.StoreInto(*this);
}

// u8 laid out; laid out: u32 colour, i16 layer, u16 path flags, f32 accuracy; otherwise the
// path object's state; then the character's fields.
void CCharacter::SerializeState(CArchive& ar, CSignDoc* pDoc) {
    if (ar.IsStoring()) {
        ar << BYTE(m_bLaidOut ? 1 : 0);
        if (m_bLaidOut)
            ar << DWORD(m_path.colour) << short(m_path.layer) << WORD(m_path.pathFlags)
               << m_path.accuracy;
        else
            CPathObj::SerializeState(ar, pDoc);
        ar << WORD(m_nCode) << m_fWidth << BYTE(m_nFontIndex) << m_style.size << m_style.aspect
           << m_style.baselineShift << m_style.charSpacing << m_style.kerning << m_style.italicAngle
           << DWORD(m_style.slant) << BYTE(m_style.charAlign);
        return;
    }
    BYTE laidOut;
    ar >> laidOut;
    m_bLaidOut = laidOut != 0;
    if (m_bLaidOut) {
        DWORD colour;
        short layer;
        WORD flags;
        float accuracy;
        ar >> colour >> layer >> flags >> accuracy;
        m_path.colour = colour;
        m_path.layer = layer;
        m_path.pathFlags = flags;
        m_path.accuracy = Path::ValidAccuracy(accuracy);
        MarkChanged();
    } else {
        CPathObj::SerializeState(ar, pDoc);
    }
    const std::uint16_t oldCode = m_nCode;
    const std::uint8_t oldFont = m_nFontIndex;
    const CharStyle oldStyle = m_style;
    WORD code;
    BYTE fontIndex, align;
    DWORD slant;
    ar >> code >> m_fWidth >> fontIndex >> m_style.size >> m_style.aspect >>
        m_style.baselineShift >> m_style.charSpacing >> m_style.kerning >> m_style.italicAngle >>
        slant >> align;
    m_nCode = code;
    m_nFontIndex = fontIndex;
    m_style.slant = slant;
    m_style.charAlign = align;
    // The outline comes from the line: the glyph first when what builds it is not the same.
    const bool sameGlyph = oldCode == m_nCode && oldFont == m_nFontIndex &&
                           std::memcmp(&oldStyle, &m_style, CharStyleBytes) == 0 &&
                           (m_glyph || IsBlank());
    m_bNeedsGlyph = m_bLaidOut && !sameGlyph;
}

bool CCharacter::NeedsGlyph(int leftAlign) const {
    // Without a glyph (a blank, an outline without contours) the alignment changes nothing.
    return m_bNeedsGlyph || (m_glyph && m_glyph->leftAligned != (leftAlign != 0));
}

bool CCharacter::HoldsPlacement(const floatTMatrix& m, int leftAlign) const {
    if (!IsFiniteMatrix(m) || NeedsGlyph(leftAlign)) return false;
    // Without a glyph a placement leaves the outline empty.
    if (!m_glyph) return m_path.subPaths.Filled() == 0 && m_nStamp == 0;
    return m_placed && m_placed->glyph == m_glyph && SameMatrix(m_placed->matrix, m) &&
           m_nStamp == m_placed->stamp &&
           std::memcmp(&m_fWidth, &m_glyph->width, sizeof m_fWidth) == 0;
}

void CCharacter::SetLaidOut(bool laidOut) {
    m_bLaidOut = laidOut;
    m_bPlaced = false;
}

void CCharacter::TransformFill(const floatTMatrix&) {}

void CCharacter::TransformTransparency(const floatTMatrix&) {}

void CCharacter::Transform(const floatTMatrix& m) {
    CPathObj::Transform(m);
    float x = 1, y = 0;
    m.dTransform(x, y);
    const float s = std::sqrt(x * x + y * y);
    m_fBottom *= s;
    m_fTop *= s;
}

BOOL CCharacter::CanDistort() {
    return 0;
}

CSignObj* CCharacter::Duplicate() {
    auto* pCopy = new CCharacter;
    m_path.ClosePath();
    static_cast<Path&>(pCopy->m_path) = Path(m_path);
    CopyInto(pCopy);
    pCopy->m_nCode = m_nCode;
    pCopy->m_fWidth = m_fWidth;
    pCopy->m_fBottom = m_fBottom;
    pCopy->m_fTop = m_fTop;
    pCopy->m_style = m_style;
    pCopy->m_nFontIndex = m_nFontIndex;
    pCopy->m_bMissingGlyph = m_bMissingGlyph;
    return pCopy;
}

BOOL CCharacter::IsEditable() {
    return 0;
}

float CCharacter::UsableWidth() const {
    return m_style.IsUsable() && Finite(m_fWidth) ? m_fWidth : 0.0f;
}

float CCharacter::Gap() const {
    return m_style.IsUsable()
               ? (m_style.kerning + m_style.charSpacing) * m_style.aspect * m_style.size
               : 0.0f;
}

void CCharacter::BuildGlyph(const CStringArray& fontNames, CFontCache& cache, int leftAlign) {
    PrepareGlyph(fontNames, cache, leftAlign);
    EmptyOutline(m_path);
    if (!m_glyph) return;
    static_cast<Path&>(m_path) = KnownCopy(m_glyph->outline);
    UpdateStamp(); // as the glyph's transform left it
}

void CCharacter::PrepareGlyph(const CStringArray& fontNames, CFontCache& cache, int leftAlign) {
    LineFonts fonts(fontNames, cache);
    PrepareGlyph(fonts, leftAlign);
}

void CCharacter::PrepareGlyph(LineFonts& fonts, int leftAlign) {
    m_bNeedsGlyph = false;
    m_bMissingGlyph = false;
    m_glyph.reset();
    m_fBottom = 0;
    m_fTop = 0;
    if (IsBlank()) return;
    if (!m_style.IsUsable()) {
        m_fWidth = 0;
        return;
    }
    // An index past the names lays out in the font FontNameAt gives; the index is kept.
    CFontCache& cache = fonts.Cache();
    const int index = fonts.IndexOf(m_nFontIndex);
    GeneralFont* font = cache.GetFont(index);
    std::shared_ptr<const PreparedGlyph> glyph =
        fonts.Glyph(index, m_nCode, m_style, leftAlign, m_path.accuracy, [&](PreparedGlyph& made) {
            CCharacter scratch;
            scratch.m_nCode = m_nCode;
            scratch.m_style = m_style;
            scratch.m_path.SetAccuracy(m_path.accuracy);
            made.missing = scratch.BuildFresh(*font, leftAlign);
            made.outline = scratch.m_path;
            made.width = scratch.m_fWidth;
            made.bottom = scratch.m_fBottom;
            made.top = scratch.m_fTop;
        });
    m_fWidth = glyph->width;
    m_fBottom = glyph->bottom;
    m_fTop = glyph->top;
    m_bMissingGlyph = glyph->missing;
    if (glyph->outline.subPaths.Filled() == 0) return;
    if (const CustomBLShift* shift = font->FindBaselineShift(m_nCode, BYTE(m_style.slant)))
        m_fCustomBLShift = shift->shift;
    m_glyph = std::move(glyph);
}

void CCharacter::PlaceGlyph(const floatTMatrix& m) {
    m_bPlaced = true;
    // A laid-out character's record holds no outline: placing it changes nothing undo keeps.
    const bool marked = m_bChangeMark;
    PlaceGlyphOnly(m);
    if (m_bLaidOut) m_bChangeMark = marked;
}

void CCharacter::PlaceGlyphOnly(const floatTMatrix& m) {
    if (!IsFiniteMatrix(m)) {
        EmptyOutline(m_path);
        MarkChanged();
        m_placed.reset();
        return;
    }
    if (m_glyph && m_placed && m_placed->glyph == m_glyph && SameMatrix(m_placed->matrix, m)) {
        if (OutlineHash(m_path) == m_placed->hash) {
            if (m_nStamp != m_placed->stamp) {
                m_nStamp = m_placed->stamp; // as the transform would leave it
                MarkChanged();
            }
            return;
        }
    }
    EmptyOutline(m_path);
    MarkChanged();
    // The transform below rebuilds what clusters would be carried.
    if (m_glyph) static_cast<Path&>(m_path) = KnownCopyWithoutClusters(m_glyph->outline);
    const float bottom = m_fBottom, top = m_fTop, width = m_fOutlineWidth;
    Transform(m);
    m_fBottom = bottom;
    m_fTop = top;
    m_fOutlineWidth = width;
    if (!m_glyph) {
        m_placed.reset();
        return;
    }
    if (!m_placed) m_placed = std::make_unique<Placement>();
    m_placed->glyph = m_glyph;
    m_placed->matrix = m;
    m_placed->hash = OutlineHash(m_path);
    m_placed->stamp = m_nStamp;
    m_placed->convertedOnce = false;
    m_placed->converted.reset();
}

CPathObj* CCharacter::ConvertedOutline() {
    std::unique_ptr<CPathObj> pCopy(new CPathObj);
    const bool placed =
        m_glyph && m_placed && m_placed->glyph == m_glyph && OutlineHash(m_path) == m_placed->hash;
    // A character converted once (most are converted once, then deleted) keeps no converted
    // copy; converted again as it stands, it keeps one for later conversions.
    // Detection rebuilds the clusters of every contour it marks: copies for it carry none.
    if (placed && m_placed->convertedOnce && !m_placed->converted) {
        auto detected = std::make_unique<Path>(KnownCopyWithoutClusters(m_path));
        DetectPathConnections(*detected);
        m_placed->converted = std::move(detected);
    }
    if (placed && m_placed->converted) {
        static_cast<Path&>(pCopy->m_path) = KnownCopy(*m_placed->converted);
    } else {
        static_cast<Path&>(pCopy->m_path) = KnownCopyWithoutClusters(m_path);
        DetectPathConnections(pCopy->m_path);
        if (placed) m_placed->convertedOnce = true;
    }
    CopyInto(pCopy.get());
    return pCopy.release();
}

bool CCharacter::BuildFresh(GeneralFont& font, int leftAlign) {
    EmptyOutline(m_path);
    m_fBottom = 0;
    m_fTop = 0;
    font.Load();
    const int found = font.GetCharPath(m_nCode, m_path);
    m_path.ClosePath();
    const float size = m_style.size;
    const float aspect = m_style.aspect;
    if (m_path.subPaths.Filled() == 0) {
        // A blank glyph (no-break space and the like) is set as a space at the font's advance.
        const float advance = font.GetCharWidth(m_nCode) * size * aspect;
        m_fWidth = Finite(advance) ? advance : 0.0f;
        return false;
    }
    m_path.Prepare();
    // Font units: the glyph's extent before it is placed.
    const float left = m_path.accBox.left, right = m_path.accBox.right;
    const float top = m_path.accBox.top;

    floatTMatrix M = font.glyphMatrix;
    const float T = size * M.m22; // font units to millimetres
    M.Scale(size, size);
    if (m_style.slant != 0) {
        const float F = size;
        if (IsCodeIn(m_nCode, VerticalUnrotatedCodes)) {
            if (IsCodeIn(m_nCode, VerticalShiftCodes))
                M.Translate(0, -0.5f * F);
            else if (IsCodeIn(m_nCode, VerticalSmallCodes))
                M.Translate(0, 0.5f * F - T * top);
            else if (m_style.charAlign == 1)
                M.Translate(0, -0.5f * F);
            else if (m_style.charAlign == 2)
                M.Translate(0, -T * top);
        } else {
            M.Rotate(float(Pi / 2));
            if (IsCodeIn(m_nCode, VerticalSmallCodes)) M.Translate(0, F - T * right);
            if (m_style.charAlign == 0)
                M.Translate(T * top, -T * left);
            else if (m_style.charAlign == 1)
                M.Translate(T * top, -0.5f * T * (left + right));
            else if (m_style.charAlign == 2)
                M.Translate(T * top, -T * right);
        }
        if (IsCodeIn(m_nCode, VerticalMirrorCodes)) {
            M.Scale(1, -1);
            M.Translate(0, F);
        }
    }
    M.Scale(aspect, 1);

    // The glyph matrix places the outline; it does not thicken the character's outline.
    const float outlineWidth = m_fOutlineWidth;
    Transform(M);
    if (leftAlign) {
        floatTMatrix shift;
        shift.Translate(-m_path.accBox.left, 0);
        Transform(shift);
    }
    m_fOutlineWidth = outlineWidth;
    m_fWidth = m_path.accBox.right;
    m_fBottom = m_path.accBox.bottom;
    m_fTop = m_path.accBox.top;
    // Every font kind answers 0 where it puts its missing-glyph box in place of the glyph.
    return found == 0;
}
