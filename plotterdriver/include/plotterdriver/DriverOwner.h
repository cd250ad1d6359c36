#pragma once
// What a driver may call back in the plot library: the binding object behind
// PlotterDriver::owner. The plot library's Plotter derives from this class first, so its
// virtual table starts with these eight slots and its fields start with these, in this order.
// A driver calls the slots and writes only the aborted flag, the home offset and the head
// position; it never reads or writes the rest. Slots are only ever appended.

#include <win32/base.h>

class PlotterDriver;

// What a driver's output is (DriverOwner::OutputOpened).
enum class DriverOutput : int { File = 1, PrintQueue = 2, Port = 3 };

class DriverOwner {
public:
    // Slot 0: non-zero once the job is aborted; may let the user interface run meanwhile.
    virtual int IsAborted() = 0;
    // Slots 1 and 2: millimetres to and from the plot library's current unit.
    virtual float MMToUnit(float mm) = 0;
    virtual float UnitToMM(float value) = 0;
    // Slot 3: the name of the current unit.
    virtual const char* UnitName() = 0;
    // Slot 4: the size of the plotting area.
    virtual void GetPlotSize(float& width, float& height) = 0;
    // Slot 5: a driver's report or question, in a message box style (MB_OK, MB_OKCANCEL or
    // MB_YESNO with an icon); `cause` is the driver's string id of the text. Answers as the
    // box would (IDOK, IDCANCEL, IDYES, IDNO), or 0 when this owner does not take a driver's
    // messages: the driver then shows the box itself.
    virtual int Tell(UINT /*cause*/, const char* /*text*/, UINT /*style*/) { return 0; }
    // Slot 6: the driver's setup wrote the device into section `deviceName` of its profile
    // file, a name other than the one the driver is bound to (the last such name when the
    // setup wrote several). The driver stays bound to its own section.
    virtual void SavedAs(const char* /*deviceName*/) {}
    // Slot 7: the driver opened its output: a file (`place` its whole path), a print queue (its
    // name) or a port (the device text that names it). Told at every opening.
    virtual void OutputOpened(DriverOutput /*kind*/, const char* /*place*/) {}

    HMODULE driverLibrary = nullptr;
    PlotterDriver* driver = nullptr;
    unsigned currentPen = unsigned(-1);
    float stepSize = 0.025f; // millimetres per step
    LONG maxX = 0;           // steps, across the media
    LONG maxY = 0;           // steps, along the media
    LONG pageSize = 0;       // steps; above 0 for a paging device
    int numberOfPens = 1;
    LONG homeX = 0; // origin offset, steps
    LONG homeY = 0;
    LONG headX = 0; // where the job's (0, 0) lies on the device, steps
    LONG headY = 0;
    int pagedDistance = 0; // steps fed by paging on this sheet
    int aborted = 0;

protected:
    DriverOwner() = default;
    DriverOwner(const DriverOwner&) = default;
    DriverOwner& operator=(const DriverOwner&) = default;
    ~DriverOwner() = default;
};
