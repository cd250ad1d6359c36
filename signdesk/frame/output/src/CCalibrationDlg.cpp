/*
 * Runs the dialog in which the user brings the cutter's head onto the three printed registration
 * marks, or types their positions when the head cannot move, records each mark, and has the marks
 * checked against the printed figure before the dialog closes with IDOK. The constructor builds
 * the sheet's lie from the targets. Jog buttons and arrow keys move the plotter's head through
 * Jog, which polls for Escape while the head moves. Record, OnAutoSearch and TakeEarlierMarks fill
 * measured and recorded_, and marksFound_ tells which of them filled it last. With manualEntry,
 * positions are given in deviceAxes' frame, not the plot library's.
 */
#include "output/CCalibrationDlg.h"

#include <algorithm>
#include <cmath>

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

#include "output/CPrintEngine.h"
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

// Where a mark's registration point lies inside its outer corner, as the notes say it.
CString InsideCorner(const SheetLie& lie) {
    // A half width of 0 means the print is not known, so the note falls back to half the sensor
    // mark's width.
    const float h = lie.markHalfWidth > 0 ? lie.markHalfWidth : CPrintEngine::SensorMarkWidth / 2;
    return LengthText(h);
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
    // The lie is built from the three targets alone: no paper larger than the block and no media.
    lie = MarksLie(t);
    for (int i = 0; i < 3; ++i) {
        targets[i] = t[i];
        // (-1, -1) holds each mark's place until it is recorded. OnOK goes by recorded_, not by
        // these values.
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
        // Any answer but No stops, and so does closing the box. The plotter's aborted flag is what
        // Jog checks after the move.
        if (AfxMessageBox(IDS_OUT_STOP_CALIBRATION, MB_YESNO | MB_ICONQUESTION) != IDNO)
            aborted = plotter.aborted = 1;
    }
    // Paint is dispatched so the dialog still redraws while the head is moving.
    if (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageA(&msg);
}

// Typed marks are in the cutter's own axes and go through deviceAxes into the plot library's
// millimetres. Head readings are in that frame already.
void CCalibrationDlg::MarksOnCutter(floatPoint marks[3]) const {
    for (int i = 0; i < 3; ++i) {
        marks[i] = measured[i];
        if (manualEntry) deviceAxes.Transform(marks[i].x, marks[i].y);
    }
}

// The marks come in the plot library's millimetres and are mapped back through the inverse of
// FrameToPlot, so they show as this dialog's frame gives them. All three count as recorded.
void CCalibrationDlg::TakeEarlierMarks(const floatPoint marks[3], bool found) {
    const floatTMatrix toFrame = FrameToPlot().Inv();
    for (int i = 0; i < 3; ++i) {
        measured[i] = marks[i];
        toFrame.Transform(measured[i].x, measured[i].y);
        recorded_[i] = true;
    }
    marksFound_ = found;
}

floatTMatrix CCalibrationDlg::FrameToPlot() const {
    return manualEntry ? deviceAxes : floatTMatrix();
}

Handedness CCalibrationDlg::ExpectedHandedness() const {
    // Marks found by the plotter's automatic search are taken in either handedness.
    if (marksFound_) return Handedness::Any;
    return FaceUpHandedness(FrameToPlot());
}

CString CCalibrationDlg::AxesText() const {
    return AxesAgainstMarks(lie, FrameToPlot());
}

// Each printed mark's target must lie within 0.001 mm of the lie's registration point. With no
// printed mark at all, the answer is false.
bool CCalibrationDlg::TargetsArePrinted() const {
    for (int i = 0; i < 3; ++i)
        if (lie.printed[i] && !(std::fabs(targets[i].x - lie.marks[i].x) < 1e-3f &&
                                std::fabs(targets[i].y - lie.marks[i].y) < 1e-3f))
            return false;
    return FirstPrintedMark(lie) != 0;
}

bool CCalibrationDlg::TwoMarks() const {
    // Only Mark 1 missing from the print, and the targets being the printed marks, makes the
    // two-mark case.
    return !lie.printed[0] && lie.printed[1] && lie.printed[2] && TargetsArePrinted();
}

void CCalibrationDlg::CompleteTwoMarks() {
    // Mark 1 is only derived from Marks 2 and 3 recorded by hand, never over marks from the
    // automatic search.
    if (!TwoMarks() || !recorded_[1] || !recorded_[2] || marksFound_) return;
    measured[0] = FirstMarkFromTheOthers(targets, measured, ExpectedHandedness());
    recorded_[0] = true;
}

int CCalibrationDlg::CurrentJogStep() const {
    // The Ctrl and Shift keys are read at the moment of the click or key press.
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
        // One bitmap resource per jog button, taken in the buttons' id order. A button or bitmap
        // that is missing leaves that button plain.
        HBITMAP bmp = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(WORD(1565 + i)));
        if (b && bmp) b->SetBitmap(bmp);
    }
    for (int i = 0; i < 3; ++i)
        if (recorded_[i]) ShowRecorded(i);
    // Without a movable head, every head control is disabled, the laser is turned off and the X
    // and Y fields are made editable.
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
                     "cutter shows them, where its bars' centre lines cross (%s inside its outer "
                     "corner), then record it. %s.";
        note.Format(format, static_cast<const char*>(device),
                    static_cast<const char*>(InsideCorner(lie)),
                    static_cast<const char*>(AxesText()));
        SetDlgItemText(IDC_NOTE, note + TwoMarksNote());
        UpdateData(FALSE);
        if (CWnd* x = GetDlgItem(IDC_SHOWN_X)) x->SetFocus();
        // FALSE keeps the focus that was just set on the X field.
        return FALSE;
    }
    CString format, note;
    if (!format.LoadString(IDS_OUT_HEAD_MARKS))
        format = "Bring the head onto each printed mark, where its bars' centre lines cross (%s "
                 "inside its outer corner), and record it.";
    note.Format(format, static_cast<const char*>(InsideCorner(lie)));
    SetDlgItemText(IDC_NOTE, note + TwoMarksNote());
    RefreshShownPosition();
    FocusCancel();
    return FALSE;
}

