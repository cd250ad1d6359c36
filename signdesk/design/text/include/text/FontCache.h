#pragma once
// The fonts of one layout: each font made once, under the name the text asked for.

#include <memory>
#include <vector>

#include "mfc/CString.h"
#include "mfc/CStringArray.h"
#include "model/CSignObjArray.h"
#include "text/FontFolders.h"

class GeneralFont;
class PreparedGlyphs;

class CFontCache : public CSignObjArray {
public:
    // Fonts made through a cache read their kerning files from its folders; without any, none.
    CFontCache() = default;
    explicit CFontCache(const FontFolders& folders) : m_folders(folders) {}
    ~CFontCache() override;

    GeneralFont* GetFont(int index) const;
    // The index of the font made for that requested name, or -1.
    int Find(const char* requested) const;
    // Appends the font (the cache owns it) under the requested name; returns its index.
    int AddFont(const char* requested, GeneralFont* font);
    // The kept glyphs of the font's face; the font is loaded first.
    PreparedGlyphs& Glyphs(int index);
    // Every font takes its kerning pairs, or its baseline shifts, from its file again.
    void ReadKerningFiles();
    void ReadBaselineShiftFiles();

    FontFolders m_folders;

private:
    CStringArray m_requested;
    std::vector<std::shared_ptr<PreparedGlyphs>> m_glyphs; // per index, once asked for
};

// The font name a character's font index gives among its text's names. An index past them
// (a damaged file, a text without names) names the resource library's default font, whatever
// cache builds the glyph; a text read from a file has that name written into its names
// (CTextObj::Serialize), so that a name a key adds later does not take such a character over.
CString FontNameAt(const CStringArray& names, int index);

// The index in the cache of the font for `name`, made when the cache has none yet. A name no
// font list knows gets a stand-in in the cache only: the resource library's default font,
// else the first installed face, whatever cache builds the glyph (loading, undo and the text
// tool set such a character alike); the text keeps the requested name, so it comes back once
// the font is installed. The user is told once per name and process (message 272); an empty
// name takes the stand-in silently. Never fails.
int GetFontIndex(const CString& name, CFontCache& cache);
