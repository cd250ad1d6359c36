/*
 * Edits four colour correction curves in a dialog, one per channel, plus a fifth channel choice in
 * which no single curve is edited. Each curve is a pair of input and output arrays in the unit
 * square, and every change is followed by BuildTable so the matching correction table stays
 * current; the owner-drawn graph, sample strip and preview are repainted from those curves and
 * tables. The graph control reports mouse events as commands with no window, and OnGraphEvent
 * turns them into selecting, inserting, dragging and editing points. dragBase holds a curve as it
 * was when a drag or slider gesture began, so each step is applied to that state rather than
 * piling up. savedCurves is what Revert restores, and modified decides whether closing, New or
 * Open ask to save.
 */
#include "support/CCurveDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CFileDialog.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CPrintDialog.h>
#include <mfc/CWinApp.h>
#include <pathkit/PathQueries.h>
#include <pathkit/TMatrix.h>
#include <rasterkit/CDibDC.h>
#include <rasterkit/DIBInterface.h>
#include <settings/PathNames.h>
#include <win32/controls.h>
#include <win32/icon.h>
#include <win32/user.h>

#include "support/CCurvePointDlg.h"
#include "support/DeviceScale.h"

BEGIN_MESSAGE_MAP(CCurveGraph, CMouseEventButton)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CCurveGraph::OnLButtonDblClk(UINT nFlags, CPoint point) {
    OnLButtonDown(nFlags, point);
}

// Owner drawing, slider scrolling and button colouring are routed here; the two command ranges
// cover the popup menus' items.
BEGIN_MESSAGE_MAP(CCurveDlg, CDialog)
ON_WM_DRAWITEM()
ON_WM_HSCROLL()
ON_MESSAGE(WM_CTLCOLORBTN, OnCtlColorBtn)
ON_COMMAND_RANGE(ID_CURVE_COPY_CYAN, ID_CURVE_COPY_BLACK, OnCopyCurve)
ON_COMMAND_RANGE(ID_CURVE_KEEP_MONOTONE, ID_CURVE_SCALE_100, OnOption)
END_MESSAGE_MAP()

namespace {

// The graph's square inside the control.
constexpr int GraphInset = 4;

// Returns the resource string, or the fallback text when the resource cannot be loaded.
CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id)) text = fallback;
    return text;
}

// The name, when not empty, is appended to the message text, so the file name follows the colon in
// messages such as the open failure.
void Message(UINT id, const char* fallback, const CString& name, UINT type) {
    CString text = LoadText(id, fallback);
    if (!name.IsEmpty()) text += name;
    AfxMessageBox(text, type);
}

// Compares the last four characters case-insensitively, so "a.WCL" matches; names shorter than
// four characters never match.
bool EndsWithProfileExtension(const CString& name) {
    const int n = name.GetLength();
    if (n < 4) return false;
    const char* tail = LPCSTR(name) + n - 4;
    return std::tolower(static_cast<unsigned char>(tail[0])) == '.' &&
           std::tolower(static_cast<unsigned char>(tail[1])) == 'w' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'c' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'l';
}

// The usable point count is the smaller of the two fill counts, so code that indexes both arrays
// never reads past the shorter one.
int Points(const CColorCurve& c) {
    return std::min<int>(c.input.Filled(), c.output.Filled());
}

} // namespace

CCurveDlg::CCurveDlg(CWnd* pParent) : CDialog(IDD, pParent) {
    // Builds the tables from the default curves so they match the curves before any profile is
    // loaded.
    BuildTables();
}

// ---- profiles and tables

