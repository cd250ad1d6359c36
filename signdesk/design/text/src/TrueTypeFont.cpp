/*
 * Finds outline faces (TrueType, OpenType or Type 1) through GDI enumeration and turns their
 * glyphs into Path contours. Every lookup runs the same two-level walk: runLookup enumerates
 * families into familyProc, which enumerates each family's styles into styleProc. For each style,
 * a Lookup record either collects its name, matches it by full name, or matches it against a
 * LOGFONT, and it stops the walk once it has matched. appendOutline parses GGO_NATIVE records into
 * move, line and cubic members, converting quadratic splines to cubics on the way. TrueTypeFont
 * keeps a memory DC with its open font selected and caches fetched outlines per code until Unload.
 */
#include "text/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "text/FontRegistry.h"
#include "win32/nls.h"
#include "win32/wingdi.h"

IMPLEMENT_SERIAL(TrueTypeFont, GeneralFont, 1)

namespace {

constexpr DWORD OutlineFlags = NTM_PS_OPENTYPE | NTM_TT_OPENTYPE | NTM_TYPE1; // 0x160000

// Raster and vector fonts fail both tests. A style passes on the TrueType bit of the font type, or
// on any OpenType or Type 1 flag of its metrics when metrics are given.
bool isOutline(DWORD fontType, const NEWTEXTMETRICA* ntm) {
    return (fontType & TRUETYPE_FONTTYPE) != 0 ||
           (ntm != nullptr && (ntm->ntmFlags & OutlineFlags) != 0);
}

// One lookup over the enumerated styles: answers true to stop.
struct Lookup {
    // Only the fields of the chosen kind are used: listOut for List, name with faceOut or nameOut
    // for ByName, and wanted with nameOut and metricsOut for ByLogFont. found stops the walk, and
    // dc is the context the walk enumerates in.
    enum Kind { List, ByName, ByLogFont } kind;
    const char* name = nullptr;
    const LOGFONTA* wanted = nullptr;
    CString* nameOut = nullptr;
    NEWTEXTMETRICA* metricsOut = nullptr;
    TrueTypeFace* faceOut = nullptr;
    FontRegistry* listOut = nullptr;
    bool found = false;
    HDC dc = nullptr;

    bool take(const ENUMLOGFONTA& elf, const NEWTEXTMETRICA& ntm) {
        CString full = BuildFaceName(elf);
        switch (kind) {
        case List:
            // List never stops, so every outline style of every family adds its built name to the
            // registry.
            AddFontName(listOut->TrueTypeFaceNames, full);
            return false;
        case ByName:
            // An empty name matches the first outline style met, which GetFirstTrueTypeFace relies
            // on. Otherwise the whole built name must match, so "Sans Bold" finds the Bold style
            // of Sans, while "Sans" finds only its Regular style.
            if (name != nullptr && *name != 0 && std::strcmp(full, name) != 0) return false;
            if (faceOut != nullptr) *faceOut = TrueTypeFace{elf.elfLogFont, ntm};
            if (nameOut != nullptr) *nameOut = full;
            found = true;
            return true;
        case ByLogFont: {
            // The face name is compared only over the wanted name's length, so a wanted "Sans"
            // also matches "Sans Mono", and an empty wanted name matches any face. Charset and
            // weight must be equal, and italic need only agree as on or off.
            std::size_t n = strnlen(wanted->lfFaceName, LF_FACESIZE);
            const LOGFONTA& lf = elf.elfLogFont;
            if (std::strncmp(lf.lfFaceName, wanted->lfFaceName, n) != 0 ||
                lf.lfCharSet != wanted->lfCharSet || lf.lfWeight != wanted->lfWeight ||
                (lf.lfItalic != 0) != (wanted->lfItalic != 0))
                return false;
            if (nameOut != nullptr) *nameOut = full;
            if (metricsOut != nullptr) *metricsOut = ntm;
            found = true;
            return true;
        }
        }
        return false;
    }
};

// Enumeration callbacks return nonzero to go on and zero to stop, so a matching take ends the
// style walk.
int styleProc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD fontType, LPARAM lParam) {
    auto* lookup = reinterpret_cast<Lookup*>(lParam);
    const auto* ntm = reinterpret_cast<const NEWTEXTMETRICA*>(tm);
    if (!isOutline(fontType, ntm)) return 1;
    return lookup->take(*reinterpret_cast<const ENUMLOGFONTA*>(lf), *ntm) ? 0 : 1;
}

