// Drawing paths on a device context. The band painter flattens sub-paths into device points
// and hands them to GDI in calls of at most kPointLimit points; a fill whose call fails or
// whose points reach the limit is split into two horizontal bands, each painted with the
// device clipped to its rows, down to bands of one row, which are painted in pieces of a few
// points each (RowPieces); a row is given up (and reported) only when GDI fails on a single
// piece. A band keeps the polygons' own edges (KeepBandEdges), so it paints exactly the pixels
// that the whole fill paints in its rows.

#include "pathkit/PathDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "DevicePoints.h"
#include "mfc/CDC.h"
#include "mfc/CPreviewDC.h"
#include "pathkit/IntBez3Base.h"
#include "pathkit/NodeEdit.h"
#include "win32/DeviceRange.h"

namespace {

constexpr int kPointLimit = 8125;
// The points a whole region may gather in its bands, for each point of the path (or of a call).
// Bands cost a few times the path's points; a path that needs more has many rows that more
// edges cross than a call takes, each made a region in pieces of its own, and its region is
// not made.
constexpr std::size_t kWholeRegionPerPoint = 64;

thread_local unsigned long long bandPoints = 0; // gathered on this thread

// Halves round up; the device range clamps.
int Round(float v) {
    return SdDeviceCoord(std::floor(double(v) + 0.5));
}

POINT Dev(const floatTMatrix& m, const floatPoint& p) {
    float x = p.x, y = p.y;
    m.Transform(x, y);
    return POINT{Round(x), Round(y)};
}

// Dev with the matrix's kind worked out once, for the many points of a flattening: the same
// arithmetic as floatTMatrix::Transform. It notes a point that comes out not a number (an
// infinite coordinate times a zero of the matrix, or opposite infinities added), which Round
// makes 0.
class DevMap {
public:
    explicit DevMap(const floatTMatrix& m)
        : translate_(m.IsTranslateOnly(0)), m11_(m.m11), m12_(m.m12), m21_(m.m21), m22_(m.m22),
          dx_(m.dx), dy_(m.dy) {}
    POINT operator()(const floatPoint& p) const {
        float x = p.x, y = p.y;
        if (translate_) {
            x += dx_;
            y += dy_;
        } else {
            float nx = float(double(x) * m11_ + double(y) * m21_ + dx_);
            y = float(double(x) * m12_ + double(y) * m22_ + dy_);
            x = nx;
        }
        if (std::isnan(x) || std::isnan(y)) nan_ = true;
        return POINT{Round(x), Round(y)};
    }
    bool SawNaN() const { return nan_; }

private:
    bool translate_;
    float m11_, m12_, m21_, m22_, dx_, dy_;
    mutable bool nan_ = false;
};

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

// Where a polygon's points lie against the rows [top, bottom) of a band: above them (y <= top),
// below them (y >= bottom) or among them. GDI decides a row by the pixel centres half-way
// between two lines, so an edge between two points on one side crosses none of the rows.
int Side(POINT p, long top, long bottom) {
    return p.y <= top ? -1 : p.y >= bottom ? 1 : 0;
}

// Of a closed polygon, what decides the rows [top, bottom): every edge that crosses them,
// whole (its end points as the whole polygon has them, so that each row meets the edges the
// whole fill meets, at the same places whatever their direction), and of each run of points on
// one side of the rows its first and last point, joined by an edge on that side. Elsewhere the
// result is not the polygon: the caller paints only the band's rows. Empty when the polygon
// lies on one side.
void KeepBandEdges(const POINT* in, std::size_t n, long top, long bottom, std::vector<POINT>& out) {
    out.clear();
    auto side = [&](std::size_t i) { return Side(in[i % n], top, bottom); };
    // Start where a run starts, so that no run wraps round the end.
    std::size_t start = n;
    for (std::size_t i = 0; i < n && start == n; ++i)
        if (side(i) == 0 || side(i) != side(i + n - 1)) start = i;
    if (start == n) return;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = start + k;
        const int s = side(i);
        if (s == 0 || s != side(i + n - 1) || s != side(i + 1)) out.push_back(in[i % n]);
    }
}

// Where the edge (a, b), a.y < b.y, crosses the middle of row y: at x = num / den, den > 0.
struct RowCrossing {
    __int128 num, den;
    bool operator<(const RowCrossing& o) const { return num * o.den < o.num * den; }
};

RowCrossing CrossingAt(POINT a, POINT b, long y) {
    const __int128 dy = std::int64_t(b.y) - a.y, dx = std::int64_t(b.x) - a.x;
    return RowCrossing{2 * __int128(a.x) * dy + (2 * __int128(y) + 1 - 2 * __int128(a.y)) * dx,
                       2 * dy};
}

// The first pixel of row y at or right of the edge (a, b), a.y < b.y: GDI's rule, a pixel
// whose centre lies on the edge being inside.
long PixelEdge(POINT a, POINT b, long y) {
    const RowCrossing c = CrossingAt(a, b, y);
    const __int128 num = 2 * c.num - c.den, den = 2 * c.den;
    __int128 q = num / den;
    if (num % den != 0 && num > 0) ++q;
    return long(q);
}

