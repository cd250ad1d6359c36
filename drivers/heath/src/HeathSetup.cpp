// The one-page setup sheet of the GP-GL driver: the lengths, accuracy, speeds and pressures
// it reads, the pressure range by the model family, and the fixed keys written when absent
// or different. No Apply.

#include <climits>
#include <string>

#include <driverframe/CSetupPage.h>
#include <driverframe/CSetupSheet.h>
#include <driverframe/DriverResources.h>
#include <driverframe/DriverStrings.h>
#include <mfc/CWinApp.h>
#include <plotterdriver/DriverOwner.h>
#include <settings/CIniFile.h>
#include <win32/user.h>

#include "HeathDriver.h"

namespace heath {

// The highest pressure a model family takes.
int MaxPressure(const std::string& type) {
    // Any other type, including the default CC100 that Setup reads, caps the pressure at 3.
    if (type == "CC300") return 33;
    if (type == "CC200") return 30;
    return 3;
}

class CGeneralPage : public CSetupPage {
public:
    CGeneralPage(SetupValues& values, int maxPressure, const char* unitName)
        : CSetupPage(201, values), unitName_(unitName ? unitName : "") {
        // The lambda gives INT_MAX steps times HeathDriver::StepSize, the length that the largest
        // int step count spans.
        AddBinding({1003, "MaxX", Bind::Float, 10, 1000000, 0,
                    [] { return double(INT_MAX) * HeathDriver::StepSize; }});
        AddBinding({1004, "MaxY", Bind::Float, 10, 10000});
        AddBinding({1024, "Accuracy", Bind::Float, 1, 500});
        AddBinding({1026, "PlotSpeed", Bind::Int, 1, 10});
        AddBinding({1027, "CutSpeed", Bind::Int, 1, 10});
        // Both pressure bindings take their upper bound from MaxPressure, so a CC300 allows 1..33
        // and an unknown type allows 1..3.
        AddBinding({1034, "PlotPressure", Bind::Int, 1, double(maxPressure)});
        AddBinding({1035, "CutPressure", Bind::Int, 1, double(maxPressure)});
    }

protected:
    // Labels 1030 and 1031 show the owner's unit per second, such as "mm/sec". A null unit name
    // gives just "/sec".
    void FillLists() override {
        std::string perSecond = unitName_ + "/sec";
        SetDlgItemText(1030, perSecond.c_str());
        SetDlgItemText(1031, perSecond.c_str());
    }

private:
    std::string unitName_;
};

} // namespace heath

int HeathDriver::Setup(CWnd* parent) {
    // Without the text library the driver only reports the missing library and returns 0, so no
    // sheet opens.
    if (!texts_.IsLoaded()) {
        texts_.ShowMissingLibrary();
        return 0;
    }
    // The sheet's templates and strings are looked up in the text module until the previous handle
    // is restored.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(texts_.Module());

    SetupValues values(IniPath(), SectionName());
    std::string type;
    {
        // The inner scope ends the CIniFile's life before the sheet opens.
        CIniFile ini(IniPath().c_str());
        const char* s = SectionName().c_str();
        type = static_cast<const char*>(ini.GetCString(s, "Type", "CC100"));
        values.AddFixed(ini, "Driver", "cutdrv-heath.dll");
        values.AddFixed(ini, "Device", "USB");
        values.AddFixed(ini, "StepSize", "0.05");
        values.AddFloat(ini, "MaxX", 3000);
        values.AddFloat(ini, "MaxY", 1200);
        values.AddFixed(ini, "PageSize", "0");
        values.AddFloat(ini, "Accuracy", 0.2, 100);
        values.AddFixed(ini, "NumberOfPens", "1");
        values.AddInt(ini, "PlotSpeed", 10);
        values.AddInt(ini, "CutSpeed", 3);
        values.AddInt(ini, "PlotPressure", 1);
        values.AddInt(ini, "CutPressure", 3);
        values.AddFixed(ini, "AbsoluteCoords", "1");
    }

    int result = 0;
    {
        CSetupSheet sheet(texts_.Text(IDS_SETUP_CAPTION).c_str(), parent, values);
        // PSH_NOAPPLYNOW removes the Apply button, so values are kept only when the sheet saves
        // them.
        sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
        heath::CGeneralPage general(values, heath::MaxPressure(type),
                                    owner ? owner->UnitName() : "mm");
        sheet.AddPage(&general);
        INT_PTR answer = sheet.DoModal();
        // The section is reloaded whenever the sheet saved, even if the dialog then ended with
        // another answer, so the driver's loaded settings match the file.
        if (sheet.Saved()) LoadSection();
        // The result is 1 only when OK was pressed and the values were saved. Cancel, or OK
        // without a save, gives 0.
        result = answer == IDOK && sheet.Saved() ? 1 : 0;
    }
    // The handle is restored after the block, so the sheet and page are destroyed while the text
    // module is still current.
    AfxSetResourceHandle(previous);
    return result;
}
