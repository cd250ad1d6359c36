#include "output/CCalibrationDlg.h"

#include <algorithm>

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>

#include <mfc/CControls.h>
#include <mfc/CDataExchange.h>
#include <mfc/CWinApp.h>
#include <plot/Plotter.h>
#include <settings/CUnit.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>
#include <win32/kernel.h>
#include <win32/user.h>
#include <win32/wingdi.h>

#include "output/OutputIds.h"
#include "output/PrintCut.h"

namespace {
enum : int {
    IDC_JOG_LEFT = 1556,
    IDC_JOG_RIGHT = 1557,
    IDC_JOG_UP = 1558,
    IDC_JOG_DOWN = 1559,
    IDC_READ_HEAD = 1561,
    IDC_POINT1_TEXT = 1562,
    IDC_RESET_HEAD = 1097,
    IDC_RECORD1 = 2700,
    IDC_AUTO_SEARCH = 2703,
    IDC_USE_LASER = 2660,
    IDC_SHOWN_X = 2600,
    IDC_SHOWN_Y = 2601,
    IDC_NOTE = 1560,
    IDC_MARK_PICTURE = 1569,
    IDC_AXES_TEXT = 1570,
};

// A length in the user's unit, one decimal.
CString LengthText(float mm) {
    CString text;
    text.Format("%.1f %s", MmToCurrentUnit(mm), AppUnit.GetName());
    return text;
}

// "1-2: 131.0, 2-3: 240.0, 1-3: 273.4 mm": the three distances of a figure of marks.
CString Distances(const float d[3]) {
    CString text;
    text.Format("1-2: %.1f, 2-3: %.1f, 1-3: %.1f %s", MmToCurrentUnit(d[0]), MmToCurrentUnit(d[1]),
                MmToCurrentUnit(d[2]), AppUnit.GetName());
    return text;
}

// An L-mark as printed: corner (x, y), arms of length a running in the directions sx and sy,
// t thick.
void DrawL(CDC& dc, int x, int y, int sx, int sy, int a, int t) {
    auto fill = [&dc](int x0, int y0, int x1, int y1) {
        RECT r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        dc.FillSolidRect(&r, RGB(0, 0, 0));
    };
    fill(x, y, x + sx * a, y + sy * t);
    fill(x, y, x + sx * t, y + sy * a);
}

void DrawArrow(CDC& dc, int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    const int dx = x1 > x0 ? -1 : x1 < x0 ? 1 : 0, dy = y1 > y0 ? -1 : y1 < y0 ? 1 : 0;
    // The head: two strokes back from the tip, square to each other.
    const int h = 4;
    dc.MoveTo(x1, y1);
    dc.LineTo(x1 + dx * h + dy * h, y1 + dy * h + dx * h);
    dc.MoveTo(x1, y1);
    dc.LineTo(x1 + dx * h - dy * h, y1 + dy * h - dx * h);
}

// The printed block with its three marks where the print has them, each with its number, and
// the axes in which their positions are taken: X as from Mark 2 towards Mark 3; Y from Mark 1
// towards Mark 2 (yUp, drawn from Mark 1) or from Mark 2 towards Mark 1 (drawn from Mark 2).
void DrawMarkPicture(CDC& dc, const CRect& r, HFONT font, bool yUp) {
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    const int w = r.Width(), h = r.Height();
    const int left = r.left + w * 30 / 100, right = r.right - w * 12 / 100;
    const int top = r.top + h * 30 / 100, bottom = r.bottom - h * 14 / 100;
    const int arm = std::max(6, std::min(right - left, bottom - top) / 4);
    const int thick = std::max(2, arm / 5);
    // The printed block, faint.
    {
        CPen grey(PS_DOT, 1, RGB(160, 160, 160));
        CPen* old = dc.SelectObject(&grey);
        dc.MoveTo(left, top);
        dc.LineTo(right, top);
        dc.LineTo(right, bottom);
        dc.LineTo(left, bottom);
        dc.LineTo(left, top);
        dc.SelectObject(old);
    }
    DrawL(dc, left, bottom, 1, -1, arm, thick); // Mark 1
    DrawL(dc, left, top, 1, 1, arm, thick);     // Mark 2
    DrawL(dc, right, top, -1, 1, arm, thick);   // Mark 3
    HGDIOBJ oldFont = font ? dc.SelectObject(HGDIOBJ(font)) : nullptr;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    const int gap = 3;
    dc.TextOut(left - gap - 3, bottom + 10, "1", 1);
    dc.TextOut(left - gap - 3, top - gap, "2", 1);
    dc.TextOut(right + gap + 3, top - gap, "3", 1);
    // The axes, from Mark 1 or Mark 2 along the block's edges, in blue.
    CPen blue(PS_SOLID, 1, RGB(0, 0, 200));
    CPen* oldPen = dc.SelectObject(&blue);
    dc.SetTextColor(RGB(0, 0, 200));
    const int ax = left + arm + 6;
    if (yUp) {
        const int ay = bottom - arm - 6;
        DrawArrow(dc, left + thick + 3, bottom - thick - 4, ax + arm, bottom - thick - 4);
        dc.TextOut(ax + arm + 2, bottom - thick - 7, "X", 1);
        DrawArrow(dc, left + thick + 4, bottom - thick - 3, left + thick + 4, ay - arm);
        dc.TextOut(left + thick + 14, ay - arm + 8, "Y", 1);
    } else {
        const int ay = top + arm + 6;
        DrawArrow(dc, left + thick + 3, top + thick + 4, ax + arm, top + thick + 4);
        dc.TextOut(ax + arm + 2, top + thick + 16, "X", 1);
        DrawArrow(dc, left + thick + 4, top + thick + 3, left + thick + 4, ay + arm);
        dc.TextOut(left + thick + 14, ay + arm + 4, "Y", 1);
    }
    dc.SelectObject(oldPen);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
}

} // namespace

