/*
 * Keeps a scrollable grid of colour swatches in a dialog bar and turns clicks, drags and menu
 * commands into changes of the shared default fill, outline and width in Settings(). Create
 * subclasses the child controls, lays them out and loads the default palette. OnSize and
 * LayoutGrid turn the bar's size and the row count into cellSize, columns and pageSize, which
 * DrawGrid, IndexAt, IsCellAt and the cell tips all read alongside firstVisible. Most changes to
 * the list go through SetColors, which PaletteLock can block. Picks post ID_COLORS_CHANGED to the
 * parent, and drops the bar cannot take are handed to the parent. The colour and palette editor
 * windows are owned here and destroyed in OnDestroy.
 */
#include "app/CPaletteBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <doc/CColourEditor.h>
#include <mfc/CDC.h>
#include <mfc/CFileDialog.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CString.h>
#include <mfc/CWinApp.h>
#include <settings/ProgramFolders.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/MeasureFields.h>
#include <support/PrivateMessages.h>
#include <win32/clipboard.h>
#include <win32/controls.h>
#include <win32/userdraw.h>

#include "app/AppIds.h"
#include "app/AppSettings.h"
#include "app/CPaletteEditorDialog.h"
#include "app/CPaletteNameDialog.h"
#include "app/PaletteFiles.h"

IMPLEMENT_DYNAMIC(CPaletteBar, CDialogBar)

BEGIN_MESSAGE_MAP(CPaletteBar, CDialogBar)
ON_WM_SIZE()
ON_WM_DRAWITEM()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_COMMAND(IDC_PAL_GRID, OnGridClick)
ON_COMMAND(IDC_PAL_NOCOLOR, OnNoColor)
ON_COMMAND_RANGE(IDC_PAL_BACK, IDC_PAL_FORWARD, OnScroll)
ON_COMMAND_RANGE(IDC_PAL_BACK_PAGE, IDC_PAL_FORWARD_PAGE, OnScroll)
ON_COMMAND(IDC_PAL_WIDTH, OnWidthEntered)
ON_NOTIFY(UDN_DELTAPOS, IDC_PAL_ROWS, OnRowsSpin)
ON_MESSAGE(WM_CTRLDRAGOVER, OnCtrlDragOver)
ON_MESSAGE(WM_CTRLDROP, OnCtrlDrop)
ON_COMMAND_RANGE(ID_COLOR_RGB, ID_COLOR_RGB, OnColorMode)
ON_COMMAND_RANGE(ID_COLOR_CMYK, ID_COLOR_CMYK, OnColorMode)
ON_COMMAND_RANGE(ID_COLOR_HLS, ID_COLOR_HLS, OnColorMode)
ON_COMMAND(ID_SHOW_COLOUR_EDITOR, OnShowColourEditor)
ON_COMMAND(ID_OPEN_PALETTE, OnOpenPalette)
ON_COMMAND(ID_SAVE_PALETTE, OnSavePalette)
ON_COMMAND(ID_IMPORT_CMYK, OnImportCmyk)
ON_COMMAND(ID_LOAD_DEFAULT_PALETTE, LoadDefaultPalette)
ON_COMMAND(ID_PRINT_PALETTE, PrintPalette)
ON_COMMAND(ID_PASTE_PALETTE, OnPastePalette)
ON_COMMAND(ID_CLEAR_COLORS, OnClearColors)
ON_COMMAND(IDC_PAL_OPTIONS, OnOptionsMenu)
ON_COMMAND(ID_NAME_COLOR, OnNameColor)
ON_COMMAND(ID_PALETTE_EDITOR, OnShowPaletteEditor)
END_MESSAGE_MAP()

CPaletteBar::CPaletteBar() = default;
CPaletteBar::~CPaletteBar() = default;

