#include "text/FontCache.h"

#include <cstring>
#include <set>
#include <string>

#include "PreparedGlyphs.h"
#include "TextSupport.h"
#include "mfc/CWinApp.h"
#include "text/FontRegistry.h"
#include "text/GeneralFont.h"
#include "text/TextResourceIds.h"
#ifdef SIGNDESK_TEXT_TRUETYPE
#include "text/TrueTypeFont.h"
#endif
#include "win32/user.h"

namespace {

// Names the user was told about in this process.
std::set<std::string>& WarnedNames() {
    // Process-wide, so a name already reported by one cache is not reported again by another.
    static std::set<std::string> names;
    return names;
}

// The message text with the two names put in place of its first two "%s"; nothing else of
// the text is read as a format.
CString SubstitutionMessage(const CString& requested, const CString& used) {
    const CString format =
        LoadTextString(IDS_FONT_SUBSTITUTED,
                       "The font \"%s\" is not available.\nThe font \"%s\" is used instead.");
    const char* names[2] = {requested, used};
    CString text;
    int given = 0;
    for (const char* p = format; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == 's' && given < 2) {
            text += names[given++];
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

CString DefaultFontName() {
    return LoadTextString(IDS_DEFAULT_FONT, "DejaVu Sans Book");
}

GeneralFont* MakeStandIn(const CFontCache& cache) {
    const CString fallback = DefaultFontName();
    // The default-named font is tried first; failing that, a bare font object carrying a face name
    // is returned, so the cache is always given a font.
    if (GeneralFont* font = CreateFontByName(fallback, cache.m_folders)) return font;
#ifdef SIGNDESK_TEXT_TRUETYPE
    auto* font = new TrueTypeFont;
    font->fontName = GetFirstTrueTypeFace();
#else
    auto* font = new GeneralFont;
    font->fontName = fallback;
#endif
    font->kerningFolder = cache.m_folders.kerningFolder;
    return font;
}

} // namespace

CString LoadTextString(UINT id, const char* fallback) {
    CString s;
    // An id that loads as an empty string also takes the fallback.
    if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
    return s;
}

CString FillParts(const CString& format, const std::vector<CString>& parts) {
    CString text;
    std::size_t given = 0;
    for (const char* p = format; *p != 0; ++p) {
        // %s and %d both take the next part as text; once the parts run out, further markers stay
        // as they are, so parts "a" and "b" fill "%s, %s, %s" as "a, b, %s".
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && given < parts.size()) {
            text += parts[given++];
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

CFontCache::~CFontCache() = default;

GeneralFont* CFontCache::GetFont(int index) const {
    return static_cast<GeneralFont*>(GetAt(index));
}

int CFontCache::Find(const char* requested) const {
    for (int i = 0; i < m_requested.GetSize(); ++i)
        if (std::strcmp(m_requested[i], requested) == 0) return i;
    return -1;
}

PreparedGlyphs& CFontCache::Glyphs(int index) {
    // The table grows to reach the index, and glyphs are prepared on the first request only; index
    // must name a font already in the cache.
    if (m_glyphs.size() <= std::size_t(index)) m_glyphs.resize(std::size_t(index) + 1);
    std::shared_ptr<PreparedGlyphs>& glyphs = m_glyphs[std::size_t(index)];
    if (!glyphs) {
        GeneralFont* font = GetFont(index);
        glyphs = PreparedGlyphs::ForFont(*font, font->Load());
    }
    return *glyphs;
}

void CFontCache::ReadKerningFiles() {
    for (int i = 0; i < GetSize(); ++i)
        if (GeneralFont* font = GetFont(i)) font->ReadKerningFile();
}

void CFontCache::ReadBaselineShiftFiles() {
    for (int i = 0; i < GetSize(); ++i)
        if (GeneralFont* font = GetFont(i)) font->ReadBaselineShiftFile();
}

int CFontCache::AddFont(const char* requested, GeneralFont* font) {
    m_requested.Add(requested);
    return Add(font);
}

CString FontNameAt(const CStringArray& names, int index) {
    return index >= 0 && index < names.GetSize() ? names[index] : DefaultFontName();
}

int GetFontIndex(const CString& name, CFontCache& cache) {
    const int found = cache.Find(name);
    if (found >= 0) return found;
    // An empty name (no font chosen) would match any installed face: it takes the stand-in,
    // and nothing was lost to tell the user about.
    if (name.IsEmpty()) return cache.AddFont(name, MakeStandIn(cache));
    if (GeneralFont* font = CreateFontByName(name, cache.m_folders))
        return cache.AddFont(name, font);
    GeneralFont* standIn = MakeStandIn(cache);
    const int index = cache.AddFont(name, standIn);
    if (WarnedNames().insert(std::string(static_cast<const char*>(name))).second)
        AfxMessageBox(SubstitutionMessage(name, standIn->fontName), MB_OK);
    return index;
}