int familyProc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD fontType, LPARAM lParam) {
    auto* lookup = reinterpret_cast<Lookup*>(lParam);
    // Mac charset entries are skipped, and so are the vertical '@' variants on double-byte
    // systems.
    if (lf->lfCharSet == MAC_CHARSET) return 1;
    if (GetSystemMetrics(SM_DBCSENABLED) && lf->lfFaceName[0] == '@') return 1;
    if (!isOutline(fontType, reinterpret_cast<const NEWTEXTMETRICA*>(tm))) return 1;
    // The face name is copied into a buffer one byte longer, so it is terminated even when
    // lfFaceName fills all LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf->lfFaceName, LF_FACESIZE);
    EnumFontFamiliesA(lookup->dc, face, styleProc, lParam);
    // Once a name or LOGFONT lookup has matched, returning zero stops the family walk as well; a
    // List walk always goes on.
    return lookup->found && lookup->kind != Lookup::List ? 0 : 1;
}

void runLookup(Lookup& lookup) {
    // One memory DC serves the whole walk, including the nested style enumerations, and is deleted
    // when the walk ends.
    lookup.dc = CreateCompatibleDC(nullptr);
    EnumFontFamiliesA(lookup.dc, nullptr, familyProc, reinterpret_cast<LPARAM>(&lookup));
    DeleteDC(lookup.dc);
}

// The integer part of a FIXED: its floor.
int whole(const FIXED& f) {
    return f.value;
}
// Gives the value as a signed 16.16 number, with the integer part in the high half and the
// fraction in the low half. For example, value -1 with fract 0x8000 gives 0xFFFF8000, which is
// -0.5.
std::int32_t full(const FIXED& f) {
    return std::int32_t(std::uint32_t(std::uint16_t(f.value)) << 16 | f.fract);
}

void closeContour(Path& path) {
    path.Close();
    path.ClosePath();
}

} // namespace

// Copies the face and style into terminated buffers. The Regular style gives the bare face name;
// any other style is appended after a space, so "Sans" with "Bold" gives "Sans Bold".
CString BuildFaceName(const ENUMLOGFONTA& elf) {
    char face[LF_FACESIZE + 1] = {};
    char style[LF_FACESIZE + 1] = {};
    std::memcpy(face, elf.elfLogFont.lfFaceName, LF_FACESIZE);
    std::memcpy(style, elf.elfStyle, LF_FACESIZE);
    CString name;
    if (std::strcmp(style, "Regular") == 0)
        name = face;
    else
        name.Format("%s %s", face, style);
    return name;
}

// The list is emptied first, so afterwards it holds only the styles found in this walk.
void EnumTrueTypeFonts(FontRegistry& fonts) {
    fonts.TrueTypeFaceNames.RemoveAll();
    Lookup lookup{Lookup::List};
    lookup.listOut = &fonts;
    runLookup(lookup);
}

// Returns 0 when the name is found. Otherwise it rebuilds the registry's list, when a registry is
// given, and returns -1.
int FindTrueTypeFace(const char* name, FontRegistry* fonts) {
    TrueTypeFace ignored;
    if (FindTrueTypeFace(name, ignored) == 0) return 0;
    if (fonts != nullptr) EnumTrueTypeFonts(*fonts);
    return -1;
}

int FindTrueTypeFace(const char* name, TrueTypeFace& found) {
    Lookup lookup{Lookup::ByName};
    // A null name is treated as empty, which matches the first outline style.
    lookup.name = name != nullptr ? name : "";
    lookup.faceOut = &found;
    runLookup(lookup);
    return lookup.found ? 0 : -1;
}

int FindTrueTypeFaceByLogFont(const LOGFONTA* wanted, CString& name, NEWTEXTMETRICA* metrics) {
    if (wanted == nullptr) return -1;
    Lookup lookup{Lookup::ByLogFont};
    lookup.wanted = wanted;
    lookup.nameOut = &name;
    lookup.metricsOut = metrics;
    runLookup(lookup);
    return lookup.found ? 0 : -1;
}

// Returns an empty name when no outline face is found, since nameOut is written only on a match.
CString GetFirstTrueTypeFace() {
    CString name;
    Lookup lookup{Lookup::ByName};
    lookup.name = "";
    lookup.nameOut = &name;
    runLookup(lookup);
    return name;
}

