// The "ComboBox" class: a list with a field. CBS_DROPDOWNLIST shows the selected item;
// CBS_DROPDOWN and CBS_SIMPLE have an "Edit" child (id SD_COMBO_EDIT_ID) whose
// notifications come out as CBN_EDITUPDATE / CBN_EDITCHANGE. The open list, opened and
// closed by CB_SHOWDROPDOWN, F4 or a click, is a popup window of the "ComboLBox" class below
// the box (up to 8 items high, at least as wide as its longest item) that shows the items and
// picks the one clicked; a longer list scrolls with its own bar, the wheel and the keys, and
// opens with the selection in sight. Its highlight follows the selection as the keys move it,
// and letters typed in a row search a drop list by their prefix (TypeAhead). Tests pick with
// SD_CBM_PICKITEM. An open list closes on Escape (in the box or its field), on a press
// anywhere but on the box and its list, and when the window it sits in moves: it never hangs
// on where its box no longer is.

#include <algorithm>

#include <win32/WindowLook.h>
#include <win32/nls.h>

#include "ControlSupport.h"
#include "ListItems.h"
#include "TypeAhead.h"

namespace sdctl {

namespace {

constexpr int defaultItemHeight = 16;
constexpr int droppedRows = 8;
constexpr int wheelDelta = 120;
constexpr int wheelLines = 3;

struct ComboState {
    ListItems list;
    HWND edit = nullptr;
    bool dropped = false;
    bool settingEdit = false; // the field follows the list: no CBN_EDITCHANGE
    int itemHeight = defaultItemHeight;
    HFONT font = nullptr;
    HWND dropList = nullptr; // the open list's window
    int top = 0;             // the open list's first row
    int wheel = 0;           // wheel turns not yet a whole notch
    TypeAhead typed;
};

// The fields' own procedure (the "Edit" class's), under the boxes' keys.
WNDPROC editClassProc = nullptr;

// The one box whose list is open (opening another's closes it).
HWND openBox = nullptr;

DWORD kindOf(HWND hwnd) {
    return styleOf(hwnd) & 3;
}

// A drop-down box's own height: its field.
int fieldHeight(const ComboState& s) {
    return std::max(s.itemHeight, defaultItemHeight) + 6;
}

void showSelection(ComboState& s) {
    if (!s.edit) return;
    s.settingEdit = true;
    SetWindowTextA(s.edit, s.list.valid(WPARAM(s.list.current)) && s.list.hasStrings
                               ? s.list.items[size_t(s.list.current)].text.c_str()
                               : "");
    SendMessageA(s.edit, EM_SETSEL, 0, -1);
    s.settingEdit = false;
}

// The field and the open list's highlight show the selection.
void select(HWND hwnd, ComboState& s, int index) {
    s.list.current = index;
    showSelection(s);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (s.dropList) InvalidateRect(s.dropList, nullptr, FALSE);
}

int rowsShown(const ComboState& s) {
    return std::clamp(s.list.count(), 1, droppedRows);
}

// The open list's top within its range, its bar following; the list repainted on a change.
void setTop(ComboState& s, int top) {
    const int before = s.top;
    s.top = std::clamp(top, 0, std::max(0, s.list.count() - rowsShown(s)));
    if (!s.dropList) return;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    info.nMax = std::max(0, s.list.count() - 1);
    info.nPage = UINT(rowsShown(s));
    info.nPos = s.top;
    SetScrollInfo(s.dropList, SB_VERT, &info, TRUE);
    if (s.top != before) InvalidateRect(s.dropList, nullptr, FALSE);
}

// Scrolls the open list the least that shows the item.
void showItem(ComboState& s, int index) {
    if (index < 0 || index >= s.list.count()) return;
    if (index < s.top)
        setTop(s, index);
    else if (index >= s.top + rowsShown(s))
        setTop(s, index - rowsShown(s) + 1);
}

// The widest item's text in the box's font, with the margins the list paints.
int widestItem(HWND hwnd, const ComboState& s) {
    const SdLookPainters* look = SdLookPaintersInstalled();
    if (!s.list.hasStrings || !look || !look->textSize) return 0;
    int widest = 0;
    for (const ListItem& item : s.list.items)
        widest = std::max(widest, int(look->textSize(hwnd, item.text.c_str()).cx));
    return widest + 6;
}

void setDropped(HWND hwnd, ComboState& s, bool dropped) {
    if (s.dropped == dropped || kindOf(hwnd) == CBS_SIMPLE) return;
    if (dropped) {
        if (openBox && openBox != hwnd && IsWindow(openBox))
            SendMessageA(openBox, CB_SHOWDROPDOWN, FALSE, 0);
        openBox = hwnd;
        notifyCommand(hwnd, CBN_DROPDOWN);
        s.dropped = true;
        s.wheel = 0;
        RECT r{};
        GetWindowRect(hwnd, &r);
        const int rows = rowsShown(s);
        const bool bar = s.list.count() > rows;
        const int width =
            std::max(int(r.right - r.left),
                     widestItem(hwnd, s) + (bar ? GetSystemMetrics(SM_CXVSCROLL) : 0) + 2);
        s.dropList = CreateWindowExA(WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_VISIBLE,
                                     int(r.left), int(r.bottom), width, rows * s.itemHeight + 2,
                                     hwnd, nullptr, nullptr, hwnd);
        // Opens with the selection in sight.
        s.top = 0;
        setTop(s, 0);
        showItem(s, s.list.current);
    } else {
        s.dropped = false;
        if (openBox == hwnd) openBox = nullptr;
        if (s.dropList) {
            HWND list = s.dropList;
            s.dropList = nullptr;
            DestroyWindow(list);
        }
        notifyCommand(hwnd, CBN_CLOSEUP);
    }
}

void scroll(ComboState& s, WORD code) {
    const int rows = rowsShown(s);
    switch (code) {
    case SB_LINEUP:
        setTop(s, s.top - 1);
        break;
    case SB_LINEDOWN:
        setTop(s, s.top + 1);
        break;
    case SB_PAGEUP:
        setTop(s, s.top - rows);
        break;
    case SB_PAGEDOWN:
        setTop(s, s.top + rows);
        break;
    case SB_TOP:
        setTop(s, 0);
        break;
    case SB_BOTTOM:
        setTop(s, s.list.count());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (s.dropList && GetScrollInfo(s.dropList, SB_VERT, &info)) setTop(s, info.nTrackPos);
        break;
    }
    default:
        break;
    }
}

void turnWheel(ComboState& s, WPARAM wParam) {
    s.wheel += SHORT(HIWORD(wParam));
    const int notches = s.wheel / wheelDelta;
    s.wheel %= wheelDelta;
    setTop(s, s.top - notches * std::min(wheelLines, rowsShown(s)));
}

// What the user picks: the selection moves and the parent hears it.
void userPick(HWND hwnd, ComboState& s, int index) {
    if (!s.list.valid(WPARAM(index))) return;
    bool change = index != s.list.current;
    select(hwnd, s, index);
    notifyCommand(hwnd, CBN_SELENDOK);
    setDropped(hwnd, s, false);
    if (change) notifyCommand(hwnd, CBN_SELCHANGE);
}

LRESULT onKeyDown(HWND hwnd, ComboState& s, WPARAM key) {
    int n = s.list.count();
    int at = s.list.current;
    switch (key) {
    case VK_F4:
        setDropped(hwnd, s, !s.dropped);
        return 0;
    case VK_RETURN:
        if (s.dropped) {
            notifyCommand(hwnd, CBN_SELENDOK);
            setDropped(hwnd, s, false);
        }
        return 0;
    case VK_ESCAPE:
        if (s.dropped) {
            notifyCommand(hwnd, CBN_SELENDCANCEL);
            setDropped(hwnd, s, false);
        }
        return 0;
    case VK_UP:
        at = at <= 0 ? 0 : at - 1;
        break;
    case VK_DOWN:
        if (GetKeyState(VK_MENU) < 0) {
            setDropped(hwnd, s, !s.dropped);
            return 0;
        }
        at = at < 0 ? 0 : std::min(at + 1, n - 1);
        break;
    case VK_HOME:
        at = 0;
        break;
    case VK_END:
        at = n - 1;
        break;
    case VK_PRIOR:
        at = std::max(0, at - (rowsShown(s) - 1));
        break;
    case VK_NEXT:
        at = std::min(n - 1, std::max(0, at) + rowsShown(s) - 1);
        break;
    default:
        return 0;
    }
    s.typed.Reset();
    if (n == 0 || at == s.list.current) return 0;
    select(hwnd, s, at);
    if (s.dropped) showItem(s, at);
    if (!s.dropped) notifyCommand(hwnd, CBN_SELENDOK);
    notifyCommand(hwnd, CBN_SELCHANGE);
    return 0;
}

// The field of a drop-down box: the keys that work the list go to the box, as they do when the
// box itself has the focus.
LRESULT CALLBACK comboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND box = GetParent(edit);
    ComboState* s = box ? stateOf<ComboState>(box) : nullptr;
    if (!editClassProc) return DefWindowProcA(edit, msg, wParam, lParam);
    if (s && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) {
        const bool altDown = wParam == WPARAM(VK_DOWN) || wParam == WPARAM(VK_UP);
        bool boxKey = false;
        switch (wParam) {
        case VK_F4:
        case VK_UP:
        case VK_DOWN:
            boxKey = msg == WM_KEYDOWN || altDown;
            break;
        case VK_ESCAPE:
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
            boxKey = msg == WM_KEYDOWN && s->dropped;
            break;
        default:
            break;
        }
        if (boxKey) {
            if (msg == WM_SYSKEYDOWN) {
                setDropped(box, *s, !s->dropped);
                return 0;
            }
            return onKeyDown(box, *s, wParam);
        }
    }
    return CallWindowProcA(editClassProc, edit, msg, wParam, lParam);
}

} // namespace

