// The clean-up operations of the node editor: snapping, selecting members by shape, corners,
// alignment and rounding.
#include <cmath>

#include "model/CEditablePathIterator.h"
#include "model/CNodeEditor.h"
#include "model/CPathObj.h"
#include "pathkit/CornerEdit.h"
#include "pathkit/NodeCleanup.h"
#include "pathkit/NodeEdit.h"
#include "pathkit/PathMeasure.h"
#include "pathkit/PathQueries.h"

namespace {

// Sets (select) or clears the member's selection bits; true when its flags changed.
bool SetSelected(PathMember& m, bool select) {
    // The old flags are kept so that the result and PM_CHANGED follow a real change. Selecting a
    // member whose selection bits are already set returns false and leaves PM_CHANGED alone.
    const std::uint16_t old = m.flags;
    if (select)
        m.flags |= PM_ALL_SEL;
    else
        m.flags &= std::uint16_t(~PM_ALL_SEL);
    if (m.flags == old) return false;
    m.flags |= PM_CHANGED;
    return true;
}

// Calls op(sub-path) on every sub-path of every path the editor works on; a path whose op
// reported a change gets its stamp.
template <class Op> void ForEachSubPath(CNodeEditor* pEditor, Op&& op) {
    // The loop stops when CurrentPath returns null. op runs on every sub-path of a path even after
    // an earlier one reported a change, and the stamp is recomputed once per changed path.
    for (CSelectedPathIterator it(pEditor); CPathObj* pPath = it.CurrentPath(); it.Next()) {
        bool changed = false;
        for (SubPath& sp : pPath->m_path.subPaths)
            if (op(sp)) changed = true;
        if (changed) pPath->UpdateStamp();
    }
}

} // namespace

void CNodeEditor::SnapLines(float angle, float tolerance, int selectedOnly) {
    ForEachSubPath(this, [&](SubPath& sp) {
        // The stamp follows the snap result alone; RecoverConnectionsIn runs on each sub-path
        // whether or not a line snapped.
        const bool snapped = SnapLinesIn(sp, angle, tolerance, selectedOnly) != 0;
        RecoverConnectionsIn(sp);
        return snapped;
    });
}

void CNodeEditor::SelectMembersByShape(int angleTest, float angle, float angleTol, int lengthTest,
                                       float minLength, float maxLength, int spinTest,
                                       float minSpin, float maxSpin, int select) {
    ForEachSubPath(this, [&](SubPath& sp) {
        bool changed = false;
        for (PathMember& m : sp.members) {
            // The negated comparisons also skip a member whose angle, length or spin measures NaN.
            // A disabled test lets every member through, so with all three tests off every member
            // of the sub-path is selected or deselected.
            if (angleTest && !(std::fabs(MinAngle(m.end - m.start, angle)) < angleTol)) continue;
            if (lengthTest) {
                const float length = GetPMLength(m, 0.01f);
                // Bounds are inclusive, here and for spin: a member exactly minLength long passes.
                if (!(minLength <= length && length <= maxLength)) continue;
            }
            if (spinTest) {
                const double spin = std::fabs(m.Spin());
                if (!(minSpin <= spin && spin <= maxSpin)) continue;
            }
            if (SetSelected(m, select != 0)) changed = true;
        }
        return changed;
    });
}

void CNodeEditor::MakeCorners() {
    ForEachSubPath(this, [](SubPath& sp) { return CreateCornersIn(sp) != 0; });
}

void CNodeEditor::AlignPoints(float value, float tolerance, int axisY, int apply) {
    ForEachSubPath(this,
                   [&](SubPath& sp) { return AlignIn(sp, value, tolerance, axisY, apply) != 0; });
}

void CNodeEditor::RoundCorners(float maxAngle, float minAngleOrRadius, int apply) {
    ForEachSubPath(this, [&](SubPath& sp) {
        bool changed = false;
        // Node 0 of an open sub-path is its free start, no corner.
        const unsigned firstNode = sp.IsClosed() ? 0 : 1;
        // Filled() and n are re-read on each pass because RoundCornerAt can change the member
        // count. i is advanced by the count it returns, so the loop steps past what it reports.
        for (unsigned i = firstNode; i < sp.members.Filled(); ++i) {
            const std::uint16_t n = sp.members.Filled();
            // On a closed sub-path, i = 0 takes the last member as prev, which joins the end back
            // to the start.
            PathMember& prev = sp.members[std::uint16_t(i == 0 ? n - 1 : i - 1)];
            PathMember& next = sp.members[std::uint16_t(i)];
            // Only corners between two straight members are handled.
            if (prev.IsCurve() || next.IsCurve()) continue;
            if (apply) {
                if (!prev.IsPMSelected() || !next.IsPMSelected()) continue;
                i += unsigned(RoundCornerAt(sp, i, minAngleOrRadius));
                changed = true;
            } else {
                // When not applying, minAngleOrRadius is the lower angle bound. A corner in range
                // selects both of its members, and the path counts as changed even if they were
                // already selected.
                const double a = std::fabs(Angle(prev, next));
                if (!(minAngleOrRadius <= a && a <= maxAngle)) continue;
                SetSelected(prev, true);
                SetSelected(next, true);
                changed = true;
            }
        }
        return changed;
    });
}
