#include "XcbTopWindows.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LegacyText.h"
#include "XdndTarget.h"
#include "win32/DisplayBackend.h"
#include "win32/Screen.h"
#include "win32/icon.h"
#include "win32/nls.h"
#include "win32/userdraw.h"
#include "win32/wingdi.h"

namespace sdxcb {

XcbTopWindows::XcbTopWindows(xcb_connection_t* conn, xcb_screen_t* screen,
                             std::map<HWND, TopWindow>& tops, XdndTarget& xdnd)
    : conn_(conn), screen_(screen), tops_(tops), xdnd_(xdnd) {
    wmProtocols_ = atom("WM_PROTOCOLS");
    wmDelete_ = atom("WM_DELETE_WINDOW");
    wmTransientFor_ = atom("WM_TRANSIENT_FOR");
    netName_ = atom("_NET_WM_NAME");
    netIconName_ = atom("_NET_WM_ICON_NAME");
    compoundText_ = atom("COMPOUND_TEXT");
    utf8_ = atom("UTF8_STRING");
    netType_ = atom("_NET_WM_WINDOW_TYPE");
    typeNormal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
    typeDialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    typeUtility_ = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    netState_ = atom("_NET_WM_STATE");
    stateModal_ = atom("_NET_WM_STATE_MODAL");
    motifHints_ = atom("_MOTIF_WM_HINTS");
    wmChangeState_ = atom("WM_CHANGE_STATE");
    wmCheck_ = atom("_NET_SUPPORTING_WM_CHECK");
    workArea_ = atom("_NET_WORKAREA");
    currentDesktop_ = atom("_NET_CURRENT_DESKTOP");
    wmState_ = atom("WM_STATE");
    maxVert_ = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    maxHorz_ = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    hidden_ = atom("_NET_WM_STATE_HIDDEN");
    netPid_ = atom("_NET_WM_PID");
    netIcon_ = atom("_NET_WM_ICON");
    // The root's size and properties, for the screen record.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_EVENT_MASK, &rootEvents);
    readScreen();
    windowManager_ = askWindowManaged();
}

void XcbTopWindows::readScreen() {
    SdScreen s;
    s.width = screen_->width_in_pixels;
    s.height = screen_->height_in_pixels;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, screen_->root), nullptr);
    if (geometry) {
        s.width = geometry->width;
        s.height = geometry->height;
    }
    free(geometry);
    s.bitsPerPixel = screen_->root_depth == 32 ? 32 : 24;
    s.workArea = RECT{0, 0, s.width, s.height};
    uint32_t desktop = 0;
    xcb_get_property_reply_t* current = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, screen_->root, currentDesktop_, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    if (current && current->format == 32 && xcb_get_property_value_length(current) == 4)
        desktop = *static_cast<const uint32_t*>(xcb_get_property_value(current));
    free(current);
    // Four numbers per desktop: x, y, width, height.
    xcb_get_property_reply_t* area = xcb_get_property_reply(
        conn_,
        xcb_get_property(conn_, 0, screen_->root, workArea_, XCB_ATOM_CARDINAL,
                         std::min<uint32_t>(desktop, 1024) * 4, 4),
        nullptr);
    if (area && area->format == 32 && xcb_get_property_value_length(area) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(area));
        const int64_t x = v[0], y = v[1], w = v[2], h = v[3];
        if (w > 0 && h > 0 && x + w <= s.width && y + h <= s.height)
            s.workArea = RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
    }
    free(area);
    SdSetScreen(&s);
}

xcb_atom_t XcbTopWindows::atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

HWND XcbTopWindows::windowOf(xcb_window_t id) const {
    for (const auto& [hwnd, top] : tops_)
        if (top.id == id) return hwnd;
    return nullptr;
}

