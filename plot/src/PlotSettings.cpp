/*
 * Reads and writes the cut session's and the plot job's settings in the plot ini and the devices
 * ini. CutSettings copies a stored record into the session and its plotter on Load, and copies
 * them back before writing on Save. JobSettings::Load takes the media size from [Vinil] and the
 * marks and tiling values from [General], falling back to the current device's section when no
 * media size is set. SaveMarks, SaveTiling and SaveMedia each write only their own group of keys.
 * Each DeviceSettings read opens the devices ini again and looks up the section under the device's
 * name.
 */
#include "PlotSettings.h"

#include <algorithm>
#include <cmath>

#include <settings/CIniFile.h>

#include "DataFolder.h"
#include "plot/CutSession.h"
#include "plot/PlotIni.h"
#include "plot/Plotter.h"

namespace {

const char* const General = "General";
const char* const Vinil = "Vinil";

float ReadFloat(CIniFile& ini, const char* section, const char* key, float def) {
    double v = ini.GetFloat(section, key, def);
    // A value that is not finite, or larger than 3.0e38 either way, gives def instead, so the
    // float cast cannot overflow to infinity.
    return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? float(v) : def;
}

int ReadInt(CIniFile& ini, const char* section, const char* key, int def) {
    return int(ini.GetInt(section, key, unsigned(def)));
}

// min(a, b), where a value not above 0 counts as missing.
float MediaLength(float setting, float limit, float def) {
    // For example, (1200, 10000, 800) gives 1200, while (0, 10000, 800) gives 800; a limit of 0 or
    // below also gives def.
    float v = std::min(setting, limit);
    return v > 0 ? v : def;
}

} // namespace

void CutSettings::Load(CutSession& session) {
    // The stored record is read first, so every field copied below comes from the file and not
    // from a previous Load.
    stored_.Read();
    currentPlotter = stored_.currentPlotter;
    headPos = stored_.headPos;
    plotMode = stored_.plotMode;
    session.overCut = stored_.overCut;
    session.optimization = stored_.optimization;
    Plotter& plotter = session.plotter;
    plotter.useSpooler = stored_.useSpooler;
    plotter.spoolDirectory = stored_.spoolDirectory;
    plotter.media = stored_.media;
    plotter.color = stored_.color;
}

void CutSettings::Save(const CutSession& session) {
    stored_.currentPlotter = currentPlotter;
    stored_.headPos = headPos;
    stored_.plotMode = plotMode;
    stored_.overCut = session.overCut;
    stored_.optimization = session.optimization;
    const Plotter& plotter = session.plotter;
    stored_.useSpooler = plotter.useSpooler;
    stored_.spoolDirectory = plotter.spoolDirectory;
    stored_.media = plotter.media;
    stored_.color = plotter.color;
    // Write comes last, after every field has been copied from this object and the session.
    stored_.Write();
}

void JobSettings::Load() {
    CIniFile ini(GetPlotIni());
    float width = ReadFloat(ini, Vinil, "width", 0);
    float height = ReadFloat(ini, Vinil, "height", 0);
    DeviceSettings device(CurrentDevice());
    // Media never set ([Vinil] 0, as shipped): the size chosen for this cutter before, else
    // the cutter's own limits, within what the layout page accepts (50 to 10000 mm). 470 by
    // 800 only where the cutter gives neither.
    auto chosen = [](float before, float limit) {
        if (before > 0) return before;
        return limit > 0 ? std::clamp(limit, 50.0f, 10000.0f) : 0.0f;
    };
    // Width runs across the media and comes from the device's MaxY, while height runs along it and
    // comes from MaxX. For example, no PaperWidth and a MaxY of 30 gives 50 after the clamp.
    if (!(width > 0)) width = chosen(device.PaperWidth(), device.MaxY(0));
    if (!(height > 0)) height = chosen(device.PaperHeight(), device.MaxX(0));
    // The device's MaxY caps the width, with 470 as the cap when the device has none. For example,
    // a width of 600 on such a device becomes 470, and a width of 0 becomes the default 470.
    mediaWidth = MediaLength(width, device.MaxY(470), 470);
    mediaLength = MediaLength(height, device.MaxX(10000), 800);
    // This is 0 when the device gives no PageSize; the preview draws page lines only for a length
    // above 0.
    pageLength = device.PageSize();

    // Each key's default applies only when the key is absent from [General].
    weedBox = ReadInt(ini, General, "weedBox", 1);
    weedDx = ReadFloat(ini, General, "weedDx", 1);
    weedDy = ReadFloat(ini, General, "weedDy", 1);
    registrationMarkers = ReadInt(ini, General, "registrationMarkers", 0);
    markerSize = ReadFloat(ini, General, "markerSize", 10);
    panelMarkers = ReadInt(ini, General, "panelMarkers", 1);
    panelMarkLength = ReadFloat(ini, General, "panelMarkLength", 10);
    panelMarkWidth = ReadFloat(ini, General, "panelMarkWidth", 5);
    overlapX = ReadFloat(ini, General, "overlapX", 5);
    overlapY = ReadFloat(ini, General, "overlapY", 5);
    manualFeed = ReadInt(ini, General, "manualFeed", 0);
}

