/*
 * Wraps GDI handles (pens, brushes, fonts, bitmaps, palettes and regions) in objects, with two
 * process-wide maps from handle to wrapper guarded by one mutex. Attach records an object as the
 * permanent owner of a handle, Detach removes that record, and DeleteObject detaches and then
 * frees the GDI handle unless it came from the stock set. FromHandle returns the permanent owner
 * if there is one, and otherwise makes or reuses a temporary wrapper that lives until
 * AfxDeleteTempGdiObjects. Each Create call makes a GDI object and passes it to Attach through
 * adopt, so a wrapper that already holds a handle refuses the new one.
 */
#include "mfc/CGdiObject.h"

#include <map>
#include <memory>
#include <mutex>

#include "mfc/CDC.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Objects attached to handles (permanent) and wrappers made by FromHandle (temporary).
struct GdiMaps {
    std::mutex lock;
    std::map<HGDIOBJ, CGdiObject*> permanent;
    std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;
};

GdiMaps& maps() {
    // Never destroyed: drawing objects of static storage made before it (a kept font or
    // palette, what the application object holds) still detach from it as they go at exit.
    static auto* m = new GdiMaps;
    return *m;
}

// Permanent owners win over temporaries. A temporary wrapper is reused only if it is of the class
// asked for or derived from it. Example: CGdiObject::FromHandle(h) makes a plain CGdiObject, and a
// later CPen::FromHandle(h) replaces it with a CPen. A third call as CGdiObject then gets that
// CPen back, since a CPen is a kind of CGdiObject.
template <class T> T* wrap(HGDIOBJ h, CRuntimeClass* cls) {
    if (!h) return nullptr;
    GdiMaps& m = maps();
    std::lock_guard<std::mutex> guard(m.lock);
    if (auto it = m.permanent.find(h); it != m.permanent.end()) return static_cast<T*>(it->second);
    // operator[] inserts an empty slot on the first lookup of a handle, so the test below covers
    // both the new and the mismatched case.
    auto& slot = m.temporary[h];
    if (!slot || !slot->IsKindOf(cls)) {
        // Clearing the handle before the old wrapper is destroyed makes its destructor's
        // DeleteObject return early, so the GDI object, which the wrapper never owned, stays
        // alive.
        if (slot) slot->m_hObject = nullptr;
        auto o = std::make_unique<T>();
        o->m_hObject = h;
        slot = std::move(o);
    }
    return static_cast<T*>(slot.get());
}

// Fails on a null handle from a failed Win32 create, and fails without freeing anything when
// Attach refuses.
template <class T> BOOL adopt(T* self, HGDIOBJ h) {
    if (!h) return FALSE;
    return self->Attach(h);
}

} // namespace

void AfxDeleteTempGdiObjects() {
    GdiMaps& m = maps();
    std::lock_guard<std::mutex> guard(m.lock);
    // Handles are cleared first so clear() destroys the wrappers without deleting the GDI objects
    // they only borrowed.
    for (auto& [h, o] : m.temporary) o->m_hObject = nullptr;
    m.temporary.clear();
}

// Frees the handle this object owns. A detached object or a temporary wrapper with its handle
// cleared frees nothing.
CGdiObject::~CGdiObject() {
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const {
    const CGdiObject* self = this;
    // The empty asm hides from the optimiser that self came from this, so the null test below is
    // kept and a null object pointer yields nullptr.
    asm("" : "+r"(self));
    return self ? self->m_hObject : nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    return wrap<CGdiObject>(h, RUNTIME_CLASS(CGdiObject));
}

// Does not look for an existing owner. A second object attaching the same handle takes over the
// map entry, and the it->second == this test in Detach keeps the first object's detach from
// erasing it.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h || m_hObject) return FALSE;
    m_hObject = h;
    GdiMaps& m = maps();
    std::lock_guard<std::mutex> guard(m.lock);
    m.permanent[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) {
        GdiMaps& m = maps();
        std::lock_guard<std::mutex> guard(m.lock);
        auto it = m.permanent.find(h);
        if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
    }
    m_hObject = nullptr;
    stock_ = false;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Read before Detach, because Detach resets stock_.
    bool stock = stock_;
    HGDIOBJ h = Detach();
    // Stock objects are only detached, never handed to DeleteObject, and still report TRUE.
    return stock ? TRUE : ::DeleteObject(h);
}

int CGdiObject::GetObject(int size, LPVOID buffer) const {
    return ::GetObjectA(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

// GetStockObject returns null for an index it does not know, and Attach then fails. stock_ is set
// only once the handle is held.
BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ h = ::GetStockObject(index);
    if (!Attach(h)) return FALSE;
    stock_ = true;
    return TRUE;
}

// The result is not kept: if creation fails, the pen holds no handle and GetSafeHandle returns
// nullptr.
CPen::CPen(int style, int width, COLORREF color) {
    CreatePen(style, width, color);
}
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
CFont* CFont::FromHandle(HFONT h) {
    return wrap<CFont>(h, RUNTIME_CLASS(CFont));
}
BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont) {
    return logFont != nullptr && adopt(this, ::CreateFontIndirectA(logFont));
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName != nullptr) {
        std::size_t n = 0;
        // Copies at most sizeof lfFaceName minus one characters and always terminates. With the
        // usual 32-byte field, a 40-character name keeps its first 31 characters. A null name
        // leaves the field zeroed.
        for (; faceName[n] != '\0' && n + 1 < sizeof lf.lfFaceName; ++n) lf.lfFaceName[n] = faceName[n];
        lf.lfFaceName[n] = '\0';
    }
    return CreateFontIndirect(&lf);
}