TopWindow XcbTopWindows::create(HWND hwnd, const RECT& r) {
    TopWindow top;
    top.id = xcb_generate_id(conn_);
    top.rect = r;
    char className[64] = {};
    GetClassNameA(hwnd, className, sizeof className);
    const DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE));
    // The layer's own pop-ups take no part in window management.
    const bool layerPopup = !std::strcmp(className, "#32768") ||
                            !std::strcmp(className, "ComboLBox") ||
                            !std::strcmp(className, "tooltips_class32");
    const uint32_t values[] = {screen_->white_pixel, uint32_t(layerPopup),
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
                                   XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_PROPERTY_CHANGE};
    // A window shown maximised is made at its normal place, which the window manager
    // restores it to; it maximises the window itself.
    RECT made = r;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!layerPopup && windowManager_ && IsZoomed(hwnd) && GetWindowPlacement(hwnd, &placement) &&
        placement.rcNormalPosition.right > placement.rcNormalPosition.left &&
        placement.rcNormalPosition.bottom > placement.rcNormalPosition.top)
        made = placement.rcNormalPosition;
    const int w = std::max<int>(1, made.right - made.left),
              h = std::max<int>(1, made.bottom - made.top);
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, top.id, screen_->root, int16_t(made.left),
                      int16_t(made.top), uint16_t(w), uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    top.managed = !layerPopup;
    if (!layerPopup) {
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, wmProtocols_, XCB_ATOM_ATOM, 32,
                            1, &wmDelete_);
        xdnd_.makeAware(top.id);
        xcb_atom_t type = typeNormal_;
        if (exStyle & WS_EX_TOOLWINDOW)
            type = typeUtility_;
        else if (!std::strcmp(className, "#32770") || (exStyle & WS_EX_DLGMODALFRAME))
            type = typeDialog_;
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, netType_, XCB_ATOM_ATOM, 32, 1,
                            &type);
        // Windows it owns that showed before it (a start-up picture over a main window still
        // hidden) stay above it from now on, as those it owns do.
        for (auto& [owned, other] : tops_)
            if (other.managed && GetWindow(owned, GW_OWNER) == hwnd)
                xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, other.id, wmTransientFor_,
                                    XCB_ATOM_WINDOW, 32, 1, &top.id);
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (owner && tops_.count(owner)) {
            xcb_window_t ownerId = tops_[owner].id;
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, wmTransientFor_,
                                XCB_ATOM_WINDOW, 32, 1, &ownerId);
            // An owner that cannot take input waits for this one: a modal window.
            top.modal = type == typeDialog_ && !IsWindowEnabled(owner);
        }
        writeIdentity(top.id);
        writeIcon(hwnd, top);
        top.maximized = IsZoomed(hwnd);
        writeState(top);
        writeMotifHints(top, style);
        writeSizeHints(hwnd, top, true, made);
    }
    setTitle(hwnd, top);
    return top;
}

void XcbTopWindows::writeIdentity(xcb_window_t id) {
    // WM_CLASS: the instance name (RESOURCE_NAME, else the program's file name), then the
    // class, that name capitalised.
    const char* resource = std::getenv("RESOURCE_NAME");
    std::string instance = resource && *resource ? resource : program_invocation_short_name;
    std::string klass = instance;
    if (!klass.empty()) klass[0] = char(std::toupper(static_cast<unsigned char>(klass[0])));
    const std::string wmClass = instance + '\0' + klass + '\0';
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, id, netPid_, XCB_ATOM_CARDINAL, 32, 1, &pid);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLIENT_MACHINE,
                            XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
}

namespace {

// The icon at size x size as _NET_WM_ICON has it (non-premultiplied ARGB, rows top-down),
// drawn once on black and once on white: what differs between them is the transparency.
bool iconPixels(HICON icon, int size, std::vector<uint32_t>& out) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    const size_t count = size_t(size) * size_t(size);
    std::vector<uint32_t> onBlack, onWhite;
    bool drawn = true;
    for (COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        drawn = drawn && DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        (background ? onWhite : onBlack).assign(p, p + count);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (!drawn) return false;
    out.push_back(uint32_t(size));
    out.push_back(uint32_t(size));
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        const int alpha = 255 - (int((onWhite[i] >> 8) & 0xFF) - int((onBlack[i] >> 8) & 0xFF));
        if (alpha > 0) {
            pixel = uint32_t(std::clamp(alpha, 0, 255)) << 24;
            for (int shift : {0, 8, 16}) {
                const int c = int((onBlack[i] >> shift) & 0xFF) * 255 / alpha;
                pixel |= uint32_t(std::min(c, 255)) << shift;
            }
        }
        out.push_back(pixel);
    }
    return true;
}

} // namespace

