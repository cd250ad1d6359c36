// Regions (banded rectangle sets in device pixels, pixman_region32 doing the set algebra,
// fed by our scan converter) and clipping.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "GdiPath.h"
#include "GdiSettings.h"
#include "MetaRecorder.h"
#include "Paint.h"
#include "win32/GdiTesting.h"

using namespace sdgdi;

namespace {

// pixman keeps 32-bit boxes; a region is limited to this range so that every box fits.
constexpr std::int64_t kRegionLimit = std::int64_t(1) << 30;
// Polygons are scan-converted row by row: within ±2^20 pixels (far beyond any page or view),
// so that far-off points cost bounded time and memory.
constexpr std::int64_t kScanLimit = std::int64_t(1) << 20;

// Rows covered by the regions made from polygons (a test hook).
std::atomic<long long> regionRows{0};

// Saturates to ±2^30, so the difference of any two clamped values is at most 2^31 and fits
// pixman's unsigned width and height.
std::int32_t clampCoord(std::int64_t v) {
    return std::int32_t(std::clamp(v, -kRegionLimit, kRegionLimit));
}

// Maps pixman's box count to the region kind that callers return: 0 boxes gives NULLREGION, 1
// gives SIMPLEREGION and 2 or more give COMPLEXREGION. The const_cast is there only because the
// count function takes a non-const pointer.
int complexity(const pixman_region32_t* r) {
    int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(r));
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Creates an empty region object, hands it back through out for the caller to fill, and returns
// the handle registered for that same object, so later writes to out->region are seen through the
// handle.
HRGN newRegion(std::shared_ptr<RegionObject>& out) {
    out = std::make_shared<RegionObject>();
    return static_cast<HRGN>(registerObject(out));
}

// Replaces r with the rectangle spanned by two corners given in either order; for example, (10, 5,
// 2, 8) becomes x 2..10, y 5..8. After clamping, a zero width or height gives an empty region
// rather than a degenerate box. r must already be initialized, because it is finalized first.
void setRect(pixman_region32_t* r, std::int64_t l, std::int64_t t, std::int64_t rt,
             std::int64_t b) {
    if (l > rt) std::swap(l, rt);
    if (t > b) std::swap(t, b);
    std::int32_t x0 = clampCoord(l), y0 = clampCoord(t), x1 = clampCoord(rt), y1 = clampCoord(b);
    pixman_region32_fini(r);
    if (x1 > x0 && y1 > y0)
        // A rectangle across the whole region range is 2^31 wide: more than an int holds.
        pixman_region32_init_rect(r, x0, y0, unsigned(std::int64_t(x1) - x0),
                                  unsigned(std::int64_t(y1) - y0));
    else
        pixman_region32_init(r);
}

} // namespace

