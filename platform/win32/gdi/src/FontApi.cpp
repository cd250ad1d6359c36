// The font functions of the drawing layer over the installed faces (fontface): logical
// fonts, enumeration, native glyph outlines, widths and metrics, and text drawn by filling
// glyph outlines.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "DeviceContext.h"
#include "GdiObjects.h"
#include "Paint.h"
#include "TextDrawing.h"
#include "fontface/FontFaces.h"
#include "win32/FontTesting.h"
#include "win32/gdifont.h"
#include "win32/nls.h"
#include "win32/userdraw.h"

namespace sdgdi {

namespace {

// A logical font made by CreateFontIndirectA; the face is opened on first use.
class OutlineFontObject : public FontObject {
public:
    // The logical font exactly as the caller passed it, with its face name terminated. logicalOf
    // hands it back whole, so the face is opened with every field and not only the height and
    // name.
    LOGFONTA lf{};
};

// Guards g_faces. faceOf, SdUseFontFiles and SdUseSystemFonts take it before they touch the map.
std::mutex g_facesLock;
// Faces of the fonts in use, by font object; an entry lives as long as its object.
std::map<const FontObject*,
         std::pair<std::weak_ptr<FontObject>, std::shared_ptr<fontface::ScaledFace>>>
    g_faces;

// Any font object that is not an OutlineFontObject gets a rebuilt LOGFONTA with only height,
// normal weight and face name set. The name is cut at LF_FACESIZE - 1 bytes, so the zeroed last
// byte always ends it.
LOGFONTA logicalOf(const FontObject& font) {
    if (auto* o = dynamic_cast<const OutlineFontObject*>(&font)) return o->lf;
    LOGFONTA lf{};
    lf.lfHeight = font.height;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, font.face.c_str(), LF_FACESIZE - 1);
    return lf;
}

// Returns null when the context has no font selected. Otherwise each font object's face is opened
// once and reused. The map is keyed by raw pointer, so a new font can land at a deleted font's
// address; the expired check makes such a hit reopen the face instead of reusing the old one.
std::shared_ptr<fontface::ScaledFace> faceOf(DeviceContext& dc) {
    std::shared_ptr<FontObject> font = dc.st.font;
    if (!font) return nullptr;
    std::lock_guard<std::mutex> lock(g_facesLock);
    auto it = g_faces.find(font.get());
    if (it != g_faces.end() && !it->second.first.expired()) return it->second.second;
    // Drop entries of deleted fonts.
    for (auto e = g_faces.begin(); e != g_faces.end();)
        e = e->second.first.expired() ? g_faces.erase(e) : std::next(e);
    // The opened face is held under shared ownership, so a caller still using it keeps it alive
    // after its entry is swept or the map is cleared.
    std::shared_ptr<fontface::ScaledFace> face(
        fontface::ScaledFace::Open(logicalOf(*font)).release());
    // The font is kept only as a weak_ptr, so the cache never extends the font object's life; the
    // expiry is what marks the entry stale.
    g_faces[font.get()] = {font, face};
    return face;
}

// The codes of text as the context reads it: a byte of the ANSI code page, or lead × 256 +
// trail under a double-byte one; for text shown as UTF-8 (SdSetTextCodePage) the code points,
// marked as such.
std::vector<UINT> codesOf(const DeviceContext& dc, const char* text, int length) {
    std::vector<UINT> codes;
    // UTF-8 text is first converted to UTF-16, then surrogate pairs are joined. For example, D83D
    // followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (dc.st.textCodePage == CP_UTF8 && length > 0) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
        // If the conversion fails (n of zero), the string stays empty and no codes come out.
        std::u16string wide(std::size_t(std::max(n, 0)), u'\0');
        if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, length, wide.data(), n);
        for (std::size_t i = 0; i < wide.size(); ++i) {
            UINT c = wide[i];
            // A high surrogate with no low surrogate after it is pushed on its own, as a single
            // code.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                wide[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
            codes.push_back(fontface::kUnicodeCode | c);
        }
        return codes;
    }
    for (int i = 0; i < length; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        // Under a double-byte code page, lead 0x82 and trail 0xA0 give 0x82A0. A lead byte in the
        // last position is kept as a one-byte code.
        if (IsDBCSLeadByte(b) && i + 1 < length)
            codes.push_back((UINT(b) << 8) | static_cast<unsigned char>(text[++i]));
        else
            codes.push_back(b);
    }
    return codes;
}

