/*
 * Drives Win32 dialog controls from tests by sending or posting the messages a user's mouse and
 * keyboard would produce, then draining the thread's queue with PumpDialog so each action's
 * effects are done when the call returns. Each action that names a control first passes the
 * control helper, which records a non-fatal gtest failure and refuses when the control is absent,
 * hidden or disabled. Accepted actions are logged through SdLogDialogAction. Type and Select move
 * focus with WM_NEXTDLGCTL before sending input, and TextOf reads a control's text back for
 * checks.
 */
#include "testing/DialogDriver.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace sdtest {

namespace {

// Returns the control only when it exists, has the WS_VISIBLE style bit and is enabled; otherwise
// it adds a failure naming the action and returns null, so callers return false having sent
// nothing. Only the hidden-or-disabled case is also logged as refused.
HWND control(HWND dialog, int id, const char* action) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        ADD_FAILURE() << action << ": the dialog has no control " << id;
        return nullptr;
    }
    if (!(GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(item)) {
        ADD_FAILURE() << action << ": control " << id << " is hidden or disabled";
        SdLogDialogAction(dialog, std::string(action) + " " + std::to_string(id) + " refused");
        return nullptr;
    }
    return item;
}

// The window that takes keys for a control: a combo box's field, else itself.
HWND keyTarget(HWND item) {
    // A control with no child of id SD_COMBO_EDIT_ID takes keys itself.
    HWND field = GetDlgItem(item, SD_COMBO_EDIT_ID);
    return field ? field : item;
}

// Both messages are posted, not sent, so they wait in order in the queue and nothing handles them
// until the caller pumps.
void postKey(HWND target, int vk) {
    PostMessageA(target, WM_KEYDOWN, WPARAM(vk), 1);
    PostMessageA(target, WM_KEYUP, WPARAM(vk), LPARAM(0xC0000001u));
}

} // namespace

// Hands each queued message for the thread to SdHandleDialogMessage until the queue is empty.
// WM_QUIT is posted again and ends the loop so an outer loop still sees it. Passing limit counts
// as a runaway: with limit 3 the fourth message is removed but not handled, a failure is added and
// 4 is returned.
int PumpDialog(int limit) {
    MSG msg;
    int count = 0;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (++count > limit) {
            ADD_FAILURE() << "the message queue did not run dry after " << limit << " messages";
            break;
        }
        SdHandleDialogMessage(msg);
    }
    return count;
}

bool FocusControl(HWND dialog, int id) {
    HWND item = control(dialog, id, "focus");
    if (!item) return false;
    SdLogDialogAction(dialog, "focus " + std::to_string(id));
    // With a nonzero lParam, WM_NEXTDLGCTL takes wParam as the window to focus, so the dialog
    // manager moves focus and the default button as it would for tabbing.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    return true;
}

// x and y are client coordinates of the control, packed into 16-bit words; the click is complete
// on return because the down and up pair is pumped.
bool ClickAt(HWND dialog, int id, int x, int y) {
    HWND item = control(dialog, id, "click");
    if (!item) return false;
    SdLogDialogAction(dialog, "click " + std::to_string(id));
    PostMessageA(item, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    PostMessageA(item, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    PumpDialog();
    return true;
}

// Clicks the middle of the control's client area: an 80 by 24 control is clicked at (40, 12). A
// missing control leaves r zero and ClickAt reports the failure.
bool Click(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    RECT r{};
    if (item) GetClientRect(item, &r);
    return ClickAt(dialog, id, int(r.right / 2), int(r.bottom / 2));
}

// Control characters become virtual-key presses and every other byte is posted as WM_CHAR, pumping
// after each one.
bool Type(HWND dialog, int id, const std::string& text) {
    HWND item = control(dialog, id, "type");
    if (!item) return false;
    SdLogDialogAction(dialog, "type " + std::to_string(id) + " \"" + text + "\"");
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    HWND target = keyTarget(item);
    // Selecting from 0 to -1 selects all existing text, so the first typed character replaces it.
    SendMessageA(target, EM_SETSEL, 0, -1);
    for (char c : text) {
        switch (c) {
        case '\r':
            postKey(target, VK_RETURN);
            break;
        case '\b':
            postKey(target, VK_BACK);
            break;
        case '\t':
            postKey(target, VK_TAB);
            break;
        case '\x1b':
            postKey(target, VK_ESCAPE);
            break;
        default:
            PostMessageA(target, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
            break;
        }
        PumpDialog();
        // The next character goes to whatever now has focus, so in "a\tb" the b lands in the
        // control the tab moved to; with no focus the previous target is kept.
        target = GetFocus() ? GetFocus() : target;
    }
    return true;
}

// Skips the visibility check and goes to the focused window, or to the dialog itself when nothing
// has focus.
void PressKey(HWND dialog, int virtualKey) {
    SdLogDialogAction(dialog, "key " + std::to_string(virtualKey));
    HWND focus = GetFocus();
    postKey(focus ? focus : dialog, virtualKey);
    PumpDialog();
}

// Any class other than "ComboBox" is handled as a list box. Searching from -1 covers the whole
// list, and a negative index means the exact text was not found.
bool Select(HWND dialog, int id, const std::string& text) {
    HWND item = control(dialog, id, "select");
    if (!item) return false;
    char name[32] = {};
    GetClassNameA(item, name, sizeof name);
    bool combo = std::string(name) == "ComboBox";
    LRESULT index = SendMessageA(item, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) {
        ADD_FAILURE() << "select: control " << id << " has no item \"" << text << "\"";
        return false;
    }
    SdLogDialogAction(dialog, "select " + std::to_string(id) + " \"" + text + "\"");
    if (combo) {
        SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
        // The drop-down is opened before SD_CBM_PICKITEM is sent with the found index.
        SendMessageA(item, CB_SHOWDROPDOWN, TRUE, 0);
        SendMessageA(item, SD_CBM_PICKITEM, WPARAM(index), 0);
    } else {
        RECT r{};
        // Scrolling the item to the top puts its rectangle in view, so the click one pixel inside
        // its top-left corner lands on it.
        SendMessageA(item, LB_SETTOPINDEX, WPARAM(index), 0);
        SendMessageA(item, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        PostMessageA(item, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(r.left + 1), WORD(r.top + 1)));
        PostMessageA(item, WM_LBUTTONUP, 0, MAKELPARAM(WORD(r.left + 1), WORD(r.top + 1)));
    }
    PumpDialog();
    return true;
}

// The buffer has room for the terminator; the result is cut to the count actually copied, and a
// missing control gives an empty string.
std::string TextOf(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int length = item ? GetWindowTextLengthA(item) : 0;
    std::string text(std::size_t(std::max(length, 0)) + 1, '\0');
    const int copied = GetDlgItemTextA(dialog, id, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

} // namespace sdtest