CPen* CPen::FromHandle(HPEN h) {
    return wrap<CPen>(h, RUNTIME_CLASS(CPen));
}
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return adopt(this, ::CreatePen(style, width, color));
}
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
    return adopt(this, ::CreatePenIndirect(pen));
}

CBrush::CBrush(COLORREF color) {
    CreateSolidBrush(color);
}
CBrush::CBrush(int hatch, COLORREF color) {
    CreateHatchBrush(hatch, color);
}
CBrush::CBrush(CBitmap* bitmap) {
    CreatePatternBrush(bitmap);
}
CBrush* CBrush::FromHandle(HBRUSH h) {
    return wrap<CBrush>(h, RUNTIME_CLASS(CBrush));
}
BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return adopt(this, ::CreateSolidBrush(color));
}
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    return adopt(this, ::CreateHatchBrush(hatch, color));
}
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    // A null bitmap fails here, before any GDI call.
    return bitmap ? adopt(this, ::CreatePatternBrush(*bitmap)) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
    return adopt(this, ::CreateBrushIndirect(brush));
}

CBitmap* CBitmap::FromHandle(HBITMAP h) {
    return wrap<CBitmap>(h, RUNTIME_CLASS(CBitmap));
}
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    return adopt(this, ::CreateBitmap(width, height, planes, bpp, bits));
}
BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return FALSE;
    // Rebuilds the bitmap from the BITMAP fields, passing bmBits as the initial pixels.
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // The bitmap is made compatible with the device context the CDC holds.
    return dc ? adopt(this, ::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}

CPalette* CPalette::FromHandle(HPALETTE h) {
    return wrap<CPalette>(h, RUNTIME_CLASS(CPalette));
}
BOOL CPalette::CreatePalette(const LOGPALETTE* palette) {
    return adopt(this, ::CreatePalette(palette));
}
BOOL CPalette::CreateHalftonePalette(CDC* dc) {
    // A null dc is passed on as a null device context, not refused.
    return adopt(this, ::CreateHalftonePalette(dc ? dc->m_hDC : nullptr));
}
int CPalette::GetEntryCount() const {
    WORD n = 0;
    // For a palette, GetObject fills a WORD with its entry count. A return of 0 from GetObject
    // gives a count of 0.
    return GetObject(sizeof n, &n) ? n : 0;
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    return ::GetPaletteEntries(*this, start, count, entries);
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
    return ::SetPaletteEntries(*this, start, count, entries);
}
void CPalette::AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries) {
    ::AnimatePalette(*this, start, count, entries);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
    return ::GetNearestPaletteIndex(*this, color);
}

CRgn* CRgn::FromHandle(HRGN h) {
    return wrap<CRgn>(h, RUNTIME_CLASS(CRgn));
}
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    return adopt(this, ::CreateRectRgn(l, t, r, b));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
    return adopt(this, ::CreateRectRgnIndirect(rect));
}
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
    return adopt(this, ::CreateEllipticRgn(l, t, r, b));
}
BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect) {
    return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return adopt(this, ::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode) {
    return adopt(this, ::CreatePolygonRgn(points, count, mode));
}
BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int mode) {
    return adopt(this, ::CreatePolyPolygonRgn(points, counts, polygons, mode));
}
BOOL CRgn::CreateFromData(const XFORM* xform, int size, const RGNDATA* data) {
    // A size of zero or less fails without calling ExtCreateRegion.
    return size > 0 ? adopt(this, ::ExtCreateRegion(xform, DWORD(size), data)) : FALSE;
}
void CRgn::SetRectRgn(int l, int t, int r, int b) {
    ::SetRectRgn(*this, l, t, r, b);
}
void CRgn::SetRectRgn(const RECT* rect) {
    if (rect) ::SetRectRgn(*this, rect->left, rect->top, rect->right, rect->bottom);
}
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
    // Each null source region is passed as a null handle, which is what RGN_COPY expects for the
    // second source.
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
}
int CRgn::CopyRgn(CRgn* src) {
    // Copying is a combine with RGN_COPY, which reads only the first source.
    return ::CombineRgn(*this, src ? HRGN(*src) : nullptr, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(CRgn* other) const {
    return other ? ::EqualRgn(*this, *other) : FALSE;
}
int CRgn::OffsetRgn(int dx, int dy) {
    return ::OffsetRgn(*this, dx, dy);
}
int CRgn::GetRgnBox(LPRECT rect) const {
    return ::GetRgnBox(*this, rect);
}
BOOL CRgn::PtInRegion(int x, int y) const {
    return ::PtInRegion(*this, x, y);
}
BOOL CRgn::RectInRegion(const RECT* rect) const {
    return ::RectInRegion(*this, rect);
}
int CRgn::GetRegionData(RGNDATA* data, int size) const {
    // A negative size is passed as 0, the size with which GetRegionData reports the bytes it
    // needs.
    return int(::GetRegionData(*this, DWORD(size < 0 ? 0 : size), data));
}