int CCurveDlg::LoadProfile(const char* name) {
    // Reads into a copy seeded with the current curves, so a failed read leaves curves untouched;
    // the function returns 0 on success and -1 after showing a message on failure.
    ColorCurves read = curves;
    switch (LoadColorProfile(name, read)) {
    case ProfileRead::Read:
        break;
    case ProfileRead::CannotOpen:
        Message(IDS_CURVE_CANNOT_OPEN, "The colour profile cannot be opened: ", name,
                MB_OK | MB_ICONEXCLAMATION);
        return -1;
    case ProfileRead::Damaged:
        Message(IDS_CURVE_DAMAGED, "This is not a colour profile of a version this program reads.",
                "", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    curves = read;
    // Drag bases and point indices refer to the old curves and are cleared so no gesture continues
    // on the loaded ones.
    for (CColorCurve& base : dragBase)
        base = CColorCurve();
    selectedPoint = draggedPoint = -1;
    BuildTables();
    return 0;
}

bool CCurveDlg::SaveProfile(const char* name) {
    if (SaveColorProfile(name, curves)) return true;
    Message(IDS_CURVE_FILE_NOT_WRITTEN, "The file could not be written: ", name,
            MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CCurveDlg::BuildTable(int i) {
    // Indices outside 0 to 3, such as 4 for the all-channels choice, are ignored.
    if (i >= 0 && i < 4) BuildCorrectionTable(curves.curve[i], tables[i]);
}

void CCurveDlg::BuildTables() {
    for (int i = 0; i < 4; ++i)
        BuildTable(i);
}

bool CCurveDlg::MovePoint(int i, float x, float y) {
    if (channel < 0 || channel > 3) return false;
    // A drag base is passed only while it holds points, that is, during a drag; otherwise
    // MoveCurvePoint gets no base. Selection and drag indices are passed by pointer so
    // MoveCurvePoint can update them.
    const CColorCurve* base = Points(dragBase[channel]) > 0 ? &dragBase[channel] : nullptr;
    return MoveCurvePoint(curves.curve[channel], base, i, x, y, Switches().keepMonotone != FALSE,
                          displayScale, &selectedPoint, &draggedPoint);
}

int CCurveDlg::PointCount(int c) const {
    // Returns 0 for the all-channels choice or any other out-of-range value, which disables point
    // editing.
    return c >= 0 && c < 4 ? Points(curves.curve[c]) : 0;
}

// ---- the dialog

BOOL CCurveDlg::OnInitDialog() {
    // Subclassing before the base call, which runs the data exchange, puts the graph's own
    // handling in place before the dialog is shown.
    graph.SubclassDlgItem(IDC_CURVE_GRAPH, this);
    CDialog::OnInitDialog();
    // The graph's client size feeds the coordinate conversions used by hit-tests; DrawGraph
    // refreshes it on every paint.
    if (CWnd* g = GetDlgItem(IDC_CURVE_GRAPH)) {
        CRect r;
        g->GetClientRect(&r);
        graphWidth = r.Width();
        graphHeight = r.Height();
    }
    // Both sliders run from -100 to 100 and rest at 0, the position ApplySlider treats as no
    // change.
    for (int id : {IDC_CURVE_CONTRAST, IDC_CURVE_BRIGHTNESS})
        if (CWnd* slider = GetDlgItem(id)) {
            ::SendMessageA(slider->m_hWnd, TBM_SETRANGEMIN, FALSE, LPARAM(-100));
            ::SendMessageA(slider->m_hWnd, TBM_SETRANGEMAX, TRUE, LPARAM(100));
            ::SendMessageA(slider->m_hWnd, TBM_SETPOS, TRUE, 0);
        }
    // A failed load clears the name so the dialog never shows a file it did not read, and the
    // curves then fall back to the defaults.
    if (!fileName.IsEmpty() && LoadProfile(fileName) != 0) fileName.Empty();
    if (fileName.IsEmpty()) curves = ColorCurves();
    BuildTables();
    // This snapshot is what Revert restores and the baseline for the modified flag.
    savedCurves = curves;
    modified = FALSE;
    ShowFileName();
    EnableButtons();
    return TRUE;
}

void CCurveDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // channel is the zero-based index of the checked button in the radio group that begins at the
    // cyan button.
    DDX_Radio(pDX, IDC_CURVE_CYAN, channel);
}

void CCurveDlg::ShowFileName() {
    SetDlgItemText(IDC_CURVE_FILE, fileName);
}

void CCurveDlg::EnableButtons() {
    const bool one = channel >= 0 && channel < 4;
    if (CWnd* w = GetDlgItem(IDC_CURVE_DELETE_POINT))
        w->EnableWindow(one && PointCount(channel) >= 3);
    if (CWnd* w = GetDlgItem(IDC_CURVE_COPY_TO)) w->EnableWindow(one);
}

void CCurveDlg::Redraw() {
    // Invalidating without erasing avoids flicker; each owner-draw routine paints its whole
    // rectangle.
    for (int id : {IDC_CURVE_GRAPH, IDC_CURVE_SAMPLE, IDC_CURVE_PREVIEW})
        if (CWnd* w = GetDlgItem(id)) w->Invalidate(FALSE);
    EnableButtons();
}

BOOL CCurveDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The graph reports its mouse events with no window in lParam.
    if (id == IDC_CURVE_GRAPH && lParam == 0) {
        OnGraphEvent();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
        switch (id) {
        case IDC_CURVE_NEW:
            OnNew();
            return TRUE;
        case IDC_CURVE_OPEN:
            OnOpen();
            return TRUE;
        case IDC_CURVE_SAVE:
            OnSave();
            return TRUE;
        case IDC_CURVE_SAVE_AS:
            OnSaveAs();
            return TRUE;
        case IDC_CURVE_RESET:
            OnReset();
            return TRUE;
        case IDC_CURVE_REVERT:
            OnRevert();
            return TRUE;
        case IDC_CURVE_COPY_TO:
            ShowMenu(IDM_CURVE_COPY_POPUP, id);
            return TRUE;
        case IDC_CURVE_OPTIONS:
            ShowMenu(IDM_CURVE_OPTIONS_POPUP, id);
            return TRUE;
        case IDC_CURVE_PRINT_CHART:
            PrintChart();
            return TRUE;
        case IDC_CURVE_DELETE_POINT:
            OnDeletePoint();
            return TRUE;
        default:
            // The radio buttons from cyan to all-channels form one range, each one switching the
            // edited channel.
            if (id >= IDC_CURVE_CYAN && id <= IDC_CURVE_ALL) {
                OnChannelChanged();
                return TRUE;
            }
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCurveDlg::AskToSave() {
    if (!modified) return;
    CString text = LoadText(IDS_CURVE_SAVE_CHANGES, "Save the changed curves?");
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) OnSave();
    // The flag is cleared whatever the answer, and even if Save As was cancelled or the save
    // failed, so the question is not asked twice.
    modified = FALSE;
}

void CCurveDlg::OnOK() {
    AskToSave();
    EndDialog(IDOK);
}

void CCurveDlg::OnCancel() {
    // Cancel also offers to save, like OK.
    AskToSave();
    EndDialog(IDCANCEL);
}

void CCurveDlg::OnChannelChanged() {
    UpdateData(TRUE);
    // Any value outside 0 to 4 becomes 4, the all-channels choice.
    if (channel < 0 || channel > 4) channel = 4;
    const int n = PointCount(channel);
    // The selection is clamped to the new curve, e.g. selected point 5 on a three-point curve
    // becomes 2; on the all-channels choice the count is 0 and the selection becomes -1.
    if (selectedPoint >= n) selectedPoint = n - 1;
    draggedPoint = -1;
    Redraw();
}

void CCurveDlg::OnNew() {
    AskToSave();
    curves = ColorCurves();
    savedCurves = curves;
    selectedPoint = draggedPoint = -1;
    BuildTables();
    // The new curves have no file, so Save goes through Save As.
    fileName.Empty();
    ShowFileName();
    modified = FALSE;
    Redraw();
}

void CCurveDlg::OnOpen() {
    AskToSave();
    const CString filter = LoadText(IDS_CURVE_FILTER, "Colour profiles (*.wcl)|*.wcl||");
    CFileDialog dlg(TRUE, "wcl", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
    CString start;
    // The local copy keeps the folder text alive while the dialog structure points at it.
    if (profileFolder != nullptr && !profileFolder->IsEmpty()) {
        start = *profileFolder;
        dlg.m_ofn.lpstrInitialDir = start;
    }
    if (dlg.DoModal() != IDOK) return;
    const CString name = dlg.GetPathName();
    if (LoadProfile(name) == 0) {
        fileName = name;
        // The folder is remembered for the next Open and for Save As when no file is set.
        if (profileFolder != nullptr) *profileFolder = GetPathDirectory(name);
    } else {
        // What the dialog shows is what Save writes to: no file now.
        fileName.Empty();
    }
    ShowFileName();
    // After a failed load the unchanged curves become the saved state and the dialog counts as
    // unmodified.
    savedCurves = curves;
    BuildTables();
    modified = FALSE;
    Redraw();
}

void CCurveDlg::OnSave() {
    if (fileName.IsEmpty()) {
        // With no file yet, saving becomes Save As; a failed save leaves modified set, so closing
        // asks again.
        OnSaveAs();
        return;
    }
    if (!SaveProfile(fileName)) return;
    savedCurves = curves;
    modified = FALSE;
}

void CCurveDlg::OnSaveAs() {
    const CString filter = LoadText(IDS_CURVE_FILTER, "Colour profiles (*.wcl)|*.wcl||");
    // The current file name is proposed when there is one; only with no file does the dialog start
    // in the remembered profile folder.
    CFileDialog dlg(FALSE, "wcl", fileName.IsEmpty() ? nullptr : LPCSTR(fileName),
                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    CString start;
    if (fileName.IsEmpty() && profileFolder != nullptr && !profileFolder->IsEmpty()) {
        start = *profileFolder;
        dlg.m_ofn.lpstrInitialDir = start;
    }
    if (dlg.DoModal() != IDOK) return;
    CString name = dlg.GetPathName();
    if (name.IsEmpty()) return;
    // The extension is appended when missing, e.g. "curves" is saved as "curves.wcl", while
    // "curves.WCL" is kept as typed.
    if (!EndsWithProfileExtension(name)) name += ".wcl";
    if (!SaveProfile(name)) return;
    fileName = name;
    ShowFileName();
    savedCurves = curves;
    modified = FALSE;
}

void CCurveDlg::OnReset() {
    // Each channel in the FirstChannel to LastChannel range is reset, loses its drag base and gets
    // a new table.
    for (int c = FirstChannel(); c <= LastChannel(); ++c) {
        curves.Reset(c);
        dragBase[c] = CColorCurve();
        BuildTable(c);
    }
    selectedPoint = draggedPoint = -1;
    modified = TRUE;
    Redraw();
}

void CCurveDlg::OnRevert() {
    for (int c = FirstChannel(); c <= LastChannel(); ++c) {
        // Copies each curve in the channel range back from the last loaded or saved state.
        curves.curve[c] = savedCurves.curve[c];
        dragBase[c] = CColorCurve();
        BuildTable(c);
    }
    selectedPoint = draggedPoint = -1;
    modified = TRUE;
    Redraw();
}

void CCurveDlg::OnDeletePoint() {
    const int n = PointCount(channel);
    // Beeps instead of deleting on the all-channels choice, on a curve of fewer than three points,
    // or with no valid selection.
    if (channel > 3 || n < 3 || selectedPoint < 0 || selectedPoint >= n) {
        ::MessageBeep(0);
        return;
    }
    CColorCurve& c = curves.curve[channel];
    // The same index is removed from both arrays so input and output stay paired.
    c.input.DeleteAt(std::uint16_t(selectedPoint), 1);
    c.output.DeleteAt(std::uint16_t(selectedPoint), 1);
    // Deleting the last point moves the selection to the new last one, e.g. with 4 points and
    // point 3 selected the selection becomes 2; otherwise it stays at the same index, now the next
    // point.
    if (selectedPoint >= n - 1) selectedPoint = n - 2;
    draggedPoint = -1;
    BuildTable(channel);
    modified = TRUE;
    Redraw();
}

void CCurveDlg::ShowMenu(int popup, int button) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_CURVE_MENUS)) return;
    // popup is a position within the menu resource, not a command id.
    CMenu* items = menu.GetSubMenu(popup);
    if (items == nullptr) return;
    if (popup == IDM_CURVE_COPY_POPUP) {
        // Copy items are laid out in channel order from the cyan item, and the current channel's
        // own item is greyed.
        for (int c = 0; c < 4; ++c)
            items->EnableMenuItem(ID_CURVE_COPY_CYAN + c,
                                  MF_BYCOMMAND | (c == channel ? MF_GRAYED : MF_ENABLED));
    } else {
        // Options are checked by position: 0 keep monotone, 1 show grid, 3 the 255 scale and 4 the
        // 100 scale.
        items->CheckMenuItem(0,
                             MF_BYPOSITION | (Switches().keepMonotone ? MF_CHECKED : MF_UNCHECKED));
        items->CheckMenuItem(1, MF_BYPOSITION | (Switches().showGrid ? MF_CHECKED : MF_UNCHECKED));
        items->CheckMenuItem(3,
                             MF_BYPOSITION | (displayScale == 255.0f ? MF_CHECKED : MF_UNCHECKED));
        items->CheckMenuItem(4,
                             MF_BYPOSITION | (displayScale == 100.0f ? MF_CHECKED : MF_UNCHECKED));
    }
    POINT at{0, 0};
    ::GetCursorPos(&at);
    // A cursor position of exactly 0,0 is taken as unknown, and the menu opens at the button's
    // bottom-left corner instead.
    if (at.x == 0 && at.y == 0) {
        // No pointer position: under the button.
        if (CWnd* w = GetDlgItem(button)) {
            CRect r;
            w->GetWindowRect(&r);
            at = POINT{r.left, r.bottom};
        }
    }
    // The chosen item is sent to this dialog as a command and the message map's ranges route it to
    // OnCopyCurve or OnOption.
    items->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

void CCurveDlg::OnCopyCurve(UINT id) {
    // The target channel is the item's offset from the cyan item, e.g. the third copy item gives
    // channel 2.
    const int target = int(id) - ID_CURVE_COPY_CYAN;
    // Copying needs a single source channel and a different target; anything else is ignored.
    if (channel < 0 || channel > 3 || target < 0 || target > 3 || target == channel) return;
    curves.curve[target] = curves.curve[channel];
    dragBase[target] = CColorCurve();
    BuildTable(target);
    // Editing moves to the copy, and UpdateData(FALSE) checks its radio button.
    channel = target;
    const int n = PointCount(channel);
    if (selectedPoint >= n) selectedPoint = n - 1;
    UpdateData(FALSE);
    modified = TRUE;
    Redraw();
}

void CCurveDlg::OnOption(UINT id) {
    switch (id) {
    case ID_CURVE_KEEP_MONOTONE:
        Switches().keepMonotone = !Switches().keepMonotone;
        break;
    case ID_CURVE_SHOW_GRID:
        Switches().showGrid = !Switches().showGrid;
        break;
    case ID_CURVE_SCALE_255:
        displayScale = 255.0f;
        break;
    case ID_CURVE_SCALE_100:
        displayScale = 100.0f;
        break;
    default:
        // Unknown ids return without a redraw.
        return;
    }
    Redraw();
}

// ---- the graph

void CCurveDlg::GraphToClient(float x, float y, float& px, float& py) const {
    // The usable square excludes the inset on both sides and one more pixel, and is kept at least
    // 1 so ClientToGraph never divides by zero. With a 209-pixel graph w is 200, so x = 0.5 maps
    // to 4 + 100 = 104.
    const float w = float(std::max(1, graphWidth - 2 * GraphInset - 1));
    const float h = float(std::max(1, graphHeight - 2 * GraphInset - 1));
    px = GraphInset + x * w;
    // y is flipped: with a 209-pixel height, y = 0 maps to row 204 and y = 1 to row 4.
    py = float(graphHeight - 1 - GraphInset) - y * h;
}

// Inverts GraphToClient; results fall outside 0 to 1 when the pointer lies outside the square.
void CCurveDlg::ClientToGraph(float px, float py, float& x, float& y) const {
    const float w = float(std::max(1, graphWidth - 2 * GraphInset - 1));
    const float h = float(std::max(1, graphHeight - 2 * GraphInset - 1));
    x = (px - GraphInset) / w;
    y = (float(graphHeight - 1 - GraphInset) - py) / h;
}

// Returns the first point of the current channel whose pixel position is within hitTolerance in
// both directions, a square box; -1 on the all-channels choice or with no hit.
int CCurveDlg::HitPoint(float px, float py) const {
    if (channel < 0 || channel > 3) return -1;
    const CColorCurve& c = curves.curve[channel];
    for (int i = 0; i < Points(c); ++i) {
        float x, y;
        GraphToClient(c.input[std::uint16_t(i)], c.output[std::uint16_t(i)], x, y);
        if (std::fabs(x - px) <= float(hitTolerance) && std::fabs(y - py) <= float(hitTolerance))
            return i;
    }
    return -1;
}

// Tests each segment between consecutive points in pixel space; IsBeside fills t, which
// OnGraphEvent uses as the fraction along the segment. The flat lines drawn beyond the first and
// last points are not tested.
int CCurveDlg::HitSegment(int c, float px, float py, double& t) const {
    if (c < 0 || c > 3) return -1;
    const CColorCurve& curve = curves.curve[c];
    for (int i = 0; i + 1 < Points(curve); ++i) {
        floatPoint a, b;
        GraphToClient(curve.input[std::uint16_t(i)], curve.output[std::uint16_t(i)], a.x, a.y);
        GraphToClient(curve.input[std::uint16_t(i + 1)], curve.output[std::uint16_t(i + 1)], b.x,
                      b.y);
        if (IsBeside(a, b, floatPoint(px, py), float(hitTolerance), t)) return i;
    }
    return -1;
}

int CCurveDlg::HitOtherChannel(float px, float py) const {
    double t = 0;
    // Channels are tested from 3 down to 0, so where curves overlap the higher channel wins.
    for (int c = 3; c >= 0; --c)
        if (c != channel && HitSegment(c, px, py, t) >= 0) return c;
    return -1;
}

void CCurveDlg::OnGraphEvent() {
    // The graph stores the kind, position and flags of its event before sending the command.
    const float px = float(graph.eventPoint.x), py = float(graph.eventPoint.y);
    switch (graph.eventKind) {
    case CMouseEventButton::LeftDown: {
        // A click on a point starts dragging it, and the curve as it stands becomes the drag base.
        if (int hit = HitPoint(px, py); hit >= 0) {
            selectedPoint = draggedPoint = hit;
            dragBase[channel] = curves.curve[channel];
            Redraw();
            return;
        }
        double t = 0;
        // A click on a segment inserts a point on it. For ends (0.2, 0.3) and (0.6, 0.7) with t =
        // 0.25 the new point is (0.3, 0.4), placed at the segment's end index and selected for
        // dragging.
        if (int segment = HitSegment(channel, px, py, t); segment >= 0) {
            CColorCurve& c = curves.curve[channel];
            const std::uint16_t s = std::uint16_t(segment), e = std::uint16_t(segment + 1);
            const float x = c.input[s] + float(t) * (c.input[e] - c.input[s]);
            const float y = c.output[s] + float(t) * (c.output[e] - c.output[s]);
            c.input.InsertAt(e, &x, 1);
            c.output.InsertAt(e, &y, 1);
            selectedPoint = draggedPoint = segment + 1;
            dragBase[channel] = c;
            BuildTable(channel);
            modified = TRUE;
            Redraw();
            return;
        }
        // A click near another channel's curve switches to that channel; on the all-channels
        // choice this is the only action a click can take.
        if (int other = HitOtherChannel(px, py); other >= 0) {
            channel = other;
            selectedPoint = draggedPoint = -1;
            UpdateData(FALSE);
            Redraw();
        }
        return;
    }
    case CMouseEventButton::MouseMove: {
        // Dragging needs the left button still held, a point being dragged and a single channel.
        if ((graph.eventFlags & MK_LBUTTON) && draggedPoint >= 0 && channel < 4) {
            float x, y;
            ClientToGraph(px, py, x, y);
            MovePoint(draggedPoint, x, y);
            BuildTable(channel);
            modified = TRUE;
            Redraw();
            return;
        }
        // No cursor feedback while a button is held without a drag.
        if (graph.eventFlags & (MK_LBUTTON | MK_RBUTTON)) return;
        double t = 0;
        HCURSOR cursor;
        // The cursor shows what a left click would do here: move a point, insert one, switch
        // channel or nothing.
        if (HitPoint(px, py) >= 0)
            cursor = ::LoadCursorA(nullptr, IDC_SIZEALL);
        else if (HitSegment(channel, px, py, t) >= 0)
            cursor =
                ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURVE_CURSOR_SEGMENT));
        else if (HitOtherChannel(px, py) >= 0)
            cursor = ::LoadCursorA(nullptr, IDC_UPARROW);
        else
            cursor = ::LoadCursorA(nullptr, IDC_ARROW);
        if (cursor != nullptr) ::SetCursor(cursor);
        return;
    }
    case CMouseEventButton::LeftUp:
        // Releasing ends the gesture; clearing every base makes the next drag start from the
        // curves as they now are.
        for (CColorCurve& base : dragBase)
            base = CColorCurve();
        draggedPoint = -1;
        return;
    case CMouseEventButton::RightDown: {
        // Right click edits only the selected point, and only when the pointer is on it.
        if (channel > 3 || selectedPoint < 0 || HitPoint(px, py) != selectedPoint) return;
        const CColorCurve& c = curves.curve[channel];
        CCurvePointDlg dlg(this);
        dlg.scale = displayScale;
        // The dialog shows values in display units, e.g. 0.5 at scale 255 is 127.5, and the
        // results are divided back into the unit range.
        dlg.input = c.input[std::uint16_t(selectedPoint)] * displayScale;
        dlg.output = c.output[std::uint16_t(selectedPoint)] * displayScale;
        if (dlg.DoModal() != IDOK) return;
        // With no drag base, MovePoint works from the curve as it is.
        for (CColorCurve& base : dragBase)
            base = CColorCurve();
        MovePoint(selectedPoint, dlg.input / displayScale, dlg.output / displayScale);
        BuildTable(channel);
        modified = TRUE;
        Redraw();
        return;
    }
    default:
        return;
    }
}

// ---- sliders

void CCurveDlg::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar) {
    // Only the contrast and brightness sliders are handled; other scroll messages are ignored.
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    if (id != IDC_CURVE_CONTRAST && id != IDC_CURVE_BRIGHTNESS) return;
    // The end of a slider gesture resets the slider and keeps the change; every other notification
    // applies the current position.
    if (nSBCode == TB_ENDTRACK) {
        EndSlider(id);
        return;
    }
    const int position = int(::SendMessageA(pScrollBar->m_hWnd, TBM_GETPOS, 0, 0));
    ApplySlider(id, position);
}

void CCurveDlg::ApplySlider(int id, int position) {
    // Maps the slider to a factor of opposite sign, e.g. position 40 gives f = -0.4 and -50 gives
    // 0.5.
    const float f = -float(position) * 0.01f;
    for (int c = FirstChannel(); c <= LastChannel(); ++c) {
        // The first step of a gesture stores each curve as its base, and every step restarts from
        // that base so steps do not add up.
        if (Points(dragBase[c]) == 0) dragBase[c] = curves.curve[c];
        CColorCurve& curve = curves.curve[c];
        curve = dragBase[c];
        for (int i = 0; i < Points(curve); ++i) {
            const std::uint16_t k = std::uint16_t(i);
            if (id == IDC_CURVE_CONTRAST)
                curve.input[k] = curve.input[k] + (0.5f - curve.input[k]) * f;
            else
                curve.output[k] = curve.output[k] + f;
        }
        int* selected = c == channel ? &selectedPoint : nullptr;
        int* dragged = c == channel ? &draggedPoint : nullptr;
        // Called with index -1 and no base; selection and drag indices are passed only for the
        // current channel.
        MoveCurvePoint(curve, nullptr, -1, 0, 0, false, displayScale, selected, dragged);
        BuildTable(c);
    }
    modified = TRUE;
    Redraw();
}

void CCurveDlg::EndSlider(int id) {
    // Puts the slider back to 0 and clears the bases, so the next gesture is measured from the
    // adjusted curves.
    if (CWnd* slider = GetDlgItem(id)) ::SendMessageA(slider->m_hWnd, TBM_SETPOS, TRUE, 0);
    for (CColorCurve& base : dragBase)
        base = CColorCurve();
}

// ---- drawing

LRESULT CCurveDlg::OnCtlColorBtn(WPARAM, LPARAM) {
    // Gives every button the stock hollow brush, so the dialog background shows behind them.
    return reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
}

void CCurveDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) {
    CDC* dc = CDC::FromHandle(dis->hDC);
    switch (nIDCtl) {
    case IDC_CURVE_GRAPH:
        DrawGraph(dc, dis->rcItem);
        break;
    case IDC_CURVE_SAMPLE:
        DrawSample(dc, dis->rcItem);
        break;
    case IDC_CURVE_PREVIEW:
        DrawPreview(dc, dis->rcItem);
        break;
    default:
        CDialog::OnDrawItem(nIDCtl, dis);
    }
}

