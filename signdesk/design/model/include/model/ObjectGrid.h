#pragma once
// A grid over a sheet's top-level objects by the world boxes their painting is clipped by
// (PaintClip.h; a path's grown by half its outline), so that a band of the view finds the few
// objects that can draw into it without walking the sheet. Objects with no such box (bitmaps,
// foreign and embedded objects, anything painted by rules of its own), boxes that are not finite
// and boxes spanning much of the grid are always found. Find returns a superset of what can paint
// into the box, in the sheet's order; the caller still tests each with PaintMissesClip.
//
// Sync brings the grid up to date with the sheet by comparing each object, its type and its
// box with what the grid holds: no change notification can be missed, and only objects that
// moved are re-filed.

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "pathkit/BBox.h"
#include "pathkit/TMatrix.h"

class CPathObj;
class CSign;
class CSignObj;

class ObjectGrid {
public:
    void Sync(const CSign& sheet);
    // Indices into the sheet, ascending, of the objects whose box meets world (closed).
    void Find(const floatBBox& world, std::vector<int>& out) const;
    // The world box of a device rectangle under m, grown by `grow` pixels on every side;
    // false when m turns or shears (its device boxes are not the images of world boxes) or
    // is degenerate.
    static bool WorldOfDevice(const floatTMatrix& m, int left, int top, int right, int bottom,
                              int grow, floatBBox& world);

    // Objects re-filed by the last Sync, and whether it rebuilt the whole grid.
    int Refiled() const { return refiled; }
    bool Rebuilt() const { return rebuilt; }

private:
    struct Entry {
        CSignObj* obj = nullptr;
        const std::type_info* type = nullptr;
        const floatBBox* source = nullptr; // the object's own box; null: always found
        floatBBox box;                     // *source when last filed
        CPathObj* path = nullptr;          // a path's outline reaches out of its box
        float reach = 0;                   // world units, when last filed
        floatBBox filed;                   // box, ordered and grown by reach
        bool always = false;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // cells filed in
    };
    void Rebuild(const CSign& sheet);
    void Describe(CSignObj* obj, Entry& e) const;
    void File(int index);
    void Unfile(int index);
    int Column(float x) const;
    int Row(float y) const;

    std::vector<Entry> entries;
    std::vector<std::vector<int>> cells;
    std::vector<int> alwaysFound; // ascending
    int columns = 0, rows = 0;
    float originX = 0, originY = 0, cellW = 1, cellH = 1;
    mutable std::vector<std::uint32_t> stamps;
    mutable std::uint32_t stamp = 0;
    int refiled = 0;
    bool rebuilt = false;
};
