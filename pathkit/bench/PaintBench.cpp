// Filling text outlines on a printer page: pathkit's Paint on a 24-bit DIB section against
// cairo filling the same outlines even-odd without antialiasing. The timed peer gets the
// curves (device points rounded as Paint rounds them) and flattens them itself, as Paint
// does; the pixel comparison uses cairo on Paint's own polygons. 200 lines of DejaVu Sans
// (FreeType) on an A4 page at 300 dpi.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <cairo.h>

#include "LetteringPage.h"
#include "PeerTable.h"
#include "pathkit/IntBez3Base.h"
#include "win32/GdiTesting.h"

namespace {

using lettering::PageH;
using lettering::PageMatrix;
using lettering::PageW;
using lettering::TextLines;
using Page = lettering::Page;

// The polygons Paint hands to the GDI: device points rounded as floor(v + 0.5), curves through
// the integer flattener at one device unit.
struct Flat : IntBez3Base {
    std::vector<POINT>* out;
    // Called by the flattener for each point it produces; Add drops a point equal to the previous
    // one.
    void Output(intPoint& p) override { Add(p.x, p.y); }
    void Add(int x, int y) {
        if (out->empty() || out->back().x != x || out->back().y != y) out->push_back(POINT{x, y});
    }
};
// Rounds half up, as floor(v + 0.5): 2.5 becomes 3 and -2.5 becomes -2.
POINT Dev(const floatTMatrix& m, floatPoint p) {
    float x = p.x, y = p.y;
    m.Transform(x, y);
    return POINT{LONG(std::floor(double(x) + 0.5)), LONG(std::floor(double(y) + 0.5))};
}
// Open subpaths are skipped. Each member's end is added after any flattened curve points,
// duplicates are dropped, and contours of fewer than 3 points are discarded. Contours are grouped
// per line so each line is filled in one call.
std::vector<std::vector<std::vector<POINT>>> FlatLines(std::vector<Path>& lines) {
    floatTMatrix m = PageMatrix();
    std::vector<std::vector<std::vector<POINT>>> out;
    for (Path& line : lines) {
        std::vector<std::vector<POINT>> polys;
        for (const SubPath& sp : line.subPaths) {
            if (!sp.IsClosed()) continue;
            std::vector<POINT> pts;
            Flat f;
            f.out = &pts;
            for (std::uint16_t i = 0; i < sp.members.Filled(); ++i) {
                const PathMember& pm = sp.members[i];
                POINT s = Dev(m, pm.start), e = Dev(m, pm.end);
                // The contour's start is added once, from the first member.
                if (i == 0) f.Add(s.x, s.y);
                if (pm.IsCurve()) {
                    POINT c1 = Dev(m, pm.ctrl1), c2 = Dev(m, pm.ctrl2);
                    intPoint a, b, c, d;
                    a.Fill(s.x, s.y);
                    b.Fill(c1.x, c1.y);
                    c.Fill(c2.x, c2.y);
                    d.Fill(e.x, e.y);
                    f.CalcCurve(a, b, c, d);
                }
                f.Add(e.x, e.y);
            }
            if (pts.size() >= 3) polys.push_back(std::move(pts));
        }
        out.push_back(std::move(polys));
    }
    return out;
}

// The outlines in device points, as Paint rounds them: a start, then per member a line
// (one point) or a curve (three).
struct DeviceMember {
    bool curve;
    POINT c1, c2, end;
};
struct DeviceContour {
    POINT start;
    std::vector<DeviceMember> members;
};
std::vector<std::vector<DeviceContour>> CurveLines(std::vector<Path>& lines) {
    floatTMatrix m = PageMatrix();
    std::vector<std::vector<DeviceContour>> out;
    for (Path& line : lines) {
        std::vector<DeviceContour> contours;
        for (const SubPath& sp : line.subPaths) {
            // Open or empty subpaths are skipped.
            if (!sp.IsClosed() || sp.members.Filled() == 0) continue;
            DeviceContour c;
            c.start = Dev(m, sp.members[0].start);
            for (const PathMember& pm : sp.members)
                c.members.push_back(DeviceMember{pm.IsCurve(), Dev(m, pm.ctrl1), Dev(m, pm.ctrl2),
                                                 Dev(m, pm.end)});
            contours.push_back(std::move(c));
        }
        out.push_back(std::move(contours));
    }
    return out;
}

struct CairoPage {
    // An image surface the size of the page; antialiasing and the fill rule are set once for all
    // draws.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageW, PageH);
    cairo_t* cr = cairo_create(surface);
    CairoPage() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    ~CairoPage() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Clear() {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    void Draw(const std::vector<std::vector<std::vector<POINT>>>& lines) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const auto& polys : lines) {
            for (const auto& poly : polys) {
                // poly[0] is always present because FlatLines keeps only contours of 3 or more
                // points.
                cairo_move_to(cr, poly[0].x, poly[0].y);
                for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i].x, poly[i].y);
                cairo_close_path(cr);
            }
            // One fill per line, so even-odd applies across all of that line's contours together.
            cairo_fill(cr);
        }
        // Flushed so the surface's data can be read directly afterwards.
        cairo_surface_flush(surface);
    }
    void Draw(const std::vector<std::vector<DeviceContour>>& lines) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const auto& contours : lines) {
            for (const DeviceContour& c : contours) {
                cairo_move_to(cr, c.start.x, c.start.y);
                for (const DeviceMember& d : c.members)
                    if (d.curve)
                        cairo_curve_to(cr, d.c1.x, d.c1.y, d.c2.x, d.c2.y, d.end.x, d.end.y);
                    else
                        cairo_line_to(cr, d.end.x, d.end.y);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
    }
};