void XcbTopWindows::writeIcon(HWND hwnd, TopWindow& top) {
    HICON icon = HICON(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = HICON(SendMessageA(hwnd, WM_GETICON, ICON_SMALL2, 0));
    if (!icon) {
        char className[64] = {};
        GetClassNameA(hwnd, className, sizeof className);
        WNDCLASSA wc{};
        if (GetClassInfoA(HINSTANCE(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), className, &wc))
            icon = wc.hIcon;
    }
    if (icon == top.icon) return;
    top.icon = icon;
    std::vector<uint32_t> data;
    if (icon)
        for (int size : {16, 32, 48})
            if (!iconPixels(icon, size, data)) break;
    if (data.empty())
        xcb_delete_property(conn_, top.id, netIcon_);
    else
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, netIcon_, XCB_ATOM_CARDINAL, 32,
                            uint32_t(data.size()), data.data());
}

void XcbTopWindows::writeMotifHints(const TopWindow& top, DWORD style) {
    // flags, functions, decorations, input mode, status
    uint32_t hints[5] = {2, 0, 0, 0, 0}; // captionless pop-up: no decorations
    if (!(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION) {
        enum : uint32_t { fnResize = 2, fnMove = 4, fnMinimize = 8, fnMaximize = 16, fnClose = 32 };
        enum : uint32_t { dBorder = 2, dResize = 4, dTitle = 8, dMenu = 16, dMin = 32, dMax = 64 };
        uint32_t functions = fnMove, decorations = dBorder | dTitle;
        if (style & WS_THICKFRAME) {
            functions |= fnResize;
            decorations |= dResize;
        }
        if (style & WS_SYSMENU) {
            functions |= fnClose;
            decorations |= dMenu;
        }
        if (style & WS_MINIMIZEBOX) {
            functions |= fnMinimize;
            decorations |= dMin;
        }
        if (style & WS_MAXIMIZEBOX) {
            functions |= fnMaximize;
            decorations |= dMax;
        }
        hints[0] = 1 | 2;
        hints[1] = functions;
        hints[2] = decorations;
    }
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, motifHints_, motifHints_, 32, 5,
                        hints);
}

void XcbTopWindows::writeSizeHints(HWND hwnd, TopWindow& top, bool always) {
    writeSizeHints(hwnd, top, always, top.rect);
}

void XcbTopWindows::writeSizeHints(HWND hwnd, TopWindow& top, bool always, const RECT& r) {
    if (!top.managed) return;
    MINMAXINFO info{};
    SdQueryMinMaxInfo(hwnd, &info);
    const POINT least = info.ptMinTrackSize, largest = info.ptMaxTrackSize;
    if (!always && least.x == top.minSize.x && least.y == top.minSize.y &&
        largest.x == top.maxSize.x && largest.y == top.maxSize.y)
        return;
    top.minSize = least;
    top.maxSize = largest;
    uint32_t hints[18] = {};
    // The program's place and size, with the frame around the window (static gravity);
    // a window the system placed by default the window manager places itself. Never the
    // user's place: that is the window manager's to honour for windows the user placed.
    enum : uint32_t { pPosition = 4, pSize = 8, pMinSize = 16, pMaxSize = 32, pWinGravity = 512 };
    hints[0] = pSize | pMinSize | pMaxSize | pWinGravity;
    if (!SdWindowPlacedByDefault(hwnd)) hints[0] |= pPosition;
    hints[1] = uint32_t(r.left);
    hints[2] = uint32_t(r.top);
    hints[3] = uint32_t(std::max<LONG>(1, r.right - r.left));
    hints[4] = uint32_t(std::max<LONG>(1, r.bottom - r.top));
    hints[5] = uint32_t(least.x);
    hints[6] = uint32_t(least.y);
    hints[7] = uint32_t(largest.x);
    hints[8] = uint32_t(largest.y);
    hints[17] = 10; // static gravity: the frame goes around the model's rectangle
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void XcbTopWindows::writeState(const TopWindow& top) {
    std::vector<xcb_atom_t> state;
    if (top.modal) state.push_back(stateModal_);
    if (top.maximized) {
        state.push_back(maxVert_);
        state.push_back(maxHorz_);
    }
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, netState_, XCB_ATOM_ATOM, 32,
                        uint32_t(state.size()), state.data());
}

