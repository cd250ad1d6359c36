#pragma once
// Whether painting an object into a clip box can draw anything: the rule path and group
// objects apply at the top of their Paint, so that a caller walking many objects (a band of
// the view) skips those outside before it saves and restores the context for each.

#include <mfc/CRect.h>
#include <pathkit/BBox.h>
#include <pathkit/TMatrix.h>

class CPathObj;
class CSignObj;

// The box in device pixels, grown by one pixel so that a box of zero width or height (a
// horizontal or vertical line) still counts, misses the clip box. With zeroAreaMisses an
// overlap of no width or height counts as a miss too (groups).
bool PaintBoxMisses(const floatTMatrix& m, const floatBBox& box, const CRect& clip,
                    bool zeroAreaMisses, int reach = 0);
// Pixels a path object's painting reaches beyond its control box under m: half the pen of the
// outline stroked along its open sub-paths (the closed ones' outline is clipped inside).
int OutlineReach(const CPathObj& path, const floatTMatrix& m);
// True when obj's Paint is a path's or group's and draws nothing into clip; false for objects
// that paint by rules of their own (bitmaps, foreign and embedded objects), which are painted.
bool PaintMissesClip(CSignObj* obj, const floatTMatrix& m, const CRect& clip);
