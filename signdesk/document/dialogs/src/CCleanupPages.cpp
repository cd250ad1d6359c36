/*
 * Five clean-up pages share one pattern: a Detect handler reads the controls through Commit, asks
 * the target's node editor to select what matches, redraws and saves an undo step; an action
 * handler then edits the selection or the flagged members and redraws them before and after the
 * edit. The sheet owns the pages and the target, and every handler returns at once when there is
 * no target or a control is refused. Angles are typed in degrees and handed to the editor in
 * radians. The align page also repaints the view whenever its line, its axis or the shown page
 * changes.
 */
#include "dialogs/CCleanupPages.h"

#include <cmath>
#include <numbers>

#include <mfc/CDataExchange.h>
#include <mfc/CWaitCursor.h>
#include <model/CEditablePathIterator.h>
#include <model/CNodeEditor.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <settings/CUnit.h>
#include <settings/NumberFields.h>
#include <sheet/COleSheetView.h>
#include <support/MeasureFields.h>
#include <win32/user.h>

#include "dialogs/CCleanupSheet.h"
#include "dialogs/CleanupIds.h"

namespace {

// π/180: Radians(90) gives about 1.5708 and Radians(10) about 0.1745.
constexpr double RadiansPerDegree = std::numbers::pi / 180;
// Marks the flagged members changed, so that a redraw takes them in.
constexpr unsigned Flagged = 0x0008;

float Radians(float degrees) { return float(degrees * RadiansPerDegree); }

} // namespace

// ---- what every page shares

IMPLEMENT_DYNAMIC(CCleanupPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CCleanupPage, CPropertyPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_UNDO, OnUndo)
END_MESSAGE_MAP()

BOOL CCleanupPage::Commit() {
    // With no window the fields are the only values, so this succeeds; otherwise UpdateData(TRUE)
    // reads and validates every control, and FALSE tells the handler to stop before touching the
    // document.
    return m_hWnd == nullptr || UpdateData(TRUE);
}

// Called from each page's DoDataExchange, so every exchange, in either direction, brings the
// action buttons back in line with whether the sheet has a target; ClearTarget relies on this with
// an exchange into the controls.
void CCleanupPage::EnableActions(CDataExchange* pDX, std::initializer_list<int> ids) {
    (void)pDX;
    // Before the page has a window there are no controls; MFC's exchange in the page's
    // OnInitDialog enables them when it is created.
    if (m_hWnd == nullptr) return;
    const BOOL on = sheet->GetTarget() != nullptr;
    for (int id : ids)
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
}

void CCleanupPage::OnUndo() {
    // Posting rather than sending lets the view handle the command after this click has returned;
    // without a view nothing happens.
    if (sheet->view != nullptr) sheet->view->PostMessage(WM_COMMAND, 57643, 0);
}

// Bound to the test boxes and to a kill-focus, so a change is read at once and the exchange
// re-enables the fields that depend on it.
void CCleanupPage::OnCommit() {
    Commit();
}

namespace {

// Enables one control, doing nothing when the page has no window or the control is absent.
void Enable(CWnd* page, int id, BOOL on) {
    if (page->m_hWnd == nullptr) return;
    if (CWnd* control = page->GetDlgItem(id)) control->EnableWindow(on);
}

} // namespace

// ---- lines at an angle

IMPLEMENT_DYNAMIC(CAnglePage, CCleanupPage)

BEGIN_MESSAGE_MAP(CAnglePage, CCleanupPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_DETECT, OnDetect)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_APPLY, OnSnap)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_ANGLE_0, OnAngle0)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_ANGLE_90, OnAngle90)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_ANGLE_NEG, OnAngleNegate)
END_MESSAGE_MAP()

CAnglePage::CAnglePage(CCleanupSheet* sheet) : CCleanupPage(IDD_CLEANUP_ANGLE, sheet) {}

void CAnglePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Float(pDX, IDC_CLEANUP_ANGLE, angle);
    DDX_Float(pDX, IDC_CLEANUP_ANGLE_TOL, tolerance);
    DDX_Check(pDX, IDC_CLEANUP_ADD, addToSelection);
    EnableActions(pDX, {IDC_CLEANUP_DETECT, IDC_CLEANUP_APPLY});
}

void CAnglePage::OnDetect() {
    CCleanupTarget* target = sheet->GetTarget();
    // Commit comes before any edit, so a refused value leaves the selection and the undo history
    // untouched.
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // Without the add box the old selection is dropped first, so only the new matches stay
    // selected; with it they join the old ones.
    if (!addToSelection) editor.UnselectAllNodes();
    // Only straight members (spin 0) within the tolerance of the angle either way.
    editor.SelectMembersByShape(1, Radians(angle), Radians(tolerance), 0, 0, 0, 1, 0, 0, 1);
    // The redraw follows the selection change and the undo step comes last, so one Detect is
    // undone as one step.
    target->CleanupRedraw();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->SaveUndoStep("Detect");
}

