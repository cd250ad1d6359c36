// Playing and enumerating enhanced metafiles.
//
// During an enumeration onto a DC the metafile's own mapping (its mapping-mode, window,
// viewport and world-transform records) is not given to the DC as such: it is composed into
// one world transform, from the records' logical units to the metafile's device units (the
// space of the header's bounds). The DC's window and viewport hold only the mapping of the
// frame onto the playback rectangle. GetWorldTransform during the enumeration therefore
// answers the records' transform, and the rectangle only scales what is painted.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MetaFileObjects.h"
#include "MetaRecorder.h"
#include "win32/EnhMetaRecords.h"
#include "win32/gdifont.h"
#include "win32/nls.h"

using namespace sdgdi;

namespace {

// The metafile's own mapping as its records set it. The defaults (MM_TEXT, zero origins, 1x1
// extents, identity world) make apply produce the identity transform.
struct Mapping {
    int mapMode = MM_TEXT;
    POINT wOrg{0, 0}, vOrg{0, 0};
    SIZE wExt{1, 1}, vExt{1, 1};
    XFORM world{1, 0, 0, 1, 0, 0};
};

// State of one enumeration onto a DC. device and millimetres come from the header and size the
// metric map modes. saved is pushed by EMR_SAVEDC and popped by EMR_RESTOREDC, so it mirrors the
// DC's save levels taken during the enumeration.
struct PlayState {
    HDC dc = nullptr;
    SIZEL device{}, millimetres{};
    Mapping map;
    std::vector<Mapping> saved;
};

// Set by EnumEnhMetaFile only while it enumerates onto a DC, and put back to the outer value
// afterwards. PlayEnhMetaFileRecord uses it only when its dc matches; otherwise mapping records go
// straight to the DC.
thread_local PlayState* current = nullptr;
// Per-thread count of records whose type the player has no case for; read and optionally cleared
// by SdEnhMetaSkippedRecords.
thread_local UINT skipped = 0;

// Composes two transforms as row vectors, so a point goes through a and then through b. For
// example, a is a shift by (5,0) and b scales by 2: eM11 is 2 and eDx is 5*2 = 10, so x = 1
// becomes 2*1 + 10 = 12, which is (1+5)*2.
XFORM multiply(const XFORM& a, const XFORM& b) { // a first, then b
    return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,       a.eM11 * b.eM12 + a.eM12 * b.eM22,
                 a.eM21 * b.eM11 + a.eM22 * b.eM21,       a.eM21 * b.eM12 + a.eM22 * b.eM22,
                 a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

// The record's world-then-page transform onto the DC.
void apply(PlayState& s) {
    const Mapping& m = s.map;
    // MM_TEXT and any unknown mode keep scale 1, so the page part is only the shift of the window
    // origin onto the viewport origin.
    double sx = 1, sy = 1;
    // Device units per logical unit: millimetres per unit times the header's device pixels per
    // millimetre. y is negated because the metric modes run y upwards. A zero millimetre size
    // divides by 1. Example: MM_HIMETRIC with 1000 pixels over 200 mm gives sx = 0.01*1000/200 =
    // 0.05.
    auto metric = [&](double mmPerUnit) {
        sx = mmPerUnit * s.device.cx / (s.millimetres.cx ? s.millimetres.cx : 1);
        sy = -mmPerUnit * s.device.cy / (s.millimetres.cy ? s.millimetres.cy : 1);
    };
    switch (m.mapMode) {
    case MM_LOMETRIC:
        metric(0.1);
        break;
    case MM_HIMETRIC:
        metric(0.01);
        break;
    case MM_LOENGLISH:
        metric(0.254);
        break;
    case MM_HIENGLISH:
        metric(0.0254);
        break;
    case MM_TWIPS:
        // A twip is 1/1440 inch, so 25.4/1440 millimetres.
        metric(25.4 / 1440);
        break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // Viewport extent over window extent, with a zero window extent taken as 1. The record
        // cases never store a zero extent into the composed state.
        sx = double(m.vExt.cx) / (m.wExt.cx ? m.wExt.cx : 1);
        sy = double(m.vExt.cy) / (m.wExt.cy ? m.wExt.cy : 1);
        // Both axes take the smaller magnitude and keep their own sign. Example: sx = 2 and sy =
        // -0.5 give k = 0.5, so sx = 0.5 and sy = -0.5.
        if (m.mapMode == MM_ISOTROPIC) {
            double k = std::min(std::fabs(sx), std::fabs(sy));
            sx = sx < 0 ? -k : k;
            sy = sy < 0 ? -k : k;
        }
        break;
    default:
        break;
    }
    // Maps the window origin onto the viewport origin: x' = vOrg.x + (x - wOrg.x) * sx.
    XFORM page{FLOAT(sx),
               0,
               0,
               FLOAT(sy),
               FLOAT(m.vOrg.x - m.wOrg.x * sx),
               FLOAT(m.vOrg.y - m.wOrg.y * sy)};
    // World first, then page. The result replaces the DC's world transform outright. The DC's
    // window and viewport, which map the frame onto the rectangle, still apply after it.
    XFORM all = multiply(m.world, page);
    SetWorldTransform(s.dc, &all);
}

// Reads n points from p: 16-bit pairs 4 bytes apart when small, otherwise 32-bit pairs 8 bytes
// apart. The caller must make sure that many bytes exist.
std::vector<POINT> readPoints(const BYTE* p, std::size_t n, bool small) {
    std::vector<POINT> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (small)
            out[i] = POINT{getI16(p + 4 * i), getI16(p + 4 * i + 2)};
        else
            out[i] = POINT{getI32(p + 8 * i), getI32(p + 8 * i + 4)};
    }
    return out;
}

// The i-th 32-bit field after the 8-byte record header of type and size; for example, arg(r, 2)
// reads bytes 16 to 19.
LONG arg(const ENHMETARECORD* r, int i) {
    return getI32(reinterpret_cast<const BYTE*>(r) + 8 + 4 * i);
}

// The same field read as a float. memcpy avoids any alignment or aliasing requirement on the
// record bytes.
FLOAT argF(const ENHMETARECORD* r, int i) {
    FLOAT f;
    std::memcpy(&f, reinterpret_cast<const BYTE*>(r) + 8 + 4 * i, 4);
    return f;
}

// Walks the points together with their type bytes; types must hold pts.size() bytes. The close
// flag is masked off to pick the segment kind and then applied after that segment is drawn. An
// unknown type, or a Bezier with fewer than three points left, returns FALSE, and segments already
// drawn stay drawn.
BOOL playPolyDraw(HDC dc, const std::vector<POINT>& pts, const BYTE* types) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        BYTE t = types[i] & ~PT_CLOSEFIGURE;
        if (t == PT_MOVETO) {
            MoveToEx(dc, pts[i].x, pts[i].y, nullptr);
        } else if (t == PT_LINETO) {
            LineTo(dc, pts[i].x, pts[i].y);
        } else if (t == PT_BEZIERTO && i + 2 < pts.size()) {
            PolyBezierTo(dc, &pts[i], 3);
            // A Bezier uses three points, so the close flag is then read from the last of them.
            // Example: types MOVETO, BEZIERTO x3: i = 0 moves, i = 1 draws points 1 to 3, i
            // becomes 3, and the flag comes from types[3].
            i += 2;
        } else {
            return FALSE;
        }
        if (types[i] & PT_CLOSEFIGURE) CloseFigure(dc);
    }
    return TRUE;
}

