#pragma once
// What lettering reads of the program's settings, handed to it by the caller: the font and
// style of new characters and the attributes new objects take. The application fills one from
// its settings; work that sets lettering in a font of its own (text frames, text outlines)
// fills its own, so nothing program-wide is changed for it.

#include "mfc/CString.h"
#include "text/CCharacter.h"
#include "text/FontFolders.h"
#include "win32/base.h"

struct LetteringSettings {
    // Font of new characters; empty: the resource library's default font.
    CString DefaultFont;
    // Where fonts and their kerning files are.
    FontFolders Folders;
    // Style and word spacing (in units of the size) of new characters.
    CharStyle Style = CCharacter::DefaultStyle;
    float WordSpacingFactor = CCharacter::WordSpacingFactor;
    // The attributes of new objects (the palette's current choice); NO_COLOR: none.
    COLORREF DefaultFillColor = 0;
    COLORREF DefaultOutlineColor = 0;
    float DefaultWidth = 0.0f; // mm
    int DefaultLayer = 1;

    // DefaultLayer, or `fallback` when it is no layer (-127..127).
    int GetDefaultLayer(int fallback) const {
        return DefaultLayer >= -127 && DefaultLayer <= 127 ? DefaultLayer : fallback;
    }
};
