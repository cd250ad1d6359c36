/*
 * Keeps the layout page's fields and the job in step in both directions. Typed values go straight
 * into the job through the EN_CHANGE handlers, which check a range and ignore anything outside it.
 * DoDataExchange validates every field when the page is saved and rewrites them all from the job
 * when it is loaded. The flags loading_, updatingSize_ and updatingMedia_ stop the handlers from
 * reacting to text the page writes itself. Buttons change the job and then call Changed, and the
 * two plotter buttons bind the device through AttachDevice and call Detach afterwards in every
 * case.
 */
#include "CLayoutPage.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <win32/controls.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "../JobSheetResources.h"
#include "../JobSheetStrings.h"
#include "../PlotFields.h"
#include "../PlotJob.h"
#include "../PlotSession.h"
#include "../PlotSettings.h"
#include "SheetIds.h"
#include "plot/Plotter.h"

namespace plotsheet {

// IDC_BUTTON0 to IDC_BUTTON4 must stay consecutive and in this order, because SetBitmaps reaches
// them as IDC_BUTTON0 + i with its own table of pictures.
BEGIN_MESSAGE_MAP(CLayoutPage, CDisplayPage)
ON_CONTROL(EN_CHANGE, IDC_EDIT0, OnFirstSize)
ON_CONTROL(EN_CHANGE, IDC_EDIT1, OnSecondSize)
ON_CONTROL(EN_CHANGE, IDC_EDIT2, OnScale)
ON_CONTROL(EN_CHANGE, IDC_EDIT3, OnPositionX)
ON_CONTROL(EN_CHANGE, IDC_EDIT4, OnPositionY)
ON_CONTROL(EN_CHANGE, IDC_EDIT5, OnCopies)
ON_CONTROL(EN_CHANGE, IDC_EDIT6, OnNudgeStep)
ON_CONTROL(EN_CHANGE, IDC_EDIT7, OnMediaWidth)
ON_CONTROL(EN_CHANGE, IDC_EDIT8, OnMediaHeight)
ON_COMMAND(IDC_BUTTON0, OnFit)
ON_COMMAND(IDC_BUTTON1, OnRotate)
ON_COMMAND(IDC_BUTTON2, OnMirror)
ON_COMMAND(IDC_BUTTON3, OnCentreVertically)
ON_COMMAND(IDC_BUTTON4, OnCentreHorizontally)
ON_COMMAND(IDC_BUTTON5, OnOrigin)
ON_COMMAND(IDC_NATURAL_SIZE, OnNaturalSize)
ON_COMMAND(IDC_BUTTON11, OnNudgeRight)
ON_COMMAND(IDC_BUTTON12, OnNudgeLeft)
ON_COMMAND(IDC_BUTTON13, OnNudgeUp)
ON_COMMAND(IDC_BUTTON14, OnNudgeDown)
ON_COMMAND(IDC_BUTTON9, OnReadMediaSize)
ON_COMMAND(IDC_BUTTON10, OnHeadPosition)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLayoutPage::CLayoutPage(PlotSession& session) : CDisplayPage(IDD_LAYOUT_PAGE, session) {}

// The extent of the job's design as getBounds reports it. A design with nothing in one direction
// gives zero there, and TypedSize, OnFit and DoDataExchange test for that before using it.
floatBBox CLayoutPage::Bounds() {
    floatBBox b;
    job_.getBounds(b);
    return b;
}

// Loads a fresh bitmap for each of the five buttons. The rotation picture comes from the job's
// quarter turns, clamped to 0..3, and the mirror picture from its flag. The old bitmap is deleted
// only after the button holds the new one, and bitmaps_ owns the handles until OnDestroy.
void CLayoutPage::SetBitmaps() {
    const int ids[5] = {IDB_FIT, IDB_ROTATION0 + std::clamp(job_.rotation, 0, 3),
                        job_.mirror ? IDB_MIRRORED : IDB_UNMIRRORED, IDB_CENTRE_V, IDB_CENTRE_H};
    for (int i = 0; i < 5; ++i) {
        auto* button = static_cast<CButton*>(GetDlgItem(IDC_BUTTON0 + i));
        if (!button) continue;
        HBITMAP bitmap = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(WORD(ids[i])));
        button->SetBitmap(bitmap);
        if (bitmaps_[i]) DeleteObject(bitmaps_[i]);
        bitmaps_[i] = bitmap;
    }
}