// The face a code is drawn with: the font's own, or for a character it has no glyph for the
// face it borrows the glyph from, as window text does.
fontface::ScaledFace& drawingFace(fontface::ScaledFace& face, UINT code) {
    // Control codes below 0x20 never borrow a face. When no fallback face has the glyph either,
    // the font's own face is kept.
    if (code < 0x20 || face.HasGlyph(code)) return face;
    fontface::ScaledFace* other = face.Fallback(code);
    return other != nullptr ? *other : face;
}

// The advance is A + B + C. B is unsigned, so it is widened to long before being added to A and C,
// which may be negative. A failed lookup counts as zero width.
long advanceOf(fontface::ScaledFace& face, UINT code) {
    ABC abc;
    if (!face.CharABCWidths(code, code, &abc)) return 0;
    return abc.abcA + long(abc.abcB) + abc.abcC;
}

// Cell metrics of the face at the font's size, in logical units.
void cellOf(const fontface::ScaledFace& face, long& ascent, long& descent) {
    const fontface::Face& f = face.FaceInfo();
    // A positive height is taken as the cell height and a negative one as the em height. For
    // example, height -16, unitsPerEm 2048 and tmAscent 1854 give scale 16/2048 and ascent
    // lround(14.48) = 14. A Height() of zero gives scale zero.
    double scale = face.Height() > 0 ? double(face.Height()) / f.cellHeight
                                     : double(-face.Height()) / f.unitsPerEm;
    ascent = std::lround(f.ntm.tmAscent * scale);
    descent = std::lround(f.ntm.tmDescent * scale);
}

double fixedToDouble(const FIXED& f) {
    // 16.16 fixed point: value is the signed integer part and fract the unsigned sixteenths of
    // 65536. So value -1 with fract 0x8000 is -0.5.
    return double(f.value) + double(f.fract) / 65536.0;
}

// Flattens a native outline (glyph units, y up) into device polygons at `origin`.
void outlinePolygons(const std::vector<std::uint8_t>& data, double ox, double oy, double scale,
                     std::vector<FixPolygon>& polygons) {
    // Converts a glyph point to fixed device coordinates. y is subtracted because glyph y grows
    // upward and device y grows downward.
    auto fix = [&](double gx, double gy) {
        return FixPoint{std::llround((ox + gx * scale) * kFix),
                        std::llround((oy - gy * scale) * kFix)};
    };
    std::size_t at = 0;
    // Each record is a TTPOLYGONHEADER followed by curves, cb bytes in all. A header whose cb is
    // smaller than itself or runs past the buffer ends the walk, so only the records before it are
    // kept.
    while (at + sizeof(TTPOLYGONHEADER) <= data.size()) {
        TTPOLYGONHEADER h;
        std::memcpy(&h, data.data() + at, sizeof h);
        if (h.cb < sizeof h || h.cb > data.size() - at) break;
        FixPolygon poly;
        // The start point opens the polygon and becomes the current point (cx, cy) that the first
        // curve continues from.
        double cx = fixedToDouble(h.pfxStart.x), cy = fixedToDouble(h.pfxStart.y);
        poly.push_back(fix(cx, cy));
        std::size_t p = at + sizeof h, end = at + h.cb;
        // Each curve is a two-byte type, a two-byte count, then count POINTFX. A count that would
        // read past the polygon's end stops this polygon, but keeps what was flattened so far.
        while (p + 4 <= end) {
            WORD type, count;
            std::memcpy(&type, data.data() + p, 2);
            std::memcpy(&count, data.data() + p + 2, 2);
            if (count > (end - p - 4) / sizeof(POINTFX)) break;
            std::vector<std::pair<double, double>> pts(count);
            for (WORD i = 0; i < count; ++i) {
                POINTFX q;
                std::memcpy(&q, data.data() + p + 4 + i * sizeof q, sizeof q);
                pts[i] = {fixedToDouble(q.x), fixedToDouble(q.y)};
            }
            p += 4 + std::size_t(count) * sizeof(POINTFX);
            // Every spline segment becomes eight straight steps, whatever its size on screen.
            const int steps = 8;
            if (type == TT_PRIM_LINE) {
                // The assignment inside the call moves the current point to each line point in
                // turn.
                for (auto [x, y] : pts)
                    poly.push_back(fix(cx = x, cy = y));
            } else if (type == TT_PRIM_QSPLINE) {
                // Between two off-curve points of a quadratic spline lies an implied on-curve
                // midpoint; the last point is on the curve. For example, points B0, B1, E make the
                // segments cur–B0–mid(B0, B1) and then mid–B1–E.
                for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                    auto [bx, by] = pts[i];
                    double ex =
                        i + 2 == pts.size() ? pts[i + 1].first : (bx + pts[i + 1].first) / 2;
                    double ey =
                        i + 2 == pts.size() ? pts[i + 1].second : (by + pts[i + 1].second) / 2;
                    for (int s = 1; s <= steps; ++s) {
                        double t = double(s) / steps, u = 1 - t;
                        poly.push_back(fix(u * u * cx + 2 * u * t * bx + t * t * ex,
                                           u * u * cy + 2 * u * t * by + t * t * ey));
                    }
                    cx = ex, cy = ey;
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Cubic points are taken three at a time: two controls, then an end point. A
                // leftover group of fewer than three is ignored.
                for (std::size_t i = 0; i + 2 < pts.size(); i += 3) {
                    auto [ax, ay] = pts[i];
                    auto [bx, by] = pts[i + 1];
                    auto [ex, ey] = pts[i + 2];
                    for (int s = 1; s <= steps; ++s) {
                        double t = double(s) / steps, u = 1 - t;
                        poly.push_back(fix(u * u * u * cx + 3 * u * u * t * ax +
                                               3 * u * t * t * bx + t * t * t * ex,
                                           u * u * u * cy + 3 * u * u * t * ay +
                                               3 * u * t * t * by + t * t * t * ey));
                    }
                    cx = ex, cy = ey;
                }
            }
        }
        // A contour of fewer than three points encloses no area, so it is dropped.
        if (poly.size() >= 3) polygons.push_back(std::move(poly));
        at = end;
    }
}

} // namespace

