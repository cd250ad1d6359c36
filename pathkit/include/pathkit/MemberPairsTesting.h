#pragma once
// Test hook of the searches between members (touch points, crossings, coinciding members): how
// many candidate pairs one search held at once.

#include <cstddef>

#include "pathkit/export.h"

// The most pairs a search held at once since the last reset.
PATHKIT_API std::size_t SdMemberPairsPeak();
PATHKIT_API void SdResetMemberPairsPeak();
// The most pairs a search may hold; one that would hold more throws LimitCheckError.
PATHKIT_API std::size_t SdMemberPairsLimit();
// A smaller limit, so that a test reaches it with few members; 0 puts the library's back.
PATHKIT_API void SdSetMemberPairsLimit(std::size_t pairs);