// A polygon of KeepBandEdges made cheap to turn into a region: a region is made for every row
// its edges reach, and an edge that reaches far beyond the band would cost rows by the
// million. Such an edge becomes, on the band's rows, a stair of vertical steps at the pixels
// where it enters each row, one step for each run of rows it enters at the same pixel, and its
// far end point a point on the band's nearer line: the rows of the band keep their pixels, and
// the rest lies within `margin` rows of them. A stair costs up to two points a row of the band:
// false, with poly as it was, when the polygon would reach `limit` points.
bool TameFarEdges(std::vector<POINT>& poly, long top, long bottom, long margin, std::size_t limit) {
    auto far = [&](POINT p) { return p.y < top - margin || p.y > bottom + margin; };
    if (std::none_of(poly.begin(), poly.end(), far)) return true;
    auto near = [&](POINT p) { return far(p) ? POINT{p.x, LONG(p.y < top ? top : bottom)} : p; };
    std::vector<POINT> out, steps;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const POINT p = poly[i], q = poly[(i + 1) % n];
        out.push_back(near(p));
        if (out.size() >= limit) return false;
        if (!far(p) && !far(q)) continue;
        const bool down = p.y < q.y;
        const POINT a = down ? p : q, b = down ? q : p;
        const long first = std::max<long>(top, a.y), end = std::min<long>(bottom, b.y);
        if (first >= end) continue;
        // The runs top down; the pixel moves one way only, so a run's end is found by
        // doubling the step, then halving it.
        steps.clear();
        for (long y = first; y < end;) {
            const long x = PixelEdge(a, b, y);
            long same = y, other = end; // PixelEdge(same) is x; other differs, or is the end
            for (long step = 1; same + step < end; step *= 2) {
                if (PixelEdge(a, b, same + step) != x) {
                    other = same + step;
                    break;
                }
                same += step;
            }
            while (other - same > 1) {
                const long mid = same + (other - same) / 2;
                (PixelEdge(a, b, mid) == x ? same : other) = mid;
            }
            steps.push_back(POINT{LONG(x), LONG(y)});
            steps.push_back(POINT{LONG(x), LONG(other)});
            if (out.size() + steps.size() >= limit) return false;
            y = other;
        }
        // In the edge's own direction.
        if (down)
            out.insert(out.end(), steps.begin(), steps.end());
        else
            out.insert(out.end(), steps.rbegin(), steps.rend());
    }
    poly.swap(out);
    return true;
}

bool Disjoint(const CRect& a, const CRect& b) {
    return a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom;
}
bool Degenerate(const CRect& r) {
    return r.right == r.left || r.bottom == r.top;
}
bool Inside(const CRect& a, const CRect& clip) {
    return a.left >= clip.left && a.right <= clip.right && a.top >= clip.top &&
           a.bottom <= clip.bottom;
}

void Mark(CDC* dc, POINT p, int h) {
    dc->MoveTo(p.x - h, p.y - h);
    dc->LineTo(p.x + h, p.y - h);
    dc->LineTo(p.x + h, p.y + h);
    dc->LineTo(p.x - h, p.y + h);
    dc->LineTo(p.x - h, p.y - h);
    dc->MoveTo(p.x, p.y);
}

int StartMarkSize(const PathMember& pm) {
    bool smooth = pm.flags & (PM_SMOOTH | PM_SYMMETRIC);
    if (!pm.IsCurve()) return smooth ? 1 : 2;
    if (pm.IsSymmetric()) return 3;
    return smooth ? 1 : 2;
}

// Flattens members into device points appended to `out`, a point equal to the one before left
// out. The first member of a contour starts it with its start point; a member that continues
// one needs its start point last in `out`.
class Flattener : public IntBez3Base {
public:
    Flattener(std::vector<POINT>& out, const floatTMatrix& m) : IntBez3Base(), out_(out), dev_(m) {}
    void Output(intPoint& p) override { Add(POINT{p.x, p.y}); }
    void Add(POINT p) {
        if (!Same(out_.back(), p)) out_.push_back(p);
    }
    void Member(const PathMember& pm, bool first) {
        POINT s = dev_(pm.start), e = dev_(pm.end);
        if (first) out_.push_back(s);
        if (pm.IsCurve()) {
            POINT c1 = dev_(pm.ctrl1), c2 = dev_(pm.ctrl2);
            intPoint a, b, c, d;
            a.Fill(s.x, s.y);
            b.Fill(c1.x, c1.y);
            c.Fill(c2.x, c2.y);
            d.Fill(e.x, e.y);
            CalcCurve(a, b, c, d);
        }
        Add(e);
    }
    bool SawNaN() const { return dev_.SawNaN(); }

private:
    std::vector<POINT>& out_;
    DevMap dev_;
};

// Appends the device points of sp under m to `out`; none when a point is not a number: such a
// contour has no place on the device and is left out whole.
void SubPathPoints(const floatTMatrix& m, const SubPath& sp, std::vector<POINT>& out) {
    devicepoints::Counted();
    const std::size_t start = out.size();
    Flattener f(out, m);
    for (std::uint16_t i = 0; i < sp.members.Filled(); ++i)
        f.Member(sp.members[i], i == 0);
    if (f.SawNaN()) out.resize(start);
}

// The rectangle of the points, its edges in the box range.
CRect BoxOf(const POINT* p, std::size_t n) {
    CRect rect(p[0].x, p[0].y, p[0].x, p[0].y);
    for (std::size_t i = 1; i < n; ++i) {
        rect.left = std::min(rect.left, p[i].x);
        rect.top = std::min(rect.top, p[i].y);
        rect.right = std::max(rect.right, p[i].x);
        rect.bottom = std::max(rect.bottom, p[i].y);
    }
    SdDeviceBox(rect);
    return rect;
}