// The width adds each code's advance in the face it would be drawn with, so borrowed glyphs count
// at their own width. The height is always the font's own ascent + descent. A length of 0 gives cx
// 0.
BOOL textExtent(DeviceContext& dc, const char* text, int length, SIZE* size) {
    std::shared_ptr<fontface::ScaledFace> face = faceOf(dc);
    if (!face || size == nullptr || (text == nullptr && length > 0) || length < 0)
        return failWith(ERROR_INVALID_PARAMETER);
    long width = 0;
    for (UINT code : codesOf(dc, text, length))
        width += advanceOf(drawingFace(*face, code), code);
    long ascent, descent;
    cellOf(*face, ascent, descent);
    size->cx = LONG(width);
    size->cy = LONG(ascent + descent);
    return TRUE;
}

// Works in stages: codes, their faces and advances; then the origin from the alignment; the
// current position; background boxes; then glyphs as one-bit runs or as flattened outlines filled
// in the text colour. dx gives one entry per code, not per byte, so a double-byte pair or a UTF-8
// sequence uses one entry.
BOOL drawText(DeviceContext& dc, int x, int y, UINT align, UINT options, const RECT* rect,
              const char* text, int length, const INT* dx, bool opaqueCell) {
    // Alignment and output options, as the drawing layer numbers them.
    constexpr UINT kUpdateCp = 1, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24;
    constexpr UINT kOpaque = 2, kClipped = 4;
    if (length < 0 || (length > 0 && text == nullptr)) return failWith(ERROR_INVALID_PARAMETER);
    // Without any installed face there is nothing to draw with; the call still succeeds.
    std::shared_ptr<fontface::ScaledFace> face = faceOf(dc);
    if (!face) return TRUE;
    long ascent, descent;
    cellOf(*face, ascent, descent);
    std::vector<UINT> codes = codesOf(dc, text, length);
    std::vector<fontface::ScaledFace*> faces;
    std::vector<long> advances;
    long width = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        faces.push_back(&drawingFace(*face, codes[i]));
        advances.push_back(dx != nullptr ? dx[i] : advanceOf(*faces.back(), codes[i]));
        width += advances.back();
    }
    // With the update bit set, the context's current position replaces x and y.
    if (align & kUpdateCp) {
        x = dc.st.position.x;
        y = dc.st.position.y;
    }
    long left = x;
    // kCenter (6) contains the kRight bit (2), so the full mask is tested first. For example, x 50
    // and width 100 centred give left 0.
    if ((align & kCenter) == kCenter)
        left = x - width / 2;
    else if (align & kRight)
        left = x - width;
    long top = y;
    // kBaseline (24) contains the kBottom bit (8), so it is tested first. A baseline y moves the
    // top up by the ascent.
    if ((align & kBaseline) == kBaseline)
        top = y - ascent;
    else if (align & kBottom)
        top = y - ascent - descent;
    // Left-aligned text leaves the position at its right edge: x 10 with width 40 gives 50.
    // Right-aligned text leaves it at its left edge, and centred text leaves it unchanged.
    if (align & kUpdateCp) {
        if (!(align & kRight))
            dc.st.position.x = LONG(left + width);
        else if ((align & kCenter) != kCenter)
            dc.st.position.x = LONG(left);
    }
    // The position update above takes effect even when the context does not draw.
    if (!dc.draws()) return TRUE;

    // Fills a logical rectangle through the same polygon filler as the glyphs, in the given
    // colour.
    auto fillBox = [&](const RECT& r, COLORREF color) {
        FixPoint a = dc.lpToFixCorner(r.left, r.top), b = dc.lpToFixCorner(r.right, r.bottom);
        std::vector<FixPolygon> box = {{a, {b.x, a.y}, b, {a.x, b.y}}};
        Ink ink = Ink::solid(dc, color);
        Painter painter(dc, ink);
        fillPolygons(box, true, painter.bounds(), painter.sink());
    };
    // The opaque rectangle and the cell background are painted before the glyphs, so the glyphs
    // land on top of them.
    if ((options & kOpaque) && rect != nullptr) fillBox(*rect, dc.st.bkColor);
    if (opaqueCell)
        fillBox(RECT{LONG(left), LONG(top), LONG(left + width), LONG(top + ascent + descent)},
                dc.st.bkColor);

    // Glyphs stay within an em of their cell: text wholly outside the clip rectangles paints
    // nothing, and is not rasterised.
    {
        // The box tested reaches one em above the top, two ems below it, and one em beyond each
        // side, with two device pixels of slack for rounding.
        const long em = ascent + descent;
        double ax, ay, bx, by;
        dc.lpToDp(double(left - em), double(top - em), ax, ay);
        dc.lpToDp(double(left + width + em), double(top + 2 * em), bx, by);
        const double x0 = std::min(ax, bx) - 2, x1 = std::max(ax, bx) + 2;
        const double y0 = std::min(ay, by) - 2, y1 = std::max(ay, by) + 2;
        bool visible = false;
        for (const auto& r : dc.clipRects())
            if (r.x1 < x1 && r.x2 > x0 && r.y1 < y1 && r.y2 > y0) {
                visible = true;
                break;
            }
        if (!visible) return TRUE;
    }

    double scale = dc.lengthScale();
    double ox, oy;
    dc.lpToDp(double(left), double(top), ox, oy);
    std::vector<FixPolygon> polygons;
    double pen = 0; // logical units along the line
    // At user-interface sizes on an unscaled context the face's own hinted one-bit glyphs
    // are drawn: crisp stems, the same pixels on every machine with the face.
    double ux, uy, vx, vy;
    dc.lpToDp(double(left) + 1, double(top), ux, uy);
    dc.lpToDp(double(left), double(top) + 1, vx, vy);
    // Unscaled means one logical unit steps exactly one device pixel along each axis, with no
    // rotation or shear. A context with only an offset still counts.
    const bool unscaled = ux - ox == 1 && uy == oy && vx == ox && vy - oy == 1;
    // Runs of one-bit glyphs painted straight as spans, where painting a pixel twice is the
    // same as once: the pixels the rectangles' union would fill.
    std::optional<Painter> direct;
    Ink directInk = Ink::solid(dc, dc.st.textColor);
    PixelBox directBounds{};
    // Spans are painted straight only under R2_COPYPEN, where overlapping runs of neighbouring
    // glyphs give the same pixels as painting once.
    if (unscaled && face->PixelsPerEm() <= 24 && dc.st.rop2 == R2_COPYPEN) {
        direct.emplace(dc, directInk);
        directBounds = direct->bounds();
        if ((options & kClipped) && rect != nullptr) {
            FixPoint a = dc.lpToFixCorner(rect->left, rect->top),
                     b = dc.lpToFixCorner(rect->right, rect->bottom);
            // The option rectangle narrows the bounds. Its fixed corners are divided by kFix to
            // whole pixels, taking the smaller and larger of each pair so a flipped rectangle
            // still works.
            directBounds.left = std::max(directBounds.left, std::min(a.x, b.x) / kFix);
            directBounds.top = std::max(directBounds.top, std::min(a.y, b.y) / kFix);
            directBounds.right = std::min(directBounds.right, std::max(a.x, b.x) / kFix);
            directBounds.bottom = std::min(directBounds.bottom, std::max(a.y, b.y) / kFix);
        }
    }
    // The one-bit path does not depend on the raster op. Under any other op its runs become
    // rectangles filled with the outline polygons.
    if (unscaled && face->PixelsPerEm() <= 24) {
        // baseY is the baseline row: the rounded top plus the ascent. g.top counts upward from the
        // baseline.
        const long baseX = std::lround(ox), baseY = std::lround(oy) + ascent;
        fontface::ScaledFace::MonoGlyph g;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (faces[i]->RenderMono(codes[i], g)) {
                // pen adds up the same advances (dx or the face's) that the outline path uses, so
                // both paths place glyphs alike.
                const long gx = baseX + std::lround(pen) + g.left, gy = baseY - g.top;
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width;) {
                        // Skips unset pixels; each run of set pixels in a row then becomes one
                        // span or one rectangle.
                        if (!g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(x)]) {
                            ++x;
                            continue;
                        }
                        int end = x;
                        while (end < g.width &&
                               g.pixels[std::size_t(y) * std::size_t(g.width) + std::size_t(end)])
                            ++end;
                        if (direct) {
                            const std::int64_t row = gy + y;
                            const std::int64_t a =
                                std::max<std::int64_t>(gx + x, directBounds.left);
                            const std::int64_t b =
                                std::min<std::int64_t>(gx + end, directBounds.right);
                            if (row >= directBounds.top && row < directBounds.bottom && a < b)
                                direct->span(row, row + 1, a, b);
                            x = end;
                            continue;
                        }
                        const std::int64_t x0 = (gx + x) * kFix, x1 = (gx + end) * kFix;
                        const std::int64_t y0 = (gy + y) * kFix, y1 = (gy + y + 1) * kFix;
                        polygons.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
                        x = end;
                    }
            }
            pen += advances[i];
        }
        // Emptying codes skips the outline loop, since every glyph was handled above.
        codes.clear();
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The first call asks for the size and the second fills the buffer. A glyph with no
        // outline, or a failed one, draws nothing but still advances the pen.
        DWORD size = faces[i]->GlyphOutline(codes[i], GGO_NATIVE, nullptr, 0, nullptr, nullptr);
        if (size != GDI_ERROR && size > 0) {
            std::vector<std::uint8_t> data(size);
            if (faces[i]->GlyphOutline(codes[i], GGO_NATIVE, nullptr, size, data.data(), nullptr) ==
                size)
                outlinePolygons(data, ox + pen * scale, oy + ascent * scale, scale, polygons);
        }
        pen += advances[i];
    }
    if (polygons.empty()) return TRUE;
    Ink ink = Ink::solid(dc, dc.st.textColor);
    Painter painter(dc, ink);
    PixelBox bounds = painter.bounds();
    if ((options & kClipped) && rect != nullptr) {
        FixPoint a = dc.lpToFixCorner(rect->left, rect->top),
                 b = dc.lpToFixCorner(rect->right, rect->bottom);
        bounds.left = std::max(bounds.left, std::min(a.x, b.x) / kFix);
        bounds.top = std::max(bounds.top, std::min(a.y, b.y) / kFix);
        bounds.right = std::min(bounds.right, std::max(a.x, b.x) / kFix);
        bounds.bottom = std::min(bounds.bottom, std::max(a.y, b.y) / kFix);
        // When the option rectangle leaves no pixels, nothing is filled.
        if (bounds.empty()) return TRUE;
    }
    fillPolygons(polygons, true, bounds, painter.sink());
    return TRUE;
}

