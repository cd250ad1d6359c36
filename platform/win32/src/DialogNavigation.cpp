// The dialog keyboard interface and the item functions.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ControlSupport.h"
#include "DialogManager.h"
#include "win32/kernel.h"

using namespace sddlg;

namespace {

// A control takes part in tab, arrow and mnemonic searches only while it is both visible and
// enabled.
bool takesPart(HWND hwnd) {
    DWORD style = sdctl::styleOf(hwnd);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in tab order: z-order, entering children that hold controls of
// their own (WS_EX_CONTROLPARENT), as property pages do.
void collect(HWND parent, std::vector<HWND>& out) {
    // A control parent is entered only while it takes part; a hidden or disabled one is listed as
    // a single control, so none of its children appear in the order.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if ((GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && takesPart(c))
            collect(c, out);
        else
            out.push_back(c);
    }
}

// The listed control that holds a window: the window itself, or the control it lies in (the
// focus of a drop-down combo box lies in the box's field, a child of the box). Every search
// that starts from the focus starts from here; a window no listed control holds stays itself.
HWND holderOf(const std::vector<HWND>& order, HWND dialog, HWND window) {
    // The walk climbs parents up to, but not including, the dialog, so the nearest listed ancestor
    // wins; for example, a combo box's edit field maps to the combo box.
    for (HWND w = window; w && w != dialog; w = GetParent(w))
        if (std::find(order.begin(), order.end(), w) != order.end()) return w;
    return window;
}

// Rebuilds the whole order on each call, for callers that make a single lookup.
HWND holderOf(HWND dialog, HWND window) {
    std::vector<HWND> order;
    collect(dialog, order);
    return holderOf(order, dialog, window);
}

HWND nextOf(const std::vector<HWND>& order, HWND from, bool previous,
            const std::function<bool(HWND)>& accept) {
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), from);
    long n = long(order.size());
    // When `from` is not listed, a forward search starts at -1, so k = 1 gives index 0; a backward
    // one starts at 0, so k = 1 wraps to n - 1, the last control.
    long start = at == order.end() ? (previous ? 0 : -1) : long(at - order.begin());
    for (long k = 1; k <= n; ++k) {
        // The double modulo keeps negative steps in range: with n = 4, start = 0 and previous, i =
        // ((0 - 1) % 4 + 4) % 4 = 3.
        long i = ((start + (previous ? -k : k)) % n + n) % n;
        if (accept(order[size_t(i)])) return order[size_t(i)];
    }
    return nullptr;
}

// Every item function below reports a missing id through this error, then returns FALSE or 0.
HWND dialogItem(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return item;
}

