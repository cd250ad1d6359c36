#pragma once
// What a trace becomes when it is accepted as objects: regions, each an outer outline with
// the holes directly inside it, in the order of their passes.
//
// A one-pass trace keeps its holes: its outlines are split into islands as the path's own
// nesting gives them. In a trace of several passes every outline encloses a filled region
// (the tracer drops holes there, as the colours inside are traced by their own passes); each
// region then takes the regions directly inside it, of whatever pass, as its holes, so that
// no two objects overlap and none hides another, whatever order their layers are drawn in.

#include <vector>

#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>

struct TraceRegion {
    int pass = 0;
    // The outer outline first, then its holes; mapped by the placement.
    std::vector<SubPath> outlines;
};

// The pass of each outline is the low byte of its state word.
std::vector<TraceRegion> TraceRegions(const Path& traced, const floatTMatrix& placement,
                                      int passCount);
