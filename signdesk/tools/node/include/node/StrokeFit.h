#pragma once
// The curve fit of a freehand stroke: the points in order, fitted with cubic curves whose
// largest distance from the points stays within twice the accuracy (millimetres); an
// accuracy of 0 keeps a line per step. Points that are not finite are left out.

#include <vector>

#include <pathkit/Point.h>

class Path;

// Appends the fitted sub-path to out; false when fewer than two usable points give none.
bool FitStroke(const std::vector<floatPoint>& points, float accuracy, Path& out);
