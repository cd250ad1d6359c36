/*
 * Runs the cut page: it picks the cutter from the device list, exchanges the cut settings, the
 * session's overcut and optimisation and the plotter's spooling with the controls, and hands Cut,
 * Home and the cut-off to a CutRun that calls back into the page through its host methods to show
 * sheets, status and messages. The page keeps the sheet count and the index of the shown sheet.
 * Actions that can change the device or the job reread the count, clamp the index and refresh the
 * label and preview. The preview draws only the current sheet's items and records their union in
 * sheetBox.
 */
#include "CCutPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <mfc/CStringArray.h>
#include <mfc/CWinApp.h>
#include <settings/CIniFile.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "../JobSheetResources.h"
#include "../JobSheetStrings.h"
#include "../PlotFields.h"
#include "../PlotJob.h"
#include "../PlotSession.h"
#include "SheetIds.h"
#include "plot/PlotIni.h"
#include "plot/PlotPath.h"
#include "plot/Plotter.h"

namespace plotsheet {

namespace {

// Buttons of the cut page.
constexpr int IDC_CUT = IDC_BUTTON0;
constexpr int IDC_HOME = IDC_BUTTON1;
constexpr int IDC_SETUP = IDC_BUTTON4;
constexpr int IDC_DELETE = IDC_BUTTON5;
constexpr int IDC_CUT_OFF = IDC_BUTTON9;
constexpr int IDC_PREVIOUS = IDC_BUTTON2;
constexpr int IDC_NEXT = IDC_BUTTON3;

// Maps a millimetre box through the display matrix into a pixel rectangle; the corners are sorted
// with min and max because the transform can flip an axis, so a box from bottom 0 to top 10 may
// land at y 90 and 40.
CRect PixelRect(const floatTMatrix& m, const floatBBox& b) {
    float l = b.left, t = b.top, r = b.right, bo = b.bottom;
    m.Transform(l, t);
    m.Transform(r, bo);
    // A NaN coordinate becomes 0 and other values are clamped to plus or minus 1e9, so the
    // float-to-int conversion stays in range.
    auto px = [](float v) { return v == v ? int(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; };
    return CRect(px(std::min(l, r)), px(std::min(t, bo)), px(std::max(l, r)), px(std::max(t, bo)));
}

// Traces the four edges with the selected pen, ending back at the first corner; nothing inside is
// painted.
void Outline(CDC& dc, const CRect& r) {
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
}

} // namespace

BEGIN_MESSAGE_MAP(CCutPage, CDisplayPage)
ON_CONTROL(CBN_SELCHANGE, IDC_COMBO1, OnDeviceChange)
ON_COMMAND(IDC_SETUP, OnSetup)
ON_COMMAND(IDC_DELETE, OnDelete)
ON_COMMAND(IDC_PREVIOUS, OnPrevious)
ON_COMMAND(IDC_NEXT, OnNext)
ON_COMMAND(IDC_CUT, OnCut)
ON_COMMAND(IDC_HOME, OnHome)
ON_COMMAND(IDC_CUT_OFF, OnCutOff)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCutPage::CCutPage(PlotSession& session)
    : CDisplayPage(IDD_CUT_PAGE, session), spoolDialog_(session.plotter, nullptr) {}

// Refills the device list from the stored device names; when no cutter is chosen yet, the first
// name becomes current and is saved at once, and a current name missing from the list falls back
// to selecting the first entry.
void CCutPage::FillDevices() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo) return;
    combo->ResetContent();
    CStringArray names;
    DeviceSettings::GetDeviceNames(names);
    for (int i = 0; i < names.GetSize(); ++i)
        combo->AddString(names[i]);
    if (settings.currentPlotter.IsEmpty() && names.GetSize() > 0) {
        settings.currentPlotter = names[0];
        settings.Save(session_);
    }
    // The whole name: another may start with it.
    int at = combo->FindStringExact(-1, settings.currentPlotter);
    combo->SetCurSel(at >= 0 ? at : 0);
}

