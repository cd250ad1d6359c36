#pragma once
// A painting scope. While one lives on a thread, the drawing functions of pathkit/PathDraw.h
// (fills, regions and clips, strokes) keep the device points of each sub-path they flatten
// and take them again for the same sub-path under the same matrix instead of flattening it
// again: calls that go through the same paths many times flatten each sub-path once. What it
// keeps costs memory and time of its own, worth it only where most sub-paths are drawn again
// (a fill takes its own points again for the bands it is split into without one). Kept points
// are taken only for a sub-path whose members are still those they were made from, so a path
// that changes meanwhile, or another in its place, is flattened afresh. Scopes nest; the
// points go when the outermost one ends.

#include "pathkit/export.h"

class PATHKIT_API DevicePointScope {
public:
    DevicePointScope();
    ~DevicePointScope();
    DevicePointScope(const DevicePointScope&) = delete;
    DevicePointScope& operator=(const DevicePointScope&) = delete;

    // The sub-paths the drawing functions have flattened into device points on this thread,
    // inside scopes or not: what tests and benchmarks count.
    static unsigned long long Flattenings();
};
