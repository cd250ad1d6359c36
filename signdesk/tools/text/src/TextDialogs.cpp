/*
 * Two dialogs for the text tool: a small one that asks how a line is to be fitted, and one that
 * sets up text on an arc with a live sample. RunAdjustDialog wraps the first and writes the chosen
 * mode back only on OK. For the arc dialog, the caller fills the public members before DoModal,
 * and DoDataExchange moves them to and from the controls. The change handlers copy typed values
 * into the members as they are typed and repaint the owner-drawn sample, which OnDrawItem draws
 * from SampleArc.
 */
#include "texttool/TextDialogs.h"

#include <algorithm>
#include <cmath>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <mfc/CGdiSelection.h>
#include <settings/NumberFields.h>
#include <support/MeasureFields.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <win32/controls.h>
#include <win32/user.h>

#include "texttool/TextToolIds.h"

CAdjustTextDlg::CAdjustTextDlg() : CDialog(IDD_TEXT_ADJUST) {}

void CAdjustTextDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ADJUST_SPACING, mode);
}

// Returns 1 and stores the choice only when the dialog ends with OK and a mode from 0 to 3.
// Otherwise `mode` keeps the caller's value and 0 comes back. DDX_Radio yields -1 when no button
// of the group is checked, and the range check turns that away.
int RunAdjustDialog(int& mode) {
    CAdjustTextDlg dlg;
    dlg.mode = mode;
    if (dlg.DoModal() != IDOK || dlg.mode < 0 || dlg.mode > 3) return 0;
    mode = dlg.mode;
    return 1;
}

// EN_UPDATE fires on every keystroke, so the sample follows the typing. The side list reacts only
// to a confirmed choice (CBN_SELENDOK).
BEGIN_MESSAGE_MAP(CArcTextDlg, CDialog)
ON_CONTROL(EN_UPDATE, IDC_ARC_ANGLE, OnArcAngleChanged)
ON_CONTROL(EN_UPDATE, IDC_ARC_START, OnSampleChanged)
ON_CONTROL(BN_CLICKED, IDC_ARC_MIRRORED, OnSampleChanged)
ON_CONTROL(CBN_SELENDOK, IDC_ARC_SIDE, OnPlacementChanged)
ON_CONTROL(BN_CLICKED, IDC_ARC_REMEMBER, OnRemember)
ON_CONTROL(BN_CLICKED, IDC_ARC_RECALL, OnRecall)
ON_CONTROL(BN_CLICKED, IDC_ARC_KEEP_LENGTH, OnKeepLength)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CArcTextDlg::CArcTextDlg() : CDialog(IDD_ARC_TEXT) {}

BOOL CArcTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Loaded in this order so that list indices 0, 1 and 2 match the side values SampleArc reads.
    for (UINT id : {UINT(IDS_ARC_SIDE_INSIDE), UINT(IDS_ARC_SIDE_ON), UINT(IDS_ARC_SIDE_OUTSIDE)}) {
        CString text;
        text.LoadString(id);
        ::SendDlgItemMessage(m_hWnd, IDC_ARC_SIDE, CB_ADDSTRING, 0, LPARAM(LPCSTR(text)));
    }
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_SIDE, CB_SETCURSEL, WPARAM(side), 0);
    // The spins' positions are set before their buddies, so that the fields keep the
    // fractions they show.
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_ANGLE_SPIN, UDM_SETRANGE32, 0, 360);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_ANGLE_SPIN, UDM_SETPOS32, 0, LPARAM(int(arcAngle)));
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_ANGLE_SPIN, UDM_SETBUDDY,
                         WPARAM(::GetDlgItem(m_hWnd, IDC_ARC_ANGLE)), 0);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_START_SPIN, UDM_SETRANGE32, WPARAM(-360), 360);
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_START_SPIN, UDM_SETPOS32, 0, LPARAM(int(startAngle)));
    ::SendDlgItemMessage(m_hWnd, IDC_ARC_START_SPIN, UDM_SETBUDDY,
                         WPARAM(::GetDlgItem(m_hWnd, IDC_ARC_START)), 0);
    // TRUE lets Windows put the focus on the first tab-stop control.
    return TRUE;
}