void CAnglePage::OnSnap() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // With nothing selected there is nothing to snap: a beep, and no undo step.
    if (editor.CountSelectedNodes(nullptr, nullptr, nullptr) == 0) {
        MessageBeep(0);
        return;
    }
    CWaitCursor wait;
    // Marking and redrawing before the snap and again after it repaints both the old and the new
    // shape of every flagged member.
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    editor.SnapLines(Radians(angle), 0, 1);
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    target->SaveUndoStep("Snap to angle");
}

void CAnglePage::OnAngle0() {
    // Reading first keeps what was typed in the other fields, which the exchange back into the
    // controls would otherwise overwrite with the old values; the fixed angle is set even when a
    // field is refused.
    Commit();
    angle = 0;
    UpdateData(FALSE);
}

void CAnglePage::OnAngle90() {
    Commit();
    angle = 90;
    UpdateData(FALSE);
}

void CAnglePage::OnAngleNegate() {
    Commit();
    // Flips the direction: 30 becomes -30, and -30 becomes 30.
    angle = -angle;
    UpdateData(FALSE);
}

// ---- curves by length and spin

IMPLEMENT_DYNAMIC(CCurvePage, CCleanupPage)

BEGIN_MESSAGE_MAP(CCurvePage, CCleanupPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_DETECT, OnDetect)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_APPLY, OnSmooth)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_CORNERS, OnCorners)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_SPIN_TEST, OnCommit)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_LENGTH_TEST, OnCommit)
ON_CONTROL(EN_KILLFOCUS, IDC_CLEANUP_SMOOTH_ACC, OnCommit)
END_MESSAGE_MAP()

CCurvePage::CCurvePage(CCleanupSheet* sheet) : CCleanupPage(IDD_CLEANUP_CURVE, sheet) {}

// The accuracy is checked against [0.1, 10]; outside it Commit fails, so Detect, Smooth and
// Corners do nothing until it is corrected.
void CCurvePage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_CLEANUP_SPIN_TEST, spinTest);
    DDX_Check(pDX, IDC_CLEANUP_LENGTH_TEST, lengthTest);
    DDX_Float(pDX, IDC_CLEANUP_SMOOTH_ACC, smoothingAccuracy);
    DDV_Float(pDX, smoothingAccuracy, 0.1f, 10.0f);
    DDX_Float(pDX, IDC_CLEANUP_MAX_LENGTH, maxLength);
    DDX_Float(pDX, IDC_CLEANUP_MAX_SPIN, maxSpin);
    DDX_Float(pDX, IDC_CLEANUP_MIN_LENGTH, minLength);
    DDX_Float(pDX, IDC_CLEANUP_MIN_SPIN, minSpin);
    EnableActions(pDX, {IDC_CLEANUP_DETECT, IDC_CLEANUP_APPLY, IDC_CLEANUP_CORNERS});
    // The range fields are usable only while their test is ticked; OnCommit on the check boxes
    // reruns this exchange so they follow at once.
    Enable(this, IDC_CLEANUP_MIN_SPIN, spinTest);
    Enable(this, IDC_CLEANUP_MAX_SPIN, spinTest);
    Enable(this, IDC_CLEANUP_MIN_LENGTH, lengthTest);
    Enable(this, IDC_CLEANUP_MAX_LENGTH, lengthTest);
}

void CCurvePage::OnDetect() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // The lengths are kept in the current unit, the spins in degrees.
    editor.SelectMembersByShape(0, 0, 0, lengthTest, float(CurrentUnitToMm(minLength)),
                                float(CurrentUnitToMm(maxLength)), spinTest, Radians(minSpin),
                                Radians(maxSpin), 1);
    // Unlike the angle and round pages, the existing selection is not cleared before detecting.
    target->CleanupRedraw();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->SaveUndoStep("Detect");
}

void CCurvePage::OnSmooth() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    CWaitCursor wait;
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    // The second argument is a fixed π/4, that is 45 degrees.
    editor.LocalSmooth(smoothingAccuracy, float(std::numbers::pi / 4));
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->CleanupRedraw();
    target->SaveUndoStep("Smooth");
}

void CCurvePage::OnCorners() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    CWaitCursor wait;
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    editor.MakeCorners();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->CleanupRedraw();
    target->SaveUndoStep("Corners");
}

// ---- smooth and symmetric connections

IMPLEMENT_DYNAMIC(CConnPage, CCleanupPage)

BEGIN_MESSAGE_MAP(CConnPage, CCleanupPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_DETECT, OnDetect)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_APPLY, OnApplyTypes)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_SMOOTH_TEST, OnCommit)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_SYMMETRIC_TEST, OnCommit)
END_MESSAGE_MAP()

