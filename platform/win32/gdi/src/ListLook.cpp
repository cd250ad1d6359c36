// List boxes and combo boxes: items from the top index, the selection in the highlight
// colours, the focus rectangle on the caret item, owner-drawn items through WM_DRAWITEM;
// the combo box's field (its edit child or the selected item) beside the drop button.

#include <algorithm>
#include <vector>

#include "ControlLook.h"

namespace sdlook {

namespace {

// Reads one item's text through the control's own length and text messages, so list and combo
// items share one reader. A length of zero or below, including an error result, gives an empty
// string. The buffer holds the length plus a terminator, capped at 1 << 20 characters, and a
// length beyond that cap also gives an empty string. Forcing the last byte to zero keeps the
// result terminated whatever the control wrote, and the string ends at the first zero byte.
std::string itemText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index) {
    const LRESULT length = SendMessageA(hwnd, lengthMessage, WPARAM(index), 0);
    if (length <= 0) return {};
    // Bad lengths from a subclassed control are not trusted beyond a line's worth.
    std::vector<char> buffer(std::size_t(std::min<LRESULT>(length, 1 << 20)) + 1);
    if (length > LRESULT(buffer.size() - 1)) return {};
    SendMessageA(hwnd, textMessage, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = 0;
    return buffer.data();
}

// Asks the parent to draw one whole item (ODA_DRAWENTIRE) by sending WM_DRAWITEM. The control's
// dialog ID goes both into the structure and into wParam. A window without a parent leaves the
// item undrawn.
void ownerDrawItem(HWND hwnd, HDC dc, UINT type, int index, const RECT& r, UINT state,
                   ULONG_PTR data) {
    DRAWITEMSTRUCT item{};
    item.CtlType = type;
    item.CtlID = UINT(GetDlgCtrlID(hwnd));
    item.itemID = UINT(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = r;
    item.itemData = data;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_DRAWITEM, WPARAM(item.CtlID), reinterpret_cast<LPARAM>(&item));
}

// One item of text: highlighted when selected, grey when the control is disabled.
void textItem(HDC dc, const std::string& text, const RECT& r, bool selected, bool enabled,
              COLORREF colour, bool tabs) {
    // Unselected items are not filled here; they show the background the caller already painted.
    if (selected) fillSys(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, !enabled   ? GetSysColor(COLOR_GRAYTEXT)
                     : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                : colour);
    // Text starts two pixels in from the left edge, and DT_NOPREFIX shows ampersands literally.
    RECT textRect{r.left + 2, r.top, r.right, r.bottom};
    DrawTextA(dc, text.c_str(), int(text.size()), &textRect,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (tabs ? DT_EXPANDTABS : 0));
}

} // namespace

void paintListBox(HWND hwnd, HDC dc) {
    const DWORD style = styleOf(hwnd);
    const RECT client = clientOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    // The previous font comes back when FontScope leaves scope at the end of the function.
    FontScope font(dc, controlFont(hwnd));
    HBRUSH brush = controlColour(hwnd, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, brush);
    // This is read after controlColour, so unselected items use whatever text colour that step
    // left in the DC.
    const COLORREF colour = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    // Clipping to the client area keeps a partly visible last row from spilling past it.
    IntersectClipRect(dc, int(client.left), int(client.top), int(client.right), int(client.bottom));

    const int count = int(SendMessageA(hwnd, LB_GETCOUNT, 0, 0));
    const int top = std::max(0, int(SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0)));
    // The height is kept at 1 or more so the rowsPerColumn division never divides by zero.
    const int height = std::max(1, int(SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0)));
    const int caret = int(SendMessageA(hwnd, LB_GETCARETINDEX, 0, 0));
    const bool focused = GetFocus() == hwnd;
    const bool ownerDrawn = style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    // Multi-column lists fill columns top to bottom, each a quarter of the width wide.
    const bool columns = style & LBS_MULTICOLUMN;
    // For example, a client area 100 pixels high with 16-pixel items gives 6 rows per column.
    const int rowsPerColumn = std::max(1, int(client.bottom - client.top) / height);
    const int columnWidth =
        columns ? std::max(1, int(client.right - client.left) / 4) : int(client.right);
    for (int i = top; i < count; ++i) {
        const int slot = i - top;
        RECT r{};
        if (columns) {
            // With 6 rows per column, slot 8 lands in column 1, row 2.
            const int column = slot / rowsPerColumn, row = slot % rowsPerColumn;
            r = RECT{client.left + column * columnWidth, client.top + row * height,
                     client.left + (column + 1) * columnWidth, client.top + (row + 1) * height};
            // Drawing stops at the first column that starts past the right edge, since every later
            // item is further right.
            if (r.left >= client.right) break;
        } else {
            r = RECT{client.left, client.top + slot * height, client.right,
                     client.top + (slot + 1) * height};
            if (r.top >= client.bottom) break;
        }
        // Only a positive answer counts as selected, so an error result draws the item unselected.
        const bool selected = SendMessageA(hwnd, LB_GETSEL, WPARAM(i), 0) > 0;
        if (ownerDrawn) {
            const UINT state = (selected ? ODS_SELECTED : 0) |
                               (focused && i == caret ? ODS_FOCUS : 0) |
                               (enabled ? 0 : ODS_DISABLED);
            // Owner-drawn items learn of the focus through ODS_FOCUS in their state; no focus
            // rectangle is drawn for them here.
            ownerDrawItem(hwnd, dc, ODT_LISTBOX, i, r, state,
                          ULONG_PTR(SendMessageA(hwnd, LB_GETITEMDATA, WPARAM(i), 0)));
            continue;
        }
        textItem(dc, itemText(hwnd, LB_GETTEXTLEN, LB_GETTEXT, i), r, selected, enabled, colour,
                 style & LBS_USETABSTOPS);
        if (focused && i == caret) DrawFocusRect(dc, &r);
    }
    // A focused empty list still shows a focus rectangle one item high at the top.
    if (focused && count == 0) {
        RECT r{client.left, client.top, client.right, client.top + height};
        DrawFocusRect(dc, &r);
    }
}

