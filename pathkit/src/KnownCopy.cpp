/*
 * Copies a path so that what is already known about it stays valid in the copy. Carried over are
 * the pending and curve state, the boxes, the cluster count and the normal mark, and, optionally,
 * each sub-path's clusters through CarryClusters. This is done only when the path and every
 * sub-path already have the valid accuracy; otherwise a plain copy is returned.
 */
#include "pathkit/KnownCopy.h"

#include "NormalForm.h"

namespace {

Path CopyKeepingWhatIsKnown(const Path& path, bool carryClusters) {
    const float accuracy = Path::ValidAccuracy(path.accuracy);
    bool same = accuracy == path.accuracy;
    for (const SubPath& sp : path.subPaths)
        same = same && sp.accuracy == accuracy;
    // One differing accuracy, whether the path's own or any sub-path's, falls back to the copy
    // constructor, and nothing known is carried.
    if (!same) return Path(path);

    Path copy(accuracy);
    copy.pending = path.pending;
    copy.curveState = path.curveState;
    copy.subPaths.Grow(path.subPaths.Filled());
    for (const SubPath& sp : path.subPaths) {
        // The sub-path's copy keeps its boxes, state, depth and turn, not its clusters.
        SubPath* c = copy.subPaths.Append(sp);
        if (carryClusters) CarryClusters(sp, *c);
    }
    copy.ctrlBox = path.ctrlBox;
    copy.accBox = path.accBox;
    copy.clusterCount = path.clusterCount;
    // The normal mark is set only when the source has it, never inferred.
    if (path.IsNormal()) copy.MarkNormal();
    return copy;
}

} // namespace

Path KnownCopy(const Path& path) {
    return CopyKeepingWhatIsKnown(path, true);
}

Path KnownCopyWithoutClusters(const Path& path) {
    return CopyKeepingWhatIsKnown(path, false);
}