void CCurveDlg::DrawGraph(CDC* dc, const RECT& r) {
    // The size is taken from the painted rectangle so hit-tests match what is on screen.
    graphWidth = int(r.right - r.left);
    graphHeight = int(r.bottom - r.top);
    CBrush window(::GetSysColor(COLOR_WINDOW));
    dc->FillRect(&r, &window);
    // Maps unit-square coordinates to device pixels, rounding and adding the item's origin.
    auto at = [&](float x, float y) {
        float px, py;
        GraphToClient(x, y, px, py);
        return CPoint(int(r.left) + int(std::lround(px)), int(r.top) + int(std::lround(py)));
    };
    if (Switches().showGrid) {
        CPen grid(PS_SOLID, 1, RGB(0x7F, 0x7F, 0x7F));
        CPen* old = dc->SelectObject(&grid);
        // Eleven lines each way at steps of 0.1 make a ten-by-ten grid.
        for (int i = 0; i <= 10; ++i) {
            const float v = float(i) * 0.1f;
            dc->MoveTo(at(v, 0));
            dc->LineTo(at(v, 1));
            dc->MoveTo(at(0, v));
            dc->LineTo(at(1, v));
        }
        dc->SelectObject(old);
    }
    auto polyline = [&](const CColorCurve& c) {
        const int n = Points(c);
        if (n == 0) return;
        // Each curve is drawn from x = 0 at its first output, through its points, to x = 1 at its
        // last output, so it appears flat beyond its end points.
        dc->MoveTo(at(0, c.output[0]));
        for (int i = 0; i < n; ++i)
            dc->LineTo(at(c.input[std::uint16_t(i)], c.output[std::uint16_t(i)]));
        dc->LineTo(at(1, c.output[std::uint16_t(n - 1)]));
    };
    // All four curves are drawn thin first, so the current one, drawn thick afterwards, lies on
    // top.
    for (int c = 0; c < 4; ++c) {
        CPen pen(PS_SOLID, 1, curveColors[c]);
        CPen* old = dc->SelectObject(&pen);
        polyline(curves.curve[c]);
        dc->SelectObject(old);
    }
    if (channel < 0 || channel > 3) return;
    const CColorCurve& current = curves.curve[channel];
    CPen thick(PS_SOLID, 2, curveColors[channel]);
    CPen* old = dc->SelectObject(&thick);
    polyline(current);
    for (int i = 0; i < Points(current); ++i) {
        const CPoint p = at(current.input[std::uint16_t(i)], current.output[std::uint16_t(i)]);
        // Each point is marked with a five-by-five square centred on it.
        dc->Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    }
    dc->SelectObject(old);
    if (selectedPoint < 0 || selectedPoint >= Points(current)) return;
    const float sx = current.input[std::uint16_t(selectedPoint)];
    const float sy = current.output[std::uint16_t(selectedPoint)];
    const CPoint p = at(sx, sy);
    if (HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_CURVE_POINT)))
        dc->DrawIcon(p.x - 16, p.y - 16, icon);
    CFont* oldFont = font != nullptr ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    CString x, y;
    // Coordinates are shown in display units, e.g. 0.5 at scale 255 is rounded to 128.
    x.Format("X=%-3d", int(std::lround(sx * displayScale)));
    y.Format("Y=%-3d", int(std::lround(sy * displayScale)));
    const int left = int(r.left) + GraphInset + 4, top = int(r.top) + GraphInset + 2;
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc->m_hDC, &metrics);
    const int line = std::max(1, int(metrics.tmHeight));
    // The text is drawn in white one pixel down and right, then in black over it, giving a light
    // shadow.
    for (const auto& [colour, shift] : {std::pair<COLORREF, int>{RGB(255, 255, 255), 1}, {0, 0}}) {
        dc->SetTextColor(colour);
        dc->TextOut(left + shift, top + shift, x, x.GetLength());
        dc->TextOut(left + shift, top + line + shift, y, y.GetLength());
    }
    if (oldFont != nullptr) dc->SelectObject(oldFont);
}

