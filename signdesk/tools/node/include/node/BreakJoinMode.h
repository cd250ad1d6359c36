#pragma once
// The node tool's break-and-join sub-mode: drag the end at a node. Dropped on an open end the
// two open sub-paths are joined (of one path or of two, the emptied object removed), on the
// other end of its own sub-path it closes it; dropped elsewhere a joint is broken, or an open
// end just moves. Ctrl at the press on a joint drags the end of the member before the node.

#include "node/NodeEditMode.h"

class BreakJoinMode : public NodeEditMode {
    DECLARE_DYNCREATE(BreakJoinMode)
public:
    int GetSubModeId() const override { return 5; }
    BOOL CanBandSelect() const override { return FALSE; }
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;

    // The two members at the dragged node shared their point at the press.
    BOOL connected = FALSE;

private:
    // The dragged point inside the working copy (curCopy).
    floatPoint* dragged = nullptr;
    // The member index that was dragged (the stored one, which cur points at).
    int draggedIndex = -1;
    // Joins the dragged sub-path with the open end found at the drop; the path's own sub-path
    // (same = TRUE) or another path's.
    void Join(CPathObj* owner, int foundSubPath);
};