// Called after anything that can change the device: it reads the device's own setting and greys
// the head-position list when leaving the head is disabled.
void CCutPage::ReadHeadOption() {
    disableLeaveHeadAt_ = DeviceSettings(settings.currentPlotter).DisableLeaveHeadAt();
    if (CWnd* combo = GetDlgItem(IDC_COMBO2)) combo->EnableWindow(!disableLeaveHeadAt_);
}

BOOL CCutPage::OnInitDialog() {
    // Settings are loaded before the base initialisation, whose first data exchange fills the
    // controls from them.
    settings.Load(session_);
    CDisplayPage::OnInitDialog();
    FillDevices();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO2))) {
        combo->ResetContent();
        // The head-position choices are indexes 0 to 5; DoDataExchange stores the selected index
        // as headPos and clamps headPos into this range when showing it.
        for (const char* entry : {"0", "1", "2", "3", "4", "5"})
            combo->AddString(entry);
    }
    ReadHeadOption();
    sheets = job_.GetSheetCount();
    current = 0;
    ShowLabel();
    UpdateData(FALSE);
    return TRUE;
}

void CCutPage::DoDataExchange(CDataExchange* pDX) {
    CDisplayPage::DoDataExchange(pDX);
    // plotMode is collapsed to 0 or 1 for the check box and written back, so any nonzero mode
    // becomes 1 after an exchange in either direction.
    int mode = settings.plotMode != 0;
    DDX_Check(pDX, IDC_CHECK1, mode);
    settings.plotMode = mode;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO2))) {
        if (pDX->m_bSaveAndValidate) {
            int sel = combo->GetCurSel();
            // With no selection (index -1) the previous headPos is kept.
            if (sel >= 0) settings.headPos = sel;
        } else {
            combo->SetCurSel(std::clamp(settings.headPos, 0, 5));
        }
    }
    DDX_Check(pDX, IDC_CHECK3, plotter_.useSpooler);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT0, session_.overCut);
    // A failed range check makes UpdateData(TRUE) return FALSE, which OnKillActive and the cut
    // buttons use to stop.
    DDV_Length(session_.Unit(), pDX, session_.overCut, 0, 10);
    DDX_Check(pDX, IDC_CHECK2, session_.optimization);
}

void CCutPage::ShowLabel() {
    // Shows the one-based number, so current 0 reads Sheet 1; Previous is enabled only past the
    // first sheet and Next only before the last, so with 3 sheets and current 2 Next is greyed.
    SetDlgItemText(IDC_SHEET_LABEL, JobSheetNumber(IDS_SHEET_LABEL, "Sheet %d", current + 1));
    if (CWnd* b = GetDlgItem(IDC_PREVIOUS)) b->EnableWindow(current > 0);
    if (CWnd* b = GetDlgItem(IDC_NEXT)) b->EnableWindow(current + 1 < sheets);
}

BOOL CCutPage::OnSetActive() {
    UpdateData(TRUE);
    // A tiled job fed by hand is put into tile order mode 3 before the count is read, and the job
    // is notified of the tile change.
    if (job_.IsTiled() && job_.manualFeed && job_.tiles.orderMode != 3) {
        job_.tiles.orderMode = 3;
        job_.notifyTileChange(1);
    }
    sheets = job_.GetSheetCount();
    current = 0;
    ShowLabel();
    // The base activation sets the preview size on the job and updates the scroll bars and notes.
    BOOL active = CDisplayPage::OnSetActive();
    UpdateData(FALSE);
    return active;
}

BOOL CCutPage::OnKillActive() {
    // A failed validation keeps the user on the page and saves nothing.
    if (!UpdateData(TRUE)) return FALSE;
    settings.Save(session_);
    return CDisplayPage::OnKillActive();
}

