#pragma once
// Dialog 163: the tracing parameters, and the presets kept under names. The presets are the
// application's three lists (names, their texts, names deleted since the last save), which
// the dialog edits in place.

#include <mfc/CDialog.h>

#include "trace/TraceParameters.h"

class CStringArray;

namespace TraceSettingsIds {
constexpr UINT Dialog = 163;
constexpr UINT StepLength = 1015, MinimumSize = 1082, BumpWidth = 1013, Tolerance = 1017;
constexpr UINT SnapAngle = 1059, ConnectionAngle = 1061;
constexpr UINT ConnectionTypes = 1057, SnapHorizontal = 1055, SnapVertical = 1056;
constexpr UINT Corners = 1054, Straighten = 1102, Spare = 1072, Smooth = 1101;
constexpr UINT PresetName = 1103, SavePreset = 1104, DeletePreset = 1105;
} // namespace TraceSettingsIds

class CTraceSettingsDlg : public CDialog {
public:
    CTraceSettingsDlg(CStringArray& names, CStringArray& texts, CStringArray& deleted,
                      CWnd* parent = nullptr);

    // Takes the controls' values; a name not empty saves (or replaces) its preset.
    void SavePreset();
    // Takes the controls' values; the named preset is removed and its name noted as deleted.
    void DeletePreset();

    TraceParameters params;
    CString presetName;
    CStringArray& names;
    CStringArray& texts;
    CStringArray& deleted;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // An unknown name is saved as a preset first.
    void OnOK() override;
    void OnTakeValues();
    void OnPresetChosen();
    void OnSavePreset() { SavePreset(); }
    void OnDeletePreset() { DeletePreset(); }
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();
};