// Only auto radio buttons are clicked when an arrow key moves onto them; any other control in the
// group just takes the focus.
bool isAutoRadio(HWND hwnd) {
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string(name) == "Button" &&
           (sdctl::styleOf(hwnd) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Enter: the focused push button, else the default one, else IDOK.
void pressDefault(HWND dialog, HWND focus, LRESULT focusCode) {
    int id = IDOK;
    // The focused control counts as the button to press only when its dialog code marks it as a
    // push button.
    if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        id = GetDlgCtrlID(focus);
    } else {
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // DM_GETDEFID carries DC_HASDEFID in its high word only when a default id is set;
        // otherwise IDOK stays.
        if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
    }
    // With no such item, the command is still sent, with a null control handle; only a disabled
    // button stops it, with a beep.
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The character a control's text marks with '&' ("&&" is a plain '&'), upper-cased; 0 for none.
char mnemonicOf(HWND hwnd) {
    // Only the first 255 bytes of the text are searched.
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        // A lone '&' at the end of the text gives toupper('\0'), which is 0, the same as no
        // mnemonic.
        return char(std::toupper(static_cast<unsigned char>(p[1])));
    }
    return 0;
}

// The control whose mnemonic the character is acts as clicked: a button is pressed (a check
// box or radio button changes as by a click), a label or a group box gives the focus to the
// next control that takes it. False when no control of the dialog has that mnemonic.
bool takeMnemonic(HWND dialog, char ch) {
    // Both the typed character and each mnemonic are upper-cased, so 'a' and 'A' match.
    const char wanted = char(std::toupper(static_cast<unsigned char>(ch)));
    std::vector<HWND> order;
    collect(dialog, order);
    for (HWND c : order) {
        if (!takesPart(c) || mnemonicOf(c) != wanted) continue;
        char name[16] = {};
        GetClassNameA(c, name, sizeof name);
        const DWORD style = sdctl::styleOf(c);
        const bool label = std::string(name) == "Static" ||
                           (std::string(name) == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX);
        // An SS_NOPREFIX label shows its '&' literally, so it has no mnemonic.
        if (std::string(name) == "Static" && (style & SS_NOPREFIX)) continue;
        if (label) {
            // The search wraps past the end of the order; a label with no tab stop after it still
            // consumes the key.
            HWND next = nextOf(order, c, false, [](HWND h) {
                return takesPart(h) && (sdctl::styleOf(h) & WS_TABSTOP);
            });
            if (next) focusControl(dialog, next);
            return true;
        }
        // A control of any other class whose text happens to mark this letter is passed over, and
        // the search goes on.
        if (std::string(name) != "Button") continue;
        focusControl(dialog, c);
        SendMessageA(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> order;
    collect(dialog, order);
    // Mapping through holderOf lets a search start from a combo box's inner field as if from the
    // box itself.
    HWND found = nextOf(order, holderOf(order, dialog, control), previous,
                        [](HWND c) { return takesPart(c) && (sdctl::styleOf(c) & WS_TABSTOP); });
    // When no other control takes a tab stop, the control passed in is returned unchanged.
    return found ? found : control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog) || !control || !IsChild(dialog, control)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND from = holderOf(dialog, control);
    std::vector<HWND> group = sdctl::groupOf(from);
    // The group is stepped through by visibility and enablement alone; WS_TABSTOP is not needed
    // within a group.
    HWND found = nextOf(group, from, previous, takesPart);
    return found ? found : control;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    // FALSE leaves messages for other windows to the caller's own dispatch.
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    // Alt with a letter, or a letter where the focus takes no characters (a button's): the
    // mnemonic of that letter.
    if ((msg->message == WM_SYSCHAR || msg->message == WM_CHAR) &&
        std::isalnum(static_cast<unsigned char>(msg->wParam))) {
        const LRESULT code =
            focus ? SendMessageA(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg))
                  : 0;
        const bool focusTypes = code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        // Alt with a letter always tries a mnemonic; a plain letter does so only when the focus
        // takes no characters, so typing in an edit is not taken. When no mnemonic matches, the
        // message goes on below.
        if ((msg->message == WM_SYSCHAR || !focusTypes) && takeMnemonic(dialog, char(msg->wParam)))
            return TRUE;
    }
    if (msg->message == WM_KEYDOWN) {
        // The code is asked of the message's window, which may differ from the focus that arrow
        // and Enter handling use.
        LRESULT code =
            SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        // The focus of a combo box lies in its field: the combo box decides.
        HWND parent = GetParent(msg->hwnd);
        // Only the parent's DLGC_WANTMESSAGE bit is merged, so a combo box can claim keys that its
        // field would give up.
        if (parent && parent != dialog && IsChild(dialog, parent))
            code |=
                SendMessageA(parent, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) &
                DLGC_WANTMESSAGE;
        bool wantsAll = code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (wantsAll || (code & DLGC_WANTTAB)) break;
            // A wParam of 1 asks WM_NEXTDLGCTL for the previous control.
            SendMessageA(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (wantsAll || (code & DLGC_WANTARROWS) || !focus || !IsChild(dialog, focus)) break;
            bool back = msg->wParam == WPARAM(VK_LEFT) || msg->wParam == WPARAM(VK_UP);
            HWND next = GetNextDlgGroupItem(dialog, focus, back ? TRUE : FALSE);
            // Getting back the focus's own holder means a group of one; nothing moves, but the key
            // is still consumed.
            if (next && next != holderOf(dialog, focus)) {
                focusControl(dialog, next);
                if (isAutoRadio(next)) SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN:
            if (wantsAll) break;
            // A focus outside the dialog is not offered as the button; its dialog code is then
            // ignored by pressDefault.
            pressDefault(dialog, focus && IsChild(dialog, focus) ? focus : nullptr,
                         focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0);
            return TRUE;
        case VK_ESCAPE: {
            if (wantsAll) break;
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            // A disabled Cancel consumes Escape silently, unlike Enter's beep.
            if (cancel && !IsWindowEnabled(cancel)) return TRUE;
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            break;
        }
    }
    // Every other message for the dialog is translated and dispatched here and reported as
    // handled, so the caller must not dispatch it again.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    if (!rect || !IsWindow(dialog)) {
        // A null rect is reported as a bad parameter; otherwise the dialog handle is at fault.
        SetLastError(rect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    rect->left = mapX(rect->left);
    rect->right = mapX(rect->right);
    rect->top = mapY(rect->top);
    rect->bottom = mapY(rect->bottom);
    return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND item = dialogItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    // The buffer is emptied first, so a missing item leaves an empty string rather than old text.
    if (text && maxCount > 0) text[0] = '\0';
    HWND item = dialogItem(dialog, id);
    return item ? UINT(GetWindowTextA(item, text, maxCount)) : 0;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND item = dialogItem(dialog, id);
    if (!item) return 0;
    int length = GetWindowTextLengthA(item);
    std::string text(size_t(length) + 1, '\0');
    GetWindowTextA(item, text.data(), length + 1);
    // Trims the string to the bytes actually copied, in case the control returned fewer than it
    // reported.
    text.resize(std::strlen(text.c_str()));
    size_t at = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    // Only spaces and tabs are trimmed; empty or blank text gives 0 with the flag left FALSE.
    if (at == std::string::npos) return 0;
    std::string number = text.substr(at, end - at + 1);
    bool negative = !number.empty() && number[0] == '-';
    std::string digits = negative ? number.substr(1) : number;
    // Only an optional leading '-' followed by digits is accepted; "+5" and "1 2" fail.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // Unsigned reading rejects any minus sign, even in "-0".
    if (negative && !isSigned) return 0;
    errno = 0;
    long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE) return 0;
    // For example, signed "2147483648" exceeds INT_MAX and fails, while unsigned "4294967295"
    // passes.
    if (isSigned ? (value < INT_MIN || value > INT_MAX) : (value > (long long)UINT_MAX)) return 0;
    if (translated) *translated = TRUE;
    // A signed -5 comes back as the UINT 4294967291, the same bits.
    return isSigned ? UINT(int(value)) : UINT(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // Signed formatting reinterprets the bits: 4294967295 is written as "-1".
    std::string text = isSigned ? std::to_string(int(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = dialogItem(dialog, id);
    if (!item) return FALSE;
    // The check value is passed on as it is; TRUE means only that the item exists.
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = dialogItem(dialog, id);
    return item ? UINT(SendMessageA(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog) || firstId > lastId) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Ids in the range with no item are skipped; a checkId outside the range unchecks every
    // button.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessageA(item, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = dialogItem(dialog, id);
    // A missing item returns 0, which cannot be told from a reply of 0 except by the last error.
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}