// Builds out from the spans that fillPolygons reports for fixed-point polygons, using even-odd or
// winding fill. It returns false only when pixman rejects the boxes, and then leaves out empty.
// The merging below relies on spans arriving grouped by row and ordered by x within each row.
bool sdgdi::regionFromPolygons(const std::vector<FixPolygon>& polygons, bool winding,
                               pixman_region32_t* out) {
    // Spans row by row; consecutive rows with equal spans merge into one band.
    std::vector<pixman_box32_t> boxes;
    // band holds the spans of the band being grown, which covers bandY0..bandY1; row collects the
    // spans of the current row, which covers rowY0..rowY1.
    std::vector<pixman_box32_t> band, row;
    std::int64_t bandY0 = 0, bandY1 = 0, rowY0 = 0, rowY1 = 0;
    bool haveRow = false;
    // Writes the band's spans into boxes with the band's full height, so boxes stay in banded
    // y-then-x order.
    auto emitBand = [&]() {
        for (pixman_box32_t b : band) {
            b.y1 = std::int32_t(bandY0);
            b.y2 = std::int32_t(bandY1);
            boxes.push_back(b);
        }
        band.clear();
    };
    // Closes the current row. If the row starts where the band ends and has exactly the band's x
    // ranges, the band simply grows down. For example, rows 3..4 and 4..5 that each hold the span
    // 0..10 become one box 0..10 × 3..5. Otherwise the band is emitted and the row starts a new
    // band.
    auto endRow = [&]() {
        if (!haveRow) return;
        bool same = !band.empty() && bandY1 == rowY0 && band.size() == row.size() &&
                    std::equal(band.begin(), band.end(), row.begin(),
                               [](const pixman_box32_t& a, const pixman_box32_t& b) {
                                   return a.x1 == b.x1 && a.x2 == b.x2;
                               });
        if (same) {
            bandY1 = rowY1;
        } else {
            emitBand();
            band = row;
            bandY0 = rowY0;
            bandY1 = rowY1;
        }
        row.clear();
        haveRow = false;
    };
    // Parts of the polygons outside this box produce no spans.
    PixelBox bounds{-kScanLimit, -kScanLimit, kScanLimit, kScanLimit};
    fillPolygons(polygons, winding, bounds,
                 [&](std::int64_t y0, std::int64_t y1, std::int64_t x0, std::int64_t x1) {
                     // A span with a different y range belongs to the next row, so the pending row
                     // is closed first.
                     if (haveRow && (y0 != rowY0 || y1 != rowY1)) endRow();
                     if (!haveRow) {
                         rowY0 = y0;
                         rowY1 = y1;
                         haveRow = true;
                         // Each row is counted once, by its height.
                         regionRows += y1 - y0;
                     }
                     // Touching spans of one row join.
                     if (!row.empty() && row.back().x2 >= x0) {
                         // Joins overlapping or abutting spans: the span 5..9 after 2..6 extends
                         // the last box to 2..9. The max stops a span that lies inside the
                         // previous one from shrinking it.
                         row.back().x2 = std::max<std::int32_t>(row.back().x2, std::int32_t(x1));
                         return;
                     }
                     row.push_back(pixman_box32_t{std::int32_t(x0), 0, std::int32_t(x1), 0});
                 });
    // The last row and the last band are still pending after the scan, and they must be flushed in
    // this order.
    endRow();
    emitBand();
    pixman_region32_fini(out);
    // On failure, out is reset to a valid empty region before reporting.
    if (!pixman_region32_init_rects(out, boxes.data(), int(boxes.size()))) {
        pixman_region32_init(out);
        return false;
    }
    return true;
}

// Test hook: the rows covered by polygon regions since the last reset.
long long SdGdiRegionRows() {
    return regionRows;
}

void SdGdiResetRegionRows() {
    regionRows = 0;
}

// The corners are passed to setRect, so a rectangle with swapped corners is normalized rather than
// rejected.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (injectedFailure("CreateRectRgn")) return nullptr;
    std::shared_ptr<RegionObject> r;
    HRGN h = newRegion(r);
    setRect(&r->region, left, top, right, bottom);
    return h;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

namespace {

// The fill mode is checked before the injected-failure hook. A scan or pixman failure is reported
// as ERROR_NOT_ENOUGH_MEMORY, and no handle is registered in that case.
HRGN polygonRegion(const std::vector<FixPolygon>& polys, int mode, const char* name) {
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (injectedFailure(name)) return nullptr;
    auto r = std::make_shared<RegionObject>();
    if (!regionFromPolygons(polys, mode == WINDING, &r->region)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HRGN>(registerObject(r));
}

// Widening to 64 bits before multiplying by kFix keeps the product from overflowing int. Callers
// guarantee n >= 2.
FixPolygon fixPolygon(const POINT* p, int n) {
    FixPolygon f;
    f.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        f.push_back(FixPoint{std::int64_t(p[i].x) * kFix, std::int64_t(p[i].y) * kFix});
    return f;
}

} // namespace

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
    // Fewer than two points cannot outline an area, so the call is rejected.
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return polygonRegion({fixPolygon(points, count)}, mode, "CreatePolygonRgn");
}

