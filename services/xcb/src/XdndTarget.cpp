/*
 * Receives XDND drags on the program's top-level X windows and turns a drop of files into
 * WM_DROPFILES. Every event goes through handle. XdndEnter records the source and whether it
 * offers "text/uri-list". Each XdndPosition picks the accepting window through target and answers
 * with XdndStatus. XdndDrop asks for the selection to be converted into a property on our window,
 * and the SelectionNotify that follows reads the URIs, posts the drop and sends XdndFinished. The
 * drag state lives in the members between these calls and is cleared by finish or XdndLeave.
 */
#include "XdndTarget.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "UriList.h"
#include "win32/shellapi.h"

namespace sdxcb {

namespace {
constexpr uint32_t kVersion = 5;
} // namespace

XdndTarget::XdndTarget(xcb_connection_t* conn, std::function<HWND(xcb_window_t)> windowOf)
    : conn_(conn), windowOf_(std::move(windowOf)) {
    aware_ = atom("XdndAware");
    enter_ = atom("XdndEnter");
    position_ = atom("XdndPosition");
    status_ = atom("XdndStatus");
    leave_ = atom("XdndLeave");
    drop_ = atom("XdndDrop");
    finished_ = atom("XdndFinished");
    selection_ = atom("XdndSelection");
    typeList_ = atom("XdndTypeList");
    copy_ = atom("XdndActionCopy");
    uriList_ = atom("text/uri-list");
    property_ = atom("SD_DROP");
}

xcb_atom_t XdndTarget::atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr);
    // A failed intern gives None, so the matching comparisons in handle never succeed.
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

void XdndTarget::makeAware(xcb_window_t window) {
    xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, window, aware_, XCB_ATOM_ATOM, 32, 1,
                        &kVersion);
}

void XdndTarget::send(xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = to;
    e.type = type;
    std::memcpy(e.data.data32, data, sizeof data);
    // An empty event mask delivers the message to the client that created the window, which is the
    // drag source.
    xcb_send_event(conn_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    // Flushed here because the source waits for this answer before it goes on.
    xcb_flush(conn_);
}

HWND XdndTarget::target(xcb_window_t window, int rootX, int rootY, POINT* client) {
    HWND top = windowOf_(window);
    if (!top || !IsWindowEnabled(top)) return nullptr;
    // Turns the root point into coordinates on the X window. Adding the model window's origin
    // gives a model screen point: a window at (100,50) with the pointer at (30,20) inside it gives
    // (130,70).
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        conn_,
        xcb_translate_coordinates(conn_, xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root,
                                  window, int16_t(rootX), int16_t(rootY)),
        nullptr);
    if (!at) return nullptr;
    RECT r{};
    GetWindowRect(top, &r);
    const POINT screen{r.left + at->dst_x, r.top + at->dst_y};
    free(at);
    HWND hit = WindowFromPoint(screen);
    // A hit that belongs to another top-level window in the model falls back to this one.
    if (!hit || GetAncestor(hit, GA_ROOT) != top) hit = top;
    // Walks up to the nearest ancestor that takes files, so a child without the style passes the
    // drop to its parent.
    for (HWND h = hit; h; h = GetParent(h))
        if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) {
            *client = screen;
            ScreenToClient(h, client);
            return h;
        }
    return nullptr;
}

void XdndTarget::finish(bool accepted) {
    if (source_) {
        // data[1] bit 0 says the drop was taken, and data[2] names the action performed.
        const uint32_t data[5] = {over_, accepted ? 1u : 0u, accepted ? copy_ : 0u, 0, 0};
        send(source_, finished_, data);
    }
    source_ = over_ = 0;
    accepting_ = nullptr;
    offersFiles_ = dropping_ = false;
}