BOOL CLayoutPage::OnInitDialog() {
    CDisplayPage::OnInitDialog();
    SetBitmaps();
    // The spin arrows step the copies field from 1 to 1000, starting at the job's count.
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN))) {
        spin->SetBuddy(GetDlgItem(IDC_EDIT5));
        spin->SetRange(1, 1000);
        spin->SetPos(job_.copies);
    }
    // Loads every field from the job; loading_ keeps the EN_CHANGE handlers quiet meanwhile.
    UpdateData(FALSE);
    return TRUE;
}

// Frees the bitmaps SetBitmaps left in bitmaps_. Nulling each handle keeps it from being deleted
// twice.
void CLayoutPage::OnDestroy() {
    CDisplayPage::OnDestroy();
    for (HBITMAP& b : bitmaps_) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
}

BOOL CLayoutPage::OnSetActive() {
    // The device limits are read on every activation, before the fields reload, so Media clamps
    // against the device chosen now. MaxY and MaxX are given 10000 and 100000, the values maxY_
    // and maxX_ start with.
    DeviceSettings device(CurrentDevice());
    maxY_ = device.MaxY(10000);
    maxX_ = device.MaxX(100000);
    BOOL active = CDisplayPage::OnSetActive();
    // Other pages may have changed the job, so the fields are reloaded each time the page comes
    // forward.
    UpdateData(FALSE);
    return active;
}

// The highest bottom position for the content is the media length less 20, or the page length when
// one is set and shorter, and never below zero. With media 500 and page length 300 the limit is
// 300. With media 15 and no page length, 15 - 20 is lifted to 0.
float CLayoutPage::YLimit() const {
    float limit = job_.mediaLength - 20;
    if (job_.pageLength > 0 && job_.pageLength < limit) limit = job_.pageLength;
    return std::max(limit, 0.0f);
}

void CLayoutPage::DoDataExchange(CDataExchange* pDX) {
    // Sets loading_ for the length of a load, not a save, and restores the earlier value on exit.
    // A load nested in another therefore leaves it set until the outer one ends.
    struct Flag {
        bool& f;
        bool was;
        Flag(bool& flag, bool on) : f(flag), was(flag) { f = f || on; }
        ~Flag() { f = was; }
    } loading(loading_, !pDX->m_bSaveAndValidate);
    CDisplayPage::DoDataExchange(pDX);
    // On an odd quarter turn the first field shows the job's height and the second its width.
    const bool odd = job_.rotation % 2 != 0;
    float& first = odd ? job_.contentH : job_.contentW;
    float& second = odd ? job_.contentW : job_.contentH;
    // A design without extent in a direction (nothing enabled, a lone line) has no size
    // there to check: the page must still be left.
    floatBBox b = Bounds();
    const bool wide = b.right - b.left > 0, high = b.top - b.bottom > 0;
    DDX_Length(session_.Unit(), pDX, IDC_EDIT0, first);
    if (odd ? high : wide) DDV_Length(session_.Unit(), pDX, first, 0.01f, 100000);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT1, second);
    if (odd ? wide : high) DDV_Length(session_.Unit(), pDX, second, 0.01f, 100000);
    // The scale is validated through a copy and never written back. The job's scale changes
    // through OnScale, TypedSize and the buttons.
    float scale = job_.scale;
    DDX_Text(pDX, IDC_EDIT2, scale);
    DDV_MinMaxFloat(pDX, scale, 0.01f, 10000);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT3, job_.contentX);
    DDV_Length(session_.Unit(), pDX, job_.contentX, 0, std::max(0.0f, job_.mediaWidth - 20));
    DDX_Length(session_.Unit(), pDX, IDC_EDIT4, job_.contentY);
    DDV_Length(session_.Unit(), pDX, job_.contentY, 0, YLimit());
    DDX_Text(pDX, IDC_EDIT5, job_.copies);
    DDV_MinMaxInt(pDX, job_.copies, 1, 10000);
    DDX_Length(session_.Unit(), pDX, IDC_EDIT6, nudge_);
    DDV_Length(session_.Unit(), pDX, nudge_, 0, 1000);
    // Skipped while Media reloads the page, so the media field being typed in keeps its text.
    if (!updatingMedia_) {
        float w = job_.mediaWidth, h = job_.mediaLength;
        DDX_Length(session_.Unit(), pDX, IDC_EDIT7, w);
        DDX_Length(session_.Unit(), pDX, IDC_EDIT8, h);
        if (pDX->m_bSaveAndValidate) {
            // On save, a value below 100 or within 0.005 of the current one keeps the job's value,
            // so unit rounding does not shift the media size; 999.996 against 1000 stays 1000.
            if (w < 100 || std::fabs(w - job_.mediaWidth) <= 0.005f) w = job_.mediaWidth;
            if (h < 100 || std::fabs(h - job_.mediaLength) <= 0.005f) h = job_.mediaLength;
            DDV_Length(session_.Unit(), pDX, w, 50, 10000);
            DDV_Length(session_.Unit(), pDX, h, 50, 100000);
            job_.mediaWidth = w;
            job_.mediaLength = h;
        }
    }
    // The centring buttons are disabled while the job is tiled.
    for (int id : {IDC_BUTTON3, IDC_BUTTON4})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(!job_.IsTiled());
}

