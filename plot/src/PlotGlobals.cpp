// The exported shared binding and cut options, kept for hosts that drive a device themselves
// through DRV and the plain PlotPath. Nothing in the library reads them: Plot and the program's
// cut runs work through a cut session of their own.
#include "plot/PlotPath.h"
#include "plot/Plotter.h"

Plotter DRV;
float OverCutting = 0;
int Optimization = 1;