// Lets GDI's font mapper pick a face for the charset of the ANSI code page, then looks that face
// up as an outline face with the weight and italic GDI reported. Returns -1 when the charset is
// unknown, the mapped face has another charset, or the lookup fails.
int FindSystemTrueTypeFace(CString& name) {
    CHARSETINFO charset{};
    // With TCI_SRCCODEPAGE, the code page itself is passed in the pointer argument.
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(std::uintptr_t(GetACP())), &charset,
                              TCI_SRCCODEPAGE))
        return -1;
    LOGFONTA wanted{};
    wanted.lfCharSet = BYTE(charset.ciCharset);
    wanted.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectA(&wanted);
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICA metrics{};
    bool mapped = false;
    if (font != nullptr && dc != nullptr) {
        HGDIOBJ old = SelectObject(dc, font);
        // GetTextFaceA counts the terminator, so a result above 1 means a non-empty face name was
        // written into wanted.
        mapped = GetTextFaceA(dc, LF_FACESIZE, wanted.lfFaceName) > 1 &&
                 GetTextMetricsA(dc, &metrics) && metrics.tmCharSet == wanted.lfCharSet;
        SelectObject(dc, old);
    }
    if (dc != nullptr) DeleteDC(dc);
    if (font != nullptr) DeleteObject(font);
    if (!mapped) return -1;
    wanted.lfWeight = metrics.tmWeight;
    wanted.lfItalic = metrics.tmItalic;
    NEWTEXTMETRICA found{};
    return FindTrueTypeFaceByLogFont(&wanted, name, &found);
}

