/*
 * Manages pixel buffers at 1, 4, 8, 24 and 32 bits per pixel, with rows padded to whole 32-bit
 * words, plus a process-wide cache of large freed blocks that later allocations reuse. Pixel
 * writes go through set, fillRow and copyRow32. Once trackDamage has run, each write is first
 * compared with the current pixels, and markDamage flags the tiles it touches, saving each tile's
 * old bytes before its first change. takeDamage then compares each flagged tile with that saved
 * copy, joins the tiles that really differ into rectangles and refreshes the copy. Palette
 * surfaces keep a colour table and a nearest-colour cache, which is dropped whenever the table
 * changes.
 */
#include "Surface.h"

#include "win32/GdiTesting.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace sdgdi {

namespace {

// Depths 2 and 16 are not accepted.
bool supportedDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

} // namespace

namespace {

// Blocks of surface memory given back, kept for the next surface that fits: a window resized
// (the view when its scroll bars come and go), its damage copy and the view's bands then take
// pages already mapped, where fresh ones cost a fault each. A few only, and only large ones.
constexpr std::size_t kSpareMin = std::size_t(256) << 10;
// Only blocks of 256 KiB to 40 MiB are kept, at most 8 of them and 40 MiB in total.
constexpr std::size_t kSpareTotal = std::size_t(40) << 20;
constexpr std::size_t kSpareCount = 8;

// lock guards blocks and total, where total is the sum of the kept capacities. fromSystem counts
// the bytes of large requests served by calloc or malloc.
struct Spares {
    std::mutex lock;
    std::vector<std::pair<std::uint8_t*, std::size_t>> blocks; // oldest first
    std::size_t total = 0;
    std::atomic<std::size_t> fromSystem{0};
};

Spares& spares() {
    static auto* s = new Spares; // outlives the surfaces static destructors free
    return *s;
}

// The smallest kept block of at least n bytes, or null.
std::uint8_t* takeSpare(std::size_t n, std::size_t& capacity) {
    // Best fit: with kept blocks of 300 KiB and 1 MiB, a 280 KiB request takes the 300 KiB block.
    // capacity returns the block's true size, which the deleter needs later.
    Spares& s = spares();
    std::lock_guard<std::mutex> guard(s.lock);
    std::size_t best = s.blocks.size();
    for (std::size_t i = 0; i < s.blocks.size(); ++i)
        if (s.blocks[i].second >= n &&
            (best == s.blocks.size() || s.blocks[i].second < s.blocks[best].second))
            best = i;
    if (best == s.blocks.size()) return nullptr;
    std::uint8_t* p = s.blocks[best].first;
    capacity = s.blocks[best].second;
    s.total -= capacity;
    s.blocks.erase(s.blocks.begin() + std::ptrdiff_t(best));
    return p;
}

} // namespace

// Blocks within the kept size range go back to the cache. The oldest are freed until fewer than
// kSpareCount remain and the new one fits under kSpareTotal. Other blocks are freed at once.
void Surface::FreeBytes::operator()(std::uint8_t* p) const {
    if (!p) return;
    if (capacity >= kSpareMin && capacity <= kSpareTotal) {
        Spares& s = spares();
        std::lock_guard<std::mutex> guard(s.lock);
        // The oldest make room.
        while (!s.blocks.empty() &&
               (s.blocks.size() >= kSpareCount || s.total + capacity > kSpareTotal)) {
            std::free(s.blocks.front().first);
            s.total -= s.blocks.front().second;
            s.blocks.erase(s.blocks.begin());
        }
        s.blocks.emplace_back(p, capacity);
        s.total += capacity;
        return;
    }
    std::free(p);
}

Surface::Bytes Surface::zeroedBytes(std::size_t n) {
    // A request for zero bytes still allocates one byte. A reused block is cleared only up to n,
    // and its deleter keeps the block's full capacity.
    n = std::max<std::size_t>(n, 1);
    std::size_t capacity = 0;
    if (n >= kSpareMin) {
        if (std::uint8_t* p = takeSpare(n, capacity)) {
            std::memset(p, 0, n);
            return Bytes(p, FreeBytes{capacity});
        }
    }
    auto* p = static_cast<std::uint8_t*>(std::calloc(n, 1));
    if (p && n >= kSpareMin) spares().fromSystem += n;
    return Bytes(p, FreeBytes{n});
}

