#pragma once
// What lettering asks of the program it runs in when no caller can hand it: a text laid out
// while a design is read gets the program's font folders and fonts this way. The application
// object implements it; without one (tests of lettering alone) there are no folders, and
// every such layout makes its fonts anew.

#include "text/FontFolders.h"

class CFontCache;

class LetteringHost {
public:
    virtual FontFolders GetFontFolders() const = 0;
    // The fonts kept for every layout handed no cache of its own, made with the folders
    // GetFontFolders gives; null: each such layout makes its fonts anew.
    virtual CFontCache* GetFontCache() { return nullptr; }

protected:
    ~LetteringHost() = default;
};

// The running application's font folders, or none when it is no LetteringHost.
FontFolders ProgramFontFolders();
// The running application's kept fonts, or null.
CFontCache* ProgramFontCache();
