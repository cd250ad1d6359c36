/*
 * Edits print options held partly in a shared PrintOptions object and partly in this page's own
 * fields, which are kept in the profile file's General section. Page fields are loaded before the
 * dialog first fills its controls. TakeAndSave copies them into the CPrintEngine, recomputes the
 * layout and writes the file when a marker option is clicked or the page is left. Other buttons
 * open colour correction, a profile browser, a mark colour picker and printer set-up; set-up
 * reloads the engine's print options only if the default printer page changed.
 */
#include "output/CPrintOptionsPage.h"

#include <algorithm>

#include <mfc/CColorDialog.h>
#include <mfc/CDataExchange.h>
#include <mfc/CFileDialog.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CWinApp.h>
#include <settings/CIniFile.h>
#include <settings/PathNames.h>
#include <settings/ProgramFolders.h>
#include <support/DefaultPrinterPage.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>
#include <win32/kernel.h>

#include "output/CPrintEngine.h"
#include "output/CTileLayout.h"
#include "output/OutputIds.h"
#include "output/PrintOptions.h"

namespace {
// IDC_CHOICE0, IDC_SYNC0 and IDC_DETAIL0 each begin a radio group whose buttons take the following
// ids.
enum : int {
    IDC_PRINT_AND_CUT = 2661,
    IDC_CHOICE0 = 2640,
    IDC_WCL = 2662,
    IDC_PROFILE = 2600,
    IDC_CURVES = 2700,
    IDC_BROWSE = 2701,
    IDC_MARKER_DIST = 2602,
    IDC_CROP = 2660,
    IDC_SYNC0 = 2647,
    IDC_DETAIL0 = 2645,
    IDC_SETUP = 2702,
    IDC_SWATCH = 1130,
};
} // namespace

CPrintOptionsPage::CPrintOptionsPage(CPrintEngine& e, PrintOptions& options)
    : CPropertyPage(IDD), engine_(e), options_(options) {}

// File values are forced into range: marker distance 0 to 100 (default 5), sync marks 0 to 2 with
// anything else becoming 0, detail 0 to 3. With no profile file name the fields keep what they
// had.
void CPrintOptionsPage::LoadSettings() {
    CString file = GetProfileFileName();
    if (file.IsEmpty()) return;
    CIniFile ini(file);
    markerDistance = std::clamp(float(ini.GetFloat("General", "MarkerDist", 5)), 0.0f, 100.0f);
    cropMarks = ini.GetInt("General", "CropMarks", 0) != 0;
    syncMarks = int(ini.GetInt("General", "SyncMarks", 0));
    if (syncMarks < 0 || syncMarks > 2) syncMarks = 0;
    detail = std::clamp(int(ini.GetInt("General", "Detail", 0)), 0, 3);
    printAndCut = ini.GetInt("General", "EnablePrintAndCut", 0) != 0;
}

// Writes the same five keys LoadSettings reads; nothing is written without a profile file name.
void CPrintOptionsPage::SaveSettings() {
    CString file = GetProfileFileName();
    if (file.IsEmpty()) return;
    CIniFile ini(file);
    ini.WriteFloat("General", "MarkerDist", markerDistance);
    ini.WriteInt("General", "CropMarks", cropMarks);
    ini.WriteInt("General", "SyncMarks", syncMarks);
    ini.WriteInt("General", "Detail", detail);
    ini.WriteInt("General", "EnablePrintAndCut", printAndCut);
    ini.Flush();
}

BOOL CPrintOptionsPage::OnInitDialog() {
    swatch_.SubclassDlgItem(IDC_SWATCH, this);
    swatch_.color = options_.markColor;
    // Must run before the base OnInitDialog, whose data exchange fills the controls from these
    // fields.
    LoadSettings();
    CPropertyPage::OnInitDialog();
    EnableFields();
    return TRUE;
}

void CPrintOptionsPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    PrintOptions& o = options_;
    DDX_Check(pDX, IDC_PRINT_AND_CUT, printAndCut);
    DDX_Radio(pDX, IDC_CHOICE0, o.printAndCutChoice);
    DDX_Check(pDX, IDC_WCL, o.enableWCL);
    DDX_Text(pDX, IDC_PROFILE, o.wclProfile);
    DDX_Measure(pDX, IDC_MARKER_DIST, markerDistance);
    DDV_Measure(pDX, markerDistance, 0, 100);
    DDX_Check(pDX, IDC_CROP, cropMarks);
    DDX_Radio(pDX, IDC_SYNC0, syncMarks);
    // Detail can hold 0 to 3, but the group has two buttons: detail 2 or 3 shows the second one,
    // and saving replaces detail with the checked button, so a stored 3 becomes 1. With no button
    // checked the radio reads -1 and detail is kept.
    int detailChoice = std::min(detail, 1);
    DDX_Radio(pDX, IDC_DETAIL0, detailChoice);
    if (pDX->m_bSaveAndValidate && detailChoice >= 0) detail = detailChoice;
}

