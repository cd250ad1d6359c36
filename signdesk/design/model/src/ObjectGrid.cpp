/*
 * Spatial index that finds which objects of a sheet have boxes meeting a query rectangle. Rebuild
 * sizes a uniform grid to the finite extent of all boxes, about one cell per boxed object, and
 * files each object index in every cell its box, grown by half the outline width, covers; objects
 * without a usable box or spanning too many cells go into a sorted always-found list instead. Sync
 * compares each entry with the sheet and re-files only objects whose identity, type, box or reach
 * changed, rebuilding when the count differs or too many changed. Find gathers candidates from the
 * covered cells, skips duplicates with a per-entry stamp and returns the indices sorted.
 */
#include "model/ObjectGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/CClippedObj.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "model/CSign.h"

namespace {

// An object spanning more cells than this is always found instead of filed in every cell.
constexpr int kMostCells = 256;
// Cells a side at most.
constexpr int kMostSide = 256;

bool Finite(const floatBBox& b) {
    return std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.bottom) &&
           std::isfinite(b.top);
}

floatBBox Normal(const floatBBox& b) {
    floatBBox n;
    n.left = std::min(b.left, b.right);
    n.right = std::max(b.left, b.right);
    n.bottom = std::min(b.bottom, b.top);
    n.top = std::max(b.bottom, b.top);
    return n;
}

bool Meet(const floatBBox& a, const floatBBox& b) {
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

bool SameBox(const floatBBox& a, const floatBBox& b) {
    // Byte comparison: any change to a coordinate counts, and an unchanged NaN box still matches
    // itself.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Half the outline's width, which OutlineReach turns into pixels for open sub-paths.
float Reach(const CPathObj* path) {
    if (path == nullptr || path->m_clrOutline == NO_COLOR || !(path->m_fOutlineWidth > 0)) return 0;
    return path->m_fOutlineWidth / 2;
}

} // namespace

// Groups and path objects point source at a live box so Sync can compare it later; clipped and
// other objects keep a null source and are always found. The clipped test comes before the path
// test, so a type matching both stays unboxed.
void ObjectGrid::Describe(CSignObj* obj, Entry& e) const {
    e.obj = obj;
    e.type = obj != nullptr ? &typeid(*obj) : nullptr;
    e.source = nullptr;
    e.path = nullptr;
    // The same boxes PaintMissesClip tests; clipped objects paint by rules of their own.
    if (auto* group = dynamic_cast<CGroupObj*>(obj)) {
        e.source = &group->m_bbox;
    } else if (dynamic_cast<CClippedObj*>(obj) != nullptr) {
        e.source = nullptr;
    } else if (auto* path = dynamic_cast<CPathObj*>(obj)) {
        e.source = &path->m_path.ctrlBox;
        e.path = path;
    }
    if (e.source != nullptr) e.box = *e.source;
    e.reach = Reach(e.path);
}

// Clamped to the grid, so points outside the extent fall in an edge cell; with origin 0 and cellW
// 10, x = 25 gives 2 and x = -3 gives 0.
int ObjectGrid::Column(float x) const {
    const float c = std::floor((x - originX) / cellW);
    return c < 0 ? 0 : c >= float(columns) ? columns - 1 : int(c);
}

int ObjectGrid::Row(float y) const {
    const float r = std::floor((y - originY) / cellH);
    return r < 0 ? 0 : r >= float(rows) ? rows - 1 : int(r);
}

void ObjectGrid::File(int index) {
    Entry& e = entries[std::size_t(index)];
    // filed is the normalised, grown box used for cells and Find; box keeps the raw copy Sync
    // compares.
    e.filed = Normal(e.box);
    e.filed.Inflate(e.reach);
    e.always = e.source == nullptr || !Finite(e.box) || !Finite(e.filed);
    if (!e.always) {
        const floatBBox& b = e.filed;
        e.x0 = Column(b.left);
        e.x1 = Column(b.right);
        e.y0 = Row(b.bottom);
        e.y1 = Row(b.top);
        // Example: a box across 20 × 15 cells makes 300 > 256 and is always found.
        e.always = (e.x1 - e.x0 + 1) * (e.y1 - e.y0 + 1) > kMostCells;
    }
    if (e.always) {
        // Ordered insertion keeps alwaysFound sorted for Unfile's binary search and for Find.
        alwaysFound.insert(std::lower_bound(alwaysFound.begin(), alwaysFound.end(), index), index);
        return;
    }
    for (int y = e.y0; y <= e.y1; ++y)
        for (int x = e.x0; x <= e.x1; ++x)
            cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)].push_back(index);
}

