#pragma once
// The options of a cut page as Plot.ini keeps them, one section per page: the plot sheet's cut
// page in [General], the program's own cut page in [Plotter], so the two pages keep separate
// option sets under one rule. Only [General] holds a head position.
//
// Reading: Overcutting (0 to 10 mm) and Optimization (0 or 1) must be a finite number as a
// whole and within their range; any other text stands as the default and is kept as refused.
// The other numbers read as profile integers. Writing: the keys in their fixed order, and a
// refused value stays in the file as it is until the page's value differs from its stand-in.

#include <mfc/CString.h>

#include "plot/export.h"

class PLOT_API CutPageSettings {
public:
    static constexpr const char* PlotSheetSection = "General";
    static constexpr const char* ProgramPageSection = "Plotter";

    explicit CutPageSettings(const char* section);

    void Read();
    // Flushes the file.
    void Write();

    CString currentPlotter; // section of Devices.ini
    float overCut = 0;      // mm
    int optimization = 1;
    int headPos = 3; // where the head is left after the job, 0..5; [General] only
    int plotMode = 0;
    int useSpooler = 0;
    CString spoolDirectory;
    CString media;
    CString color;

    // The refused texts as the file holds them; empty when the value was taken.
    CString refusedOverCut;
    CString refusedOptimization;

private:
    CString section_;
};