BOOL CPaletteBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    // WS_VISIBLE is forced on whatever style the caller passes.
    if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle | WS_VISIBLE, nID)) return FALSE;
    // If any child cannot be subclassed, the half-built bar is destroyed and creation fails.
    if (!grid.SubclassDlgItem(IDC_PAL_GRID, this) ||
        !noColor.SubclassDlgItem(IDC_PAL_NOCOLOR, this) ||
        !widthField.SubclassDlgItem(IDC_PAL_WIDTH, this) ||
        !backOne.SubclassDlgItem(IDC_PAL_BACK, this) ||
        !backPage.SubclassDlgItem(IDC_PAL_BACK_PAGE, this) ||
        !forwardOne.SubclassDlgItem(IDC_PAL_FORWARD, this) ||
        !forwardPage.SubclassDlgItem(IDC_PAL_FORWARD_PAGE, this)) {
        DestroyWindow();
        return FALSE;
    }
    // The buttons' pictures, in the button colours of the system.
    static const struct {
        int item;
        UINT bitmap;
    } pictures[kButtonPictures] = {
        {IDC_PAL_NOCOLOR, IDB_PAL_NOCOLOR},           {IDC_PAL_BACK, IDB_PAL_BACK},
        {IDC_PAL_BACK_PAGE, IDB_PAL_BACK_PAGE},       {IDC_PAL_FORWARD, IDB_PAL_FORWARD},
        {IDC_PAL_FORWARD_PAGE, IDB_PAL_FORWARD_PAGE}, {IDC_PAL_OPTIONS, IDB_PAL_OPTIONS}};
    for (int i = 0; i < kButtonPictures; ++i) {
        // A null colour map with no entries makes CreateMappedBitmap replace the bitmap's standard
        // black, greys and white with the current system colours. The handles are kept so
        // OnDestroy can delete them.
        buttonPictures[i] =
            ::CreateMappedBitmap(AfxGetResourceHandle(), pictures[i].bitmap, 0, nullptr, 0);
        if (CWnd* button = GetDlgItem(pictures[i].item))
            button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP,
                                reinterpret_cast<LPARAM>(buttonPictures[i]));
    }
    SetWindowMeasure(&widthField, Settings().DefaultWidth);
    CRect client;
    GetClientRect(&client);
    // OnSize returns early while the subclassed controls lack handles, so sizes sent during
    // creation were ignored. This call does the first real layout.
    OnSize(0, client.Width(), client.Height());
    LoadDefaultPalette();
    return TRUE;
}

BOOL CPaletteBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A null pHandlerInfo means the command is being executed rather than probed for a handler, so
    // these ids are acted on only once per command.
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && m_hWnd != nullptr) {
        if (nID == ID_UNIT_CHANGED) {
            // Shown again in the new unit; the command goes on to the others.
            SetWindowMeasure(&widthField, Settings().DefaultWidth);
            // Returning FALSE lets the frame route ID_UNIT_CHANGED on to its other command
            // targets.
            return FALSE;
        }
        if (nID == ID_COLOUR_EDITOR_TAKE) {
            ApplyEditorColour();
            return TRUE;
        }
    }
    return CDialogBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPaletteBar::OnDestroy() {
    // Owned editor windows are destroyed before the bar, while their parent still exists.
    if (colourEditor && colourEditor->m_hWnd != nullptr) colourEditor->DestroyWindow();
    if (paletteEditor && paletteEditor->m_hWnd != nullptr) paletteEditor->DestroyWindow();
    if (tipWnd != nullptr && ::IsWindow(tipWnd)) ::DestroyWindow(tipWnd);
    tipWnd = nullptr;
    // Zeroing tipCells stops SyncCellTips from deleting tools from a tooltip window created later.
    tipCells = 0;
    KillTimer(kTipTimer);
    KillTimer(kRepeatTimer);
    CDialogBar::OnDestroy();
    // Handles are nulled after deletion so a repeated destroy does not delete them twice.
    for (HBITMAP& picture : buttonPictures) {
        if (picture != nullptr) ::DeleteObject(picture);
        picture = nullptr;
    }
}

// ---- the list ----

void CPaletteBar::SetColors(std::vector<COLORREF> list) {
    // While PaletteLock is set, every list change that goes through here is dropped, including
    // inserts, removals and drops. Any accepted list scrolls the grid back to its first cell.
    if (PaletteLock) return;
    colors = std::move(list);
    firstVisible = 0;
    RedrawGrid();
}

void CPaletteBar::InsertColors(int index, int n) {
    // index may equal the size, which appends.
    if (index < 0 || index > int(colors.size()) || n < 0) return;
    std::vector<COLORREF> list = colors;
    // The new entries are black (COLORREF 0); for example, InsertColors(2, 3) on five colours
    // gives eight, with indices 2 to 4 black.
    list.insert(list.begin() + index, size_t(n), COLORREF(0));
    SetColors(std::move(list));
}

void CPaletteBar::RemoveColors(int index, int n) {
    // The whole range must lie inside the list; for example, RemoveColors(3, 2) on five colours
    // removes indices 3 and 4, but RemoveColors(4, 2) does nothing.
    if (index < 0 || n < 0 || index + n > int(colors.size())) return;
    std::vector<COLORREF> list = colors;
    list.erase(list.begin() + index, list.begin() + index + n);
    SetColors(std::move(list));
}

// Unlike SetColors, this ignores PaletteLock and also tells an open palette editor to refresh.
void CPaletteBar::OnClearColors() {
    if (colors.empty()) return;
    colors.clear();
    firstVisible = 0;
    RedrawGrid();
    RefreshPaletteEditor();
}

void CPaletteBar::RefreshPaletteEditor() {
    if (paletteEditor && paletteEditor->m_hWnd != nullptr) paletteEditor->Refresh();
}

// ---- layout ----

