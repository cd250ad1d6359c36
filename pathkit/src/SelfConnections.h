#pragma once
// The crossing search of a contour with itself over chosen member pairs, for
// SubPath::ConnectsAtNewMembers.

#include <utility>
#include <vector>

class SubPath;

// The crossings GetIntersections(sp, sp) finds between the given members (i < j); they are
// appended to sp's intersection list.
int GetSelfIntersections(SubPath& sp, const std::vector<std::pair<unsigned, unsigned>>& pairs);
