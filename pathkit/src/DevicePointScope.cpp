#include "pathkit/DevicePointScope.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "DevicePoints.h"
#include "pathkit/SubPath.h"
#include "pathkit/TMatrix.h"

namespace {

// What the scope keeps of a sub-path under one matrix: the members' geometry it was made from
// (what flattening reads of them) and the device points.
struct KeptContour {
    floatTMatrix matrix;
    std::vector<PathMember> members;
    std::vector<POINT> points;
};

// A sub-path's place may hold kept points for a few matrices (a view's clip and fill may use
// different ones); the oldest gives way.
constexpr std::size_t kMatricesPerSubPath = 4;
// Beyond this many bytes nothing more is kept: a paint then flattens as it would without one.
constexpr std::size_t kKeptBytes = std::size_t(64) << 20;

struct Kept {
    int depth = 0;
    std::size_t bytes = 0;
    std::unordered_map<const SubPath*, std::vector<std::unique_ptr<KeptContour>>> contours;
};

thread_local Kept* kept = nullptr; // the outermost scope's
thread_local unsigned long long flattenings = 0;

bool SameGeometry(const PathMember& a, const PathMember& b) {
    if (a.IsCurve() != b.IsCurve()) return false;
    if (!(a.start == b.start && a.end == b.end)) return false;
    return !a.IsCurve() || (a.ctrl1 == b.ctrl1 && a.ctrl2 == b.ctrl2);
}

bool MadeFrom(const KeptContour& k, const SubPath& sp) {
    const std::uint16_t n = sp.members.Filled();
    if (k.members.size() != n) return false;
    for (std::uint16_t i = 0; i < n; ++i)
        if (!SameGeometry(k.members[i], sp.members[i])) return false;
    return true;
}

std::size_t Bytes(const KeptContour& k) {
    return sizeof k + k.members.size() * sizeof(PathMember) + k.points.size() * sizeof(POINT);
}

} // namespace

DevicePointScope::DevicePointScope() {
    if (!kept) kept = new Kept;
    ++kept->depth;
}

DevicePointScope::~DevicePointScope() {
    if (--kept->depth == 0) {
        delete kept;
        kept = nullptr;
    }
}

unsigned long long DevicePointScope::Flattenings() {
    return flattenings;
}

namespace devicepoints {

bool Active() {
    return kept != nullptr;
}

const std::vector<POINT>* Find(const SubPath& sp, const floatTMatrix& m) {
    if (!kept) return nullptr;
    auto at = kept->contours.find(&sp);
    if (at == kept->contours.end()) return nullptr;
    for (const auto& k : at->second)
        if (k->matrix == m && MadeFrom(*k, sp)) return &k->points;
    return nullptr;
}

const std::vector<POINT>* Keep(const SubPath& sp, const floatTMatrix& m,
                               std::vector<POINT>& points) {
    if (!kept) return nullptr;
    auto contour = std::make_unique<KeptContour>();
    contour->matrix = m;
    const std::uint16_t n = sp.members.Filled();
    const std::size_t bytes =
        sizeof(KeptContour) + n * sizeof(PathMember) + points.size() * sizeof(POINT);
    auto& list = kept->contours[&sp];
    // A list for this place: what it holds for m (made from other members) goes first, then
    // the oldest when it is full.
    auto drop = [&](std::size_t i) {
        kept->bytes -= Bytes(*list[i]);
        list.erase(list.begin() + long(i));
    };
    for (std::size_t i = 0; i < list.size();)
        if (list[i]->matrix == m)
            drop(i);
        else
            ++i;
    if (list.size() >= kMatricesPerSubPath) drop(0);
    if (kept->bytes + bytes > kKeptBytes) return nullptr;
    contour->members.reserve(n);
    for (std::uint16_t i = 0; i < n; ++i)
        contour->members.push_back(sp.members[i]);
    contour->points = std::move(points);
    points.clear();
    kept->bytes += bytes;
    list.push_back(std::move(contour));
    return &list.back()->points;
}

void Counted() {
    ++flattenings;
}

} // namespace devicepoints