CString CCalibrationDlg::TwoMarksNote() {
    // Besides returning the sentence, this labels Mark 1 as not printed and greys its Record
    // button. The leading space lets the sentence be appended to the note.
    if (!TwoMarks()) return CString();
    CString notPrinted, sentence;
    if (!notPrinted.LoadString(IDS_OUT_MARK_NOT_PRINTED)) notPrinted = "not printed";
    SetDlgItemText(IDC_POINT1_TEXT, notPrinted);
    if (CWnd* w = GetDlgItem(IDC_RECORD1)) w->EnableWindow(FALSE);
    if (!sentence.LoadString(IDS_OUT_TWO_MARKS)) sentence = "Record Marks 2 and 3.";
    return " " + sentence;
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
    // The head's step counts become millimetres here. The controls are only refreshed once the
    // window exists.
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
    // Out-of-range indices are ignored, and so is Mark 1 when it is not printed.
    if (i < 0 || i > 2 || (i == 0 && TwoMarks())) return;
    if (manualEntry) {
        // The typed position, refused by the field's own check when it is no length.
        if (m_hWnd && !UpdateData(TRUE)) return;
    } else {
        // The head's position becomes shownX and shownY before it is stored.
        RefreshShownPosition();
    }
    measured[i] = floatPoint(shownX, shownY);
    recorded_[i] = true;
    // A mark recorded by hand clears marksFound_, so the expected handedness goes back to the
    // face-up sheet's.
    marksFound_ = false;
    ShowRecorded(i);
}

