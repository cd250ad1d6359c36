#pragma once
// Text from one code page into another, inside the window layer.

#include <string>

#include "win32/base.h"

namespace sdnls {

// Text of one code page (CP_ACP, CP_UTF8 or a number) in another; '?' for a character the
// other has none for. ASCII comes back as it is.
std::string convertText(UINT from, UINT to, const std::string& text);

// A code point in UTF-8; empty for a surrogate or a value past U+10FFFF.
std::string utf8Of(char32_t c);

} // namespace sdnls
