/*
 * Edits the colour list of a CPaletteBar through a modeless dialog: inserts a run of colours
 * blended from a start swatch to an end swatch, deletes a run, or appends one at the end. The
 * dialog holds no copy of the list; it reads and writes bar.colors and bar.selectedIndex directly,
 * and keeps only the run length and the two swatch colours. Typed index and count values reach the
 * bar through OnCommand, and Refresh pushes the bar's state back into the fields. The start and
 * end swatches are owner-drawn and take colours that the main frame's drag routing drops on them.
 * The window's placement is saved when it is destroyed and applied again on Create.
 */
#include "app/CPaletteEditorDialog.h"

#include <cmath>

#include <mfc/CDC.h>
#include <mfc/CDataExchange.h>
#include <mfc/CGdiObject.h>
#include <mfc/CWinApp.h>
#include <sheet/COleSheetFrame.h>
#include <support/PrivateMessages.h>
#include <support/ProfileSettings.h>
#include <win32/controls.h>

#include "app/AppIds.h"
#include "app/CPaletteBar.h"
#include <win32/dialog.h>

namespace {
constexpr const char* PlacementName = "PaletteEditor";
} // namespace

// Fills n entries stepping from `from` towards `to`, rounding half up; `from` itself is not
// written and the last entry equals `to`. Example: black to (255,0,0) with n=3 gives a step of 85,
// so reds 85, 170, 255.
void InterpolateColors(COLORREF from, COLORREF to, COLORREF* out, int n) {
    if (n < 1 || out == nullptr) return;
    const double dr = (double(GetRValue(to)) - GetRValue(from)) / n;
    const double dg = (double(GetGValue(to)) - GetGValue(from)) / n;
    const double db = (double(GetBValue(to)) - GetBValue(from)) / n;
    for (int i = 1; i <= n; ++i)
        out[i - 1] = RGB(BYTE(std::floor(GetRValue(from) + i * dr + 0.5)),
                         BYTE(std::floor(GetGValue(from) + i * dg + 0.5)),
                         BYTE(std::floor(GetBValue(from) + i * db + 0.5)));
}

BEGIN_MESSAGE_MAP(CPaletteEditorDialog, CDialog)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_DRAWITEM()
ON_MESSAGE(WM_CTRLDRAGOVER, OnCtrlDragOver)
ON_MESSAGE(WM_CTRLDROP, OnCtrlDrop)
END_MESSAGE_MAP()

CPaletteEditorDialog::CPaletteEditorDialog(CPaletteBar& bar)
    : CDialog(IDD_PALETTE_EDITOR, nullptr), bar(bar) {}

CPaletteEditorDialog::~CPaletteEditorDialog() {
    if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CPaletteEditorDialog::Create(CWnd* pParentWnd) {
    if (!CDialog::Create(IDD_PALETTE_EDITOR, pParentWnd)) return FALSE;
    // The application's loop gives it its dialog keys.
    if (CWinApp* app = AfxGetApp()) app->AddModelessDialog(m_hWnd);
    RestoreWindowPlacement(PlacementName, this);
    // The stored placement is applied only when reading it succeeded.
    if (placementValid) ::SetWindowPlacement(m_hWnd, &placement);
    // The frame routes drags over the editor's swatches here.
    if (auto* frame = dynamic_cast<COleSheetFrame*>(AfxGetMainWnd())) frame->AddDropTarget(this);
    ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

BOOL CPaletteEditorDialog::OnInitDialog() {
    ::SendDlgItemMessageA(m_hWnd, IDC_PE_INDEX_SPIN, UDM_SETBUDDY,
                          reinterpret_cast<WPARAM>(GetDlgItem(IDC_PE_INDEX)->m_hWnd), 0);
    ::SendDlgItemMessageA(m_hWnd, IDC_PE_COUNT_SPIN, UDM_SETBUDDY,
                          reinterpret_cast<WPARAM>(GetDlgItem(IDC_PE_COUNT)->m_hWnd), 0);
    ::SendDlgItemMessageA(m_hWnd, IDC_PE_COUNT_SPIN, UDM_SETRANGE32, 0, 256);
    // The spin buddies are set before the base call, which runs DoDataExchange and sets the index
    // range.
    CDialog::OnInitDialog();
    EnableButtons();
    return TRUE;
}

void CPaletteEditorDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PE_COUNT, count);
    // No colour selected (-1): the field stays empty rather than showing -1.
    if (!pDX->m_bSaveAndValidate && bar.selectedIndex < 0)
        ::SetDlgItemTextA(m_hWnd, IDC_PE_INDEX, "");
    else if (!pDX->m_bSaveAndValidate || GetDlgItem(IDC_PE_INDEX)->GetWindowTextLength() > 0)
        DDX_Text(pDX, IDC_PE_INDEX, bar.selectedIndex);
    ::SendDlgItemMessageA(m_hWnd, IDC_PE_INDEX_SPIN, UDM_SETRANGE32, 0, LPARAM(bar.colors.size()));
}

void CPaletteEditorDialog::EnableButtons() {
    const int n = int(bar.colors.size()), index = bar.selectedIndex;
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    // Insert needs an existing position, while Append only needs a positive count.
    enable(IDC_PE_INSERT, count != 0 && index >= 0 && index < n);
    // The whole run must lie inside the list. Example: index 2 and count 3 are allowed with 5
    // colours but not with 4.
    enable(IDC_PE_DELETE, count > 0 && index >= 0 && index + count <= n);
    enable(IDC_PE_APPEND, count > 0);
}

