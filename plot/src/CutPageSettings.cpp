/*
 * Reads and writes one section of the plot ini file for the cut page. Overcutting and Optimization
 * are parsed strictly: a value outside its range is read as the default, and its text is kept as a
 * refusal. Write leaves such a key as it stands in the file unless the member was changed away
 * from the default.
 */
#include "plot/CutPageSettings.h"

#include <cmath>

#include <settings/CIniFile.h>
#include <settings/NumericText.h>

#include "plot/PlotIni.h"

namespace {

constexpr float kOverCutDefault = 0;
constexpr int kOptimizationDefault = 1;

// The whole text a finite number within lo..hi (and whole when asked); otherwise def, and the
// text goes to refused. A missing or empty key is the default and no refusal.
double ReadStrict(CIniFile& ini, const char* section, const char* key, double lo, double hi,
                  bool whole, double def, CString& refused) {
    // Cleared first, so a valid or missing key leaves no earlier refusal behind.
    refused.Empty();
    const CString text = ini.GetCString(section, key, "");
    if (text.IsEmpty()) return def;
    double v = 0;
    // Optimization "0.5" lies within 0..1 but is not whole, since floor(0.5) is 0. It is refused,
    // and the default 1 is returned.
    if (ParseStrictProfileNumber(text, &v) && v >= lo && v <= hi && (!whole || v == std::floor(v)))
        return v;
    refused = text;
    return def;
}

} // namespace

CutPageSettings::CutPageSettings(const char* section) : section_(section) {}

void CutPageSettings::Read() {
    CIniFile ini(GetPlotIni());
    const char* s = section_;
    currentPlotter = ini.GetCString(s, "CurrentPlotter", "");
    overCut =
        float(ReadStrict(ini, s, "Overcutting", 0, 10, false, kOverCutDefault, refusedOverCut));
    optimization = int(
        ReadStrict(ini, s, "Optimization", 0, 1, true, kOptimizationDefault, refusedOptimization));
    headPos = int(ini.GetInt(s, "HeadPos", 3));
    plotMode = int(ini.GetInt(s, "PlotMode", 0));
    useSpooler = int(ini.GetInt(s, "UseSpooler", 0));
    spoolDirectory = ini.GetCString(s, "SpoolDirectory", "");
    media = ini.GetCString(s, "Media", "");
    color = ini.GetCString(s, "Color", "");
}

void CutPageSettings::Write() {
    // A member that now differs from its default was set anew, so its refusal is dropped and the
    // new value is written.
    if (overCut != kOverCutDefault) refusedOverCut.Empty();
    if (optimization != kOptimizationDefault) refusedOptimization.Empty();
    CIniFile ini(GetPlotIni());
    const char* s = section_;
    ini.WriteString(s, "CurrentPlotter", currentPlotter);
    if (refusedOverCut.IsEmpty()) ini.WriteFloat(s, "Overcutting", overCut);
    if (refusedOptimization.IsEmpty()) ini.WriteInt(s, "Optimization", optimization);
    ini.WriteInt(s, "PlotMode", plotMode);
    // Only the PlotSheetSection section gets HeadPos written.
    if (section_ == PlotSheetSection) ini.WriteInt(s, "HeadPos", headPos);
    ini.WriteInt(s, "UseSpooler", useSpooler);
    ini.WriteString(s, "SpoolDirectory", spoolDirectory);
    ini.WriteString(s, "Media", media);
    ini.WriteString(s, "Color", color);
    ini.Flush();
}