Surface::Bytes Surface::anyBytes(std::size_t n) {
    n = std::max<std::size_t>(n, 1);
    std::size_t capacity = 0;
    // Like zeroedBytes but without clearing, so the contents are whatever was there before.
    if (n >= kSpareMin)
        if (std::uint8_t* p = takeSpare(n, capacity)) return Bytes(p, FreeBytes{capacity});
    auto* p = static_cast<std::uint8_t*>(std::malloc(n));
    if (p && n >= kSpareMin) spares().fromSystem += n;
    return Bytes(p, FreeBytes{n});
}

std::size_t surfaceBytesFromSystem() {
    return spares().fromSystem.load();
}

} // namespace sdgdi

long long SdGdiSurfaceBytesFromSystem() {
    return (long long)sdgdi::surfaceBytesFromSystem();
}

namespace sdgdi {

// Bits per row rounded up to whole 32-bit words: width 10 at 24 bpp is 240 bits, so 8 words, so 32
// bytes. Returns 0 when the width is out of range.
std::int64_t Surface::strideFor(std::int64_t width, int bpp) {
    if (width <= 0 || width > (std::int64_t(1) << 30)) return 0;
    return ((width * bpp + 31) / 32) * 4;
}

std::shared_ptr<Surface> Surface::create(int width, int height, int bpp, bool topDown) {
    if (width <= 0 || height <= 0 || !supportedDepth(bpp)) return nullptr;
    std::int64_t stride = strideFor(width, bpp);
    if (stride == 0 || stride > std::numeric_limits<int>::max()) return nullptr;
    // Refuse what cannot be a picture on this machine rather than dying in the allocator.
    if (stride * std::int64_t(height) > (std::int64_t(1) << 32)) return nullptr;
    std::shared_ptr<Surface> s(new Surface);
    s->width_ = width;
    s->height_ = height;
    s->bpp_ = bpp;
    s->topDown_ = topDown;
    s->stride_ = int(stride);
    // Zeroed lazily by the system: pages nobody writes cost nothing.
    s->owned_ = zeroedBytes(std::size_t(stride) * std::size_t(height));
    if (!s->owned_) return nullptr;
    s->bits_ = s->owned_.get();
    if (bpp <= 8) s->colors_ = defaultColors(bpp);
    return s;
}

std::shared_ptr<Surface> Surface::wrap(int width, int height, int bpp, bool topDown, void* bits) {
    // The surface does not own bits. The caller's buffer must hold stride × height bytes and must
    // outlive the surface.
    if (width <= 0 || height <= 0 || !supportedDepth(bpp) || !bits) return nullptr;
    std::int64_t stride = strideFor(width, bpp);
    if (stride == 0 || stride > std::numeric_limits<int>::max()) return nullptr;
    std::shared_ptr<Surface> s(new Surface);
    s->width_ = width;
    s->height_ = height;
    s->bpp_ = bpp;
    s->topDown_ = topDown;
    s->stride_ = int(stride);
    s->bits_ = static_cast<std::uint8_t*>(bits);
    if (bpp <= 8) s->colors_ = defaultColors(bpp);
    return s;
}

// No bounds checks: x and y must be inside the surface. At 1 bpp, x = 0 is bit 7; at 4 bpp, even x
// is the high nibble. At 24 and 32 bpp the bytes are read low to high, so B,G,R in memory reads as
// 0xRRGGBB, and the fourth byte is ignored.
std::uint32_t Surface::get(int x, int y) const {
    const std::uint8_t* r = row(y);
    switch (bpp_) {
    case 1:
        return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? r[x >> 1] & 0xF : r[x >> 1] >> 4;
    case 8:
        return r[x];
    case 24: {
        const std::uint8_t* p = r + std::size_t(x) * 3;
        return p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
    }
    default: {
        const std::uint8_t* p = r + std::size_t(x) * 4;
        return p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
    }
    }
}

void Surface::set(int x, int y, std::uint32_t v) {
    if (!tiles_.empty()) {
        // While tracking, a write that changes nothing marks no damage. markDamage runs before the
        // write, so the saved tile holds the old pixel.
        if (get(x, y) == (v & rawMask())) return;
        markDamage(y, x, x + 1);
    }
    std::uint8_t* r = row(y);
    switch (bpp_) {
    case 1: {
        std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
        if (v & 1)
            r[x >> 3] |= bit;
        else
            r[x >> 3] &= std::uint8_t(~bit);
        break;
    }
    case 4:
        if (x & 1)
            r[x >> 1] = std::uint8_t((r[x >> 1] & 0xF0) | (v & 0xF));
        else
            r[x >> 1] = std::uint8_t((r[x >> 1] & 0x0F) | ((v & 0xF) << 4));
        break;
    case 8:
        r[x] = std::uint8_t(v);
        break;
    case 24: {
        std::uint8_t* p = r + std::size_t(x) * 3;
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
        break;
    }
    default: {
        std::uint8_t* p = r + std::size_t(x) * 4;
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
        // The fourth byte of a 32-bit pixel is always cleared.
        p[3] = 0;
        break;
    }
    }
}

void Surface::fillRow(int y, int x0, int x1, std::uint32_t v) {
    if (x0 >= x1) return;
    std::uint8_t* r = row(y);
    if (!tiles_.empty()) {
        // While tracking, depths other than 32 fall back to per-pixel set, which does the
        // comparison itself.
        if (bpp_ != 32) {
            for (int x = x0; x < x1; ++x)
                set(x, y, v);
            return;
        }
        // Only the pixels between the first and the last that differ change.
        const std::uint32_t px = v & 0xFFFFFF;
        auto* p = reinterpret_cast<std::uint32_t*>(r);
        int first = x0, last = x1;
        // Trims equal pixels at both ends. For a row already holding px at 0..5 and 8..10, filling
        // 0..10 marks and writes only 5..8.
        while (first < last && (p[first] & 0xFFFFFF) == px)
            ++first;
        while (last > first && (p[last - 1] & 0xFFFFFF) == px)
            --last;
        if (first == last) return;
        markDamage(y, first, last);
        x0 = first;
        x1 = last;
    }
    // From here, tracking is either off or the depth is 32.
    if (bpp_ == 8) {
        std::memset(r + x0, int(v & 0xFF), std::size_t(x1 - x0));
    } else if (bpp_ == 32) {
        std::uint32_t px = v & 0xFFFFFF;
        for (int x = x0; x < x1; ++x)
            std::memcpy(r + std::size_t(x) * 4, &px, 4);
    } else if (bpp_ == 24) {
        std::uint8_t b = std::uint8_t(v), g = std::uint8_t(v >> 8), rd = std::uint8_t(v >> 16);
        std::uint8_t* p = r + std::size_t(x0) * 3;
        // A grey has three equal bytes, so the whole run can be filled with memset.
        if (b == g && g == rd) {
            std::memset(p, b, std::size_t(x1 - x0) * 3);
        } else {
            for (int x = x0; x < x1; ++x, p += 3)
                p[0] = b, p[1] = g, p[2] = rd;
        }
    } else {
        for (int x = x0; x < x1; ++x)
            set(x, y, v);
    }
}

void Surface::fill(std::uint32_t v) {
    for (int y = 0; y < height_; ++y)
        fillRow(y, 0, width_, v);
}

// Copies n pixels into row y starting at x, with the fourth byte cleared. While tracking, equal
// ends are trimmed, comparing only the low 24 bits.
void Surface::copyRow32(int y, int x, const std::uint32_t* from, int n) {
    if (n <= 0) return;
    auto* to = reinterpret_cast<std::uint32_t*>(row(y)) + x;
    if (!tiles_.empty()) {
        int first = 0, last = n;
        while (first < last && (to[first] & 0xFFFFFF) == (from[first] & 0xFFFFFF))
            ++first;
        while (last > first && (to[last - 1] & 0xFFFFFF) == (from[last - 1] & 0xFFFFFF))
            --last;
        if (first == last) return;
        markDamage(y, x + first, x + last);
        to += first;
        from += first;
        n = last - first;
    }
    for (int i = 0; i < n; ++i)
        to[i] = from[i] & 0xFFFFFF;
}

void Surface::trackDamage() {
    // Tracking starts once; later calls do nothing. If the buffer for saved tiles cannot be
    // allocated, tiles_ stays empty and tracking stays off.
    if (!tiles_.empty()) return;
    tilesWide_ = (width_ + kDamageTile - 1) / kDamageTile;
    const int tilesHigh = (height_ + kDamageTile - 1) / kDamageTile;
    tiles_.assign(std::size_t(tilesWide_) * std::size_t(tilesHigh), 0);
    // A tile's pixels are kept when it first changes, not all of them now: what never changes
    // is never copied, and a tile's bytes are read only once copied (nothing to clear).
    tileTaken_.assign(tiles_.size(), 0);
    taken_ = anyBytes(std::size_t(stride_) * std::size_t(height_));
    if (!taken_) {
        tiles_.clear();
        tileTaken_.clear();
        return;
    }
    damaged_ = false;
}

// The bytes [from, to) of each row of tile column tx.
void Surface::tileBytes(int tx, std::size_t& from, std::size_t& to) const {
    // from is rounded down and to is rounded up to whole bytes, so at 1 or 4 bpp a byte shared by
    // two tile columns belongs to both. to is capped at the stride.
    from = std::size_t(tx) * kDamageTile * std::size_t(bpp_) / 8;
    to = std::min<std::size_t>(std::size_t(stride_),
                               (std::size_t(tx + 1) * kDamageTile * std::size_t(bpp_) + 7) / 8);
}

// Copies each tile row that differs from the saved copy, so the current pixels become the new
// baseline. Returns whether any row differed.
bool Surface::takeTile(int tx, int ty) {
    std::size_t from, to;
    tileBytes(tx, from, to);
    bool differs = false;
    for (int y = ty * kDamageTile; y < std::min(height_, (ty + 1) * kDamageTile); ++y) {
        std::uint8_t* kept = taken_.get() + std::size_t(y) * std::size_t(stride_) + from;
        const std::uint8_t* now = row(y) + from;
        if (std::memcmp(kept, now, to - from) != 0) {
            std::memcpy(kept, now, to - from);
            differs = true;
        }
    }
    return differs;
}

namespace {
// Process-wide change counter; relaxed order is enough because callers only compare serial values.
std::atomic<std::uint64_t> windowChanges{0};
} // namespace

std::uint64_t Surface::windowChangeSerial() {
    return windowChanges.load(std::memory_order_relaxed);
}

void Surface::windowSurfacesChanged() {
    windowChanges.fetch_add(1, std::memory_order_relaxed);
}

// Requires tracking to be on and x0 < x1 within the row. Flags every tile column that x0..x1−1
// touches in tile row y / kDamageTile, and saves each of those tiles on its first change.
void Surface::markDamage(int y, int x0, int x1) {
    if (countsChanges_) windowSurfacesChanged();
    const int ty = y / kDamageTile;
    const std::size_t rowAt = std::size_t(ty) * std::size_t(tilesWide_);
    for (int tx = x0 / kDamageTile; tx <= (x1 - 1) / kDamageTile; ++tx) {
        tiles_[rowAt + std::size_t(tx)] = 1;
        std::uint8_t& kept = tileTaken_[rowAt + std::size_t(tx)];
        if (kept) continue;
        // The first change since tracking began: the tile as it was is what a take compares
        // with (called before the pixels are written).
        kept = 1;
        std::size_t from, to;
        tileBytes(tx, from, to);
        for (int r = ty * kDamageTile; r < std::min(height_, (ty + 1) * kDamageTile); ++r)
            std::memcpy(taken_.get() + std::size_t(r) * std::size_t(stride_) + from, row(r) + from,
                        to - from);
    }
    damaged_ = true;
}

// Returns rectangles, clipped to the surface, covering the tiles that really changed since the
// last take; flagged tiles whose pixels are back to their old values are dropped. Each call clears
// the flags and refreshes the saved copies, so a second call with no writes in between returns
// nothing.
std::vector<RECT> Surface::takeDamage() {
    std::vector<RECT> out;
    if (!damaged_) return out;
    damaged_ = false;
    const int tilesHigh = int(tiles_.size() / std::size_t(tilesWide_));
    // Rectangles still growing downwards: those that ended on the previous tile row.
    std::vector<std::size_t> open, next;
    for (int ty = 0; ty < tilesHigh; ++ty) {
        std::uint8_t* t = tiles_.data() + std::size_t(ty) * std::size_t(tilesWide_);
        const LONG top = LONG(ty) * kDamageTile;
        const LONG bottom = std::min<LONG>(height_, top + kDamageTile);
        next.clear();
        for (int tx = 0; tx < tilesWide_;) {
            if (!t[tx]) {
                ++tx;
                continue;
            }
            // A run of tiles that differ from what was taken.
            if (!takeTile(tx, ty)) {
                t[tx++] = 0;
                continue;
            }
            int end = tx;
            t[end++] = 0;
            // The run stops at the first tile that is unflagged or unchanged. A flagged but
            // unchanged tile is cleared when the outer loop reaches it.
            while (end < tilesWide_ && t[end] && takeTile(end, ty))
                t[end++] = 0;
            const LONG left = LONG(tx) * kDamageTile;
            const LONG right = std::min<LONG>(width_, LONG(end) * kDamageTile);
            bool grown = false;
            // open holds only the rectangles that reached the previous tile row. A rectangle with
            // the same left and right grows down and moves into next, so it can grow at most once
            // per row.
            for (std::size_t i : open)
                if (out[i].left == left && out[i].right == right) {
                    out[i].bottom = bottom;
                    next.push_back(i);
                    grown = true;
                    break;
                }
            if (!grown) {
                next.push_back(out.size());
                out.push_back(RECT{left, top, right, bottom});
            }
            tx = end;
        }
        open.swap(next);
    }
    return out;
}

void Surface::setColors(const std::vector<RGBQUAD>& colors) {
    // Only palette depths keep a table. The list is padded with black or cut to 2^bpp entries. The
    // nearest-colour cache is dropped because indices may now map differently.
    if (bpp_ > 8) return;
    std::size_t n = std::size_t(1) << bpp_;
    colors_ = colors;
    colors_.resize(n, RGBQUAD{0, 0, 0, 0});
    nearest_.clear();
}

void Surface::setColor(int index, RGBQUAD c) {
    // An index outside the table is ignored.
    if (index < 0 || std::size_t(index) >= colors_.size()) return;
    colors_[std::size_t(index)] = c;
    nearest_.clear();
}

std::uint32_t Surface::rawFromColor(COLORREF c) const {
    // At high depths, red (the low byte of a COLORREF) and blue swap places: RGB(1,2,3), which is
    // 0x030201, becomes raw 0x010203.
    if (bpp_ > 8) return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    if (c & 0x01000000u) return (c & 0xFFFF) & rawMask(); // PALETTEINDEX
    // Otherwise the nearest entry by squared RGB distance wins, with the first entry winning ties.
    // The cache is emptied once it holds more than 4096 entries.
    c &= 0xFFFFFF;
    auto it = nearest_.find(c);
    if (it != nearest_.end()) return it->second;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    std::uint32_t best = 0;
    long bestDist = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        long dr = colors_[i].rgbRed - r, dg = colors_[i].rgbGreen - g, db = colors_[i].rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = std::uint32_t(i);
        }
    }
    if (nearest_.size() > 4096) nearest_.clear();
    nearest_[c] = best;
    return best;
}

