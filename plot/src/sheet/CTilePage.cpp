/*
 * Drives the tile page. The dialog exchange moves the order mode, the panel size, the overlaps and
 * the manual-feed check between the controls and the job's tile table, and each change that alters
 * the tiling ends in BringUpToDate, which notifies the job, redraws the preview and rewrites the
 * selection count. The edit-change handlers are muted by loading_ while the exchange fills the
 * fields, so filling them does not start another exchange. Manual feed forces order mode 3, both
 * when the page opens or becomes active and when the check is clicked. Mouse events on the preview
 * go to the tile table, and the page is redrawn in full only when the selection or the line count
 * changed.
 */
#include "CTilePage.h"

#include <cmath>
#include <cstdio>

#include <mfc/CDataExchange.h>
#include <win32/controls.h>
#include <win32/user.h>

#include <mfc/CWinApp.h>

#include "../JobSheetResources.h"
#include "../JobSheetStrings.h"
#include "../PlotFields.h"
#include "../PlotJob.h"
#include "../PlotSession.h"
#include "../PlotSettings.h"
#include "SheetIds.h"

namespace plotsheet {

BEGIN_MESSAGE_MAP(CTilePage, CDisplayPage)
ON_COMMAND(IDC_RADIO1, OnMode)
ON_COMMAND(IDC_RADIO2, OnMode)
ON_COMMAND(IDC_RADIO3, OnMode)
ON_COMMAND(IDC_RADIO4, OnMode)
ON_COMMAND(IDC_BUTTON0, OnRefresh)
ON_COMMAND(IDC_BUTTON1, OnSelectAll)
ON_COMMAND(IDC_BUTTON2, OnSelectNone)
ON_COMMAND(IDC_BUTTON3, OnInvert)
ON_CONTROL(EN_CHANGE, IDC_EDIT0, OnTileSize)
ON_CONTROL(EN_CHANGE, IDC_EDIT1, OnTileSize)
ON_CONTROL(EN_CHANGE, IDC_EDIT2, OnOverlap)
ON_CONTROL(EN_CHANGE, IDC_EDIT3, OnOverlap)
ON_COMMAND(IDC_CHECK0, OnManualFeed)
END_MESSAGE_MAP()

CTilePage::CTilePage(PlotSession& session) : CDisplayPage(IDD_TILE_PAGE, session) {}

float CTilePage::Ear() const {
    return job_.tiles.getEarLength();
}

// Manual feed allows only order mode 3. The tiling is rebuilt only when the mode actually changes,
// so activating the page again with mode 3 already set costs nothing.
void CTilePage::ManualFeedRule() {
    if (job_.manualFeed && job_.tiles.orderMode != 3) {
        job_.tiles.orderMode = 3;
        BringUpToDate();
    }
}

BOOL CTilePage::OnInitDialog() {
    CDisplayPage::OnInitDialog();
    ManualFeedRule();
    UpdateData(FALSE);
    return TRUE;
}

// The device limits are read again on each activation, before the rule and the exchange run.
BOOL CTilePage::OnSetActive() {
    DeviceSettings device(CurrentDevice());
    maxY_ = device.MaxY(10000);
    maxX_ = device.MaxX(50000);
    ManualFeedRule();
    UpdateData(FALSE);
    return CDisplayPage::OnSetActive();
}

void CTilePage::OnReset() {
    BringUpToDate();
}
void CTilePage::OnRefresh() {
    BringUpToDate();
}

void CTilePage::DoDataExchange(CDataExchange* pDX) {
    // Texts shown here are no typing.
    struct Loading {
        bool& flag;
        bool was;
        // The flag is only ever raised here, never lowered, so an exchange nested in a loading one
        // keeps it set. The destructor restores the earlier value even when Fail throws out of the
        // exchange.
        Loading(bool& f, bool on) : flag(f), was(f) { flag = flag || on; }
        ~Loading() { flag = was; }
    } loading(loading_, !pDX->m_bSaveAndValidate);
    CDisplayPage::DoDataExchange(pDX);
    TileTable& t = job_.tiles;
    DDX_Radio(pDX, IDC_RADIO1, t.orderMode);
    const float e = Ear();
    // The fields show the panel size with an ear on each side: a maximum width of 300 with an ear
    // of 5 shows as 310.
    float w = t.getMaxWidth() + 2 * e, h = t.getMaxHeight() + 2 * e;
    const float usableW = job_.mediaWidth - job_.leftMargin - job_.rightMargin;
    const float usableH = job_.mediaLength - job_.bottomMargin - job_.topMargin;
    DDX_Length(session_.Unit(), pDX, IDC_EDIT0, w);
    if (pDX->m_bSaveAndValidate) {
        // A typed value within 0.005 of the shown one counts as unchanged, so the rounding of the
        // displayed text cannot nudge the panel size when only another field was edited.
        if (std::fabs(w - (t.getMaxWidth() + 2 * e)) <= 0.005f) w = t.getMaxWidth() + 2 * e;
        DDV_Length(session_.Unit(), pDX, w, 40, job_.mediaWidth);
    }
    DDX_Length(session_.Unit(), pDX, IDC_EDIT1, h);
    if (pDX->m_bSaveAndValidate) {
        if (std::fabs(h - (t.getMaxHeight() + 2 * e)) <= 0.005f) h = t.getMaxHeight() + 2 * e;
        DDV_Length(session_.Unit(), pDX, h, 40, job_.mediaLength);
        // Validation checks only against the whole media, while the table gets the size clamped to
        // the usable area: with media 610 wide and margins of 10 each, a typed 605 becomes 590.
        t.calcTileSize(std::min(w, usableW), std::min(h, usableH));
    }
    float ox = t.overlapX, oy = t.overlapY;
    DDX_Length(session_.Unit(), pDX, IDC_EDIT2, ox);
    DDV_Length(session_.Unit(), pDX, ox, 0, 50);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT3, oy);
    DDV_Length(session_.Unit(), pDX, oy, 0, 50);
    // Uses the size just recalculated, so at least 1 must remain as the step between panels: a
    // width of 50 with an overlap of 49.5 leaves 0.5 and is refused.
    if (pDX->m_bSaveAndValidate && !(t.getMaxWidth() - ox >= 1 && t.getMaxHeight() - oy >= 1)) {
        // An overlap that leaves no step between panels is refused here, never divided by.
        CString why = JobSheetText(IDS_PANEL_STEP_TOO_SMALL, "the overlap leaves no panel.");
        AfxMessageBox(JobSheetText(IDS_NO_PANELS, "The job cannot be cut in panels: %s", why),
                      MB_OK | MB_ICONEXCLAMATION);
        pDX->PrepareEditCtrl(IDC_EDIT2);
        pDX->Fail();
    }
    // Reached only when both overlaps passed, because Fail throws; a refused pair leaves the table
    // as it was.
    t.overlapX = ox;
    t.overlapY = oy;
    DDX_Check(pDX, IDC_CHECK0, job_.manualFeed);
    // The size fields are editable only outside order mode 0. Manual feed locks the first three
    // order radios and the vertical overlap.
    if (CWnd* c = GetDlgItem(IDC_EDIT0)) c->EnableWindow(t.orderMode != 0);
    if (CWnd* c = GetDlgItem(IDC_EDIT1)) c->EnableWindow(t.orderMode != 0);
    for (int id : {IDC_RADIO1, IDC_RADIO2, IDC_RADIO3, IDC_EDIT3})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(!job_.manualFeed);
    ShowCount();
}

