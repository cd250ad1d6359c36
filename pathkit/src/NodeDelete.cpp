/*
 * Removes nodes and connections from sub-paths. Two neighbouring members are merged into one,
 * refitted as a curve when either is curved and otherwise drawn straight. Runs of selected nodes
 * are replaced by one refitted curve, one line, or two lines meeting at a corner, depending on
 * kind. Selected line members are dropped, splitting their sub-paths. Each edit invalidates all
 * derived data of the sub-path, and the path-level functions rebuild it.
 */
#include "pathkit/NodeDelete.h"

#include "MemberRefitter.h"
#include "NodeGeometry.h"
#include "pathkit/Path.h"
#include "pathkit/SubPath.h"

using namespace nodegeom;

namespace {

// A straight member whose control points lie on its ends.
PathMember LineBetween(const floatPoint& s, const floatPoint& e, std::uint16_t flags) {
    PathMember m(s, e);
    m.ctrl1 = s;
    m.ctrl2 = e;
    m.flags = flags;
    return m;
}

// Node i is judged from the member before it (Prev of i) together with member i.
bool NodeSelectedAt(const SubPath& sp, unsigned i) {
    return IsNodeSelected(sp.members[sp.members.Prev(int(i))], sp.members[std::uint16_t(i)]);
}

// Replaces the run first .. last; returns the number of members now in its place, 0 when the
// run stays. refused counts the runs of kind 2 whose outer tangents never cross.
unsigned DeleteRun(SubPath& sp, unsigned first, unsigned last, int kind, int& refused) {
    const PathMember& a = sp.members[std::uint16_t(first)];
    const PathMember& b = sp.members[std::uint16_t(last)];
    // Kind 0 refits the whole run as one curve; if the fit fails, the run stays and 0 is returned.
    if (kind == 0) {
        MemberRefitter refitter(sp.accuracy);
        for (unsigned k = first; k <= last; ++k)
            refitter.Feed(sp.members[std::uint16_t(k)]);
        PathMember curve;
        if (!refitter.Fit(curve)) return 0;
        curve.flags = PM_CURVE | PM_SELECTED | PM_CHANGED;
        ReplaceRun(sp, first, last, &curve, 1);
        return 1;
    }
    // Kind 1 draws one line from the run's start to its end, whatever curves lay between.
    if (kind == 1) {
        PathMember line = LineBetween(a.start, b.end, PM_SELECTED | PM_CHANGED);
        ReplaceRun(sp, first, last, &line, 1);
        return 1;
    }
    if (kind == 2) {
        // Three members mean at least two selected nodes. For example, nodes 3 and 4 give the run
        // of members 2 to 4; one selected node is left alone.
        if (last - first + 1 < 3) return 0;
        floatPoint corner;
        // The corner is where the tangent leaving the run's start meets the tangent arriving at
        // its end.
        if (!CrossLines(a.start, StartTangentTo(a), EndTangentFrom(b), b.end, corner)) {
            ++refused;
            return 0;
        }
        PathMember lines[2] = {LineBetween(a.start, corner, PM_SELECTED | PM_CHANGED),
                               LineBetween(corner, b.end, PM_SELECTED | PM_CHANGED)};
        ReplaceRun(sp, first, last, lines, 2);
        return 2;
    }
    // Any other kind leaves the run.
    return 0;
}

} // namespace

// Refits only when one side is curved; the result keeps a's flags plus PM_CURVE, and becomes a
// line when it is straight within the accuracy. Two lines, or a failed fit, give a line with a's
// flags minus PM_CURVE.
void DeleteConnection(const PathMember& a, const PathMember& b, PathMember& out, float accuracy) {
    float acc = Path::ValidAccuracy(accuracy);
    std::uint16_t lineFlags = std::uint16_t(a.flags & ~PM_CURVE);
    if (a.IsCurve() || b.IsCurve()) {
        MemberRefitter refitter(acc);
        refitter.Feed(a);
        refitter.Feed(b);
        PathMember fitted;
        if (refitter.Fit(fitted)) {
            fitted.flags = std::uint16_t(a.flags | PM_CURVE);
            if (fitted.IsLine(acc)) MakeLine(fitted);
            out = fitted;
            return;
        }
    }
    out = LineBetween(a.start, b.end, lineFlags);
}