BEGIN_MESSAGE_MAP(CCalibrationDlg, CDialog)
ON_CONTROL(BN_CLICKED, IDC_JOG_UP, OnUp)
ON_CONTROL(BN_CLICKED, IDC_JOG_DOWN, OnDown)
ON_CONTROL(BN_CLICKED, IDC_JOG_LEFT, OnLeft)
ON_CONTROL(BN_CLICKED, IDC_JOG_RIGHT, OnRight)
ON_CONTROL(BN_CLICKED, IDC_RECORD1, OnRecord1)
ON_CONTROL(BN_CLICKED, IDC_RECORD1 + 1, OnRecord2)
ON_CONTROL(BN_CLICKED, IDC_RECORD1 + 2, OnRecord3)
ON_CONTROL(BN_CLICKED, IDC_AUTO_SEARCH, OnAutoSearch)
ON_CONTROL(BN_CLICKED, IDC_READ_HEAD, OnReadHead)
ON_CONTROL(BN_CLICKED, IDC_RESET_HEAD, OnReset)
ON_CONTROL(BN_CLICKED, IDC_USE_LASER, OnLaser)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CCalibrationDlg::CCalibrationDlg(Plotter& plotter, const floatPoint t[3], CWnd* parent)
    : CDialog(IDD, parent), plotter_(plotter) {
    for (int i = 0; i < 3; ++i) {
        targets[i] = t[i];
        measured[i] = floatPoint(-1, -1);
    }
}

