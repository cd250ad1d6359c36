// Switches the tests drive, and pixel read-back.

#include "win32/GdiTesting.h"

#include <atomic>
#include <map>
#include <mutex>

#include "DeviceContext.h"
#include "GdiSettings.h"
#include "win32/Screen.h"

namespace sdgdi {

namespace {

std::atomic<bool> paletteFailure{false};
// Lets injectedFailure return without locking while no failure has been set.
std::atomic<bool> anyFailure{false};
std::mutex failLock;
// Allocated once and never deleted, so it stays usable even by code that runs during static
// destruction.
std::map<std::string, int>& failures() {
    static auto* m = new std::map<std::string, int>;
    return *m;
}

} // namespace

int screenDepth() {
    return SdGetScreen().bitsPerPixel;
}
int screenWidth() {
    return SdGetScreen().width;
}
int screenHeight() {
    return SdGetScreen().height;
}
bool palettesFail() {
    return paletteFailure;
}

// A positive count fails that many calls and then stops. A negative count fails every call, and
// zero fails none. For example, times 2 fails the first two calls and lets the third through. Each
// failure sets ERROR_NOT_ENOUGH_MEMORY.
bool injectedFailure(const char* function) {
    if (!anyFailure) return false;
    std::lock_guard<std::mutex> guard(failLock);
    auto it = failures().find(function);
    if (it == failures().end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return true;
}

// Reads every pixel in row order, keeping both the raw value and the colour made from it. A null
// surface gives an empty image.
SdGdiImage imageOf(const Surface* s) {
    SdGdiImage img;
    if (!s) return img;
    img.width = s->width();
    img.height = s->height();
    img.bitsPerPixel = s->bitsPerPixel();
    img.pixels.reserve(std::size_t(img.width) * std::size_t(img.height));
    img.raw.reserve(img.pixels.capacity());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            std::uint32_t v = s->get(x, y);
            img.raw.push_back(v);
            img.pixels.push_back(s->colorFromRaw(v));
        }
    return img;
}

} // namespace sdgdi

using namespace sdgdi;

SdGdiImage SdGdiReadDC(HDC dc) {
    auto d = findDc(dc);
    return d ? imageOf(d->surface()) : SdGdiImage{};
}

SdGdiImage SdGdiReadBitmap(HBITMAP bitmap) {
    auto b = findAs<BitmapObject>(bitmap, OBJ_BITMAP);
    return b ? imageOf(b->surface.get()) : SdGdiImage{};
}

SdGdiImage SdGdiReadWindow(HWND hwnd) {
    return imageOf(windowSurface(hwnd, false).get());
}

// Any depth other than 4 or 8 becomes 24.
void SdGdiSetScreenDepth(int bits) {
    SdScreen screen = SdGetScreen();
    screen.bitsPerPixel = bits == 4 || bits == 8 ? bits : 24;
    SdSetScreen(&screen);
}

// A non-positive width or height changes nothing. The work area is reset to cover the whole
// screen.
void SdGdiSetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SdScreen screen = SdGetScreen();
    screen.width = width;
    screen.height = height;
    screen.workArea = RECT{0, 0, width, height};
    SdSetScreen(&screen);
}

void SdGdiFailCall(const char* function, int times) {
    std::lock_guard<std::mutex> guard(failLock);
    // A null name is stored under the empty key.
    failures()[function ? function : ""] = times;
    anyFailure = true;
}

void SdGdiClearFailures() {
    std::lock_guard<std::mutex> guard(failLock);
    failures().clear();
    anyFailure = false;
}

void SdGdiFailPalettes(bool fail) {
    paletteFailure = fail;
}

std::vector<std::string> SdGdiCallLog(HDC dc) {
    auto d = findDc(dc);
    return d ? d->log : std::vector<std::string>{};
}

void SdGdiClearCallLog(HDC dc) {
    if (auto d = findDc(dc)) d->log.clear();
}

void SdGdiSetLogging(HDC dc, bool on) {
    if (auto d = findDc(dc)) d->logging = on;
}

// A recording context is at least 1 × 1 pixels and logs its calls from the start.
HDC SdCreateRecordingDC(int width, int height) {
    auto dc = newDc(DcKind::Recording);
    dc->width = width > 0 ? width : 1;
    dc->height = height > 0 ? height : 1;
    dc->logging = true;
    return static_cast<HDC>(registerDc(dc));
}

// Puts back the screen, palette and call-failure switches, the printer settings and the window
// surfaces.
void SdGdiResetTesting() {
    SdSetScreen(nullptr);
    paletteFailure = false;
    SdGdiClearFailures();
    resetPrinterSettings();
    resetWindowSurfaces();
}
