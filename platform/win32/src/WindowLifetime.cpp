// Creation and destruction of windows.

#include <algorithm>

#include "WindowTable.h"
#include "win32/Screen.h"
#include "win32/kernel.h"
#include "win32/menu.h"

using namespace sduser;

namespace {

// 1 << 27 is 134217728. With every position kept within ±2^27 and every extent within 0..2^27,
// left plus width reaches at most 2^28, so the sums that build a window rectangle cannot overflow
// a LONG.
constexpr LONG coordinateLimit = 1 << 27;

// A position such as -500000000 becomes -134217728.
LONG clampCoordinate(int v) {
    return std::clamp<LONG>(v, -coordinateLimit, coordinateLimit);
}
// A negative width or height becomes 0, so right is never left of left.
LONG clampExtent(int v) {
    return std::clamp<LONG>(v, 0, coordinateLimit);
}

// Climbs parent links while the window is a child and stops below the desktop or at a parent that
// no longer exists. It returns the top-level ancestor, or nullptr if hwnd itself is unknown.
HWND rootOf(HWND hwnd) {
    Window* w = findWindow(hwnd);
    while (w && (w->style & WS_CHILD)) {
        Window* parent = findWindow(w->parent);
        if (!parent || parent->handle == userState().desktop) break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

// Removes a window whose procedure has had WM_NCDESTROY (or never ran).
void release(HWND hwnd) {
    // Takes the lock itself, so callers must not hold it. No messages are sent from here.
    UserLock lock = lockUser();
    UserState& state = userState();
    Window* w = findWindow(hwnd);
    if (!w) return;
    // Timers, queued messages, focus, activation, capture, the parent's child list and other
    // windows' owner fields must drop this handle before it leaves the table, or they would keep a
    // handle that no longer resolves.
    removeTimersOf(hwnd);
    removePostedFor(hwnd);
    if (state.focus == hwnd) state.focus = nullptr;
    if (state.active == hwnd) state.active = nullptr;
    if (state.capture == hwnd) state.capture = nullptr;
    if (Window* parent = findWindow(w->parent)) std::erase(parent->children, hwnd);
    for (auto& [key, other] : state.windows)
        if (other->owner == hwnd) other->owner = nullptr;
    // The class count drops before the erase, because erasing frees the Window that `w` points to.
    if (w->windowClass) --w->windowClass->windowCount;
    // The key is the handle's integer value, the same key CreateWindowExA uses in emplace.
    state.windows.erase(reinterpret_cast<UINT_PTR>(hwnd));
    windowsChanged();
}

// Each phase reads the table under the lock and releases it before any procedure runs. Procedures
// can re-enter and destroy windows, so the window is looked up again after every unlocked step and
// the function returns if it is gone.
void destroyTree(HWND hwnd, bool sendDestroy) {
    std::vector<HWND> owned;
    HWND lostFocus = nullptr;
    HWND lostCapture = nullptr;
    {
        UserLock lock = lockUser();
        UserState& state = userState();
        Window* w = findWindow(hwnd);
        if (!w) return;
        // Set first, so a nested DestroyWindow on this window returns FALSE and the owned and
        // child scans below skip it, which stops the recursion from looping.
        w->destroying = true;
        for (auto& [key, other] : state.windows)
            if (other->owner == hwnd && !other->destroying) owned.push_back(other->handle);
    }
    // Owned windows go away before the owner gets any message.
    for (HWND o : owned)
        DestroyWindow(o);
    {
        UserLock lock = lockUser();
        UserState& state = userState();
        Window* w = findWindow(hwnd);
        if (!w) return;
        // Focus or capture inside the dying subtree is cleared under the lock. WM_KILLFOCUS and
        // WM_CAPTURECHANGED are sent only after the lock is dropped.
        if (state.focus && isDescendant(w, state.focus)) {
            lostFocus = state.focus;
            state.focus = nullptr;
        }
        if (state.capture && isDescendant(w, state.capture)) {
            lostCapture = state.capture;
            state.capture = nullptr;
        }
        w->style &= ~WS_VISIBLE;
        windowsChanged();
    }
    if (lostFocus) callProc(lostFocus, WM_KILLFOCUS, 0, 0);
    if (lostCapture) callProc(lostCapture, WM_CAPTURECHANGED, 0, 0);
    // sendDestroy is false only when WM_NCCREATE refused creation, and then WM_DESTROY is skipped.
    if (sendDestroy) callProc(hwnd, WM_DESTROY, 0, 0);
    // Children made while the window was going away are destroyed as well.
    for (int round = 0; round < 100; ++round) {
        std::vector<HWND> children;
        {
            UserLock lock = lockUser();
            Window* w = findWindow(hwnd);
            if (!w) return;
            for (HWND c : w->children) {
                Window* child = findWindow(c);
                if (child && !child->destroying) children.push_back(c);
            }
        }
        if (children.empty()) break;
        for (HWND c : children) {
            bool pending;
            {
                // Destroying an earlier sibling may already have removed this child or started on
                // it, so its state is checked again before recursing.
                UserLock lock = lockUser();
                Window* child = findWindow(c);
                pending = child && !child->destroying;
            }
            if (pending) destroyTree(c, true);
        }
    }
    // WM_NCDESTROY is the last message the procedure receives; the handle is invalid after
    // release.
    callProc(hwnd, WM_NCDESTROY, 0, 0);
    release(hwnd);
}

} // namespace

// The window is built and entered in the table under one lock. The creation messages are then sent
// unlocked, and after each one the function returns nullptr if a procedure has destroyed the
// window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    HWND hwnd = nullptr;
    CREATESTRUCTA cs{};
    {
        UserLock lock = lockUser();
        UserState& state = userState();
        WindowClass* windowClass = findClass(className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow = nullptr;
        if (parent) {
            parentWindow = findWindow(parent);
            if (!parentWindow) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        // A WS_CHILD window needs a valid parent; a null parent fails with ERROR_TLW_WITH_WSCHILD.
        bool child = style & WS_CHILD;
        if (child && !parentWindow) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }

        auto w = std::make_unique<Window>();
        // Each window takes the current counter value, and the counter steps by 4.
        hwnd = reinterpret_cast<HWND>(state.nextHandle);
        state.nextHandle += 4;
        w->handle = hwnd;
        w->windowClass = windowClass;
        w->proc = windowClass->proc;
        w->instance = instance;
        // Visible, minimized and maximized are removed here and applied from the caller's style
        // only after WM_CREATE.
        w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->exStyle = exStyle;
        w->extra.assign(size_t(windowClass->windowExtra), 0);
        Window* desktop = desktopWindow();
        if (child) {
            w->parent = parent;
            // For a child window, the menu argument is its control id.
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else {
            // A top-level window always hangs under the desktop; a non-desktop parent argument
            // only makes that parent's top-level ancestor the owner.
            w->parent = desktop->handle;
            if (parentWindow && parentWindow != desktop) w->owner = rootOf(parent);
        }

        // CW_USEDEFAULT means something only for overlapped windows.
        bool overlapped = !(style & (WS_CHILD | WS_POPUP));
        const RECT area = SdGetScreen().workArea;
        const int areaWidth = int(area.right - area.left), areaHeight = int(area.bottom - area.top);
        // With a 1600×1200 work area at 0,0, an overlapped window gets x = 100 and y = 100, and
        // the caller's y is ignored. Child and popup windows get 0,0.
        if (x == CW_USEDEFAULT) {
            w->defaultPlace = overlapped;
            x = overlapped ? int(area.left) + areaWidth / 16 : 0;
            y = overlapped ? int(area.top) + areaHeight / 16 : 0;
        }
        // A default width also decides the height: 1200 by 900 in the example above, or 0 by 0
        // when the window is not overlapped.
        if (width == CW_USEDEFAULT) {
            width = overlapped ? areaWidth * 3 / 4 : 0;
            height = overlapped ? areaHeight * 3 / 4 : 0;
        }
        // A default height on its own means 0.
        if (height == CW_USEDEFAULT) height = 0;
        LONG left = clampCoordinate(x);
        LONG top = clampCoordinate(y);
        w->rect = RECT{left, top, left + clampExtent(width), top + clampExtent(height)};
        w->normalRect = w->rect;

        // This lookup cannot fail, since w->parent is either a validated parent or the desktop.
        Window* parentOfWindow = findWindow(w->parent);
        parentOfWindow->children.insert(parentOfWindow->children.begin(), hwnd);
        ++windowClass->windowCount;

        // cs lives in this frame and is passed by address to WM_NCCREATE and WM_CREATE.
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = parent;
        cs.cx = int(w->rect.right - w->rect.left);
        cs.cy = int(w->rect.bottom - w->rect.top);
        cs.x = int(left);
        cs.y = int(top);
        cs.style = LONG(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
        // `w` is moved from after this line, which is why cs was filled first.
        state.windows.emplace(reinterpret_cast<UINT_PTR>(hwnd), std::move(w));
        windowsChanged();
    }

    // A top-level window's menu is its menu bar from the start.
    if (menu && !(style & WS_CHILD) && IsMenu(menu)) SetMenu(hwnd, menu);
    // A top-level window starts no larger than its largest size.
    if (!(style & WS_CHILD)) {
        // The size limit is queried before the lock is taken, and cs is updated so the creation
        // messages see the reduced size.
        MINMAXINFO info{};
        SdQueryMinMaxInfo(hwnd, &info);
        UserLock lock = lockUser();
        if (Window* w = findWindow(hwnd)) {
            w->rect.right = std::min(w->rect.right, w->rect.left + info.ptMaxTrackSize.x);
            w->rect.bottom = std::min(w->rect.bottom, w->rect.top + info.ptMaxTrackSize.y);
            w->normalRect = w->rect;
            cs.cx = int(w->rect.right - w->rect.left);
            cs.cy = int(w->rect.bottom - w->rect.top);
        }
    }
    LPARAM create = reinterpret_cast<LPARAM>(&cs);
    // WM_NCCREATE returning 0 fails creation, and the window is torn down without WM_DESTROY.
    if (!callProc(hwnd, WM_NCCREATE, 0, create)) {
        if (IsWindow(hwnd)) destroyTree(hwnd, false);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (!IsWindow(hwnd)) return nullptr;
    {
        RECT r{};
        {
            UserLock lock = lockUser();
            if (Window* w = findWindow(hwnd)) r = w->rect;
        }
        // The stored window rectangle is passed through the non-client calculation before
        // WM_CREATE.
        askClientArea(hwnd, r, r, nullptr);
    }
    if (!IsWindow(hwnd)) return nullptr;
    // Only -1 from WM_CREATE fails creation; that window does get WM_DESTROY.
    if (callProc(hwnd, WM_CREATE, 0, create) == -1) {
        if (IsWindow(hwnd)) destroyTree(hwnd, true);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;

    RECT client{};
    LONG left = 0;
    LONG top = 0;
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) return nullptr;
        client = clientRect(w);
        left = w->rect.left;
        top = w->rect.top;
    }
    // Sizes are cut to 16 bits: a client width of 70000 arrives as 4464.
    callProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    // A left edge of -10 is packed as 0xFFF6, which GET_X_LPARAM reads back as -10.
    callProc(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(left), WORD(top)));
    // The minimize and maximize bits stripped earlier are applied from the caller's original
    // style.
    if (style & WS_MINIMIZE)
        setShowState(hwnd, ShowState::Minimized, 0);
    else if (style & WS_MAXIMIZE)
        setShowState(hwnd, ShowState::Maximized, 0);
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOWNA);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Returns FALSE without setting an error when the window is already being destroyed.
BOOL DestroyWindow(HWND hwnd) {
    {
        UserLock lock = lockUser();
        Window* w = findWindow(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (hwnd == userState().desktop) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying) return FALSE; // already on its way
    }
    // Called while the window is still fully in the table, before any destroy message is sent.
    activeWindowGoing(hwnd);
    destroyTree(hwnd, true);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    UserLock lock = lockUser();
    return findWindow(hwnd) != nullptr;
}

HWND GetDesktopWindow() {
    UserLock lock = lockUser();
    return desktopWindow()->handle;
}

namespace sduser {

// Destroys every window but the desktop, then forgets the classes.
void destroyAllWindows() {
    // Destroys the desktop's children with messages, reading the list again each round, because
    // destruction can create new top-level windows.
    for (int round = 0; round < 100; ++round) {
        std::vector<HWND> topLevel;
        {
            UserLock lock = lockUser();
            topLevel = desktopWindow()->children;
        }
        if (topLevel.empty()) break;
        for (HWND hwnd : topLevel)
            if (IsWindow(hwnd)) destroyTree(hwnd, true);
    }
    UserLock lock = lockUser();
    UserState& state = userState();
    // Windows that kept making windows while being destroyed are dropped without messages.
    while (!desktopWindow()->children.empty()) {
        // Whatever is left is marked as destroying and released in reverse subtree order. Each
        // release of the front window removes it from the desktop's children, so the loop ends.
        for (HWND hwnd : subtree(desktopWindow()->children.front()))
            if (Window* w = findWindow(hwnd)) w->destroying = true;
        std::vector<HWND> all = subtree(desktopWindow()->children.front());
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            release(*it);
    }
    // Classes are forgotten only after every window has dropped its class count.
    state.classes.clear();
}

} // namespace sduser
