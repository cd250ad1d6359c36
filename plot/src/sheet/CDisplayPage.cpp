/*
 * Provides the shared base for pages that show the job in a preview. An owner-drawn button records
 * each mouse event's point, kind and held state and forwards it to the page as a WM_COMMAND, and
 * the page turns it into calls on the job's mouse handlers. The page paints the preview off-screen
 * through a DIB, lets derived pages replace DrawPreview, and keeps the job's zoom, scroll offsets
 * and display rectangle in step with the scroll bars. Pages that answer 0 from CanEditLayout get
 * only right-button events, and moves while a button is held.
 */
#include "CDisplayPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CWinApp.h>
#include <settings/CUnit.h>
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

namespace plotsheet {

BEGIN_MESSAGE_MAP(CPreviewButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CPreviewButton::Tell(int k, UINT flags, CPoint p, WORD code) {
    // The point, kind and held state are stored before the notify because the page's handler reads
    // them back from the button, not from the message.
    point = p;
    kind = k;
    // held is true while either button is down or the button holds the capture.
    held = (flags & (MK_LBUTTON | MK_RBUTTON)) != 0 || ::GetCapture() == m_hWnd;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), LPARAM(m_hWnd));
}

void CPreviewButton::OnLButtonDown(UINT flags, CPoint p) {
    // Capturing on a press keeps the moves and the release coming to the button after the pointer
    // leaves it, so a drag past the preview's edge still ends.
    SetCapture();
    Tell(LeftDown, flags, p);
}
void CPreviewButton::OnLButtonUp(UINT flags, CPoint p) {
    ::ReleaseCapture();
    Tell(LeftUp, flags, p);
}
void CPreviewButton::OnRButtonDown(UINT flags, CPoint p) {
    SetCapture();
    Tell(RightDown, flags, p);
}
void CPreviewButton::OnRButtonUp(UINT flags, CPoint p) {
    ::ReleaseCapture();
    Tell(RightUp, flags, p);
}
void CPreviewButton::OnMouseMove(UINT flags, CPoint p) {
    Tell(Move, flags, p);
}
void CPreviewButton::OnLButtonDblClk(UINT flags, CPoint p) {
    // A double click is sent with the BN_DOUBLECLICKED code, so it reaches OnPreviewDblClk instead
    // of OnPreview.
    Tell(Move, flags, p, BN_DOUBLECLICKED);
}

BEGIN_MESSAGE_MAP(CDisplayPage, CPropertyPage)
ON_COMMAND(IDC_PREVIEW, OnPreview)
ON_CONTROL(BN_DOUBLECLICKED, IDC_PREVIEW, OnPreviewDblClk)
ON_COMMAND(IDC_ZOOM_IN, OnZoomIn)
ON_COMMAND(IDC_ZOOM_OUT, OnZoomOut)
ON_COMMAND(IDC_ZOOM_RESET, OnZoomReset)
ON_COMMAND(IDC_TURN, OnTurn)
ON_WM_DRAWITEM()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CDisplayPage::CDisplayPage(UINT templateId, PlotSession& session)
    : CPropertyPage(templateId), session_(session), job_(session.job), plotter_(session.plotter) {
    // Each page's help context is IDH_SHEET_BASE offset by its template id.
    m_nIDHelp = IDH_SHEET_BASE + templateId;
}

BOOL CDisplayPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Subclassing routes the preview control's mouse messages through CPreviewButton.
    preview_.SubclassDlgItem(IDC_PREVIEW, this);
    return TRUE;
}

BOOL CDisplayPage::OnSetActive() {
    // The job takes the preview's client size before the scroll bars are updated, so the page step
    // and ranges fit the current size.
    if (CWnd* p = GetDlgItem(IDC_PREVIEW)) {
        CRect r;
        p->GetClientRect(&r);
        job_.setDisplayRect(r);
    }
    BOOL active = CPropertyPage::OnSetActive();
    UpdateScrollBars();
    ShowPanelNote();
    ShowHeadNote();
    return active;
}

// Invalidates the preview with erase; with now set, UpdateWindow paints it before returning.
void CDisplayPage::Refresh(bool now) {
    ShowPanelNote();
    ShowHeadNote();
    CWnd* p = GetDlgItem(IDC_PREVIEW);
    if (!p) return;
    p->Invalidate(TRUE);
    if (now) p->UpdateWindow();
}