LOGFONTA logicalFontOf(const FontObject& font) {
    return logicalOf(font);
}

} // namespace sdgdi

using namespace sdgdi;

// The face is not opened here; faceOf opens it on first use. The face name's last byte is forced
// to zero, so a name that fills every byte is cut by one. Name and height are also set on the base
// fields.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (lf == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<OutlineFontObject>();
    font->lf = *lf;
    font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    font->face = font->lf.lfFaceName;
    font->height = lf->lfHeight;
    return static_cast<HFONT>(registerObject(font));
}

namespace sdgdi {
namespace {

// The faces an enumeration of this thread is walking: an enumeration started from one of its
// callbacks (a family's styles) walks the same list instead of listing the faces again.
thread_local const std::vector<fontface::Face>* t_enumerated = nullptr;

// The outermost instance on a thread lists the faces and publishes them through t_enumerated.
// Nested instances reuse that list. The destructor restores the outer pointer, so the published
// pointer never outlives own_; copying is deleted because the pointer refers to own_.
class EnumeratedFaces {
public:
    EnumeratedFaces() : outer_(t_enumerated) {
        if (outer_ == nullptr) {
            own_ = fontface::ListFaces();
            t_enumerated = &own_;
        }
    }
    ~EnumeratedFaces() { t_enumerated = outer_; }
    EnumeratedFaces(const EnumeratedFaces&) = delete;
    EnumeratedFaces& operator=(const EnumeratedFaces&) = delete;
    const std::vector<fontface::Face>& Faces() const { return outer_ ? *outer_ : own_; }

private:
    const std::vector<fontface::Face>* outer_;
    std::vector<fontface::Face> own_;
};

} // namespace
} // namespace sdgdi

