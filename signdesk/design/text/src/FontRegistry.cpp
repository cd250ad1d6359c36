#include "text/FontRegistry.h"

#include <atomic>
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

CStringArray NativeFontNames;
CStringArray NativeFontPaths;
CStringArray IsfFontNames;
CStringArray IsfFontPaths;
CStringArray TrueTypeFaceNames;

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

namespace {
std::atomic<unsigned> fontListGeneration{0};
} // namespace

unsigned FontListGeneration() {
    return fontListGeneration.load();
}

void LoadFontLists(const char* fontFolder) {
    ++fontListGeneration;
    NativeFontNames.RemoveAll();
    NativeFontPaths.RemoveAll();
    IsfFontNames.RemoveAll();
    IsfFontPaths.RemoveAll();
    TrueTypeFaceNames.RemoveAll();
#ifdef SIGNDESK_TEXT_TRUETYPE
    EnumTrueTypeFonts();
#endif
    EnumIsfFonts(fontFolder);
    EnumWftFonts(fontFolder);
    ATMStartup();
}

GeneralFont* CreateFontByName(const char* name, const FontFolders& folders) {
    if (name == nullptr) return nullptr;
    GeneralFont* font = nullptr;
    if (FindFontName(NativeFontNames, name) >= 0) font = new TarvelFont;
    // A family is bound to its files through IsfFontPaths at the same index.
    else if (FindFontName(IsfFontNames, name) >= 0)
        font = new JpFont;
#ifdef SIGNDESK_TEXT_TRUETYPE
    else if (FindATMFont(name) == 0)
        font = new ATMFont;
    else if (FindTrueTypeFace(name) == 0)
        font = new TrueTypeFont;
#endif
    if (font == nullptr) return nullptr;
    font->fontName = name;
    font->kerningFolder = folders.kerningFolder;
    font->Load();
    return font;
}