void CTilePage::ShowCount() {
    char text[96];
    std::snprintf(text, sizeof text, "%d/%d tiles selected", job_.tiles.getSelTiles(),
                  job_.tiles.getNoTiles());
    SetDlgItemText(IDC_TILE_COUNT, text);
}

// The job is notified first, so that the preview and the count are taken from the rebuilt tiles.
void CTilePage::BringUpToDate() {
    job_.notifyTileChange(1);
    Refresh();
    ShowCount();
}

// Only the overlaps and manual feed are saved; the panel size and the order mode are not written
// here.
void CTilePage::WriteSettings() {
    JobSettings s;
    s.overlapX = job_.tiles.overlapX;
    s.overlapY = job_.tiles.overlapY;
    s.manualFeed = job_.manualFeed;
    s.SaveTiling();
}

// Reads the new mode, recomputes the panel size for it, shows the result and then rebuilds the
// tiling.
void CTilePage::OnMode() {
    if (!UpdateData(TRUE)) return;
    job_.CalcTileSize();
    UpdateData(FALSE);
    BringUpToDate();
}

// A change of selection leaves the tiling as it is, so the preview and the count are redrawn
// without notifying the job.
void CTilePage::OnSelectAll() {
    job_.tiles.select(1);
    Refresh();
    ShowCount();
}
void CTilePage::OnSelectNone() {
    job_.tiles.select(0);
    Refresh();
    ShowCount();
}
void CTilePage::OnInvert() {
    job_.tiles.select(2);
    Refresh();
    ShowCount();
}