// Recomputes the job, redraws the preview, reloads every field and resizes the scroll bars. The
// button handlers call it after they change the job.
void CLayoutPage::Changed() {
    job_.Refresh();
    Refresh();
    UpdateData(FALSE);
    UpdateScrollBars();
}

void CLayoutPage::TypedSize(bool first) {
    // updatingSize_ is set below while this method and OnScale write the linked fields, so those
    // writes do not start another round.
    if (loading_ || updatingSize_) return;
    float v;
    if (!ReadLength(session_.Unit(), GetDlgItem(first ? IDC_EDIT0 : IDC_EDIT1), v)) return;
    if (v < 0.01f || v > 50000) return;
    floatBBox b = Bounds();
    // The first field is the width on the media, the second its height.
    const bool width = first != (job_.rotation % 2 != 0);
    const float extent = width ? b.right - b.left : b.top - b.bottom;
    // Written as !(extent > 0) so that a zero or NaN extent returns instead of dividing. Typing
    // 100 against an extent of 200 sets the scale to 0.5.
    if (!(extent > 0)) return;
    job_.setScale(v / extent);
    job_.notifyTileChange(0);
    updatingSize_ = true;
    // The scale and the other size are written under updatingSize_, so their own change handlers
    // return at once.
    ShowNumber(GetDlgItem(IDC_EDIT2), job_.scale);
    ShowLength(session_.Unit(), GetDlgItem(first ? IDC_EDIT1 : IDC_EDIT0),
               first ? job_.getContentHeight() : job_.getContentWidth());
    updatingSize_ = false;
    Refresh();
}

void CLayoutPage::OnFirstSize() {
    TypedSize(true);
}
void CLayoutPage::OnSecondSize() {
    TypedSize(false);
}

void CLayoutPage::OnScale() {
    if (loading_ || updatingSize_) return;
    float v;
    // Accepts the same 0.01 to 10000 that DoDataExchange validates. Other text leaves the job as
    // it is until it becomes valid.
    if (!ReadNumber(GetDlgItem(IDC_EDIT2), v) || v < 0.01f || v > 10000) return;
    job_.setScale(v);
    job_.notifyTileChange(0);
    updatingSize_ = true;
    ShowLength(session_.Unit(), GetDlgItem(IDC_EDIT0), job_.getContentWidth());
    ShowLength(session_.Unit(), GetDlgItem(IDC_EDIT1), job_.getContentHeight());
    updatingSize_ = false;
    Refresh();
}

void CLayoutPage::OnPositionX() {
    float v;
    if (loading_ || !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT3), v)) return;
    // A position outside 0 to mediaWidth - 20 is ignored rather than clamped; DoDataExchange
    // reports it when the page is saved.
    if (v < 0 || v > job_.mediaWidth - 20) return;
    job_.contentX = v;
    job_.notifyTileChange(0);
    Refresh();
}

void CLayoutPage::OnPositionY() {
    float v;
    if (loading_ || !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT4), v)) return;
    if (v < 0 || v > YLimit()) return;
    job_.contentY = v;
    job_.notifyTileChange(0);
    Refresh();
}