void CCurveDlg::DrawSample(CDC* dc, const RECT& r) {
    // With no single channel there is nothing to sample, so the area is filled with the menu
    // colour.
    if (channel < 0 || channel > 3) {
        CBrush menu(::GetSysColor(COLOR_MENU));
        dc->FillRect(&r, &menu);
        return;
    }
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    if (w <= 0 || h <= 0) return;
    // The bottom band takes the remainder, e.g. a height of 100 gives bands of 33, 33 and 34 rows.
    const int band = h / 3;
    const CColorCurve& c = curves.curve[channel];
    for (int x = 0; x < w; ++x) {
        // Column x samples t = x / w: the top band shows the ramp through the curve, the middle
        // the plain ramp and the bottom the ramp through the inverse, each clamped to 0 to 1.
        const double t = double(x) / w;
        const double through = std::clamp(c.Evaluate(float(t)), 0.0, 1.0);
        const double inverse = std::clamp(c.EvaluateInverse(float(t)), 0.0, 1.0);
        const int left = int(r.left) + x, top = int(r.top);
        dc->FillSolidRect(left, top, 1, band, InkRampColor(channel, through));
        dc->FillSolidRect(left, top + band, 1, band, InkRampColor(channel, t));
        dc->FillSolidRect(left, top + 2 * band, 1, h - 2 * band, InkRampColor(channel, inverse));
    }
    // The last row of the top and middle bands is black.
    dc->FillSolidRect(int(r.left), int(r.top) + band - 1, w, 1, 0);
    dc->FillSolidRect(int(r.left), int(r.top) + 2 * band - 1, w, 1, 0);
}