// Each DDV call checks the field just exchanged, and only when saving. A value out of range fails
// the exchange there, so later fields and RefreshEnabling are not reached. The radius's lower
// bound of 1 keeps every remembered radius positive, which is what RefreshEnabling and OnRecall
// test.
void CArcTextDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ARC_FIT_0, fitMode);
    DDX_Check(pDX, IDC_ARC_MIRRORED, mirrored);
    DDX_CBIndex(pDX, IDC_ARC_SIDE, side);
    DDX_Check(pDX, IDC_ARC_KEEP_LENGTH, keepLength);
    DDX_Measure(pDX, IDC_ARC_CENTRE_X, centreX);
    DDV_Measure(pDX, centreX, -500000, 500000);
    DDX_Measure(pDX, IDC_ARC_CENTRE_Y, centreY);
    DDV_Measure(pDX, centreY, -500000, 500000);
    DDX_Measure(pDX, IDC_ARC_RADIUS, radius);
    DDV_Measure(pDX, radius, 1, 5000000);
    DDX_Float(pDX, IDC_ARC_ANGLE, arcAngle);
    DDV_Float(pDX, arcAngle, 0, 360);
    DDX_Float(pDX, IDC_ARC_START, startAngle);
    DDV_Float(pDX, startAngle, -360, 360);
    RefreshEnabling();
}

// Recall needs a remembered arc; while the length is kept the radius follows the angle and
// the fitting is not needed.
void CArcTextDlg::RefreshEnabling() {
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ARC_RECALL), rememberedRadius > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ARC_RADIUS), !keepLength);
    // The four fitting buttons are reached by id arithmetic here and in OnPlacementChanged, so
    // IDC_ARC_FIT_0 to IDC_ARC_FIT_3 must stay consecutive.
    for (int id = IDC_ARC_FIT_0; id <= IDC_ARC_FIT_3; ++id)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), !keepLength);
}

void CArcTextDlg::InvalidateSample() {
    // Erasing (TRUE) clears the old drawing before OnDrawItem paints the sample again.
    if (HWND sample = ::GetDlgItem(m_hWnd, IDC_ARC_SAMPLE)) ::InvalidateRect(sample, nullptr, TRUE);
}

// Typed values are read without complaint while they are being typed: the check waits for OK.
void CArcTextDlg::OnArcAngleChanged() {
    float angle = 0;
    // Unparsable or out-of-range input leaves arcAngle as it was.
    if (GetWindowFloat(GetDlgItem(IDC_ARC_ANGLE), angle) && angle >= 0 && angle <= 360) {
        arcAngle = angle;
        if (keepLength && lineLength > 0 && angle > 0) {
            // Radius = arc length / angle in radians, so the line keeps its length on the arc. For
            // example, a length of 314.16 over 180 degrees (3.1416 rad) gives 100. The angle > 0
            // test above keeps the division from being by zero.
            float r = float(lineLength / (angle * 0.017453292519943295));
            // A non-positive or non-finite result, such as a huge length over a tiny angle, falls
            // back to 100.
            if (!(r > 0) || !std::isfinite(r)) r = 100;
            radius = r;
            SetWindowMeasure(GetDlgItem(IDC_ARC_RADIUS), radius);
        }
    }
    InvalidateSample();
}

void CArcTextDlg::OnSampleChanged() {
    float start = 0;
    // The start field and the mirror box both lead here, so each call rereads both.
    if (GetWindowFloat(GetDlgItem(IDC_ARC_START), start) && start >= -360 && start <= 360)
        startAngle = start;
    mirrored = ::SendDlgItemMessage(m_hWnd, IDC_ARC_MIRRORED, BM_GETCHECK, 0, 0) == BST_CHECKED;
    InvalidateSample();
}

