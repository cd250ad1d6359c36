/*
 * A modeless sheet owning the five clean-up pages, added in a fixed order that the SetActivePage
 * indices rely on: 0 angle, 1 curve, 2 connection, 3 round, 4 align. The created flag, set at the
 * end of OnInitDialog and cleared in OnDestroy, guards each use of the active page. The Show
 * methods pre-fill page fields from path members and refresh any page that already has a window.
 */
#include "dialogs/CCleanupSheet.h"

#include "dialogs/CleanupIds.h"

#include <cmath>

#include <pathkit/NumericToolkit.h>
#include <pathkit/PathMeasure.h>
#include <pathkit/PathMember.h>
#include <pathkit/PathQueries.h>
#include <settings/CUnit.h>

IMPLEMENT_DYNAMIC(CCleanupSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CCleanupSheet, CPropertySheet)
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

namespace {
// 180/π, turning the path queries' radians into the pages' degrees.
constexpr double DegreesPerRadian = 57.29577951308232;
} // namespace

CCleanupSheet::CCleanupSheet(UINT caption, COleSheetView* view, UINT firstPage)
    : CPropertySheet(caption, nullptr, firstPage), view(view), anglePage(this), curvePage(this),
      connPage(this), roundPage(this), alignPage(this) {
    AddPage(&anglePage);
    AddPage(&curvePage);
    AddPage(&connPage);
    AddPage(&roundPage);
    AddPage(&alignPage);
}

CCleanupSheet::~CCleanupSheet() {
    // The window goes before the page members are destroyed.
    if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CCleanupSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    // The pages act with their own buttons; the sheet's one button closes it.
    for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
    if (CWnd* close = GetDlgItem(IDCANCEL)) {
        CString text;
        // A missing string resource falls back to a fixed caption.
        if (!text.LoadString(IDS_CLEANUP_CLOSE)) text = "Close";
        close->SetWindowText(text);
    }
    created = TRUE;
    return result;
}

void CCleanupSheet::OnDestroy() {
    const bool aligning = created && GetActivePage() == &alignPage;
    // created is cleared before the invalidation, so GetAlignmentLine gives no line to the repaint
    // that follows.
    created = FALSE;
    // The view stops painting the line once the sheet is gone.
    if (aligning) alignPage.InvalidateGuide();
    CPropertySheet::OnDestroy();
}

void CCleanupSheet::OnShowWindow(BOOL bShow, UINT nStatus) {
    CPropertySheet::OnShowWindow(bShow, nStatus);
    // Closed with its buttons the sheet only hides: the line goes as well.
    if (!bShow && created && GetActivePage() == &alignPage) alignPage.InvalidateGuide();
}

void CCleanupSheet::CommitActivePage() {
    if (!created) return;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr)
        page->UpdateData(TRUE);
}

void CCleanupSheet::SetTarget(CCleanupTarget* tool) {
    // The target is set before the read, so the read's exchange enables the action buttons for it.
    target = tool;
    CommitActivePage();
}

void CCleanupSheet::ClearTarget() {
    // Read while the old target still stands; then an exchange into the controls disables the
    // buttons.
    CommitActivePage();
    target = nullptr;
    // The action buttons follow at once.
    if (!created) return;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr)
        page->UpdateData(FALSE);
}

namespace {

void Refresh(CPropertyPage& page) {
    // A page without a window takes the new fields in its first exchange when it is created.
    page.SetModified(TRUE);
    if (page.m_hWnd != nullptr) page.UpdateData(FALSE);
}

} // namespace

void CCleanupSheet::ShowAnglePages(const PathMember& member) {
    PathMember m = member;
    anglePage.angle = float(VectAngle(1, 0, m.end.x - m.start.x, m.end.y - m.start.y) *
                            DegreesPerRadian);
    anglePage.tolerance = 10.0f;
    curvePage.spinTest = 1;
    curvePage.lengthTest = 1;
    curvePage.minLength = 0;
    // Example: a member 50 long in the current unit with a spin of 30° gives a length range of 0
    // to 60 and a spin range of 1.5° to 36°.
    curvePage.maxLength = float(1.2 * MmToCurrentUnit(GetPMLength(m, 0.01f)));
    const double spin = std::fabs(m.Spin()) * DegreesPerRadian;
    curvePage.minSpin = float(0.05 * spin);
    curvePage.maxSpin = float(1.2 * spin);
    Refresh(anglePage);
    Refresh(curvePage);
    if (created) SetActivePage(m.IsCurve() ? 1 : 0);
}

void CCleanupSheet::ShowConnPages(const PathMember& a, const PathMember& b) {
    // The size of the turn: a corner turning either way gives the same ranges.
    const double turn = std::fabs(Angle(a, b)) * DegreesPerRadian;
    PathMember pa = a, pb = b;
    const double la = GetPMLength(pa, 0.01f), lb = GetPMLength(pb, 0.01f);
    const double longer = std::max(la, lb);
    connPage.smoothTest = 1;
    connPage.angleTolerance = float(1.5 * turn);
    // Example: lengths 30 and 20 with a 40° turn give a ratio tolerance of 33.3 percent, so the
    // symmetric test is on, an angle tolerance of 60° and a round range of 2° to 50°. Two members
    // of length 0 give 0.
    connPage.ratioTolerance = float(longer > 0 ? (1 - std::min(la, lb) / longer) * 100 : 0);
    connPage.symmetricTest = connPage.ratioTolerance < 50 ? 1 : 0;
    roundPage.maxAngle = float(1.25 * turn);
    roundPage.minAngle = float(0.05 * turn);
    Refresh(connPage);
    Refresh(roundPage);
    // A curve on either side opens the connection page, otherwise the round page; before creation
    // only the fields change.
    if (created) SetActivePage(a.IsCurve() || b.IsCurve() ? 2 : 3);
}

void CCleanupSheet::ShowAlignPage(float x, float y) {
    if (created) SetActivePage(&alignPage);
    // Invalidated before and after the values change, so the line is repainted at both places.
    alignPage.InvalidateGuide();
    alignPage.xValue = x;
    alignPage.yValue = y;
    if (alignPage.m_hWnd != nullptr) alignPage.UpdateData(FALSE);
    alignPage.InvalidateGuide();
}

BOOL CCleanupSheet::GetAlignmentLine(BOOL& horizontal, float& value) const {
    if (!created || GetActivePage() != &alignPage) return FALSE;
    horizontal = alignPage.axis == 0;
    value = horizontal ? alignPage.yValue : alignPage.xValue;
    return TRUE;
}
