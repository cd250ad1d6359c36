#pragma once
// The grid of the envelope tool: column and row lines over the selection's box, each cell
// with its own transformation. A double click by the left or right box edge adds a row line
// at the pointer's height, by the bottom or top edge a column line, and removes a line that
// is there already; the box edges stay. Any change of the lines starts the cells afresh.

#include <distort/CGridTrans.h>

#include "distort/DistortionMode.h"

class GridEditor : public DistortionMode {
    DECLARE_DYNAMIC(GridEditor)
public:
    enum { NoEdge = 0, SideEdge = 1, BottomTopEdge = 2 };

    void SetView(COleSheetView* sheetView, BOOL fresh) override;
    void Activate() override;
    void Deactivate(COleOperatingMode* next) override;
    void DrawFeedback(CDC* dc, const floatTMatrix* matrix) override;
    // The grid lines go and come back with the preview.
    void HideFeedback() override;
    void ShowFeedback() override;
    BOOL OnLButtonDown(UINT flags, int x, int y) override;
    BOOL OnLButtonUp(UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    NonLinearTrans* GetTransform() override { return &grid; }

    // 1 by the left or right edge, 2 by the bottom or top one, 0 elsewhere or outside.
    int BoxEdge(const floatPoint& p) const;
    // Removes the inner position within t of v, or inserts v in order; FALSE (nothing done)
    // when the cells of the new grid would pass the arrays' limits.
    BOOL ToggleLine(floatDynArr& positions, float v, float t);
    // The grid-line path from the positions, then the preview and the handles.
    void BuildGridLines();
    // Cells at rest for the lattice of columns x rows cells; FALSE when it cannot be held.
    virtual BOOL FitsLimits(std::uint32_t columns, std::uint32_t rows) const;

    CGridTrans grid;
    Path gridLines;
    // The grid lines, XOR-drawn beside the preview.
    XorFeedback gridFeedback{*this,
                             [this](CDC* dc, const floatTMatrix& m) { PaintGridLines(dc, m); }};

protected:
    GridEditor();
    void PaintGridLines(CDC* dc, const floatTMatrix& m);
    void ShowGridLines();
    void OnGridReset();
    DECLARE_MESSAGE_MAP()
};
