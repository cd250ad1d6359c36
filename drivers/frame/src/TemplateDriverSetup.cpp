// The template-language drivers' setup sheet: the section's keys loaded as the driver reads
// them, the variant's pages, and the reload after OK.

#include <memory>

#include <mfc/CWinApp.h>
#include <plotterdriver/DriverOwner.h>
#include <settings/CIniFile.h>
#include <win32/user.h>

#include "DeviceLine.h"
#include "driverframe/CSetupSheet.h"
#include "driverframe/DriverResources.h"
#include "driverframe/DriverStrings.h"
#include "driverframe/SetupPages.h"
#include "driverframe/TemplateDriver.h"

namespace {

// The framework's resource source switched to the driver's library, restored on every path.
class ResourceSource {
public:
    // The framework's current resource handle is saved before switching, so the destructor puts
    // that same handle back. Until then, dialogs and strings built while the object lives load
    // from the given module.
    explicit ResourceSource(HINSTANCE module) : previous_(AfxGetResourceHandle()) {
        AfxSetResourceHandle(module);
    }
    ~ResourceSource() { AfxSetResourceHandle(previous_); }
    // Copying is deleted so that only one object restores the saved handle.
    ResourceSource(const ResourceSource&) = delete;
    ResourceSource& operator=(const ResourceSource&) = delete;

private:
    HINSTANCE previous_;
};

// "cutdrv-coral-res.DLL" gives "cutdrv-coral.dll".
std::string DriverFileOf(const std::string& resourceModule) {
    std::string name = resourceModule;
    // Everything from the last "-res." on is dropped, the extension included. A name without that
    // marker keeps all its characters and has ".dll" appended, so "cutdrv" gives "cutdrv.dll".
    std::string::size_type res = name.rfind("-res.");
    if (res != std::string::npos) name.erase(res);
    return name + ".dll";
}

// These are the command-template keys. Each is loaded as text with an empty default at the loop
// over kTemplates.
const char* const kTemplates[] = {
    "PlotInit", "CutInit",   "MoveRel",    "LineRel", "Reset",           "SetOrigin", "SetDepth",
    "SetSpeed", "SelectPen", "Initialize", "End",     "GetPlottingArea", "Bezier",    "GetHeadPos"};

// Each key is read from the section named by v, with the default given here, and registered in v
// in this order. The variant's flags decide which groups of keys exist at all. Two values are
// corrected after reading, StepSize and TimeOut, and each sets both the current and the loaded
// value, so the corrected value becomes the baseline the sheet compares against.
void LoadKeys(SetupValues& v, CIniFile& ini, const SetupVariant& variant,
              const DriverResources& texts) {
    const char* s = v.Section().c_str();
    v.AddFixed(ini, "Driver", variant.driverFile.c_str());
    v.AddText(ini, "Device", variant.defaultDevice.c_str());
    SetupValues::Field& step = v.AddFloat(ini, "StepSize", 0.025);
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
    if (!(step.real > 0)) {
        texts.Show(IDS_BAD_STEP_SIZE, MB_OK | MB_ICONEXCLAMATION, s);
        // The driver uses the default: that is what it reads now.
        step.real = step.loadedReal = 0.025f;
    }
    v.AddFloat(ini, "MaxX", 3000);
    v.AddFloat(ini, "MaxY", 1200);
    v.AddFloat(ini, "PageSize", 0);
    v.AddInt(ini, "NumberOfPens", 1);
    v.AddInt(ini, "AbsoluteCoords", 0);
    v.AddFloat(ini, "Accuracy", 0.2, 100);
    if (variant.toolOffset) v.AddFloat(ini, "ToolOffset", variant.defaultToolOffset);
    v.AddInt(ini, "PlotSpeed", 400);
    v.AddInt(ini, "CutSpeed", 200);
    for (const char* key : kTemplates)
        v.AddText(ini, key, "");
    if (variant.linePoints) {
        v.AddInt(ini, "MuliplePoints", 0);
        v.AddText(ini, "StartLine", "PD#,#");
        v.AddText(ini, "ContinueLine", ",#,#");
        v.AddText(ini, "EndLine", ";");
    }
    if (variant.gpgl) v.AddInt(ini, "isGPGL", 0);
    if (variant.serial) {
        v.AddInt(ini, "BaudRate", 4);
        v.AddInt(ini, "Bits", 1);
        v.AddInt(ini, "Parity", 0);
        v.AddInt(ini, "StopBits", 1);
        v.AddInt(ini, "DTR/DSR", 0);
        // Without their keys the boxes show what FlowCtrl means to the port library.
        int flow = int(ini.GetInt(s, "FlowCtrl", 1));
        SetupValues::Field& rts = v.AddInt(ini, "RTS/CTS", flow & 1);
        SetupValues::Field& xon = v.AddInt(ini, "XON/XOFF", (flow & 2) ? 1 : 0);
        // A stored key of any nonzero value shows as a ticked box, so RTS/CTS=5 loads as 1.
        rts.number = rts.loadedNumber = rts.loadedNumber != 0;
        xon.number = xon.loadedNumber = xon.loadedNumber != 0;
        rts.partner = "XON/XOFF";
        xon.partner = "RTS/CTS";
    }
    // TimeOut exists only for serial variants whose port policy has no fixed time-out (see
    // variant.timeOut in Setup).
    if (variant.serial && variant.timeOut) {
        SetupValues::Field& timeOut = v.AddInt(ini, "TimeOut", 60);
        // The loader takes 0 or less as 60.
        if (timeOut.number <= 0) timeOut.number = timeOut.loadedNumber = 60;
    }
    if (variant.transform)
        for (const char* key : {"SwapXY", "OrigoPos", "MirrorToX", "MirrorToY"})
            v.AddInt(ini, key, 0);
    if (variant.pause) v.AddInt(ini, "Pause", 500);
    if (variant.force) {
        v.AddInt(ini, "Force", 1);
        v.AddText(ini, "ForceCmd", "");
    }
    if (variant.acceleration) {
        v.AddText(ini, "Acceleration", "0.7");
        v.AddText(ini, "SetAcceleration", "");
    }
}

} // namespace