// The device rectangle of b as Transform makes it; false when a corner is not a number.
bool DeviceBox(const floatTMatrix& m, const floatBBox& b, CRect& rect) {
    const DevMap dev(m);
    const POINT c[4] = {dev(b.LB()), dev(b.LT()), dev(b.RB()), dev(b.RT())};
    if (dev.SawNaN()) return false;
    rect = BoxOf(c, 4);
    return true;
}

// The device points of sp under m: those a DevicePointScope keeps, else flattened into `own`
// (and kept when a scope lives).
const std::vector<POINT>& DevicePoints(const floatTMatrix& m, const SubPath& sp,
                                       std::vector<POINT>& own) {
    if (const std::vector<POINT>* found = devicepoints::Find(sp, m)) return *found;
    own.clear();
    SubPathPoints(m, sp, own);
    if (const std::vector<POINT>* kept = devicepoints::Keep(sp, m, own)) return *kept;
    return own;
}

// The context painting only rows [top, bottom) (logical units) while it lives, when `on`.
class BandRows {
public:
    BandRows(CDC* dc, long top, long bottom, bool on) : dc_(on ? dc : nullptr) {
        if (!dc_) return;
        CRect clip;
        dc_->GetClipBox(&clip);
        saved_ = dc_->SaveDC();
        dc_->IntersectClipRect(clip.left, int(top), clip.right, int(bottom));
    }
    ~BandRows() {
        if (dc_ && saved_) dc_->RestoreDC(saved_);
    }
    BandRows(const BandRows&) = delete;
    BandRows& operator=(const BandRows&) = delete;

private:
    CDC* dc_;
    int saved_ = 0;
};

// The rows [top, bottom) of everything: a region limited by it keeps only the band's rows.
bool AndRows(CRgn& rgn, long top, long bottom) {
    CRgn rows;
    if (!rows.CreateRectRgn(-SdDeviceBoxEnd, int(top), SdDeviceBoxEnd, int(bottom))) return false;
    return rgn.CombineRgn(&rgn, &rows, RGN_AND) != ERROR;
}

