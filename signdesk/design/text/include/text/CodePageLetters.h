#pragma once
// Lettering holds the letters of the ANSI code page, as their codes. A letter the code page
// lacks is left out of lettering (never put in as '?'), and the status bar names it and the
// locale whose code page holds it.

#include <cstdint>
#include <string>

#include "mfc/CString.h"
#include "win32/base.h"

// The letter's code in the ANSI code page: a byte, or lead x 256 + trail for a double-byte
// letter; 0 when the code page lacks it (and for code 0).
std::uint16_t AnsiCodeOfLetter(char32_t letter);

// UTF-16 text (the clipboard's CF_UNICODETEXT) as ANSI text, up to its first NUL: the letters
// the code page lacks are left out and added to leftOut, each once, in order. A byte-order
// mark is dropped; a lone surrogate counts as U+FFFD.
std::string AnsiLettersOf(const std::u16string& text, std::u32string& leftOut);

// The ANSI code page of a locale that holds every letter: a single-byte one before the
// double-byte ones; 0 when none does.
UINT CodePageWithLetters(const std::u32string& letters);

// What the status bar says of letters left out of lettering, in UTF-8: the letters (a few,
// then "..."), a locale whose code page would hold them all (or that none would), and that
// lettering takes the letters of the locale's code page.
CString LeftOutLettersNote(const std::u32string& letters);
