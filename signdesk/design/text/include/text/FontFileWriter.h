#pragma once
// Writes a native font file (".wft") or a double-byte font family (".isf") glyph by glyph:
// FontFileCreate, FontFileOpen, FontFileWriteGlyph in ascending code order, FontFileClose.
//
// The old file is never lost: the new content is written to a temporary file beside the font,
// and only when it is complete is the old file kept as the backup (abc.wft -> abc.BAK,
// abc2.isf -> abc2.bak) and the new file renamed over the font. A failure at any step leaves
// the font as it was.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "text/WftFormat.h"

class Path;

class FontFileWriter {
public:
    FontFileWriter();
    ~FontFileWriter();
    FontFileWriter(const FontFileWriter&) = delete;
    FontFileWriter& operator=(const FontFileWriter&) = delete;

    // An empty native font, or the family members 1, 2 and 9 (the digit replaces the fifth
    // character from the end of the path). 1 created, 0 failed (nothing replaced).
    int FontFileCreate(const char* path, const char* fontName);
    // 1 ready for glyphs, 0 failed: the font is missing, not writable, its backup cannot be
    // replaced or no new file can be made beside it.
    int FontFileOpen(const char* path);
    // `code`: ANSI below 0x100, Shift_JIS from 0x100 on; `outline` in em units. 1 handled,
    // 0 refused: no place in a family, a native code above 255, a code not above the last one
    // given, the file's 24-bit offsets exhausted, or no font open. Nothing is written then.
    int FontFileWriteGlyph(std::uint16_t code, const Path& outline);
    // Finishes the font; 1 when every file was replaced, 0 when one was kept as it was.
    int FontFileClose();

    // Points of family glyphs moved into the representable range since the last open.
    int ClampedPoints() const { return clampedPoints; }

private:
    // One file being rewritten: the old bytes (read whole) and the new ones.
    struct Rewrite {
        std::string path;       // native form
        std::string backupPath; // native form
        std::string tempPath;
        std::FILE* temp = nullptr; // made at the start so a failure shows before any work
        std::vector<std::uint8_t> old;
        std::vector<std::uint8_t> out;
    };

    bool Begin(Rewrite& r, const std::string& path, const char* backupExtension);
    bool Commit(Rewrite& r);
    void Abandon(Rewrite& r);

    int WriteNativeGlyph(std::uint16_t code, const Path& outline);
    void CopyNativeSlot(int slot);
    int WriteFamilyGlyph(std::uint16_t code, const Path& outline);
    bool OpenMember(int member);
    bool FinishMember();
    void CopyFamilyIndex(int index);
    void SetFamilyEntry(int index, std::uint32_t offset);
    std::string MemberPath(int member) const;

    bool native = false;
    bool open = false;
    bool failed = false; // a member could not be finished; reported by the close
    std::string fontPath;
    WftHeader oldHeader;
    WftHeader newHeader;
    int nextSlot = 0;    // native slot, or family index
    int lastCode = -1;   // the last code accepted since the open
    int openMember = -1; // family: 0, 1, 2 for the digits 1, 2, 9; -1 none
    int clampedPoints = 0;
    Rewrite file;
};

// True when the path names a native font (ends in "wft" without regard to case).
bool IsNativeFontPath(const char* path);
