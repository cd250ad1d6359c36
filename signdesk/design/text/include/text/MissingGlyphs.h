#pragma once
// Letters a font lacks: every font kind draws them as its missing-glyph box, and the box is
// cut and printed like any outline. Which lettering holds such boxes, which installed face
// has the letters, and the question asked before lettering with boxes leaves the program.

#include <cstdint>
#include <vector>

#include "mfc/CString.h"

class CObArray;
class CTextObj;
class FontRegistry;
class GeneralFont;

// The font (loaded first) gives its missing-glyph box for the code.
bool LacksGlyph(GeneralFont& font, std::uint16_t code);

// The codes the text's characters draw as boxes (as their glyphs were last built), each once,
// in reading order; with fontIndex >= 0 only those of characters with that font index.
std::vector<std::uint16_t> MissingGlyphCodes(const CTextObj& text, int fontIndex = -1);

// The first installed face other than `except` that has a glyph for every code, the face the
// desktop prefers for the system's letters (FindSystemTrueTypeFace) before the font lists (the
// registry's faces, enumerated when it has none); empty when none has them all. What each face
// has is kept for the process.
CString FaceWithGlyphs(const std::vector<std::uint16_t>& codes, FontRegistry* registry,
                       const char* except);

// What the status bar says of codes the face draws as boxes: the face, the letters (a few,
// then "...") and the face FaceWithGlyphs finds among the registry's, in letters (UTF-8).
CString MissingLettersNote(const char* face, const std::vector<std::uint16_t>& codes,
                           FontRegistry* registry);

// The text objects and text frames of the sheet (with selectionOnly: only where what a cut of
// the selection takes holds a box) whose lettering holds boxes, as their first letters, in
// the order of the sheet.
std::vector<CString> LetteringWithMissingGlyphs(CObArray& sheet, bool selectionOnly);

// Before the sheet (or its selection) is cut, output or printed: when its lettering holds
// boxes, a question names the lettering (a few, then how many more) and the user answers
// whether to go on. True to go on, and at once when nothing holds a box.
bool MayOutputMissingGlyphs(CObArray& sheet, bool selectionOnly);