void closeDropListOnPress(HWND target) {
    HWND box = openBox;
    if (!box || !IsWindow(box)) return;
    ComboState* s = stateOf<ComboState>(box);
    if (!s || !s->dropped) return;
    if (target && (target == box || target == s->dropList || IsChild(box, target))) return;
    notifyCommand(box, CBN_SELENDCANCEL);
    setDropped(box, *s, false);
}

void closeDropListOnMove(HWND moved) {
    HWND box = openBox;
    if (!box || !IsWindow(box) || !moved) return;
    ComboState* s = stateOf<ComboState>(box);
    if (!s || !s->dropped || moved == s->dropList) return;
    if (moved != box && !IsChild(moved, box) && GetAncestor(box, GA_ROOT) != moved) return;
    notifyCommand(box, CBN_SELENDCANCEL);
    setDropped(box, *s, false);
}

static LRESULT comboBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return handleAndInvalidate(hwnd, msg, wParam, lParam, comboBoxMessage,
                               {{WM_LBUTTONDOWN},
                                {WM_LBUTTONUP},
                                {WM_KEYDOWN},
                                {WM_CHAR},
                                {CB_ADDSTRING},
                                {CB_INSERTSTRING},
                                {CB_DELETESTRING},
                                {CB_RESETCONTENT},
                                {CB_SETCURSEL},
                                {CB_SELECTSTRING},
                                {CB_SHOWDROPDOWN},
                                {CB_SETITEMHEIGHT},
                                {SD_CBM_PICKITEM}});
}

