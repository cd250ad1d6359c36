#pragma once
// The device points of sub-paths kept by the thread's DevicePointScope, for the drawing
// functions.

#include <vector>

#include "win32/base.h"

class SubPath;
class floatTMatrix;

namespace devicepoints {

// Whether a scope lives on this thread.
bool Active();
// The points kept for sp under m, made from the members sp has now; null when none are (or
// no scope lives).
const std::vector<POINT>* Find(const SubPath& sp, const floatTMatrix& m);
// Keeps `points` (sp flattened under m) when a scope lives and has room: they are moved into
// it and the kept ones returned; else null, and `points` stay with the caller.
const std::vector<POINT>* Keep(const SubPath& sp, const floatTMatrix& m,
                               std::vector<POINT>& points);
// Counts a sub-path flattened.
void Counted();

} // namespace devicepoints