COLORREF Surface::colorFromRaw(std::uint32_t v) const {
    if (bpp_ > 8) return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    // An index outside the table reads as black.
    if (v >= colors_.size()) return 0;
    return colorOf(colors_[v]);
}

const std::vector<RGBQUAD>& systemStaticColors() {
    // Built once, on first use.
    static const std::vector<RGBQUAD> colors = [] {
        const COLORREF c[20] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
            RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
            RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
        std::vector<RGBQUAD> v;
        for (COLORREF x : c)
            v.push_back(quadOf(x));
        return v;
    }();
    return colors;
}

std::vector<RGBQUAD> defaultColors(int bpp) {
    if (bpp == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (bpp == 4) {
        const COLORREF c[16] = {
            RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
            RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
            RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
            RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
        std::vector<RGBQUAD> v;
        for (COLORREF x : c)
            v.push_back(quadOf(x));
        return v;
    }
    if (bpp == 8) {
        // Static colours at both ends, a 6×6×6 cube and greys between.
        std::vector<RGBQUAD> v(256, RGBQUAD{0, 0, 0, 0});
        const auto& s = systemStaticColors();
        for (int i = 0; i < 10; ++i)
            v[std::size_t(i)] = s[std::size_t(i)];
        for (int i = 0; i < 10; ++i)
            v[std::size_t(246 + i)] = s[std::size_t(10 + i)];
        int k = 10;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    v[std::size_t(k++)] = RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0};
        for (int i = 0; k < 246; ++i, ++k) {
            BYTE grey = BYTE(8 + i * 8);
            v[std::size_t(k)] = RGBQUAD{grey, grey, grey, 0};
        }
        return v;
    }
    return {};
}

} // namespace sdgdi
