#pragma once
// The envelope tool: every cell of the grid is bent through an envelope of four cubic edges.
// The lattice holds (3C + 1) x (3R + 1) points row by row for C x R cells: grid crossings
// (nodes), the two inner control points of every cell edge, and inner points that are never
// shown or used. Shift makes a node carry its control points and keeps an edge smooth across
// a node; Shift+Ctrl mirrors the opposite control point.

#include <pathkit/DynArr.h>

#include "distort/GridEditor.h"

class EnvelopeMode : public GridEditor {
    DECLARE_DYNCREATE(EnvelopeMode)
public:
    EnvelopeMode() = default;
    void ResetHandles() override;
    void DrawHandles(CDC* dc, const floatTMatrix& m) override;
    int HitHandle(const floatPoint& p) override;
    void GetHandlePoint(int index, floatPoint& out) override;
    BOOL DragHandle() override;
    BOOL FitsLimits(std::uint32_t columns, std::uint32_t rows) const override;

    enum PointKind { Node, EdgeControl, Inner };
    PointKind KindOf(int index) const;
    int LatticeWidth() const { return int(grid.columns) * 3 + 1; }
    int LatticeHeight() const { return int(grid.rows) * 3 + 1; }
    floatPoint& At(int c, int r) { return lattice[std::uint16_t(r * LatticeWidth() + c)]; }
    // The cell's envelope from its four lattice edges.
    void UpdateCell(std::uint32_t i, std::uint32_t j);

    DynArr<floatPoint> lattice{16};
};
