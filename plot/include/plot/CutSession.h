#pragma once
// One cut job: the device binding, the unit that fields and drivers speak, the overcut and the
// cut-order optimisation. Each call of Plot and each run of a host's own cut page makes one,
// so nothing of one job reaches the next.

#include <string>

#include <settings/CUnit.h>

#include "plot/Plotter.h"
#include "plot/export.h"

class Path;
class floatBBox;
class floatBBoxCalculator;
class floatTMatrix;

class PLOT_API CutSession {
public:
    CutSession();
    CutSession(const CutSession&) = delete;
    CutSession& operator=(const CutSession&) = delete;
    ~CutSession();

    // The host's unit record is copied; a unit of the host's own table becomes a custom unit
    // with its factor and name. Null keeps the unit.
    void SetUnit(const CUnit* unit);
    // One of the built-in units by index; others count as millimetres.
    void SetUnit(int builtIn);
    const CUnit& Unit() const { return unit_; }

    // PlotPath with this job's overcut and optimisation.
    void PlotPath(Path& path, const floatTMatrix& toDevice, const floatBBox& clip, int keepLeft,
                  int keepRight, int keepBottom, int keepTop, floatBBoxCalculator* extent);

    Plotter plotter;
    float overCut = 0;    // mm; 0 or less cuts none
    int optimization = 1; // non-zero: outlines are reordered for cutting

private:
    CUnit unit_;
    std::string unitName_;
};
