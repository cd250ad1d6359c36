#pragma once
// What the display tests share: pumping until a condition holds, and reading the screen and
// the cursor it shows.

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "win32/DisplayBackend.h"
#include "win32/user.h"

namespace xcbtest {

// Pumps the display and the queue until done() holds or the limit passes.
template <class Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        SdDisplayPump(20);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
    }
    return false;
}

// The screen's pixels of the rectangle, 0xRRGGBB, read through a connection of the test's own.
inline std::vector<uint32_t> ReadScreen(xcb_connection_t* probe, xcb_window_t root, RECT r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(probe,
                            xcb_get_image(probe, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.left),
                                          int16_t(r.top), uint16_t(w), uint16_t(h), ~0u),
                            nullptr);
    std::vector<uint32_t> pixels;
    if (!reply) return pixels;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    pixels.reserve(size_t(w) * size_t(h));
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(data[i] & 0xFFFFFF);
    free(reply);
    return pixels;
}

// The server answers XFixes requests (which the cursor's picture needs).
inline bool HasXFixes(xcb_connection_t* probe) {
    auto* version =
        xcb_xfixes_query_version_reply(probe, xcb_xfixes_query_version(probe, 4, 0), nullptr);
    const bool has = version != nullptr;
    free(version);
    return has;
}

// The cursor's picture as the server shows it; empty when it cannot be read.
inline std::vector<uint32_t> ShownCursor(xcb_connection_t* probe) {
    std::vector<uint32_t> image;
    auto* r = xcb_xfixes_get_cursor_image_reply(probe, xcb_xfixes_get_cursor_image(probe), nullptr);
    if (!r) return image;
    const uint32_t* p = xcb_xfixes_get_cursor_image_cursor_image(r);
    image.assign(p, p + r->width * r->height);
    free(r);
    return image;
}

} // namespace xcbtest
