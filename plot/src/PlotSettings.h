#pragma once
// The plot library's options in its two profile files. Plot.ini holds the cut page's options
// in [General] (read and written as CutPageSettings) and the media in [Vinil]; Devices.ini holds
// one section per device, of which the plot library reads the keys below. Every writer leaves the
// file flushed. Values that are no number (or infinite) count as missing.

#include <mfc/CString.h>
#include <mfc/CStringArray.h>

#include "plot/AttachResult.h"
#include "plot/CutPageSettings.h"

class AbortHandler;
class CutSession;
class Plotter;

// Plot.ini [General], the plot sheet's cut page. Load also sets the session's overcut,
// optimisation and the spool fields of its plotter; Save writes them back.
class CutSettings {
public:
    void Load(CutSession& session);
    void Save(const CutSession& session);

    CString currentPlotter; // section of Devices.ini
    int headPos = 3;        // where the head is left after the job, 0..5
    int plotMode = 0;       // 0 cut, else plot

private:
    CutPageSettings stored_{CutPageSettings::PlotSheetSection};
};

// What a job reads: media, weeding, marks and tiling. Lengths in millimetres. The lengths
// that the pages write with "%g" are read back as floats, fraction included.
class JobSettings {
public:
    // Media width := min(Vinil width, device MaxY), length := min(Vinil height, device
    // MaxX); a Vinil length not above 0 stands for the device's PaperWidth / PaperHeight,
    // else its MaxY / MaxX; 470 and 800 where all that is not above 0. The device is the
    // active one (CurrentDevice). Page length from the device's PageSize.
    void Load();
    // The settings page's keys, the tile page's keys, and the layout page's media size (in
    // [Vinil], and as PaperWidth and PaperHeight of the current device).
    void SaveMarks() const;
    void SaveTiling() const;
    void SaveMedia(float width, float height) const;

    float mediaWidth = 470;
    float mediaLength = 800;
    float pageLength = 0; // 0: roll
    int weedBox = 1;
    float weedDx = 1;
    float weedDy = 1;
    int registrationMarkers = 0;
    float markerSize = 10;
    int panelMarkers = 1;
    float panelMarkLength = 10;
    float panelMarkWidth = 5;
    float overlapX = 5;
    float overlapY = 5;
    int manualFeed = 0; // non-zero: tiles go one direction only
};

// One device section of Devices.ini.
class DeviceSettings {
public:
    explicit DeviceSettings(const char* name) : name_(name) {}

    CString Driver() const; // "cutdrv-dune.dll" when missing
    CString Device() const; // "LPT1:" when missing
    int DisableLeaveHeadAt() const;
    // Usable media width (MaxY) and length (MaxX) in millimetres; callers give the default.
    float MaxY(float def) const;
    float MaxX(float def) const;
    float PageSize() const;
    // The media size last chosen for this device (0 when none).
    float PaperWidth() const;
    float PaperHeight() const;
    void WritePaperSize(float width, float height) const;
    // Removes the section.
    void Remove() const;

    // The sections of Devices.ini in file order.
    static void GetDeviceNames(CStringArray& names);

private:
    CString name_;
};

// Plot.ini's CurrentPlotter; when that is empty, the first device of Devices.ini.
CString CurrentDevice();

// Binds the plotter to a device: its Driver key names the plug-in. Returns Plotter::Attach's
// result.
AttachResult AttachSelectedDevice(Plotter& plotter, const char* device, AbortHandler* handler);