void Contour(ContourProcessor* proc, CDC* dc, const std::vector<POINT>& pts, bool closed) {
    if (!proc || pts.size() < 2) return;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        proc->Output(dc, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    if (closed) proc->Output(dc, pts.back().x, pts.back().y, pts.front().x, pts.front().y);
}

// Fill and region building in bands. Points are device points under the matrix, moved by
// `shift` whole pixels (a context's viewport origin that a region must carry).
class BandPainter {
public:
    BandPainter(const floatTMatrix& m, Path& path, bool region, POINT shift = POINT{0, 0})
        : m_(m), path_(path), region_(region), shift_(shift), scoped_(devicepoints::Active()),
          flat_(path.subPaths.Filled()) {
        // The closed sub-paths with their device boxes, for the bands to pick from. A box with
        // a corner that is not a number is taken from the points, and a contour whose points
        // are not numbers is left out.
        closed_.reserve(path_.subPaths.Filled());
        for (std::uint16_t i = 0; i < path_.subPaths.Filled(); ++i) {
            const SubPath& sp = path_.subPaths[i];
            if (!sp.IsClosed()) continue;
            CRect box;
            if (DeviceBox(m_, sp.ctrlBox, box)) {
                box.OffsetRect(shift_.x, shift_.y);
            } else {
                const Span poly = Polygon(i);
                if (poly.count < 3) continue;
                box = BoxOf(poly.first, poly.count);
            }
            closed_.push_back(Closed{i, box});
        }
    }

    // Leaves out the sub-paths wholly left or right of the columns of `seen`: a closed polygon
    // crosses every row an even number of times, so those on one side change no pixel in it.
    void Columns(const RECT& seen) {
        cull_ = true;
        seen_ = seen;
    }

    // Caps the points gathered in all: Spent once they pass it.
    void Limit(std::size_t points) { budget_ = points; }
    bool Spent() const { return gathered_ > budget_; }

    // The points of all the closed sub-paths' polygons.
    std::size_t Points() {
        std::size_t n = 0;
        for (const Closed& c : closed_)
            n += Polygon(c.index).count;
        return n;
    }

    // Polygons of the closed sub-paths meeting the band; false when they reach the cap (or the
    // limit is spent). In a band (banded) they keep the edges that decide its rows: what is
    // painted of them must be limited to the rows [top, bottom).
    bool Collect(long top, long bottom, bool banded, std::vector<POINT>& points,
                 std::vector<INT>& counts) {
        return Collect(top, bottom, banded, points, counts, std::size_t(limit));
    }
    bool Collect(long top, long bottom, bool banded, std::vector<POINT>& points,
                 std::vector<INT>& counts, std::size_t cap) {
        points.clear();
        counts.clear();
        std::vector<POINT> one;
        for (const Closed& c : closed_) {
            if (!Meets(c, top, bottom)) continue;
            const Span poly = Polygon(c.index);
            const POINT* first = poly.first;
            std::size_t n = poly.count;
            if (banded) {
                KeepBandEdges(first, n, top, bottom, one);
                if (region_ && !TameFarEdges(one, top, bottom, std::max<long>(bottom - top, 64),
                                             cap - points.size())) {
                    Gathered(cap - points.size());
                    return false;
                }
                first = one.data();
                n = one.size();
            }
            if (n < 3) continue;
            Gathered(n);
            if (points.size() + n >= cap || Spent()) return false;
            points.insert(points.end(), first, first + n);
            counts.push_back(INT(n));
        }
        return true;
    }

    // Paints band [top, bottom]; false when some part had to be given up. The processor gets
    // the outline of what one call filled whole; of a fill that went in bands, see Outline.
    bool Fill(CDC* dc, ContourProcessor* proc, long top, long bottom, bool banded) {
        std::vector<POINT> points;
        std::vector<INT> counts;
        bool fits = Collect(top, bottom, banded, points, counts);
        if (fits) {
            if (counts.empty()) return true;
            BOOL ok;
            {
                BandRows rows(dc, top, bottom, banded);
                ok = counts.size() == 1
                         ? dc->Polygon(points.data(), counts[0])
                         : dc->PolyPolygon(points.data(), counts.data(), int(counts.size()));
            }
            if (ok) {
                if (banded) return true;
                std::size_t at = 0;
                for (INT n : counts) {
                    std::vector<POINT> poly(points.begin() + long(at),
                                            points.begin() + long(at + std::size_t(n)));
                    Contour(proc, dc, poly, true);
                    at += std::size_t(n);
                }
                return true;
            }
            limit = std::max(limit / 2, 1);
        }
        split = true;
        // Split; a band of one row cannot be split further and goes in pieces.
        if (bottom - top <= 1) return FillRow(dc, top, bottom);
        long mid = top + (bottom - top) / 2;
        bool a = Fill(dc, proc, top, mid, true);
        bool b = Fill(dc, proc, mid, bottom, true);
        return a && b;
    }

    // The outline of the polygons of band [top, bottom], whole, for a processor of a fill that
    // went in bands.
    void Outline(CDC* dc, ContourProcessor* proc, long top, long bottom) {
        if (!proc) return;
        for (const Closed& c : closed_) {
            if (!Meets(c, top, bottom)) continue;
            const Span poly = Polygon(c.index);
            if (poly.count >= 3)
                Contour(proc, dc, std::vector<POINT>(poly.first, poly.first + poly.count), true);
        }
    }

    // The pieces of a band of one row; false when GDI fails on a single piece.
    bool FillRow(CDC* dc, long top, long bottom) {
        std::vector<POINT> pieces;
        RowPieces(top, bottom, pieces);
        BandRows rows(dc, top, bottom, true);
        return InCalls(pieces, [&](const POINT* first, const std::vector<INT>& counts) {
            const int n = int(counts.size());
            return (n == 1 ? dc->Polygon(first, 4) : dc->PolyPolygon(first, counts.data(), n)) !=
                   FALSE;
        });
    }

    // Region of band [top, bottom], OR-combined from halves where one call cannot take it;
    // false when it cannot be made or the limit is spent.
    bool Region(CRgn& out, long top, long bottom, bool banded, int depth) {
        std::vector<POINT> points;
        std::vector<INT> counts;
        if (Spent()) return false;
        if (Collect(top, bottom, banded, points, counts)) {
            if (counts.empty()) return out.CreateRectRgn(0, 0, 0, 0);
            if (!(counts.size() == 1 ? out.CreatePolygonRgn(points.data(), counts[0], ALTERNATE)
                                     : out.CreatePolyPolygonRgn(points.data(), counts.data(),
                                                                int(counts.size()), ALTERNATE)))
                return false;
            return !banded || AndRows(out, top, bottom);
        }
        if (Spent()) return false;
        if (bottom - top <= 1) return RowRegion(out, top, bottom);
        if (depth > 40) return false;
        long mid = top + (bottom - top) / 2;
        CRgn upper, lower;
        if (!Region(upper, top, mid, true, depth + 1) ||
            !Region(lower, mid, bottom, true, depth + 1))
            return false;
        if (!out.CreateRectRgn(0, 0, 0, 0)) return false;
        return out.CombineRgn(&upper, &lower, RGN_OR) != ERROR;
    }

    // The region of a band of one row, OR-combined from calls of its pieces.
    bool RowRegion(CRgn& out, long top, long bottom) {
        std::vector<POINT> pieces;
        RowPieces(top, bottom, pieces);
        if (Spent() || !out.CreateRectRgn(0, 0, 0, 0)) return false;
        return InCalls(pieces,
                       [&](const POINT* first, const std::vector<INT>& counts) {
                           const int n = int(counts.size());
                           CRgn part;
                           return (n == 1 ? part.CreatePolygonRgn(first, 4, ALTERNATE)
                                          : part.CreatePolyPolygonRgn(first, counts.data(), n,
                                                                      ALTERNATE)) &&
                                  out.CombineRgn(&out, &part, RGN_OR) != ERROR;
                       }) &&
               AndRows(out, top, bottom);
    }

    int limit = kPointLimit;
    bool split = false; // the fill went in bands

private:
    struct Span {
        const POINT* first;
        std::size_t count;
    };
    // Where a sub-path's device points are, once flattened: kept by the scope, or in points_.
    struct Flat {
        bool done = false;
        const POINT* kept = nullptr;
        std::size_t at = 0, count = 0;
    };
    struct Closed {
        std::uint16_t index;
        CRect box; // on the device
    };

    // Whether the sub-path's box meets the rows [top, bottom] (and the columns seen).
    bool Meets(const Closed& c, long top, long bottom) const {
        const CRect& box = c.box;
        if (box.bottom < top || box.top > bottom) return false;
        // Two pixels spare for the rounding of the box's corners.
        return !cull_ || (std::int64_t(box.right) + 2 >= seen_.left &&
                          std::int64_t(box.left) - 2 <= seen_.right);
    }

    // The device polygon of closed sub-path i: its points, flattened once for the painter (or
    // the scope), moved by the shift, the closing repeats of the first point left out. Valid
    // until the next sub-path is flattened.
    Span Polygon(std::uint16_t i) {
        Flat& f = flat_[i];
        if (!f.done) Flatten(path_.subPaths[i], f);
        const POINT* pts = f.kept ? f.kept : points_.data() + f.at;
        std::size_t n = f.count;
        while (n > 1 && Same(pts[0], pts[n - 1]))
            --n;
        return Span{pts, n};
    }

    // The points of sp into f: those a scope keeps, else flattened onto the end of points_
    // (and kept when a scope lives).
    void Flatten(const SubPath& sp, Flat& f) {
        f.done = true;
        const std::vector<POINT>* kept = scoped_ ? devicepoints::Find(sp, m_) : nullptr;
        const bool shifted = shift_.x != 0 || shift_.y != 0;
        if (kept && !shifted) {
            f.kept = kept->data();
            f.count = kept->size();
            return;
        }
        f.at = points_.size();
        if (kept) {
            points_.insert(points_.end(), kept->begin(), kept->end());
        } else {
            SubPathPoints(m_, sp, points_);
            if (scoped_) {
                std::vector<POINT> copy(points_.begin() + long(f.at), points_.end());
                devicepoints::Keep(sp, m_, copy);
            }
        }
        if (shifted)
            for (std::size_t k = f.at; k < points_.size(); ++k)
                points_[k] = POINT{SdDeviceCoord(std::int64_t(points_[k].x) + shift_.x),
                                   SdDeviceCoord(std::int64_t(points_[k].y) + shift_.y)};
        f.count = points_.size() - f.at;
    }

    // A band of one row holds polygons of KeepBandEdges: each point lies on or above its top
    // line or on or below its bottom line, so the row's pixels, whose centres lie half-way
    // between, are decided only by the edges that run from one side to the other (the rungs).
    // Sorted by where they cross the row's middle, rungs 2k and 2k + 1 bound the row's k-th span
    // under the alternate rule: the four-point piece of their end points crosses the row there
    // only (its other two edges lie on one side each), so painted in the row alone it paints
    // exactly that span, and the pieces of a row share no pixel: calls of any number of them
    // paint what one call of all the polygons would.
    void RowPieces(long top, long bottom, std::vector<POINT>& pieces) {
        pieces.clear();
        if (bottom <= top) return;
        std::vector<POINT> points;
        std::vector<INT> counts;
        Collect(top, bottom, true, points, counts, std::numeric_limits<std::size_t>::max());
        struct Rung {
            POINT upper, lower;
            RowCrossing middle;
        };
        std::vector<Rung> rungs;
        std::size_t at = 0;
        for (INT n : counts) {
            for (std::size_t i = 0; i < std::size_t(n); ++i) {
                POINT a = points[at + i], b = points[at + (i + 1) % std::size_t(n)];
                if (a.y > b.y) std::swap(a, b);
                if (!(a.y <= top && b.y >= bottom)) continue;
                rungs.push_back(Rung{a, b, CrossingAt(a, b, top)});
            }
            at += std::size_t(n);
        }
        auto before = [](const Rung& l, const Rung& r) { return l.middle < r.middle; };
        std::sort(rungs.begin(), rungs.end(), before);
        for (std::size_t i = 0; i + 1 < rungs.size(); i += 2) {
            const Rung &l = rungs[i], &r = rungs[i + 1];
            if (!before(l, r)) continue; // an empty span
            pieces.insert(pieces.end(), {l.upper, r.upper, r.lower, l.lower});
        }
    }

    // Hands the four-point pieces to `call` (the first point, the counts) in calls of fewer
    // than `limit` points and at least one piece; a call that fails halves the limit and is
    // made again in smaller calls. False when a call of a single piece fails.
    template <class Call> bool InCalls(const std::vector<POINT>& pieces, Call call) {
        std::vector<INT> counts;
        for (std::size_t at = 0; at < pieces.size();) {
            const std::size_t perCall =
                std::max<std::size_t>(std::size_t(std::max(limit - 1, 0)) / 4, 1);
            counts.assign(std::min((pieces.size() - at) / 4, perCall), 4);
            if (call(pieces.data() + at, counts)) {
                at += 4 * counts.size();
            } else {
                if (counts.size() == 1) return false;
                limit = std::max(limit / 2, 1);
            }
        }
        return true;
    }

    void Gathered(std::size_t n) {
        gathered_ += n;
        bandPoints += n;
    }

    const floatTMatrix& m_;
    Path& path_;
    bool region_;
    POINT shift_;
    bool cull_ = false;
    RECT seen_{};
    std::vector<Closed> closed_;
    bool scoped_; // a DevicePointScope lives
    // Each sub-path's device points once flattened; those no scope keeps lie in points_.
    std::vector<Flat> flat_;
    std::vector<POINT> points_;
    std::size_t gathered_ = 0;
    std::size_t budget_ = std::numeric_limits<std::size_t>::max();
};

// The device box of what of the path is drawn: false when nothing is (every contour's points
// are not numbers). Where a corner of the path's box is not a number, the boxes of the
// sub-paths, from their points where theirs is not either.
bool PathBox(const floatTMatrix& m, Path& path, CRect& box) {
    path.RefreshBBoxes();
    if (DeviceBox(m, path.ctrlBox, box)) return true;
    bool any = false;
    std::vector<POINT> own;
    for (const SubPath& sp : path.subPaths) {
        if (sp.members.Filled() == 0) continue;
        CRect one;
        if (!DeviceBox(m, sp.ctrlBox, one)) {
            const std::vector<POINT>& pts = DevicePoints(m, sp, own);
            if (pts.empty()) continue;
            one = BoxOf(pts.data(), pts.size());
        }
        if (any) {
            box.left = std::min(box.left, one.left);
            box.top = std::min(box.top, one.top);
            box.right = std::max(box.right, one.right);
            box.bottom = std::max(box.bottom, one.bottom);
        } else {
            box = one;
        }
        any = true;
    }
    return any;
}

} // namespace