void CDisplayPage::ShowPanelNote() {
    CWnd* note = GetDlgItem(IDC_PANEL_NOTE);
    if (!note) return;
    CString text;
    // The turn button shows only while the job fits turned, even when the job is not tiled and the
    // note is empty.
    const bool turn = job_.FitsTurned();
    if (job_.IsTiled()) {
        const CUnit& unit = session_.Unit();
        // Sizes are shown in the session's unit rounded to one decimal, so 123.456 reads 123.5.
        auto size = [&unit](float w, float h) {
            char t[96];
            std::snprintf(t, sizeof t, "%g x %g %s", std::round(unit.FromMM(w) * 10) / 10,
                          std::round(unit.FromMM(h) * 10) / 10, unit.GetName());
            return std::string(t);
        };
        text =
            JobSheetText(IDS_PANELS_NOTE, "Cut in %s panels: the design is %s, the media takes %s.",
                         std::to_string(job_.tiles.getSelTiles()).c_str(),
                         size(job_.getContentWidth(), job_.getContentHeight()).c_str(),
                         size(job_.tiles.getMaxWidth(), job_.tiles.getMaxHeight()).c_str());
        if (turn)
            text += CString(" ") + JobSheetText(IDS_PANELS_TURN,
                                                "Turned a quarter, it runs along the roll in one "
                                                "piece.");
    }
    CString shown;
    note->GetWindowText(shown);
    // Comparing first skips setting the same text again on every refresh.
    if (shown != text) note->SetWindowText(text);
    if (CWnd* button = GetDlgItem(IDC_TURN)) button->ShowWindow(turn ? SW_SHOW : SW_HIDE);
}

// Shows the head note only when a head start is recorded and the content position matches it
// within the tolerance; otherwise the note is cleared.
void CDisplayPage::ShowHeadNote() {
    CWnd* note = GetDlgItem(IDC_HEAD_NOTE);
    if (!note) return;
    CString text;
    // Half a thousandth of a millimetre: the value typed again as the field shows it.
    if (job_.headStartSet && std::fabs(job_.contentX - job_.headStartX) < 0.0005f &&
        std::fabs(job_.contentY - job_.headStartY) < 0.0005f)
        text = JobSheetText(IDS_START_AT_HEAD,
                            "The position moved to X %s, Y %s, where the cutter's head was left: "
                            "the next job starts there.",
                            LengthText(session_.Unit(), job_.contentX).c_str(),
                            LengthText(session_.Unit(), job_.contentY).c_str());
    CString shown;
    note->GetWindowText(shown);
    if (shown != text) note->SetWindowText(text);
}

void CDisplayPage::OnTurn() {
    // Nothing happens unless the job fits turned; after the turn the derived page's Turned resets
    // its own state before the repaint.
    if (!job_.FitsTurned()) return;
    job_.TurnQuarter();
    Turned();
    Refresh();
    UpdateScrollBars();
}

void CDisplayPage::DrawPreview(CDC& dc) {
    // Passes this page's CanEditLayout answer to the job's layout drawing.
    job_.DrawLayout(dc, CanEditLayout());
}

void CDisplayPage::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id != IDC_PREVIEW) {
        CPropertyPage::OnDrawItem(id, item);
        return;
    }
    CRect r = item->rcItem;
    // The picture is drawn into a DIB of the control's size, then shown at once.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Width and height are at least 1 so a DIB can be made for an empty control; the negative
    // height makes the DIB top-down, matching the control's coordinates.
    info.bmiHeader.biWidth = std::max(r.Width(), 1);
    info.bmiHeader.biHeight = -std::max(r.Height(), 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(item->hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a DIB the control is left unpainted.
    if (!dib) return;
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, dib);
    CDC dc;
    dc.Attach(memory);
    dc.FillSolidRect(0, 0, r.Width(), r.Height(), RGB(128, 128, 128));
    // The job gets the item's rectangle before drawing so its display matrix fits the control.
    job_.setDisplayRect(r);
    DrawPreview(dc);
    BitBlt(item->hDC, r.left, r.top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
    // Detaching keeps the CDC from deleting the memory DC, which DeleteDC frees; the old bitmap
    // goes back in before the DIB is deleted.
    dc.Detach();
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    // The drawing sets the extent (a zoom, a turn, a new size) and keeps the offsets inside it.
    UpdateScrollBars();
}

void CDisplayPage::UpdateScrollBars() {
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_HSCROLL))) {
        bar->SetScrollRange(0, job_.ScrollRange(true));
        bar->SetScrollPos(job_.scrollX);
    }
    if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(IDC_VSCROLL))) {
        bar->SetScrollRange(0, job_.ScrollRange(false));
        bar->SetScrollPos(job_.scrollY);
    }
}

// A line step is 40 pixels and a page step is the display's width or height; results stay inside 0
// to ScrollRange, so with range 500 and offset 480 a line right gives 500, not 520.
void CDisplayPage::Scroll(bool horizontal, UINT code, UINT pos) {
    const int page = horizontal ? job_.displayRect.Width() : job_.displayRect.Height();
    int& offset = horizontal ? job_.scrollX : job_.scrollY;
    const int top = job_.ScrollRange(horizontal);
    switch (code) {
    case SB_LINELEFT:
        offset = std::max(offset - 40, 0);
        break;
    case SB_LINERIGHT:
        offset = std::min(offset + 40, top);
        break;
    case SB_PAGELEFT:
        offset = std::max(offset - page, 0);
        break;
    case SB_PAGERIGHT:
        offset = std::min(offset + page, top);
        break;
    case SB_THUMBTRACK:
        offset = std::clamp(int(pos), 0, top);
        break;
    case SB_LEFT:
        offset = 0;
        break;
    case SB_RIGHT:
        offset = top;
        break;
    // Other codes, such as SB_THUMBPOSITION and SB_ENDSCROLL, leave the offset alone but still
    // refresh.
    default:
        break;
    }
    Refresh();
    UpdateScrollBars();
}

