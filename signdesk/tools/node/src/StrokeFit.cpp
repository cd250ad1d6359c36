/*
 * Fits a path through a sampled stroke. Non-finite points are skipped and the rest go to a
 * PathFitter as one run. The first of them is a move and the others are lines. The result is
 * appended to out only when the fit produced members, so out is unchanged on every false return.
 */
#include "node/StrokeFit.h"

#include <cmath>

#include <pathkit/Path.h>
#include <pathkit/PathFitter.h>
#include <pathkit/SubPath.h>

bool FitStroke(const std::vector<floatPoint>& points, float accuracy, Path& out) {
    int usable = 0;
    for (const floatPoint& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) ++usable;
    if (usable < 2) return false;
    Path work;
    PathFitter fitter(work, 1, 0);
    fitter.SetAccuracy(accuracy);
    // The path falls back to its default accuracy; the fit itself keeps every step.
    if (!(accuracy > 0)) fitter.tolerance = 0;
    bool first = true;
    for (const floatPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        fitter.AddPoint(first ? PC_MOVETO : PC_LINETO, p.x, p.y);
        first = false;
    }
    fitter.AddPoint(Bez3FitBase::EndRun, 0, 0);
    work.ClosePath();
    if (work.subPaths.Filled() == 0 || work.subPaths[0].members.Filled() == 0) return false;
    work.SetPMState(0x40, 0x40, 0, 0);
    out.Concat(work);
    return true;
}