void CPrintOptionsPage::EnableFields() {
    // The five print-and-cut choices follow the print-and-cut check box; the profile field and its
    // two buttons follow the WCL check box.
    for (int i = 0; i < 5; ++i)
        if (CWnd* w = GetDlgItem(IDC_CHOICE0 + i)) w->EnableWindow(printAndCut);
    for (int id : {IDC_PROFILE, IDC_CURVES, IDC_BROWSE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(options_.enableWCL);
}

void CPrintOptionsPage::TakeAndSave() {
    // Nothing reaches the engine or the file if validation fails.
    if (!UpdateData(TRUE)) return;
    engine_.markerDistance = markerDistance;
    engine_.cropMarks = cropMarks;
    engine_.syncMarks = syncMarks;
    engine_.detail = detail;
    engine_.printAndCut = printAndCut;
    engine_.UpdateLayout(1);
    SaveSettings();
    EnableFields();
}

BOOL CPrintOptionsPage::OnKillActive() {
    // The page can be left even if TakeAndSave's own validation fails, once the base page allows
    // it.
    if (!CPropertyPage::OnKillActive()) return FALSE;
    TakeAndSave();
    return TRUE;
}

BOOL CPrintOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
    PrintOptions& o = options_;
    switch (id) {
    case IDC_DETAIL0:
    case IDC_DETAIL0 + 1: {
        // Taken before saving so only a real change of detail rebuilds the bitmap.
        int before = engine_.detail;
        TakeAndSave();
        // A new detail level draws the cached preview picture again.
        if (engine_.detail != before && engine_.HasPreviewBitmap())
            engine_.BuildPreviewBitmap(600, 600);
        return TRUE;
    }
    case IDC_CROP:
    case IDC_SYNC0:
    case IDC_SYNC0 + 1:
    case IDC_SYNC0 + 2:
    case IDC_PRINT_AND_CUT:
    case IDC_WCL:
        TakeAndSave();
        return TRUE;
    case IDC_CURVES: {
        // The application's curves, on the profile as the page shows it; the profile it
        // ends with is shown again.
        if (!UpdateData(TRUE)) return TRUE;
        if (CWinApp* app = AfxGetApp()) {
            // Sent through the main window when there is one, otherwise routed straight to the
            // application's command handling.
            if (app->m_pMainWnd != nullptr)
                app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OUT_COLOR_CORRECTION);
            else
                app->OnCmdMsg(ID_OUT_COLOR_CORRECTION, CN_COMMAND, nullptr, nullptr);
        }
        UpdateData(FALSE);
        EnableFields();
        return TRUE;
    }
    case IDC_BROWSE: {
        CString filter;
        // String resource 361 gives the filter, with a built-in one if it can't be loaded.
        if (!filter.LoadString(361)) filter = "Colour profiles (*.wcl)|*.wcl||";
        CFileDialog dlg(TRUE, "wcl", nullptr, 0, filter, this);
        CString start = o.wclPath;
        // Starts in the folder of the last chosen profile.
        if (!start.IsEmpty()) dlg.m_ofn.lpstrInitialDir = start;
        if (dlg.DoModal() == IDOK) {
            o.wclProfile = dlg.GetPathName();
            // The folder is kept apart from the profile so the next browse opens there.
            o.wclPath = GetPathDirectory(o.wclProfile);
            UpdateData(FALSE);
        }
        return TRUE;
    }
    case IDC_SWATCH: {
        CColorDialog dlg(o.markColor, 0, this);
        if (dlg.DoModal() == IDOK) {
            o.markColor = dlg.GetColor();
            // The swatch keeps its own copy of the colour, so it is set and redrawn.
            swatch_.color = o.markColor;
            swatch_.Invalidate();
        }
        return TRUE;
    }
    case IDC_SETUP: {
        // Snapshots the default printer page, six floats, a byte and a 16-bit value, before and
        // after the set-up dialog.
        float before[6], after[6];
        std::uint8_t ob, oa;
        std::uint16_t pb, pa;
        GetDefaultPrinterPage(before[0], before[1], before[2], before[3], before[4], before[5], ob,
                              pb);
        CPrintDialog setup(TRUE);
        if (CWinApp* app = AfxGetApp()) {
            // On the program's printer and set-up, which keep what the dialog ends with.
            app->DoPrintDialog(&setup);
        } else {
            // Nowhere to keep the set-up: it goes with the dialog.
            setup.DoModal();
            if (setup.m_pd.hDevNames != nullptr) ::GlobalFree(setup.m_pd.hDevNames);
            if (setup.m_pd.hDevMode != nullptr) ::GlobalFree(setup.m_pd.hDevMode);
        }
        GetDefaultPrinterPage(after[0], after[1], after[2], after[3], after[4], after[5], oa, pa);
        // Only a difference in any of them reloads the engine's print options and lays out again,
        // so an unchanged set-up leaves the layout alone.
        if (!std::equal(before, before + 6, after) || ob != oa || pb != pa) {
            engine_.LoadPrintOptions();
            engine_.UpdateLayout(1);
        }
        return TRUE;
    }
    default:
        return CPropertyPage::OnCommand(wParam, lParam);
    }
}
