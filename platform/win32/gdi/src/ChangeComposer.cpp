// The display's composer for a kept picture: after the first whole picture only what changed
// is composed again. Changes are
// - client pixels whose value changed (window surfaces record damage per tile),
// - non-client parts that now look different (each window's parts are painted into a kept
//   picture of their own, which records damage the same way),
// - everything, when a window of the tree moved, was resized, shown or hidden, changed its
//   z-order or surface, or the context is not the one composed last.
// While neither the windows' state (SdWindowChangeSerial) nor a window surface's pixels
// changed since the last walk, and nothing was left to paint then, nothing can have changed:
// a call costs no walk of the windows.
// The changed area is composed through PrintWindow's composer clipped to it, so the kept
// picture stays equal to PrintWindow's.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GdiObjects.h"
#include "GdiSettings.h"
#include "NonClientLook.h"
#include "Surface.h"
#include "WindowCompose.h"
#include "win32/GdiTesting.h"
#include "win32/WindowDc.h"
#include "win32/wingdi.h"

namespace sdgdi {

namespace {

// One window of the tree as composed: where it is and what it is composed from.
struct Placed {
    HWND hwnd = nullptr;
    POINT windowAt{};
    SIZE windowSize{};
    POINT clientAt{};
    SIZE clientSize{};
    RECT clip{};
    const Surface* surface = nullptr;
    bool groupBox = false;
    bool operator==(const Placed& o) const {
        return hwnd == o.hwnd && windowAt.x == o.windowAt.x && windowAt.y == o.windowAt.y &&
               windowSize.cx == o.windowSize.cx && windowSize.cy == o.windowSize.cy &&
               clientAt.x == o.clientAt.x && clientAt.y == o.clientAt.y &&
               clientSize.cx == o.clientSize.cx && clientSize.cy == o.clientSize.cy &&
               EqualRect(&clip, &o.clip) && surface == o.surface && groupBox == o.groupBox;
    }
};

SdComposeCounts& counts() {
    static SdComposeCounts c;
    return c;
}

// A window's non-client parts as last painted, in a picture of the window's size.
class NonClientPicture {
public:
    NonClientPicture(int w, int h) : w_(w), h_(h) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (auto b = findAs<BitmapObject>(bitmap_, OBJ_BITMAP)) surface_ = b->surface;
        if (surface_) {
            old_ = SelectObject(dc_, bitmap_);
            surface_->trackDamage();
        }
    }
    ~NonClientPicture() {
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    NonClientPicture(const NonClientPicture&) = delete;
    NonClientPicture& operator=(const NonClientPicture&) = delete;

    bool fits(int w, int h) const { return surface_ && w == w_ && h == h_; }
    // Paints the parts again unless nothing they are painted from changed; what looks
    // different, in window coordinates.
    std::vector<RECT> repaint(HWND hwnd) {
        if (!surface_) return {};
        std::string key = sdlook::nonClientKey(hwnd);
        if (painted_ && key == key_) return {};
        key_ = std::move(key);
        painted_ = true;
        sdlook::paintNonClient(hwnd, dc_, POINT{0, 0});
        ++counts().nonClientPaints;
        return surface_->takeDamage();
    }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::shared_ptr<Surface> surface_;
    std::string key_; // what the parts were last painted from
    bool painted_ = false;
};

// Both change serials, as a walk saw them.
struct Serials {
    unsigned long long windows = 0;
    std::uint64_t surfaces = 0;
    bool operator==(const Serials&) const = default;
};

Serials serialsNow() {
    return Serials{SdWindowChangeSerial(), Surface::windowChangeSerial()};
}

// What is kept for one top-level window.
struct Kept {
    const Surface* target = nullptr;
    std::vector<Placed> placed;
    std::map<HWND, std::unique_ptr<NonClientPicture>> nonClient;
    // The serials once the last walk had painted what was pending; unset after a walk that
    // left something to paint.
    std::optional<Serials> walked;
};

std::map<HWND, Kept>& keptWindows() {
    static auto* m = new std::map<HWND, Kept>;
    return *m;
}

// The tree as compose() walks it.
void place(HWND hwnd, POINT windowAt, const RECT& clip, std::vector<Placed>& out) {
    RECT client{}, windowRect{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &windowRect);
    POINT clientOrigin{0, 0};
    ClientToScreen(hwnd, &clientOrigin);
    const POINT clientAt{windowAt.x + clientOrigin.x - windowRect.left,
                         windowAt.y + clientOrigin.y - windowRect.top};
    ++counts().windowsVisited;
    auto surface = windowSurface(hwnd, true);
    if (surface) surface->trackDamage();
    out.push_back(
        Placed{hwnd, windowAt,
               SIZE{windowRect.right - windowRect.left, windowRect.bottom - windowRect.top},
               clientAt, SIZE{client.right, client.bottom}, clip, surface.get(), isGroupBox(hwnd)});
    forVisibleChildren(hwnd, clientAt, clip, [&](HWND child, POINT at, const RECT& childClip) {
        place(child, at, childClip, out);
    });
}

bool hasNonClient(const Placed& p) {
    return p.windowSize.cx != p.clientSize.cx || p.windowSize.cy != p.clientSize.cy;
}

// Adds rectangles (in the coordinates of a window whose origin is at `at`), clipped, to the
// boxes the region is made of at the end: one pass over all of them, not a union per box.
void addDamage(std::vector<pixman_box32_t>& boxes, const std::vector<RECT>& rects, POINT at,
               const RECT& clip) {
    for (const RECT& r : rects) {
        const LONG l = std::max(clip.left, r.left + at.x), t = std::max(clip.top, r.top + at.y);
        const LONG rt = std::min(clip.right, r.right + at.x),
                   b = std::min(clip.bottom, r.bottom + at.y);
        if (l < rt && t < b)
            boxes.push_back(pixman_box32_t{l, t, rt, b});
    }
}

// The region, or an empty one for null.
void setRegion(HRGN out, const pixman_region32_t* region) {
    if (!out) return;
    auto o = findAs<RegionObject>(out, OBJ_REGION);
    if (!o) return;
    if (region)
        pixman_region32_copy(&o->region, const_cast<pixman_region32_t*>(region));
    else
        pixman_region32_clear(&o->region);
}

} // namespace

} // namespace sdgdi