void CPaletteEditorDialog::Refresh() {
    if (m_hWnd == nullptr) return;
    // This keeps the EN_CHANGE messages raised by UpdateData from being written back through
    // OnCommand.
    filling = true;
    UpdateData(FALSE);
    filling = false;
    EnableButtons();
}

void CPaletteEditorDialog::Insert() {
    const int index = bar.selectedIndex;
    // An index equal to the size is allowed here, because Append inserts at the end.
    if (count < 1 || index < 0 || index > int(bar.colors.size())) return;
    // The scroll position is saved because the calls below can move it; it is put back before the
    // grid is laid out.
    const int first = bar.firstVisible;
    const size_t before = bar.colors.size();
    bar.InsertColors(index, count);
    if (bar.colors.size() == before) return; // the list is locked
    std::vector<COLORREF> list = bar.colors;
    // The first new entry is the start colour, and the remaining count-1 entries run up to the end
    // colour. Example: count 3 gives start, midpoint, end. Count 1 gives the start colour alone.
    list[size_t(index)] = startColor;
    InterpolateColors(startColor, endColor, list.data() + index + 1, count - 1);
    bar.SetColors(std::move(list));
    bar.firstVisible = first;
    bar.LayoutGrid();
    Refresh();
}

void CPaletteEditorDialog::Delete() {
    const int first = bar.firstVisible;
    bar.RemoveColors(bar.selectedIndex, count);
    bar.firstVisible = first;
    bar.LayoutGrid();
    Refresh();
}

BOOL CPaletteEditorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(DWORD(wParam)), code = HIWORD(DWORD(wParam));
    if ((id == IDC_PE_INDEX || id == IDC_PE_COUNT) && code == EN_CHANGE) {
        if (!filling) {
            // Half-typed numbers are left for the next change.
            BOOL ok = FALSE;
            // The value is read unsigned. When the text is not a number, ok stays FALSE and the
            // stored value is unchanged.
            const int value = int(::GetDlgItemInt(m_hWnd, int(id), &ok, FALSE));
            if (ok) (id == IDC_PE_INDEX ? bar.selectedIndex : count) = value;
            // The grid is repainted so the new selection shows.
            if (id == IDC_PE_INDEX && bar.grid.m_hWnd != nullptr) bar.grid.Invalidate(FALSE);
            EnableButtons();
        }
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_PE_INSERT:
            Insert();
            return TRUE;
        case IDC_PE_DELETE:
            Delete();
            return TRUE;
        case IDC_PE_APPEND:
            // Append sets the selection to the end of the list and then inserts there.
            bar.selectedIndex = int(bar.colors.size());
            Insert();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPaletteEditorDialog::OnCancel() {
    // Being modeless, the dialog is destroyed rather than ended.
    DestroyWindow();
}

void CPaletteEditorDialog::OnClose() {
    DestroyWindow();
}

void CPaletteEditorDialog::OnDestroy() {
    if (CWinApp* app = AfxGetApp()) app->RemoveModelessDialog(m_hWnd);
    if (auto* frame = dynamic_cast<COleSheetFrame*>(AfxGetMainWnd())) frame->RemoveDropTarget(this);
    placement = WINDOWPLACEMENT{};
    placement.length = sizeof placement;
    // The placement is read before the window goes away, and the flags are cleared before it is
    // saved.
    placementValid = ::GetWindowPlacement(m_hWnd, &placement) != FALSE;
    placement.flags = 0;
    SaveWindowPlacement(PlacementName, this);
    CDialog::OnDestroy();
}

void CPaletteEditorDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    // Only the start and end swatch buttons are owner-drawn here.
    if (item == nullptr || (nIDCtl != IDC_PE_START && nIDCtl != IDC_PE_END)) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    dc->FillSolidRect(&item->rcItem, nIDCtl == IDC_PE_START ? startColor : endColor);
}

// Compares screen coordinates and returns the swatch's control id, or 0 when the cursor is over
// neither.
int CPaletteEditorDialog::SwatchUnderCursor() const {
    POINT cursor;
    ::GetCursorPos(&cursor);
    for (int id : {IDC_PE_START, IDC_PE_END}) {
        CRect r;
        if (CWnd* w = GetDlgItem(id)) {
            w->GetWindowRect(&r);
            if (r.PtInRect(cursor)) return id;
        }
    }
    return 0;
}

LRESULT CPaletteEditorDialog::OnCtrlDragOver(WPARAM, LPARAM) {
    if (SwatchUnderCursor() != 0)
        ::SetCursor(::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PAL_DROP)));
    else
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return 0;
}

// Returns 1 when a swatch took the dragged colour, and 0 otherwise.
LRESULT CPaletteEditorDialog::OnCtrlDrop(WPARAM, LPARAM) {
    const int id = SwatchUnderCursor();
    if (id == 0) return 0;
    (id == IDC_PE_START ? startColor : endColor) = bar.draggedColor;
    if (CWnd* w = GetDlgItem(id)) w->Invalidate(FALSE);
    return 1;
}
