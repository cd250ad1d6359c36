// Window data, relations, text and enabled state.

#include <algorithm>
#include <cstring>

#include "WindowTable.h"
#include "win32/kernel.h"

using namespace sduser;

namespace {

// Finds the window and records ERROR_INVALID_WINDOW_HANDLE when there is none; callers just return
// their failure value.
Window* lookup(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Reads or writes `size` bytes of the window's extra bytes at `index`.
bool extraBytes(Window* w, int index, void* value, size_t size, bool write) {
    // Ordered so no sum can overflow: the index is checked against the size first, then the room
    // left. With 8 extra bytes, index 0 and size 8 pass, index 4 with size 8 fails because only 4
    // bytes remain, and index 9 fails at once.
    if (index < 0 || size_t(index) > w->extra.size() || w->extra.size() - size_t(index) < size) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    if (write)
        std::memcpy(w->extra.data() + index, value, size);
    else
        std::memcpy(value, w->extra.data() + index, size);
    return true;
}

bool isChildWindow(const Window* w) {
    return w->style & WS_CHILD;
}

} // namespace

// GWLP_ and GWL_ indexes are negative, so a non-negative index reaches the extra bytes; an unknown
// negative one also falls to the default and is refused there.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // A child's parent, or a top-level window's owner.
        return reinterpret_cast<LONG_PTR>(isChildWindow(w) ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return LONG(w->style);
    case GWL_EXSTYLE:
        return LONG(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default: {
        LONG_PTR value = 0;
        // On a bad index the error is set and 0 comes back, with nothing read.
        extraBytes(w, index, &value, sizeof value, false);
        return value;
    }
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return 0;
    SetLastError(ERROR_SUCCESS); // a previous value of 0 is then told apart from failure
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_HWNDPARENT: {
        // Changes the owner of a top-level window.
        if (isChildWindow(w)) return reinterpret_cast<LONG_PTR>(w->parent);
        HWND owner = reinterpret_cast<HWND>(value);
        if (owner && !findWindow(owner)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // Walks up the owner chain of the new owner; meeting this window, or a window inside it,
        // would make the window own itself.
        for (Window* o = findWindow(owner); o; o = findWindow(o->owner)) {
            if (o == w || isDescendant(w, o->handle)) { // no owner cycles
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
        }
        previous = reinterpret_cast<LONG_PTR>(w->owner);
        // The desktop given as owner is stored as no owner.
        w->owner = owner == userState().desktop ? nullptr : owner;
        return previous;
    }
    case GWLP_ID:
        previous = w->id;
        w->id = value;
        return previous;
    case GWL_STYLE:
        previous = LONG(w->style);
        w->style = DWORD(value);
        // Style changes mark the window table changed; the id and user data do not.
        windowsChanged();
        return previous;
    case GWL_EXSTYLE:
        previous = LONG(w->exStyle);
        w->exStyle = DWORD(value);
        windowsChanged();
        return previous;
    case GWLP_USERDATA:
        previous = w->userData;
        w->userData = value;
        return previous;
    default:
        // The old value is read first, so an out-of-range index fails before anything is written.
        if (!extraBytes(w, index, &previous, sizeof previous, false)) return 0;
        extraBytes(w, index, &value, sizeof value, true);
        return previous;
    }
}

// The LONG forms read and write 32 bits of the extra bytes; other values are truncated.
LONG GetWindowLongA(HWND hwnd, int index) {
    // A non-negative index reads 4 bytes here rather than going through the pointer form, which
    // reads sizeof(LONG_PTR) and could run past the end.
    if (index >= 0) {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        LONG value = 0;
        if (w) extraBytes(w, index, &value, sizeof value, false);
        return value;
    }
    return LONG(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        LONG previous = 0;
        if (!w || !extraBytes(w, index, &previous, sizeof previous, false)) return 0;
        // Set only after the read succeeds, so a stored 0 is told apart from failure, as in the
        // pointer form.
        SetLastError(ERROR_SUCCESS);
        extraBytes(w, index, &value, sizeof value, true);
        return previous;
    }
    return LONG(SetWindowLongPtrA(hwnd, index, value));
}

HWND GetParent(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return nullptr;
    // A WS_CHILD window gives its parent, a WS_POPUP its owner, and any other top-level window
    // none.
    if (isChildWindow(w)) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    UserLock lock = lockUser();
    UserState& state = userState();
    Window* w = lookup(child);
    if (!w) return nullptr;
    // A null new parent means the desktop.
    Window* parent = newParent ? lookup(newParent) : desktopWindow();
    if (!parent) return nullptr;
    // The desktop can't move, and a window can't go under one of its own descendants, which would
    // loop the tree.
    if (child == state.desktop || isDescendant(w, parent->handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND previous = w->parent;
    if (Window* old = findWindow(previous)) std::erase(old->children, child);
    // Placed first among the new siblings, where GW_CHILD and HWND_TOP find the top of the
    // z-order.
    parent->children.insert(parent->children.begin(), child);
    w->parent = parent->handle;
    windowsChanged();
    return previous;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    if (!w) return nullptr;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    Window* parent = findWindow(w->parent);
    // A window without a parent has no siblings to report.
    if (!parent) return nullptr;
    const std::vector<HWND>& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        // A window missing from its parent's list has neither neighbour.
        return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.end() && it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    UserLock lock = lockUser();
    UserState& state = userState();
    Window* w = lookup(hwnd);
    if (!w || hwnd == state.desktop) return nullptr;
    if (flags == GA_PARENT) return w->parent;
    // Other flags give null without setting an error.
    if (flags != GA_ROOT && flags != GA_ROOTOWNER) return nullptr;
    // Climbs the parent chain to the window just under the desktop, stopping early if a parent no
    // longer exists.
    while (w->parent != state.desktop) {
        Window* parent = findWindow(w->parent);
        if (!parent) break;
        w = parent;
    }
    if (flags == GA_ROOTOWNER) {
        size_t steps = state.windows.size(); // owner chains are kept free of cycles; be sure
        while (Window* owner = findWindow(w->owner)) {
            if (steps-- == 0) break;
            w = owner;
        }
    }
    return w->handle;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    // Only WS_CHILD links count: the walk ends at the first window lacking WS_CHILD, even if its
    // parent field matches.
    while (w && isChildWindow(w)) {
        if (w->parent == parent) return TRUE;
        w = findWindow(w->parent);
    }
    return FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = lookup(hwnd);
    // Non-child windows report id 0.
    return w && isChildWindow(w) ? int(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    UserLock lock = lockUser();
    Window* w = lookup(dialog);
    if (!w) return nullptr;
    // Only direct children are searched, in z-order, and the first with the id wins.
    for (HWND c : w->children) {
        Window* child = findWindow(c);
        if (child && int(child->id) == id) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through WM_SETTEXT, so the window procedure decides where the text is kept.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    if (!text || maxCount <= 0) return 0;
    // The buffer holds an empty string on every later failure.
    text[0] = '\0';
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT copied =
        SendMessageA(hwnd, WM_GETTEXT, WPARAM(maxCount), reinterpret_cast<LPARAM>(text));
    // The copy count is kept inside the buffer: with maxCount 10, a reply of 15 gives 9, and a
    // negative one gives 0.
    return int(std::clamp<LRESULT>(copied, 0, maxCount - 1));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return int(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was disabled before the call.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    bool loseFocus = false;
    HWND loseCapture = nullptr;
    {
        UserLock lock = lockUser();
        Window* w = lookup(hwnd);
        if (!w) return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        // No change: no WM_ENABLE and no focus or capture change.
        if (wasDisabled == !enable) return wasDisabled;
        windowsChanged();
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            UserState& state = userState();
            loseFocus = state.focus && isDescendant(w, state.focus);
            // A disabled window takes no mouse input: a drag held inside it ends, so that a
            // modal dialog opened from a button-up gets its first click.
            if (state.capture && isDescendant(w, state.capture)) loseCapture = state.capture;
        }
    }
    if (loseFocus) setFocusTo(nullptr);
    // Released only if the same window still holds capture after the focus change, whose messages
    // may have moved it.
    if (loseCapture && GetCapture() == loseCapture) ReleaseCapture();
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    UserLock lock = lockUser();
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}