void CCutPage::OnDestroy() {
    // The controls can only be read while the window exists; the settings are then saved as on
    // leaving the page.
    if (m_hWnd) {
        UpdateData(TRUE);
        settings.Save(session_);
    }
    CDisplayPage::OnDestroy();
}

void CCutPage::OnDeviceChange() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo) return;
    // No selection reads as the first entry; with an empty list the current plotter name is kept.
    int sel = std::max(combo->GetCurSel(), 0);
    if (combo->GetCount() > 0) combo->GetLBText(sel, settings.currentPlotter);
    UpdateData(TRUE);
    settings.Save(session_);
    // Reloading the job's settings for the new device can change the sheet count, so the count is
    // reread and the index clamped.
    job_.LoadSettings();
    ReadHeadOption();
    sheets = job_.GetSheetCount();
    current = std::min(current, sheets - 1);
    ShowLabel();
    Refresh();
}

void CCutPage::OnSetup() {
    if (AttachDevice(settings.currentPlotter)) {
        plotter_.Setup(this);
        // A copy saved under a new name is the cutter the user set up: it cuts from now on.
        if (!plotter_.SetupSavedAs().IsEmpty()) settings.currentPlotter = plotter_.SetupSavedAs();
    }
    FillDevices();
    // The plotter is detached whether or not it attached, and the list was refilled first so a
    // copy saved under a new name appears and is selected.
    plotter_.Detach();
    settings.Save(session_);
    job_.LoadSettings();
    ReadHeadOption();
    sheets = job_.GetSheetCount();
    current = std::min(current, sheets - 1);
    ShowLabel();
    Refresh();
}