void CCurveDlg::DrawPreview(CDC* dc, const RECT& r) {
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    // The preview is composed off screen at the control's size on a white background.
    CDibDC picture(w, h);
    if (!picture.IsValid()) return;
    picture.m_DIB.Fill(255, 255, 255, w, h, 0, 0);
    if (preview != nullptr && preview->GetWidth() > 0 && preview->GetHeight() > 0) {
        floatTMatrix m;
        // The transform fits the preview's full bounds into the control; transforming both corners
        // and taking min and max gives a normalised target rectangle even if an axis is flipped.
        TransferBBox(floatBBox(0, 0, float(preview->GetWidth()), float(preview->GetHeight())),
                     floatBBox(0, 0, float(w), float(h)), m, 0, 1, 0, 0, 0);
        float x0 = 0, y0 = 0, x1 = float(preview->GetWidth()), y1 = float(preview->GetHeight());
        m.Transform(x0, y0);
        m.Transform(x1, y1);
        const RECT source{0, 0, preview->GetWidth(), preview->GetHeight()};
        const RECT target{int(std::lround(std::min(x0, x1))), int(std::lround(std::min(y0, y1))),
                          int(std::lround(std::max(x0, x1))), int(std::lround(std::max(y0, y1)))};
        preview->Paint(&picture, source, target, 0);
        ::GdiFlush();
    }
    // The four correction tables are applied to the whole composed image before it is copied to
    // the screen.
    picture.m_DIB.CMYKCorrection(tables[0], tables[1], tables[2], tables[3]);
    dc->BitBlt(int(r.left), int(r.top), w, h, &picture, 0, 0, SRCCOPY);
}