void CLayoutPage::OnCopies() {
    float v;
    // Read as a number and truncated, so 2.7 gives 2 copies.
    if (loading_ || !ReadNumber(GetDlgItem(IDC_EDIT5), v) || v < 1 || v > 10000) return;
    job_.copies = int(v);
    job_.notifyTileChange(0);
    Refresh();
}

void CLayoutPage::OnNudgeStep() {
    float v;
    if (loading_ || !ReadLength(session_.Unit(), GetDlgItem(IDC_EDIT6), v) || v < 0 || v > 100)
        return;
    nudge_ = v;
}

// Values under 100 are treated as unfinished and ignored. The width is held to the device's Y
// limit and the length to its X limit; when a value is clamped the page beeps and the field is
// rewritten.
void CLayoutPage::Media(bool width) {
    if (loading_ || updatingMedia_) return;
    const int id = width ? IDC_EDIT7 : IDC_EDIT8;
    float v;
    if (!ReadLength(session_.Unit(), GetDlgItem(id), v) || v < 100) return;
    const float limit = width ? maxY_ : maxX_;
    if (v > limit) {
        MessageBeep(0);
        v = limit;
        updatingMedia_ = true;
        ShowLength(session_.Unit(), GetDlgItem(id), v);
        updatingMedia_ = false;
    }
    (width ? job_.mediaWidth : job_.mediaLength) = v;
    // A new media size resets the tile order and recalculates the tiles before the fields reload.
    // updatingMedia_ keeps DoDataExchange away from both media fields during that reload.
    job_.tiles.orderMode = 0;
    job_.CalcTileSize();
    updatingMedia_ = true;
    UpdateData(FALSE);
    updatingMedia_ = false;
    job_.notifyTileChange(1);
    Refresh();
    // The media size is saved to the settings after every accepted change.
    JobSettings().SaveMedia(job_.mediaWidth, job_.mediaLength);
}

void CLayoutPage::OnMediaWidth() {
    Media(true);
}
void CLayoutPage::OnMediaHeight() {
    Media(false);
}

// Tells the user when panel marks are on. The fit and centre buttons show it before they move the
// content.
static void PanelMarksNote(const TileTable& tiles) {
    if (tiles.panelMarks)
        AfxMessageBox(JobSheetText(IDS_PANEL_MARKS_MOVE, "Panel marks are on."),
                      MB_OK | MB_ICONINFORMATION);
}

void CLayoutPage::OnFit() {
    PanelMarksNote(job_.tiles);
    floatBBox b = Bounds();
    job_.contentW = b.right - b.left;
    job_.contentH = b.top - b.bottom;
    job_.contentX = job_.leftMargin;
    job_.contentY = job_.bottomMargin;
    // U and V are the largest tile width and height. The content is scaled so that its tighter
    // direction fills the tile less one unit. With w 200, h 100, U 600 and V 400, 2 >= 1.5 picks
    // the width, and the scale becomes 599 / 200 = 2.995.
    const float U = job_.tiles.getMaxWidth(), V = job_.tiles.getMaxHeight();
    const float w = job_.getContentWidth(), h = job_.getContentHeight();
    if (w > 0 && h > 0 && V > 0) {
        // Fitted from the natural size.
        job_.setScale(w / h >= U / V ? (U - 1) / w : (V - 1) / h);
    } else if (w > 0 && U > 1) {
        job_.setScale((U - 1) / w);
    } else if (h > 0 && V > 1) {
        job_.setScale((V - 1) / h);
    }
    Changed();
}

void CLayoutPage::OnRotate() {
    // Quarter turns cycle 0, 1, 2, 3, 0.
    job_.rotation = (job_.rotation + 1) % 4;
    SetBitmaps();
    Changed();
}

void CLayoutPage::Turned() {
    SetBitmaps();
    UpdateData(FALSE);
}

void CLayoutPage::OnMirror() {
    job_.mirror = !job_.mirror;
    SetBitmaps();
    Changed();
}

