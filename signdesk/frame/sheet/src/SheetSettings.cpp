/*
 * Reads and writes the sheet's grid, snapping, mouse and colour settings in the application
 * profile, using the kSection section for most of them and "Settings" for the sheet size. Read
 * repairs bad values: a non-finite grid offset becomes 0, and a non-finite or non-positive spacing
 * becomes 25. Write goes through a ProfileTransaction, storing integers as decimal text and floats
 * in FormatProfileDouble's form.
 */
#include "sheet/SheetSettings.h"

#include <cmath>
#include <string>

#include <mfc/CWinApp.h>
#include <settings/NumericText.h>
#include <support/ProfileSettings.h>
#include <win32/ProfileTransaction.h>

namespace {

constexpr const char* kSection = "SheetSettings";

// Without an application object the default is returned, so settings can be read before one
// exists.
int ReadInt(const char* key, int def, const char* section = kSection) {
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, def)) : def;
}

void WriteInt(ProfileTransaction& t, const char* key, int value) {
    t.WriteString(kSection, key, std::to_string(value).c_str());
}

void WriteFloat(ProfileTransaction& t, const char* key, float value) {
    t.WriteString(kSection, key, FormatProfileDouble(value).c_str());
}

} // namespace

// A spacing of 0, -3 or NaN gives 25.
float SheetSettings::UsableSpacing(float spacing) {
    return std::isfinite(spacing) && spacing > 0 ? spacing : 25.0f;
}

// Callers always get a sensitivity of at least 1, even when the profile holds 0 or a negative
// number.
int SheetSettings::UsableMouseSens() const {
    return MouseSens < 1 ? 1 : MouseSens;
}

void SheetSettings::Read() {
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    GridOffs.x = finite(GetProfileFloat(kSection, "GridOffs.x", 0));
    GridOffs.y = finite(GetProfileFloat(kSection, "GridOffs.y", 0));
    GridDens.x = UsableSpacing(GetProfileFloat(kSection, "GridDens.x", 25));
    GridDens.y = UsableSpacing(GetProfileFloat(kSection, "GridDens.y", 25));
    Grid = ReadInt("Grid", 0);
    LineGrid = ReadInt("LineGrid", 0);
    GuideLines = ReadInt("GuideLines", 1);
    SnapToGrid = ReadInt("SnapToGrid", 0);
    // The program writes it in "Settings" too; older profiles hold it only there.
    MouseSens = ReadInt("MouseSens", ReadInt("MouseSens", 3, "Settings"));
    SnapProximity = ReadInt("SnapProximity", 8);
    BGColor = COLORREF(ReadInt("BGColor", 16777215));
    GridColor = COLORREF(ReadInt("GridColor", 12632256));
    DocWidth = GetProfileFloat("Settings", "DocWidth", kNoSize);
    DocHeight = GetProfileFloat("Settings", "DocHeight", kNoSize);
}

void SheetSettings::Write(ProfileTransaction& t) const {
    WriteFloat(t, "GridOffs.x", GridOffs.x);
    WriteFloat(t, "GridOffs.y", GridOffs.y);
    WriteFloat(t, "GridDens.x", GridDens.x);
    WriteFloat(t, "GridDens.y", GridDens.y);
    WriteInt(t, "Grid", Grid);
    WriteInt(t, "LineGrid", LineGrid);
    WriteInt(t, "GuideLines", GuideLines);
    WriteInt(t, "SnapToGrid", SnapToGrid);
    WriteInt(t, "MouseSens", MouseSens);
    WriteInt(t, "SnapProximity", SnapProximity);
    WriteInt(t, "BGColor", int(BGColor));
    WriteInt(t, "GridColor", int(GridColor));
    // A NaN size is left out of the profile rather than written as text.
    if (!std::isnan(DocWidth))
        t.WriteString("Settings", "DocWidth", FormatProfileDouble(DocWidth).c_str());
    if (!std::isnan(DocHeight))
        t.WriteString("Settings", "DocHeight", FormatProfileDouble(DocHeight).c_str());
}
