#pragma once
// The regular-shape tool: polygons, ellipses and stars. Keeps the kind, corner flag and corner
// count of new shapes, changes them on the shape being edited (one "Modify shape" step each),
// and shows the drag's size in the status bar while creating.

#include "shape/ShapeMode.h"

class CRegShapeObj;

namespace RegShapeIds {
constexpr UINT KindPolygon = 32860, KindEllipse = 32810, KindStar = 32811;
constexpr UINT CornerFlag = 32812;
// Corner counts 3 to 10.
constexpr UINT CornersFirst = 32861, CornersLast = 32868;
// The tool-options bar and the corner-count field on it.
constexpr UINT ToolBar = 270;
constexpr UINT CornerField = 1510;
// Status texts while creating: method 0 (radius), 1 (diameter), 2 (width, height).
constexpr UINT StatusCentre = 278, StatusCircle = 279, StatusRectangle = 280;
constexpr int MinCorners = 3, MaxCorners = 100;
} // namespace RegShapeIds

class RegShapeMode : public ShapeMode {
    DECLARE_DYNCREATE(RegShapeMode)
public:
    // Takes a selected shape's parameters (ShapeMode), then the kind of startKind.
    void Activate() override;
    void OnMouseMove(UINT flags, int x, int y) override;
    // A regular shape under the pointer becomes the selection; then the tool's menu.
    BOOL OnRButtonDown(UINT flags, int x, int y) override;
    // Properties, the corner counts, convert to an editable shape; copy, cut, delete.
    void BuildContextMenu(CMenu* menu) override;
    void BuildToolBar() override;
    void DestroyToolBar() override;

    CShapeObj* GetEditedShape() override;
    void SelectShapeForEditing(CShapeObj* shape) override;
    void CreateShape() override;

    void SetKind(int kind);
    // The tool box's rectangle (Polygon: four corners) or ellipse: the kind of new shapes; the
    // edited shape stays as it is.
    void ChooseKind(int kind);
    void ToggleCornerFlag();
    // n in 3..100.
    void SetCorners(int n);
    // The corner field shows the tool's count.
    void UpdateCornerField();
    // The typed corner count taken (3 to 100); anything else beeps and is shown back.
    void ReadCornerField();

    // A new star's inner radius for n points.
    static float StarInnerRadius(int n, float innerAngle = 0.5f);

    int shapeKind = 0;
    int cornerFlag = 0;
    int cornerCount = 4;
    // The kind its tool-box button asked for, chosen once the tool runs (-1: none).
    int startKind = -1;
    CFilterEdit cornerField;

protected:
    void OnKind(UINT id);
    void OnKindPolygon() { OnKind(RegShapeIds::KindPolygon); }
    void OnKindEllipse() { OnKind(RegShapeIds::KindEllipse); }
    void OnKindStar() { OnKind(RegShapeIds::KindStar); }
    void OnUpdateKind(CCmdUI* pCmdUI);
    void OnCornerFlag();
    void OnUpdateCornerFlag(CCmdUI* pCmdUI);
    void OnCorners(UINT id);
    void OnBoxRectangle() { ChooseKind(0); }
    void OnBoxEllipse() { ChooseKind(1); }
    // Pressed while new shapes are of the button's kind.
    void OnUpdateBoxKind(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    CRegShapeObj* EditedRegShape();
    // The parameter change already made on the shape: rebuilt, repainted, "Modify shape".
    void ModifyShape(CRegShapeObj* shape, const floatBBox& handlesBefore);
    void ShowCreateStatus();
};