void CLayoutPage::OnCentreVertically() {
    PanelMarksNote(job_.tiles);
    float h = job_.getContentHeight();
    // Centres on the media length, then raises the content to the bottom margin or lowers it under
    // the top margin. The bottom margin wins when the content is taller than the space between
    // them. Media 1000 and height 300 give 350.
    float y = (job_.mediaLength - h) / 2;
    if (y < job_.bottomMargin)
        y = job_.bottomMargin;
    else if (y + h > job_.mediaLength - job_.topMargin)
        y = job_.mediaLength - job_.topMargin - h;
    job_.contentY = y;
    Changed();
}

void CLayoutPage::OnCentreHorizontally() {
    PanelMarksNote(job_.tiles);
    // Centres across the largest tile width, never left of the left margin.
    job_.contentX =
        std::max((job_.tiles.getMaxWidth() - job_.getContentWidth()) / 2, job_.leftMargin);
    Changed();
}

void CLayoutPage::OnOrigin() {
    job_.contentX = job_.leftMargin;
    job_.contentY = job_.bottomMargin;
    Changed();
}

void CLayoutPage::OnNaturalSize() {
    floatBBox b = Bounds();
    job_.scale = 1;
    job_.contentW = b.right - b.left;
    job_.contentH = b.top - b.bottom;
    Changed();
}

void CLayoutPage::OnNudgeRight() {
    // A step that would pass the media width less both margins is dropped, not shortened. Nudging
    // left or down stops at zero instead.
    if (job_.contentX + nudge_ < job_.mediaWidth - job_.leftMargin - job_.rightMargin)
        job_.contentX += nudge_;
    Changed();
}

void CLayoutPage::OnNudgeLeft() {
    job_.contentX = std::max(0.0f, job_.contentX - nudge_);
    Changed();
}

void CLayoutPage::OnNudgeUp() {
    // The upper limit is the media length less both margins, or the page length when it is set and
    // not longer.
    float limit = job_.mediaLength - job_.bottomMargin - job_.topMargin;
    if (job_.pageLength > 0 && job_.pageLength <= limit) limit = job_.pageLength;
    if (job_.contentY + nudge_ < limit) job_.contentY += nudge_;
    Changed();
}

void CLayoutPage::OnNudgeDown() {
    job_.contentY = std::max(0.0f, job_.contentY - nudge_);
    Changed();
}

void CLayoutPage::OnReadMediaSize() {
    // Validates and stores the typed fields first. If any is invalid, the plotter is not touched.
    if (!UpdateData(TRUE)) return;
    if (AttachDevice(CurrentDevice())) {
        const float step = plotter_.GetStepSize();
        float w = 0, h = 0;
        // The size is the plotter's step count times its step size, less half a unit, and never
        // negative.
        if (plotter_.ReadSheetSize()) {
            w = std::max(0.0f, float(plotter_.GetMaxXStep()) * step - 0.5f);
            h = std::max(0.0f, float(plotter_.GetMaxYStep()) * step - 0.5f);
        }
        // When the sheet size could not be read or came out empty, the user is told and the
        // plotter's maximum step counts are used without the half-unit trim.
        if (w <= 0 || h <= 0) {
            AfxMessageBox(JobSheetText(IDS_MEDIA_SIZE_UNREAD, "The media size was not read."),
                          MB_OK | MB_ICONINFORMATION);
            w = float(plotter_.GetMaxXStep()) * step;
            h = float(plotter_.GetMaxYStep()) * step;
        }
        job_.mediaWidth = w;
        job_.mediaLength = h;
    }
    // Detach runs whether or not the device was bound. The tiles are recalculated and the size
    // saved even when the media size was left unchanged.
    plotter_.Detach();
    job_.tiles.orderMode = 0;
    job_.CalcTileSize();
    UpdateData(FALSE);
    job_.notifyTileChange(1);
    Refresh();
    JobSettings().SaveMedia(job_.mediaWidth, job_.mediaLength);
}

void CLayoutPage::OnHeadPosition() {
    if (!UpdateData(TRUE)) return;
    // A failed head read only beeps. The position is still set from the plotter's headX and headY,
    // multiplied by the step size.
    if (AttachDevice(CurrentDevice()) && !plotter_.ReadHeadPos()) MessageBeep(0);
    plotter_.Detach();
    job_.contentX = plotter_.GetStepSize() * float(plotter_.headX);
    job_.contentY = plotter_.GetStepSize() * float(plotter_.headY);
    Changed();
}

} // namespace plotsheet
