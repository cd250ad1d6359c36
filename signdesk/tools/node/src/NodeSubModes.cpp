// The switch between the node tool and its sub-modes.
#include "node/NodeEditMode.h"

#include <iterator>

#include <mfc/CCmdUI.h>
#include <sheet/COleSheetView.h>
#include <view/CSignView.h>

#include "node/BreakJoinMode.h"
#include "node/DragEditMode.h"
#include "node/QuickEditMode.h"

namespace {

// Returns the index of command in NodeIds::SubModeCommands, or -1 when it is not listed; that
// index is the sub-mode id that NewSubMode takes and GetSubModeId is compared with.
int SubModeOf(UINT command) {
    for (int i = 0; i < int(std::size(NodeIds::SubModeCommands)); ++i)
        if (NodeIds::SubModeCommands[i] == command) return i;
    return -1;
}

// Makes a fresh tool for a sub-mode id; ids outside 0 to 8 give nullptr, which OnSwitchSubMode
// treats as nothing to do.
NodeEditMode* NewSubMode(int id) {
    switch (id) {
    case 0: return new NodeEditMode;
    case 1: return new CornerMode;
    case 2: return new CornerRoundingMode;
    case 3: return new LineSnappingMode;
    case 4: return new LineDeletingMode;
    case 5: return new BreakJoinMode;
    case 6: return new CurveInterpMode;
    case 7: return new LineInterpMode;
    case 8: return new IntersectionMode;
    default: return nullptr;
    }
}

} // namespace

BOOL NodeEditMode::OnSwitchSubMode(UINT id) {
    const int sub = SubModeOf(id);
    // An unknown command, a missing view or the sub-mode already active leaves the tool in place;
    // TRUE marks the command handled on every path.
    if (sub < 0 || view == nullptr || sub == GetSubModeId()) return TRUE;
    NodeEditMode* mode = NewSubMode(sub);
    if (mode == nullptr) return TRUE;
    // This tool is retired by the view and deleted once its handler has returned.
    if (auto* signView = dynamic_cast<CSignView*>(view))
        signView->SwitchMode(mode);
    else
        view->InstallMode(mode);
    return TRUE;
}

void NodeEditMode::OnUpdateSubMode(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    // A button is checked only when its command maps to the same sub-mode id this tool reports.
    pCmdUI->SetCheck(SubModeOf(pCmdUI->m_nID) == GetSubModeId() ? 1 : 0);
}
