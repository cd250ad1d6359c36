// Window and screen contexts: GetDC and BeginPaint draw into a surface of the window's
// client area, kept per window so that tests read back what was painted. At screen depth 8
// the surfaces are palette surfaces with the system palette.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "GdiSettings.h"
#include "win32/WindowDc.h"
#include "win32/user.h"

namespace sdgdi {

namespace {

std::mutex surfacesLock;
std::map<HWND, std::shared_ptr<Surface>>& surfaces() {
    static auto* m = new std::map<HWND, std::shared_ptr<Surface>>;
    return *m;
}

} // namespace

std::shared_ptr<Surface> windowSurface(HWND hwnd, bool create) {
    int w = screenWidth(), h = screenHeight();
    if (hwnd) {
        RECT r{};
        if (!GetClientRect(hwnd, &r)) return nullptr;
        w = std::max<LONG>(1, r.right - r.left);
        h = std::max<LONG>(1, r.bottom - r.top);
    }
    int bpp = screenDepth() <= 8 ? 8 : 32;
    std::lock_guard<std::mutex> guard(surfacesLock);
    auto& s = surfaces()[hwnd];
    if (!create) return s;
    if (!s || s->width() != w || s->height() != h || s->bitsPerPixel() != bpp) {
        auto fresh = Surface::create(w, h, bpp, true);
        if (!fresh) return nullptr;
        // What was painted is kept where the sizes overlap, the rest is white.
        const std::uint32_t white = fresh->rawFromColor(RGB(255, 255, 255));
        const bool keep = s && s->bitsPerPixel() == bpp;
        const int keptW = keep ? std::min(w, s->width()) : 0;
        const int keptH = keep ? std::min(h, s->height()) : 0;
        for (int y = 0; y < h; ++y) {
            if (y < keptH) {
                std::memcpy(fresh->row(y), s->row(y), std::size_t(keptW) * std::size_t(bpp / 8));
                fresh->fillRow(y, keptW, w, white);
            } else {
                fresh->fillRow(y, 0, w, white);
            }
        }
        s = fresh;
        if (hwnd) {
            s->countChanges();
            Surface::windowSurfacesChanged();
        }
    }
    return s;
}

void resetWindowSurfaces() {
    std::lock_guard<std::mutex> guard(surfacesLock);
    surfaces().clear();
    Surface::windowSurfacesChanged();
}

namespace {

HDC acquire(HWND hwnd) {
    auto surface = windowSurface(hwnd, true);
    if (!surface) return nullptr;
    auto dc = newDc(hwnd ? DcKind::Window : DcKind::Screen);
    dc->ownSurface = surface;
    dc->window = hwnd;
    dc->width = surface->width();
    dc->height = surface->height();
    return static_cast<HDC>(registerDc(dc));
}

int release(HWND, HDC dc) {
    auto d = findDc(dc);
    if (!d || (d->kind != DcKind::Window && d->kind != DcKind::Screen)) return 0;
    return DeleteDC(dc);
}

// Moves pixels within the area by (dx, dy); only those landing inside both the area and clip
// are written, each source pixel read before it is overwritten.
void scroll(HWND hwnd, int dx, int dy, const RECT& area, const RECT& clip) {
    auto surface = windowSurface(hwnd, false);
    if (!surface) return;
    const int left = std::max<int>(0, area.left), top = std::max<int>(0, area.top);
    const int right = std::min<int>(surface->width(), area.right);
    const int bottom = std::min<int>(surface->height(), area.bottom);
    if (right <= left || bottom <= top) return;
    // The target: the area moved, inside the area and the clip.
    const int tl = std::max({left, int(clip.left), left + dx});
    const int tr = std::min({right, int(clip.right), right + dx});
    const int tt = std::max({top, int(clip.top), top + dy});
    const int tb = std::min({bottom, int(clip.bottom), bottom + dy});
    if (tr <= tl || tb <= tt) return;
    const int n = tr - tl;
    std::vector<std::uint32_t> line(static_cast<std::size_t>(n));
    auto readRow = [&](int y) {
        if (surface->bitsPerPixel() == 32) {
            std::memcpy(line.data(), surface->row(y - dy) + std::size_t(tl - dx) * 4,
                        std::size_t(n) * 4);
            return;
        }
        for (int i = 0; i < n; ++i)
            line[std::size_t(i)] = surface->get(tl - dx + i, y - dy);
    };
    auto writeRow = [&](int y) {
        if (surface->bitsPerPixel() == 32) {
            surface->copyRow32(y, tl, line.data(), n);
            return;
        }
        for (int i = 0; i < n; ++i)
            surface->set(tl + i, y, line[std::size_t(i)]);
    };
    // Rows are moved in the order that reads each source row before it is written.
    if (dy > 0) {
        for (int y = tb - 1; y >= tt; --y)
            readRow(y), writeRow(y);
    } else {
        for (int y = tt; y < tb; ++y)
            readRow(y), writeRow(y);
    }
}

void clipToParts(HDC dc, const RECT* rects, int count) {
    HRGN parts = CreateRectRgn(0, 0, 0, 0);
    HRGN part = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        SetRectRgn(part, int(rects[i].left), int(rects[i].top), int(rects[i].right),
                   int(rects[i].bottom));
        CombineRgn(parts, parts, part, RGN_OR);
    }
    SelectClipRgn(dc, parts);
    DeleteObject(part);
    DeleteObject(parts);
}

struct Installer {
    Installer() {
        SdSetWindowDcProvider(acquire, release);
        SdSetWindowDcClip(clipToParts);
        SdSetWindowSurfaceScroll(scroll);
    }
} installer;

} // namespace

} // namespace sdgdi