ContourProcessor::~ContourProcessor() = default;

void ContourProcessor::Output(CDC*, int, int) {}

void ContourProcessor::Output(CDC* dc, int x1, int y1, int x2, int y2) {
    std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    std::int64_t x = x1, y = y1;
    if (adx >= ady) {
        std::int64_t err = adx / 2;
        for (std::int64_t i = 0; i < adx; ++i) {
            Output(dc, int(x), int(y));
            x += sx;
            err -= ady;
            if (err < 0) {
                y += sy;
                err += adx;
            }
        }
    } else {
        std::int64_t err = ady / 2;
        for (std::int64_t i = 0; i < ady; ++i) {
            Output(dc, int(x), int(y));
            y += sy;
            err -= adx;
            if (err < 0) {
                x += sx;
                err += ady;
            }
        }
    }
}

void Transform(const floatTMatrix& m, floatBBox& box, CRect& rect) {
    POINT c[4] = {Dev(m, box.LB()), Dev(m, box.LT()), Dev(m, box.RB()), Dev(m, box.RT())};
    rect.SetRect(c[0].x, c[0].y, c[0].x, c[0].y);
    for (POINT p : c) {
        rect.left = std::min(rect.left, p.x);
        rect.top = std::min(rect.top, p.y);
        rect.right = std::max(rect.right, p.x);
        rect.bottom = std::max(rect.bottom, p.y);
    }
    SdDeviceBox(rect);
}