// counts gives each polygon's point count, and the points are read one after another, so polygon i
// starts after the sum of the counts before it. Any count below 2 fails the whole call.
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode) {
    if (!points || !counts || polygons < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<FixPolygon> polys;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        polys.push_back(fixPolygon(p, counts[i]));
        p += counts[i];
    }
    return polygonRegion(polys, mode, "CreatePolyPolygonRgn");
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The centre and radii are computed in double, so left + right cannot overflow int. For
    // example, box 0,0,10,6 gives centre (5,3) and radii (5,3), both then scaled by kFix.
    double cx = (double(left) + right) / 2 * kFix, cy = (double(top) + bottom) / 2 * kFix;
    double rx = (double(right) - left) / 2 * kFix, ry = (double(bottom) - top) / 2 * kFix;
    return polygonRegion({ellipsePolygon(cx, cy, rx, ry)}, ALTERNATE, "CreateEllipticRgn");
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Each corner's semi-axes are half the requested ellipse size, capped at half the box: a width
    // of 40 on a 30-wide box gives ew = 15. std::abs makes negative sizes act as positive.
    double ew = std::min<double>(std::abs(width), double(right) - left) / 2;
    double eh = std::min<double>(std::abs(height), double(bottom) - top) / 2;
    FixPolygon p;
    // Appends 17 points along a quarter ellipse around (cx, cy), from angle a0 to a0 + π/2. y is
    // subtracted because device y grows downward.
    auto quarter = [&](double cx, double cy, double a0) {
        for (int i = 0; i <= 16; ++i) {
            double t = a0 + M_PI / 2 * i / 16;
            p.push_back(FixPoint{std::int64_t(std::lround((cx + ew * std::cos(t)) * kFix)),
                                 std::int64_t(std::lround((cy - eh * std::sin(t)) * kFix))});
        }
    };
    // The corners run top-right, top-left, bottom-left, bottom-right, so each quarter's last point
    // is level with the next quarter's first point, and the four quarters form one closed outline.
    quarter(right - ew, top + eh, 0);
    quarter(left + ew, top + eh, M_PI / 2);
    quarter(left + ew, bottom - eh, M_PI);
    quarter(right - ew, bottom - eh, 3 * M_PI / 2);
    return polygonRegion({p}, ALTERNATE, "CreateRoundRectRgn");
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
    // The header must be at least RGNDATAHEADER in size and of type RDH_RECTANGLES, and nCount
    // rectangles must fit in the bytes after dwSize.
    if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
        data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
        data->rdh.nCount > (size - data->rdh.dwSize) / sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (injectedFailure("ExtCreateRegion")) return nullptr;
    auto r = std::make_shared<RegionObject>();
    // The rectangles start dwSize bytes in, which may be past the end of the header struct. They
    // are read with memcpy, so the buffer needs no RECT alignment.
    const char* rects = reinterpret_cast<const char*>(data) + data->rdh.dwSize;
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT rc;
        std::memcpy(&rc, rects + i * sizeof(RECT), sizeof rc);
        if (xform) {
            // Only scale and translation keep rectangles rectangles.
            double x0 = rc.left * xform->eM11 + xform->eDx, y0 = rc.top * xform->eM22 + xform->eDy;
            double x1 = rc.right * xform->eM11 + xform->eDx,
                   y1 = rc.bottom * xform->eM22 + xform->eDy;
            // Rounds to the nearest pixel. A negative scale swaps the corners, and setRect puts
            // them back in order. For example, (0,0,10,10) with eM11 = 2 and eDx = 5 becomes x
            // 5..25.
            auto at = [](double v) { return SdDeviceCoord(std::round(v)); };
            rc = RECT{at(x0), at(y0), at(x1), at(y1)};
        }
        pixman_region32_t one;
        pixman_region32_init(&one);
        // Each rectangle is normalized and clamped on its own and then unioned in, so the input
        // rectangles may overlap and come in any order.
        setRect(&one, rc.left, rc.top, rc.right, rc.bottom);
        pixman_region32_union(&r->region, &r->region, &one);
        pixman_region32_fini(&one);
    }
    return static_cast<HRGN>(registerObject(r));
}