CConnPage::CConnPage(CCleanupSheet* sheet) : CCleanupPage(IDD_CLEANUP_CONN, sheet) {}

// Each tolerance field is usable only while its test is ticked.
void CConnPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_CLEANUP_SMOOTH_TEST, smoothTest);
    DDX_Check(pDX, IDC_CLEANUP_SYMMETRIC_TEST, symmetricTest);
    DDX_Float(pDX, IDC_CLEANUP_CONN_ANGLE, angleTolerance);
    DDX_Float(pDX, IDC_CLEANUP_CONN_RATIO, ratioTolerance);
    EnableActions(pDX, {IDC_CLEANUP_DETECT, IDC_CLEANUP_APPLY});
    Enable(this, IDC_CLEANUP_CONN_ANGLE, smoothTest);
    Enable(this, IDC_CLEANUP_CONN_RATIO, symmetricTest);
}

void CConnPage::OnDetect() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // The angle tolerance is floored at 0.01 degree, so a field of 0 still passes about 0.000175
    // radians; the ratio goes as a fraction, 10 percent as 0.1. OnApplyTypes makes the same call
    // with 1 as the last argument.
    editor.DetectConnectionTypes(smoothTest, Radians(std::max(angleTolerance, 0.01f)),
                                 symmetricTest, ratioTolerance * 0.01f, 0);
    target->CleanupRedraw();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->SaveUndoStep("Detect");
}

void CConnPage::OnApplyTypes() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // The members are marked before the types change and redrawn once afterwards.
    editor.Touch(Flagged, Flagged);
    editor.DetectConnectionTypes(smoothTest, Radians(angleTolerance), symmetricTest,
                                 ratioTolerance * 0.01f, 1);
    target->CleanupRedraw();
    target->SaveUndoStep("Connection change");
}

// ---- round corners between lines

IMPLEMENT_DYNAMIC(CRoundPage, CCleanupPage)

BEGIN_MESSAGE_MAP(CRoundPage, CCleanupPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_DETECT, OnDetect)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_APPLY, OnRound)
END_MESSAGE_MAP()

CRoundPage::CRoundPage(CCleanupSheet* sheet) : CCleanupPage(IDD_CLEANUP_ROUND, sheet) {}

void CRoundPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Float(pDX, IDC_CLEANUP_MAX_ANGLE, maxAngle);
    DDX_Float(pDX, IDC_CLEANUP_MIN_ANGLE, minAngle);
    DDX_Measure(pDX, IDC_CLEANUP_RADIUS, radius);
    DDX_Check(pDX, IDC_CLEANUP_ADD, addToSelection);
    EnableActions(pDX, {IDC_CLEANUP_DETECT, IDC_CLEANUP_APPLY});
}

void CRoundPage::OnDetect() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    if (!addToSelection) editor.UnselectAllNodes();
    // Detection passes the minimum angle second, where OnRound passes the radius; the last
    // argument differs between the two calls.
    editor.RoundCorners(Radians(maxAngle), Radians(minAngle), 0);
    target->CleanupRedraw();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->SaveUndoStep("Detect");
}

void CRoundPage::OnRound() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // Both a selection and a positive radius are needed; the negated test also refuses a radius
    // that is not a number.
    if (editor.CountSelectedNodes(nullptr, nullptr, nullptr) == 0 || !(radius > 0)) {
        MessageBeep(0);
        return;
    }
    CWaitCursor wait;
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    editor.RoundCorners(Radians(maxAngle), radius, 1);
    target->CleanupRedraw();
    target->SaveUndoStep("Round corners");
}

// ---- points onto one coordinate

IMPLEMENT_DYNAMIC(CAlignPage, CCleanupPage)

BEGIN_MESSAGE_MAP(CAlignPage, CCleanupPage)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_DETECT, OnDetect)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_APPLY, OnAlign)
ON_CONTROL(BN_CLICKED, IDC_CLEANUP_AVERAGE, OnAverage)
ON_CONTROL(CBN_SELCHANGE, IDC_CLEANUP_AXIS, OnLineChange)
ON_CONTROL(EN_CHANGE, IDC_CLEANUP_ALIGN_X, OnLineChange)
ON_CONTROL(EN_CHANGE, IDC_CLEANUP_ALIGN_Y, OnLineChange)
END_MESSAGE_MAP()

CAlignPage::CAlignPage(CCleanupSheet* sheet) : CCleanupPage(IDD_CLEANUP_ALIGN, sheet) {}

