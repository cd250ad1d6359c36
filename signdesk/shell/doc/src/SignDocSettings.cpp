/*
 * Copies the static SignDocSettings values and three shared view colours to and from the profile
 * section "Settings". The helpers give back the default, or write nothing, while there is no
 * application object. BOOLs are stored as 0 or 1, and on reading any nonzero value counts as TRUE.
 * Load also corrects a Detail or DPI value that is out of range. Reset changes only the values in
 * memory.
 */
#include "doc/SignDocSettings.h"

#include <mfc/CWinApp.h>
#include <model/ViewColors.h>

namespace {

constexpr const char* kSection = "Settings";

int ReadInt(const char* key, int def) {
    CWinApp* app = AfxGetApp();
    // Without an application object, the caller's default is returned unchanged.
    return app ? int(app->GetProfileInt(kSection, key, def)) : def;
}

CString ReadText(const char* key) {
    CWinApp* app = AfxGetApp();
    // A missing key and a missing application object both give an empty string.
    return app ? app->GetProfileString(kSection, key, "") : CString();
}

void WriteInt(const char* key, int v) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSection, key, v);
}

void WriteText(const char* key, const CString& v) {
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kSection, key, v);
}

} // namespace

void SignDocSettings::Load() {
    WMPPath = ReadText("WMPPath");
    SpoolDirectory = ReadText("SpoolDirectory");
    Plotman = ReadText("Plotman");
    AutoCut = ReadInt("AutoCut", 1);
    ClippathOnly = ReadInt("ClippathOnly", 0);
    AutoSave = ReadInt("AutoSave", 5);
    Detail = ReadInt("Detail", 2);
    // Anything outside 0..3 falls back to 2. For example, 7 becomes 2.
    if (Detail < 0 || Detail > 3) Detail = 2;
    // The current value serves as the default, so a missing key keeps the colour already held. The
    // cast round-trips the COLORREF bits through int.
    SelectionColor = COLORREF(ReadInt("SelectionColor", int(SelectionColor)));
    // The view colours live in the object that GetViewColors returns, not in this struct. Each one
    // keeps its current value when its key is missing.
    GetViewColors().LineColor = COLORREF(ReadInt("LineColor", int(GetViewColors().LineColor)));
    GetViewColors().CurveColor = COLORREF(ReadInt("CurveColor", int(GetViewColors().CurveColor)));
    GetViewColors().TraceBGColor =
        COLORREF(ReadInt("TraceBGColor", int(GetViewColors().TraceBGColor)));
    SnapToObject = ReadInt("SnapToObject", 1) != 0;
    SnapToCorners = ReadInt("SnapToCorners", 1) != 0;
    SnapToGuideLines = ReadInt("SnapToGuideLines", 1) != 0;
    EnableWPF = ReadInt("EnableWPF", 1) != 0;
    EnableWMF = ReadInt("EnableWMF", 0) != 0;
    EnableEMF = ReadInt("EnableEMF", 1) != 0;
    EnableDIB = ReadInt("EnableDIB", 1) != 0;
    DPI = ReadInt("DPI", 150);
    // DPI has a floor of 75: a stored 0 or 60 reads as 75, and 150 stays 150.
    if (DPI <= 75) DPI = 75;
    // ColourDepth is read as stored, with no range check.
    ColourDepth = ReadInt("ColourDepth", 2);
}

// The keys do not depend on one another, so the order in which they are written does not matter.
void SignDocSettings::Save() {
    WriteText("WMPPath", WMPPath);
    WriteText("Plotman", Plotman);
    WriteText("SpoolDirectory", SpoolDirectory);
    WriteInt("ClippathOnly", ClippathOnly);
    WriteInt("AutoCut", AutoCut);
    WriteInt("EnableWPF", EnableWPF);
    WriteInt("EnableWMF", EnableWMF);
    WriteInt("EnableEMF", EnableEMF);
    WriteInt("EnableDIB", EnableDIB);
    WriteInt("DPI", DPI);
    WriteInt("ColourDepth", ColourDepth);
    WriteInt("AutoSave", AutoSave);
    WriteInt("LineColor", int(GetViewColors().LineColor));
    WriteInt("CurveColor", int(GetViewColors().CurveColor));
    WriteInt("SelectionColor", int(SelectionColor));
    WriteInt("TraceBGColor", int(GetViewColors().TraceBGColor));
    WriteInt("Detail", Detail);
    WriteInt("SnapToObject", SnapToObject);
    WriteInt("SnapToCorners", SnapToCorners);
    WriteInt("SnapToGuideLines", SnapToGuideLines);
}

// Puts back the defaults from the header in memory only. It leaves the view colours alone and
// writes nothing, so the profile changes only on the next Save.
void SignDocSettings::Reset() {
    WMPPath.Empty();
    SpoolDirectory.Empty();
    Plotman.Empty();
    AutoCut = 1;
    ClippathOnly = 0;
    AutoSave = 5;
    ShowFilePreview = TRUE;
    Detail = 2;
    SelectionColor = 0xFF0000;
    SnapToObject = SnapToCorners = SnapToGuideLines = TRUE;
    EnableWPF = TRUE;
    EnableWMF = FALSE;
    EnableEMF = TRUE;
    EnableDIB = TRUE;
    DPI = 150;
    ColourDepth = 2;
}