// Returns the new kind of dest, or ERROR. b is looked up only for modes other than RGN_COPY, so b
// may be null when copying. The result is built in a temporary, so dest may be the same handle as
// a or b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto d = findAs<RegionObject>(dest, OBJ_REGION);
    auto ra = findAs<RegionObject>(a, OBJ_REGION);
    if (!d || !ra) return ERROR;
    std::shared_ptr<RegionObject> rb;
    if (mode != RGN_COPY && !(rb = findAs<RegionObject>(b, OBJ_REGION))) return ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (injectedFailure("CombineRgn")) return ERROR;
    pixman_region32_t result;
    pixman_region32_init(&result);
    bool ok = true;
    switch (mode) {
    case RGN_AND:
        ok = pixman_region32_intersect(&result, &ra->region, &rb->region);
        break;
    case RGN_OR:
        ok = pixman_region32_union(&result, &ra->region, &rb->region);
        break;
    case RGN_DIFF:
        ok = pixman_region32_subtract(&result, &ra->region, &rb->region);
        break;
    case RGN_COPY:
        ok = pixman_region32_copy(&result, &ra->region);
        break;
    // XOR is computed as the union minus the intersection. Evaluation stops at the first failing
    // step, and both temporaries are finalized either way.
    case RGN_XOR: {
        pixman_region32_t u, i;
        pixman_region32_init(&u);
        pixman_region32_init(&i);
        ok = pixman_region32_union(&u, &ra->region, &rb->region) &&
             pixman_region32_intersect(&i, &ra->region, &rb->region) &&
             pixman_region32_subtract(&result, &u, &i);
        pixman_region32_fini(&u);
        pixman_region32_fini(&i);
        break;
    }
    }
    // On failure, dest keeps its old contents.
    if (!ok) {
        pixman_region32_fini(&result);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR;
    }
    // Frees dest's old boxes before the struct copy moves result's storage into it; result is
    // therefore not finalized afterwards.
    pixman_region32_fini(&d->region);
    d->region = result; // the destination takes over the result's storage
    return complexity(&d->region);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return FALSE;
    setRect(&r->region, left, top, right, bottom);
    return TRUE;
}

// Rejects a shift that would move a non-empty region's extents past ±kRegionLimit, and leaves the
// region unchanged. For example, x2 = 2^30 − 10 with dx = 20 fails. An empty region can be moved
// by any amount.
int OffsetRgn(HRGN rgn, int dx, int dy) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return ERROR;
    pixman_box32_t* e = pixman_region32_extents(&r->region);
    if (pixman_region32_not_empty(&r->region) &&
        (std::int64_t(e->x1) + dx < -kRegionLimit || std::int64_t(e->x2) + dx > kRegionLimit ||
         std::int64_t(e->y1) + dy < -kRegionLimit || std::int64_t(e->y2) + dy > kRegionLimit)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    pixman_region32_translate(&r->region, dx, dy);
    return complexity(&r->region);
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r || !rect) return ERROR;
    // An empty region reports an all-zero rectangle rather than pixman's extents.
    if (!pixman_region32_not_empty(&r->region)) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    pixman_box32_t* e = pixman_region32_extents(&r->region);
    *rect = RECT{e->x1, e->y1, e->x2, e->y2};
    return complexity(&r->region);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = findAs<RegionObject>(a, OBJ_REGION);
    auto rb = findAs<RegionObject>(b, OBJ_REGION);
    if (!ra || !rb) return ERROR;
    return pixman_region32_equal(&ra->region, &rb->region) ? TRUE : FALSE;
}

// pixman boxes are half-open: the region 0,0,10,10 contains (9,9) but not (10,10).
BOOL PtInRegion(HRGN rgn, int x, int y) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return FALSE;
    return pixman_region32_contains_point(&r->region, x, y, nullptr) ? TRUE : FALSE;
}

// The rectangle is normalized first. A zero width or height gives FALSE, and any overlap, partial
// or full, gives TRUE.
BOOL RectInRegion(HRGN rgn, const RECT* rect) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r || !rect) return FALSE;
    pixman_box32_t b{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                     std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    if (b.x1 == b.x2 || b.y1 == b.y2) return FALSE;
    return pixman_region32_contains_rectangle(&r->region, &b) != PIXMAN_REGION_OUT;
}