void CCalibrationDlg::EscapePoll::CheckAbort() {
    MSG msg;
    // Only Escape and paint are taken from the queue; everything else waits its turn.
    if (::PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
        msg.wParam == VK_ESCAPE) {
        ::PeekMessageA(&msg, msg.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        ::MessageBeep(UINT(-1));
        if (AfxMessageBox(IDS_OUT_STOP_CALIBRATION, MB_YESNO | MB_ICONQUESTION) != IDNO)
            aborted = plotter.aborted = 1;
    }
    if (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageA(&msg);
}

void CCalibrationDlg::MarksOnCutter(floatPoint marks[3]) const {
    for (int i = 0; i < 3; ++i) {
        marks[i] = measured[i];
        if (manualEntry) deviceAxes.Transform(marks[i].x, marks[i].y);
    }
}

Handedness CCalibrationDlg::ExpectedHandedness() const {
    if (marksFound_) return Handedness::Any;
    return FaceUpHandedness(manualEntry ? deviceAxes : floatTMatrix());
}

CString CCalibrationDlg::AxesText() const {
    const bool yUp = ExpectedHandedness() != Handedness::Same;
    CString text;
    if (!text.LoadString(yUp ? IDS_OUT_AXES_Y_UP : IDS_OUT_AXES_Y_DOWN))
        text = yUp ? "X runs from Mark 2 towards Mark 3 and Y from Mark 1 towards Mark 2"
                   : "X runs from Mark 2 towards Mark 3 and Y from Mark 2 towards Mark 1";
    return text;
}

int CCalibrationDlg::CurrentJogStep() const {
    return JogStep(plotter_.GetStepSize(), ::GetKeyState(VK_CONTROL) < 0,
                   ::GetKeyState(VK_SHIFT) < 0);
}

BOOL CCalibrationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!laserAllowed)
        if (CWnd* w = GetDlgItem(IDC_USE_LASER)) w->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_AXES_TEXT, AxesText() + ".");
    for (int i = 0; i < 4; ++i) {
        auto* b = static_cast<CButton*>(GetDlgItem(IDC_JOG_LEFT + i));
        HBITMAP bmp = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(WORD(1565 + i)));
        if (b && bmp) b->SetBitmap(bmp);
    }
    if (manualEntry) {
        for (int id : {IDC_JOG_LEFT, IDC_JOG_RIGHT, IDC_JOG_UP, IDC_JOG_DOWN, IDC_READ_HEAD,
                       IDC_RESET_HEAD, IDC_AUTO_SEARCH, IDC_USE_LASER})
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        useLaser = 0;
        for (int id : {IDC_SHOWN_X, IDC_SHOWN_Y})
            if (CWnd* w = GetDlgItem(id)) ::SendMessageA(w->m_hWnd, EM_SETREADONLY, FALSE, 0);
        CString format, note;
        if (!format.LoadString(IDS_OUT_MANUAL_MARKS))
            format = "\"%s\" cannot move the head: type each mark's measured X and Y as the "
                     "cutter shows them, then record it. %s.";
        note.Format(format, static_cast<const char*>(device), static_cast<const char*>(AxesText()));
        SetDlgItemText(IDC_NOTE, note);
        UpdateData(FALSE);
        if (CWnd* x = GetDlgItem(IDC_SHOWN_X)) x->SetFocus();
        return FALSE;
    }
    RefreshShownPosition();
    FocusCancel();
    return FALSE;
}

void CCalibrationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_USE_LASER, useLaser);
    DDX_Measure(pDX, IDC_SHOWN_X, shownX);
    DDX_Measure(pDX, IDC_SHOWN_Y, shownY);
}

void CCalibrationDlg::FocusCancel() {
    if (CWnd* c = GetDlgItem(IDCANCEL)) c->SetFocus();
}

void CCalibrationDlg::RefreshShownPosition() {
    floatPoint p = HeadReading(plotter_.headX, plotter_.headY, plotter_.GetStepSize(),
                               useLaser != 0, laserX, laserY);
    shownX = p.x;
    shownY = p.y;
    if (m_hWnd) UpdateData(FALSE);
}

void CCalibrationDlg::ShowRecorded(int i) {
    CString text;
    text.Format("X=%0.2f Y=%0.2f", double(MmToCurrentUnit(measured[i].x)),
                double(MmToCurrentUnit(measured[i].y)));
    if (CWnd* w = GetDlgItem(IDC_POINT1_TEXT + i)) w->SetWindowText(text);
}

void CCalibrationDlg::Record(int i) {
    if (i < 0 || i > 2) return;
    if (manualEntry) {
        // The typed position, refused by the field's own check when it is no length.
        if (m_hWnd && !UpdateData(TRUE)) return;
    } else {
        RefreshShownPosition();
    }
    measured[i] = floatPoint(shownX, shownY);
    marksFound_ = false;
    ShowRecorded(i);
}

void CCalibrationDlg::Jog(LONG dx, LONG dy) {
    if (busy) {
        ::MessageBeep(UINT(-1));
        return;
    }
    DWORD now = ::GetTickCount();
    DWORD delay = DWORD(plotter_.HeadPosDelay());
    if (moveMade_ && delay != 0 && now - lastMoveTime <= delay) {
        ::MessageBeep(UINT(-1));
        return;
    }
    busy = 1;
    LONG oldX = plotter_.headX, oldY = plotter_.headY;
    LONG nx = JogTo(oldX, dx, limitX);
    LONG ny = JogTo(oldY, dy, limitY);
    if (nx == oldX && ny == oldY) {
        busy = 0;
        if (plotter_.aborted) EndDialog(IDCANCEL);
        return;
    }
    EscapePoll poll(plotter_);
    AbortHandler* previous = plotter_.abortHandler;
    plotter_.abortHandler = &poll;
    plotter_.headX = plotter_.headY = 0;
    plotter_.MoveTo(nx, ny);
    plotter_.abortHandler = previous;
    lastMoveTime = ::GetTickCount();
    moveMade_ = true;
    plotter_.headX = nx;
    plotter_.headY = ny;
    if (plotter_.aborted) {
        plotter_.headX = oldX;
        plotter_.headY = oldY;
    }
    RefreshShownPosition();
    busy = 0;
    if (plotter_.aborted) EndDialog(IDCANCEL);
}