// A jog is refused while one is running. It is also refused within HeadPosDelay milliseconds of
// the last move: with a delay of 500, a last move at tick 1000 and now 1400, 400 ≤ 500 beeps. The
// unsigned subtraction keeps this right across a tick-count wrap.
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
    // A target clamped to where the head already is sends nothing to the cutter, but a pending
    // abort still closes the dialog.
    if (nx == oldX && ny == oldY) {
        busy = 0;
        if (plotter_.aborted) EndDialog(IDCANCEL);
        return;
    }
    EscapePoll poll(plotter_);
    AbortHandler* previous = plotter_.abortHandler;
    // The Escape poll is the abort handler for this move only; the previous handler is restored
    // right after.
    plotter_.abortHandler = &poll;
    // headX and headY are zero during MoveTo and are set to the target afterwards. On an abort
    // they go back to the old position.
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
    // As wired, Left adds the step to the head's X and Right subtracts it, while Up adds to Y and
    // Down subtracts.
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
    // A step size of zero, negative or NaN searches nothing.
    if (!(step > 0)) return;
    LONG r[6] = {0, 0, 0, 0, 0, 0};
    // Targets go to the plotter in whole steps, truncated: with a step of 0.025 mm, a target at 10
    // mm becomes 400 steps. The results come back to millimetres the same way.
    if (!plotter_.AutoCalibrate(LONG(targets[0].x / step), LONG(targets[0].y / step),
                                LONG(targets[1].x / step), LONG(targets[1].y / step),
                                LONG(targets[2].x / step), LONG(targets[2].y / step), r[0], r[1],
                                r[2], r[3], r[4], r[5]))
        return;
    for (int i = 0; i < 3; ++i) {
        measured[i] = floatPoint(float(r[2 * i]) * step, float(r[2 * i + 1]) * step);
        recorded_[i] = true;
        ShowRecorded(i);
    }
    marksFound_ = true;
}

void CCalibrationDlg::OnReadHead() {
    // A failed read beeps but still shows the last known position.
    if (!plotter_.ReadHeadPos()) ::MessageBeep(UINT(-1));
    RefreshShownPosition();
}

void CCalibrationDlg::OnReset() {
    // The stored head position is cleared before the reset. It is then asked afresh from the
    // plotter.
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
        // Without manual entry, arrows jog, keys 1 to 3 (main row or keypad) record Marks 1 to 3,
        // and Tab goes to Cancel.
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
    // The picture draws the sheet's lie with the axes this dialog's positions are given in.
    DrawSheetLie(*dc, item->rcItem, HFONT(SendMessage(WM_GETFONT)), lie, FrameToPlot());
}

void CCalibrationDlg::OnOK() {
    // Mark 1 is derived first, so a two-mark print passes the check that all three are recorded.
    CompleteTwoMarks();
    for (bool recorded : recorded_)
        if (!recorded) {
            AfxMessageBox(IDS_OUT_POINT_NOT_MEASURED, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    MarkFrame frame;
    frame.expected = ExpectedHandedness();
    frame.toPlot = FrameToPlot();
    // The cutter's area; a driver that gives none leaves only what its steps can count.
    const double step = plotter_.GetStepSize() > 0 ? plotter_.GetStepSize() : 1.0;
    // Example: with a step of 0.025 mm and no area from the driver, the limit is about 53.7
    // million mm.
    frame.maxX = plotter_.GetMaxX() > 0 ? plotter_.GetMaxX() : 2147483647.0 * step;
    frame.maxY = plotter_.GetMaxY() > 0 ? plotter_.GetMaxY() : 2147483647.0 * step;
    frame.useLaser = useLaser != 0;
    frame.laserX = laserX;
    frame.laserY = laserY;
    MarkFigure figure;
    int problem = CheckCalibration(targets, measured, frame, &figure);
    // The outer-corner case is tested before the general message, because it tells where to
    // measure instead of which mark is off.
    if (problem == IDS_OUT_MARK_OFF && TargetsArePrinted() &&
        FitsOuterCorners(targets, measured, lie.markHalfWidth, frame.expected)) {
        // Measured at the marks' outer corners: say where to measure.
        CString format, text;
        if (!format.LoadString(IDS_OUT_MEASURED_AT_CORNERS))
            format = "The marks lie on the printed marks' outer corners. Measure each where its "
                     "bars' centre lines cross, %s inside the corner.";
        text.Format(format, static_cast<const char*>(InsideCorner(lie)));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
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
    // The remaining codes, such as a point off the cutter or a degenerate triangle, are shown as
    // their own strings.
    if (problem) {
        AfxMessageBox(UINT(problem), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