// The page mapping of the DC (window/viewport, without the world transform): the metafile's
// device units onto the DC's device units while enumerating.
Matrix pageMapping(HDC dc) {
    auto d = findDc(dc);
    if (!d) return Matrix{};
    // The world transform is cleared only for the toDevice call and then put back. During an
    // enumeration the result is just the frame-onto-rectangle mapping.
    XFORM world = d->st.world;
    d->st.world = XFORM{1, 0, 0, 1, 0, 0};
    Matrix m = d->toDevice();
    d->st.world = world;
    return m;
}

// The region of the RGNDATA at `data` (cb bytes, metafile device units) in the DC's device
// units; painted regions are shifted back by the DC's origin, as the paint calls take them.
HRGN playRegion(HDC dc, const BYTE* data, DWORD cb, bool painted) {
    // 32 bytes is the RGNDATAHEADER. The check refuses a header size below 32 or beyond cb, any
    // type but rectangles, and a count whose 16-byte rectangles don't fit after the header. The
    // 64-bit product cannot wrap. Example: cb = 64 with a 32-byte header allows at most n = 2.
    if (cb < 32) return nullptr;
    DWORD headerSize = getU32(data), type = getU32(data + 4), n = getU32(data + 8);
    if (headerSize < 32 || headerSize > cb || type != RDH_RECTANGLES ||
        std::uint64_t(n) * 16 > cb - headerSize)
        return nullptr;
    Matrix m = pageMapping(dc);
    POINT o{0, 0};
    // o is where logical (0,0) lands on the device. If that is (100,50), a rectangle edge at
    // device x = 110 is stored as 10.
    if (painted)
        if (auto d = findDc(dc)) o = d->lpToDpPoint(0, 0);
    // A new RGNDATA: a 32-byte header, nRgnSize of n*16 bytes and zero bounds, followed by the
    // mapped rectangles.
    std::vector<BYTE> out(32 + std::size_t(n) * 16, 0);
    RGNDATAHEADER h{32, RDH_RECTANGLES, n, n * 16, RECT{0, 0, 0, 0}};
    std::memcpy(out.data(), &h, sizeof h);
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* r = data + headerSize + 16 * std::size_t(i);
        double x0, y0, x1, y1;
        // Both corners are mapped and then re-sorted by min and max, because the mapping can flip
        // an axis, as a negative viewport extent does.
        m.apply(getI32(r), getI32(r + 4), x0, y0);
        m.apply(getI32(r + 8), getI32(r + 12), x1, y1);
        auto at = [](double v, LONG origin) { return SdDeviceCoord(std::round(v) - origin); };
        RECT rc{at(std::min(x0, x1), o.x), at(std::min(y0, y1), o.y), at(std::max(x0, x1), o.x),
                at(std::max(y0, y1), o.y)};
        std::memcpy(out.data() + 32 + 16 * std::size_t(i), &rc, sizeof rc);
    }
    // The caller owns the returned region and deletes it after use. nullptr is returned for data
    // that fails the checks above.
    return ExtCreateRegion(nullptr, DWORD(out.size()), reinterpret_cast<const RGNDATA*>(out.data()));
}

} // namespace