// Returns the index of the merged member, or -1. Node 0 is merged only on a closed sub-path, after
// rotating so that it sits at index 1; the index returned then refers to the rotated order.
int DeleteConnectionAt(SubPath& sp, unsigned node) {
    std::uint16_t n = sp.members.Filled();
    if (n < 2 || node >= n) return -1;
    if (node == 0) {
        if (!sp.IsClosed()) return -1;
        sp.Rotate(n - 1);
        node = 1;
    }
    PathMember merged;
    DeleteConnection(sp.members[std::uint16_t(node - 1)], sp.members[std::uint16_t(node)], merged,
                     sp.accuracy);
    merged.flags |= PM_CHANGED;
    sp.members[std::uint16_t(node - 1)] = merged;
    sp.members.DeleteAt(std::uint16_t(node), 1);
    sp.Invalidate(SP_ALL_INVALID);
    return int(node - 1);
}

// Returns how many kind 2 runs were refused.
int DeleteSelNodesIn(SubPath& sp, int kind) {
    int refused = 0;
    std::uint16_t n = sp.members.Filled();
    if (!n) return refused;
    if (sp.IsClosed()) {
        unsigned selected = 0, lastUnselected = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (NodeSelectedAt(sp, i)) {
                ++selected;
            } else {
                lastUnselected = i;
            }
        }
        if (!selected) return refused;
        // With every node selected, the closed sub-path is emptied entirely.
        if (selected == n) {
            sp.members.Destroy();
            sp.clusters.Destroy();
            sp.Invalidate(SP_ALL_INVALID);
            return refused;
        }
        // Node 0 is then unselected, so no run wraps around the end of the array.
        if (NodeSelectedAt(sp, 0)) sp.Rotate(int(lastUnselected));
    }
    // Node 0 (an open sub-path's start) and the end of an open sub-path are never removed.
    for (unsigned i = 1; i < sp.members.Filled();) {
        if (!NodeSelectedAt(sp, i)) {
            ++i;
            continue;
        }
        unsigned j = i + 1;
        while (j < sp.members.Filled() && NodeSelectedAt(sp, j))
            ++j;
        // Nodes i to j-1 are selected, so the run spans members i-1 to j-1. For nodes 3 and 4, j
        // is 5; one new member makes i 4, and a kept run makes i 6.
        unsigned placed = DeleteRun(sp, i - 1, j - 1, kind, refused);
        // Past the new members, or past the run when it stayed.
        i = placed ? i - 1 + placed + 1 : j + 1;
    }
    // Invalidates even when nothing changed.
    sp.Invalidate(SP_ALL_INVALID);
    return refused;
}

int DeleteSelNodesIn(Path& path, int kind) {
    int refused = 0;
    for (SubPath& sp : path.subPaths)
        refused += DeleteSelNodesIn(sp, kind);
    // Rebuilds what each sub-path invalidated.
    path.Validate(SP_ALL_INVALID);
    return refused;
}

void DeleteSelLinesIn(Path& path) {
    Path built(Path::ValidAccuracy(path.accuracy));
    for (SubPath& sp : path.subPaths) {
        std::uint16_t n = sp.members.Filled();
        if (!n) continue;
        // A closed sub-path whose first and last members are kept is rotated to start after its
        // last selected member; with none selected, no rotation happens.
        if (sp.IsClosed() && !sp.members[0].IsPMSelected() &&
            !sp.members[std::uint16_t(n - 1)].IsPMSelected()) {
            // The kept run around the closing node is drawn as one piece.
            for (std::uint16_t i = n; i-- > 0;) {
                if (sp.members[i].IsPMSelected()) {
                    sp.Rotate(i + 1);
                    break;
                }
            }
        }
        for (const PathMember& m : sp.members) {
            // A selected member is dropped and ends the piece being built.
            if (m.IsPMSelected()) {
                built.ClosePath();
            } else {
                built.building.members.Append(m);
            }
        }
        built.ClosePath();
    }
    built.Invalidate(SP_ALL_INVALID);
    built.Prepare();
    // The path takes over the built sub-paths, building, boxes and accuracy, so its accuracy
    // becomes the valid one.
    path.subPaths.Destroy();
    path.subPaths = built.subPaths;
    path.building.Destroy();
    path.building = built.building;
    path.ctrlBox = built.ctrlBox;
    path.accBox = built.accBox;
    path.accuracy = built.accuracy;
}
