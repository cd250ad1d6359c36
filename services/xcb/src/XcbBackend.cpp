// The display backend on X11: each visible top-level window is one X window showing the
// picture PrintWindow composes; X input goes into the layer's input router.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
// The header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KeyTable.h"
#include "TopWindow.h"
#include "XcbClipboard.h"
#include "XcbTopWindows.h"
#include "XdndTarget.h"
#include "win32/DisplayBackend.h"
#include "win32/InputRouter.h"
#include "win32/WindowLook.h"
#include "win32/kernel.h"
#include "win32/nls.h"
#include "win32/resource.h"
#include "win32/wingdi.h"

namespace sdxcb {

namespace {

class XcbBackend : public SdDisplayBackend {
public:
    XcbBackend(xcb_connection_t* c, xcb_screen_t* screen) : conn_(c), screen_(screen) {
        wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        gc_ = xcb_generate_id(conn_);
        xcb_create_gc(conn_, gc_, screen_->root, 0, nullptr);
        maxRequestBytes_ = size_t(xcb_get_maximum_request_length(conn_)) * 4;
        const char* noShm = std::getenv("SDXCB_NO_SHM");
        if (!noShm || !*noShm) {
            xcb_shm_query_version_reply_t* v =
                xcb_shm_query_version_reply(conn_, xcb_shm_query_version(conn_), nullptr);
            shm_ = v != nullptr;
            free(v);
        }
        clipboard_ = std::make_unique<XcbClipboard>(conn_, screen_, maxRequestBytes_,
                                                    [this] { return readEvents(); });
        xdnd_ =
            std::make_unique<XdndTarget>(conn_, [this](xcb_window_t id) { return windowOf(id); });
        windows_ = std::make_unique<XcbTopWindows>(conn_, screen_, tops_, *xdnd_);
        setUpKeyboard();
        if (xcb_cursor_context_new(conn_, screen_, &cursors_) < 0) cursors_ = nullptr;
    }

    ~XcbBackend() override {
        for (xcb_generic_event_t* event : waiting_)
            free(event);
        forgetHeldKeys();
        for (auto& [hwnd, top] : tops_) {
            if (!xcb_connection_has_error(conn_)) xcb_destroy_window(conn_, top.id);
            release(top);
            SdForgetComposedWindow(hwnd);
        }
        DeleteObject(changed_);
        clipboard_.reset();
        if (cursors_) {
            for (auto& [handle, id] : cursorIds_)
                if (!xcb_connection_has_error(conn_)) xcb_free_cursor(conn_, id);
            xcb_cursor_context_free(cursors_);
        }
        if (compose_) xkb_compose_state_unref(compose_);
        if (keyState_) xkb_state_unref(keyState_);
        if (keymap_) xkb_keymap_unref(keymap_);
        if (xkb_) xkb_context_unref(xkb_);
        xcb_disconnect(conn_);
        if (wakeFd_ >= 0) close(wakeFd_);
    }

    bool pump(DWORD timeout) override {
        if (xcb_connection_has_error(conn_)) return false;
        // A window procedure called from here (WM_SETCURSOR, WM_GETTEXT) that peeks does not
        // start a second round.
        if (pumping_) return true;
        pumping_ = true;
        const bool alive = pumpOnce(timeout);
        pumping_ = false;
        return alive;
    }

    bool pumpOnce(DWORD timeout) {
        show();
        if (!readEvents()) return false;
        if (timeout == 0) return true;
        pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        poll(fds, 2, timeout == INFINITE ? -1 : int(std::min<DWORD>(timeout, 0x7fffffff)));
        uint64_t count = 0;
        if (fds[1].revents & POLLIN) (void)!read(wakeFd_, &count, sizeof count);
        return readEvents();
    }

    void present() override {
        if (pumping_ || reading_ || xcb_connection_has_error(conn_)) return;
        pumping_ = true;
        // Only what is painted already: a paint pending waits for the loop, as on Windows
        // (a window painted in the middle of a command would show a state half made).
        if (show(false)) putBackUncovered();
        // Taken by the server before the program goes on: what it shows is what was sent.
        free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        pumping_ = false;
    }

    void wake() override {
        uint64_t one = 1;
        (void)!write(wakeFd_, &one, sizeof one);
    }