void CPaletteBar::OnSize(UINT, int cx, int cy) {
    // A zero size, for example while minimised, or controls without handles leave the layout as it
    // was.
    if (cx == 0 || cy == 0 || grid.m_hWnd == nullptr || backOne.m_hWnd == nullptr ||
        backPage.m_hWnd == nullptr || forwardOne.m_hWnd == nullptr || forwardPage.m_hWnd == nullptr)
        return;
    auto rectOf = [this](CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    CRect fwd = rectOf(forwardOne), fwdPage = rectOf(forwardPage);
    CRect back = rectOf(backOne), backPg = rectOf(backPage);
    const int bw = fwd.Width(), bh = fwd.Height(), ph = fwdPage.Height();
    // The forward button sits 2 pixels in from the right edge at the top margin, and the page
    // button is stacked below it. With cx 300 and bw 16, fwd spans x 282 to 298.
    fwd = CRect(cx - 2 - bw, kMargin, cx - 2, kMargin + bh);
    fwdPage = CRect(fwd.left, fwd.bottom, fwd.right, fwd.bottom + ph);
    // The back buttons keep their own left edge and width but take the forward buttons' top and
    // bottom, so both pairs line up.
    back = CRect(back.left, fwd.top, back.left + back.Width(), fwd.bottom);
    backPg = CRect(back.left, fwdPage.top, back.left + backPg.Width(), fwdPage.bottom);
    // The grid fills the space between the two button columns, with a 2-pixel gap on each side.
    const CRect area(back.right + 2, kMargin, fwd.left - 2, cy - kMargin);
    // If the gap cannot hold one cell plus a pixel, the buttons and grid are hidden in place
    // rather than moved.
    const bool room = area.Width() > cellSize + 1;
    const int show = room ? SW_SHOWNOACTIVATE : SW_HIDE;
    for (auto [wnd, r] : {std::pair{&forwardOne, fwd}, std::pair{&forwardPage, fwdPage},
                          std::pair{&backOne, back}, std::pair{&backPage, backPg},
                          std::pair{static_cast<CMouseEventButton*>(nullptr), area}}) {
        // The null entry in the list means the grid, whose type differs from the buttons'.
        CWnd* w = wnd != nullptr ? static_cast<CWnd*>(wnd) : &grid;
        if (room) w->MoveWindow(&r, FALSE);
        w->ShowWindow(show);
    }
    LayoutGrid(area);
    Invalidate();
    // The cells stand elsewhere at the new size: the bar's own repaint leaves its children alone.
    RedrawGrid();
}

void CPaletteBar::LayoutGrid() {
    CRect r;
    if (grid.m_hWnd != nullptr) grid.GetClientRect(&r);
    LayoutGrid(r);
}

void CPaletteBar::LayoutGrid(const CRect& r) {
    // The cell size comes from the height. For example, a 36-pixel-high area with 3 rows gives
    // 12-pixel cells; a 130-pixel width then gives 10 columns and a pageSize of 30.
    if (rows > 0) cellSize = r.Height() / rows;
    if (cellSize > 0) columns = r.Width() / cellSize;
    pageSize = columns * rows;
    // Pulls firstVisible back when the new page would run past the list's end. With 50 colours,
    // pageSize 30 and firstVisible 25, it becomes 20.
    firstVisible = std::min(firstVisible, std::max(int(colors.size()) - pageSize, 0));
    SyncCellTips();
}

void CPaletteBar::SyncCellTips() {
    // Cell tips exist only while the bar has the CBRS_TOOLTIPS style.
    if (grid.m_hWnd == nullptr || !(m_dwStyle & CBRS_TOOLTIPS)) return;
    if (tipWnd == nullptr) {
        // The tooltip window is created on first use and then kept for the bar's life.
        tipWnd = ::CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   m_hWnd, nullptr, nullptr, nullptr);
        if (tipWnd == nullptr) return;
        ::SendMessageA(tipWnd, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    }
    // Tools are removed by the ids registered last time, because the cell count may have changed.
    for (int i = 0; i < tipCells; ++i) {
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.hwnd = grid.m_hWnd;
        info.uId = UINT_PTR(i);
        ::SendMessageA(tipWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    // Each row holds columns + 1 slots, the last one partly clipped, matching the stride DrawGrid
    // and IndexAt use.
    tipCells = cellSize > 0 ? rows * (columns + 1) : 0;
    for (int i = 0; i < tipCells; ++i) {
        const int r = i / (columns + 1), c = i % (columns + 1);
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = grid.m_hWnd;
        info.uId = UINT_PTR(i);
        // Tool rectangles are in grid client coordinates and tied to slot positions, not colours.
        // TTF_SUBCLASS lets the tooltip watch the grid's mouse messages itself.
        info.rect = RECT{c * cellSize, r * cellSize, (c + 1) * cellSize, (r + 1) * cellSize};
        info.lpszText = LPSTR_TEXTCALLBACKA;
        ::SendMessageA(tipWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

CString CPaletteBar::CellTipText(int slot) const {
    // slot is a visible position, so adding firstVisible makes the tip follow scrolling without
    // registering the tools again. Slots past the list give an empty tip.
    const int index = firstVisible + slot;
    if (slot < 0 || index >= int(colors.size())) return CString();
    return GetColorName(colors[size_t(index)], Settings().ColorDisplayMode);
}

BOOL CPaletteGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    auto* bar = dynamic_cast<CPaletteBar*>(GetParent());
    if (hdr != nullptr && bar != nullptr && hdr->hwndFrom == bar->GetToolTipWindow() &&
        hdr->code == TTN_GETDISPINFOA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // The name is copied into the notification's fixed buffer, truncated to its size if
        // longer.
        std::snprintf(info->szText, sizeof info->szText, "%s",
                      LPCSTR(bar->CellTipText(int(hdr->idFrom))));
        info->lpszText = info->szText;
        if (pResult != nullptr) *pResult = 0;
        return TRUE;
    }
    return CDragButton::OnNotify(wParam, lParam, pResult);
}

int CPaletteBar::IndexAt(int x, int y) const {
    if (cellSize <= 0) return 0;
    // Rows are columns + 1 apart. With columns 10, cellSize 12 and firstVisible 5, point (30, 20)
    // gives 11 * 1 + 5 + 2 = 18.
    const int index = (columns + 1) * (y / cellSize) + firstVisible + x / cellSize;
    // The clamp lets a point past the last colour yield size(), the append position that drops
    // insert at.
    return std::clamp(index, 0, int(colors.size()));
}

bool CPaletteBar::IsCellAt(int x, int y) const {
    // Unlike IndexAt, points outside the rows or past the clipped last column are rejected, not
    // clamped.
    if (cellSize <= 0 || x < 0 || y < 0 || y / cellSize >= rows || x / cellSize > columns)
        return false;
    const int index = (columns + 1) * (y / cellSize) + firstVisible + x / cellSize;
    return index < int(colors.size());
}

COLORREF CPaletteBar::ColorAt(int x, int y) const {
    const int index = IndexAt(x, y);
    // COLORREF(-1) here is the same value the settings use for no colour.
    return index < int(colors.size()) ? colors[size_t(index)] : COLORREF(-1);
}

// ---- drawing ----

void CPaletteBar::RedrawGrid() {
    // FALSE skips erasing the background, since DrawGrid paints the whole area itself.
    if (grid.m_hWnd != nullptr) grid.Invalidate(FALSE);
}

void CPaletteBar::RedrawSwatch() {
    if (CWnd* swatch = m_hWnd != nullptr ? GetDlgItem(IDC_PAL_SWATCH) : nullptr)
        swatch->Invalidate(FALSE);
}

void CPaletteBar::DrawGrid(CDC* dc, const CRect& area) {
    CBrush face(::GetSysColor(COLOR_BTNFACE));
    CBrush* oldBrush = dc->SelectObject(&face);
    // The button-face fill uses the current pen, so it also outlines the area.
    dc->Rectangle(&area);
    dc->SelectObject(oldBrush);
    const int count = int(colors.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int index = firstVisible + r * (columns + 1) + c;
            // Indices only grow, so once the list runs out, every later cell in this row and all
            // following rows break at once.
            if (index >= count) break;
            const int left = area.left + c * cellSize, top = area.top + r * cellSize;
            const int right = left + cellSize, bottom = top + cellSize;
            dc->FillSolidRect(left, top, cellSize, cellSize, colors[size_t(index)]);
            // Each cell gets a line along its right and bottom edges, one pixel inside, which
            // separates it from its neighbours.
            dc->MoveTo(right - 1, top - 1);
            dc->LineTo(right - 1, bottom - 1);
            dc->LineTo(left - 1, bottom - 1);
            if (index == selectedIndex) {
                RECT cell{left, top, right - 1, bottom - 1};
                ::DrawEdge(dc->m_hDC, &cell, EDGE_ETCHED, BF_RECT);
            }
        }
    }
}

void CPaletteBar::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect area(item->rcItem);
    // RestoreDC puts back the clip region and the selected pen and brush that were changed during
    // drawing.
    const int saved = dc->SaveDC();
    if (nIDCtl == IDC_PAL_GRID) {
        dc->IntersectClipRect(&area);
        DrawGrid(dc, area);
        RECT edge = area;
        ::DrawEdge(dc->m_hDC, &edge, EDGE_SUNKEN, BF_RECT);
    } else if (nIDCtl == IDC_PAL_SWATCH) {
        const AppSettings& s = Settings();
        // The swatch previews the defaults. A no-colour outline uses a null pen and a no-colour
        // fill shows button face; otherwise the outline is 5 pixels wide.
        CPen pen(s.DefaultOutlineColor == COLORREF(-1) ? PS_NULL : PS_SOLID, 5,
                 s.DefaultOutlineColor == COLORREF(-1) ? 0 : s.DefaultOutlineColor);
        CBrush brush(s.DefaultFillColor == COLORREF(-1) ? ::GetSysColor(COLOR_BTNFACE)
                                                        : s.DefaultFillColor);
        dc->SelectObject(&pen);
        dc->SelectObject(&brush);
        dc->Rectangle(&area);
    }
    dc->RestoreDC(saved);
}

// ---- picking ----

void CPaletteBar::PostToFrame(UINT command) {
    // The command is posted, so the frame handles it after this handler has returned.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, command, 0);
}

void CPaletteBar::OnGridClick() {
    if (colors.empty()) {
        ::MessageBeep(0);
        return;
    }
    const POINT press = grid.pressPoint, release = grid.releasePoint;
    // The distance is the larger axis difference. For example, a press at (10, 10) and release at
    // (14, 25) gives 15, a drag if MouseSens is below 15.
    const int moved = std::max(std::abs(release.x - press.x), std::abs(release.y - press.y));
    // A drag that went further than the pick distance is the drop handlers' business.
    if (grid.dragged && (grid.dragFlags & MK_LBUTTON) && moved > Settings().Sheet.MouseSens) return;
    // Only a colour cell picks a colour: the grid's empty part changes nothing.
    if (!IsCellAt(press.x, press.y)) {
        ::MessageBeep(0);
        return;
    }
    // The change flags are reset so the frame sees only what this pick changed.
    outlineChanged = fillChanged = 0;
    const COLORREF colour = ColorAt(press.x, press.y);
    lastPickedColor = colour;
    selectedIndex = IndexAt(press.x, press.y);
    RedrawGrid();
    RefreshPaletteEditor();
    const UINT flags = grid.dragFlags;
    // Ctrl+click opens the colour editor on the cell's colour instead of setting a default.
    if (flags & MK_CONTROL) {
        OnShowColourEditor();
        if (colourEditor && colourEditor->m_hWnd != nullptr) colourEditor->SetColourAndShow(colour);
        return;
    }
    // Shift+click shows the second submenu of the palette menu at the cursor.
    if (flags & MK_SHIFT) {
        CMenu menu;
        if (menu.LoadMenu(IDR_PALETTE_MENU) && menu.GetSubMenu(1) != nullptr) {
            POINT at;
            ::GetCursorPos(&at);
            menu.GetSubMenu(1)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
        }
        return;
    }
    // Left button sets the fill and right button sets the outline. With neither, it beeps but
    // still refreshes and posts the change with both flags clear.
    if (flags & MK_LBUTTON) {
        Settings().DefaultFillColor = colour;
        fillChanged = 1;
    } else if (flags & MK_RBUTTON) {
        Settings().DefaultOutlineColor = colour;
        outlineChanged = 1;
    } else {
        ::MessageBeep(0);
    }
    if (colourEditor && colourEditor->m_hWnd != nullptr) colourEditor->SetColourAndShow(colour);
    RedrawSwatch();
    PostToFrame(ID_COLORS_CHANGED);
}

void CPaletteBar::OnNoColor() {
    outlineChanged = fillChanged = 0;
    // Same button rules as a grid pick, with COLORREF(-1) meaning no colour.
    if (noColor.dragFlags & MK_LBUTTON) {
        Settings().DefaultFillColor = COLORREF(-1);
        fillChanged = 1;
    } else if (noColor.dragFlags & MK_RBUTTON) {
        Settings().DefaultOutlineColor = COLORREF(-1);
        outlineChanged = 1;
    } else {
        ::MessageBeep(0);
    }
    RedrawSwatch();
    PostToFrame(ID_COLORS_CHANGED);
}

// Reached through ID_COLOUR_EDITOR_TAKE. The mouse keys recorded on the editor's swatch choose
// fill or outline, and unlike a grid pick, nothing is posted when neither button was used.
void CPaletteBar::ApplyEditorColour() {
    if (!colourEditor) return;
    const COLORREF colour = colourEditor->GetColor();
    const UINT keys = colourEditor->GetSwatchKeys();
    outlineChanged = fillChanged = 0;
    if (keys & MK_LBUTTON) {
        Settings().DefaultFillColor = colour;
        fillChanged = 1;
    } else if (keys & MK_RBUTTON) {
        Settings().DefaultOutlineColor = colour;
        outlineChanged = 1;
    } else {
        ::MessageBeep(0);
        return;
    }
    RedrawSwatch();
    PostToFrame(ID_COLORS_CHANGED);
}

void CPaletteBar::OnWidthEntered() {
    float value = 0;
    // Text that fails to parse or a negative width is refused with a beep.
    if (GetWindowMeasure(&widthField, value) && value >= 0) {
        Settings().DefaultWidth = value;
        PostToFrame(ID_WIDTH_CHANGED);
    } else {
        ::MessageBeep(0);
    }
    // The field is always rewritten from the settings, so a refused entry reverts and an accepted
    // one shows in its normalised form.
    SetWindowMeasure(&widthField, Settings().DefaultWidth);
}

// ---- scrolling and rows ----

void CPaletteBar::ScrollStep(UINT nID) {
    // Forward steps stop where the last page is full. With 50 colours and pageSize 30, a page
    // forward from 15 gives min(45, 20) = 20, and the later clamp keeps back steps at 0 or above.
    const int count = int(colors.size());
    int first = firstVisible;
    switch (nID) {
    case IDC_PAL_BACK:
        first -= 1;
        break;
    case IDC_PAL_BACK_PAGE:
        first -= pageSize;
        break;
    case IDC_PAL_FORWARD:
        first = std::min(first + 1, count - pageSize);
        break;
    case IDC_PAL_FORWARD_PAGE:
        first = std::min(first + pageSize, count - pageSize);
        break;
    default:
        return;
    }
    first = std::max(first, 0);
    if (first != firstVisible) {
        firstVisible = first;
        RedrawGrid();
    }
}

void CPaletteBar::OnScroll(UINT nID) {
    CMouseEventButton* button = nID == IDC_PAL_BACK        ? &backOne
                                : nID == IDC_PAL_BACK_PAGE ? &backPage
                                : nID == IDC_PAL_FORWARD   ? &forwardOne
                                                           : &forwardPage;
    // Mouse moves while the button holds capture are ignored, so only presses and releases start
    // or stop the repeat.
    if (button->eventKind == CMouseEventButton::MouseMove && button->eventCaptured) return;
    // Holding the left button scrolls once, then every 100 ms through OnTimer. Anything else, such
    // as the release, stops the repeat.
    if (button->eventFlags & MK_LBUTTON) {
        CRect client;
        grid.GetClientRect(&client);
        // A zero-size grid, as when the layout is hidden, does not scroll.
        if (client.IsRectEmpty()) return;
        ScrollStep(nID);
        repeatButton = nID;
        SetTimer(kRepeatTimer, 100);
    } else {
        KillTimer(kRepeatTimer);
    }
}

void CPaletteBar::OnTimer(UINT_PTR nIDEvent) {
    // The repeat uses the button id saved by OnScroll; the tip timer is one-shot.
    if (nIDEvent == kRepeatTimer) ScrollStep(repeatButton);
    if (nIDEvent == kTipTimer) KillTimer(kTipTimer);
}

void CPaletteBar::OnRowsSpin(NMHDR* pNotify, LRESULT* pResult) {
    const auto* change = reinterpret_cast<NMUPDOWN*>(pNotify);
    // Up arrows (delta zero or positive) remove a row and down arrows add one, keeping rows
    // between 1 and 3.
    if (change->iDelta >= 0) {
        if (rows >= 2) --rows;
    } else if (rows < 3) {
        ++rows;
    }
    // The new row count changes the cell size, so the layout and tips are rebuilt.
    LayoutGrid();
    RedrawGrid();
    *pResult = 1; // the spin's own change is refused
}

// ---- colour text and the editor ----

void CPaletteBar::OnColorMode(UINT nID) {
    // Editor models are 0 RGB, 1 CMYK and 2 HLS.
    const int model = nID == ID_COLOR_CMYK ? 1 : nID == ID_COLOR_HLS ? 2 : 0;
    // The display mode only tells CMYK from the rest, so HLS chooses RGB colour names.
    Settings().ColorDisplayMode = nID == ID_COLOR_CMYK ? 1 : 0;
    editorModel = model;
    if (colourEditor && colourEditor->m_hWnd != nullptr) colourEditor->SetModel(model);
}

void CPaletteBar::OnShowColourEditor() {
    // The editor object and its window are created at most once each; when the window already
    // exists, nothing happens.
    if (!colourEditor) colourEditor = std::make_unique<CColourEditor>();
    if (colourEditor->m_hWnd == nullptr && colourEditor->Create(this)) {
        colourEditor->SetModel(editorModel);
        colourEditor->ShowWindow(SW_SHOWNORMAL);
    }
}

void CPaletteBar::OnShowPaletteEditor() {
    // A new dialog is made whenever the old window is gone, seeded with the current fill as the
    // start colour and the outline as the end colour.
    if (paletteEditor && paletteEditor->m_hWnd != nullptr) return;
    paletteEditor = std::make_unique<CPaletteEditorDialog>(*this);
    paletteEditor->startColor = Settings().DefaultFillColor;
    paletteEditor->endColor = Settings().DefaultOutlineColor;
    paletteEditor->Create(this);
}

void CPaletteBar::OnOptionsMenu() {
    CMenu menu;
    if (!menu.LoadMenu(IDR_PALETTE_MENU) || menu.GetSubMenu(0) == nullptr) return;
    CMenu* popup = menu.GetSubMenu(0);
    // The check marks follow the live editor's model when one exists, or else the stored model.
    const int model = colourEditor ? colourEditor->GetModel() : editorModel;
    popup->CheckMenuItem(ID_COLOR_RGB, model == 0 ? MF_CHECKED : MF_UNCHECKED);
    popup->CheckMenuItem(ID_COLOR_HLS, model == 2 ? MF_CHECKED : MF_UNCHECKED);
    popup->CheckMenuItem(ID_COLOR_CMYK, model == 1 ? MF_CHECKED : MF_UNCHECKED);
    // Paste is greyed unless the clipboard holds a palette.
    if (!::IsClipboardFormatAvailable(CF_PALETTE))
        popup->EnableMenuItem(ID_PASTE_PALETTE, MF_GRAYED);
    POINT at;
    ::GetCursorPos(&at);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CPaletteBar::OnNameColor() {
    CStringArray& entries = PaletteEntries();
    // The selected cell's colour is looked up when the selection is valid, and the last picked
    // colour is used otherwise.
    const COLORREF selected = selectedIndex >= 0 && selectedIndex < int(colors.size())
                                  ? colors[size_t(selectedIndex)]
                                  : lastPickedColor;
    int index = FindPaletteEntry(selected);
    if (index < 0) {
        entries.Add(FormatColorHex(lastPickedColor));
        index = int(entries.GetSize()) - 1;
    }
    CPaletteNameDialog dialog(this);
    const CString entry = entries[index];
    // An entry is six leading characters, one separator, then the name. For example, "FF8000
    // Orange" gives the name "Orange", and renaming it to "Amber" stores "FF8000 Amber".
    dialog.name = entry.GetLength() > 7 ? entry.Right(entry.GetLength() - 7) : CString();
    if (dialog.DoModal() != IDOK) return;
    entries[index] = entry.Left(6) + " " + dialog.name;
}

// ---- drag and drop ----

CPoint CPaletteBar::CursorInGrid(bool* onGrid, bool* inBar) const {
    // The returned point is relative to the grid's window rectangle. onGrid is false while the
    // grid is hidden.
    POINT cursor;
    ::GetCursorPos(&cursor);
    CRect barRect, gridRect;
    GetWindowRect(&barRect);
    grid.GetWindowRect(&gridRect);
    *inBar = barRect.PtInRect(cursor) != FALSE;
    *onGrid = grid.IsWindowVisible() && gridRect.PtInRect(cursor) != FALSE;
    return CPoint(cursor.x - gridRect.left, cursor.y - gridRect.top);
}

namespace {
void showCursor(UINT id) {
    HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    ::SetCursor(cursor != nullptr ? cursor : ::LoadCursorA(nullptr, IDC_ARROW));
}
bool shiftHeld(WPARAM flags) {
    return (flags & MK_SHIFT) != 0;
}
} // namespace

LRESULT CPaletteBar::OnCtrlDragOver(WPARAM wParam, LPARAM lParam) {
    // lParam names the window the drag started from.
    const HWND source = reinterpret_cast<HWND>(lParam);
    bool onGrid = false, inBar = false;
    CursorInGrid(&onGrid, &inBar);
    CWnd* frame = GetParent();
    // Dragging no colour is always passed to the frame, with the bar as the source.
    if (source == noColor.m_hWnd) {
        draggedColor = COLORREF(-1);
        if (frame) frame->SendMessage(WM_CTRLDRAGOVER, wParam, LPARAM(m_hWnd));
        return 0;
    }
    // A grid drag shows copy or move over the grid and delete elsewhere in the bar. Outside the
    // bar, the frame decides.
    if (source == grid.m_hWnd) {
        draggedColor = ColorAt(grid.pressPoint.x, grid.pressPoint.y);
        if (!inBar) {
            if (frame) frame->SendMessage(WM_CTRLDRAGOVER, wParam, LPARAM(m_hWnd));
        } else if (onGrid) {
            showCursor(shiftHeld(wParam) ? IDC_PAL_COPY : IDC_PAL_MOVE);
        } else {
            showCursor(IDC_PAL_DELETE);
        }
        return 0;
    }
    // Another source, routed here by the frame.
    if (onGrid) {
        // Returning 1 tells the sender the grid would take this drop.
        showCursor(shiftHeld(wParam) ? IDC_PAL_COPY : IDC_PAL_DROP);
        return 1;
    }
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return 0;
}

LRESULT CPaletteBar::OnCtrlDrop(WPARAM wParam, LPARAM lParam) {
    const HWND source = reinterpret_cast<HWND>(lParam);
    bool onGrid = false, inBar = false;
    const CPoint at = CursorInGrid(&onGrid, &inBar);
    if (source == grid.m_hWnd && onGrid) {
        // Grid onto grid moves the pressed colour, or copies it with Shift. For example, [A,B,C,D]
        // moved from 1 to 3 erases B and reinserts at min(3, 3), giving [A,C,D,B].
        const int from = IndexAt(grid.pressPoint.x, grid.pressPoint.y);
        int to = IndexAt(at.x, at.y);
        selectedIndex = to;
        RefreshPaletteEditor();
        if (to == from) {
            RedrawGrid();
            return 1;
        }
        std::vector<COLORREF> list = colors;
        if (!shiftHeld(wParam) && from < int(list.size())) {
            list.erase(list.begin() + from);
            to = std::min(to, int(list.size()));
        }
        list.insert(list.begin() + to, draggedColor);
        SetColors(std::move(list));
        return 1;
    }
    // A grid colour dropped elsewhere in the bar is deleted.
    if (source == grid.m_hWnd && inBar) {
        RemoveColors(IndexAt(grid.pressPoint.x, grid.pressPoint.y), 1);
        return 1;
    }
    if (source != grid.m_hWnd && source != noColor.m_hWnd && onGrid) {
        const int index = IndexAt(at.x, at.y);
        // A foreign drop replaces the cell under the cursor. With Shift, or past the list's end,
        // it inserts there instead.
        if (!shiftHeld(wParam) && index < int(colors.size())) {
            std::vector<COLORREF> list = colors;
            list[size_t(index)] = draggedColor;
            SetColors(std::move(list));
        } else {
            std::vector<COLORREF> list = colors;
            list.insert(list.begin() + index, draggedColor);
            SetColors(std::move(list));
        }
        return 1;
    }
    // Handed on with the bar as the source; one the frame routed back here ends here.
    if (source == m_hWnd) return 0;
    if (CWnd* frame = GetParent()) return frame->SendMessage(WM_CTRLDROP, wParam, LPARAM(m_hWnd));
    return 0;
}

// ---- files and the clipboard ----

void CPaletteBar::LoadDefaultPalette() {
    CString folder;
    folder.LoadString(IDS_PALETTE_FOLDER);
    EnsureDefaultFolder(folder);
    // The default palette lives in the palette folder under the data path.
    const CString path = GetDataFilePath(folder + "/Default.wpl");
    std::vector<COLORREF> list;
    if (LoadPaletteFile(path)) list = ParsePaletteEntries();
    // A load failure and an empty file are treated alike: a message is shown and the grid is
    // emptied.
    if (list.empty()) {
        AfxMessageBox(IDS_DEFAULT_PALETTE_FAILED);
        OnClearColors();
        return;
    }
    SetColors(std::move(list));
}

namespace {
CString paletteFolder() {
    CString folder;
    folder.LoadString(IDS_PALETTE_FOLDER);
    // Returns the folder as EnsureDefaultFolder reports it, which the file dialogs use as their
    // start folder.
    return EnsureDefaultFolder(folder);
}
CString filter(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}
} // namespace

void CPaletteBar::OnOpenPalette() {
    const CString folder = paletteFolder();
    CFileDialog dialog(TRUE, "wpl", nullptr, OFN_HIDEREADONLY, filter(IDS_PALETTE_FILTER), this);
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return;
    LoadPaletteFile(dialog.GetPathName());
    std::vector<COLORREF> list = ParsePaletteEntries();
    // An empty parse leaves the current colours in place.
    if (!list.empty()) SetColors(std::move(list));
}

void CPaletteBar::OnSavePalette() {
    const CString folder = paletteFolder();
    CFileDialog dialog(FALSE, "wpl", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter(IDS_PALETTE_FILTER), this);
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return;
    CString path = dialog.GetPathName();
    // The extension is added unless the name already ends with it in any case: "colours" becomes
    // "colours.wpl", while "A.WPL" is kept.
    if (path.GetLength() < 4 || path.Right(4).CompareNoCase(".wpl") != 0) path += ".wpl";
    // The file is written using the current colour display mode; a failure only beeps.
    if (!SavePaletteFile(colors, path, Settings().ColorDisplayMode)) ::MessageBeep(0);
}

void CPaletteBar::OnImportCmyk() {
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, filter(IDS_CMYK_FILTER), this);
    if (dialog.DoModal() != IDOK) return;
    ImportCmykPalette(dialog.GetPathName());
    std::vector<COLORREF> list = ParsePaletteEntries();
    if (!list.empty()) SetColors(std::move(list));
}

void CPaletteBar::OnPastePalette() {
    if (!::IsClipboardFormatAvailable(CF_PALETTE) || !::OpenClipboard(m_hWnd)) return;
    auto palette = static_cast<HPALETTE>(::GetClipboardData(CF_PALETTE));
    WORD count = 0;
    // For a palette handle, GetObject yields its entry count as a WORD.
    if (palette != nullptr && ::GetObjectA(palette, sizeof count, &count) != 0 && count > 0) {
        std::vector<PALETTEENTRY> entries(count);
        const UINT got = ::GetPaletteEntries(palette, 0, count, entries.data());
        std::vector<COLORREF> list;
        // Only the entries actually read are kept, and palette flags are dropped. The clipboard is
        // closed on every path once it has been opened.
        for (UINT i = 0; i < got; ++i)
            list.push_back(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
        if (!list.empty()) SetColors(std::move(list));
    }
    ::CloseClipboard();
}