std::vector<Path>& SharedLines() {
    // Built once on the first call, then shared by the benchmarks, ComparePixels and PeerRow.
    static std::vector<Path> lines = TextLines();
    return lines;
}

void BM_PagePaint_pathkit(benchmark::State& state) {
    auto& lines = SharedLines();
    Page page;
    for (auto _ : state) {
        page.Clear();
        page.Draw(lines);
    }
    state.counters["lines"] = double(lines.size());
}

void BM_PagePaint_cairo(benchmark::State& state) {
    // The conversion to device curves is done outside the timed loop.
    auto curves = CurveLines(SharedLines());
    CairoPage page;
    for (auto _ : state) {
        page.Clear();
        page.Draw(curves);
    }
}

// cairo filling Paint's polygons: no flattening on its side.
void BM_PagePaint_cairoPolygons(benchmark::State& state) {
    auto flat = FlatLines(SharedLines());
    CairoPage page;
    for (auto _ : state) {
        page.Clear();
        page.Draw(flat);
    }
}

BENCHMARK(BM_PagePaint_pathkit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagePaint_cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagePaint_cairoPolygons)->Unit(benchmark::kMillisecond);

void ComparePixels() {
    auto& lines = SharedLines();
    Page page;
    page.Clear();
    page.Draw(lines);
    CairoPage cairo;
    cairo.Clear();
    // Both sides fill the same polygons, so the differences come from rasterisation alone.
    cairo.Draw(FlatLines(lines));
    SdGdiImage ours = SdGdiReadDC(page.dc.m_hDC);
    const unsigned char* data = cairo_image_surface_get_data(cairo.surface);
    int stride = cairo_image_surface_get_stride(cairo.surface);
    long differing = 0, inked = 0, onlyOurs = 0;
    for (int y = 0; y < PageH; ++y)
        for (int x = 0; x < PageW; ++x) {
            bool a = ours.at(x, y) == RGB(0, 0, 0);
            // The first byte of each 4-byte pixel is checked; white and black differ in every
            // channel, so one byte tells them apart.
            bool b = data[std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4] == 0;
            // differing counts pixels where the two sides disagree; onlyOurs counts those that are
            // black only on pathkit's page.
            differing += a != b;
            onlyOurs += a && !b;
            inked += a;
        }
    std::printf("%zu lines, %ld black pixels (pathkit), %ld pixels differ from cairo (%ld black only "
                "in pathkit's page)\n",
                lines.size(), inked, differing, onlyOurs);
}

} // namespace

// The page filled by each side, least of five.
void PeerRow() {
    auto& lines = SharedLines();
    auto curves = CurveLines(lines);
    Page page;
    CairoPage cairo;
    peertable::Table table("pathkit_paint_bench: 200 lines of lettering filled on A4 at 300 dpi");
    peertable::Row row{"page of lettering", 0, 0, "cairo",
                       "even-odd, no anti-aliasing, cairo flattens the curves"};
    // Each side is timed on the same curves, with Clear included in the timing.
    row.ours = peertable::LeastOf([&] {
        page.Clear();
        page.Draw(lines);
    });
    row.peer = peertable::LeastOf([&] {
        cairo.Clear();
        cairo.Draw(curves);
    });
    table.Add(row);
    table.Print();
}

int main(int argc, char** argv) {
    // The pixel comparison and the peer table are printed before Google Benchmark parses the
    // command line and runs.
    ComparePixels();
    PeerRow();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
