/*
 * Edits a working copy of the caller's outline options and copies it back only on OK. The data
 * exchange checks the distance and count fields. The six checkboxes are read straight from the
 * buttons on each click, which also updates which boxes are enabled and redraws the owner-drawn
 * preview. The preview offsets a sample square and its inner contour with the current choices. It
 * paints the square with a black brush and the resulting contour with a white pen, fitted to the
 * control.
 */
#include "output/COutlineDlg.h"

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <pathkit/Exceptions.h>
#include <pathkit/ParalelPath.h>
#include <pathkit/Path.h>
#include <pathkit/PathDraw.h>
#include <pathkit/TMatrix.h>
#include <settings/CUnit.h>
#include <support/MeasureFields.h>
#include <win32/controls.h>

BEGIN_MESSAGE_MAP(COutlineDlg, CDialog)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

COutlineDlg::COutlineDlg(OutlineOptions& kept, CWnd* parent)
    : CDialog(IDD, parent), values(kept), kept(kept) {}

BOOL COutlineDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The distance is typed in the program's unit, named beside the field.
    SetDlgItemText(UnitLabel, AppUnit.GetName());
    Enable();
    return TRUE;
}

void COutlineDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Measure(pDX, 2600, values.distance);
    DDV_Measure(pDX, values.distance, 0.1f, 10000.0f);
    DDX_Text(pDX, 2601, values.count);
    DDV_MinMaxInt(pDX, values.count, 1, 100);
    DDX_Check(pDX, 2660, values.bothSides);
    DDX_Check(pDX, 2661, values.outerOnly);
    DDX_Check(pDX, 2662, values.corner);
    DDX_Check(pDX, 2663, values.inward);
    DDX_Check(pDX, 2664, values.combined);
    DDX_Check(pDX, 2665, values.addSelected);
    // Enable reads the fields just exchanged, so the enabled states match the values after every
    // load or save.
    if (m_hWnd) Enable();
}

void COutlineDlg::Enable() {
    auto enable = [&](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    // An inward offset disables both-sides and outer-only, and both-sides disables inward.
    // Add-selected is offered only while combined is checked.
    enable(2660, !values.inward);
    enable(2661, !values.inward);
    enable(2663, !values.bothSides);
    enable(2665, values.combined != 0);
}

BOOL COutlineDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    // Any click in the checkbox range rereads all six boxes directly rather than calling
    // UpdateData. A distance or count that would fail validation therefore does not stop the
    // preview from following the click.
    if (HIWORD(wParam) == BN_CLICKED && id >= 2660 && id <= 2665) {
        values.bothSides = IsDlgButtonChecked(2660);
        values.outerOnly = IsDlgButtonChecked(2661);
        values.corner = IsDlgButtonChecked(2662);
        values.inward = IsDlgButtonChecked(2663);
        values.combined = IsDlgButtonChecked(2664);
        values.addSelected = IsDlgButtonChecked(2665);
        Enable();
        if (CWnd* w = GetDlgItem(2770)) w->Invalidate(TRUE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COutlineDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Edits went to the copy, so Cancel leaves the caller's options as they were.
    kept = values;
    EndDialog(IDOK);
}

namespace {

// The preview's contours; one the path library cannot make is left out of the picture.
void PreviewOffset(Path& shape, float distance, int mode, Path& out, int bothSides) {
    try {
        ParalelPath(shape, distance, 0, mode, out, bothSides);
    } catch (const LimitCheckError&) {
        out.subPaths.Destroy();
    }
}

} // namespace

void COutlineDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    // Only the preview control 2770 is drawn here; other owner-drawn items go to the base class.
    if (id != 2770 || !item) {
        CDialog::OnDrawItem(id, item);
        return;
    }
    // The sample is a closed 100 by 100 square; `inner` is its contour 15 units inside.
    Path shape(0);
    shape.Append(PC_MOVETO, 0, 0);
    shape.Append(100, 0);
    shape.Append(100, 100);
    shape.Append(0, 100);
    shape.Append(0, 0);
    shape.ClosePath();
    shape.Prepare();
    Path inner(0);
    PreviewOffset(shape, -15, 0, inner, 0);
    Path outline(0);
    // Unless only outer contours are asked for without inward, the inner contour is joined to the
    // square first, so both are offset together, by -5 inward or 5 outward. Otherwise only the
    // square is offset, and the inner contour is added afterwards just for display.
    if (!values.outerOnly || values.inward) {
        Path copy(inner);
        shape.Concat(copy);
        shape.Prepare();
        PreviewOffset(shape, values.inward ? -5.0f : 5.0f, values.corner, outline,
                      values.bothSides);
    } else {
        PreviewOffset(shape, 5, values.corner, outline, values.bothSides);
        Path copy(inner);
        shape.Concat(copy);
    }
    outline.RefreshBBoxes();
    shape.RefreshBBoxes();
    // The outline's bounds are fitted when it has any sub-paths. If the offset produced nothing,
    // the shape's bounds are fitted instead.
    floatBBox box = outline.subPaths.Filled() ? outline.accBox : shape.accBox;
    const RECT& r = item->rcItem;
    floatTMatrix m;
    // y up: the target's top is its larger y.
    TransferBBox(box, floatBBox(float(r.left), float(r.top), float(r.right), float(r.bottom)), m, 0,
                 1, 0, 0, 5);
    // Maps y to top+bottom-y. With rcItem top 0 and bottom 100, y 0 goes to 100, so y-up geometry
    // lands on screen rows.
    floatTMatrix flip(1, 0, 0, -1, 0, float(r.top + r.bottom));
    m *= flip;
    // The handle belongs to the draw message. It is attached only for the drawing and detached at
    // the end, so the wrapper never owns it.
    CDC dc;
    dc.Attach(item->hDC);
    CBrush grey(RGB(128, 128, 128));
    dc.FillRect(&r, &grey);
    CBrush black(RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&black);
    // The shape is painted while the black brush is selected, and the contour while the white pen
    // is selected.
    Paint(&dc, m, shape, 1u);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = dc.SelectObject(&white);
    Paint(&dc, m, outline, 2u);
    // The previous pen and brush go back into the DC before the local ones are destroyed at the
    // end of the function.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.Detach();
}