// Asks before removing the selected cutter's stored settings, then selects the entry that took its
// place, or the new last one, and runs OnDeviceChange so the current plotter and the job follow;
// deleting index 1 of 3 selects the former third entry, deleting index 2 of 3 selects index 1.
void CCutPage::OnDelete() {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO1));
    if (!combo || combo->GetCount() == 0) return;
    int sel = std::max(combo->GetCurSel(), 0);
    CString name;
    combo->GetLBText(sel, name);
    if (AfxMessageBox(JobSheetText(IDS_DELETE_DEVICE, "Remove the cutter \"%s\"?", name),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeviceSettings(name).Remove();
    combo->DeleteString(UINT(sel));
    if (combo->GetCount() > 0) combo->SetCurSel(std::min(sel, combo->GetCount() - 1));
    OnDeviceChange();
}

// After a quarter turn the sheets can be regrouped, so the count is reread and the view returns to
// the first sheet.
void CCutPage::Turned() {
    sheets = job_.GetSheetCount();
    current = 0;
    ShowLabel();
}

void CCutPage::OnPrevious() {
    if (current == 0) return;
    --current;
    ShowLabel();
    Refresh();
}

void CCutPage::OnNext() {
    if (current + 1 >= sheets) return;
    ++current;
    ShowLabel();
    Refresh();
}

void CCutPage::ShowSheet(int sheet) {
    // The index is clamped into 0 to sheets - 1, or to 0 when there are no sheets; Refresh(true)
    // paints at once through UpdateWindow instead of waiting for the next paint message.
    current = std::clamp(sheet, 0, std::max(sheets - 1, 0));
    ShowLabel();
    UpdateData(TRUE);
    Refresh(true);
}

void CCutPage::SetStatus(int on) {
    // Any nonzero value shows the busy text; zero clears it.
    SetDlgItemText(
        IDC_STATUS,
        on ? static_cast<const char*>(JobSheetText(IDS_BUSY, "Cutting. Press Esc to stop.")) : "");
}

int CCutPage::RunSpoolDialog() {
    return int(spoolDialog_.DoModal());
}

int CCutPage::Tell(const char* text, UINT style) {
    // The message box's button id is returned so the run can act on the answer.
    return AfxMessageBox(text, style);
}

void CCutPage::Alert() {
    MessageBeep(0);
}

void CCutPage::OnCut() {
    if (!UpdateData(TRUE)) return;
    // The count is read before the run so it matches the job as it will be cut, and again
    // afterwards in case cutting changed it; UpdateData(FALSE) then puts the settings back into
    // the controls.
    sheets = job_.GetSheetCount();
    CutRun run(job_, settings, *this);
    run.Cut();
    sheets = job_.GetSheetCount();
    current = std::min(current, sheets - 1);
    ShowLabel();
    UpdateData(FALSE);
    Refresh();
}

void CCutPage::OnHome() {
    if (!UpdateData(TRUE)) return;
    CutRun run(job_, settings, *this);
    run.Home();
    Refresh();
}

void CCutPage::OnCutOff() {
    if (!UpdateData(TRUE)) return;
    CJobParamDialog dialog(session_.Unit(), this);
    CutRun run(job_, settings, *this);
    floatBBox box = run.SheetBox(current);
    // The proposed cut-off length is the current sheet's height, top minus bottom, so a box from 0
    // to 250 proposes 250; cancelling returns before anything is sent to the cutter.
    dialog.length = box.top - box.bottom;
    if (dialog.DoModal() != IDOK) return;
    run.CutOff(dialog.length, int(dialog.count));
    Refresh();
}

void CCutPage::DrawPreview(CDC& dc) {
    // The layout's scale and offset; the current sheet as the run will cut it.
    job_.DrawLayout(dc, 0);
    const floatTMatrix& m = job_.displayMatrix;
    const CRect area = PixelRect(m, floatBBox(0, 0, job_.mediaWidth, job_.mediaLength));
    dc.FillSolidRect(&area, RGB(255, 255, 255));
    std::vector<PlotJob::SheetItem> items;
    job_.Arrange(items);
    // first stays true until an item of the current sheet is seen; sheetBox becomes the union of
    // those items' boxes, or an empty box when the sheet has none.
    bool first = true;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    for (const PlotJob::SheetItem& item : items) {
        if (item.sheet != current) continue;
        floatBBox r(item.x, item.y, item.x + item.w, item.y + item.h);
        if (first)
            sheetBox = r;
        else
            sheetBox += r;
        first = false;
        // An item with order 0 draws the whole design at its position; the others draw only when
        // they have a part.
        if (!item.order) {
            job_.DrawDesign(dc, job_.DesignToMedia(item.x, item.y) * m);
            continue;
        }
        if (!item.hasPart) continue;
        // The part sits L inside the item; ox and oy move the part's lower-left corner there, so
        // with item.x 100, L 5 and part.left 300, ox is -195 and part x 300 lands at 105 before
        // the content and tile offsets.
        float L = job_.tiles.getEarLength();
        floatBBox part(item.x + L, item.y + L, item.x + L + item.part.right - item.part.left,
                       item.y + L + item.part.top - item.part.bottom);
        // Saving the DC confines the clip to this part; RestoreDC removes it before the outline
        // and the panel marks are drawn.
        int saved = dc.SaveDC();
        const CRect clip = PixelRect(m, part);
        dc.IntersectClipRect(&clip);
        float ox = item.x + L - item.part.left, oy = item.y + L - item.part.bottom;
        job_.DrawDesign(dc, job_.DesignToMedia(job_.contentX - item.tileX + ox,
                                               job_.contentY - item.tileY + oy) *
                                m);
        dc.RestoreDC(saved);
        Outline(dc, PixelRect(m, part));
        std::vector<floatBBox> marks;
        job_.PanelMarks(item, marks);
        for (const floatBBox& mark : marks)
            Outline(dc, PixelRect(m, mark));
    }
    // The old pen is selected back before the local pen is destroyed at the end of the method.
    dc.SelectObject(old);
    if (first) sheetBox = floatBBox();
}

} // namespace plotsheet