void Draw(CDC* dc, const floatTMatrix& m, PathMember& pm, unsigned flags) {
    POINT s = Dev(m, pm.start), e = Dev(m, pm.end);
    bool aware = flags & PD_SELECTION_AWARE;
    if (!pm.IsCurve()) {
        if (Same(s, e)) return;
        dc->MoveTo(s.x, s.y);
        if (aware ? (pm.flags & PM_START_SEL) : (flags & PD_NODES)) Mark(dc, s, StartMarkSize(pm));
        dc->LineTo(e.x, e.y);
        if (aware ? (pm.flags & PM_END_SEL) : (flags & PD_NODES)) Mark(dc, e, 2);
        return;
    }
    POINT c1 = Dev(m, pm.ctrl1), c2 = Dev(m, pm.ctrl2);
    dc->MoveTo(s.x, s.y);
    if (flags & PD_CURVE) {
        std::vector<POINT> pts;
        Flattener f(pts, m);
        f.Member(pm, true);
        for (std::size_t i = 1; i < pts.size(); ++i)
            dc->LineTo(pts[i].x, pts[i].y);
    }
    if (aware) {
        if (pm.flags & PM_START_SEL) Mark(dc, s, StartMarkSize(pm));
        if (pm.flags & PM_CTRL1_SEL) {
            dc->MoveTo(s.x, s.y);
            dc->LineTo(c1.x, c1.y);
            Mark(dc, c1, 2);
        }
        if (pm.flags & PM_CTRL2_SEL) {
            Mark(dc, c2, 2);
            dc->LineTo(e.x, e.y);
        }
        if (pm.flags & PM_END_SEL) Mark(dc, e, 2);
        return;
    }
    if (flags & PD_NODES) Mark(dc, s, StartMarkSize(pm));
    if (flags & PD_HANDLES) {
        dc->MoveTo(s.x, s.y);
        dc->LineTo(c1.x, c1.y);
        Mark(dc, c1, 2);
        Mark(dc, c2, 2);
        dc->LineTo(e.x, e.y);
    }
    if (flags & PD_NODES) Mark(dc, e, 2);
}

void Paint(CDC* dc, const floatTMatrix& m, SubPath& sp, unsigned flags) {
    std::uint16_t n = sp.members.Filled();
    if (n == 0) return;
    CRect clip;
    if (!(flags & PD_ALL_VISIBLE)) {
        sp.CtrlBBox();
        CRect box;
        floatBBox b = sp.ctrlBox;
        Transform(m, b, box);
        dc->GetClipBox(&clip);
        if (!(flags & PD_NO_VISIBILITY) && !Degenerate(box) && Disjoint(box, clip)) return;
        if (Inside(box, clip)) flags |= PD_ALL_VISIBLE;
    }
    for (std::uint16_t i = 0; i < n; ++i) {
        PathMember& pm = sp.members[i];
        bool pass = true;
        if ((flags & PD_ONLY_SELECTED) && !pm.IsPMSelected()) pass = false;
        if ((flags & PD_ONLY_UNSELECTED) && pm.IsPMSelected()) pass = false;
        if ((flags & PD_ONLY_CURVES) && !pm.IsCurve()) pass = false;
        if ((flags & PD_ONLY_LINES) && pm.IsCurve()) pass = false;
        if (pass && pm.IsCurve() && !(flags & (PD_NO_VISIBILITY | PD_ALL_VISIBLE))) {
            floatBBox cb;
            pm.CtrlBBox(cb);
            CRect box;
            Transform(m, cb, box);
            if (!Degenerate(box) && Disjoint(box, clip)) pass = false;
        }
        if (!pass) continue;
        Draw(dc, m, pm, flags);
        if (flags & PD_NODES) {
            const PathMember& next = sp.members[sp.members.Next(int(i))];
            POINT e = Dev(m, pm.end), s = Dev(m, next.start);
            if (!Same(e, s)) {
                Mark(dc, e, 5);
                Mark(dc, s, 4);
            }
        }
    }
}