namespace {

// Appends the outline of a code in the font selected into dc; 1 done, 0 no outline, -1 a
// failed fetch.
int appendOutline(HDC dc, std::uint16_t code, Path& path) {
    // FIXED holds fract before value, so {0, 1} is 1.0 and this matrix is the identity.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm;
    // Records land in a buffer kept between calls: one fetch when they fit, else the size
    // first.
    thread_local std::vector<std::uint8_t> buffer(4096);
    // A GDI_ERROR here may only mean the buffer is too small, so the size is asked for next. A
    // size of 0 means the glyph has no outline.
    DWORD size =
        GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, DWORD(buffer.size()), buffer.data(), &identity);
    if (size == GDI_ERROR) {
        size = GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR) return -1;
        if (size < 1) return 0;
        buffer.resize(size);
        if (GetGlyphOutlineA(dc, code, GGO_NATIVE, &gm, size, buffer.data(), &identity) != size)
            return -1;
    }
    if (size < 1) return 0;
    const std::uint8_t* data = buffer.data();

    // Every record is checked against the bytes GDI gave before it is read.
    std::size_t at = 0;
    // h.cb covers the header and all curve records of one contour. A header shorter than itself,
    // or one running past the data, ends the parse; non-polygon headers are skipped whole.
    while (at + sizeof(TTPOLYGONHEADER) <= size) {
        TTPOLYGONHEADER h;
        std::memcpy(&h, data + at, sizeof h);
        if (h.cb < sizeof h || h.cb > size - at) break;
        std::size_t end = at + h.cb;
        if (h.dwType != TT_POLYGON_TYPE) {
            at = end;
            continue;
        }
        // Coordinates keep only the integer part of each 16.16 value. ax and ay track the current
        // point through the contour.
        float ax = float(whole(h.pfxStart.x)), ay = float(whole(h.pfxStart.y));
        path.Append(PC_MOVETO, ax, ay);
        // Room for the contour's members at once: at most one per line point, a joining
        // line and one per curve of each spline record, and the closing line.
        unsigned room = 1;
        for (std::size_t p = at + sizeof h; p + 4 <= end;) {
            WORD type, count;
            std::memcpy(&type, data + p, 2);
            std::memcpy(&count, data + p + 2, 2);
            if (count > (end - p - 4) / sizeof(POINTFX)) break;
            // QSPLINE records fall to the last branch: n points yield at most n-1 curves, plus a
            // joining line.
            room += type == TT_PRIM_LINE      ? count
                    : type == TT_PRIM_CSPLINE ? 1 + count / 3u
                                              : 1u + count;
            p += 4 + std::size_t(count) * sizeof(POINTFX);
        }
        // The count is capped at 0xFFFE so that it fits the 16-bit Grow argument.
        path.building.members.Grow(std::uint16_t(std::min(room, 0xFFFEu)));
        std::size_t p = at + sizeof h;
        while (p + 4 <= end) {
            WORD type, count;
            std::memcpy(&type, data + p, 2);
            std::memcpy(&count, data + p + 2, 2);
            // A record whose points would run past the contour ends that contour's parse, as it
            // does in the counting pass.
            if (count > (end - p - 4) / sizeof(POINTFX)) break;
            const std::uint8_t* points = data + p + 4;
            auto pt = [points](std::size_t i) {
                POINTFX q;
                std::memcpy(&q, points + i * sizeof(POINTFX), sizeof q);
                return q;
            };
            p += 4 + std::size_t(count) * sizeof(POINTFX);
            if (type == TT_PRIM_LINE) {
                for (std::size_t i = 0; i < count; ++i) {
                    const POINTFX q = pt(i);
                    ax = float(whole(q.x)), ay = float(whole(q.y));
                    path.Append(PC_LINETO, ax, ay);
                }
            } else if (type == TT_PRIM_QSPLINE) {
                // A line to the record's start when the path is not there yet.
                if (path.LastPoint().x != ax || path.LastPoint().y != ay)
                    path.Append(PC_LINETO, ax, ay);
                // Each pair of control points b and n ends a curve at their implied midpoint,
                // except the last pair, whose second point is the true end and is consumed by ++i.
                // For example, three points give two curves: one ending at mid(p0, p1) and one
                // ending at p2.
                for (std::size_t i = 0; i + 1 < count; ++i) {
                    const POINTFX b = pt(i), n = pt(i + 1);
                    double bx = whole(b.x), by = whole(b.y), cx, cy;
                    if (i + 2 == count) {
                        cx = whole(n.x), cy = whole(n.y);
                        ++i;
                    } else {
                        // The implied point: the midpoint of two control points, halved toward
                        // zero in 16.16, then its integer part.
                        std::int32_t mx = std::int32_t((std::int64_t(full(b.x)) + full(n.x)) / 2);
                        std::int32_t my = std::int32_t((std::int64_t(full(b.y)) + full(n.y)) / 2);
                        // The arithmetic shift floors the result. For example, 10.0 and 13.0 give
                        // 1507328 / 2 = 753664, and 753664 >> 16 = 11.
                        cx = mx >> 16, cy = my >> 16;
                    }
                    // A quadratic from a through b to c becomes a cubic with controls a/3 + 2b/3
                    // and c/3 + 2b/3, each truncated. For example, a=0, b=30 and c=60 give
                    // controls 20 and 40.
                    path.Append(PC_CURVETO, float(std::trunc(ax / 3.0 + 2.0 * bx / 3.0)),
                                float(std::trunc(ay / 3.0 + 2.0 * by / 3.0)));
                    path.Append(PC_CURVEPOINT, float(std::trunc(cx / 3.0 + 2.0 * bx / 3.0)),
                                float(std::trunc(cy / 3.0 + 2.0 * by / 3.0)));
                    path.Append(PC_CURVEPOINT, float(cx), float(cy));
                    ax = float(cx), ay = float(cy);
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Cubic outlines (CFF and Type 1 faces): control, control, end per curve.
                if (path.LastPoint().x != ax || path.LastPoint().y != ay)
                    path.Append(PC_LINETO, ax, ay);
                // When a record's count is not a multiple of three, its last points are left
                // unread.
                for (std::size_t i = 0; i + 2 < count; i += 3) {
                    const POINTFX c1 = pt(i), c2 = pt(i + 1), e = pt(i + 2);
                    path.Append(PC_CURVETO, float(whole(c1.x)), float(whole(c1.y)));
                    path.Append(PC_CURVEPOINT, float(whole(c2.x)), float(whole(c2.y)));
                    ax = float(whole(e.x)), ay = float(whole(e.y));
                    path.Append(PC_CURVEPOINT, ax, ay);
                }
            }
        }
        closeContour(path);
        at = end;
    }
    // Returns 1 even when no polygon header passed the checks; GetCharPath then finds no
    // sub-paths.
    closeContour(path);
    return 1;
}

} // namespace

