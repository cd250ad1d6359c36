#pragma once
// The search for an open end near a point: the start of the first member or the end of the
// last member of a sub-path that is not closed. Within the tolerance means both axis distances
// at most the tolerance.

class CObArray;
class CPathObj;
class Path;
struct floatPoint;

// The first open end of path within the tolerance of p, skipping the point `excluded` (may be
// null); its sub-path index goes to subPath. Null when none.
floatPoint* FindOpenEndInPath(const floatPoint& p, const floatPoint* excluded, float tolerance,
                              Path& path, int* subPath);
// The same over the unlocked editable paths of the sheet, first to last; the path that holds
// the end goes to owner.
floatPoint* FindOpenEndNear(const floatPoint& p, const floatPoint* excluded, float tolerance,
                            CObArray* sheet, CPathObj** owner, int* subPath);
