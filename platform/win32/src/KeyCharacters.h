#pragma once
// The characters the display gave with the key presses it routed, for TranslateMessage.

#include "win32/user.h"

namespace sduser {

// The ANSI character of a key message routed with one (-1: none given, -2: no character at
// all), and its Unicode code point when the display gave one (else 0). Taking it forgets it.
int takeKeyCharacter(const MSG& key, char32_t* codePoint = nullptr);
// A key queued for the focus (as postForFocus gave it) is read for `target`: its character
// goes with it, or is forgotten when the key goes nowhere (NULL). The lock is held.
void keyRead(const MSG& queued, HWND target);

} // namespace sduser
