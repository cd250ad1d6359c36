#pragma once
// The installed fonts the program knows by name, and the factory that makes a font from a name.
// The application owns one registry and hands it to lettering inside FontFolders; a test or a
// tool outside the program keeps its own.

#include "mfc/CString.h"
#include "mfc/CStringArray.h"

class GeneralFont;
struct FontFolders;

class FontRegistry {
public:
    // Names and, at the same index, full paths of the native fonts; the same for the ".isf"
    // families; the installed outline faces (face name with style).
    CStringArray NativeFontNames;
    CStringArray NativeFontPaths;
    CStringArray IsfFontNames;
    CStringArray IsfFontPaths;
    CStringArray TrueTypeFaceNames;

    // Empties and fills the lists: the installed faces, then the families and the native fonts
    // of the folder; the first load in the process also decides whether the type manager runs.
    void Load(const char* fontFolder);
    // How many times Load ran: fonts made before a change of it may come from files written
    // since.
    unsigned Generation() const { return generation_; }
    // Empties every list.
    void Clear();

private:
    unsigned generation_ = 0;
};

// Index of the first exact (case-sensitive) match, or -1.
int FindFontName(const CStringArray& list, const char* name);
// Appends the name unless present; returns its index.
int AddFontName(CStringArray& list, const char* name);

// A new, loaded font of the kind that knows the name (native first, then the double-byte
// families, then the type manager, then the installed faces), or null. The native fonts and
// families are those of the folders' registry (none without one); a native font or family is
// bound to its file there. A font whose Load failed is returned too. The font reads its
// kerning and baseline-shift files from the folders' kerning folder.
GeneralFont* CreateFontByName(const char* name, const FontFolders& folders);

// 0 when the type manager enumerates a font of exactly that name, -1 otherwise (also while
// it is not running).
int FindATMFont(const char* name);
