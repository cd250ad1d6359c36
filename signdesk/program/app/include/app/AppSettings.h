#pragma once
// The program's settings in the profile ("Settings", "DimensionalLine", "ColorCalibration",
// "SheetSettings"): every value with its default, read once at start-up and written at exit
// in one transaction. One record, owned by the application object and handed by reference
// to the document template (and through it to the documents, frames and views), the tools
// and the output sheet. Floats go through the profile's float functions (always a '.' as
// decimal point); byte settings keep their low byte.

#include <dimension/DimLineSettings.h>
#include <doc/SignDocSettings.h>
#include <mfc/CString.h>
#include <output/PrintOptions.h>
#include <sheet/SheetSettings.h>
#include <support/CurveSwitches.h>
#include <win32/base.h>

class FontRegistry;
struct LetteringSettings;

struct AppSettings {
    // "Settings" ("MouseSens" is written here too but held as Sheet.MouseSens, the pick
    // distance of the views and the tools)
    COLORREF DefaultOutlineColor = 0;
    COLORREF DefaultFillColor = 0;
    float DefaultWidth = 0.0f;
    // "WMPPath", "Plotman", "SpoolDirectory", "ClippathOnly", "AutoCut", the clipboard switches,
    // "DPI", "ColourDepth" and "AutoSave" are read and written here but held in Doc, the part
    // handed to the documents, whose Copy, Save, autosave and folder code read it.
    CString ImportPath, ExportPath, TexturePath, VectSettings;
    float DupDx = 10.0f, DupDy = 10.0f;
    int MaxUndoMem = 4000;
    int MinUndoSteps = 1;
    int WorkMemSize = 4096;
    float NudgeSmall = 1.0f, NudgeLarge = 10.0f;
    int DefaultLayer = 1;
    // "LineColor", "CurveColor", "TraceBGColor" are read and written here but held as
    // Doc.Colors, which the document's commands change and the views paint with;
    // "SelectionColor" as Doc.SelectionColor.
    // "CutPenStyle", "CutPenColor", "CropMarkWidth", "SynchMarkWidth" are read and written
    // here but held in Print, which the view's cut lines and the output sheet draw with.
    int CornerMarkers = 1, SyncMarkers = 1;
    CString FontDirectory, KerningDirectory;
    // The program's installed-font lists (not stored; the application's, or a test's own):
    // lettering made from these settings finds its fonts there.
    FontRegistry* InstalledFonts = nullptr;
    CString DefaultFont;
    float CharSize = 100.0f, AspectRatio = 1.0f, BaseLineShift = 0.0f, CharSpacing = 0.08f,
          ItalicAngle = 0.0f;
    int Slant = 0;
    BYTE ChrAlign = 1;
    float WordSpacing = 40.0f, LineSpacing = 140.0f;
    BYTE DefAlign = 0, DefAutoKerning = 1, DefCustomKerning = 1, DefAutoBLShift = 0;
    int DefReversedLine = 0;
    // "Detail" and the snap switches are read and written here but held as Doc.Detail and
    // Doc.SnapTo..., which the document's commands change and its snapping reads.
    int Unit = 0, FlatLook = 1, AdvPrinting = 1;
    // Kept for the program run, never stored: how an unnamed colour is named (0 RGB, 1 CMYK),
    // which the palette bar's menu sets.
    int ColorDisplayMode = 0;
    // "DimensionalLine": what new dimension lines take; their properties page's Make Default
    // sets it.
    DimLineSettings DimLine;
    // Kept for the program run, never stored: the colour-correction curves' option switches.
    CurveSwitches Curves;
    // The settings the documents read.
    SignDocSettings Doc;
    // "SheetSettings": the grid, the pick and snap distances, the page colours.
    SheetSettings Sheet;
    // "ColorCalibration" (EnableWCL, WCLProfile, WCLPath) with the output pages' other print
    // options, which the output sheet is handed and changes in place.
    PrintOptions Print{.printAndCutChoice = 0,
                       .markColor = 0,
                       .cropMarkWidth = 0.2f,
                       .syncMarkWidth = 0.2f,
                       .cutPenStyle = 2,
                       .cutPenColor = 0xFF0000,
                       .enableWCL = 1,
                       .wclProfile = {},
                       .wclPath = {},
                       .correction = {},
                       .tiling = {},
                       .outline = {}};

    // Section "Settings" from DefaultOutlineColor to SynchMarkWidth, in the table's order.
    void ReadFirstSettings();
    // A font or kerning folder as stored: without its trailing path separators.
    static CString WithoutTrailingSeparator(const CString& path);
    // DefaultFont to AdvPrinting, "DimensionalLine" (FontName's default given), then
    // "ColorCalibration" (WCLPath's default given; EnableCorrection read and not used), then
    // "SheetSettings".
    void ReadLastSettings(LPCSTR defaultDimensionFont, LPCSTR defaultWclPath);
    // Every key, in the exit order, in one transaction on the current application's profile;
    // EnableCorrection is written as 0.
    void Write() const;

    // The attributes of new objects.
    COLORREF GetDefaultFillColor() const { return DefaultFillColor; }
    COLORREF GetDefaultOutlineColor() const { return DefaultOutlineColor; }
    float GetDefaultWidth() const { return DefaultWidth; }
    // DefaultLayer, or `fallback` when it is no layer (-127..127).
    int GetDefaultLayer(int fallback) const {
        return DefaultLayer >= -127 && DefaultLayer <= 127 ? DefaultLayer : fallback;
    }
    // What new lettering is made with: the default font, folders and fonts, character style, word
    // spacing and line attributes of the settings, and the attributes of new objects.
    LetteringSettings Lettering() const;
};