// Returns 0 for an unknown context or a null proc. Otherwise it returns the last callback result,
// or 1 if no face matched; a callback returning 0 stops the walk. Without a family name, only
// consecutive equal names are skipped, so one call per family relies on each family's styles being
// listed together. A given name matches case-insensitively.
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
    if (!dcOf(dc) || proc == nullptr) return 0;
    int result = 1;
    const EnumeratedFaces enumerated;
    const std::vector<fontface::Face>& faces = enumerated.Faces();
    const char* last = nullptr;
    for (const fontface::Face& f : faces) {
        const char* name = f.elf.elfLogFont.lfFaceName;
        if (family == nullptr) {
            // One call per family: its first style.
            if (last != nullptr && std::strcmp(last, name) == 0) continue;
            last = name;
        } else if (strcasecmp(family, name) != 0) {
            continue;
        }
        result = proc(&f.elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&f.ntm), f.fontType,
                      lParam);
        if (result == 0) break;
    }
    return result;
}

// Uses only the font's own face, with no fallback, unlike drawText and textExtent.
DWORD GetGlyphOutlineA(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                       LPVOID buffer, const MAT2* matrix) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return GDI_ERROR;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return GDI_ERROR;
    return face->GlyphOutline(ch, format, metrics, bufferSize, buffer, matrix);
}

