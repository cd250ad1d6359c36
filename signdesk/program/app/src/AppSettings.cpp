/*
 * Moves the program's settings between the application's profile and the AppSettings fields.
 * ReadFirstSettings and ReadLastSettings fill the fields from the sections "Settings",
 * "DimensionalLine" and "ColorCalibration"; ReadLastSettings ends by having the sheet settings
 * read their own keys. Write stores every field, the sheet's keys first, through one
 * ProfileTransaction that is committed at the end. A few values are fixed up as they are read: the
 * outline width's sign, the DPI floor, the detail range and non-finite floats. Lettering turns the
 * text fields into the settings new lettering starts from.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <dimension/DimLineSettings.h>
#include <doc/SignDocSettings.h>
#include <mfc/CWinApp.h>
#include <settings/NumericText.h>
#include <sheet/SheetSettings.h>
#include <support/ProfileSettings.h>
#include <text/LetteringSettings.h>
#include <win32/ProfileTransaction.h>

namespace {
constexpr const char* kSettings = "Settings";
constexpr const char* kDim = "DimensionalLine";
constexpr const char* kCal = "ColorCalibration";

// Every reader goes through the running application object's profile calls.
CWinApp& app() {
    return *AfxGetApp();
}
// GetProfileInt returns UINT. The cast back to int makes a stored "-1", as writeInt writes it,
// read back as -1.
int profileInt(const char* section, const char* key, int def) {
    return int(app().GetProfileInt(section, key, def));
}
// The field's current value is the default, so a missing key leaves the field as it was.
void readInt(const char* section, const char* key, int& value) {
    value = profileInt(section, key, value);
}
// Colours are stored as plain integers in "Settings". For example, red, RGB(255,0,0), is the
// COLORREF 0x0000FF and is stored as "255".
void readColor(const char* key, COLORREF& value) {
    value = COLORREF(profileInt(kSettings, key, int(value)));
}
// Any non-zero number reads as TRUE (a stored 5 gives TRUE). The field's own state is passed as
// the default, as 1 or 0.
void readSwitch(const char* key, BOOL& value) {
    value = profileInt(kSettings, key, value ? 1 : 0) != 0 ? TRUE : FALSE;
}
// Only the low 8 bits are kept, so a stored 300 reads as 44.
void readByte(const char* section, const char* key, BYTE& value) {
    value = BYTE(profileInt(section, key, value));
}
// A value that is no finite number (junk such as "1e999") keeps the default.
void readFloat(const char* section, const char* key, float& value) {
    const float read = GetProfileFloat(section, key, value);
    if (std::isfinite(read)) value = read;
}
// Unlike the other readers, a missing key does not keep the field. It sets the field to `def`,
// which is empty unless a caller passes one.
void readString(const char* section, const char* key, CString& value, LPCSTR def = "") {
    value = app().GetProfileString(section, key, def);
}
// The number is written as signed decimal text, which profileInt reads back.
void writeInt(ProfileTransaction& t, const char* section, const char* key, int value) {
    t.WriteString(section, key, std::to_string(value).c_str());
}
// The float is written as the text FormatProfileDouble makes, and readFloat reads it back through
// GetProfileFloat.
void writeFloat(ProfileTransaction& t, const char* section, const char* key, float value) {
    t.WriteString(section, key, FormatProfileDouble(value).c_str());
}
void writeString(ProfileTransaction& t, const char* section, const char* key,
                 const CString& value) {
    // The file cannot hold a line break; such a value is refused alone, not the whole write.
    if (std::strpbrk(value, "\r\n") != nullptr) return;
    t.WriteString(section, key, value);
}
} // namespace

// The settings new lettering starts from, built from the current field values on each call, so a
// change to a text setting shows in the next call.
LetteringSettings AppSettings::Lettering() const {
    LetteringSettings lettering;
    lettering.DefaultFont = DefaultFont;
    lettering.Folders = {FontDirectory, KerningDirectory, InstalledFonts};
    lettering.DefaultFillColor = DefaultFillColor;
    lettering.DefaultOutlineColor = DefaultOutlineColor;
    lettering.DefaultWidth = DefaultWidth;
    lettering.DefaultLayer = DefaultLayer;
    CharStyle& style = lettering.Style;
    style.size = CharSize;
    style.aspect = AspectRatio;
    style.baselineShift = BaseLineShift;
    style.charSpacing = CharSpacing;
    // Kerning always starts at 0; the profile has no key for it.
    style.kerning = 0;
    style.italicAngle = ItalicAngle;
    style.slant = std::uint32_t(Slant);
    style.charAlign = ChrAlign;
    // WordSpacing is stored as percent, so 30 becomes a factor of 0.3. The pitch below is CharSize
    // × LineSpacing / 100; for example, size 100 with 120 % line spacing gives 120.
    lettering.WordSpacingFactor = WordSpacing * 0.01f;
    // The profile's size and spacing may multiply past the float range: a new line would lie
    // there. The tool bar takes no pitch beyond the largest either.
    lettering.Pitch = std::clamp(CharSize * LineSpacing * 0.01f, -MaxLinePitch, MaxLinePitch);
    lettering.Align = DefAlign;
    lettering.AutoKerning = DefAutoKerning;
    lettering.CustomKerning = DefCustomKerning;
    lettering.AutoBLShift = DefAutoBLShift;
    return lettering;
}

// Drops every trailing backslash or slash but always keeps the first character. For example,
// "C:\Fonts\\" becomes "C:\Fonts", "C:\" becomes "C:", and "\" stays "\".
CString AppSettings::WithoutTrailingSeparator(const CString& path) {
    CString out = path;
    while (out.GetLength() > 1 &&
           (out[out.GetLength() - 1] == '\\' || out[out.GetLength() - 1] == '/'))
        out = out.Left(out.GetLength() - 1);
    return out;
}

// Reads the editing, clipboard, display-colour, print-mark and folder keys. A missing number keeps
// the field's value, and a missing path becomes empty.
void AppSettings::ReadFirstSettings() {
    readColor("DefaultOutlineColor", DefaultOutlineColor);
    readColor("DefaultFillColor", DefaultFillColor);
    readFloat(kSettings, "DefaultWidth", DefaultWidth);
    // A negative stored width is taken as its size: -0.5 reads as 0.5.
    if (DefaultWidth < 0) DefaultWidth = -DefaultWidth;
    readString(kSettings, "ImportPath", ImportPath);
    readString(kSettings, "ExportPath", ExportPath);
    readString(kSettings, "TexturePath", TexturePath);
    readString(kSettings, "WMPPath", Doc.WMPPath);
    readString(kSettings, "VectSettings", VectSettings);
    readString(kSettings, "Plotman", Doc.Plotman);
    readString(kSettings, "SpoolDirectory", Doc.SpoolDirectory);
    readInt(kSettings, "ClippathOnly", Doc.ClippathOnly);
    readInt(kSettings, "AutoCut", Doc.AutoCut);
    readFloat(kSettings, "DupDx", DupDx);
    readFloat(kSettings, "DupDy", DupDy);
    // "MouseSens": read with the sheet settings, which fall back on this key.
    readInt(kSettings, "MaxUndoMem", MaxUndoMem);
    readInt(kSettings, "MinUndoSteps", MinUndoSteps);
    readInt(kSettings, "WorkMemSize", WorkMemSize);
    readInt(kSettings, "EnableWPF", Doc.EnableWPF);
    readInt(kSettings, "EnableWMF", Doc.EnableWMF);
    readInt(kSettings, "EnableDIB", Doc.EnableDIB);
    readInt(kSettings, "EnableEMF", Doc.EnableEMF);
    readInt(kSettings, "DPI", Doc.DPI);
    // Any DPI of 75 or less becomes 75; a stored 0, for example, reads as 75.
    if (Doc.DPI <= 75) Doc.DPI = 75;
    readInt(kSettings, "ColourDepth", Doc.ColourDepth);
    readFloat(kSettings, "NudgeSmall", NudgeSmall);
    readFloat(kSettings, "NudgeLarge", NudgeLarge);
    readInt(kSettings, "DefaultLayer", DefaultLayer);
    // The display colours are held in Doc, whose commands change them; the views paint
    // with them.
    ViewColors& colors = Doc.Colors;
    readColor("LineColor", colors.LineColor);
    readColor("CurveColor", colors.CurveColor);
    readColor("SelectionColor", Doc.SelectionColor);
    readColor("TraceBGColor", colors.TraceBGColor);
    readInt(kSettings, "AutoSave", Doc.AutoSave);
    readInt(kSettings, "CutPenStyle", Print.cutPenStyle);
    readColor("CutPenColor", Print.cutPenColor);
    readInt(kSettings, "CornerMarkers", CornerMarkers);
    readInt(kSettings, "SyncMarkers", SyncMarkers);
    readFloat(kSettings, "CropMarkWidth", Print.cropMarkWidth);
    readFloat(kSettings, "SynchMarkWidth", Print.syncMarkWidth);
    readString(kSettings, "FontDirectory", FontDirectory);
    readString(kSettings, "KerningDirectory", KerningDirectory);
}

// Reads the text defaults, view and snap switches, the dimension-line keys and the
// colour-calibration keys. The two arguments are the defaults used only when "FontName" or
// "WCLPath" is missing.
void AppSettings::ReadLastSettings(LPCSTR defaultDimensionFont, LPCSTR defaultWclPath) {
    readString(kSettings, "DefaultFont", DefaultFont);
    readFloat(kSettings, "CharSize", CharSize);
    readFloat(kSettings, "AspectRatio", AspectRatio);
    readFloat(kSettings, "BaseLineShift", BaseLineShift);
    readFloat(kSettings, "CharSpacing", CharSpacing);
    readFloat(kSettings, "ItalicAngle", ItalicAngle);
    readInt(kSettings, "Slant", Slant);
    readByte(kSettings, "ChrAlign", ChrAlign);
    readFloat(kSettings, "WordSpacing", WordSpacing);
    readFloat(kSettings, "LineSpacing", LineSpacing);
    readByte(kSettings, "DefAlign", DefAlign);
    readByte(kSettings, "DefAutoKerning", DefAutoKerning);
    readByte(kSettings, "DefCustomKerning", DefCustomKerning);
    readByte(kSettings, "DefAutoBLShift", DefAutoBLShift);
    readInt(kSettings, "DefReversedLine", DefReversedLine);
    {
        // The display detail is the document's setting, which its commands change.
        BYTE detail = BYTE(Doc.Detail);
        readByte(kSettings, "Detail", detail);
        // Detail values 0 to 3 are kept and anything larger becomes 2. Because the value is read
        // as a byte, a stored -1 arrives as 255 and so becomes 2.
        Doc.Detail = detail <= 3 ? detail : 2;
    }
    readInt(kSettings, "Unit", Unit);
    readInt(kSettings, "FlatLook", FlatLook);
    // The snap switches are the document's, which its snapping reads.
    readSwitch("SnapToObject", Doc.SnapToObject);
    readSwitch("SnapToCorners", Doc.SnapToCorners);
    readSwitch("SnapToGuideLines", Doc.SnapToGuideLines);
    readInt(kSettings, "AdvPrinting", AdvPrinting);
    // ArrowSize is held as a float, stored as an integer.
    DimLineSettings& dim = DimLine;
    // The dimension settings are reset first, so a missing key falls back on the type's default
    // and not on what an earlier read left.
    dim = DimLineSettings{};
    // The default passed is truncated to an integer, as Write truncates the value it stores. A
    // fractional arrow size therefore loses its fraction on either path.
    dim.ArrowSize = float(profileInt(kDim, "ArrowSize", int(dim.ArrowSize)));
    readByte(kDim, "ArrowType", dim.ArrowType);
    readFloat(kDim, "LetterSize", dim.LetterSize);
    readString(kDim, "FontName", dim.FontName, defaultDimensionFont);
    readString(kDim, "Prefix", dim.Prefix);
    readString(kDim, "Suffix", dim.Suffix);
    readFloat(kDim, "UnitPerMM", dim.UnitPerMM);
    readByte(kDim, "Precision", dim.Precision);
    readByte(kDim, "TextPos", dim.TextPos);
    readByte(kDim, "Align", dim.Align);
    readString(kCal, "WCLPath", Print.wclPath, defaultWclPath);
    readString(kCal, "WCLProfile", Print.wclProfile);
    readInt(kCal, "EnableWCL", Print.enableWCL);
    (void)profileInt(kCal, "EnableCorrection", 0);
    // The sheet settings are read last. By the existing note, they fall back on the "MouseSens"
    // key of "Settings".
    Sheet.Read();
}

// Nothing is written without an application object or a profile file name.
void AppSettings::Write() const {
    // One replacement of the file for all keys rather than one (with its sync) per key.
    const CWinApp* a = AfxGetApp();
    if (a == nullptr || a->m_pszProfileName == nullptr) return;
    ProfileTransaction t(a->m_pszProfileName);
    // The sheet settings write their own keys into the same transaction.
    Sheet.Write(t);
    writeInt(t, kSettings, "DefaultOutlineColor", int(DefaultOutlineColor));
    writeInt(t, kSettings, "DefaultFillColor", int(DefaultFillColor));
    writeFloat(t, kSettings, "DefaultWidth", DefaultWidth);
    writeString(t, kSettings, "ImportPath", ImportPath);
    writeString(t, kSettings, "ExportPath", ExportPath);
    writeString(t, kSettings, "TexturePath", TexturePath);
    writeString(t, kSettings, "WMPPath", Doc.WMPPath);
    writeString(t, kSettings, "VectSettings", VectSettings);
    writeString(t, kSettings, "Plotman", Doc.Plotman);
    writeString(t, kSettings, "SpoolDirectory", Doc.SpoolDirectory);
    writeInt(t, kSettings, "ClippathOnly", Doc.ClippathOnly);
    writeInt(t, kSettings, "AutoCut", Doc.AutoCut);
    writeFloat(t, kSettings, "DupDx", DupDx);
    writeFloat(t, kSettings, "DupDy", DupDy);
    // The mouse sensitivity lives in the sheet settings but is stored under "Settings". This is
    // the key the sheet's read falls back on.
    writeInt(t, kSettings, "MouseSens", Sheet.MouseSens);
    writeInt(t, kSettings, "MaxUndoMem", MaxUndoMem);
    writeInt(t, kSettings, "MinUndoSteps", MinUndoSteps);
    writeInt(t, kSettings, "EnableWPF", Doc.EnableWPF);
    writeInt(t, kSettings, "EnableWMF", Doc.EnableWMF);
    writeInt(t, kSettings, "EnableEMF", Doc.EnableEMF);
    writeInt(t, kSettings, "EnableDIB", Doc.EnableDIB);
    writeInt(t, kSettings, "DPI", Doc.DPI);
    writeInt(t, kSettings, "ColourDepth", Doc.ColourDepth);
    writeInt(t, kSettings, "WorkMemSize", WorkMemSize);
    writeFloat(t, kSettings, "NudgeSmall", NudgeSmall);
    writeFloat(t, kSettings, "NudgeLarge", NudgeLarge);
    writeInt(t, kSettings, "DefaultLayer", DefaultLayer);
    const ViewColors& colors = Doc.Colors;
    writeInt(t, kSettings, "LineColor", int(colors.LineColor));
    writeInt(t, kSettings, "CurveColor", int(colors.CurveColor));
    writeInt(t, kSettings, "SelectionColor", int(Doc.SelectionColor));
    writeInt(t, kSettings, "TraceBGColor", int(colors.TraceBGColor));
    writeInt(t, kSettings, "AutoSave", Doc.AutoSave);
    writeInt(t, kSettings, "CutPenStyle", Print.cutPenStyle);
    writeInt(t, kSettings, "CutPenColor", int(Print.cutPenColor));
    writeInt(t, kSettings, "CornerMarkers", CornerMarkers);
    writeInt(t, kSettings, "SyncMarkers", SyncMarkers);
    writeString(t, kSettings, "FontDirectory", FontDirectory);
    writeString(t, kSettings, "KerningDirectory", KerningDirectory);
    writeString(t, kSettings, "DefaultFont", DefaultFont);
    writeFloat(t, kSettings, "CharSize", CharSize);
    writeFloat(t, kSettings, "AspectRatio", AspectRatio);
    writeFloat(t, kSettings, "BaseLineShift", BaseLineShift);
    writeFloat(t, kSettings, "CharSpacing", CharSpacing);
    writeFloat(t, kSettings, "ItalicAngle", ItalicAngle);
    writeInt(t, kSettings, "Slant", Slant);
    // ChrAlign and the other byte fields are written as integers and read back through readByte.
    writeInt(t, kSettings, "ChrAlign", ChrAlign);
    writeFloat(t, kSettings, "WordSpacing", WordSpacing);
    writeFloat(t, kSettings, "LineSpacing", LineSpacing);
    writeInt(t, kSettings, "DefAlign", DefAlign);
    writeInt(t, kSettings, "DefAutoKerning", DefAutoKerning);
    writeInt(t, kSettings, "DefCustomKerning", DefCustomKerning);
    writeInt(t, kSettings, "DefAutoBLShift", DefAutoBLShift);
    writeInt(t, kSettings, "DefReversedLine", DefReversedLine);
    writeInt(t, kSettings, "Detail", Doc.Detail);
    writeInt(t, kSettings, "Unit", Unit);
    writeInt(t, kSettings, "FlatLook", FlatLook);
    // The BOOL snap switches are stored as 1 or 0, which readSwitch turns back into TRUE or FALSE.
    writeInt(t, kSettings, "SnapToObject", Doc.SnapToObject ? 1 : 0);
    writeInt(t, kSettings, "SnapToCorners", Doc.SnapToCorners ? 1 : 0);
    writeInt(t, kSettings, "SnapToGuideLines", Doc.SnapToGuideLines ? 1 : 0);
    writeInt(t, kSettings, "AdvPrinting", AdvPrinting);
    writeFloat(t, kSettings, "CropMarkWidth", Print.cropMarkWidth);
    writeFloat(t, kSettings, "SynchMarkWidth", Print.syncMarkWidth);
    const DimLineSettings& dim = DimLine;
    // The arrow size is truncated to an integer here, matching how ReadLastSettings reads it.
    writeInt(t, kDim, "ArrowSize", int(dim.ArrowSize));
    writeInt(t, kDim, "ArrowType", dim.ArrowType);
    writeFloat(t, kDim, "LetterSize", dim.LetterSize);
    writeString(t, kDim, "FontName", dim.FontName);
    writeString(t, kDim, "Prefix", dim.Prefix);
    writeString(t, kDim, "Suffix", dim.Suffix);
    writeFloat(t, kDim, "UnitPerMM", dim.UnitPerMM);
    writeInt(t, kDim, "Precision", dim.Precision);
    writeInt(t, kDim, "TextPos", dim.TextPos);
    writeInt(t, kDim, "Align", dim.Align);
    writeString(t, kCal, "WCLPath", Print.wclPath);
    writeString(t, kCal, "WCLProfile", Print.wclProfile);
    writeInt(t, kCal, "EnableWCL", Print.enableWCL);
    writeInt(t, kCal, "EnableCorrection", 0);
    // All the keys above reach the profile file together at this call, in the single replacement
    // the opening note of Write describes.
    t.Commit();
}