// Always returns the byte count needed. With null data or a size too small, nothing is written, so
// a caller can query the size first: 3 boxes need sizeof(RGNDATAHEADER) + 48 bytes. rcBound stays
// all zero for an empty region.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return 0;
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&r->region, &n);
    DWORD needed = DWORD(sizeof(RGNDATAHEADER) + std::size_t(n) * sizeof(RECT));
    if (!data || size < needed) return needed;
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(n);
    h.nRgnSize = DWORD(std::size_t(n) * sizeof(RECT));
    if (n) {
        pixman_box32_t* e = pixman_region32_extents(&r->region);
        h.rcBound = RECT{e->x1, e->y1, e->x2, e->y2};
    }
    std::memcpy(data, &h, sizeof h);
    char* out = reinterpret_cast<char*>(data) + sizeof h;
    for (int i = 0; i < n; ++i) {
        RECT rc{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
        std::memcpy(out + std::size_t(i) * sizeof(RECT), &rc, sizeof rc);
    }
    return needed;
}

namespace {

// Paints every box of the region as a span with the given brush and raster op. The DC's rop2 is
// replaced only for the painting and restored afterwards. When the DC does not draw, it still
// returns TRUE after logging and the failure hook.
BOOL paintRegion(HDC dc, HRGN rgn, const BrushObject* brush, int rop2, const char* name) {
    auto d = dcOf(dc);
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!d || !r) return FALSE;
    if (d->logging) d->record(callLine(name));
    if (injectedFailure(name)) return FALSE;
    if (!d->draws()) return TRUE;
    int saved = d->st.rop2;
    d->st.rop2 = rop2;
    Ink ink = Ink::brush(*d, brush);
    Painter painter(*d, ink);
    // Region coordinates are logical under MM_TEXT offsets: shifted by the origins.
    POINT o = d->lpToDpPoint(0, 0);
    int n = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(&r->region, &n);
    for (int i = 0; i < n; ++i)
        painter.span(std::int64_t(boxes[i].y1) + o.y, std::int64_t(boxes[i].y2) + o.y,
                     std::int64_t(boxes[i].x1) + o.x, std::int64_t(boxes[i].x2) + o.x);
    d->st.rop2 = saved;
    return TRUE;
}

} // namespace

namespace {

// Records a region call on a metafile context; false when it cannot be recorded.
bool recordRegion(HDC dc, DWORD emr, HRGN rgn, HBRUSH brush, int w, int h) {
    // A missing DC, or a DC that is not recording, counts as success, so the caller goes on to
    // paint. On a recording DC, an invalid region fails before anything is recorded.
    auto d = findDc(dc);
    if (!d || !d->meta) return true;
    if (!findAs<RegionObject>(rgn, OBJ_REGION)) return false;
    return metaRegion(*d, emr, rgn, brush, w, h);
}

} // namespace

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    auto b = findAs<BrushObject>(brush, OBJ_BRUSH);
    if (!b) return FALSE;
    // The call is recorded before painting, and a failure to record stops the painting too.
    if (!recordRegion(dc, EMR_FILLRGN, rgn, brush, 0, 0)) return FALSE;
    return paintRegion(dc, rgn, b.get(), R2_COPYPEN, "FillRgn");
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
    auto d = dcOf(dc);
    if (!d) return FALSE;
    if (!recordRegion(dc, EMR_PAINTRGN, rgn, nullptr, 0, 0)) return FALSE;
    // Uses the DC's current brush and raster op.
    return paintRegion(dc, rgn, d->st.brush.get(), d->st.rop2, "PaintRgn");
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
    if (!recordRegion(dc, EMR_INVERTRGN, rgn, nullptr, 0, 0)) return FALSE;
    BrushObject black;
    // R2_NOT inverts the destination, so a default brush is passed only because paintRegion needs
    // one.
    return paintRegion(dc, rgn, &black, R2_NOT, "InvertRgn");
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return FALSE;
    if (width < 1 || height < 1) return failWith(ERROR_INVALID_PARAMETER);
    if (!findAs<BrushObject>(brush, OBJ_BRUSH)) return FALSE;
    if (!recordRegion(dc, EMR_FRAMERGN, rgn, brush, width, height)) return FALSE;
    // Recorded as one call: the fill below is not recorded again.
    auto d = findDc(dc);
    std::shared_ptr<MetaRecorder> meta;
    // Taking the recorder out of the DC keeps the helper calls and the FillRgn below from
    // recording; it is put back after the fill.
    if (d) meta = std::move(d->meta);
    // The frame is the region minus the region shrunk by the frame size (intersection of
    // the region shifted four ways).
    HRGN frame = CreateRectRgn(0, 0, 0, 0);
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    HRGN shifted = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(inner, rgn, nullptr, RGN_COPY);
    // With width 2, a region spanning x 0..10 shifted by +2 and −2 and intersected with itself
    // leaves 2..8, so the frame is 0..2 and 8..10.
    const int shifts[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    for (const auto& s : shifts) {
        CombineRgn(shifted, rgn, nullptr, RGN_COPY);
        OffsetRgn(shifted, s[0], s[1]);
        CombineRgn(inner, inner, shifted, RGN_AND);
    }
    CombineRgn(frame, rgn, inner, RGN_DIFF);
    BOOL ok = FillRgn(dc, frame, brush);
    if (d) d->meta = std::move(meta);
    DeleteObject(frame);
    DeleteObject(inner);
    DeleteObject(shifted);
    return ok;
}

