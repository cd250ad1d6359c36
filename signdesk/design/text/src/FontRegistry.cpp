/*
 * Keeps lists of installed font names with their file paths, and turns a name into a loaded font
 * object. Load advances generation_, empties every list, then refills them from each enumerator in
 * a fixed order. CreateFontByName looks a name up in the native list and then the ISF list, and
 * builds the matching font type with the path stored at the same index.
 */
#include "text/FontRegistry.h"

#include <cstring>

#include "text/ATMBinding.h"
#include "text/FontFolders.h"
#include "text/GeneralFont.h"
#include "text/JpFont.h"
#include "text/TarvelFont.h"
#ifdef SIGNDESK_TEXT_TRUETYPE
#include "text/ATMFont.h"
#include "text/TrueTypeFont.h"
#endif

// Linear, case-sensitive search that returns the first matching index, or -1 for a null name or no
// match.
int FindFontName(const CStringArray& list, const char* name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (std::strcmp(list[i], name) == 0) return i;
    return -1;
}

int AddFontName(CStringArray& list, const char* name) {
    int i = FindFontName(list, name);
    return i >= 0 ? i : list.Add(name);
}

void FontRegistry::Clear() {
    NativeFontNames.RemoveAll();
    NativeFontPaths.RemoveAll();
    IsfFontNames.RemoveAll();
    IsfFontPaths.RemoveAll();
    TrueTypeFaceNames.RemoveAll();
}

void FontRegistry::Load(const char* fontFolder) {
    ++generation_;
    Clear();
#ifdef SIGNDESK_TEXT_TRUETYPE
    EnumTrueTypeFonts(*this);
#endif
    EnumIsfFonts(*this, fontFolder);
    EnumWftFonts(*this, fontFolder);
    ATMStartup();
}

GeneralFont* CreateFontByName(const char* name, const FontFolders& folders) {
    if (name == nullptr) return nullptr;
    FontRegistry* registry = folders.registry;
    GeneralFont* font = nullptr;
    int listed = -1;
    // Native names are checked before ISF names, so a name listed in both becomes a TarvelFont.
    if (registry != nullptr && (listed = FindFontName(registry->NativeFontNames, name)) >= 0) {
        auto* native = new TarvelFont;
        if (listed < registry->NativeFontPaths.GetSize())
            native->fontPath = registry->NativeFontPaths[listed];
        font = native;
    } else if (registry != nullptr && (listed = FindFontName(registry->IsfFontNames, name)) >= 0) {
        // A family is bound to its files through IsfFontPaths at the same index.
        auto* family = new JpFont;
        if (listed < registry->IsfFontPaths.GetSize())
            family->familyPath = registry->IsfFontPaths[listed];
        font = family;
    }
#ifdef SIGNDESK_TEXT_TRUETYPE
    else if (FindATMFont(name) == 0)
        font = new ATMFont;
    else if (FindTrueTypeFace(name, registry) == 0)
        font = new TrueTypeFont;
#endif
    // Unknown names give nullptr. Otherwise the caller owns the new font.
    if (font == nullptr) return nullptr;
    font->fontName = name;
    font->kerningFolder = folders.kerningFolder;
    // The name and kerning folder are set first because Load reads the font's kerning and
    // baseline-shift files.
    font->Load();
    return font;
}