void XcbTopWindows::askMaximized(const TopWindow& top, bool maximized) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = top.id;
    e.type = netState_;
    e.data.data32[0] = maximized ? 1 : 0; // add, remove
    e.data.data32[1] = maxVert_;
    e.data.data32[2] = maxHorz_;
    e.data.data32[3] = 1; // from a program
    xcb_send_event(conn_, 0, screen_->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
}

std::vector<xcb_atom_t> XcbTopWindows::atoms(xcb_window_t window, xcb_atom_t property) {
    std::vector<xcb_atom_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
}

void XcbTopWindows::followState(HWND hwnd, TopWindow& top, const RECT& at) {
    // Without a window manager nobody but the model changes a window's state.
    if (!windowManager_ || !top.managed) return;
    const std::vector<xcb_atom_t> wmState = atoms(top.id, wmState_);
    const std::vector<xcb_atom_t> state = atoms(top.id, netState_);
    auto has = [&](xcb_atom_t a) {
        return std::find(state.begin(), state.end(), a) != state.end();
    };
    const bool iconic = (!wmState.empty() && wmState[0] == 3) || has(hidden_); // IconicState
    const bool maximized = has(maxVert_) && has(maxHorz_);
    if (iconic) {
        if (!top.iconic) {
            top.iconic = true;
            if (!IsIconic(hwnd)) SdDisplayShowState(hwnd, SW_MINIMIZE, nullptr);
        }
        return;
    }
    // Only a change of the window manager's state counts: a request of ours may be on its way.
    if (maximized == top.maximized) return;
    top.maximized = maximized;
    if (!IsIconic(hwnd) && bool(IsZoomed(hwnd)) != maximized)
        SdDisplayShowState(hwnd, maximized ? SW_MAXIMIZE : SW_SHOWNORMAL, &at);
}

void XcbTopWindows::setTitle(HWND hwnd, TopWindow& top) {
    char text[512] = {};
    int n = std::max(0, GetWindowTextA(hwnd, text, sizeof text));
    if (top.mapped && top.title == std::string(text, size_t(n))) return;
    top.title.assign(text, size_t(n));
    const xcb_window_t id = top.id;
    // The title as the window shows it: a file name in UTF-8 keeps its letters. The window and
    // its icon bear the same name.
    const std::string utf8 = SdTextToUtf8(text, size_t(n));
    const LegacyText legacy = LegacyTextOf(utf8);
    const xcb_atom_t legacyType = legacy.compound ? compoundText_ : xcb_atom_t(XCB_ATOM_STRING);
    for (const xcb_atom_t name : {netName_, netIconName_})
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, id, name, utf8_, 8, uint32_t(utf8.size()),
                            utf8.data());
    for (const xcb_atom_t name : {xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_WM_ICON_NAME)})
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, id, name, legacyType, 8,
                            uint32_t(legacy.bytes.size()), legacy.bytes.data());
}

