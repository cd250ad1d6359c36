#pragma once
// Closed contours drawn more than once (a design imported twice and ungrouped, a copy pasted in
// place, either way round) count once. Under the even-odd rule two copies of a contour cancel
// and every copy's pieces lie on another's, so that nothing of them would be left to offset;
// whichever their number and direction, the contour is one line and its area one area.

class Path;

class DuplicateContours {
public:
    // Removes from path every closed contour that runs through the same members as an earlier
    // kept one, in either direction and from any start: member for member, every point (ends
    // and handles, a line's handles taken at its ends) within tol (millimetres) of the other's.
    // Members without length are passed over. Returns the number of contours removed.
    static int Remove(Path& path, double tol);
};
