#pragma once
// Drawing paths on a device context: fills and strokes for views, previews and printing, the
// node editor's display of members with node, control-point and gap marks, clip regions, GDI
// paths, and the device rectangle of a box. Design coordinates pass through the matrix and
// are rounded to integers as floor(v + 0.5); curves are flattened with the integer flattener
// at one device unit.

#include "pathkit/BBox.h"
#include "pathkit/Path.h"
#include "pathkit/PathMember.h"
#include "pathkit/SubPath.h"
#include "pathkit/TMatrix.h"
#include "pathkit/export.h"

class CDC;
class CRgn;
class CRect;

// Node display flags of Draw and the sub-path Paint (low and second byte of one word).
constexpr unsigned PD_CURVE = 0x2;          // draw curve members themselves
constexpr unsigned PD_NODES = 0x4;          // node marks at starts and ends, gap marks
constexpr unsigned PD_HANDLES = 0x8;        // control handles of curves
constexpr unsigned PD_ONLY_SELECTED = 0x20; // only members with PM_SELECTED
constexpr unsigned PD_ONLY_UNSELECTED = 0x40;
// Marks and handles only at the member's selected points: PM_START_SEL, PM_CTRL1_SEL,
// PM_CTRL2_SEL and PM_END_SEL of its flags (pathkit/NodeEdit.h).
constexpr unsigned PD_SELECTION_AWARE = 0x80;
constexpr unsigned PD_NO_VISIBILITY = 0x100; // no per-member visibility test
constexpr unsigned PD_ALL_VISIBLE = 0x200;   // set when the sub-path lies inside the clip box
constexpr unsigned PD_ONLY_CURVES = 0x400;   // only curve members
constexpr unsigned PD_ONLY_LINES = 0x800;    // only line members
// Flags of the path Paint.
constexpr unsigned PP_FILL = 0x1;
constexpr unsigned PP_STROKE = 0x2;
constexpr unsigned PP_BOX_ONLY = 0x10;
constexpr unsigned PP_NO_CLIP_TEST = 0x100;
// With PP_STROKE, any of these draws member by member with the node display.
constexpr unsigned PP_NODE_DISPLAY = 0xCEC;

// Receives the outline of what was filled or stroked, pixel by pixel.
class PATHKIT_API ContourProcessor {
public:
    virtual ~ContourProcessor();
    // One device point; the base does nothing.
    virtual void Output(CDC* dc, int x, int y);
    // Walks the digital line from (x1, y1) towards (x2, y2) with Bresenham steps (error term
    // starting at half the longer extent) and calls the point Output for every point but the
    // last.
    virtual void Output(CDC* dc, int x1, int y1, int x2, int y2);
};

// Fill (0x1) and/or stroke (0x2) of the path. 0 for an empty path or one outside the clip
// box; 0 also when part of a fill had to be given up because GDI kept failing down to a
// single piece of one row; else 1 (or the Rectangle result with 0x10 | 0x1). A fill cut into
// bands paints exactly what it paints whole. A contour with a point that the matrix makes not
// a number (an infinite coordinate times 0) has no place on the device: fills, strokes of
// whole contours, regions and clips leave it out, and the path's box is that of the rest (a
// path of nothing else is drawn as an empty one). The processor receives the outline of each
// polygon filled, once (also when the fill went in bands), and of each polyline stroked.
PATHKIT_API int Paint(CDC* dc, const floatTMatrix& m, Path& path, ContourProcessor* processor,
                      unsigned flags);
PATHKIT_API int Paint(CDC* dc, const floatTMatrix& m, Path& path, unsigned flags);
// Member-by-member display of one sub-path.
PATHKIT_API void Paint(CDC* dc, const floatTMatrix& m, SubPath& subPath, unsigned flags);
// The pixels of Paint(dc, m, subPath, PD_CURVE) for a solid pen that CreatePen makes (round
// ends and joins), faster: the members that join go to GDI as one polyline through one device
// mapping. On a metafile or with another mix than R2_COPYPEN, member by member as Paint does.
PATHKIT_API void StrokeContour(CDC* dc, const floatTMatrix& m, SubPath& subPath);
// One member.
PATHKIT_API void Draw(CDC* dc, const floatTMatrix& m, PathMember& member, unsigned flags);
// The region of the closed sub-paths (ALTERNATE), attached to rgn: 1, or 0 when there are
// none or the region cannot be made. Paths of more points than one GDI call takes are built
// in bands that are OR-combined; a whole region (no visible) whose bands would gather more
// than 64 times the path's points (many rows, each crossed by more edges than one call takes)
// is not made. With visible (device pixels), the region is exact only there:
// the polygons are cut to its rows before the region is made, so that its cost follows what
// can be seen, not how far the path reaches; 0 when the path misses it.
PATHKIT_API int PathRegion(CRgn* rgn, const floatTMatrix& m, Path& path,
                           const RECT* visible = nullptr);
// Intersects the clip region with the path: 0 when nothing stays visible or the region
// cannot be made (callers skip drawing), else 1. An empty path changes nothing (1). The
// region is made for the context's clip box only (but on a metafile, which may be played at
// any size, or a preview, which maps onto the screen).
PATHKIT_API int Clip(CDC* dc, floatTMatrix m, Path& path);
// The device points that fills and regions have gathered on this thread for their GDI calls
// (polygons cut to bands and their steps, also those of calls that would take too many): what
// tests and benchmarks count.
PATHKIT_API unsigned long long BandPoints();
// A GDI path of all, the closed or the open sub-paths: 1, or 0 when none qualifies.
PATHKIT_API int MakePath(CDC* dc, const floatTMatrix& m, Path& path, int closedOnly, int openOnly);
// The device rectangle of the box's four transformed corners, its edges within the box range
// (SdDeviceBox): its width and height never overflow.
PATHKIT_API void Transform(const floatTMatrix& m, floatBBox& box, CRect& rect);