// Works in dc when one is given, else in a temporary memory DC, and restores the previously
// selected object either way. Returns -1 for a null font, otherwise appendOutline's result.
int GlyphOutlineToPath(HFONT font, std::uint16_t code, Path& path, HDC dc) {
    if (font == nullptr) return -1;
    HDC own = nullptr;
    if (dc == nullptr) dc = own = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const int result = appendOutline(dc, code, path);
    SelectObject(dc, old);
    if (own != nullptr) DeleteDC(own);
    return result;
}

// A fetched outline as GetCharPath leaves a path that held no open contour: its sub-paths
// and the path's state after them, for the accuracy and cluster count its sub-paths took
// from the path.
struct TrueTypeFont::KeptGlyphs {
    // accuracy and clusterCount record the path settings an outline was made under. A kept outline
    // is reused only when both match the target path.
    struct Outline {
        float accuracy = 0;
        std::uint16_t clusterCount = 0;
        std::vector<SubPath> subPaths;
        PathMember pending;
        std::uint16_t curveState = 0;
        SubPath building; // its boxes and state only
    };
    static constexpr std::size_t MaxGlyphs = 1024; // past it, the store starts again
    std::unordered_map<std::uint16_t, Outline> outlines;
};

// A context with the open font selected, kept while the font is open.
HDC TrueTypeFont::fontDc() {
    // No DC is made without an open font. The font is reselected only when hFont has changed since
    // the last selection, and the DC lives until Unload.
    if (hFont == nullptr) return nullptr;
    if (dc_ == nullptr) dc_ = CreateCompatibleDC(nullptr);
    if (dc_ != nullptr && dcFont_ != hFont) {
        SelectObject(dc_, hFont);
        dcFont_ = hFont;
    }
    return dc_;
}

TrueTypeFont::TrueTypeFont() = default;

TrueTypeFont::~TrueTypeFont() {
    TrueTypeFont::Unload();
}

// A negative LOGFONT height is already the em size. A positive height is a cell height, scaled by
// the face's em-to-cell ratio when both metrics are known. For example, 2048 with ntmSizeEM 2048
// and ntmCellHeight 2400 gives about 1747.6.
float TrueTypeFont::emOf(LONG height) const {
    if (height < 0) return float(-height);
    if (faceMetrics.ntmCellHeight > 0 && faceMetrics.ntmSizeEM > 0)
        return float(double(height) * faceMetrics.ntmSizeEM / faceMetrics.ntmCellHeight);
    return float(height);
}

// Returns 1 if the font is already open, and 0 when the name is not an enumerated outline face or
// the font cannot be made. The font is created at cell height 2048 with its natural width. emOf
// turns that height into the size passed to NormaliseToGlyphTop, whose code argument differs for
// Shift-JIS faces.
int TrueTypeFont::Load() {
    if (hFont != nullptr) return 1;
    TrueTypeFace face;
    if (FindTrueTypeFace(fontName, face) == -1) return 0;
    faceMetrics = face.metrics;
    ReadKerningFile();
    ReadBaselineShiftFile();
    LOGFONTA lf = face.logFont;
    lf.lfHeight = 2048;
    lf.lfWidth = 0;
    hFont = CreateFontIndirectA(&lf);
    shiftJis = lf.lfCharSet == SHIFTJIS_CHARSET ? 1 : 0;
    NormaliseToGlyphTop(shiftJis ? 0x967B : 77, emOf(2048));
    return hFont != nullptr ? 1 : 0;
}

// Drops the kerning pairs and kept outlines together with the DC and font, so a later Load starts
// without per-font data from before.
void TrueTypeFont::Unload() {
    kerningPairs.Reset();
    kept_.reset();
    if (dc_ != nullptr) DeleteDC(dc_);
    dc_ = nullptr;
    dcFont_ = nullptr;
    if (hFont != nullptr) DeleteObject(hFont);
    hFont = nullptr;
}

// faceMetrics is zeroed before the lookup, so a LOGFONT matching no enumerated style leaves emOf
// using the raw height; the font is still created from lf. fontName takes only lf's face name,
// without the style.
void TrueTypeFont::CreateFromLogFont(const LOGFONTA* lf) {
    Unload();
    if (lf == nullptr) return;
    CString ignored;
    faceMetrics = NEWTEXTMETRICA{};
    FindTrueTypeFaceByLogFont(lf, ignored, &faceMetrics);
    hFont = CreateFontIndirectA(lf);
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf->lfFaceName, LF_FACESIZE);
    fontName = face;
    shiftJis = lf->lfCharSet == SHIFTJIS_CHARSET ? 1 : 0;
    NormaliseToGlyphTop(shiftJis ? 0x967B : 77, emOf(lf->lfHeight));
}