using namespace sdgdi;

BOOL SdComposeWindowChanges(HWND hwnd, HDC dc, HRGN changed, BOOL paintPending) {
    auto d = findDc(dc);
    if (!IsWindow(hwnd) || !d || !d->surface()) return FALSE;
    if (auto found = keptWindows().find(hwnd); found != keptWindows().end() &&
                                               found->second.target == d->surface() &&
                                               found->second.walked == serialsNow()) {
        setRegion(changed, nullptr);
        return TRUE;
    }
    if (paintPending) paintTree(hwnd, false);
    // What changes from here on is the composer's own reading and drawing, or paints left
    // pending (asked again below).
    const Serials painted = serialsNow();
    RECT r{};
    GetWindowRect(hwnd, &r);
    const RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
    std::vector<Placed> placed;
    place(hwnd, POINT{0, 0}, whole, placed);

    Kept& kept = keptWindows()[hwnd];
    const bool fresh = kept.target != d->surface() || kept.placed != placed;
    std::vector<pixman_box32_t> damage;
    // Non-client pictures of the windows now in the tree; the others are dropped.
    std::map<HWND, std::unique_ptr<NonClientPicture>> nonClient;
    for (const Placed& p : placed) {
        std::vector<RECT> clientDamage;
        if (p.surface) {
            // Tracking began in place() for a surface new to the tree: its damage is then
            // empty, and the layout differs, so all is composed.
            clientDamage = const_cast<Surface*>(p.surface)->takeDamage();
        }
        if (!fresh) addDamage(damage, clientDamage, p.clientAt, p.clip);
        if (!hasNonClient(p)) continue;
        auto found = kept.nonClient.find(p.hwnd);
        std::unique_ptr<NonClientPicture> picture;
        if (found != kept.nonClient.end() &&
            found->second->fits(int(p.windowSize.cx), int(p.windowSize.cy)))
            picture = std::move(found->second);
        else
            picture =
                std::make_unique<NonClientPicture>(int(p.windowSize.cx), int(p.windowSize.cy));
        const std::vector<RECT> frameDamage = picture->repaint(p.hwnd);
        if (!fresh) addDamage(damage, frameDamage, p.windowAt, p.clip);
        nonClient[p.hwnd] = std::move(picture);
    }
    kept.nonClient = std::move(nonClient);
    kept.target = d->surface();
    kept.walked = painted;
    for (const Placed& p : placed)
        if (GetUpdateRect(p.hwnd, nullptr, FALSE)) kept.walked.reset();
    kept.placed = std::move(placed);
    if (fresh) damage.assign(1, pixman_box32_t{0, 0, whole.right, whole.bottom});
    // The boxes overlap and come in no order: pixman sorts them into bands once.
    pixman_region32_t region;
    if (!pixman_region32_init_rects(&region, damage.data(), int(damage.size()))) {
        pixman_region32_fini(&region);
        pixman_region32_init_rect(&region, 0, 0, unsigned(whole.right), unsigned(whole.bottom));
    }

    if (pixman_region32_not_empty(&region)) {
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        setRegion(clip, &region);
        const int saved = SaveDC(dc);
        SelectClipRgn(dc, clip);
        const pixman_box32_t* box = pixman_region32_extents(&region);
        compose(hwnd, dc, POINT{0, 0}, RECT{box->x1, box->y1, box->x2, box->y2});
        RestoreDC(dc, saved);
        DeleteObject(clip);
        int n = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&region, &n);
        for (int i = 0; i < n; ++i)
            counts().pixels += (long long)(boxes[i].x2 - boxes[i].x1) * (boxes[i].y2 - boxes[i].y1);
        ++counts().frames;
    }
    setRegion(changed, &region);
    pixman_region32_fini(&region);
    return TRUE;
}

void SdForgetComposedWindow(HWND hwnd) {
    keptWindows().erase(hwnd);
}

SdComposeCounts SdGdiComposeCounts() {
    return counts();
}

void SdGdiResetComposeCounts() {
    counts() = SdComposeCounts{};
}
