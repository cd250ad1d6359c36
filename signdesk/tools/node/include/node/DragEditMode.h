#pragma once
// The node tool's drag sub-modes: press on a node of the selected path, drag to another node of
// the same sub-path (the shorter way round a closed one is marked) and release: the members
// between them become one curve, one line, or the corner where the lines beside them meet.

#include "node/NodeEditMode.h"

class DragEditMode : public NodeEditMode {
    DECLARE_DYNCREATE(DragEditMode)
public:
    BOOL CanBandSelect() const override { return FALSE; }
    // A node: a start or an end point.
    virtual BOOL AcceptsHit() { return hitKind == HitStart || hitKind == HitEnd; }
    // The operation on the marked range, once the drag ends.
    virtual void ApplyNodeRange() {}

    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;

    // Selects the members from the drag's first node to the node of the current hit; FALSE when
    // that node is not on the first node's sub-path.
    BOOL MarkNodeRange();

    // Where the drag began: the object, sub-path and member, and the kind of the hit.
    CPathObj* originObject = nullptr;
    int originSubPath = -1, originMember = -1, originKind = HitNone;

protected:
    void OnSelectedPathClick() override;
    // Applies the range with DeleteSelectedNodes of kind and records the step; a range that
    // holds nothing records nothing.
    void ApplyRange(int kind, const char* step);
    // The selected members of the origin's sub-path, 4 pixels wide, XOR-drawn.
    void DrawRange(CDC* dc, const floatTMatrix& m);
    XorFeedback rangeFeedback{*this, [this](CDC* dc, const floatTMatrix& m) { DrawRange(dc, m); }};
    BOOL feedbackHidden = FALSE;
};

class CurveInterpMode : public DragEditMode {
    DECLARE_DYNCREATE(CurveInterpMode)
public:
    int GetSubModeId() const override { return 6; }
    void ApplyNodeRange() override { ApplyRange(0, "Curve interpolation"); }
};

class LineInterpMode : public DragEditMode {
    DECLARE_DYNCREATE(LineInterpMode)
public:
    int GetSubModeId() const override { return 7; }
    void ApplyNodeRange() override { ApplyRange(1, "Line interpolation"); }
};

class IntersectionMode : public DragEditMode {
    DECLARE_DYNCREATE(IntersectionMode)
public:
    int GetSubModeId() const override { return 8; }
    void ApplyNodeRange() override { ApplyRange(2, "Intersection creation"); }
};
