#pragma once
// Fitted outlines from pixel outlines. A closed pixel outline (corner points in half-pixel
// units, every side axis-parallel) becomes, in order:
//   1. the polygon with the fewest sides whose every side follows a straight stretch of the
//      outline, of those the one nearest to it;
//   2. its vertices moved, each within half a pixel of its outline corner, to where the
//      lines fitted through the stretches beside it meet;
//   3. at each vertex a corner (two lines) where the polygon turns sharply, else a cubic
//      from the middle of the side before to the middle of the side after;
//   4. runs of cubics turning one way joined into fewer cubics where the join stays close
//      to the middles of the outline's steps, its handles fitted to them by least squares;
//   5. the cubics left alone at a vertex given least-squares handles too.
// Every stage keeps the outline within `distance` of every corner point of the pixel
// outline and back: a side, cubic or join that would leave it is split or not made.

#include <cstdint>
#include <vector>

class Path;

class PolygonFitter {
public:
    struct Settings {
        double distance = 1.0;   // pixels
        bool curves = true;      // off: the polygon alone
        bool smoothFlags = true; // mark smooth joints
        double snapAngle = 0;    // radians; sides this close to an axis become parallel to it
        bool snapHorizontal = false, snapVertical = false;
    };

    // ring: x, y pairs in half-pixel units, the last point not repeating the first. Appends
    // one closed sub-path to path (half-pixel units). Returns false, appending nothing, for a
    // ring that is not an axis-parallel outline.
    bool Fit(const std::vector<int>& ring, const Settings& settings, Path& path);

    struct DPoint {
        double x, y;
    };

private:
    struct IPoint {
        std::int64_t x, y;
    };
    struct Piece {
        DPoint start, c1, c2, end;
        bool curve; // else a corner at c1
    };

    IPoint At(long k) const {
        std::size_t j = std::size_t(k + n);
        return j < ext.size() ? ext[j] : pts[std::size_t(((k % n) + n) % n)];
    }
    // The points over an unwrapped range, read without wrapping: span[k] is At(k).
    struct Span {
        const IPoint* base;
        long shift;
        IPoint operator[](long k) const { return base[k - shift]; }
    };
    // For k in [lo, hi]: within the unwrapped points where it can, else copied out.
    Span Points(long lo, long hi) const {
        return lo >= -n && hi <= 2 * n ? Span{ext.data(), -n} : CopyPoints(lo, hi);
    }
    Span CopyPoints(long lo, long hi) const;
    void BuildSums();
    void StraightReach();
    // The last point (unwrapped) of the straight stretch from point from, or the end of the
    // first side of the outline to reach halt or beyond.
    long Walk(long from, long halt) const;
    void OptimalPolygon();
    void AdjustVertices();
    void SnapSides();
    void KeepPolygonClose();
    void MakePieces();
    // Least-squares handles: see the definition.
    double FitHandles(long from, long to, DPoint s, DPoint o1, DPoint e, DPoint o2, double lo,
                      double hi, double giveUp, double& a1, double& a2);
    void JoinCurves();
    // Least-squares handles for the cubics left alone at their vertex, where they stay within
    // the promised distance; a corner where no cubic does. True when a corner was made.
    bool RefitSingles();
    // Corners for the vertex pieces of every piece the outline leaves the distance at;
    // false when there were none.
    bool CornersWhereFar();
    void Emit(Path& path);

    // Whether the outline points [from, to] (unwrapped indices) lie within the distance of
    // the polyline, and its points within the distance of the outline there.
    bool WithinDistance(long from, long to, const std::vector<DPoint>& polyline) const {
        return WithinDistance(from, to, polyline, polyline);
    }
    // Outline points against near, line against the outline.
    bool WithinDistance(long from, long to, const std::vector<DPoint>& near,
                        const std::vector<DPoint>& line) const;

    Settings set;
    long n = 0;
    std::vector<IPoint> pts; // pixel units, one unit step apart
    std::vector<IPoint> ext; // the points -n .. 2n, unwrapped
    struct Sums {
        std::int64_t x, y, xx, xy, yy;
    };
    // The sums over the points [from, to) (unwrapped, 0 <= from <= to <= n + 2).
    Sums Range(long from, long to) const;
    std::vector<Sums> sums;    // prefix sums over the points 0 .. n + 1
    std::vector<long> sideEnd; // the furthest end of a polygon side from each point
    std::vector<long> index;   // polygon vertices: outline indices, unwrapped, increasing
    std::vector<DPoint> vertex;
    std::vector<Piece> base;            // one per vertex
    std::vector<long> baseFrom, baseTo; // outline range of each
    std::vector<Piece> pieces;          // after joining
    std::vector<long> pieceFrom, pieceTo;
    std::vector<std::size_t> pieceFirst, pieceCount; // the vertex pieces each stands for
    std::vector<DPoint> scratch;
    // Working stores, kept between outlines.
    // From a point, the end of its side of the outline (its pixel coordinates fit in 32 bits,
    // being half of a ring's), and the side's direction as a bit.
    struct RunStep {
        std::int32_t x, y, bit;
        long end;
    };
    std::vector<RunStep> runSteps;
    std::vector<long> polygonSides, polygonPrev, polygonFirst;
    std::vector<double> polygonCost;
    std::vector<Piece> joinedPieces, runMade;
    std::vector<long> joinedFrom, joinedTo;
    std::vector<std::size_t> joinedFirst, joinedCount, runBest, runFrom, joinEnds;
    std::vector<DPoint> cornerNear, cornerOwn;
    std::vector<DPoint> fitPoints;
    std::vector<double> fitParams;
    struct Segment {
        DPoint a, d;
        double inverse;
    };
    mutable std::vector<Segment> segments; // WithinDistance's
    mutable std::vector<IPoint> window;    // Points' copies
};