int TrueTypeFont::GetCharPath(std::uint16_t code, Path& path) {
    // Sub-paths already in path are discarded, but its open-contour state is kept, and that state
    // decides below whether kept outlines may be used.
    path.subPaths.Reset();
    HDC dc = fontDc();
    // A path without an open contour gets a kept outline exactly as a fetch would leave it.
    const bool plain = dc != nullptr && path.building.members.Filled() == 0 && path.curveState == 0;
    if (plain && kept_) {
        auto it = kept_->outlines.find(code);
        if (it != kept_->outlines.end() && it->second.accuracy == path.building.accuracy &&
            it->second.clusterCount == path.building.clusterCount) {
            // On a hit, the sub-paths are copied in and the pending member, curve state and the
            // building sub-path's boxes and state are restored. The method then returns 1 without
            // calling GDI.
            const KeptGlyphs::Outline& k = it->second;
            for (const SubPath& sp : k.subPaths) {
                SubPath copy(sp);
                path.AddSubPath(copy);
            }
            path.pending = k.pending;
            path.curveState = k.curveState;
            SubPath& b = path.building;
            b.ctrlBox = k.building.ctrlBox;
            b.accBox = k.building.accBox;
            b.clusterStep = k.building.clusterStep;
            b.state = k.building.state;
            b.depth = k.building.depth;
            b.rotation = k.building.rotation;
            return 1;
        }
    }
    const int fetched = dc != nullptr ? appendOutline(dc, code, path)
                                      : GlyphOutlineToPath(hFont, code, path, nullptr);
    // Only a plain path with at least one contour is stored, so empty glyphs and failed fetches go
    // to GDI every time. When the store already holds MaxGlyphs codes, it is cleared whole before
    // the new one is added.
    if (plain && fetched == 1 && path.subPaths.Filled() > 0) {
        if (!kept_) kept_ = std::make_unique<KeptGlyphs>();
        if (kept_->outlines.size() >= KeptGlyphs::MaxGlyphs) kept_->outlines.clear();
        KeptGlyphs::Outline& k = kept_->outlines[code];
        k.accuracy = path.building.accuracy;
        k.clusterCount = path.building.clusterCount;
        k.subPaths.clear();
        k.subPaths.reserve(path.subPaths.Filled());
        for (const SubPath& sp : path.subPaths)
            k.subPaths.emplace_back(sp); // copies: SubPath's assignment hands its members over
        k.pending = path.pending;
        k.curveState = path.curveState;
        SubPath& b = k.building;
        b.ctrlBox = path.building.ctrlBox;
        b.accBox = path.building.accBox;
        b.clusterStep = path.building.clusterStep;
        b.state = path.building.state;
        b.depth = path.building.depth;
        b.rotation = path.building.rotation;
    }
    // A glyph without contours (a no-break space) stays empty; only a code the face lacks,
    // or a face that is not open, gets the missing-glyph box.
    if (path.subPaths.Filled() > 0 || fetched == 0) return 1;
    // The box side is 1/m11 of glyphMatrix when a font is open and that value is positive and
    // finite, otherwise 1. The box is returned with 0, unlike a fetched glyph.
    float s = 1.0f;
    if (hFont != nullptr && glyphMatrix.m11 > 0 && std::isfinite(1.0f / glyphMatrix.m11))
        s = 1.0f / glyphMatrix.m11;
    path.Append(PC_MOVETO, 0, 0);
    path.Append(PC_LINETO, s, 0);
    path.Append(PC_LINETO, s, s);
    path.Append(PC_LINETO, 0, s);
    closeContour(path);
    path.Prepare();
    return 0;
}

// GDI's advance, A+B+C, is mapped through glyphMatrix.dTransform with y set to 0, and x is
// returned. The result is 0 when no font is open or GDI fails.
float TrueTypeFont::GetCharWidth(std::uint16_t code) {
    HDC dc = fontDc();
    if (dc == nullptr) return 0.0f;
    ABC abc;
    float w = 0.0f;
    if (GetCharABCWidthsA(dc, code, code, &abc)) {
        float x = float(abc.abcA + int(abc.abcB) + abc.abcC), y = 0;
        glyphMatrix.dTransform(x, y);
        w = x;
    }
    return w;
}