    void clipboardOwned() override { clipboard_->owned(); }

    void clipboardImport() override { clipboard_->import(); }

private:
    void setUpKeyboard() {
        if (!xkb_x11_setup_xkb_extension(
                conn_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent_, nullptr))
            return;
        xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        deviceId_ = xkb_x11_get_core_keyboard_device_id(conn_);
        reloadKeymap();
        readModifierMapping();
        setUpCompose();
        // Held keys repeat as presses only.
        xcb_xkb_per_client_flags(conn_, XCB_XKB_ID_USE_CORE_KBD,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
        xcb_xkb_select_events(conn_, uint16_t(deviceId_), events, 0, events, 0xff, 0xff, nullptr);
    }

    void reloadKeymap() {
        if (!xkb_) return;
        xkb_keymap* map =
            xkb_x11_keymap_new_from_device(xkb_, conn_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!map) return;
        xkb_state* state = xkb_x11_state_new_from_device(map, conn_, deviceId_);
        if (!state) {
            xkb_keymap_unref(map);
            return;
        }
        if (keyState_) xkb_state_unref(keyState_);
        if (keymap_) xkb_keymap_unref(keymap_);
        keymap_ = map;
        keyState_ = state;
    }

    // Brings the X windows in line with the visible top-level windows and puts what changed
    // (with paintPending, once what is pending is painted); whether a window went.
    bool show(bool paintPending = true) {
        bool gone = false;
        std::vector<HWND> visible;
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (IsWindowVisible(h)) visible.push_back(h);
        HWND focusTo = nullptr;
        for (auto it = tops_.begin(); it != tops_.end();) {
            if (std::find(visible.begin(), visible.end(), it->first) == visible.end()) {
                xcb_destroy_window(conn_, it->second.id);
                // The server ends the grabs of a window that goes.
                if (it->second.id == grabbed_) grabbed_ = 0;
                if (it->second.id == keyboardGrabbed_) keyboardGrabbed_ = 0;
                if (it->second.id == focused_) focusTo = it->second.owner;
                release(it->second);
                SdForgetComposedWindow(it->first);
                it = tops_.erase(it);
                gone = true;
            } else {
                ++it;
            }
        }
        // Bottom first, so that each new window is mapped above the ones under it.
        for (auto it = visible.rbegin(); it != visible.rend(); ++it) {
            HWND hwnd = *it;
            auto found = tops_.find(hwnd);
            if (found == tops_.end()) {
                RECT r{};
                GetWindowRect(hwnd, &r);
                found = tops_.emplace(hwnd, windows_->create(hwnd, r)).first;
                found->second.owner = GetWindow(hwnd, GW_OWNER);
                newWindows_ = true;
                if (takesFocus(hwnd)) focusTo = hwnd;
            }
            TopWindow& top = found->second;
            if (!windows_->sync(hwnd, top)) continue;
            // Without a window manager nobody else gives a new window the keyboard.
            if (hwnd == focusTo && !windows_->windowManaged()) {
                xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, top.id, XCB_CURRENT_TIME);
                focusTo = nullptr;
            }
            present(hwnd, top, paintPending);
        }
        // The window holding the X focus went: its owner takes it, as a window manager would.
        if (focusTo && tops_.count(focusTo) && tops_[focusTo].mapped && !tops_[focusTo].iconic &&
            !windows_->windowManaged())
            xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, tops_[focusTo].id, XCB_CURRENT_TIME);
        grabForCapture();
        showCursor();
        xcb_flush(conn_);
        return gone;
    }

    // Puts back from the kept pictures what the windows that went left uncovered, before the
    // program goes on: the server has sent every exposure once it answers a request made after
    // the windows went. Other events wait for the next pump, in order.
    void putBackUncovered() {
        free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(conn_)) {
            if ((event->response_type & 0x7f) == XCB_EXPOSE) {
                handle(event);
                free(event);
            } else {
                waiting_.push_back(event);
            }
        }
    }

    // A window the user works in: the layer's own pop-ups and disabled windows do not take
    // the keyboard.
    static bool takesFocus(HWND hwnd) {
        char className[64] = {};
        GetClassNameA(hwnd, className, sizeof className);
        if (!std::strcmp(className, "#32768") || !std::strcmp(className, "ComboLBox") ||
            !std::strcmp(className, "tooltips_class32"))
            return false;
        return IsWindowEnabled(hwnd);
    }

