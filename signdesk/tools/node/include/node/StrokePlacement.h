#pragma once
// Where a fitted freehand stroke goes in an existing path: in place of a stretch of one
// sub-path, and how the stroke's members are found again afterwards (they carry the stroke
// mark from the fit).

#include <cstdint>

class Path;
class SubPath;

// The stroke's mark on its members.
constexpr std::uint16_t StrokeMark = 0x0040;

// A place on a sub-path: a member and the parameter on it (0x80000000 = its end).
struct StrokePos {
    int member = -1;
    std::uint32_t param = 0;
};

// Replaces the stretch of sp between a and b by fit, which runs from a to b or from b to a (it
// is turned as needed; its ends are put exactly on a and b). On a closed sub-path the shorter
// of the two stretches goes. False, sp unchanged, for a place outside the members or a fit
// without members.
bool ReplaceStretch(SubPath& sp, StrokePos a, StrokePos b, const SubPath& fit);

// The stroke's members in path: the sub-path and the run of members that carry the mark (a
// closed sub-path is turned so that the run does not wrap). The marks are cleared. False when
// no member carries it.
bool TakeStrokeRange(Path& path, int& subPath, int& first, int& count);