namespace sdgdi {

// Once SdEnhMetaDibFits accepts the sizes (and start and scans for partial DIBs), copies the
// BITMAPINFO and bits into word vectors rounded up to 4 bytes. info gets 256 extra zero words and
// bits one extra word. Example: cbBmi = 41 gives 11 + 256 words.
bool recordDib(const BYTE* b, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits, UINT usage,
               RecordDib& out, UINT start, std::int64_t scans) {
    if (!SdEnhMetaDibFits(b + offBmi, cbBmi, cbBits, usage, start, scans)) return false;
    out.info.assign((std::size_t(cbBmi) + 3) / 4 + 256, 0);
    out.bits.assign((std::size_t(cbBits) + 3) / 4 + 1, 0);
    std::memcpy(out.info.data(), b + offBmi, cbBmi);
    if (cbBits) std::memcpy(out.bits.data(), b + offBits, cbBits);
    return true;
}

// A pattern brush from a record's DIB; monochrome ones as a device-dependent bitmap, so that
// they paint in the text and background colours.
HBRUSH patternBrush(HDC dc, const RecordDib& dib, UINT usage, bool mono) {
    const BITMAPINFOHEADER& h = dib.bmi()->bmiHeader;
    HBITMAP bmp = nullptr;
    if (mono && h.biBitCount == 1 && h.biCompression == BI_RGB) {
        // Height is taken as its absolute value and capped at 4096 rows; a width above 4096
        // returns no brush.
        int w = h.biWidth, rows = int(std::min<std::int64_t>(std::abs(std::int64_t(h.biHeight)), 4096));
        if (w > 4096) return nullptr;
        // in is the DIB's 4-byte-aligned row and outRow the bitmap's 2-byte-aligned row. For w =
        // 33 they are 8 and 6 bytes.
        std::size_t in = ((std::size_t(w) + 31) / 32) * 4, outRow = ((std::size_t(w) + 15) / 16) * 2;
        std::vector<BYTE> top(outRow * std::size_t(rows));
        const BYTE* src = reinterpret_cast<const BYTE*>(dib.bits.data());
        for (int y = 0; y < rows; ++y) {
            // A positive height means bottom-up rows, so these are reversed into top-down order.
            // With 8 rows, y = 0 reads row 7.
            int from = h.biHeight > 0 ? rows - 1 - y : y;
            std::memcpy(top.data() + outRow * std::size_t(y), src + in * std::size_t(from), outRow);
        }
        bmp = CreateBitmap(w, rows, 1, 1, top.data());
    } else {
        void* bits = nullptr;
        // Other DIBs become a DIB section built from the record's header and usage. The recorded
        // bits are copied up to the smaller of the section's stride times height and the stored
        // size.
        bmp = CreateDIBSection(dc, dib.bmi(), usage, &bits, nullptr, 0);
        if (!bmp || !bits) {
            if (bmp) DeleteObject(bmp);
            return nullptr;
        }
        DIBSECTION ds{};
        GetObjectA(bmp, sizeof ds, &ds);
        std::size_t n = std::size_t(ds.dsBm.bmWidthBytes) * std::size_t(std::abs(ds.dsBm.bmHeight));
        std::memcpy(bits, dib.bits.data(), std::min(n, dib.bits.size() * 4));
    }
    if (!bmp) return nullptr;
    // The bitmap handle is deleted right after the brush is made; a failed brush comes back as
    // null.
    HBRUSH brush = CreatePatternBrush(bmp);
    DeleteObject(bmp);
    return brush;
}

} // namespace sdgdi

// Returns the calling thread's count of skipped records, clearing it when reset is set.
UINT SdEnhMetaSkippedRecords(bool reset) {
    UINT n = skipped;
    if (reset) skipped = 0;
    return n;
}