// ---------------------------------------------------------------- clipping

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
    // A null region is allowed only with RGN_COPY, and it removes the clip. Metafile recording
    // comes before the failure hook and before any state change. For the other modes, the region
    // is combined with the current clip, or with the whole device when there is none. The current
    // clip object is never edited: a new object replaces it.
    auto d = dcOf(dc);
    if (!d) return ERROR;
    if (d->logging) d->record(callLine("ExtSelectClipRgn", mode));
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (rgn && !findAs<RegionObject>(rgn, OBJ_REGION)) return ERROR;
    if (d->meta && !metaClipRegion(*d, rgn, mode)) return ERROR;
    if (injectedFailure("ExtSelectClipRgn")) return ERROR;
    RECT b = d->deviceBounds();
    if (!rgn) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        d->st.clip.reset();
        d->clipChanged();
        return SIMPLEREGION;
    }
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!r) return ERROR;
    auto next = std::make_shared<RegionObject>();
    if (mode == RGN_COPY) {
        pixman_region32_copy(&next->region, &r->region);
    } else {
        // The current clip, or the whole device when there is none.
        pixman_region32_t cur;
        if (d->st.clip) {
            pixman_region32_init(&cur);
            pixman_region32_copy(&cur, &d->st.clip->region);
        } else {
            pixman_region32_init_rect(&cur, b.left, b.top, unsigned(b.right - b.left),
                                      unsigned(b.bottom - b.top));
        }
        switch (mode) {
        case RGN_AND:
            pixman_region32_intersect(&next->region, &cur, &r->region);
            break;
        case RGN_OR:
            pixman_region32_union(&next->region, &cur, &r->region);
            break;
        case RGN_DIFF:
            pixman_region32_subtract(&next->region, &cur, &r->region);
            break;
        case RGN_XOR: {
            pixman_region32_t u, i;
            pixman_region32_init(&u);
            pixman_region32_init(&i);
            pixman_region32_union(&u, &cur, &r->region);
            pixman_region32_intersect(&i, &cur, &r->region);
            pixman_region32_subtract(&next->region, &u, &i);
            pixman_region32_fini(&u);
            pixman_region32_fini(&i);
            break;
        }
        }
        pixman_region32_fini(&cur);
    }
    // The returned kind is counted from clipRects() after clipChanged, not from the pixman region.
    d->st.clip = next;
    d->clipChanged();
    const auto& rects = d->clipRects();
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SelectClipRgn(HDC dc, HRGN rgn) {
    return ExtSelectClipRgn(dc, rgn, RGN_COPY);
}