bool XdndTarget::handle(const xcb_generic_event_t* event) {
    // The high bit only marks events sent by other clients.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_NOTIFY) {
        auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        // Only the answer to our own conversion request, made while dropping, is taken.
        if (e->selection != selection_ || !dropping_ || e->requestor != over_) return false;
        std::vector<std::string> paths;
        if (e->property != XCB_NONE) {
            // Deletes the property as it reads it, taking up to 0x400000 32-bit units.
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(conn_,
                                       xcb_get_property(conn_, 1, over_, property_,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 0x400000),
                                       nullptr);
            if (reply) {
                paths = LocalPathsOfUriList(
                    std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                size_t(xcb_get_property_value_length(reply))));
                free(reply);
            }
        }
        // The accepting window may have been destroyed while the data was on its way.
        const bool accepted = !paths.empty() && IsWindow(accepting_);
        if (accepted) {
            std::vector<const char*> list;
            for (const std::string& p : paths)
                list.push_back(p.c_str());
            if (HDROP drop = SdMakeDropFiles(list.data(), int(list.size()), at_))
                if (!PostMessageA(accepting_, WM_DROPFILES, WPARAM(drop), 0)) DragFinish(drop);
        }
        finish(accepted);
        return true;
    }
    if (type != XCB_CLIENT_MESSAGE) return false;
    auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
    const uint32_t* d = e->data.data32;
    if (e->format != 32) return false;
    if (e->type == enter_) {
        // A new drag: what was left of an earlier one is dropped.
        source_ = d[0];
        over_ = e->window;
        accepting_ = nullptr;
        dropping_ = false;
        offersFiles_ = false;
        // The source's protocol version is the high byte of data[1].
        if ((d[1] >> 24) < 2) { // too old a source: nothing is taken
            source_ = 0;
            return true;
        }
        // Up to three types come in the message; bit 0 of data[1] means the full list is in the
        // source's XdndTypeList.
        std::vector<xcb_atom_t> types(d + 2, d + 5);
        if (d[1] & 1) {
            xcb_get_property_reply_t* list = xcb_get_property_reply(
                conn_, xcb_get_property(conn_, 0, source_, typeList_, XCB_ATOM_ATOM, 0, 1024),
                nullptr);
            if (list && list->format == 32) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(list));
                // The length is in bytes, so dividing by 4 gives the number of 32-bit atoms.
                types.assign(atoms, atoms + xcb_get_property_value_length(list) / 4);
            }
            free(list);
        }
        for (xcb_atom_t t : types)
            if (t == uriList_) offersFiles_ = true;
        return true;
    }
    // Messages of another drag, or sent to another window, are consumed without acting on them.
    if (d[0] != source_ || !source_ || e->window != over_)
        return e->type == position_ || e->type == leave_ || e->type == drop_;
    if (e->type == position_) {
        // data[2] packs the root x in its high 16 bits and y in its low 16 bits.
        accepting_ = offersFiles_ ? target(over_, int16_t(d[2] >> 16), int16_t(d[2] & 0xFFFF), &at_)
                                  : nullptr;
        // No rectangle: every move is told again.
        const uint32_t data[5] = {over_, accepting_ ? 3u : 2u, 0, 0, accepting_ ? copy_ : 0u};
        send(source_, status_, data);
        return true;
    }
    if (e->type == leave_) {
        // A leave ends the drag without XdndFinished.
        source_ = over_ = 0;
        accepting_ = nullptr;
        offersFiles_ = dropping_ = false;
        return true;
    }
    if (e->type == drop_) {
        if (!accepting_) {
            // A drop where nothing accepts is answered at once as refused.
            finish(false);
            return true;
        }
        dropping_ = true;
        // Clearing the property first keeps stale data from an earlier drop from being read.
        // data[2] is the drop's timestamp.
        xcb_delete_property(conn_, over_, property_);
        xcb_convert_selection(conn_, over_, selection_, uriList_, property_, d[2]);
        xcb_flush(conn_);
        return true;
    }
    return false;
}

} // namespace sdxcb
