#pragma once
// One run of the plot sheet: the cut session with the job's tiling and the job bound to both.
// Plot makes one per call; its pages, the cut run and the preview share it.

#include "PlotJob.h"
#include "plot/CutSession.h"
#include "plot/TileTable.h"

class PlotSession : public CutSession {
public:
    PlotSession() : job(tiles, *this) {}

    TileTable tiles;
    PlotJob job;
};