// ---- the test chart

void CCurveDlg::PrintChart() {
    CPrintDialog dialog(FALSE,
                        PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE |
                            PD_RETURNDC,
                        this);
    if (dialog.DoModal() != IDOK) return;
    HDC printer = dialog.GetPrinterDC();
    // The dialog's printer context is used when it returned one; otherwise one is created from its
    // settings.
    if (printer == nullptr) printer = dialog.CreatePrinterDC();
    CDC dc;
    if (printer == nullptr || !dc.Attach(printer)) return;
    // The sample's width on screen, in millimetres, in printer pixels.
    int samplePixels = 0;
    if (CWnd* sample = GetDlgItem(IDC_CURVE_SAMPLE)) {
        CRect r;
        sample->GetClientRect(&r);
        samplePixels = r.Width();
    }
    HDC screen = ::GetDC(nullptr);
    const PixelsPerMm onScreen = DevicePixelsPerMm(screen);
    ::ReleaseDC(nullptr, screen);
    // Each failing path below deletes the printer context before returning.
    const PixelsPerMm onPrinter = DevicePixelsPerMm(&dc);
    if (samplePixels <= 0 || !onScreen.Known() || !onPrinter.Known()) {
        dc.DeleteDC();
        return;
    }
    // Converts the sample's on-screen width to millimetres and then to printer pixels. A 400-pixel
    // sample at 4 pixels per mm gives 97.66 mm, which at 20 printer pixels per mm is 1953 pixels
    // wide and 244 high.
    const double millimetres = double(samplePixels) / onScreen.x * 0.9765625;
    const int width = int(millimetres * onPrinter.x + 0.5);
    const int height = width / 8;
    const CString title = LoadText(IDS_CURVE_CHART_DOCUMENT, "signdesk");
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title;
    if (width <= 0 || height <= 0 || dc.StartDoc(&info) <= 0) {
        dc.DeleteDC();
        return;
    }
    dc.StartPage();
    CBrush black(RGB(0, 0, 0));
    int top = 0;
    // Each strip sits a quarter of the width below the previous one, e.g. at 488, 976, 1464 and
    // 1952 for a width of 1953, leaving gaps between the 244-pixel strips; each is framed in
    // black.
    for (int c = 0; c < 4; ++c) {
        top += width / 4;
        for (int x = 0; x < width; ++x)
            dc.FillSolidRect(x, top, 1, height, InkRampColor(c, double(x) / width));
        const RECT frame{0, top, width, top + height};
        dc.FrameRect(&frame, &black);
    }
    dc.EndPage();
    dc.EndDoc();
    dc.DeleteDC();
}
