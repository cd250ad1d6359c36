/*
 * Traces a unit circle as four quadrant curves from (1, 0); MakeUnitCircle rebuilds a path with
 * only that circle, keeping its accuracy.
 */
#include "model/UnitCircle.h"

void AppendUnitCircle(Path& path) {
    constexpr float k = UnitCircleKappa;
    path.Append(PC_MOVETO, 1, 0);
    path.Append(1, k, k, 1, 0, 1);
    path.Append(-k, 1, -1, k, -1, 0);
    path.Append(-1, -k, -k, -1, 0, -1);
    path.Append(k, -1, 1, -k, 1, 0);
    path.ClosePath();
}

void MakeUnitCircle(Path& path) {
    path = Path(path.accuracy);
    AppendUnitCircle(path);
    path.Invalidate(SP_ALL_INVALID);
    path.Prepare();
}