// An unknown context fails without setting the last error; a context without a font sets
// ERROR_INVALID_PARAMETER.
BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return FALSE;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return failWith(ERROR_INVALID_PARAMETER);
    return face->CharABCWidths(first, last, widths);
}

// Accepts only CP_ACP and CP_UTF8. Returns the previous page, or UINT(-1) on a bad context or
// page, leaving the page unchanged.
UINT SdSetTextCodePage(HDC dc, UINT codePage) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d || (codePage != CP_ACP && codePage != CP_UTF8)) return UINT(-1);
    const UINT before = d->st.textCodePage;
    d->st.textCodePage = codePage;
    return before;
}

UINT SdGetTextCodePage(HDC dc) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    return d ? d->st.textCodePage : CP_ACP;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return FALSE;
    return textExtent(*d, text, length, size);
}

// Copies the face's stored metrics, then replaces the size fields with values scaled by the same
// rule as cellOf. tmHeight therefore equals the cy that textExtent reports.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d || tm == nullptr) return FALSE;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return failWith(ERROR_INVALID_PARAMETER);
    const fontface::Face& f = face->FaceInfo();
    std::memcpy(tm, &f.ntm, sizeof *tm);
    long ascent, descent;
    cellOf(*face, ascent, descent);
    double scale = face->Height() > 0 ? double(face->Height()) / f.cellHeight
                                      : double(-face->Height()) / f.unitsPerEm;
    tm->tmAscent = LONG(ascent);
    tm->tmDescent = LONG(descent);
    tm->tmHeight = LONG(ascent + descent);
    tm->tmInternalLeading = LONG(std::lround(f.ntm.tmInternalLeading * scale));
    tm->tmAveCharWidth = LONG(std::lround(f.ntm.tmAveCharWidth * scale));
    tm->tmMaxCharWidth = LONG(std::lround(f.ntm.tmMaxCharWidth * scale));
    return TRUE;
}

