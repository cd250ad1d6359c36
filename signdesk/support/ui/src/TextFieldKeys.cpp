#include "support/TextFieldKeys.h"

#include <strings.h>

namespace {
constexpr int kLastFunctionKey = VK_F1 + 23; // F24
} // namespace

// A text field keeps the keys it edits with and the design's editing shortcuts: its own window
// procedure answers them (Ctrl+Z and Alt+Backspace undo its typing, Ctrl+A, C, X and V select,
// copy, cut and paste, the rest do nothing), where the frame would undo, delete or duplicate
// in the design, out of the user's sight.
//
//   held           keys the field keeps
//   none, Shift    all but F1-F24: characters, Backspace, Delete, Insert, Home, End, arrows
//   Ctrl (+Shift)  Z Y X C V A D (the Edit menu's), Insert, Backspace, Delete, Home, End, arrows
//   Alt            Backspace
//
// The other shortcuts (the file's Ctrl+N, O, S, P, K, Ctrl+Shift+P, zoom, F1, F5) stay the
// frame's, and Alt with another key opens the menus.
bool IsTextFieldKey(const MSG& msg) {
    const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (!keyDown && msg.message != WM_CHAR) return false;
    char className[16] = {};
    if (msg.hwnd == nullptr || ::GetClassNameA(msg.hwnd, className, sizeof className) == 0 ||
        strcasecmp(className, "Edit") != 0)
        return false;
    if (msg.message == WM_CHAR) return true; // typed
    const int key = int(msg.wParam & 0xFF);
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool alt = ::GetKeyState(VK_MENU) < 0;
    if (alt) return !ctrl && key == VK_BACK;
    switch (key) {
    case VK_INSERT:
    case VK_BACK:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        break;
    }
    if (ctrl) {
        switch (key) {
        case 'Z':
        case 'Y':
        case 'X':
        case 'C':
        case 'V':
        case 'A':
        case 'D':
            return true;
        default:
            return false;
        }
    }
    return key < VK_F1 || key > kLastFunctionKey;
}