void CCalibrationDlg::OnUp() {
    Jog(0, CurrentJogStep());
    FocusCancel();
}
void CCalibrationDlg::OnDown() {
    Jog(0, -CurrentJogStep());
    FocusCancel();
}
void CCalibrationDlg::OnLeft() {
    Jog(CurrentJogStep(), 0);
    FocusCancel();
}
void CCalibrationDlg::OnRight() {
    Jog(-CurrentJogStep(), 0);
    FocusCancel();
}
void CCalibrationDlg::OnRecord1() {
    Record(0);
}
void CCalibrationDlg::OnRecord2() {
    Record(1);
}
void CCalibrationDlg::OnRecord3() {
    Record(2);
}

void CCalibrationDlg::OnAutoSearch() {
    float step = plotter_.GetStepSize();
    if (!(step > 0)) return;
    LONG r[6] = {0, 0, 0, 0, 0, 0};
    if (!plotter_.AutoCalibrate(LONG(targets[0].x / step), LONG(targets[0].y / step),
                                LONG(targets[1].x / step), LONG(targets[1].y / step),
                                LONG(targets[2].x / step), LONG(targets[2].y / step), r[0], r[1],
                                r[2], r[3], r[4], r[5]))
        return;
    for (int i = 0; i < 3; ++i) {
        measured[i] = floatPoint(float(r[2 * i]) * step, float(r[2 * i + 1]) * step);
        ShowRecorded(i);
    }
    marksFound_ = true;
}

void CCalibrationDlg::OnReadHead() {
    if (!plotter_.ReadHeadPos()) ::MessageBeep(UINT(-1));
    RefreshShownPosition();
}

void CCalibrationDlg::OnReset() {
    plotter_.headX = plotter_.headY = 0;
    plotter_.Reset();
    plotter_.GetHeadPos();
    RefreshShownPosition();
}

void CCalibrationDlg::OnLaser() {
    useLaser = IsDlgButtonChecked(IDC_USE_LASER) ? 1 : 0;
    RefreshShownPosition();
}

BOOL CCalibrationDlg::PreTranslateMessage(MSG* pMsg) {
    // Typed positions need their digits and arrow keys.
    if (pMsg->message == WM_KEYDOWN && !manualEntry) {
        switch (pMsg->wParam) {
        case VK_UP:
            OnUp();
            return TRUE;
        case VK_DOWN:
            OnDown();
            return TRUE;
        case VK_LEFT:
            OnLeft();
            return TRUE;
        case VK_RIGHT:
            OnRight();
            return TRUE;
        case '1':
        case VK_NUMPAD0 + 1:
            Record(0);
            return TRUE;
        case '2':
        case VK_NUMPAD0 + 2:
            Record(1);
            return TRUE;
        case '3':
        case VK_NUMPAD0 + 3:
            Record(2);
            return TRUE;
        case VK_TAB:
            FocusCancel();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CCalibrationDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    if (id != IDC_MARK_PICTURE || !item) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    CDC* dc = CDC::FromHandle(item->hDC);
    DrawMarkPicture(*dc, CRect(item->rcItem), HFONT(SendMessage(WM_GETFONT)),
                    ExpectedHandedness() != Handedness::Same);
}

void CCalibrationDlg::OnOK() {
    MarkFigure figure;
    int problem = CheckCalibration(targets, measured, useLaser != 0, laserX, laserY,
                                   ExpectedHandedness(), &figure);
    if (problem == IDS_OUT_MARK_OFF) {
        // Which mark, how far off, and the distances that show it.
        CString format, text;
        if (!format.LoadString(IDS_OUT_MARK_OFF))
            format = "Mark %d does not form the printed figure: it lies %s from where the other "
                     "two put it.\nPrinted: %s; given: %s.\nMeasure Mark %d again.";
        text.Format(format, figure.mark, static_cast<const char*>(LengthText(figure.off)),
                    static_cast<const char*>(Distances(figure.printed)),
                    static_cast<const char*>(Distances(figure.measured)), figure.mark);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (problem == IDS_OUT_MARKS_MIRRORED) {
        // How the axes run for this cutter.
        CString format, text;
        if (!format.LoadString(IDS_OUT_MARKS_MIRRORED))
            format = "The marks as given are the mirror image of the printed ones.\nOn a sheet "
                     "lying face up, %s. Measure the marks again.";
        text.Format(format, static_cast<const char*>(AxesText()));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (problem) {
        AfxMessageBox(UINT(problem), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
