/*
 * Wraps a GDI font made from a LOGFONTA, with escapement and orientation cleared, for measuring
 * metafile text. Load creates the font and a memory DC selected with it, which Advance queries;
 * Unload deletes the DC before the base unloads. Heights below SmallestDirectHeight are created at
 * LoadedHeight, and glyphScale records the ratio back.
 */
#include "foreign/CMetafileFont.h"

#include <cstdlib>
#include <cstring>

#include <win32/wingdi.h>

CMetafileFont::CMetafileFont(const LOGFONTA& lf) : logFont(lf) {
    logFont.lfEscapement = 0;
    logFont.lfOrientation = 0;
    // The extra byte ends the name even when lfFaceName fills all LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    fontName = face;
}

CMetafileFont::~CMetafileFont() {
    CMetafileFont::Unload();
}

int CMetafileFont::Load() {
    if (hFont != nullptr) return 1;
    LOGFONTA lf = logFont;
    // Height 0 is the system's default size: the height the made font has.
    if (lf.lfHeight == 0) {
        HFONT probe = ::CreateFontIndirectA(&lf);
        if (probe == nullptr) return 0;
        HDC probeDc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(probeDc, probe);
        TEXTMETRICA tm{};
        const BOOL measured = ::GetTextMetricsA(probeDc, &tm);
        ::SelectObject(probeDc, old);
        ::DeleteDC(probeDc);
        ::DeleteObject(probe);
        if (!measured || tm.tmHeight <= 0) return 0;
        lf.lfHeight = tm.tmHeight;
    }
    const LONG height = std::labs(lf.lfHeight);
    if (height < SmallestDirectHeight) {
        // The same kind of height (cell or em) at the larger size, the width in proportion.
        lf.lfWidth = LONG(double(lf.lfWidth) * LoadedHeight / height);
        lf.lfHeight = lf.lfHeight < 0 ? -LoadedHeight : LoadedHeight;
    }
    hFont = ::CreateFontIndirectA(&lf);
    if (hFont == nullptr) return 0;
    // A requested height one quarter of LoadedHeight gives 0.25; heights created directly give 1.
    glyphScale = float(double(height) / double(std::labs(lf.lfHeight)));
    dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, hFont);
    TEXTMETRICA tm{};
    if (::GetTextMetricsA(dc, &tm)) {
        ascent = float(tm.tmAscent);
        descent = float(tm.tmDescent);
    }
    return 1;
}

void CMetafileFont::Unload() {
    if (dc != nullptr) ::DeleteDC(dc);
    dc = nullptr;
    TrueTypeFont::Unload();
}

float CMetafileFont::Advance(std::uint16_t code) {
    ABC abc{};
    if (dc == nullptr || !::GetCharABCWidthsA(dc, code, code, &abc)) return 0;
    // A and C can be negative; their sum with B is the pen's advance.
    return float(abc.abcA + int(abc.abcB) + abc.abcC);
}
