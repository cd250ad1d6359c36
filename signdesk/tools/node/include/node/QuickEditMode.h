#pragma once
// The node tool's one-click sub-modes: the member under the pointer is highlighted, and a
// click on it runs one node command (a corner, a round corner, the line onto the cross-hair,
// the line deleted). A click elsewhere only selects paths.

#include "node/NodeEditMode.h"

class QuickEditMode : public NodeEditMode {
    DECLARE_DYNCREATE(QuickEditMode)
public:
    BOOL CanBandSelect() const override { return FALSE; }
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT, int, int) override { return TRUE; }
    BOOL OnLButtonDblClk(UINT, int, int) override { return TRUE; }
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnTrackRect(UINT, const CRect*) override {}
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    void Deactivate(COleOperatingMode* next) override;

    // Whether the node tool's current hit is one this sub-mode acts on.
    virtual BOOL AcceptsHit() { return TRUE; }

    // The member under the pointer after the last move (none: -1).
    int underMember = -1;

protected:
    // Hover, then the command on the member under the pointer, or the selection click.
    BOOL QuickAction(UINT flags, int x, int y, void (NodeEditMode::*command)());
    // Whether the hit is accepted on a selected path.
    BOOL HitAccepted();
    void EraseHighlight();
    // The highlighted member in the selection colour, 4 pixels wide, XOR-drawn.
    void DrawHighlight(CDC* dc, const floatTMatrix& m);

    PathMember highlighted;
    XorFeedback highlightFeedback{*this,
                                  [this](CDC* dc, const floatTMatrix& m) { DrawHighlight(dc, m); }};
    BOOL highlightHidden = FALSE;
};

class CornerMode : public QuickEditMode {
    DECLARE_DYNCREATE(CornerMode)
public:
    int GetSubModeId() const override { return 1; }
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
};

class CornerRoundingMode : public QuickEditMode {
    DECLARE_DYNCREATE(CornerRoundingMode)
public:
    int GetSubModeId() const override { return 2; }
    BOOL AcceptsHit() override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
};

class LineSnappingMode : public QuickEditMode {
    DECLARE_DYNCREATE(LineSnappingMode)
public:
    int GetSubModeId() const override { return 3; }
    BOOL AcceptsHit() override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
};

class LineDeletingMode : public QuickEditMode {
    DECLARE_DYNCREATE(LineDeletingMode)
public:
    int GetSubModeId() const override { return 4; }
    BOOL AcceptsHit() override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
};
