#pragma once
// The non-client parts of a window painted with its top left at `at` (dc coordinates).

#include <string>

#include "win32/base.h"

namespace sdlook {

void paintNonClient(HWND hwnd, HDC dc, POINT at);
// Everything paintNonClient reads of the window and the system, as bytes: two equal keys
// paint the same pixels, so a caller holding the last picture need not paint again.
std::string nonClientKey(HWND hwnd);

} // namespace sdlook
