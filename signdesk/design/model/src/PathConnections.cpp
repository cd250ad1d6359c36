#include "model/PathConnections.h"

#include "pathkit/NodeEdit.h"
#include "pathkit/Path.h"

namespace {
// The node-selection bits of the members.
constexpr std::uint16_t NodeSelection = 0x3C00;
constexpr float SmoothAngle = 0.0034906585f; // 0.2 degrees
constexpr float SymmetricRatio = 0.01f;
} // namespace

void DetectPathConnections(Path& path) {
    path.SetPMState(NodeSelection, 0, 0, 0);
    // Pass 0 selects the smooth joints; pass 2 classifies the selected ones without reshaping.
    // Both change flags only, so the boxes and clusters they mark for rebuilding are the same
    // after both: they are worked out once, at the end.
    for (SubPath& sp : path.subPaths)
        DetectConnectionTypesIn(sp, 1, SmoothAngle, 1, SymmetricRatio, 0);
    for (SubPath& sp : path.subPaths)
        DetectConnectionTypesIn(sp, 1, SmoothAngle, 1, SymmetricRatio, 2);
    path.Validate(SP_ALL_INVALID);
    path.SetPMState(NodeSelection, 0, 0, 0);
    path.Prepare();
}
