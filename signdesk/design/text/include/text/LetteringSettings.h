#pragma once
// What lettering reads of the program's settings, handed to it by the caller: the font and
// style of new characters and lines and the attributes new objects take. The application fills
// one from its settings, the text tool keeps one of its current attributes; work that sets
// lettering in a font of its own (text frames, text outlines) fills its own.

#include "mfc/CString.h"
#include "text/CCharacter.h"
#include "text/FontFolders.h"
#include "win32/base.h"

// The largest pitch (mm, either way) the text tool gives a line.
inline constexpr float MaxLinePitch = 100000.0f;

struct LetteringSettings {
    // Font of new characters; empty: the resource library's default font.
    CString DefaultFont;
    // Where fonts and their kerning files are.
    FontFolders Folders;
    // Style and word spacing (in units of the size) of new characters.
    CharStyle Style;
    float WordSpacingFactor = InitialWordSpacingFactor;
    // New lines: the pitch (mm to the next baseline), the alignment (0 left, 1 centred, 2 right
    // of the anchor), automatic and custom kerning, automatic baseline shift.
    float Pitch = 35.0f;
    BYTE Align = 0;
    BYTE AutoKerning = 1;
    BYTE CustomKerning = 1;
    BYTE AutoBLShift = 0;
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
