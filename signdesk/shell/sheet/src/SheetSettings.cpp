/*
 * Moves the static SheetSettings values to and from the profile section "SheetSettings". Load
 * checks the floats as it reads them: a grid offset that is not finite becomes 0, and a spacing
 * that is not a usable positive number becomes 25. It hands back the GuideLines flag rather than
 * storing it, so the caller keeps that flag and passes it to Save.
 */
#include "sheet/SheetSettings.h"

#include <cmath>

#include <mfc/CWinApp.h>
#include <support/ProfileSettings.h>

namespace {

constexpr const char* kSection = "SheetSettings";

int ReadInt(const char* key, int def, const char* section = kSection) {
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, def)) : def;
}

void WriteInt(const char* key, int value) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, key, value);
}

} // namespace

float SheetSettings::UsableSpacing(float spacing) {
    // Example: 0, -4 or NaN all give 25, while 12.5 is kept.
    return std::isfinite(spacing) && spacing > 0 ? spacing : 25.0f;
}

int SheetSettings::UsableMouseSens() {
    // A stored 0 or a negative value still gives a pick distance of 1 pixel.
    return MouseSens < 1 ? 1 : MouseSens;
}

BOOL SheetSettings::Load() {
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    GridOffs.x = finite(GetProfileFloat(kSection, "GridOffs.x", 0));
    GridOffs.y = finite(GetProfileFloat(kSection, "GridOffs.y", 0));
    GridDens.x = UsableSpacing(GetProfileFloat(kSection, "GridDens.x", 25));
    GridDens.y = UsableSpacing(GetProfileFloat(kSection, "GridDens.y", 25));
    Grid = ReadInt("Grid", 0);
    LineGrid = ReadInt("LineGrid", 0);
    const BOOL guideLines = ReadInt("GuideLines", 1);
    SnapToGrid = ReadInt("SnapToGrid", 0);
    // The program writes it in "Settings" too; older profiles hold it only there.
    MouseSens = ReadInt("MouseSens", ReadInt("MouseSens", 3, "Settings"));
    SnapProximity = ReadInt("SnapProximity", 8);
    BGColor = COLORREF(ReadInt("BGColor", 16777215));
    GridColor = COLORREF(ReadInt("GridColor", 12632256));
    return guideLines;
}

void SheetSettings::Save(BOOL guideLines) {
    WriteProfileFloat(kSection, "GridOffs.x", GridOffs.x);
    WriteProfileFloat(kSection, "GridOffs.y", GridOffs.y);
    WriteProfileFloat(kSection, "GridDens.x", GridDens.x);
    WriteProfileFloat(kSection, "GridDens.y", GridDens.y);
    WriteInt("Grid", Grid);
    WriteInt("LineGrid", LineGrid);
    WriteInt("GuideLines", guideLines);
    WriteInt("SnapToGrid", SnapToGrid);
    WriteInt("MouseSens", MouseSens);
    WriteInt("SnapProximity", SnapProximity);
    WriteInt("BGColor", int(BGColor));
    WriteInt("GridColor", int(GridColor));
    // Comes after every write, so the flush covers all the keys above.
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(nullptr, nullptr, nullptr);
}