// Uses the cell range and flag from the last File, so it runs before the entry changes.
void ObjectGrid::Unfile(int index) {
    const Entry& e = entries[std::size_t(index)];
    if (e.always) {
        const auto at = std::lower_bound(alwaysFound.begin(), alwaysFound.end(), index);
        if (at != alwaysFound.end() && *at == index) alwaysFound.erase(at);
        return;
    }
    for (int y = e.y0; y <= e.y1; ++y)
        for (int x = e.x0; x <= e.x1; ++x) {
            std::vector<int>& cell = cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)];
            const auto at = std::find(cell.begin(), cell.end(), index);
            if (at != cell.end()) cell.erase(at);
        }
}

void ObjectGrid::Rebuild(const CSign& sheet) {
    rebuilt = true;
    const int n = sheet.GetSize();
    entries.assign(std::size_t(n), Entry());
    alwaysFound.clear();
    stamps.assign(std::size_t(n), 0);
    stamp = 0;
    floatBBox extent;
    int boxed = 0;
    for (int i = 0; i < n; ++i) {
        Entry& e = entries[std::size_t(i)];
        Describe(sheet.GetObj(i), e);
        floatBBox b = Normal(e.box);
        b.Inflate(e.reach);
        // Unboxed or non-finite objects do not widen the extent.
        if (e.source == nullptr || !Finite(e.box) || !Finite(b)) continue;
        if (boxed++ == 0)
            extent = b;
        else
            extent += b;
    }
    // About one cell per object, shaped like the extent.
    const double w = boxed ? double(extent.right) - extent.left : 0;
    const double h = boxed ? double(extent.top) - extent.bottom : 0;
    const double area = w > 0 && h > 0 ? w * h : 0;
    auto side = [&](double along) {
        // A flat extent, a line or a point: with more than one object and length along this axis
        // the side gets min(256, boxed) cells, else 1.
        if (area <= 0) return boxed > 1 && along > 0 ? std::min(kMostSide, boxed) : 1;
        // Example: 100 objects over 400 × 100 give columns = ceil(sqrt(100 · 160000 / 40000)) = 20
        // and rows = 5, cells of 20 × 20.
        return int(std::clamp(std::ceil(std::sqrt(double(boxed) * along * along / area)), 1.0,
                              double(kMostSide)));
    };
    columns = side(w);
    rows = side(h);
    originX = boxed ? extent.left : 0;
    originY = boxed ? extent.bottom : 0;
    // Cells a little larger than the extent's share, so the far edges fall inside.
    cellW = w > 0 ? float(w / columns) * 1.0001f : 1;
    cellH = h > 0 ? float(h / rows) * 1.0001f : 1;
    // Keeps cell sizes positive and finite should the division round to zero or overflow.
    if (!(cellW > 0) || !std::isfinite(cellW)) cellW = 1;
    if (!(cellH > 0) || !std::isfinite(cellH)) cellH = 1;
    cells.assign(std::size_t(columns) * std::size_t(rows), {});
    for (int i = 0; i < n; ++i)
        File(i);
}