void StrokeContour(CDC* dc, const floatTMatrix& m, SubPath& sp) {
    const std::uint16_t n = sp.members.Filled();
    if (!dc || n == 0) return;
    // A polyline paints what its segments' LineTo calls paint: each thin segment alike, and a
    // wide one's caps and joins are the same discs. Only a mix other than copying tells a
    // pixel painted twice; a metafile records calls, not pixels.
    if (dc->GetROP2() != R2_COPYPEN || dc->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE) {
        Paint(dc, m, sp, PD_CURVE);
        return;
    }
    // The visibility tests of Paint: the sub-path, then each curve member.
    sp.CtrlBBox();
    CRect box, clip;
    floatBBox b = sp.ctrlBox;
    Transform(m, b, box);
    dc->GetClipBox(&clip);
    if (!Degenerate(box) && Disjoint(box, clip)) return;
    const bool allVisible = Inside(box, clip);
    const DevMap dev(m);
    std::vector<POINT> run;
    auto draw = [&] {
        // Pieces of at most kPointLimit points, each starting where the last ended.
        for (std::size_t at = 0; at + 1 < run.size();) {
            const std::size_t count = std::min(run.size() - at, std::size_t(kPointLimit));
            if (!dc->Polyline(run.data() + at, int(count))) {
                dc->MoveTo(run[at].x, run[at].y);
                for (std::size_t i = at + 1; i < at + count; ++i)
                    dc->LineTo(run[i].x, run[i].y);
            }
            at += count - 1;
        }
        run.clear();
    };
    bool drawn = false;
    POINT last{};
    for (std::uint16_t i = 0; i < n; ++i) {
        const PathMember& pm = sp.members[i];
        if (pm.IsCurve() && !allVisible) {
            floatBBox cb;
            pm.CtrlBBox(cb);
            CRect memberBox;
            Transform(m, cb, memberBox);
            if (!Degenerate(memberBox) && Disjoint(memberBox, clip)) continue;
        }
        const POINT s = dev(pm.start), e = dev(pm.end);
        if (!pm.IsCurve() && Same(s, e)) continue;
        // A member that starts elsewhere than the run ends begins a run of its own, as its
        // MoveTo does.
        if (run.empty() || !Same(run.back(), s)) {
            draw();
            run.push_back(s);
        }
        if (pm.IsCurve()) {
            Flattener f(run, m);
            f.Member(pm, false);
        } else {
            run.push_back(e);
        }
        drawn = true;
        last = run.back();
    }
    draw();
    // The current position where the members' LineTo calls leave it.
    if (drawn) dc->MoveTo(last.x, last.y);
}

int Paint(CDC* dc, const floatTMatrix& m, Path& path, ContourProcessor* proc, unsigned flags) {
    if (!dc || path.subPaths.Filled() == 0) return 0;
    CRect box, clip;
    if (!PathBox(m, path, box)) return 0;
    dc->GetClipBox(&clip);
    if (!(flags & PP_NO_CLIP_TEST) && !Degenerate(box) && Disjoint(box, clip)) return 0;
    if (flags & PP_BOX_ONLY) {
        if (flags & PP_FILL) return dc->Rectangle(box.left, box.top, box.right, box.bottom);
        dc->MoveTo(box.left, box.top);
        dc->LineTo(box.right, box.top);
        dc->LineTo(box.right, box.bottom);
        dc->LineTo(box.left, box.bottom);
        dc->LineTo(box.left, box.top);
        return 1;
    }
    int result = 1;
    if (flags & PP_FILL) {
        CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
        dc->SetPolyFillMode(ALTERNATE);
        BandPainter bands(m, path, false);
        long top = std::max(box.top, clip.top), bottom = std::min(box.bottom, clip.bottom);
        if (flags & PP_NO_CLIP_TEST)
            top = box.top, bottom = box.bottom;
        else
            bands.Columns(clip);
        if (!bands.Fill(dc, proc, top, bottom, false)) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            result = 0;
        }
        if (bands.split) bands.Outline(dc, proc, top, bottom);
        if (oldPen) dc->SelectObject(oldPen);
    }
    if (flags & PP_STROKE) {
        if (flags & PP_NODE_DISPLAY) {
            unsigned spFlags = flags & ~unsigned(PP_FILL | PP_BOX_ONLY);
            if (Inside(box, clip)) spFlags |= PD_ALL_VISIBLE;
            for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i)
                Paint(dc, m, path.subPaths[i], spFlags);
        } else {
            std::vector<POINT> own;
            for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i) {
                SubPath& sp = path.subPaths[i];
                const std::vector<POINT>& pts = DevicePoints(m, sp, own);
                if (pts.size() < 2) continue;
                if (pts.size() <= std::size_t(kPointLimit) &&
                    dc->Polyline(pts.data(), int(pts.size()))) {
                    Contour(proc, dc, pts, false);
                    continue;
                }
                Paint(dc, m, sp, PD_CURVE | (flags & PP_NO_CLIP_TEST));
            }
        }
    }
    return result;
}

int Paint(CDC* dc, const floatTMatrix& m, Path& path, unsigned flags) {
    return Paint(dc, m, path, nullptr, flags);
}