// The entries go in before the base OnInitDialog, whose first exchange sets the list's index from
// axis; the ALIGN_Y string is entry 0 and matches axis 0, the ALIGN_X string entry 1.
BOOL CAlignPage::OnInitDialog() {
    if (CWnd* box = GetDlgItem(IDC_CLEANUP_AXIS)) {
        CString text;
        for (UINT id : {IDS_CLEANUP_ALIGN_Y, IDS_CLEANUP_ALIGN_X}) {
            text.LoadString(id);
            box->SendMessage(CB_ADDSTRING, 0, LPARAM(LPCSTR(text)));
        }
    }
    return CCleanupPage::OnInitDialog();
}

void CAlignPage::DoDataExchange(CDataExchange* pDX) {
    // Filling the fields changes them: that is no edit of the user's.
    struct Filling {
        BOOL& flag;
        BOOL old;
        Filling(BOOL& f, BOOL on) : flag(f), old(f) { flag = old || on; }
        ~Filling() { flag = old; }
    } scope(filling, !pDX->m_bSaveAndValidate);
    DDX_Float(pDX, IDC_CLEANUP_ALIGN_TOL, tolerance);
    DDX_Float(pDX, IDC_CLEANUP_ALIGN_X, xValue);
    DDX_Float(pDX, IDC_CLEANUP_ALIGN_Y, yValue);
    DDX_CBIndex(pDX, IDC_CLEANUP_AXIS, axis);
    // An empty list gives index -1; anything but 1 is taken as the horizontal line.
    if (axis != 1) axis = 0;
    EnableActions(pDX, {IDC_CLEANUP_DETECT, IDC_CLEANUP_APPLY, IDC_CLEANUP_AVERAGE});
    // Only the coordinate of the chosen line can be typed: y for a horizontal line, x for a
    // vertical one.
    Enable(this, IDC_CLEANUP_ALIGN_X, axis == 1);
    Enable(this, IDC_CLEANUP_ALIGN_Y, axis == 0);
}

void CAlignPage::InvalidateGuide() {
    // The whole view is invalidated without erasing; its next paint shows the line as it then
    // stands.
    if (sheet->view != nullptr && sheet->view->m_hWnd != nullptr) sheet->view->Invalidate(FALSE);
}

BOOL CAlignPage::OnSetActive() {
    // Invalidating on entering and on leaving the page makes the line appear and go with it.
    const BOOL shown = CCleanupPage::OnSetActive();
    InvalidateGuide();
    return shown;
}

BOOL CAlignPage::OnKillActive() {
    const BOOL left = CCleanupPage::OnKillActive();
    InvalidateGuide();
    return left;
}

void CAlignPage::OnLineChange() {
    // The view is invalidated before and after the read, so both the old and the new place of the
    // line are repainted.
    if (filling) return;
    InvalidateGuide();
    Commit();
    InvalidateGuide();
}

void CAlignPage::OnDetect() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    // axis 0 aligns on the y value; OnAlign makes the same call with 1 as the last argument.
    editor.AlignPoints(axis == 0 ? yValue : xValue, tolerance, axis == 0, 0);
    target->CleanupRedraw();
    editor.CountSelectedNodes(nullptr, nullptr, nullptr);
    target->SaveUndoStep("Detect");
}

void CAlignPage::OnAlign() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr || !Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    CWaitCursor wait;
    editor.Touch(Flagged, Flagged);
    target->CleanupRedraw();
    editor.AlignPoints(axis == 0 ? yValue : xValue, tolerance, axis == 0, 1);
    target->CleanupRedraw();
    target->SaveUndoStep("Align");
}

// Moves the line to the mean of the nearby endpoints; the document is not changed and no undo step
// is saved.
void CAlignPage::OnAverage() {
    CCleanupTarget* target = sheet->GetTarget();
    if (target == nullptr) return;
    // Invalidated before the read and again at the end, covering the line's old and new place.
    InvalidateGuide();
    if (!Commit()) return;
    CNodeEditor& editor = target->CleanupEditor();
    const bool onY = axis == 0;
    float& value = onY ? yValue : xValue;
    double sum = 0;
    int count = 0;
    // Paths on hidden layers are skipped, and only flagged members count. Each member gives its
    // start and end, so a point shared by two members counts twice. Example: value 10, tolerance
    // 0.5, coordinates 9.8, 10.3 and 12: 12 is out of reach and the line moves to 10.05.
    for (CSelectedPathIterator it(&editor); CPathObj* p = it.CurrentPath(); it.Next()) {
        if (editor.IsOnHiddenLayer(p)) continue;
        for (const SubPath& sp : p->m_path.subPaths)
            for (const PathMember& m : sp.members) {
                if (!(m.flags & Flagged)) continue;
                for (const floatPoint* q : {&m.start, &m.end}) {
                    const float c = onY ? q->y : q->x;
                    if (std::fabs(c - value) > tolerance) continue;
                    sum += c;
                    ++count;
                }
            }
    }
    // With no point in reach the value stays as it was.
    if (count > 0) value = float(sum / count);
    UpdateData(FALSE);
    InvalidateGuide();
}
