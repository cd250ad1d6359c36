#pragma once
// The circle of radius 1 about the origin as four cubic quarter arcs, counter-clockwise from
// (1, 0) through (0, 1), (-1, 0) and (0, -1). Round gradients, ellipse shapes, arcs of text
// and the sphere envelope are built on it.

#include "pathkit/Path.h"

// Control point distance of a quarter circle of radius 1 (0x3F0D6289).
inline constexpr float UnitCircleKappa = 0.5522848f;

// Appends the circle to the path as one closed sub-path.
void AppendUnitCircle(Path& path);
// Replaces the path's contents (its accuracy stays) by the circle alone, prepared.
void MakeUnitCircle(Path& path);