// With no buffer, returns the name length plus the terminator. Otherwise copies at most count - 1
// characters and returns the number copied plus one. For example, a five-letter name with count 4
// copies three letters and returns 4.
int GetTextFaceA(HDC dc, int count, LPSTR name) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return 0;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return 0;
    const LOGFONTA& lf = face->FaceInfo().elf.elfLogFont;
    const int length = int(strnlen(lf.lfFaceName, LF_FACESIZE));
    if (name == nullptr) return length + 1;
    if (count <= 0) return 0;
    const int n = std::min(length, count - 1);
    std::memcpy(name, lf.lfFaceName, std::size_t(n));
    name[n] = 0;
    return n + 1;
}

// source carries the value itself in the pointer, not a pointer to a value. For example,
// TCI_SRCCODEPAGE with 1251 gives RUSSIAN_CHARSET and sets fsCsb[0] to 1 << 2 = 4. Values not in
// the table return FALSE.
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
    struct Row {
        BYTE charset;
        UINT codePage;
        int bit;
    };
    static constexpr Row rows[] = {
        {ANSI_CHARSET, 1252, 0},   {EASTEUROPE_CHARSET, 1250, 1},  {RUSSIAN_CHARSET, 1251, 2},
        {GREEK_CHARSET, 1253, 3},  {TURKISH_CHARSET, 1254, 4},     {HEBREW_CHARSET, 1255, 5},
        {ARABIC_CHARSET, 1256, 6}, {BALTIC_CHARSET, 1257, 7},      {VIETNAMESE_CHARSET, 1258, 8},
        {THAI_CHARSET, 874, 16},   {SHIFTJIS_CHARSET, 932, 17},    {GB2312_CHARSET, 936, 18},
        {HANGUL_CHARSET, 949, 19}, {CHINESEBIG5_CHARSET, 950, 20},
    };
    if (info == nullptr || (flags != TCI_SRCCHARSET && flags != TCI_SRCCODEPAGE)) return FALSE;
    const auto value = UINT(reinterpret_cast<std::uintptr_t>(source));
    for (const Row& row : rows)
        if (flags == TCI_SRCCODEPAGE ? row.codePage == value : row.charset == value) {
            *info = CHARSETINFO{row.charset, row.codePage, {}};
            info->fs.fsCsb[0] = 1u << row.bit;
            return TRUE;
        }
    return FALSE;
}

// With no buffer, returns the size needed; a smaller size returns 0. Only the text metrics, em
// square, ascent and the descent (negated) are filled; every other field is zeroed.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* otm) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return 0;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return 0;
    if (otm == nullptr) return sizeof(OUTLINETEXTMETRICA);
    if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
    std::memset(otm, 0, sizeof *otm);
    otm->otmSize = sizeof *otm;
    GetTextMetricsA(dc, &otm->otmTextMetrics);
    otm->otmEMSquare = UINT(face->FaceInfo().unitsPerEm);
    otm->otmAscent = otm->otmTextMetrics.tmAscent;
    otm->otmDescent = -otm->otmTextMetrics.tmDescent;
    return sizeof *otm;
}

// A null buffer or a zero count returns the total number of pairs. Otherwise at most count pairs
// are copied and that number is returned.
DWORD GetKerningPairsA(HDC dc, DWORD count, KERNINGPAIR* pairs) {
    std::shared_ptr<DeviceContext> d = dcOf(dc);
    if (!d) return 0;
    std::shared_ptr<fontface::ScaledFace> face = faceOf(*d);
    if (!face) return 0;
    std::vector<KERNINGPAIR> all = face->KerningPairs();
    if (pairs == nullptr || count == 0) return DWORD(all.size());
    DWORD n = DWORD(std::min<std::size_t>(count, all.size()));
    std::memcpy(pairs, all.data(), n * sizeof(KERNINGPAIR));
    return n;
}

// Changing the font set drops every cached face, so each font reopens against the new set. Faces
// that callers still hold stay alive through shared ownership.
void SdUseFontFiles(const std::vector<std::string>& files) {
    fontface::UseFontFiles(files);
    std::lock_guard<std::mutex> lock(g_facesLock);
    g_faces.clear();
}

// Clears the cache for the same reason as SdUseFontFiles.
void SdUseSystemFonts() {
    fontface::UseSystemFonts();
    std::lock_guard<std::mutex> lock(g_facesLock);
    g_faces.clear();
}
