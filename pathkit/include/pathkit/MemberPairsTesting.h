#pragma once
// Test hooks of the searches between members (touch points, crossings, coinciding members) and
// between the contours of paths (breaking, coinciding members, depths): how many candidate pairs
// one search held at once.

#include <cstddef>

#include "pathkit/export.h"

// The most pairs a search held at once since the last reset.
PATHKIT_API std::size_t SdMemberPairsPeak();
PATHKIT_API void SdResetMemberPairsPeak();
// The most pairs a search may hold; one that would hold more throws LimitCheckError.
PATHKIT_API std::size_t SdMemberPairsLimit();
// A smaller limit, so that a test reaches it with few members; 0 puts the library's back.
PATHKIT_API void SdSetMemberPairsLimit(std::size_t pairs);

// The most pairs of contours a search between the contours of paths held at once since the last
// reset.
PATHKIT_API std::size_t SdSubPathPairsPeak();
PATHKIT_API void SdResetSubPathPairsPeak();

// The entries of the grid of contour boxes that preparing a path looked at, to find the contours
// around each one, since the last reset.
PATHKIT_API std::size_t SdContourGridVisits();
PATHKIT_API void SdResetContourGridVisits();