bool XcbTopWindows::sync(HWND hwnd, TopWindow& top) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // Minimised: the window manager keeps it as an icon, the picture waits.
    if (IsIconic(hwnd)) {
        if (!top.iconic && !top.mapped && top.managed && windowManager_) {
            // Mapped as an icon from the start.
            const uint32_t hints[9] = {2, 0, 3}; // the initial state: IconicState
            xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, top.id, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, 9, hints);
            xcb_map_window(conn_, top.id);
            top.mapped = true;
        } else if (!top.iconic && top.mapped) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = top.id;
            e.type = wmChangeState_;
            e.data.data32[0] = 3; // IconicState
            xcb_send_event(conn_, 0, screen_->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&e));
            // Nobody keeps an icon: the window goes until it is restored.
            if (!windowManager_) xcb_unmap_window(conn_, top.id);
        }
        top.iconic = true;
        return false;
    }
    if (top.iconic) {
        top.iconic = false;
        xcb_map_window(conn_, top.id); // asks the window manager to restore it
    }
    const bool zoomed = IsZoomed(hwnd);
    if (top.managed && zoomed != top.maximized) {
        top.maximized = zoomed;
        if (top.mapped)
            askMaximized(top, zoomed);
        else
            writeState(top);
    }
    // A window manager places and sizes a maximised window itself; the model takes its place.
    const bool placedByManager = top.managed && top.maximized && top.mapped && windowManager_;
    if (!EqualRect(&r, &top.rect) && !placedByManager) {
        const uint32_t geometry[] = {uint32_t(r.left), uint32_t(r.top),
                                     uint32_t(std::max<LONG>(1, r.right - r.left)),
                                     uint32_t(std::max<LONG>(1, r.bottom - r.top))};
        xcb_configure_window(conn_, top.id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geometry);
        top.rect = r;
        writeSizeHints(hwnd, top, false);
    }
    // Mapped first: pixels put into an unmapped window are lost (Expose puts them again when
    // a window manager maps it later).
    if (!top.mapped) {
        xcb_map_window(conn_, top.id);
        top.mapped = true;
        // Windows it owns that showed before it stay above it.
        for (auto& [owned, other] : tops_) {
            if (!other.mapped || GetWindow(owned, GW_OWNER) != hwnd) continue;
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(conn_, other.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
    }
    setTitle(hwnd, top);
    if (top.managed) writeIcon(hwnd, top);
    return true;
}

bool XcbTopWindows::askWindowManaged() {
    // The root names the manager's check window, and that window names itself; a manager
    // that ended without cleaning up leaves the root naming a window that is gone.
    const std::vector<xcb_atom_t> named = atoms(screen_->root, wmCheck_);
    if (named.size() != 1) return false;
    const std::vector<xcb_atom_t> self = atoms(named[0], wmCheck_);
    return self.size() == 1 && self[0] == named[0];
}

bool XcbTopWindows::handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == screen_->root) {
            if (e->atom == workArea_ || e->atom == currentDesktop_) readScreen();
            if (e->atom == wmCheck_) windowManager_ = askWindowManaged();
            return false; // others may watch the root too
        }
        HWND hwnd = windowOf(e->window);
        if (!hwnd) return false;
        if (e->atom == netState_ || e->atom == wmState_) {
            TopWindow& top = tops_[hwnd];
            followState(hwnd, top, top.rect);
        }
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        // The window manager minimised the window (its WM_STATE may follow).
        auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        HWND hwnd = windowOf(e->window);
        if (!hwnd) return false;
        TopWindow& top = tops_[hwnd];
        followState(hwnd, top, top.rect);
        return true;
    }
    case XCB_MAP_NOTIFY: {
        // The user restored a minimised window from the window manager's icon.
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        HWND hwnd = windowOf(e->window);
        if (hwnd && tops_[hwnd].iconic && IsIconic(hwnd)) {
            tops_[hwnd].iconic = false;
            ShowWindow(hwnd, SW_RESTORE);
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (e->window == screen_->root) {
            readScreen(); // the screen changed its size
            return true;
        }
        HWND hwnd = windowOf(e->window);
        if (!hwnd) return true;
        TopWindow& top = tops_[hwnd];
        // Only a managed window's moves come from the user; the position is the root's.
        int x = top.rect.left, y = top.rect.top;
        if (e->response_type & 0x80) { // sent by the window manager
            x = e->x;
            y = e->y;
        }
        // In a window manager's frame the events' places are the frame's or stale: the
        // server says where the window is now.
        if (windowManager_ && top.managed) {
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                conn_, xcb_translate_coordinates(conn_, top.id, screen_->root, 0, 0), nullptr);
            if (at) {
                x = at->dst_x;
                y = at->dst_y;
            }
            free(at);
        }
        const RECT r{x, y, x + e->width, y + e->height};
        // A maximise or restore comes with its new place: the state first, at that place.
        followState(hwnd, top, r);
        if (EqualRect(&r, &top.rect)) return true;
        top.rect = r; // taken as shown: SetWindowPos is not echoed back
        RECT model{};
        GetWindowRect(hwnd, &model);
        if (!EqualRect(&model, &r))
            SetWindowPos(hwnd, nullptr, x, y, e->width, e->height, SWP_NOZORDER | SWP_NOACTIVATE);
        writeSizeHints(hwnd, top, false);
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (e->type != wmProtocols_ || e->data.data32[0] != wmDelete_) return false;
        if (HWND hwnd = windowOf(e->window)) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    default:
        return false;
    }
}

} // namespace sdxcb
