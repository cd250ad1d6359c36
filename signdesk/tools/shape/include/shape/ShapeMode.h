#pragma once
// The base of the shape tools: drags out a new parametric shape (from its centre, across its
// circumscribed circle or in a rectangle; Ctrl makes the drag square), drags the handles of the
// shape being edited on a copy that replaces it on release, merges a new shape into or cuts it
// from the selected path (AutoMerge), and takes a click as a selection. The concrete tool says
// which shape is edited, how one is selected for editing and what a new shape is.

#include <select/SelectMode.h>

class CPathObj;
class CShapeObj;

namespace ShapeIds {
// Drawing method: from the centre, across the circumscribed circle, in a rectangle.
constexpr UINT MethodCentre = 32793, MethodCircle = 32807, MethodRectangle = 32808;
// AutoMerge: off, merge into the selected path, cut from it.
constexpr UINT MergeOff = 32961, MergeUnite = 32962, MergeSubtract = 32963;
constexpr UINT CursorCreate = 159;
} // namespace ShapeIds

class ShapeMode : public SelectMode {
    DECLARE_DYNAMIC(ShapeMode)
public:
    enum { Idle = 0, Creating = 1, EditingHandle = 2 };

    ~ShapeMode() override;
    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void HideFeedback() override;
    void ShowFeedback() override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    void BuildToolBar() override;
    void DestroyToolBar() override;
    // The handle of the edited shape under p (Chebyshev, pick distance; first index wins), -1.
    int HitHandle(floatPoint& p) override;
    // A round marker on every handle of the working shape, else of the edited shape.
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;

    // The shape whose handles may be dragged, or null.
    virtual CShapeObj* GetEditedShape() = 0;
    // Makes the shape the only selection (null: nothing selected) and takes its parameters.
    virtual void SelectShapeForEditing(CShapeObj* shape) = 0;
    // Puts a new shape with the tool's parameters into workingShape.
    virtual void CreateShape() = 0;

    CShapeObj* workingShape = nullptr;
    floatPoint pressWorld{0, 0};
    floatPoint currentWorld{0, 0};
    floatBBox savedBox;
    int handleIndex = -1;
    int feedbackHidden = 0;

protected:
    // The selected path a new shape merges into: exactly one selected, unlocked, editable path.
    CPathObj* GetMergeTarget();
    void SelectMergeTarget(CPathObj* path);
    // The working shape's placement from the press point and the current point.
    void UpdatePlacement();
    // The design's selection summary, the handles and preview repainted, the status.
    void RefreshSelection();
    float PickDistance() const;
    float SnapDistance() const;

    void OnMethod(UINT id);
    void OnMethodCentre() { OnMethod(ShapeIds::MethodCentre); }
    void OnMethodCircle() { OnMethod(ShapeIds::MethodCircle); }
    void OnMethodRectangle() { OnMethod(ShapeIds::MethodRectangle); }
    void OnUpdateMethod(CCmdUI* pCmdUI);
    void OnAutoMerge(UINT id);
    void OnMergeOff() { OnAutoMerge(ShapeIds::MergeOff); }
    void OnMergeUnite() { OnAutoMerge(ShapeIds::MergeUnite); }
    void OnMergeSubtract() { OnAutoMerge(ShapeIds::MergeSubtract); }
    void OnUpdateAutoMerge(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The working shape and its handles, XOR-drawn by shapeFeedback while there is one.
    void DrawShape(CDC* dc, const floatTMatrix& m);
    void ShowShapeFeedback();
    // Ctrl while creating: the drag made square on its horizontal extent.
    void MakeSquare();
    void FinishCreation(UINT flags, floatPoint release);
    void FinishHandleEdit();
    void TakeClick(floatPoint p);
    // Merges or cuts the new shape into the target on a copy of it; FALSE (design unchanged)
    // when the combination fails.
    BOOL MergeInto(CPathObj* target, CShapeObj* shape);
    XorFeedback shapeFeedback{*this, [this](CDC* dc, const floatTMatrix& m) { DrawShape(dc, m); }};
};