    // The X focus came to one of the windows: the layer activates it (which gives the focus
    // back to the child that had it). A window disabled under a modal one passes it on.
    void focusIn(HWND hwnd) {
        if (IsWindowEnabled(hwnd)) {
            SetActiveWindow(hwnd);
            return;
        }
        for (auto& [other, top] : tops_)
            if (other != hwnd && top.mapped && IsWindowEnabled(other) &&
                GetWindow(other, GW_OWNER) == hwnd) {
                xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_PARENT, top.id, XCB_CURRENT_TIME);
                return;
            }
    }

    // After the events of a round: when the X focus left the windows and went to none of
    // them, the program is inactive.
    void focusSettled() {
        if (!focusLeft_) return;
        focusLeft_ = false;
        if (focused_) return;
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr);
        const xcb_window_t now = reply ? reply->focus : XCB_NONE;
        free(reply);
        if (windowOf(now)) return;
        // Another program has the keyboard: menus being worked end, as on any deactivation.
        SdEndMenuTracking();
        SetActiveWindow(nullptr);
    }

    // The cursor the layer set, on every window: the system's as the theme's cursor of that
    // kind; others (resource cursors) as the arrow for now.
    void showCursor() {
        if (!cursors_) return;
        HCURSOR cursor = GetCursor();
        if (cursor == shownCursor_ && !newWindows_) return;
        newWindows_ = false;
        shownCursor_ = cursor;
        static constexpr struct {
            UINT id;
            const char* name;
        } themeNames[] = {{32512, "left_ptr"},
                          {32513, "xterm"},
                          {32514, "watch"},
                          {32515, "crosshair"},
                          {32516, "sb_up_arrow"},
                          {32642, "size_fdiag"},
                          {32643, "size_bdiag"},
                          {32644, "sb_h_double_arrow"},
                          {32645, "sb_v_double_arrow"},
                          {32646, "fleur"},
                          {32648, "crossed_circle"},
                          {32649, "hand2"},
                          {32650, "left_ptr_watch"},
                          {32651, "question_arrow"}};
        const char* name = "left_ptr";
        for (const auto& t : themeNames)
            if (cursor && cursor == LoadCursorA(nullptr, MAKEINTRESOURCEA(t.id))) name = t.name;
        auto found = cursorIds_.find(name);
        if (found == cursorIds_.end())
            found = cursorIds_.emplace(name, xcb_cursor_load_cursor(cursors_, name)).first;
        for (const auto& [hwnd, top] : tops_)
            xcb_change_window_attributes(conn_, top.id, XCB_CW_CURSOR, &found->second);
    }

    // A window holding the capture gets the pointer wherever it goes. While menus are worked
    // the pointer and the keyboard are theirs: a press outside every window of ours still
    // reaches them (and ends them), and keys come whichever window the server would give
    // them to.
    void grabForCapture() {
        xcb_window_t menus = 0;
        if (HWND owner = SdMenuTrackingOwner()) {
            auto top = tops_.find(GetAncestor(owner, GA_ROOT));
            if (top != tops_.end() && top->second.mapped && !top->second.iconic)
                menus = top->second.id;
        }
        if (menus != keyboardGrabbed_) {
            if (keyboardGrabbed_) xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
            keyboardGrabbed_ = 0;
            if (menus) {
                xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
                    conn_,
                    xcb_grab_keyboard(conn_, 1, menus, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC),
                    nullptr);
                if (r && r->status == XCB_GRAB_STATUS_SUCCESS) keyboardGrabbed_ = menus;
                free(r);
            }
        }
        HWND capture = GetCapture();
        auto top = capture ? tops_.find(GetAncestor(capture, GA_ROOT)) : tops_.end();
        const xcb_window_t want = menus ? menus : top != tops_.end() ? top->second.id : 0;
        if (want == grabbed_) return;
        if (grabbed_) xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
        grabbed_ = 0;
        if (!want) return;
        const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION;
        xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
            conn_,
            xcb_grab_pointer(conn_, 1, want, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) grabbed_ = want;
        free(r);
    }

    // Composes what changed in the window and puts those rectangles.
    void present(HWND hwnd, TopWindow& top, bool paintPending) {
        const int w = top.rect.right - top.rect.left, h = top.rect.bottom - top.rect.top;
        if (w <= 0 || h <= 0 || !picture(top, w, h)) return;
        if (!SdComposeWindowChanges(hwnd, top.dc, changed_, paintPending)) return;
        if (top.putWhole) {
            top.putWhole = false;
            put(top, RECT{0, 0, w, h});
            return;
        }
        const DWORD size = GetRegionData(changed_, 0, nullptr);
        if (size <= sizeof(RGNDATAHEADER)) return;
        regionData_.resize(size);
        auto* data = reinterpret_cast<RGNDATA*>(regionData_.data());
        if (GetRegionData(changed_, size, data) != size) return;
        const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
        for (DWORD i = 0; i < data->rdh.nCount; ++i)
            put(top, rects[i]);
    }

    // The window's kept picture at its size; a new one is composed whole.
    bool picture(TopWindow& top, int w, int h) {
        if (top.shown && top.shownW == w && top.shownH == h) return true;
        dropPicture(top);
        if (!top.dc) top.dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        top.bitmap = CreateDIBSection(top.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!top.bitmap || !bits) {
            dropPicture(top);
            return false;
        }
        top.oldBitmap = SelectObject(top.dc, top.bitmap);
        top.shown = static_cast<const uint32_t*>(bits);
        top.shownW = w;
        top.shownH = h;
        return true;
    }

    static void dropPicture(TopWindow& top) {
        if (top.oldBitmap) SelectObject(top.dc, top.oldBitmap);
        if (top.bitmap) DeleteObject(top.bitmap);
        top.oldBitmap = nullptr;
        top.bitmap = nullptr;
        top.shown = nullptr;
        top.shownW = top.shownH = 0;
    }

    void release(TopWindow& top) {
        dropPicture(top);
        if (top.dc) DeleteDC(top.dc);
        top.dc = nullptr;
        releaseShared(top);
    }

    void releaseShared(TopWindow& top) {
        if (!top.shared) return;
        if (!xcb_connection_has_error(conn_)) xcb_shm_detach(conn_, top.segment);
        shmdt(top.shared);
        top.shared = nullptr;
        top.sharedSize = 0;
    }

    // A shared segment of the picture's size; false (and put_image from then on) when the
    // server cannot attach it, as across hosts.
    bool share(TopWindow& top, size_t size) {
        if (top.shared && top.sharedSize == size) return true;
        releaseShared(top);
        if (!shm_) return false;
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return false;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t segment = xcb_generate_id(conn_);
        xcb_generic_error_t* error =
            xcb_request_check(conn_, xcb_shm_attach_checked(conn_, segment, uint32_t(id), 0));
        shmctl(id, IPC_RMID, nullptr); // gone once both sides detach
        if (error) {
            free(error);
            shmdt(address);
            shm_ = false;
            return false;
        }
        top.segment = segment;
        top.shared = static_cast<uint8_t*>(address);
        top.sharedSize = size;
        return true;
    }

    // A rectangle of the kept picture: through shared memory, else in strips under the
    // request limit.
    void put(TopWindow& top, RECT r) {
        const int w = top.rect.right - top.rect.left;
        const int h = top.rect.bottom - top.rect.top;
        // A size the user just gave is shown with the next picture, whole: what the server
        // cleared meanwhile has no other way back.
        if (!top.shown || top.shownW != w || top.shownH != h) {
            top.putWhole = true;
            return;
        }
        r.left = std::max<LONG>(r.left, 0);
        r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, w);
        r.bottom = std::min<LONG>(r.bottom, h);
        if (r.left >= r.right || r.top >= r.bottom) return;
        const int rw = r.right - r.left;
        if (share(top, size_t(w) * size_t(h) * 4)) {
            auto* shared = reinterpret_cast<uint32_t*>(top.shared);
            for (LONG y = r.top; y < r.bottom; ++y) {
                const size_t at = size_t(y) * size_t(w) + size_t(r.left);
                std::memcpy(shared + at, top.shown + at, size_t(rw) * 4);
            }
            xcb_shm_put_image(conn_, top.id, gc_, uint16_t(w), uint16_t(h), uint16_t(r.left),
                              uint16_t(r.top), uint16_t(rw), uint16_t(r.bottom - r.top),
                              int16_t(r.left), int16_t(r.top), screen_->root_depth,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, top.segment, 0);
            return;
        }
        const size_t rowBytes = size_t(rw) * 4;
        const int rowsPerStrip = int(std::max<size_t>(1, (maxRequestBytes_ - 64) / rowBytes));
        for (LONG y = r.top; y < r.bottom; y += rowsPerStrip) {
            const int rows = std::min<int>(rowsPerStrip, int(r.bottom - y));
            const uint32_t* data = top.shown + size_t(y) * size_t(w) + size_t(r.left);
            if (rw != w) {
                // The rectangle's rows side by side.
                strip_.resize(size_t(rw) * size_t(rows));
                for (int i = 0; i < rows; ++i)
                    std::memcpy(&strip_[size_t(i) * size_t(rw)], data + size_t(i) * size_t(w),
                                rowBytes);
                data = strip_.data();
            }
            xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, top.id, gc_, uint16_t(rw),
                          uint16_t(rows), int16_t(r.left), int16_t(y), 0, screen_->root_depth,
                          uint32_t(rowBytes * size_t(rows)),
                          reinterpret_cast<const uint8_t*>(data));
        }
    }

    HWND windowOf(xcb_window_t id) const {
        for (const auto& [hwnd, top] : tops_)
            if (top.id == id) return hwnd;
        return nullptr;
    }

    POINT screenPoint(xcb_window_t id, int x, int y) const {
        for (const auto& [hwnd, top] : tops_)
            if (top.id == id) return POINT{top.rect.left + x, top.rect.top + y};
        return POINT{x, y};
    }

    bool readEvents() {
        // A window procedure called from here that presents changes nothing meanwhile.
        const bool wasReading = reading_;
        reading_ = true;
        const bool alive = readEventsOnce();
        reading_ = wasReading;
        return alive;
    }

    bool readEventsOnce() {
        while (!waiting_.empty()) {
            xcb_generic_event_t* event = waiting_.front();
            waiting_.pop_front();
            dispatch(event);
            free(event);
        }
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
                dispatch(event);
                free(event);
            }
            if (xcb_connection_has_error(conn_)) return false;
            focusSettled();
            // Once the keys held are read, the events the server sent before them wait in
            // xcb's queue.
            if (heldAsked_ && !heldReply_)
                heldReply_ = xcb_query_keymap_reply(conn_, heldCookie_, nullptr);
            // Events that came in with a reply wait in xcb's queue, where the loop's poll on
            // the socket would not see them.
            xcb_generic_event_t* queued = xcb_poll_for_queued_event(conn_);
            if (queued == nullptr) {
                if (heldAsked_) settleHeldKeys();
                break;
            }
            dispatch(queued);
            free(queued);
        }
        return !xcb_connection_has_error(conn_);
    }

    // Events in the order the server sent them; the keys held as it read them after a
    // focus-in are compared with ours where they stand among the events: before the first
    // event it sent after them.
    void dispatch(xcb_generic_event_t* event) {
        if (heldAsked_ && int32_t(event->full_sequence - heldCookie_.sequence) >= 0)
            settleHeldKeys();
        handle(event);
    }

    void handle(xcb_generic_event_t* event) {
        const uint8_t type = event->response_type & 0x7f;
        if (xkb_ && type == xkbEvent_) {
            handleXkb(event);
            return;
        }
        if (clipboard_->handle(event) || xdnd_->handle(event) || windows_->handle(event)) return;
        switch (type) {
        case XCB_EXPOSE: {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            // The kept picture again; no window procedure runs.
            for (auto& [hwnd, top] : tops_)
                if (top.id == e->window)
                    put(top, RECT{e->x, e->y, e->x + e->width, e->y + e->height});
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
            // Back from another client's grab or window: keys released meanwhile went there.
            if (type == XCB_FOCUS_IN && windowOf(e->event)) askHeldKeys();
            if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) break;
            if (e->detail == XCB_NOTIFY_DETAIL_POINTER) break;
            // Focus moving between a window and its inferiors (none here) changes nothing.
            if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
            HWND hwnd = windowOf(e->event);
            if (!hwnd) break;
            if (type == XCB_FOCUS_IN) {
                focused_ = e->event;
                focusIn(hwnd);
            } else {
                if (focused_ == e->event) focused_ = 0;
                focusLeft_ = true;
            }
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            SdRouteMouse(WM_MOUSEMOVE, screenPoint(e->event, e->event_x, e->event_y));
            break;
        }
        case XCB_ENTER_NOTIFY: {
            auto* e = reinterpret_cast<xcb_enter_notify_event_t*>(event);
            SdRouteMouse(WM_MOUSEMOVE, screenPoint(e->event, e->event_x, e->event_y));
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            const bool down = type == XCB_BUTTON_PRESS;
            const POINT at = screenPoint(e->event, e->event_x, e->event_y);
            releaseModifiersNotIn(e->state);
            if (e->detail >= 4 && e->detail <= 7) {
                // The wheel (4 up, 5 down) and its tilt (6 left, 7 right): to the focus window
                // (else the one under the pointer), with the keys and buttons as the event has
                // them and the pointer's screen point.
                if (!down) break;
                HWND target = GetFocus();
                if (!target) target = WindowFromPoint(at);
                if (!target) break;
                WPARAM flags = 0;
                if (e->state & XCB_MOD_MASK_SHIFT) flags |= MK_SHIFT;
                if (e->state & XCB_MOD_MASK_CONTROL) flags |= MK_CONTROL;
                if (e->state & XCB_BUTTON_MASK_1) flags |= MK_LBUTTON;
                if (e->state & XCB_BUTTON_MASK_2) flags |= MK_MBUTTON;
                if (e->state & XCB_BUTTON_MASK_3) flags |= MK_RBUTTON;
                const short delta = e->detail == 4 || e->detail == 7 ? 120 : -120;
                PostMessageA(target, e->detail >= 6 ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                             MAKEWPARAM(WORD(flags), WORD(delta)),
                             MAKELPARAM(WORD(at.x), WORD(at.y)));
                break;
            }
            // A click while Alt is held (Alt with the zoom tool) keeps its release from
            // starting the menu bar.
            if (down && keyState_ &&
                xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_ALT,
                                             XKB_STATE_MODS_EFFECTIVE) > 0)
                altCombined_ = true;
            UINT message = 0;
            if (e->detail == 1) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            if (e->detail == 2) message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            if (e->detail == 3) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (message) SdRouteDisplayMouse(message, at, e->time);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            handleKey(reinterpret_cast<xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
            break;
        default:
            break;
        }
    }

    // A key: its virtual key by the table (the first level's symbol, else its place), the
    // character of the layout with compose applied, in the ANSI code page (TranslateMessage
    // decides which keys make one: Delete's 0x7F makes none).
    int virtualKeyOfCode(xkb_keycode_t code) const {
        int vk = virtualKeyOf(xkb_state_key_get_one_sym(keyState_, code));
        if (!vk || (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
            // Letters and digits by the layout's unshifted symbol, whatever level is active.
            const xkb_keysym_t* syms = nullptr;
            const xkb_layout_index_t layout = xkb_state_key_get_layout(keyState_, code);
            const int n = xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &syms);
            const int first = n > 0 ? virtualKeyOf(syms[0]) : 0;
            if (first)
                vk = first;
            else if (!vk)
                vk = virtualKeyAt(code);
        }
        return vk;
    }

    // A key we saw go down whose release went to another client (a window manager's grab,
    // its menu): released now, as a plain key so that it starts no menu.
    void releaseHeld(xkb_keycode_t code) {
        keysDown_[code] = false;
        const int vk = virtualKeyOfCode(code);
        if (vk == VK_MENU) altCombined_ = false;
        if (vk <= 0) return;
        uint32_t flags = 1 | (uint32_t(code > 8 ? code - 8 : 0) & 0xFF) << 16 | 3u << 30;
        if (extendedKeyAt(code)) flags |= 1u << 24;
        SdRouteDisplayKey(WM_KEYUP, vk, LPARAM(flags), -1);
    }

    // On focus-in the keys held become the server's, whatever happened meanwhile. The server
    // is ahead of the events read so far: a key whose release is still on its way is held
    // until its own release comes (released twice, Alt's second release would toggle the
    // menus of a chord like Alt+F), so the answer is compared where it stands among the events.
    void askHeldKeys() {
        if (!keyState_ || keysDown_.none()) return;
        forgetHeldKeys();
        heldCookie_ = xcb_query_keymap(conn_);
        heldAsked_ = true;
    }

    void settleHeldKeys() {
        if (!heldReply_) heldReply_ = xcb_query_keymap_reply(conn_, heldCookie_, nullptr);
        xcb_query_keymap_reply_t* r = heldReply_;
        heldReply_ = nullptr;
        heldAsked_ = false;
        if (!r) return;
        for (unsigned code = 8; code < 256; ++code)
            if (keysDown_[code] && !(r->keys[code / 8] & (1u << (code % 8)))) releaseHeld(code);
        free(r);
    }

    void forgetHeldKeys() {
        if (heldAsked_ && !heldReply_ && !xcb_connection_has_error(conn_))
            xcb_discard_reply(conn_, heldCookie_.sequence);
        free(heldReply_);
        heldReply_ = nullptr;
        heldAsked_ = false;
    }

    // The modifiers as an event has them: a modifier key we hold whose modifier the event
    // lacks was released elsewhere.
    void releaseModifiersNotIn(uint16_t state) {
        if (!keyState_ || keysDown_.none()) return;
        for (unsigned code = 8; code < 256; ++code)
            if (keysDown_[code] && modifierOf_[code] && !(state & modifierOf_[code]))
                releaseHeld(code);
    }

    // Which core modifier each held key sets, from the server's modifier mapping; the locks
    // (Caps Lock, Num Lock) are left out: their state is no key held.
    void readModifierMapping() {
        modifierOf_.fill(0);
        xcb_get_modifier_mapping_reply_t* r =
            xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
        if (!r) return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(r);
        for (int mod = 0; mod < 8; ++mod)
            for (int i = 0; i < r->keycodes_per_modifier && mod != 1 && mod != 4; ++i)
                if (xcb_keycode_t code = codes[mod * r->keycodes_per_modifier + i])
                    modifierOf_[code] |= uint16_t(1u << mod);
        free(r);
    }

    void handleKey(const xcb_key_press_event_t* e, bool down) {
        if (!keyState_) return;
        releaseModifiersNotIn(e->state);
        const xkb_keycode_t code = e->detail;
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyState_, code);
        const int vk = virtualKeyOfCode(code);
        const bool repeat = down && keysDown_[code];
        keysDown_[code] = down;
        int character = -1;
        uint32_t utf32 = 0;
        if (down) {
            xkb_compose_status status = XKB_COMPOSE_NOTHING;
            if (compose_ && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED)
                status = xkb_compose_state_get_status(compose_);
            if (status == XKB_COMPOSE_CANCELLED) xkb_compose_state_reset(compose_);
            if (status == XKB_COMPOSE_COMPOSING || status == XKB_COMPOSE_CANCELLED) {
                // A dead key gives its character with the next key.
            } else if (status == XKB_COMPOSE_COMPOSED) {
                utf32 = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(compose_));
                xkb_compose_state_reset(compose_);
            } else {
                utf32 = xkb_state_key_get_utf32(keyState_, code);
            }
            if (utf32) character = 0;
        }
        if (!vk && character < 0) return; // nothing a window could use
        const bool alt =
            xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
        const bool control = xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CTRL,
                                                          XKB_STATE_MODS_EFFECTIVE) > 0;
        // The Alt key: a system key, except that its release after a combination is a plain
        // one. AltGr stands for Ctrl+Alt, which makes no system keys.
        const bool altKey = sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R;
        bool sys = (alt && !control && vk != VK_MENU) || vk == VK_F10;
        if (altKey) {
            sys = down || !altCombined_;
            if (down) altCombined_ = false;
        } else if (alt && down) {
            altCombined_ = true;
        }
        const UINT message =
            down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        uint32_t flags = 1 | (uint32_t(code > 8 ? code - 8 : 0) & 0xFF) << 16;
        if (extendedKeyAt(code)) flags |= 1u << 24;
        if (alt && !control && !(altKey && !down)) flags |= 1u << 29;
        if (repeat || !down) flags |= 1u << 30;
        if (!down) flags |= 1u << 31;
        // The layer turns the character into the ANSI code page's (or a letter it lacks into
        // WM_UNICHAR for a window that takes it).
        if (utf32)
            SdRouteDisplayKeyCharacter(message, vk, LPARAM(flags), char32_t(utf32));
        else
            SdRouteDisplayKey(message, vk, LPARAM(flags), character);
    }

    void setUpCompose() {
        const char* locale = std::getenv("LC_ALL");
        if (!locale || !*locale) locale = std::getenv("LC_CTYPE");
        if (!locale || !*locale) locale = std::getenv("LANG");
        if (!locale || !*locale || !std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX"))
            locale = "en_US.UTF-8";
        xkb_compose_table* table =
            xkb_compose_table_new_from_locale(xkb_, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (!table) return;
        compose_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
        xkb_compose_table_unref(table);
    }

    void handleXkb(xcb_generic_event_t* event) {
        // Every XKB event shares this head; its second byte says which it is.
        struct Head {
            uint8_t response_type, xkbType;
            uint16_t sequence;
            xcb_timestamp_t time;
            uint8_t deviceID;
        };
        const auto* head = reinterpret_cast<const Head*>(event);
        if (head->deviceID != deviceId_) return;
        if (head->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || head->xkbType == XCB_XKB_MAP_NOTIFY) {
            reloadKeymap();
            readModifierMapping();
        } else if (head->xkbType == XCB_XKB_STATE_NOTIFY && keyState_) {
            auto* e = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
            xkb_state_update_mask(keyState_, e->baseMods, e->latchedMods, e->lockedMods,
                                  xkb_layout_index_t(e->baseGroup),
                                  xkb_layout_index_t(e->latchedGroup),
                                  xkb_layout_index_t(e->lockedGroup));
        }
    }

    xcb_connection_t* conn_;
    xcb_screen_t* screen_;
    int wakeFd_ = -1;
    xcb_gcontext_t gc_ = 0;
    size_t maxRequestBytes_ = 0;
    std::map<HWND, TopWindow> tops_;
    xcb_cursor_context_t* cursors_ = nullptr;
    std::map<std::string, xcb_cursor_t> cursorIds_; // theme cursors by name, loaded once
    HCURSOR shownCursor_ = nullptr;
    bool newWindows_ = false;
    bool pumping_ = false;
    bool reading_ = false;                     // events are being handled
    std::deque<xcb_generic_event_t*> waiting_; // events a present read ahead of the next pump
    xcb_window_t focused_ = 0; // ours holding the X focus
    bool focusLeft_ = false;   // the X focus left one of ours in this round
    bool shm_ = false;         // the server takes pictures through shared memory
    std::unique_ptr<XcbClipboard> clipboard_;
    std::unique_ptr<XdndTarget> xdnd_;
    std::unique_ptr<XcbTopWindows> windows_;
    xcb_window_t grabbed_ = 0;                 // the window grabbing the pointer (capture, menus)
    xcb_window_t keyboardGrabbed_ = 0;         // the window grabbing the keyboard for the menus
    HRGN changed_ = CreateRectRgn(0, 0, 0, 0); // what the composer changed in a present
    std::vector<char> regionData_;
    std::vector<uint32_t> strip_; // rows of a rectangle for put_image
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    std::bitset<256> keysDown_;
    bool heldAsked_ = false; // the keys held were asked on a focus-in
    xcb_query_keymap_cookie_t heldCookie_{};
    xcb_query_keymap_reply_t* heldReply_ = nullptr; // their answer, read ahead of its place
    std::array<uint16_t, 256> modifierOf_{}; // the core modifier bits each key code sets
    bool altCombined_ = false;               // a key went down while Alt was held
    int32_t deviceId_ = -1;
    uint8_t xkbEvent_ = 0;
};

} // namespace

} // namespace sdxcb

extern "C" __attribute__((visibility("default"))) SdDisplayBackend*
SdCreateDisplayBackend(const char* display, char* reason, size_t reasonSize) {
    auto fail = [&](const char* why) -> SdDisplayBackend* {
        if (reason && reasonSize) std::snprintf(reason, reasonSize, "%s", why);
        return nullptr;
    };
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return fail("cannot connect to the X server");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.rem ? it.data : nullptr;
    if (!screen || (screen->root_depth != 24 && screen->root_depth != 32)) {
        xcb_disconnect(c);
        return fail("the screen is not TrueColor at 24 or 32 bits");
    }
    return new sdxcb::XcbBackend(c, screen);
}
