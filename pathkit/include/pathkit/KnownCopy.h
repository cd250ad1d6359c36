#pragma once
// A copy of a path that keeps what is known of its contours.

#include "pathkit/Path.h"
#include "pathkit/export.h"

// A deep copy of path's finished sub-paths, as Path's copy constructor makes it, but keeping
// what is known of each contour as it stands in path (boxes, clusters, turn, freedom from
// self-connections) and the normal form: the same members give the same answers, so nothing
// is worked out again. Where a sub-path's accuracy differs from the path's, the copy is the
// plain one, everything to be worked out again.
PATHKIT_API Path KnownCopy(const Path& path);
// The same copy with its clusters left to be built where they are asked for (they are marked
// invalid, as Path's copy constructor leaves them): one buffer less per contour, for copies
// handed on in numbers that few queries will search.
PATHKIT_API Path KnownCopyWithoutClusters(const Path& path);
