/*
 * Splits a traced path into regions by pass, after moving each non-empty subpath through the
 * placement matrix. A subpath's pass is the low byte of its state. With at most one pass, the
 * outlines are joined into one path and PathGroup splits it into islands, each a region carrying
 * the first outline's pass. Otherwise each outline becomes its own region, followed by the
 * outlines whose smallest enclosing outline it is, and the regions come out in rising pass order.
 */
#include "trace/TraceRegions.h"

#include <algorithm>
#include <numeric>

#include <pathkit/PathGroup.h>

namespace {

double BoxArea(const floatBBox& b) {
    return double(b.right - b.left) * double(b.top - b.bottom);
}

bool BoxInside(const floatBBox& inner, const floatBBox& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

} // namespace

std::vector<TraceRegion> TraceRegions(const Path& traced, const floatTMatrix& placement,
                                      int passCount) {
    std::vector<int> passes;
    std::vector<SubPath> outlines;
    for (std::uint16_t i = 0; i < traced.subPaths.Filled(); ++i) {
        // Subpaths without members are skipped, which keeps passes and outlines aligned index by
        // index.
        if (traced.subPaths[i].members.Filled() == 0) continue;
        passes.push_back(int(traced.subPaths[i].state & 0xFF));
        outlines.emplace_back(traced.subPaths[i]);
        outlines.back().Transform(placement);
        outlines.back().Validate(SP_ALL_INVALID);
    }
    std::vector<TraceRegion> regions;
    if (outlines.empty()) return regions;

    if (passCount <= 1) {
        Path all;
        for (SubPath& sp : outlines)
            all.AddSubPath(sp);
        PathGroup islands;
        islands << all;
        for (std::uint16_t k = 0; k < islands.Filled(); ++k) {
            TraceRegion region;
            region.pass = passes.front();
            for (std::uint16_t j = 0; j < islands[k].subPaths.Filled(); ++j)
                region.outlines.emplace_back(islands[k].subPaths[j]);
            regions.push_back(std::move(region));
        }
        return regions;
    }

    // The region directly round each outline: the smallest that holds it.
    const size_t n = outlines.size();
    std::vector<long> parent(n, -1);
    for (size_t j = 0; j < n; ++j) {
        double best = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i == j || !BoxInside(outlines[j].accBox, outlines[i].accBox)) continue;
            const double area = BoxArea(outlines[i].accBox);
            // An enclosing box must be strictly larger in area, and among candidates the smallest
            // wins. The cheap box tests run before IsContainedBy.
            if (area <= BoxArea(outlines[j].accBox)) continue;
            if (parent[j] >= 0 && area >= best) continue;
            if (!outlines[j].IsContainedBy(outlines[i])) continue;
            parent[j] = long(i);
            best = area;
        }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // stable_sort keeps outlines of equal pass in their traced order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return passes[a] < passes[b]; });
    for (size_t i : order) {
        TraceRegion region;
        region.pass = passes[i];
        region.outlines.emplace_back(outlines[i]);
        for (size_t j = 0; j < n; ++j)
            if (parent[j] == long(i)) region.outlines.emplace_back(outlines[j]);
        regions.push_back(std::move(region));
    }
    return regions;
}
