/*
 * Edits a grid envelope in which every grid cell gets its own sphere-envelope transformation whose
 * four edges are cubic curves taken from one shared lattice of points. Each cell span holds three
 * lattice steps each way, so nodes sit where both lattice indices are multiples of three and the
 * points between them are curve controls. ResetHandles builds the lattice from the grid lines and
 * creates the cells. A drag moves one lattice point, and with Shift its neighbours or the control
 * opposite it, then refits through UpdateCell only the cells around it.
 */
#include "distort/EnvelopeMode.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDC.h>
#include <model/CEnvSphereTrans.h>
#include <model/ToolGeometry.h>
#include <sheet/COleSheetView.h>

IMPLEMENT_DYNCREATE(EnvelopeMode, GridEditor)

namespace {

constexpr int MarkerRadius = 4;

// Builds a curved member from a to d, with b and c as its two controls.
PathMember Cubic(const floatPoint& a, const floatPoint& b, const floatPoint& c,
                 const floatPoint& d) {
    PathMember m(a, d);
    m.flags = PM_CURVE;
    m.ctrl1 = b;
    m.ctrl2 = c;
    return m;
}

} // namespace

BOOL EnvelopeMode::FitsLimits(std::uint32_t columns, std::uint32_t rows) const {
    // Besides the cell count, the lattice of (3C+1) by (3R+1) points must fit a point array; the
    // product is taken in 64 bits.
    return GridEditor::FitsLimits(columns, rows) &&
           (std::uint64_t(columns) * 3 + 1) * (std::uint64_t(rows) * 3 + 1) <=
               DynArr<floatPoint>::DefaultLimit;
}

EnvelopeMode::PointKind EnvelopeMode::KindOf(int index) const {
    // Points are stored row by row, so the column is the remainder and the row the quotient by the
    // lattice width; in a one-cell lattice of width 4, index 5 is column 1, row 1, an inner point,
    // and index 1 is an edge control.
    const int c = index % LatticeWidth(), r = index / LatticeWidth();
    const bool cNode = c % 3 == 0, rNode = r % 3 == 0;
    if (cNode && rNode) return Node;
    if (cNode || rNode) return EdgeControl;
    return Inner;
}

void EnvelopeMode::ResetHandles() {
    lattice.Reset();
    const std::uint32_t C = grid.columns, R = grid.rows;
    // An empty grid, or one past the limits, leaves the lattice empty and sets no cells.
    if (C == 0 || R == 0 || !FitsLimits(C, R)) return;
    // Appends one lattice row at height y: for each column span its left end and the points a
    // third and two thirds across, then the right end of the last span.
    auto appendRow = [&](float y) {
        for (std::uint32_t i = 1; i <= C; ++i) {
            const float x0 = grid.x[std::uint16_t(i - 1)], x1 = grid.x[std::uint16_t(i)];
            for (int m = 0; m < 3; ++m)
                lattice.Append(floatPoint(x0 + m * (x1 - x0) / 3, y));
        }
        lattice.Append(floatPoint(grid.x[std::uint16_t(C)], y));
    };
    // Rows go bottom to top in the same thirds, so for a 90 by 60 box with one cell, lattice[1] is
    // (30, 0), lattice[4] is (0, 20) and lattice[15] is (90, 60).
    for (std::uint32_t j = 1; j <= R; ++j) {
        const float y0 = grid.y[std::uint16_t(j - 1)], y1 = grid.y[std::uint16_t(j)];
        for (int m = 0; m < 3; ++m)
            appendRow(y0 + m * (y1 - y0) / 3);
    }
    appendRow(grid.y[std::uint16_t(R)]);
    // Each cell gets a new transformation at a third of the default accuracy and is fitted at once
    // to its part of the lattice.
    for (std::uint32_t j = 0; j < R; ++j)
        for (std::uint32_t i = 0; i < C; ++i) {
            grid.SetCell(i, j, new CEnvSphereTrans(Path::DefAccuracy / 3, 30, 0, 0));
            UpdateCell(i, j);
        }
}

void EnvelopeMode::UpdateCell(std::uint32_t i, std::uint32_t j) {
    auto* cell = static_cast<CEnvSphereTrans*>(grid.GetCell(i, j));
    if (cell == nullptr) return;
    // Cell (i, j) starts at lattice column 3i and row 3j and spans four points each way, so it
    // shares its border points with its neighbours.
    const int c = int(i) * 3, r = int(j) * 3;
    const PathMember bottom = Cubic(At(c, r), At(c + 1, r), At(c + 2, r), At(c + 3, r));
    const PathMember right =
        Cubic(At(c + 3, r), At(c + 3, r + 1), At(c + 3, r + 2), At(c + 3, r + 3));
    const PathMember top =
        Cubic(At(c, r + 3), At(c + 1, r + 3), At(c + 2, r + 3), At(c + 3, r + 3));
    const PathMember left = Cubic(At(c, r), At(c, r + 1), At(c, r + 2), At(c, r + 3));
    // Edges run bottom and top from left to right, right and left upwards.
    cell->SetPatch(grid.CellBox(i, j), bottom, right, top, left);
}