void CDisplayPage::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    Scroll(true, code, pos);
    CPropertyPage::OnHScroll(code, pos, bar);
}

void CDisplayPage::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    Scroll(false, code, pos);
    CPropertyPage::OnVScroll(code, pos, bar);
}

void CDisplayPage::OnZoomIn() {
    job_.zoom *= 1.2f;
    // The offsets scale by the same factor as the zoom, so offset 100 becomes 120 and the view
    // stays near the same corner of the layout.
    job_.scrollX = int(job_.scrollX * 1.2f);
    job_.scrollY = int(job_.scrollY * 1.2f);
    Refresh();
    UpdateScrollBars();
}

void CDisplayPage::OnZoomOut() {
    job_.zoom /= 1.2f;
    job_.scrollX = int(job_.scrollX / 1.2f);
    job_.scrollY = int(job_.scrollY / 1.2f);
    Refresh();
    UpdateScrollBars();
}

void CDisplayPage::OnZoomReset() {
    job_.zoom = 1;
    job_.scrollX = job_.scrollY = 0;
    Refresh();
    UpdateScrollBars();
}

BOOL CDisplayPage::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Over the preview, the cursor the job last chose is kept; elsewhere the base class chooses.
    if (wnd && wnd->m_hWnd == preview_.m_hWnd && preview_.cursor) {
        ::SetCursor(preview_.cursor);
        return TRUE;
    }
    return CPropertyPage::OnSetCursor(wnd, hitTest, message);
}

// Converts the last preview point to millimetres, adds the left and bottom margins for a tiled
// job, and shows x and y in the session's unit.
void CDisplayPage::UpdateReadout() {
    CPoint p = preview_.point;
    floatPoint mm = job_.DisplayToMM(p);
    if (job_.IsTiled()) {
        mm.x += job_.leftMargin;
        mm.y += job_.bottomMargin;
    }
    char text[64];
    std::snprintf(text, sizeof text, "x=%g", session_.Unit().FromMM(mm.x));
    SetDlgItemText(IDC_POS_X, text);
    std::snprintf(text, sizeof text, "y=%g", session_.Unit().FromMM(mm.y));
    SetDlgItemText(IDC_POS_Y, text);
}

void CDisplayPage::LayoutChanged() {
    // Puts the job's changed values into the controls before the repaint and the scroll update.
    UpdateData(FALSE);
    Refresh();
    UpdateScrollBars();
}

void CDisplayPage::OnPreview() {
    OnPreviewEvent();
}

void CDisplayPage::OnPreviewDblClk() {
    OnPreviewDoubleClick();
}

bool CDisplayPage::AttachDevice(const char* device) {
    // A failed attach shows its text in a message box; the result tells the caller whether the
    // device is attached.
    AttachResult bound = AttachSelectedDevice(plotter_, device, nullptr);
    if (!bound) AfxMessageBox(bound.text, MB_OK | MB_ICONEXCLAMATION);
    return bool(bound);
}

void CDisplayPage::OnPreviewEvent() {
    MouseTracker t;
    t.point = preview_.point;
    t.captured = ::GetCapture() == preview_.m_hWnd;
    t.cursor = preview_.cursor;
    t.hwnd = preview_.m_hWnd;
    // The content box is taken before the handlers run so a change made by a move can be detected
    // afterwards.
    const float x = job_.contentX, y = job_.contentY, w = job_.contentW, h = job_.contentH;
    const int kind = preview_.kind;
    if (CanEditLayout()) {
        switch (kind) {
        case CPreviewButton::LeftDown:
            job_.LeftButtonDown(t);
            break;
        case CPreviewButton::LeftUp:
            job_.LeftButtonUp(t);
            break;
        case CPreviewButton::RightDown:
            job_.RightButtonDown(t);
            break;
        case CPreviewButton::RightUp:
            job_.RightButtonUp(t);
            break;
        // Move and any other kind go to MouseMove on an editable page.
        default:
            job_.MouseMove(t);
            break;
        }
    } else if (kind == CPreviewButton::RightDown) {
        job_.RightButtonDown(t);
    } else if (kind == CPreviewButton::RightUp) {
        job_.RightButtonUp(t);
    } else if (kind == CPreviewButton::Move) {
        // On a page that cannot edit the layout, a move with no button held only shows the arrow;
        // left-button events are ignored there.
        if (!preview_.held)
            t.cursor = LoadCursorA(nullptr, IDC_ARROW);
        else
            job_.MouseMove(t);
    }
    // The handler's cursor is kept for OnSetCursor to show.
    preview_.cursor = t.cursor;
    // Only a move that changed the content position or size refreshes the controls and scroll
    // bars; the readout follows the pointer on every event.
    if (kind == CPreviewButton::Move &&
        (x != job_.contentX || y != job_.contentY || w != job_.contentW || h != job_.contentH))
        LayoutChanged();
    UpdateReadout();
}

} // namespace plotsheet