void CTilePage::OnTileSize() {
    float w, h;
    // Returns while the exchange is filling the fields.
    if (loading_) return;
    if (!ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT0), w) ||
        !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT1), h))
        return;
    // Partial typing such as "4" on the way to "400" is below the 40 minimum and is ignored,
    // rather than failing the exchange with a message box.
    if (w < 40 || h < 40) return;
    if (!UpdateData(TRUE)) return;
    BringUpToDate();
}

void CTilePage::OnOverlap() {
    float x, y;
    if (loading_) return;
    // Only a readable pair is taken; a value out of range is refused by the exchange.
    if (!ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT2), x) ||
        !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT3), y))
        return;
    if (x < 0 || x > 50 || y < 0 || y > 50) return;
    if (!UpdateData(TRUE)) return;
    BringUpToDate();
    // Overlaps are saved after each accepted change.
    WriteSettings();
}

void CTilePage::OnManualFeed() {
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_CHECK0));
    job_.manualFeed = box && box->GetCheck() == BST_CHECKED;
    // Unlike ManualFeedRule, turning manual feed on here also sets the vertical overlap to zero,
    // whose field manual feed disables.
    if (job_.manualFeed && job_.tiles.orderMode != 3) {
        job_.tiles.orderMode = 3;
        job_.tiles.overlapY = 0;
        BringUpToDate();
    }
    // Runs even when nothing changed, to show the mode and the overlap and to enable or disable
    // the controls.
    UpdateData(FALSE);
    WriteSettings();
}

void CTilePage::OnPreviewEvent() {
    MouseTracker t;
    t.point = preview_.point;
    t.captured = ::GetCapture() == preview_.m_hWnd;
    t.cursor = preview_.cursor;
    t.hwnd = preview_.m_hWnd;
    TileTable& tiles = job_.tiles;
    // Taken before the event, so that only a change in selection or in lines costs a full redraw
    // and a scroll bar update; the readout and the count are refreshed on every event.
    const int selected = tiles.getSelTiles(), lines = tiles.getNoLines();
    switch (preview_.kind) {
    case CPreviewButton::LeftDown:
        tiles.LeftButtonDown(t);
        break;
    case CPreviewButton::LeftUp:
        tiles.LeftButtonUp(t);
        break;
    case CPreviewButton::RightDown:
        tiles.RightButtonDown(t);
        break;
    case CPreviewButton::RightUp:
        tiles.RightButtonUp(t);
        break;
    default:
        tiles.MouseMove(t);
        break;
    }
    // The tile table may choose another cursor; it is handed back to the preview.
    preview_.cursor = t.cursor;
    if (selected != tiles.getSelTiles() || lines != tiles.getNoLines()) {
        UpdateData(FALSE);
        Refresh();
        UpdateScrollBars();
    }
    UpdateReadout();
    ShowCount();
}

// Clears the whole selection before toggling the cell under the pointer, so no other cell stays
// selected.
void CTilePage::OnPreviewDoubleClick() {
    job_.tiles.select(0);
    job_.tiles.toggleCellSelection(preview_.point);
    Refresh();
    ShowCount();
}

} // namespace plotsheet
