/*
 * Keeps the cell table of a grid transformation in step with its sorted positions. SetBox, or a
 * change of x and y followed by ResetCells, rebuilds an all-null table of columns * rows slots,
 * and SetCell then fills it. TransformPoint finds the holding cell through IntervalOf on each axis
 * and hands the point to that cell, or leaves the point where it is when the cell is null.
 */
#include "distort/CGridTrans.h"

#include <algorithm>

namespace {

// The interval of a sorted position list that holds v: the first whose ends enclose it,
// else the last; values below the first position take the first interval.
std::uint32_t IntervalOf(const floatDynArr& pos, std::uint32_t intervals, float v) {
    // No intervals, or v below the first position, gives 0; the negated test also sends a NaN
    // there. With positions 0, 10, 20: v = 10 matches interval 0 first, v = 25 falls through to
    // interval 1, and v = -5 gives 0.
    if (intervals <= 1 || !(v >= pos[0])) return 0;
    for (std::uint32_t i = 0; i + 1 < intervals; ++i)
        if (pos[std::uint16_t(i)] <= v && v <= pos[std::uint16_t(i + 1)]) return i;
    // The loop never tests the last interval, so it takes every value past the others, whether
    // inside it or beyond it.
    return intervals - 1;
}

} // namespace

void TransformationCellDynArr::DeleteCells(std::uint16_t first, std::uint16_t n) noexcept {
    // The sum is taken in unsigned, so first + n cannot wrap at 16 bits before the clip.
    unsigned end = unsigned(first) + n;
    if (end > Filled()) end = Filled();
    for (unsigned i = first; i < end; ++i)
        delete (*this)[std::uint16_t(i)];
}

void TransformationCellDynArr::Destroy() noexcept {
    // The cells are deleted before the base frees the pointer block that holds them.
    if (Filled() != 0) DeleteCells(0, Filled());
    DynArr<NonLinearTrans*>::Destroy();
}

CGridTrans::CGridTrans() : NonLinearTrans(Path::DefAccuracy, 30, 0, 0) {}

void CGridTrans::SetBox(const floatBBox& box) {
    x.Reset();
    y.Reset();
    x.Append(box.left);
    x.Append(box.right);
    y.Append(box.bottom);
    y.Append(box.top);
    ResetCells();
}

void CGridTrans::ResetCells() {
    cells.Destroy();
    columns = rows = 0;
    if (x.Filled() < 2 || y.Filled() < 2) return;
    const std::uint32_t c = x.Filled() - 1u, r = y.Filled() - 1u;
    // The product is taken in 64 bits, so a huge count is caught instead of wrapping into a small
    // one.
    if (std::uint64_t(c) * r > TransformationCellDynArr::DefaultLimit)
        throw TransformationCellDynArr::LimitCheck();
    for (std::uint32_t k = 0; k < c * r; ++k)
        *cells.Append() = nullptr;
    columns = c;
    rows = r;
}

void CGridTrans::SetCell(std::uint32_t i, std::uint32_t j, NonLinearTrans* cell) {
    // An out-of-range cell is still taken over and deleted at once, so the caller never keeps it.
    if (i >= columns || j >= rows) {
        delete cell;
        return;
    }
    NonLinearTrans*& slot = cells[std::uint16_t(j * columns + i)];
    // Setting the same pointer again keeps it alive instead of deleting what is stored.
    if (slot != cell) delete slot;
    slot = cell;
}

NonLinearTrans* CGridTrans::GetCell(std::uint32_t i, std::uint32_t j) const {
    if (i >= columns || j >= rows) return nullptr;
    return cells[std::uint16_t(j * columns + i)];
}

void CGridTrans::FindCell(const floatPoint& p, std::uint32_t& i, std::uint32_t& j) const {
    i = IntervalOf(x, columns, p.x);
    j = IntervalOf(y, rows, p.y);
}

NonLinearTrans* CGridTrans::FindCell(const floatPoint& p) const {
    if (columns == 0 || rows == 0) return nullptr;
    std::uint32_t i, j;
    FindCell(p, i, j);
    return GetCell(i, j);
}

floatBBox CGridTrans::CellBox(std::uint32_t i, std::uint32_t j) const {
    // Expects i < columns and j < rows; min and max give a proper box for positions in either
    // order.
    const float x0 = x[std::uint16_t(i)], x1 = x[std::uint16_t(i + 1)];
    const float y0 = y[std::uint16_t(j)], y1 = y[std::uint16_t(j + 1)];
    floatBBox box;
    box.left = std::min(x0, x1);
    box.right = std::max(x0, x1);
    box.bottom = std::min(y0, y1);
    box.top = std::max(y0, y1);
    return box;
}

void CGridTrans::TransformPoint(floatPoint& p) {
    // A point in a null cell, or a grid with no cells, stays where it is.
    if (NonLinearTrans* cell = FindCell(p)) cell->TransformPoint(p);
}