static LRESULT comboBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        ComboState* s = attachState<ComboState>(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        DWORD style = cs ? DWORD(cs->style) : 0;
        s->list.sorted = style & CBS_SORT;
        s->list.hasStrings =
            !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
        // The scroll bars a template gives belong to the list, not to the box.
        if (style & (WS_VSCROLL | WS_HSCROLL))
            SetWindowLongPtrA(hwnd, GWL_STYLE, LONG_PTR(style & ~DWORD(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    ComboState* s = stateOf<ComboState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, msg, wParam, lParam);
    ListItems& list = s->list;
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (kindOf(hwnd) != CBS_DROPDOWNLIST) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
            DWORD style = styleOf(hwnd);
            if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
            if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
            if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
            RECT client{};
            GetClientRect(hwnd, &client);
            // A drop-down's field sits inside its sunken edge, left of the drop button, which
            // stays the box's own to click.
            const bool dropDown = kindOf(hwnd) == CBS_DROPDOWN;
            const int inset = dropDown ? 3 : 0;
            const int width =
                dropDown
                    ? std::max(0, int(client.right) - 2 * inset - GetSystemMetrics(SM_CXVSCROLL))
                    : int(client.right);
            const int height = dropDown ? fieldHeight(*s) - 2 * inset : defaultItemHeight + 4;
            s->edit = CreateWindowExA(
                0, "Edit", cs ? cs->lpszName : nullptr, editStyle, inset, inset, width, height,
                hwnd, reinterpret_cast<HMENU>(UINT_PTR(SD_COMBO_EDIT_ID)), nullptr, nullptr);
            if (!s->edit) return -1;
            const auto own = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&comboEditProc)));
            if (own != &comboEditProc) editClassProc = own;
        }
        if (kindOf(hwnd) != CBS_SIMPLE) {
            // The height given is the open list's; the box itself is one field high.
            RECT r{};
            GetWindowRect(hwnd, &r);
            SetWindowPos(hwnd, nullptr, 0, 0, int(r.right - r.left), fieldHeight(*s),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (styleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            HWND parent = GetParent(hwnd);
            for (UINT item : {UINT(-1), 0u}) {
                MEASUREITEMSTRUCT m{
                    ODT_COMBOBOX, UINT(GetDlgCtrlID(hwnd)), item, 0, UINT(defaultItemHeight), 0};
                if (parent)
                    SendMessageA(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
                if (item == 0 && m.itemHeight > 0) s->itemHeight = int(m.itemHeight);
            }
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        if (kindOf(hwnd) != CBS_SIMPLE) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            if (pos && !(pos->flags & SWP_NOSIZE)) pos->cy = fieldHeight(*s);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        if (openBox == hwnd) openBox = nullptr;
        if (s->dropList && IsWindow(s->dropList)) DestroyWindow(s->dropList);
        detachState<ComboState>(hwnd);
        return 0;
    case WM_COMMAND:
        if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                if (!s->settingEdit) notifyCommand(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE:
                if (!s->settingEdit) notifyCommand(hwnd, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS:
                notifyCommand(hwnd, CBN_SETFOCUS);
                break;
            case EN_KILLFOCUS:
                setDropped(hwnd, *s, false);
                notifyCommand(hwnd, CBN_KILLFOCUS);
                break;
            case EN_MAXTEXT:
                break;
            }
        }
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* m = reinterpret_cast<const MSG*>(lParam);
        // An open list takes Enter and Escape for itself.
        if (s->dropped && m && m->message == WM_KEYDOWN &&
            (m->wParam == WPARAM(VK_RETURN) || m->wParam == WPARAM(VK_ESCAPE)))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (s->edit) SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
        if (s->edit) {
            SetFocus(s->edit);
            SendMessageA(s->edit, EM_SETSEL, 0, -1);
        } else {
            InvalidateRect(hwnd, nullptr, FALSE);
            notifyCommand(hwnd, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (!s->edit || reinterpret_cast<HWND>(wParam) != s->edit) {
            setDropped(hwnd, *s, false);
            if (!s->edit) notifyCommand(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_PAINT:
        // The field with its drop button; an owner-drawn box's owner draws the item in it.
        SdPaintControl(hwnd, SdLookState{});
        return 0;
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(hwnd)) return 0;
        if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
        setDropped(hwnd, *s, !s->dropped);
        return 0;
    case WM_KEYDOWN:
        return onKeyDown(hwnd, *s, wParam);
    case WM_MOUSEWHEEL:
        // The wheel comes to the focus: while the list is open it scrolls the list.
        if (!s->dropped) return DefWindowProcA(hwnd, msg, wParam, lParam);
        turnWheel(*s, wParam);
        return 0;
    case WM_CHAR: {
        if (s->edit) return SendMessageA(s->edit, msg, wParam, lParam);
        if (wParam < 0x20 || wParam == 0x7F || !list.hasStrings) return 0;
        const int at = s->typed.Next(list, char(wParam));
        if (at >= 0 && at != list.current) {
            select(hwnd, *s, at);
            if (s->dropped) showItem(*s, at);
            if (!s->dropped) notifyCommand(hwnd, CBN_SELENDOK);
            notifyCommand(hwnd, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETTEXT: {
        if (s->edit) return SendMessageA(s->edit, msg, wParam, lParam);
        int at = list.find(-1, lParam, true);
        if (at < 0) return CB_ERR;
        select(hwnd, *s, at);
        return TRUE;
    }
    case WM_GETTEXT:
        if (s->edit) return SendMessageA(s->edit, msg, wParam, lParam);
        return copyOut(list.valid(WPARAM(list.current)) ? list.items[size_t(list.current)].text
                                                        : std::string(),
                       wParam, lParam);
    case WM_GETTEXTLENGTH:
        if (s->edit) return SendMessageA(s->edit, msg, wParam, lParam);
        return list.valid(WPARAM(list.current))
                   ? LRESULT(list.items[size_t(list.current)].text.size())
                   : 0;
    case WM_ENABLE:
        if (s->edit) EnableWindow(s->edit, BOOL(wParam));
        return 0;
    case CB_ADDSTRING:
        return list.add(lParam);
    case CB_INSERTSTRING:
        return list.insert(LONG_PTR(int(wParam)), lParam);
    case CB_DELETESTRING:
        return list.remove(wParam) < 0 ? CB_ERR : list.count();
    case CB_RESETCONTENT:
        list.items.clear();
        list.current = -1;
        showSelection(*s);
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.count();
    case CB_GETCURSEL:
        return list.current;
    case CB_SETCURSEL:
        if (!list.valid(wParam)) {
            select(hwnd, *s, -1);
            return CB_ERR;
        }
        select(hwnd, *s, int(wParam));
        return list.current;
    case CB_GETLBTEXT:
        return list.getText(wParam, lParam);
    case CB_GETLBTEXTLEN:
        return list.getTextLength(wParam);
    case CB_GETITEMDATA:
        return list.getData(wParam);
    case CB_SETITEMDATA:
        return list.setData(wParam, lParam);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return list.find(LONG_PTR(int(wParam)), lParam, msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        int at = list.find(LONG_PTR(int(wParam)), lParam, false);
        if (at >= 0) select(hwnd, *s, at);
        return at;
    }
    case CB_SHOWDROPDOWN:
        setDropped(hwnd, *s, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped;
    case CB_LIMITTEXT:
        if (!s->edit) return FALSE;
        SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return s->edit ? SendMessageA(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!s->edit) return CB_ERR;
        SendMessageA(s->edit, EM_SETSEL, WPARAM(SHORT(LOWORD(lParam))),
                     LPARAM(SHORT(HIWORD(lParam))));
        return TRUE;
    case CB_GETITEMHEIGHT:
        return s->itemHeight;
    case CB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255) return CB_ERR;
        s->itemHeight = int(lParam);
        return 0;
    case SD_CBM_PICKITEM:
        userPick(hwnd, *s, int(wParam));
        return list.current;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The open list: it answers the list box's questions from its combo box, so that it paints
// as a list box does, and a click picks the item under it.
LRESULT CALLBACK comboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, 0, cs ? reinterpret_cast<LONG_PTR>(cs->lpCreateParams) : 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    auto combo = reinterpret_cast<HWND>(GetWindowLongPtrA(hwnd, 0));
    if (!combo || !IsWindow(combo)) return DefWindowProcA(hwnd, msg, wParam, lParam);
    ComboState* state = stateOf<ComboState>(combo);
    switch (msg) {
    case WM_PAINT:
        SdPaintControl(hwnd, SdLookState{});
        return 0;
    case WM_GETFONT:
        return SendMessageA(combo, WM_GETFONT, 0, 0);
    case LB_GETCOUNT:
        return SendMessageA(combo, CB_GETCOUNT, 0, 0);
    case LB_GETTEXT:
        return SendMessageA(combo, CB_GETLBTEXT, wParam, lParam);
    case LB_GETTEXTLEN:
        return SendMessageA(combo, CB_GETLBTEXTLEN, wParam, lParam);
    case LB_GETITEMDATA:
        return SendMessageA(combo, CB_GETITEMDATA, wParam, lParam);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        return SendMessageA(combo, CB_GETCURSEL, 0, 0);
    case LB_GETSEL:
        return LRESULT(SendMessageA(combo, CB_GETCURSEL, 0, 0) == LRESULT(wParam));
    case LB_GETTOPINDEX:
        return state ? state->top : 0;
    case LB_GETITEMHEIGHT:
        return SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
    case WM_VSCROLL:
        if (state) scroll(*state, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (state) turnWheel(*state, wParam);
        return 0;
    case WM_LBUTTONUP: {
        // A release on a row picks it (the bar's presses and drags come as non-client input).
        if (!state) return 0;
        RECT client{};
        GetClientRect(hwnd, &client);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!PtInRect(&client, at)) return 0;
        const int height = std::max<int>(1, int(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0)));
        const int item = state->top + int(at.y) / height;
        if (item >= 0 && item < int(SendMessageA(combo, CB_GETCOUNT, 0, 0)))
            SendMessageA(combo, SD_CBM_PICKITEM, WPARAM(item), 0);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace sdctl