unsigned long long BandPoints() {
    return bandPoints;
}

namespace {

// PathRegion with every point moved by `shift` device pixels.
int ShiftedPathRegion(CRgn* rgn, const floatTMatrix& m, Path& path, const RECT* visible,
                      POINT shift) {
    if (!rgn) return 0;
    CRect box;
    if (!PathBox(m, path, box)) return 0;
    box.OffsetRect(shift.x, shift.y);
    bool anyClosed = false;
    for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i)
        anyClosed = anyClosed || path.subPaths[i].IsClosed();
    if (!anyClosed) return 0;
    // The rows that can be seen.
    const bool banded = visible != nullptr;
    if (banded) {
        const CRect seen(visible);
        box.top = std::max(box.top, seen.top);
        box.bottom = std::min(box.bottom, seen.bottom);
        if (box.top >= box.bottom || box.right < seen.left || box.left > seen.right) return 0;
    }
    BandPainter bands(m, path, true, shift);
    if (banded)
        bands.Columns(*visible);
    else
        bands.Limit(kWholeRegionPerPoint * std::max(bands.Points(), std::size_t(kPointLimit)));
    std::vector<POINT> points;
    std::vector<INT> counts;
    if (bands.Collect(box.top, box.bottom, banded, points, counts)) {
        if (counts.empty()) return 0;
        CRgn built;
        if (!(counts.size() == 1 ? built.CreatePolygonRgn(points.data(), counts[0], ALTERNATE)
                                 : built.CreatePolyPolygonRgn(points.data(), counts.data(),
                                                              int(counts.size()), ALTERNATE)))
            return 0;
        if (banded && !AndRows(built, box.top, box.bottom)) return 0;
        return rgn->Attach(built.Detach());
    }
    // Too many points for one call: bands of fewer, OR-combined.
    CRgn built;
    if (!bands.Region(built, box.top, box.bottom, banded, 0)) {
        if (bands.Spent()) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return rgn->Attach(built.Detach());
}

} // namespace

int PathRegion(CRgn* rgn, const floatTMatrix& m, Path& path, const RECT* visible) {
    return ShiftedPathRegion(rgn, m, path, visible, POINT{0, 0});
}

int Clip(CDC* dc, floatTMatrix m, Path& path) {
    if (!dc) return 0;
    if (path.subPaths.Filled() == 0) return 1;
    POINT org{0, 0};
    GetViewportOrgEx(dc->m_hDC, &org);
    if (auto* preview = dynamic_cast<CPreviewDC*>(dc)) {
        CRect printer;
        if (!PathBox(m, path, printer)) return 0;
        POINT a{printer.left, printer.top}, b{printer.right, printer.bottom};
        preview->PrinterDPtoScreenDP(&a);
        preview->PrinterDPtoScreenDP(&b);
        floatTMatrix toScreen;
        toScreen.BoxTransformation(float(printer.left), float(printer.top), float(printer.right),
                                   float(printer.bottom), float(a.x), float(a.y), float(b.x),
                                   float(b.y));
        m *= toScreen;
    }
    // The origin moves the points in whole pixels, as it moves those of a fill: the region's
    // edges are the fill's wherever the origin lies (a band of a view has one of its own).
    // The clip box in device pixels: the region need not reach beyond it. A preview maps onto
    // the screen and a metafile is played at any size: their regions are made whole.
    RECT clip{};
    bool culled = false;
    if (dynamic_cast<CPreviewDC*>(dc) == nullptr &&
        GetDeviceCaps(dc->m_hDC, TECHNOLOGY) != DT_METAFILE) {
        const int kind = GetClipBox(dc->m_hDC, &clip);
        if (kind == NULLREGION) return 0;
        if (kind != ERROR) {
            POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
            LPtoDP(dc->m_hDC, corners, 2);
            clip = RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                        std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
            culled = true;
        }
    }
    CRgn rgn;
    if (!ShiftedPathRegion(&rgn, m, path, culled ? &clip : nullptr, org)) return 0;
    int r = dc->SelectClipRgn(&rgn, RGN_AND);
    return r == NULLREGION || r == ERROR ? 0 : 1;
}

int MakePath(CDC* dc, const floatTMatrix& m, Path& path, int closedOnly, int openOnly) {
    if (!dc) return 0;
    auto qualifies = [&](const SubPath& sp) {
        if (closedOnly) return sp.IsClosed();
        if (openOnly) return !sp.IsClosed(); // an empty sub-path counts as open
        return true;
    };
    bool any = false;
    for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i)
        any = any || qualifies(path.subPaths[i]);
    if (!any) return 0;
    dc->BeginPath();
    for (std::uint16_t i = 0; i < path.subPaths.Filled(); ++i) {
        const SubPath& sp = path.subPaths[i];
        if (!qualifies(sp) || sp.members.Filled() == 0) continue;
        POINT s = Dev(m, sp.members[0].start);
        dc->MoveTo(s.x, s.y);
        for (std::uint16_t k = 0; k < sp.members.Filled(); ++k) {
            const PathMember& pm = sp.members[k];
            if (pm.IsCurve()) {
                POINT pts[3] = {Dev(m, pm.ctrl1), Dev(m, pm.ctrl2), Dev(m, pm.end)};
                dc->PolyBezierTo(pts, 3);
            } else {
                POINT e = Dev(m, pm.end);
                dc->LineTo(e.x, e.y);
            }
        }
    }
    dc->EndPath();
    return 1;
}
