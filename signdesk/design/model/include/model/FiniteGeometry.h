#pragma once
// Whether geometry stays within the float range. A stored coordinate or matrix member must be
// a finite number, or the record that holds it is refused when read back: an object keeps
// finite values only, from a load and through every transform it accepts.

class floatBBox;
class floatPoint;
class floatTMatrix;
class Path;
class SubPath;

// Every member of m is a finite number.
bool IsFiniteMatrix(const floatTMatrix& m);
// a × m (a first, then m) has finite members.
bool ProductIsFinite(const floatTMatrix& a, const floatTMatrix& m);
// p maps to a finite point through m.
bool PointStaysFinite(floatPoint p, const floatTMatrix& m);
// The corners of box map to finite points through m. Then so does every point inside it: an
// affine map takes its extremes at the corners.
bool BoxStaysFinite(const floatBBox& box, const floatTMatrix& m);
// Every point of every member, control points too, is a finite number.
bool IsFinitePath(const Path& path);
bool IsFinitePath(const SubPath& sp);
// Every point of the path maps to a finite point through m (decided by its control box; an
// empty path always does).
bool PathStaysFinite(Path& path, const floatTMatrix& m);
// The same for one contour, point by point.
bool PathStaysFinite(const SubPath& sp, const floatTMatrix& m);