// Only the middle placement keeps the second fitting choice.
void CArcTextDlg::OnPlacementChanged() {
    const LRESULT chosen = ::SendDlgItemMessage(m_hWnd, IDC_ARC_SIDE, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is chosen, and the old side stays then.
    if (chosen >= 0) side = int(chosen);
    InvalidateSample();
    // fitMode changes only through DDX, so the buttons are read first to learn the choice shown
    // now.
    for (int id = IDC_ARC_FIT_0; id <= IDC_ARC_FIT_3; ++id)
        if (::SendDlgItemMessage(m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED)
            fitMode = id - IDC_ARC_FIT_0;
    if (side != 1 && fitMode == 1) {
        fitMode = 0;
        for (int id = IDC_ARC_FIT_0; id <= IDC_ARC_FIT_3; ++id)
            ::SendDlgItemMessage(m_hWnd, id, BM_SETCHECK,
                                 id == IDC_ARC_FIT_0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void CArcTextDlg::OnRemember() {
    // Validates every field; if a check fails, nothing is remembered and Recall keeps its state.
    if (!UpdateData(TRUE)) return;
    rememberedRadius = radius;
    rememberedX = centreX;
    rememberedY = centreY;
    RefreshEnabling();
}

// Only the three fields change: what is being typed elsewhere stays.
void CArcTextDlg::OnRecall() {
    if (!(rememberedRadius > 0)) return;
    radius = rememberedRadius;
    centreX = rememberedX;
    centreY = rememberedY;
    SetWindowMeasure(GetDlgItem(IDC_ARC_RADIUS), radius);
    SetWindowMeasure(GetDlgItem(IDC_ARC_CENTRE_X), centreX);
    SetWindowMeasure(GetDlgItem(IDC_ARC_CENTRE_Y), centreY);
    InvalidateSample();
}

void CArcTextDlg::OnKeepLength() {
    keepLength =
        ::SendDlgItemMessage(m_hWnd, IDC_ARC_KEEP_LENGTH, BM_GETCHECK, 0, 0) == BST_CHECKED;
    RefreshEnabling();
}

// Where the text lies on the circle once it is fitted: its anchor half an arc before the
// start angle's opposite point, then along the arc (clockwise when mirrored) by the line's
// alignment. Placement 0 puts the arc outside the circle line as the text runs over the top,
// 2 inside; the other way round when the text runs under it.
void CArcTextDlg::SampleArc(double& from, double& sweep, int& offset) const {
    const double direction = mirrored ? -1.0 : 1.0;
    // Take start 90 and arc 60, unmirrored: the anchor is 240. Alignment 0 then runs 240 to 300,
    // alignment 1 runs 210 to 270, and alignment 2 runs 180 to 240. Mirrored, the anchor is 300,
    // and alignment 0 runs from 300 back to 240, reported as from 240.
    const double anchor = startAngle + 180.0 - direction * arcAngle / 2;
    int alignment = 0;
    // Only the first line's alignment is read; without a text object or any lines it counts as 0.
    if (textObject != nullptr && textObject->GetLineCount() > 0)
        alignment = textObject->GetLine(0)->m_nAlign;
    double start = anchor;
    if (alignment == 1)
        start = anchor - direction * arcAngle / 2;
    else if (alignment == 2)
        start = anchor - direction * arcAngle;
    const double end = start + direction * arcAngle;
    from = std::min(start, end);
    sweep = std::fabs(double(arcAngle));
    // Pixels added to the circle's radius in OnDrawItem: side 0 gives 4 and side 2 gives -4, both
    // negated when not mirrored.
    offset = side == 0 ? 4 : side == 2 ? -4 : 0;
    if (!mirrored) offset = -offset;
}

void CArcTextDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    // Other owner-drawn controls, and a missing struct, go to the base class.
    if (nIDCtl != IDC_ARC_SAMPLE || item == nullptr) {
        CDialog::OnDrawItem(nIDCtl, item);
        return;
    }
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect area(item->rcItem);
    dc->FillSolidRect(&area, ::GetSysColor(COLOR_WINDOW));
    const CPoint c((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    // This leaves a 16-pixel margin on each side. A control of 32 pixels or less in either
    // direction shows only the background.
    const int d = std::min(area.Width(), area.Height()) - 32;
    if (d <= 0) return;
    dc->Ellipse(c.x - d / 2, c.y - d / 2, c.x + d / 2, c.y + d / 2);
    double from = 0, sweep = 0;
    int offset = 0;
    SampleArc(from, sweep, offset);
    // An arc angle of 0 draws the circle alone.
    if (!(sweep > 0)) return;
    const int r = d / 2 + offset;
    // Screen y grows downward, so y is subtracted and angles turn counter-clockwise as seen. The
    // factor turns degrees into radians.
    auto at = [&](double degrees) {
        const double t = degrees * 0.017453292519943295;
        return CPoint(c.x + int(std::lround(r * std::cos(t))),
                      c.y - int(std::lround(r * std::sin(t))));
    };
    CPen pen(PS_SOLID, 8, RGB(0, 0, 0));
    CGdiSelection penSelection(dc, &pen);
    // A 360 sweep is cut to 359.9 so the end point stays short of the start point; where they
    // meet, GDI draws the whole ellipse.
    const CPoint a = at(from), b = at(from + std::min(sweep, 359.9));
    // Counter-clockwise as seen, from the smaller angle to the larger.
    dc->Arc(c.x - r, c.y - r, c.x + r, c.y + r, a.x, a.y, b.x, b.y);
}