// Returns 0 when the driver's resource library is missing. Otherwise it returns 1 only when the
// sheet was closed with OK and something was saved.
int TemplateDriver::Setup(CWnd* parent) {
    if (!texts_.IsLoaded()) {
        texts_.ShowMissingLibrary();
        return 0;
    }
    ResourceSource source(texts_.Module());
    // Setup works on a copy, so the per-call fill-ins below never change setup_.
    SetupVariant variant = setup_;
    if (variant.driverFile.empty()) variant.driverFile = DriverFileOf(texts_.ModuleFile());
    variant.defaultDevice = defaultDevice_;
    variant.defaultToolOffset = defaultToolOffset_;
    variant.dollarIsText = dollarIsText_;
    // A negative fixedTimeOut means the user chooses the time-out, so the TimeOut key is offered.
    variant.timeOut = port_.Policy().fixedTimeOut < 0;

    SetupValues values(iniPath_, sectionName_);
    std::string usbId;
    {
        CIniFile ini(iniPath_.c_str());
        LoadKeys(values, ini, variant, texts_);
        if (variant.gpgl)
            usbId =
                static_cast<const char*>(ini.GetCString(sectionName_.c_str(), "WindowsUSBID", ""));
    }

    CSetupSheet sheet(texts_.Text(IDS_SETUP_CAPTION).c_str(), parent, values);
    // Without an owner, lengths are labelled in "mm".
    CGeneralPage general(values, variant, owner ? owner->UnitName() : "mm");
    general.m_windowsUSBID = usbId;
    CCommandPage command(values, variant);
    // Optional pages are held here so that they live as long as the modal sheet that points to
    // them.
    std::unique_ptr<CCommPage> serial;
    std::unique_ptr<CoordinatePage> coordinates;
    sheet.AddPage(&general);
    sheet.AddPage(&command);
    if (variant.serial) {
        // The serial page asks the general page for its current port text. serial is declared
        // after general, so it is destroyed first and the captured reference never outlives the
        // page.
        serial = std::make_unique<CCommPage>(values, [&general] {
            return std::string(static_cast<const char*>(general.PortText()));
        });
        sheet.AddPage(serial.get());
    }
    if (variant.transform) {
        coordinates = std::make_unique<CoordinatePage>(values);
        sheet.AddPage(coordinates.get());
    }
    sheet.SetTargetName(&general.m_name);
    INT_PTR result = sheet.DoModal();
    // The driver goes on with the section it was attached with, as the file now holds it; a
    // copy saved under a new name is the owner's to take up.
    if (sheet.Saved()) LoadSection();
    // A section saved under a different name is passed to the owner, and only after LoadSection
    // has reread the original one.
    if (sheet.Saved() && owner && !SameName(values.Section(), sectionName_))
        owner->SavedAs(values.Section().c_str());
    return result == IDOK && sheet.Saved() ? 1 : 0;
}
