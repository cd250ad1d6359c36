#pragma once
// The grid transformation of the envelope tool: sorted column and row positions cut the box
// into cells, and each cell may hold its own transformation. A point goes through the
// transformation of the cell that holds it; a point on a shared line belongs to the
// lower-indexed cell, and a point outside the lattice to the nearest edge cell.

#include <cstdint>

#include <pathkit/BBox.h>
#include <pathkit/NonLinearTrans.h>
#include <settings/DynArrays.h>

// Owned cell transformations (or nulls), cell (i, j) at j * columns + i.
class TransformationCellDynArr : public DynArr<NonLinearTrans*> {
public:
    explicit TransformationCellDynArr(std::uint16_t growStep = DefaultGrowStep,
                                      std::uint16_t limit = DefaultLimit) noexcept
        : DynArr<NonLinearTrans*>(growStep, limit) {}
    ~TransformationCellDynArr() { Destroy(); }

    // Deletes the cells of first .. first + n - 1 (clipped to the filled count); the slots
    // keep their (now dangling) values and the count is unchanged.
    void DeleteCells(std::uint16_t first, std::uint16_t n) noexcept;
    // Deletes every cell and frees the block.
    void Destroy() noexcept;
};

class CGridTrans : public NonLinearTrans {
public:
    // Accuracy Path::DefAccuracy, slices of at most 30 accuracies.
    CGridTrans();

    // The box edges as the only positions: one cell, no transformation.
    void SetBox(const floatBBox& box);
    // Every cell null, the counts taken from the positions. Throws the array's LimitCheck
    // when columns * rows cells do not fit (nothing is lost then: the table is empty).
    void ResetCells();
    // Owns cell from now on; the cell it replaces is deleted.
    void SetCell(std::uint32_t i, std::uint32_t j, NonLinearTrans* cell);
    NonLinearTrans* GetCell(std::uint32_t i, std::uint32_t j) const;
    // The column and row of the cell that holds p.
    void FindCell(const floatPoint& p, std::uint32_t& i, std::uint32_t& j) const;
    NonLinearTrans* FindCell(const floatPoint& p) const;
    floatBBox CellBox(std::uint32_t i, std::uint32_t j) const;
    void TransformPoint(floatPoint& p) override;

    std::uint32_t columns = 0; // cells across
    std::uint32_t rows = 0;    // cells down
    TransformationCellDynArr cells{16};
    floatDynArr x{2};
    floatDynArr y{2};
};