void ObjectGrid::Sync(const CSign& sheet) {
    rebuilt = false;
    refiled = 0;
    const int n = sheet.GetSize();
    // columns is at least 1 after any Rebuild, so 0 means none has run.
    if (std::size_t(n) != entries.size() || columns == 0) {
        Rebuild(sheet);
        return;
    }
    // Past this many re-filed objects a fresh grid costs less and fits the design better.
    const int most = n / 4 + 8;
    for (int i = 0; i < n; ++i) {
        CSignObj* obj = sheet.GetObj(i);
        Entry& e = entries[std::size_t(i)];
        const std::type_info* type = obj != nullptr ? &typeid(*obj) : nullptr;
        const bool other = obj != e.obj || type != e.type;
        // Unchanged means the same object of the same dynamic type with its live box and reach
        // equal to what was filed; entries without a source are refiled only when replaced.
        if (!other &&
            (e.source == nullptr || (SameBox(*e.source, e.box) && Reach(e.path) == e.reach)))
            continue;
        if (++refiled > most) {
            Rebuild(sheet);
            return;
        }
        Unfile(i);
        if (other) {
            Describe(obj, e);
        } else {
            e.box = *e.source;
            e.reach = Reach(e.path);
        }
        File(i);
    }
}

void ObjectGrid::Find(const floatBBox& world, std::vector<int>& out) const {
    out.clear();
    // A non-finite query returns every index, boxed or not.
    if (!Finite(world)) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            out.push_back(int(i));
        return;
    }
    const floatBBox q = Normal(world);
    // When the stamp wraps to 0 every mark is cleared, so old marks cannot hide entries.
    if (++stamp == 0) {
        std::fill(stamps.begin(), stamps.end(), 0);
        stamp = 1;
    }
    // Always-found entries are returned without a box test.
    out = alwaysFound;
    if (columns > 0) {
        const int x0 = Column(q.left), x1 = Column(q.right);
        const int y0 = Row(q.bottom), y1 = Row(q.top);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int i : cells[std::size_t(y) * std::size_t(columns) + std::size_t(x)]) {
                    if (stamps[std::size_t(i)] == stamp) continue;
                    stamps[std::size_t(i)] = stamp;
                    // Cells only roughly cover the query, so each candidate's filed box is tested
                    // exactly.
                    if (Meet(entries[std::size_t(i)].filed, q)) out.push_back(i);
                }
    }
    std::sort(out.begin(), out.end());
}

// Maps a device rectangle, grown by grow on each side, back to world space for scale-and-offset
// matrices only; rotation, skew or a zero scale returns false. Example: m11 = 2, dx = 10, left =
// 30, grow = 2 gives x0 = (28 - 10) / 2 = 9.
bool ObjectGrid::WorldOfDevice(const floatTMatrix& m, int left, int top, int right, int bottom,
                               int grow, floatBBox& world) {
    if (m.m12 != 0 || m.m21 != 0 || m.m11 == 0 || m.m22 == 0) return false;
    if (!std::isfinite(m.m11) || !std::isfinite(m.m22) || !std::isfinite(m.dx) ||
        !std::isfinite(m.dy))
        return false;
    const double x0 = (double(left) - grow - m.dx) / m.m11;
    const double x1 = (double(right) + grow - m.dx) / m.m11;
    const double y0 = (double(top) - grow - m.dy) / m.m22;
    const double y1 = (double(bottom) + grow - m.dy) / m.m22;
    world.left = float(std::min(x0, x1));
    world.right = float(std::max(x0, x1));
    world.bottom = float(std::min(y0, y1));
    world.top = float(std::max(y0, y1));
    // Room for the float rounding of far-off coordinates.
    const float slack = 1e-5f * std::max({std::fabs(world.left), std::fabs(world.right),
                                          std::fabs(world.bottom), std::fabs(world.top)});
    world.Inflate(slack);
    return std::isfinite(world.left) && std::isfinite(world.right) && std::isfinite(world.bottom) &&
           std::isfinite(world.top);
}