namespace {

// Records the logical rectangle once, maps both corners to device space and applies a temporary
// region through ExtSelectClipRgn. Logging and recording are switched off during that call so they
// are not repeated, then restored, and the temporary region is deleted.
int clipRect(HDC dc, int l, int t, int r, int b, int mode, const char* name) {
    auto d = dcOf(dc);
    if (!d) return ERROR;
    if (d->logging) d->record(callLine(name, l, t, r, b));
    if (d->meta &&
        !metaInts(*d, mode == RGN_DIFF ? EMR_EXCLUDECLIPRECT : EMR_INTERSECTCLIPRECT, {l, t, r, b}))
        return ERROR;
    POINT a = d->lpToDpPoint(l, t), c = d->lpToDpPoint(r, b);
    HRGN rect = CreateRectRgn(a.x, a.y, c.x, c.y);
    if (!rect) return ERROR;
    bool logging = d->logging;
    d->logging = false;
    auto meta = std::move(d->meta); // recorded above as the rectangle
    int result = ExtSelectClipRgn(dc, rect, mode);
    d->meta = std::move(meta);
    d->logging = logging;
    DeleteObject(rect);
    return result;
}

} // namespace

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
    return clipRect(dc, l, t, r, b, RGN_AND, "IntersectClipRect");
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
    return clipRect(dc, l, t, r, b, RGN_DIFF, "ExcludeClipRect");
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
    auto d = dcOf(dc);
    if (!d) return ERROR;
    if (d->meta && !metaOffsetClip(*d, dx, dy)) return ERROR;
    if (d->st.clip) {
        Matrix m = d->toDevice();
        // Logical offsets are scaled by the matrix diagonal and rounded: dx = 3 at scale 2 moves
        // the clip 6 device pixels. The clip is copied and replaced, not translated in place. With
        // no clip, nothing moves.
        int ddx = SdDeviceCoord(std::round(dx * m.a)), ddy = SdDeviceCoord(std::round(dy * m.d));
        auto copy = std::make_shared<RegionObject>();
        pixman_region32_copy(&copy->region, &d->st.clip->region);
        pixman_region32_translate(&copy->region, ddx, ddy);
        d->st.clip = copy;
        d->clipChanged();
    }
    const auto& rects = d->clipRects();
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipBox(HDC dc, LPRECT rect) {
    auto d = dcOf(dc);
    if (!d || !rect) return ERROR;
    const auto& rects = d->clipRects();
    if (rects.empty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Takes the top from the first rectangle and the bottom from the last, which relies on
    // clipRects() being ordered by y; left and right come from all the rectangles.
    RECT box{rects.front().x1, rects.front().y1, rects.front().x2, rects.back().y2};
    for (const auto& r : rects) {
        box.left = std::min(box.left, r.x1);
        box.right = std::max(box.right, r.x2);
    }
    // Back to logical units.
    POINT pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
    // The mapping may flip an axis, so the corners are reordered after conversion.
    DPtoLP(dc, pts, 2);
    *rect = RECT{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y),
                 std::max(pts[0].x, pts[1].x), std::max(pts[0].y, pts[1].y)};
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Returns -1 for a bad handle, 0 when there is no clip (leaving rgn unchanged), and 1 after
// copying the clip into rgn.
int GetClipRgn(HDC dc, HRGN rgn) {
    auto d = dcOf(dc);
    auto r = findAs<RegionObject>(rgn, OBJ_REGION);
    if (!d || !r) return -1;
    if (!d->st.clip) return 0;
    pixman_region32_copy(&r->region, &d->st.clip->region);
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
    auto d = dcOf(dc);
    if (!d) return -1;
    // The point is tested in device space against half-open clip rectangles.
    POINT p = d->lpToDpPoint(x, y);
    for (const auto& r : d->clipRects())
        if (p.x >= r.x1 && p.x < r.x2 && p.y >= r.y1 && p.y < r.y2) return TRUE;
    return FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    auto d = dcOf(dc);
    if (!d || !rect) return FALSE;
    POINT a = d->lpToDpPoint(rect->left, rect->top), c = d->lpToDpPoint(rect->right, rect->bottom);
    // The strict comparisons mean a rectangle that only touches a clip edge is not visible.
    LONG l = std::min(a.x, c.x), t = std::min(a.y, c.y), r = std::max(a.x, c.x),
         b = std::max(a.y, c.y);
    for (const auto& q : d->clipRects())
        if (l < q.x2 && r > q.x1 && t < q.y2 && b > q.y1) return TRUE;
    return FALSE;
}