void EnvelopeMode::DrawHandles(CDC* dc, const floatTMatrix& m) {
    for (std::uint16_t k = 0; k < lattice.Filled(); ++k) {
        const PointKind kind = KindOf(k);
        // Inner points are neither drawn nor hit; nodes get square markers and edge controls round
        // ones.
        if (kind == Inner) continue;
        floatPoint p = lattice[k];
        m.Transform(p.x, p.y);
        // Rounded to the nearest pixel.
        const int x = int(std::floor(p.x + 0.5f)), y = int(std::floor(p.y + 0.5f));
        if (kind == Node)
            DrawSquareMarker(dc, x, y, MarkerRadius);
        else
            DrawRoundMarker(dc, x, y, MarkerRadius);
    }
}

int EnvelopeMode::HitHandle(const floatPoint& p) {
    const float t = HandleTolerance();
    for (std::uint16_t k = 0; k < lattice.Filled(); ++k) {
        if (KindOf(k) == Inner) continue;
        const floatPoint& q = lattice[k];
        // A square tolerance around each point; the first point in lattice order within it wins,
        // and -1 means none.
        if (std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y)) < t) return k;
    }
    return -1;
}

void EnvelopeMode::GetHandlePoint(int index, floatPoint& out) {
    if (index >= 0 && index < int(lattice.Filled())) out = lattice[std::uint16_t(index)];
}

BOOL EnvelopeMode::DragHandle() {
    const int k = draggedHandle;
    if (k < 0 || k >= int(lattice.Filled())) return FALSE;
    const int W = LatticeWidth(), H = LatticeHeight();
    const int c = k % W, r = k / W;
    floatPoint& point = At(c, r);
    // Nothing changes while the pointer is still on the point.
    if (currentWorld == point) return FALSE;
    ShowKeyHints(1, 1, 0, 0);
    const int C = int(grid.columns), R = int(grid.rows);
    int i = c / 3, j = r / 3;
    // The last lattice column or row lies on the far edge of the last cell, so it is counted to
    // that cell.
    if (i == C) --i;
    if (j == R) --j;
    floatPoint p = currentWorld;
    const bool ctrl = (mouseFlags & MK_CONTROL) != 0, shift = (mouseFlags & MK_SHIFT) != 0;
    // With Ctrl the target goes through RotatePointAbout with the view's cross-hair angle, or zero
    // without a view, before anything moves.
    if (ctrl) RotatePointAbout(point.x, point.y, p, view != nullptr ? view->crossHairAngle : 0.0);
    const float dx = p.x - point.x, dy = p.y - point.y;
    point = p;
    const PointKind kind = KindOf(k);
    auto inside = [&](int cc, int rr) { return cc >= 0 && cc < W && rr >= 0 && rr < H; };
    // Shift on a node moves its up to four direct neighbours, its edge controls, by the same
    // offset; neighbours outside the lattice are skipped.
    if (kind == Node && shift) {
        // The node carries its edge control points.
        const int around[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : around) {
            if (!inside(n[0], n[1])) continue;
            floatPoint& q = At(n[0], n[1]);
            q = floatPoint(q.x + dx, q.y + dy);
        }
    }
    if (kind == EdgeControl && shift) {
        // n is the node the control belongs to and o the control across that node; for control (2,
        // 0) they are (3, 0) and (4, 0), and a control on the outer border has no opposite, so
        // nothing else moves.
        int nc = c, nr = r, oc = c, orow = r;
        if (c % 3 == 1) {
            nc = c - 1;
            oc = c - 2;
        } else if (c % 3 == 2) {
            nc = c + 1;
            oc = c + 2;
        } else if (r % 3 == 1) {
            nr = r - 1;
            orow = r - 2;
        } else {
            nr = r + 1;
            orow = r + 2;
        }
        if (inside(nc, nr) && inside(oc, orow)) {
            const floatPoint node = At(nc, nr);
            floatPoint& opposite = At(oc, orow);
            const double ddx = double(node.x) - p.x, ddy = double(node.y) - p.y;
            const double length = std::hypot(ddx, ddy);
            // A control dragged onto its node pulls the opposite control onto the node as well.
            if (length == 0) {
                opposite = node;
            } else if (ctrl) {
                opposite = floatPoint(float(node.x + ddx), float(node.y + ddy));
            } else {
                // Smooth: the opposite control keeps its distance and takes the direction.
                const double keep =
                    std::hypot(double(opposite.x) - node.x, double(opposite.y) - node.y);
                opposite = floatPoint(float(node.x + ddx / length * keep),
                                      float(node.y + ddy / length * keep));
            }
        }
    }
    // The cells touched by the moved point and any point moved with it lie in the 3 by 3 block
    // around cell (i, j); cells outside the grid are skipped.
    for (int jj = j - 1; jj <= j + 1; ++jj)
        for (int ii = i - 1; ii <= i + 1; ++ii)
            if (ii >= 0 && ii < C && jj >= 0 && jj < R)
                UpdateCell(std::uint32_t(ii), std::uint32_t(jj));
    return TRUE;
}