void paintComboBox(HWND hwnd, HDC dc) {
    const DWORD style = styleOf(hwnd);
    // The low two bits of the style give the combo kind, which is compared below with the CBS_
    // constants.
    const DWORD kind = style & 3;
    const RECT client = clientOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    FontScope font(dc, controlFont(hwnd));
    HBRUSH brush = controlColour(hwnd, dc, WM_CTLCOLOREDIT);
    const COLORREF colour = GetTextColor(dc);
    // A simple combo only gets its background here; its child windows draw the rest.
    if (kind == CBS_SIMPLE) {
        FillRect(dc, &client, brush);
        return;
    }
    // A sunken field the whole width, the drop button inside its right end.
    RECT field = client;
    // BF_ADJUST shrinks field to the area inside the sunken border, so the button and the text
    // area both sit within it.
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The button is as wide as a vertical scroll bar, but never wider than the field.
    const int button = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), int(field.right - field.left));
    RECT arrow{field.right - button, field.top, field.right, field.bottom};
    RECT inside{field.left, field.top, arrow.left, field.bottom};
    FillRect(dc, &inside, brush);
    const bool dropped = SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    // While the list is open, the button is drawn pushed and flat.
    DrawFrameControl(dc, &arrow, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED | DFCS_FLAT : 0) |
                         (enabled ? 0 : DFCS_INACTIVE));
    if (kind != CBS_DROPDOWNLIST) return; // the edit child shows the text
    const int index = int(SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    const bool focused = GetFocus() == hwnd;
    // The item is inset by one pixel so its focus rectangle falls inside the filled area.
    RECT item{inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
    SetBkMode(dc, TRANSPARENT);
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        // The owner draws the selected item inside the field, beside the drop button.
        const UINT state = ODS_COMBOBOXEDIT | (focused ? ODS_FOCUS | ODS_SELECTED : 0) |
                           (enabled ? 0 : ODS_DISABLED);
        // With no selection the index is -1; it is still sent as the item ID, and the item data is
        // 0.
        ownerDrawItem(hwnd, dc, ODT_COMBOBOX, index, item, state,
                      index >= 0 ? ULONG_PTR(SendMessageA(hwnd, CB_GETITEMDATA, WPARAM(index), 0))
                                 : 0);
        return;
    }
    const std::string text =
        index >= 0 ? itemText(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index) : std::string();
    // The text is highlighted only while the combo has the focus and its list is closed.
    textItem(dc, text, item, focused && !dropped, enabled, colour, false);
    if (focused && !dropped) DrawFocusRect(dc, &item);
}

} // namespace sdlook
