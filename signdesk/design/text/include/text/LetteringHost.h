#pragma once
// What lettering asks of the program it runs in when no caller can hand it: a text laid out
// while a design is read gets the program's font folders this way. The application object
// implements it; without one (tests of lettering alone) there are no folders.

#include "text/FontFolders.h"

class LetteringHost {
public:
    virtual FontFolders GetFontFolders() const = 0;

protected:
    ~LetteringHost() = default;
};

// The running application's font folders, or none when it is no LetteringHost.
FontFolders ProgramFontFolders();
