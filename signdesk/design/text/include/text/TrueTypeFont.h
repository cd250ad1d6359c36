#pragma once
// The installed outline fonts, through the drawing layer's font functions: the face list,
// face lookups, and GDI's native glyph outlines turned into Path outlines.

#include <memory>

#include <memory>

#include "text/GeneralFont.h"
#include "win32/wingdi.h"

class TrueTypeFont : public GeneralFont {
    DECLARE_SERIAL(TrueTypeFont)
public:
    TrueTypeFont();
    ~TrueTypeFont() override;

    int Load() override;
    void Unload() override;
    // 1 with the glyph's contours, none for a blank glyph; 0 with the missing-glyph box for a
    // code the face lacks or while the font is not loaded.
    int GetCharPath(std::uint16_t code, Path& path) override;
    float GetCharWidth(std::uint16_t code) override;
    // Binds the font to the GDI font the logical font describes (metafile text).
    void CreateFromLogFont(const LOGFONTA* lf);

    HFONT hFont = nullptr;
    DWORD shiftJis = 0; // the face's character set is SHIFTJIS_CHARSET
    // The metrics of the face the font was bound to; zero when no installed face matched.
    NEWTEXTMETRICA faceMetrics{};

private:
    // The em of the open GDI font in its own units, for a reference glyph without height.
    float emOf(LONG height) const;
    HDC fontDc();
    HDC dc_ = nullptr;
    HFONT dcFont_ = nullptr;
    // The outlines fetched from the open face, by code; dropped with the face.
    struct KeptGlyphs;
    std::unique_ptr<KeptGlyphs> kept_;
};

// An installed face as a lookup found it.
struct TrueTypeFace {
    LOGFONTA logFont{};
    NEWTEXTMETRICA metrics{};
};

// The face name alone for the style "Regular", else face name, a blank and the style.
CString BuildFaceName(const ENUMLOGFONTA& elf);
class FontRegistry;

// Empties the registry's TrueTypeFaceNames and fills it again.
void EnumTrueTypeFonts(FontRegistry& fonts);
// 0 found, -1 not found (the registry's face list, when one is given, is rebuilt).
int FindTrueTypeFace(const char* name, FontRegistry* fonts = nullptr);
// 0 found, with the face's records in found; -1 not found.
int FindTrueTypeFace(const char* name, TrueTypeFace& found);
// 0 found: the name with style and the metrics of the first face that begins with the wanted
// face name and has its character set, weight and slant.
int FindTrueTypeFaceByLogFont(const LOGFONTA* wanted, CString& name, NEWTEXTMETRICA* metrics);
CString GetFirstTrueTypeFace();
// 0 found: the name with style of the face the system maps a font of its own character set
// (no face named) to, as the desktop prefers for the locale's language; -1 when that face is
// not of the character set (none is installed).
int FindSystemTrueTypeFace(CString& name);
// Appends the glyph's contours; 1 done, 0 no outline, -1 no font or a failed fetch.
int GlyphOutlineToPath(HFONT font, std::uint16_t code, Path& path, HDC dc);