// Plays one record onto dc. Mapping records change the enumeration's composed mapping when dc is
// being enumerated on this thread, and the DC directly otherwise. Object records fill and empty
// the handle table's slots.
BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* r, UINT handles) {
    if (!r || !findDc(dc)) return failWith(ERROR_INVALID_PARAMETER);
    const BYTE* b = reinterpret_cast<const BYTE*>(r);
    DWORD size = r->nSize;
    // The record must span exactly nSize bytes by enhRecordAt's measure and also pass
    // SdEnhMetaRecordFits; otherwise ERROR_INVALID_DATA.
    if (enhRecordAt(b, size, 0) != size || !SdEnhMetaRecordFits(b, size)) return failWith(ERROR_INVALID_DATA);
    PlayState* s = current && current->dc == dc ? current : nullptr;
    // Index 0 is refused because EnumEnhMetaFile keeps the metafile handle there; indices at or
    // beyond handles are refused too.
    auto slot = [&](DWORD ih) -> HGDIOBJ* {
        if (!table || ih == 0 || ih >= handles) return nullptr;
        return &table->objectHandle[ih];
    };
    // An index with ENHMETA_STOCK_OBJECT set names a stock object by its lower bits; any other
    // index reads the table slot.
    auto objectAt = [&](DWORD ih) -> HGDIOBJ {
        if (ih & ENHMETA_STOCK_OBJECT) return GetStockObject(int(ih & ~ENHMETA_STOCK_OBJECT));
        HGDIOBJ* h = slot(ih);
        return h ? *h : nullptr;
    };
    // Puts a new object into a slot and deletes the one it replaces. With a bad slot the new
    // object is deleted. A null object leaves the slot empty and fails with ERROR_INVALID_DATA.
    auto create = [&](DWORD ih, HGDIOBJ object) -> BOOL {
        HGDIOBJ* h = slot(ih);
        if (!h) {
            if (object) DeleteObject(object);
            return failWith(ERROR_INVALID_DATA);
        }
        if (*h) DeleteObject(*h);
        *h = object;
        return object ? TRUE : failWith(ERROR_INVALID_DATA);
    };
    // While enumerating, change edits the composed mapping and apply writes the whole transform
    // again. Otherwise the direct call's result is returned.
    auto mapping = [&](auto change, auto direct) {
        if (s) {
            change(s->map);
            apply(*s);
            return TRUE;
        }
        return BOOL(direct());
    };
    switch (r->iType) {
    // These records draw nothing and always succeed.
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
        return TRUE;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
        // Each 16-bit type lies 83 above its 32-bit form: EMR_POLYLINE16 (87) becomes EMR_POLYLINE
        // (4).
        bool small = r->iType >= EMR_POLYBEZIER16;
        DWORD kind = small ? r->iType - 83 : r->iType;
        // The point count follows the 8-byte header and the 16-byte bounds at byte 24, and the
        // points start at 28.
        auto pts = readPoints(b + 28, getU32(b + 24), small);
        if (pts.empty()) return TRUE;
        switch (kind) {
        case EMR_POLYBEZIER:
            return PolyBezier(dc, pts.data(), DWORD(pts.size()));
        case EMR_POLYGON:
            return Polygon(dc, pts.data(), int(pts.size()));
        case EMR_POLYLINE:
            return Polyline(dc, pts.data(), int(pts.size()));
        case EMR_POLYBEZIERTO:
            return PolyBezierTo(dc, pts.data(), DWORD(pts.size()));
        default:
            return PolylineTo(dc, pts.data(), DWORD(pts.size()));
        }
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        // The same test covers these: EMR_POLYPOLYLINE16 (90) and EMR_POLYPOLYGON16 (91) are both
        // at least EMR_POLYBEZIER16 (85), and minus 83 they give 7 and 8.
        bool small = r->iType >= EMR_POLYBEZIER16;
        DWORD polys = getU32(b + 24), total = getU32(b + 28);
        if (polys == 0) return TRUE;
        // Each count is held both as a DWORD for PolyPolyline and as an INT for PolyPolygon. The
        // points follow the count array.
        std::vector<DWORD> counts(polys);
        std::vector<INT> icounts(polys);
        for (DWORD i = 0; i < polys; ++i)
            icounts[i] = INT(counts[i] = getU32(b + 32 + 4 * i));
        auto pts = readPoints(b + 32 + 4 * std::size_t(polys), total, small);
        if ((small ? r->iType - 83 : r->iType) == EMR_POLYPOLYGON)
            return PolyPolygon(dc, pts.data(), icounts.data(), int(polys));
        return PolyPolyline(dc, pts.data(), counts.data(), polys);
    }
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16: {
        bool small = r->iType == EMR_POLYDRAW16;
        DWORD n = getU32(b + 24);
        auto pts = readPoints(b + 28, n, small);
        // The type bytes follow the n points, 4 or 8 bytes per point.
        return playPolyDraw(dc, pts, b + 28 + std::size_t(n) * (small ? 4 : 8));
    }
    case EMR_SETWINDOWEXTEX:
        return mapping(
            [&](Mapping& m) {
                // A zero extent is ignored in the composed mapping, while the direct path hands it
                // to the DC.
                if (arg(r, 0) && arg(r, 1)) m.wExt = SIZE{arg(r, 0), arg(r, 1)};
            },
            [&] { return SetWindowExtEx(dc, arg(r, 0), arg(r, 1), nullptr); });
    case EMR_SETWINDOWORGEX:
        return mapping(
            [&](Mapping& m) {
                m.wOrg = POINT{arg(r, 0), arg(r, 1)};
            },
            [&] { return SetWindowOrgEx(dc, arg(r, 0), arg(r, 1), nullptr); });
    case EMR_SETVIEWPORTEXTEX:
        return mapping(
            [&](Mapping& m) {
                if (arg(r, 0) && arg(r, 1)) m.vExt = SIZE{arg(r, 0), arg(r, 1)};
            },
            [&] { return SetViewportExtEx(dc, arg(r, 0), arg(r, 1), nullptr); });
    case EMR_SETVIEWPORTORGEX:
        return mapping(
            [&](Mapping& m) {
                m.vOrg = POINT{arg(r, 0), arg(r, 1)};
            },
            [&] { return SetViewportOrgEx(dc, arg(r, 0), arg(r, 1), nullptr); });
    case EMR_SETMAPMODE:
        // The mode is checked before either path, so a bad value changes neither the composed
        // state nor the DC.
        if (arg(r, 0) < MM_TEXT || arg(r, 0) > MM_ANISOTROPIC) return failWith(ERROR_INVALID_DATA);
        return mapping([&](Mapping& m) { m.mapMode = arg(r, 0); },
                       [&] { return SetMapMode(dc, arg(r, 0)) != 0; });
    case EMR_SETWORLDTRANSFORM: {
        XFORM x;
        // The XFORM is six floats, 24 bytes, after the record header.
        std::memcpy(&x, b + 8, 24);
        return mapping([&](Mapping& m) { m.world = x; }, [&] { return SetWorldTransform(dc, &x); });
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        XFORM x;
        std::memcpy(&x, b + 8, 24);
        // The mode follows the XFORM. In the composed path an unknown mode leaves the world
        // unchanged; the direct path hands it to the DC.
        DWORD mode = getU32(b + 32);
        return mapping(
            [&](Mapping& m) {
                if (mode == MWT_IDENTITY)
                    m.world = XFORM{1, 0, 0, 1, 0, 0};
                else if (mode == MWT_LEFTMULTIPLY)
                    m.world = multiply(x, m.world);
                else if (mode == MWT_RIGHTMULTIPLY)
                    m.world = multiply(m.world, x);
            },
            [&] { return ModifyWorldTransform(dc, &x, mode); });
    }
    // These records go straight to the DC, whose transform during an enumeration is the composed
    // one, so their coordinates are mapped like every other drawing record's.
    case EMR_SETBRUSHORGEX:
        return SetBrushOrgEx(dc, arg(r, 0), arg(r, 1), nullptr);
    case EMR_SETPIXELV:
        return SetPixelV(dc, arg(r, 0), arg(r, 1), COLORREF(arg(r, 2)));
    case EMR_SETBKMODE:
        return SetBkMode(dc, arg(r, 0)) != 0;
    case EMR_SETPOLYFILLMODE:
        return SetPolyFillMode(dc, arg(r, 0)) != 0;
    case EMR_SETROP2:
        return SetROP2(dc, arg(r, 0)) != 0;
    case EMR_SETSTRETCHBLTMODE:
        return SetStretchBltMode(dc, arg(r, 0)) != 0;
    case EMR_SETTEXTALIGN:
        // The previous alignment is not checked; this record always succeeds.
        SetTextAlign(dc, UINT(arg(r, 0)));
        return TRUE;
    case EMR_SETTEXTCOLOR:
        return SetTextColor(dc, COLORREF(arg(r, 0))) != CLR_INVALID;
    case EMR_SETBKCOLOR:
        return SetBkColor(dc, COLORREF(arg(r, 0))) != CLR_INVALID;
    case EMR_SETARCDIRECTION:
        return SetArcDirection(dc, arg(r, 0)) != 0;
    case EMR_MOVETOEX:
        return MoveToEx(dc, arg(r, 0), arg(r, 1), nullptr);
    case EMR_LINETO:
        return LineTo(dc, arg(r, 0), arg(r, 1));
    case EMR_EXCLUDECLIPRECT:
        return ExcludeClipRect(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3)) != ERROR;
    case EMR_INTERSECTCLIPRECT:
        return IntersectClipRect(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3)) != ERROR;
    case EMR_SAVEDC:
        // The mapping is pushed only after SaveDC succeeds, so saved keeps in step with the DC's
        // levels.
        if (!SaveDC(dc)) return FALSE;
        if (s) s->saved.push_back(s->map);
        return TRUE;
    case EMR_RESTOREDC: {
        LONG level = arg(r, 0);
        if (level >= 0) return failWith(ERROR_INVALID_DATA); // only relative levels are stored
        if (s) {
            // Never below the state the enumeration started from.
            if (std::size_t(-std::int64_t(level)) > s->saved.size()) return FALSE;
            // The DC is restored first. Then the mapping comes from the entry -level places from
            // the top, and those entries are dropped. Example: 3 saved, level -2: map = saved[1],
            // and 1 entry is left.
            if (!RestoreDC(dc, level)) return FALSE;
            s->map = s->saved[s->saved.size() - std::size_t(-std::int64_t(level))];
            s->saved.resize(s->saved.size() - std::size_t(-std::int64_t(level)));
            return TRUE;
        }
        return RestoreDC(dc, level);
    }
    case EMR_CREATEPEN: {
        HGDIOBJ* h = slot(getU32(b + 8));
        if (!h) return failWith(ERROR_INVALID_DATA);
        if (*h) DeleteObject(*h);
        *h = CreatePen(int(getU32(b + 12)), getI32(b + 16), getU32(b + 24));
        return *h != nullptr;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        HGDIOBJ* h = slot(getU32(b + 8));
        if (!h) return failWith(ERROR_INVALID_DATA);
        if (*h) DeleteObject(*h);
        // Style, colour and hatch are read from bytes 12, 16 and 20.
        LOGBRUSH lb{getU32(b + 12), getU32(b + 16), std::uintptr_t(getU32(b + 20))};
        if (lb.lbStyle == BS_PATTERN) lb.lbStyle = BS_SOLID; // no pattern bitmap in this record
        *h = CreateBrushIndirect(&lb);
        return *h != nullptr;
    }
    case EMR_SELECTOBJECT: {
        DWORD ih = getU32(b + 8);
        HGDIOBJ o = nullptr;
        if (ih & ENHMETA_STOCK_OBJECT)
            o = GetStockObject(int(ih & ~ENHMETA_STOCK_OBJECT));
        else if (HGDIOBJ* h = slot(ih))
            o = *h;
        if (!o) return failWith(ERROR_INVALID_DATA);
        return SelectObject(dc, o) != nullptr;
    }
    case EMR_DELETEOBJECT: {
        HGDIOBJ* h = slot(getU32(b + 8));
        // An empty or out-of-range slot fails. The slot is cleared, so the final cleanup in
        // EnumEnhMetaFile doesn't delete it again.
        if (!h || !*h) return failWith(ERROR_INVALID_DATA);
        DeleteObject(*h);
        *h = nullptr;
        return TRUE;
    }
    case EMR_ANGLEARC:
        // Centre from the first two fields, an unsigned radius at 16, and start and sweep angles
        // as floats.
        return AngleArc(dc, arg(r, 0), arg(r, 1), getU32(b + 16), argF(r, 3), argF(r, 4));
    case EMR_ELLIPSE:
        return Ellipse(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3));
    case EMR_RECTANGLE:
        return Rectangle(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3));
    case EMR_ROUNDRECT:
        return RoundRect(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3), arg(r, 4), arg(r, 5));
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        // All four share one signature: the bounding box and then the start and end points.
        auto f = r->iType == EMR_ARC     ? Arc
                 : r->iType == EMR_ARCTO ? ArcTo
                 : r->iType == EMR_CHORD ? Chord
                                         : Pie;
        return f(dc, arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3), arg(r, 4), arg(r, 5), arg(r, 6),
                 arg(r, 7));
    }
    case EMR_BEGINPATH:
        return BeginPath(dc);
    case EMR_ENDPATH:
        return EndPath(dc);
    case EMR_CLOSEFIGURE:
        return CloseFigure(dc);
    case EMR_ABORTPATH:
        return AbortPath(dc);
    case EMR_FILLPATH:
        return FillPath(dc);
    case EMR_STROKEANDFILLPATH:
        return StrokeAndFillPath(dc);
    case EMR_STROKEPATH:
        return StrokePath(dc);
    case EMR_SELECTCLIPPATH:
        return SelectClipPath(dc, arg(r, 0));
    case EMR_STRETCHDIBITS: {
        DWORD offBmi = getU32(b + 48), cbBmi = getU32(b + 52), offBits = getU32(b + 56),
              cbBits = getU32(b + 60);
        // Without bitmap info nothing is drawn and the record succeeds.
        if (!cbBmi) return TRUE;
        RecordDib dib;
        if (!recordDib(b, offBmi, cbBmi, offBits, cbBits, getU32(b + 64), dib))
            return failWith(ERROR_INVALID_DATA);
        // Destination origin from byte 24, destination size from byte 72 and source rectangle from
        // byte 32; usage at 64 and raster operation at 68.
        return StretchDIBits(dc, arg(r, 4), arg(r, 5), arg(r, 16), arg(r, 17), arg(r, 6), arg(r, 7),
                             arg(r, 8), arg(r, 9), dib.bits.data(), dib.bmi(), getU32(b + 64),
                             getU32(b + 68)) != 0;
    }
    case EMR_SETDIBITSTODEVICE: {
        // The record holds `scans` rows from `start` on.
        UINT start = getU32(b + 68), scans = getU32(b + 72);
        RecordDib dib;
        // start and scans go to recordDib too, so the fit check covers only the rows the record
        // holds.
        if (!recordDib(b, getU32(b + 48), getU32(b + 52), getU32(b + 56), getU32(b + 60), getU32(b + 64),
                       dib, start, scans))
            return failWith(ERROR_INVALID_DATA);
        // Destination origin at 24, size at 40, source origin at 32.
        return SetDIBitsToDevice(dc, getI32(b + 24), getI32(b + 28), getU32(b + 40), getU32(b + 44),
                                 getI32(b + 32), getI32(b + 36), start, scans, dib.bits.data(),
                                 dib.bmi(), getU32(b + 64)) != 0;
    }
    case EMR_FLATTENPATH:
        return FlattenPath(dc);
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        LONG x = getI32(b + 24), y = getI32(b + 28), cx = getI32(b + 32), cy = getI32(b + 36);
        DWORD rop = getU32(b + 40);
        DWORD offBmi = getU32(b + 84), cbBmi = getU32(b + 88), offBits = getU32(b + 92),
              cbBits = getU32(b + 96);
        // Without a bitmap only the raster operation is applied, with the selected brush.
        if (!cbBmi) return PatBlt(dc, x, y, cx, cy, rop);
        RecordDib dib;
        if (!recordDib(b, offBmi, cbBmi, offBits, cbBits, getU32(b + 80), dib))
            return failWith(ERROR_INVALID_DATA);
        // The source rectangle through the source transform gives DIB pixels (top-down rows).
        XFORM xf;
        std::memcpy(&xf, b + 52, 24);
        // EMR_BITBLT has no source size of its own, so it uses the destination size.
        LONG cxs = r->iType == EMR_STRETCHBLT ? getI32(b + 100) : cx;
        LONG cys = r->iType == EMR_STRETCHBLT ? getI32(b + 104) : cy;
        // The source origin at 44 goes through the whole source transform, and the size only
        // through its diagonal. Example: scale 2, origin (3,4), cx 10 gives xs = 6 and ws = 20.
        double sx = double(getI32(b + 44)) * xf.eM11 + double(getI32(b + 48)) * xf.eM21 + xf.eDx;
        double sy = double(getI32(b + 44)) * xf.eM12 + double(getI32(b + 48)) * xf.eM22 + xf.eDy;
        auto toInt = [](double v) { return SdDeviceCoord(std::round(v)); };
        int xs = toInt(sx), ys = toInt(sy), ws = toInt(cxs * double(xf.eM11)),
            hs = toInt(cys * double(xf.eM22));
        LONG height = dib.bmi()->bmiHeader.biHeight;
        // StretchDIBits counts rows of a bottom-up DIB from the bottom.
        if (height > 0) ys = SdDeviceCoord(std::int64_t(height) - ys - hs);
        return StretchDIBits(dc, x, y, cx, cy, xs, ys, ws, hs, dib.bits.data(), dib.bmi(),
                             getU32(b + 80), rop) != 0;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        bool withBrush = r->iType == EMR_FILLRGN || r->iType == EMR_FRAMERGN;
        // The region size is at 24. FRAMERGN holds a brush at 28 and a frame size at 32 and 36, so
        // its region starts at 40. FILLRGN has only the brush, so its region starts at 32. The
        // other two start at 28.
        DWORD at = r->iType == EMR_FRAMERGN ? 40 : withBrush ? 32 : 28;
        HGDIOBJ brush = withBrush ? objectAt(getU32(b + 28)) : nullptr;
        // The brush index must resolve to a brush object, whether a stock object or a table slot.
        if (withBrush && GetObjectType(brush) != OBJ_BRUSH) return failWith(ERROR_INVALID_DATA);
        HRGN rgn = playRegion(dc, b + at, getU32(b + 24), true);
        if (!rgn) return failWith(ERROR_INVALID_DATA);
        BOOL ok;
        switch (r->iType) {
        case EMR_FILLRGN:
            ok = FillRgn(dc, rgn, static_cast<HBRUSH>(brush));
            break;
        case EMR_FRAMERGN:
            ok = FrameRgn(dc, rgn, static_cast<HBRUSH>(brush), getI32(b + 32), getI32(b + 36));
            break;
        case EMR_INVERTRGN:
            ok = InvertRgn(dc, rgn);
            break;
        default:
            ok = PaintRgn(dc, rgn);
            break;
        }
        // The temporary region is deleted whether or not the paint call succeeded.
        DeleteObject(rgn);
        return ok;
    }
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = getU32(b + 8);
        int mode = getI32(b + 12);
        // No region data selects a null region with the given mode.
        if (cb == 0) return ExtSelectClipRgn(dc, nullptr, mode) != ERROR;
        // Clip regions are not shifted by the DC's origin.
        HRGN rgn = playRegion(dc, b + 16, cb, false);
        if (!rgn) return failWith(ERROR_INVALID_DATA);
        int result = ExtSelectClipRgn(dc, rgn, mode);
        DeleteObject(rgn);
        return result != ERROR;
    }
    case EMR_OFFSETCLIPRGN:
        return OffsetClipRgn(dc, arg(r, 0), arg(r, 1)) != ERROR;
    case EMR_CREATEPALETTE: {
        WORD n = getU16(b + 14);
        // The LOGPALETTE version word is at 12 and the entry count at 14. A wrong version or no
        // entries leaves the slot null and fails through create.
        if (getU16(b + 12) != 0x300 || n == 0) return create(getU32(b + 8), nullptr);
        std::vector<BYTE> lp(4 + 4 * std::size_t(n));
        // Copies the version, count and n four-byte entries into a buffer that CreatePalette can
        // read as a LOGPALETTE.
        std::memcpy(lp.data(), b + 12, lp.size());
        return create(getU32(b + 8), CreatePalette(reinterpret_cast<const LOGPALETTE*>(lp.data())));
    }
    case EMR_SELECTPALETTE: {
        HGDIOBJ p = objectAt(getU32(b + 8));
        if (GetObjectType(p) != OBJ_PAL) return failWith(ERROR_INVALID_DATA);
        return SelectPalette(dc, static_cast<HPALETTE>(p), FALSE) != nullptr;
    }
    case EMR_REALIZEPALETTE:
        return RealizePalette(dc) != GDI_ERROR;
    case EMR_EXTCREATEFONTINDIRECTW: {
        // The font's wide LOGFONT is copied into a LOGFONTA. lf starts zeroed, so the face name
        // stays terminated.
        LOGFONTA lf{};
        lf.lfHeight = getI32(b + 12);
        lf.lfWidth = getI32(b + 16);
        lf.lfEscapement = getI32(b + 20);
        lf.lfOrientation = getI32(b + 24);
        lf.lfWeight = getI32(b + 28);
        // The eight one-byte fields from lfItalic through lfPitchAndFamily are copied as one
        // block.
        std::memcpy(&lf.lfItalic, b + 32, 8);
        WCHAR face[LF_FACESIZE]{};
        int chars = 0;
        // At most 31 UTF-16 units are read, stopping at a NUL, and converted in the ANSI code page
        // into at most 31 bytes.
        while (chars < LF_FACESIZE - 1 && (face[chars] = WCHAR(getU16(b + 40 + 2 * chars))) != 0)
            ++chars;
        if (chars)
            WideCharToMultiByte(CP_ACP, 0, face, chars, lf.lfFaceName, LF_FACESIZE - 1, nullptr,
                                nullptr);
        return create(getU32(b + 8), CreateFontIndirectA(&lf));
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        RecordDib dib;
        // Index at 8, usage at 12, bitmap info at 16 and 20, bits at 24 and 28. DIB data that
        // doesn't fit leaves the slot null and fails.
        if (!recordDib(b, getU32(b + 16), getU32(b + 20), getU32(b + 24), getU32(b + 28), getU32(b + 12), dib))
            return create(getU32(b + 8), nullptr);
        return create(getU32(b + 8), patternBrush(dc, dib, getU32(b + 12),
                                                  r->iType == EMR_CREATEMONOBRUSH));
    }
    case EMR_EXTCREATEPEN: {
        DWORD style = getU32(b + 28), width = getU32(b + 32);
        LOGBRUSH lb{getU32(b + 36), getU32(b + 40), std::uintptr_t(getU32(b + 44))};
        // Any brush style other than null or hatched, pattern ones included, becomes solid.
        if (lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
        HPEN pen = ExtCreatePen(style, width, &lb, 0, nullptr);
        // Cosmetic pens wider than a pixel are kept as plain pens.
        if (!pen) pen = CreatePen(int(style & PS_STYLE_MASK), int(std::min<DWORD>(width, 0x7FFFFFFF)), lb.lbColor);
        return create(getU32(b + 8), pen);
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        // Character count at 44, string offset at 48, options at 52, rectangle at 56 to 68 and
        // spacing offset at 72; the reference point is at 36 and 40.
        DWORD n = getU32(b + 44), offString = getU32(b + 48), options = getU32(b + 52),
              offDx = getU32(b + 72);
        RECT rc{getI32(b + 56), getI32(b + 60), getI32(b + 64), getI32(b + 68)};
        std::string text;
        if (r->iType == EMR_EXTTEXTOUTA) {
            text.assign(reinterpret_cast<const char*>(b + offString), n);
        } else {
            std::vector<WCHAR> w(n);
            for (DWORD i = 0; i < n; ++i)
                w[i] = WCHAR(getU16(b + offString + 2 * i));
            // The wide text is measured and then converted in the ANSI code page. A failed
            // conversion leaves the text empty.
            int len =
                n ? WideCharToMultiByte(CP_ACP, 0, w.data(), int(n), nullptr, 0, nullptr, nullptr)
                  : 0;
            text.assign(std::size_t(std::max(len, 0)), '\0');
            if (len > 0)
                WideCharToMultiByte(CP_ACP, 0, w.data(), int(n), text.data(), len, nullptr,
                                    nullptr);
        }
        std::vector<INT> dx;
        if (offDx) {
            for (DWORD i = 0; i < n; ++i)
                dx.push_back(getI32(b + offDx + 4 * i));
            // Padded with zero advances to the text's byte length, since conversion can give more
            // bytes than characters. Example: n = 3 and 5 bytes add two zeros.
            dx.resize(std::max<std::size_t>(dx.size(), text.size()), 0);
        }
        // Plain text (no options, rectangle or spacing) is what TextOut records.
        if (options == 0 && dx.empty() && rc.right < rc.left)
            return TextOutA(dc, getI32(b + 36), getI32(b + 40), text.data(), int(text.size()));
        return ExtTextOutA(dc, getI32(b + 36), getI32(b + 40), options, &rc, text.data(),
                           UINT(text.size()), dx.empty() ? nullptr : dx.data());
    }
    default:
        // Unknown types are counted and treated as success, so playback goes on.
        ++skipped;
        return TRUE;
    }
}

BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPVOID data, const RECT* rect) {
    auto m = findMeta(emf, OBJ_ENHMETAFILE);
    if (!m) return FALSE;
    if (!proc) return failWith(ERROR_INVALID_PARAMETER);
    // dc may be null: the records are then only enumerated, with no mapping state.
    if (dc && !findDc(dc)) return failWith(ERROR_INVALID_HANDLE);
    if (dc && !rect) return failWith(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> bytes = m->bytes; // the handle may be deleted by the callback
    const BYTE* p = bytes.data();
    const ENHMETAHEADER* hp = reinterpret_cast<const ENHMETAHEADER*>(p);
    ENHMETAHEADER h{};
    // Copies the header only up to its own nSize at byte 4, so a shorter header leaves the
    // remaining fields zero.
    std::memcpy(&h, hp, std::min<std::size_t>(getU32(p + 4), sizeof h));
    // At least one slot. Slot 0 holds the metafile handle, as the callback sees it.
    UINT handles = std::max<UINT>(h.nHandles, 1);
    std::vector<HGDIOBJ> table(handles, nullptr);
    table[0] = emf;
    auto* ht = reinterpret_cast<HANDLETABLE*>(table.data());

    PlayState state;
    // The outer state is kept so that a nested enumeration on this thread gives it back on return.
    PlayState* outer = current;
    int saveLevel = 0;
    if (dc) {
        state.dc = dc;
        state.device = h.szlDevice;
        state.millimetres = h.szlMillimeters;
        // One saved level covers both the setup below and whatever the records change, so the
        // final RestoreDC undoes them all.
        saveLevel = SaveDC(dc);
        // The rectangle is in the DC's logical units: its corners on the device, so that the
        // DC's own mapping (a band's viewport origin, a scrolled window, a zoom) still holds.
        POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
        LPtoDP(dc, corners, 2);
        // The frame, in the metafile's device units, onto the rectangle.
        auto px = [](LONG v, LONG mm, LONG dev) {
            // Frame values are in 0.01 mm. Example: 2000 (20 mm) with 1000 pixels over 200 mm
            // gives 2000*1000/20000 = 100.
            return SdDeviceCoord(std::round(double(v) * dev / (100.0 * (mm ? mm : 1))));
        };
        // Extents are differences of two coordinates: 0 becomes 1.
        auto extent = [](LONG from, LONG to) {
            LONG e = SdDeviceCoord(std::int64_t(to) - from);
            return e ? e : 1;
        };
        LONG fl = px(h.rclFrame.left, h.szlMillimeters.cx, h.szlDevice.cx);
        LONG ft = px(h.rclFrame.top, h.szlMillimeters.cy, h.szlDevice.cy);
        LONG fr = px(h.rclFrame.right, h.szlMillimeters.cx, h.szlDevice.cx);
        LONG fb = px(h.rclFrame.bottom, h.szlMillimeters.cy, h.szlDevice.cy);
        // Advanced mode lets apply set world transforms, and the world starts at identity until a
        // record sets one.
        SetGraphicsMode(dc, GM_ADVANCED);
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, fl, ft, nullptr);
        SetWindowExtEx(dc, extent(fl, fr), extent(ft, fb), nullptr);
        SetViewportOrgEx(dc, corners[0].x, corners[0].y, nullptr);
        SetViewportExtEx(dc, extent(corners[0].x, corners[1].x), extent(corners[0].y, corners[1].y),
                         nullptr);
        // current is set only once the DC is prepared, so mapping records compose against this
        // state.
        current = &state;
    }
    BOOL ok = TRUE;
    std::size_t at = 0;
    // At least the 8-byte type and size must remain. enhRecordAt gives the record's size, or 0 for
    // a bad record, which ends the loop with ERROR_INVALID_DATA.
    while (at + 8 <= bytes.size()) {
        DWORD size = enhRecordAt(p, bytes.size(), at);
        if (!size) {
            ok = failWith(ERROR_INVALID_DATA);
            break;
        }
        const auto* rec = reinterpret_cast<const ENHMETARECORD*>(p + at);
        // Every record, header and EOF included, reaches the callback; a zero return stops the
        // enumeration with FALSE.
        if (!proc(dc, ht, rec, int(handles), reinterpret_cast<LPARAM>(data))) {
            ok = FALSE;
            break;
        }
        // The loop stops after EOF even when bytes remain.
        if (rec->iType == EMR_EOF) break;
        at += size;
    }
    if (dc) {
        // current is restored before the DC, so later records on this thread no longer see this
        // state.
        current = outer;
        RestoreDC(dc, saveLevel);
    }
    // Objects still in slots 1 and up are deleted; slot 0, the metafile handle, is not.
    for (UINT i = 1; i < handles; ++i)
        if (table[i]) DeleteObject(table[i]);
    return ok;
}

namespace {

// A failing record does not stop playback: this callback always returns 1.
int CALLBACK_play(HDC dc, HANDLETABLE* table, const ENHMETARECORD* rec, int handles, LPARAM) {
    PlayEnhMetaFileRecord(dc, table, rec, UINT(handles));
    return 1;
}

} // namespace

// Playing needs both a rectangle and a known DC, unlike enumeration, which also allows no DC.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE emf, const RECT* rect) {
    if (!rect) return failWith(ERROR_INVALID_PARAMETER);
    if (!findDc(dc)) return failWith(ERROR_INVALID_HANDLE);
    return EnumEnhMetaFile(dc, emf, CALLBACK_play, nullptr, rect);
}
