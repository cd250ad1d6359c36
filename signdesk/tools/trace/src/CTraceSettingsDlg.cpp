/*
 * Shows the tracing parameters through data exchange and lets the user pick, save or delete named
 * presets in the three lists it holds by reference, so every change lands in the caller's lists at
 * once. Choosing a preset parses its text into params and reloads the controls. Ticking a check
 * box or typing a name reads all controls back into params, and the Save and Delete buttons and
 * the angle fields follow after each exchange. SavePreset and DeletePreset also work before the
 * window exists; they then skip data exchange and the list box.
 */
#include "trace/CTraceSettingsDlg.h"

#include <mfc/CControls.h>
#include <mfc/CDataExchange.h>
#include <mfc/CStringArray.h>
#include <settings/NumberFields.h>
#include <win32/controls.h>

using namespace TraceSettingsIds;

BEGIN_MESSAGE_MAP(CTraceSettingsDlg, CDialog)
ON_COMMAND(ConnectionTypes, OnTakeValues)
ON_COMMAND(SnapHorizontal, OnTakeValues)
ON_COMMAND(SnapVertical, OnTakeValues)
ON_CONTROL(CBN_EDITCHANGE, PresetName, OnTakeValues)
ON_CONTROL(CBN_SELENDOK, PresetName, OnPresetChosen)
ON_COMMAND(TraceSettingsIds::SavePreset, OnSavePreset)
ON_COMMAND(TraceSettingsIds::DeletePreset, OnDeletePreset)
END_MESSAGE_MAP()

CTraceSettingsDlg::CTraceSettingsDlg(CStringArray& names, CStringArray& texts,
                                     CStringArray& deleted, CWnd* parent)
    : CDialog(Dialog, parent), names(names), texts(texts), deleted(deleted) {}

// The list is filled before the base call, whose loading exchange then writes presetName as text
// into the box's edit part.
BOOL CTraceSettingsDlg::OnInitDialog() {
    // The preset whose text the parameters give, if any, is the one shown.
    const int found = FindEntry(texts, params.Format());
    // Bounds are checked against names because a text found in texts may have no name at the same
    // index.
    presetName = found >= 0 && found < names.GetSize() ? names[found] : CString();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(PresetName))) {
        combo->ResetContent();
        for (int i = 0; i < names.GetSize(); ++i)
            combo->AddString(names[i]);
        if (found >= 0) combo->SetCurSel(found);
    }
    return CDialog::OnInitDialog();
}

void CTraceSettingsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, StepLength, params.stepLength);
    // Failing a range check stops a save exchange, so OK, Save and Delete do nothing until the
    // value is corrected.
    DDV_MinMaxUInt(pDX, params.stepLength, 0, 10);
    DDX_Text(pDX, MinimumSize, params.minimumSize);
    DDX_Text(pDX, BumpWidth, params.bumpWidth);
    DDX_Float(pDX, Tolerance, params.tolerance);
    DDV_Float(pDX, params.tolerance, 0, 3);
    DDX_Float(pDX, SnapAngle, params.snapAngle);
    DDV_Float(pDX, params.snapAngle, 0, 10);
    DDX_Float(pDX, ConnectionAngle, params.connectionAngle);
    DDV_Float(pDX, params.connectionAngle, 0, 30);
    DDX_Check(pDX, ConnectionTypes, params.connectionTypes);
    DDX_Check(pDX, SnapHorizontal, params.snapHorizontal);
    DDX_Check(pDX, SnapVertical, params.snapVertical);
    DDX_Check(pDX, Corners, params.corners);
    DDX_Check(pDX, Straighten, params.straighten);
    DDX_Check(pDX, Spare, params.spare);
    DDX_Check(pDX, Smooth, params.smooth);
    // The name as typed; loading writes it without picking a list entry by its start.
    if (pDX->m_bSaveAndValidate)
        DDX_CBString(pDX, PresetName, presetName);
    else
        ::SetWindowTextA(pDX->PrepareCtrl(PresetName), presetName);
    // Runs after both loading and saving, so the enabling always matches params and presetName as
    // they now stand.
    UpdateEnabling();
}

void CTraceSettingsDlg::UpdateEnabling() {
    auto enable = [this](UINT id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    // The snap angle is enabled only when at least one of the two snap switches is on.
    enable(SnapAngle, params.snapHorizontal || params.snapVertical);
    enable(ConnectionAngle, params.connectionTypes != 0);
    enable(TraceSettingsIds::SavePreset, !presetName.IsEmpty());
    enable(TraceSettingsIds::DeletePreset, !presetName.IsEmpty());
}

void CTraceSettingsDlg::OnTakeValues() {
    UpdateData(TRUE);
}

void CTraceSettingsDlg::OnPresetChosen() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(PresetName));
    const int sel = combo != nullptr ? combo->GetCurSel() : -1;
    // The selection must index both lists, which are matched by position.
    if (sel < 0 || sel >= names.GetSize() || sel >= texts.GetSize()) return;
    presetName = names[sel];
    params.Parse(texts[sel]);
    UpdateData(FALSE);
}

// Example: saving "Fine" when names holds it at index 2 only replaces texts[2]. A new non-empty
// name is appended to both lists and to the box. The name is also taken off the deleted list, so a
// name deleted and saved again is kept.
void CTraceSettingsDlg::SavePreset() {
    if (m_hWnd != nullptr && !UpdateData(TRUE)) return;
    if (const int gone = FindEntry(deleted, presetName); gone >= 0) deleted.RemoveAt(gone);
    const CString text = params.Format();
    if (const int at = FindEntry(names, presetName); at >= 0) {
        if (at < texts.GetSize()) texts[at] = text;
        return;
    }
    if (presetName.IsEmpty()) return;
    names.Add(presetName);
    texts.Add(text);
    if (auto* combo = m_hWnd != nullptr ? static_cast<CComboBox*>(GetDlgItem(PresetName)) : nullptr)
        combo->AddString(presetName);
}

// The box entries were added in names order, so the same index removes the matching string. The
// name is noted in deleted at most once. The typed name is cleared whether or not it was found.
void CTraceSettingsDlg::DeletePreset() {
    if (m_hWnd != nullptr && !UpdateData(TRUE)) return;
    if (const int at = FindEntry(names, presetName); at >= 0) {
        if (FindEntry(deleted, presetName) < 0) deleted.Add(presetName);
        names.RemoveAt(at);
        if (at < texts.GetSize()) texts.RemoveAt(at);
        if (auto* combo =
                m_hWnd != nullptr ? static_cast<CComboBox*>(GetDlgItem(PresetName)) : nullptr)
            combo->DeleteString(UINT(at));
    }
    presetName.Empty();
    if (m_hWnd != nullptr) UpdateData(FALSE);
}

// A non-empty name that is not yet in the list is saved before the dialog closes; a known name is
// left as its preset stands.
void CTraceSettingsDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (FindEntry(names, presetName) < 0) SavePreset();
    EndDialog(IDOK);
}
