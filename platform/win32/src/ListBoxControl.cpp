// The "ListBox" class: single, multiple and extended selection; notifications only with
// LBS_NOTIFY, and only for what the user did (never for messages that set the selection).
// With WS_VSCROLL the window's own vertical bar follows the top index; without
// LBS_DISABLENOSCROLL it hides while every item fits. Letters typed in a row search by the
// prefix they make (TypeAhead).

#include <algorithm>

#include "ControlSupport.h"
#include "ListItems.h"
#include "TypeAhead.h"

namespace sdctl {

namespace {

// Height in pixels of each row until LB_SETITEMHEIGHT changes it; row and hit-test arithmetic all
// divide by it.
constexpr int defaultItemHeight = 16;
// One wheel notch in WM_MOUSEWHEEL delta units; smaller turns collect in ListBoxState::wheel.
constexpr int wheelDelta = 120;
// Rows scrolled per notch, but never more than the rows shown.
constexpr int wheelLines = 3;

// Attached at WM_NCCREATE and detached at WM_NCDESTROY. top is the index of the first row shown
// and is kept in [0, lastTop] by updateScrollBar.
struct ListBoxState {
    ListItems list;
    int top = 0;
    int itemHeight = defaultItemHeight;
    HFONT font = nullptr;
    bool scrollBar = false; // created with WS_VSCROLL (the style bit itself comes and goes)
    int wheel = 0;          // wheel turns not yet a whole notch
    TypeAhead typed;
};

// Multiple and extended selection both use per-item selected flags instead of list.current alone.
bool multiple(HWND hwnd) {
    return styleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

void notify(HWND hwnd, WORD code) {
    if (styleOf(hwnd) & LBS_NOTIFY) notifyCommand(hwnd, code);
}

// The user picks an item (mouse or keys).
void userSelect(HWND hwnd, ListBoxState& s, int index) {
    if (index < 0 || index >= s.list.count() || (styleOf(hwnd) & LBS_NOSEL)) return;
    if (multiple(hwnd)) {
        if (styleOf(hwnd) & LBS_MULTIPLESEL) {
            s.list.items[size_t(index)].selected = !s.list.items[size_t(index)].selected;
        } else {
            for (ListItem& item : s.list.items)
                item.selected = false;
            s.list.items[size_t(index)].selected = true;
        }
        s.list.current = index;
        notify(hwnd, LBN_SELCHANGE);
        return;
    }
    if (s.list.current == index) return;
    s.list.current = index;
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, LBN_SELCHANGE);
}

// Whole rows the client area shows (at least one).
int visibleRows(HWND hwnd, const ListBoxState& s) {
    // For example, a client area 100 pixels high with 16-pixel rows shows 6 whole rows. One under
    // 16 pixels high still counts as 1 row.
    RECT client{};
    GetClientRect(hwnd, &client);
    return std::max(1, int(client.bottom - client.top) / std::max(1, s.itemHeight));
}

// For example, 20 items and 6 rows give 14; when every item fits, the result is 0.
int lastTop(HWND hwnd, const ListBoxState& s) {
    return std::max(0, s.list.count() - visibleRows(hwnd, s));
}

// The bar shows the top index in items - rows positions, a page being the rows shown.
// Showing or hiding it changes the client width and comes back here through WM_SIZE.
void updateScrollBar(HWND hwnd, ListBoxState& s) {
    // top is clamped even without a bar, so every path through setTop keeps it in range.
    s.top = std::clamp(s.top, 0, lastTop(hwnd, s));
    if (!s.scrollBar) return;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    if (styleOf(hwnd) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
    // With 20 items and 6 rows the range is 0..19 and the page is 6, so the thumb stops at 14, the
    // same as lastTop. An empty list still gets a range of 0..0.
    info.nMax = std::max(0, s.list.count() - 1);
    info.nPage = UINT(visibleRows(hwnd, s));
    info.nPos = s.top;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Callers may pass any value. The clamp in updateScrollBar settles it, and a repaint happens only
// if the clamped top differs.
void setTop(HWND hwnd, ListBoxState& s, int top) {
    const int before = s.top;
    s.top = top;
    updateScrollBar(hwnd, s);
    if (s.top != before) InvalidateRect(hwnd, nullptr, FALSE);
}

// Scrolls the least that shows the item whole.
void showItem(HWND hwnd, ListBoxState& s, int index) {
    if (index < 0 || index >= s.list.count()) return;
    const int rows = visibleRows(hwnd, s);
    if (index < s.top)
        setTop(hwnd, s, index);
    else if (index >= s.top + rows)
        setTop(hwnd, s, index - rows + 1);
}

// Out-of-range targets such as line up at top 0 are clamped by setTop.
void scroll(HWND hwnd, ListBoxState& s, WORD code) {
    const int rows = visibleRows(hwnd, s);
    switch (code) {
    case SB_LINEUP:
        setTop(hwnd, s, s.top - 1);
        break;
    case SB_LINEDOWN:
        setTop(hwnd, s, s.top + 1);
        break;
    case SB_PAGEUP:
        setTop(hwnd, s, s.top - rows);
        break;
    case SB_PAGEDOWN:
        setTop(hwnd, s, s.top + rows);
        break;
    case SB_TOP:
        setTop(hwnd, s, 0);
        break;
    case SB_BOTTOM:
        setTop(hwnd, s, lastTop(hwnd, s));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit track position: the message's word holds only 16 bits of it.
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // Without a bar of its own there is no track position to read, so thumb codes are ignored.
        if (s.scrollBar && GetScrollInfo(hwnd, SB_VERT, &info)) setTop(hwnd, s, info.nTrackPos);
        break;
    }
    default:
        break;
    }
}

// For example, y 40 with 16-pixel rows and top 3 gives item 5. Points above the client area or
// below the last item give -1.
int itemAt(const ListBoxState& s, LPARAM lParam) {
    int y = GET_Y_LPARAM(lParam);
    if (y < 0) return -1;
    int index = s.top + y / std::max(1, s.itemHeight);
    return index < s.list.count() ? index : -1;
}

} // namespace

static LRESULT listBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Routes every message to listBoxMessage through handleAndInvalidate, passing the listed messages,
// with WM_MOUSEMOVE tagged Redraw::IfDragging.
LRESULT CALLBACK listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return handleAndInvalidate(hwnd, msg, wParam, lParam, listBoxMessage,
                               {{WM_LBUTTONDOWN},
                                {WM_LBUTTONDBLCLK},
                                {WM_MOUSEMOVE, Redraw::IfDragging},
                                {WM_KEYDOWN},
                                {WM_CHAR},
                                {WM_VSCROLL},
                                {WM_HSCROLL},
                                {WM_MOUSEWHEEL},
                                {LB_ADDSTRING},
                                {LB_INSERTSTRING},
                                {LB_DELETESTRING},
                                {LB_RESETCONTENT},
                                {LB_SETCURSEL},
                                {LB_SETSEL},
                                {LB_SELECTSTRING},
                                {LB_SETTOPINDEX},
                                {LB_SETCARETINDEX},
                                {LB_SETITEMHEIGHT}});
}

static LRESULT listBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state is attached before anything else can reach stateOf. Lists are sorted with
    // LBS_SORT, and items carry strings unless the list is owner-drawn without LBS_HASSTRINGS.
    if (msg == WM_NCCREATE) {
        ListBoxState* s = attachState<ListBoxState>(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        DWORD style = cs ? DWORD(cs->style) : 0;
        s->list.sorted = style & LBS_SORT;
        s->list.hasStrings =
            !(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS);
        s->scrollBar = style & WS_VSCROLL;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ListBoxState* s = stateOf<ListBoxState>(hwnd);
    // Messages arriving before WM_NCCREATE or after WM_NCDESTROY have no state and get default
    // handling.
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    ListItems& list = s->list;
    switch (msg) {
    case WM_PAINT:
        SdPaintControl(hwnd, SdLookState{});
        return 0;
    case WM_NCDESTROY:
        detachState<ListBoxState>(hwnd);
        return 0;
    case WM_CREATE:
    case WM_SIZE:
        // Creation and every resize recompute rows, so top and the bar follow the new height.
        updateScrollBar(hwnd, *s);
        return 0;
    case WM_VSCROLL:
        scroll(hwnd, *s, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // The delta is signed. For example, two turns of +60 make one notch and top moves up 3
        // rows. A single -150 gives -1 notch with -30 kept, since division truncates toward zero.
        s->wheel += SHORT(HIWORD(wParam));
        const int notches = s->wheel / wheelDelta;
        s->wheel %= wheelDelta;
        setTop(hwnd, *s, s->top - notches * std::min(wheelLines, visibleRows(hwnd, *s)));
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
        notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        userSelect(hwnd, *s, itemAt(*s, lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (itemAt(*s, lParam) >= 0) notify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        int n = list.count();
        // An empty list ignores keys. Any key not handled below returns without touching the
        // type-ahead.
        if (n == 0) return 0;
        int at = list.current;
        // A page step is one row less than the rows shown, but at least 1.
        const int page = std::max(1, visibleRows(hwnd, *s) - 1);
        switch (wParam) {
        case VK_UP:
            // With no current item (-1), up and down both land on item 0, and Page Down starts
            // from -1.
            at = at <= 0 ? 0 : at - 1;
            break;
        case VK_DOWN:
            at = at < 0 ? 0 : std::min(at + 1, n - 1);
            break;
        case VK_HOME:
            at = 0;
            break;
        case VK_END:
            at = n - 1;
            break;
        case VK_PRIOR:
            at = std::max(0, at - page);
            break;
        case VK_NEXT:
            at = std::min(n - 1, std::max(0, at + page));
            break;
        default:
            return 0;
        }
        // Navigation ends any typed prefix, so the next letter starts a new search.
        s->typed.Reset();
        userSelect(hwnd, *s, at);
        // list.current is used rather than at: with LBS_NOSEL userSelect leaves current unchanged,
        // and the view follows that.
        showItem(hwnd, *s, list.current);
        return 0;
    }
    case WM_CHAR: {
        // Control characters below space, and lists without strings, do not search.
        if (wParam < 0x20 || !list.hasStrings) return 0;
        const int at = s->typed.Next(list, char(wParam));
        if (at >= 0) {
            userSelect(hwnd, *s, at);
            showItem(hwnd, *s, at);
        }
        return 0;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const int at =
            msg == LB_ADDSTRING ? list.add(lParam) : list.insert(LONG_PTR(int(wParam)), lParam);
        if (at >= 0) updateScrollBar(hwnd, *s);
        return at;
    }
    case LB_DELETESTRING:
        if (list.remove(wParam) < 0) return LB_ERR;
        updateScrollBar(hwnd, *s);
        // Returns the number of items left.
        return list.count();
    case LB_RESETCONTENT:
        // The contents are reset without notification; current, top and the bar all return to
        // empty.
        list.items.clear();
        list.current = -1;
        s->top = 0;
        updateScrollBar(hwnd, *s);
        return 0;
    case LB_GETCOUNT:
        return list.count();
    case LB_GETTEXT:
        return list.getText(wParam, lParam);
    case LB_GETTEXTLEN:
        return list.getTextLength(wParam);
    case LB_GETITEMDATA:
        return list.getData(wParam);
    case LB_SETITEMDATA:
        return list.setData(wParam, lParam);
    case LB_SETCURSEL:
        if (multiple(hwnd)) return LB_ERR;
        // Index -1 clears the selection and returns 0. Any other invalid index also clears it but
        // returns LB_ERR.
        if (!list.valid(wParam)) {
            list.current = -1;
            return LONG_PTR(int(wParam)) == -1 ? 0 : LB_ERR;
        }
        list.current = int(wParam);
        showItem(hwnd, *s, list.current);
        return list.current;
    case LB_GETCURSEL:
        return list.current;
    case LB_SETSEL: {
        if (!multiple(hwnd)) return LB_ERR;
        LONG_PTR index = LONG_PTR(int(lParam));
        // Index -1 sets or clears every item and leaves the caret where it is.
        if (index == -1) {
            for (ListItem& item : list.items)
                item.selected = wParam != 0;
            return 0;
        }
        if (!list.valid(WPARAM(index))) return LB_ERR;
        list.items[size_t(index)].selected = wParam != 0;
        list.current = int(index);
        return 0;
    }
    case LB_GETSEL:
        if (!list.valid(wParam)) return LB_ERR;
        // In single selection an item counts as selected only when it is the current one.
        return multiple(hwnd) ? list.items[wParam].selected : int(wParam) == list.current;
    case LB_GETSELCOUNT:
        if (!multiple(hwnd)) return LB_ERR;
        return std::count_if(list.items.begin(), list.items.end(),
                             [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!multiple(hwnd)) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        // Writes at most wParam indices, in ascending order, and writes none when the buffer
        // pointer is null.
        for (int i = 0; i < list.count() && WPARAM(written) < wParam && out; ++i)
            if (list.items[size_t(i)].selected) out[written++] = i;
        return written;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return list.find(LONG_PTR(int(wParam)), lParam, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (multiple(hwnd)) return LB_ERR;
        // A non-exact search starting at wParam; a match becomes current without notification and
        // is scrolled into view.
        int at = list.find(LONG_PTR(int(wParam)), lParam, false);
        if (at >= 0) {
            list.current = at;
            showItem(hwnd, *s, at);
        }
        return at;
    }
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted even on an empty list. Any valid index is still clamped, so a top
        // near the end may settle lower.
        if (!list.valid(wParam) && wParam != 0) return LB_ERR;
        setTop(hwnd, *s, int(wParam));
        return 0;
    case LB_SETCARETINDEX:
        if (!list.valid(wParam)) return LB_ERR;
        list.current = int(wParam);
        showItem(hwnd, *s, list.current);
        return 0;
    case LB_GETCARETINDEX:
        // Reports 0 when there is no current item.
        return list.current < 0 ? 0 : list.current;
    case LB_GETITEMHEIGHT:
        return s->itemHeight;
    case LB_SETITEMHEIGHT:
        // Only the low word counts, and it must be 1 to 255.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        s->itemHeight = LOWORD(lParam);
        updateScrollBar(hwnd, *s);
        return 0;
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !list.valid(wParam)) return LB_ERR;
        RECT client{};
        GetClientRect(hwnd, &client);
        // The rectangle is relative to the first row shown. For example, with top 2 and 16-pixel
        // rows, item 5 spans y 48..64; items above top get negative y.
        LONG y = LONG((int(wParam) - s->top) * s->itemHeight);
        *r = RECT{0, y, client.right, y + s->itemHeight};
        return 1;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace sdctl
