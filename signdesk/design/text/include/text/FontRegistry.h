#pragma once
// The font lists of the application and the factory that makes a font from a name.

#include "mfc/CString.h"
#include "mfc/CStringArray.h"

class GeneralFont;
struct FontFolders;

// Names and, at the same index, full paths of the native fonts; the same for the ".isf"
// families; the installed outline faces (face name with style).
extern CStringArray NativeFontNames;
extern CStringArray NativeFontPaths;
extern CStringArray IsfFontNames;
extern CStringArray IsfFontPaths;
extern CStringArray TrueTypeFaceNames;

// Index of the first exact (case-sensitive) match, or -1.
int FindFontName(const CStringArray& list, const char* name);
// Appends the name unless present; returns its index.
int AddFontName(CStringArray& list, const char* name);

// Empties and fills the font lists: the installed faces, then the families and the native
// fonts of the folder; the first call also decides whether the type manager runs.
void LoadFontLists(const char* fontFolder);
// How many times LoadFontLists ran: fonts made before a change of it may come from files
// written since.
unsigned FontListGeneration();

// A new, loaded font of the kind that knows the name (native first, then the double-byte
// families, then the type manager, then the installed faces), or null. A font whose Load
// failed is returned too. The font reads its kerning and baseline-shift files from the
// folders' kerning folder.
GeneralFont* CreateFontByName(const char* name, const FontFolders& folders);

// 0 when the type manager enumerates a font of exactly that name, -1 otherwise (also while
// it is not running).
int FindATMFont(const char* name);