void JobSettings::SaveMarks() const {
    CIniFile ini(GetPlotIni());
    ini.WriteInt(General, "weedBox", weedBox);
    ini.WriteFloat(General, "weedDx", weedDx);
    ini.WriteFloat(General, "weedDy", weedDy);
    ini.WriteInt(General, "registrationMarkers", registrationMarkers);
    ini.WriteFloat(General, "markerSize", markerSize);
    ini.WriteInt(General, "panelMarkers", panelMarkers);
    ini.WriteFloat(General, "panelMarkLength", panelMarkLength);
    ini.WriteFloat(General, "panelMarkWidth", panelMarkWidth);
    ini.Flush();
}

void JobSettings::SaveTiling() const {
    CIniFile ini(GetPlotIni());
    ini.WriteFloat(General, "overlapX", overlapX);
    ini.WriteFloat(General, "overlapY", overlapY);
    ini.WriteInt(General, "manualFeed", manualFeed);
    ini.Flush();
}

void JobSettings::SaveMedia(float width, float height) const {
    CString device;
    {
        CIniFile ini(GetPlotIni());
        ini.WriteFloat(Vinil, "width", width);
        ini.WriteFloat(Vinil, "height", height);
        // The name of the current cutter is read from the same plot ini, before the block closes
        // and that file goes out of scope.
        device = ini.GetCString(General, "CurrentPlotter", "");
        ini.Flush();
    }
    // With no current cutter, the size is kept only in [Vinil].
    if (!device.IsEmpty()) DeviceSettings(device).WritePaperSize(width, height);
}

CString DeviceSettings::Driver() const {
    CIniFile ini(GetDevicesIni());
    // The defaults stand for a section that has no Driver or Device key.
    return ini.GetCString(name_, "Driver", "cutdrv-dune.dll");
}

CString DeviceSettings::Device() const {
    CIniFile ini(GetDevicesIni());
    return ini.GetCString(name_, "Device", "LPT1:");
}

int DeviceSettings::DisableLeaveHeadAt() const {
    CIniFile ini(GetDevicesIni());
    return ReadInt(ini, name_, "DisableLeaveHeadAt", 0);
}

float DeviceSettings::MaxY(float def) const {
    CIniFile ini(GetDevicesIni());
    return ReadFloat(ini, name_, "MaxY", def);
}

float DeviceSettings::MaxX(float def) const {
    CIniFile ini(GetDevicesIni());
    return ReadFloat(ini, name_, "MaxX", def);
}

float DeviceSettings::PaperWidth() const {
    CIniFile ini(GetDevicesIni());
    return ReadFloat(ini, name_, "PaperWidth", 0);
}

float DeviceSettings::PaperHeight() const {
    CIniFile ini(GetDevicesIni());
    return ReadFloat(ini, name_, "PaperHeight", 0);
}

float DeviceSettings::PageSize() const {
    CIniFile ini(GetDevicesIni());
    return ReadFloat(ini, name_, "PageSize", 0);
}

void DeviceSettings::WritePaperSize(float width, float height) const {
    CIniFile ini(GetDevicesIni());
    ini.WriteFloat(name_, "PaperWidth", width);
    ini.WriteFloat(name_, "PaperHeight", height);
    ini.Flush();
}

void DeviceSettings::Remove() const {
    // An empty name returns before the devices ini is opened.
    if (name_.IsEmpty()) return;
    CIniFile ini(GetDevicesIni());
    ini.WriteString(name_, nullptr, nullptr);
    ini.Flush();
}

void DeviceSettings::GetDeviceNames(CStringArray& names) {
    CIniFile ini(GetDevicesIni());
    ini.GetSectionNames(names);
}

CString CurrentDevice() {
    CString name;
    {
        CIniFile ini(GetPlotIni());
        name = ini.GetCString(General, "CurrentPlotter", "");
    }
    // Fresh settings name no cutter: the first of the list is the active one, as the cut page
    // takes it.
    if (name.IsEmpty()) {
        CStringArray names;
        DeviceSettings::GetDeviceNames(names);
        // With no device sections at all, the empty name is returned.
        if (names.GetSize() > 0) name = names[0];
    }
    return name;
}

AttachResult AttachSelectedDevice(Plotter& plotter, const char* device, AbortHandler* handler) {
    // The driver is looked up in the chosen device's own section of the devices ini, with the
    // default driver used when that section has none.
    CString driver = DeviceSettings(device).Driver();
    return plotter.Attach(driver, device, GetDevicesIni(), handler);
}
