#pragma once
// The pieces of PrintWindow's composer that the display's change composer shares.

#include <functional>

#include "win32/user.h"

namespace sdgdi {

// A group box paints its frame and caption only: what lies inside shows through.
bool isGroupBox(HWND hwnd);
// Paints what is pending in the window and its visible descendants (with `all`, everything),
// parents first.
void paintTree(HWND hwnd, bool all);
// Composes the window, whose top left is at windowAt in dc, inside clip: its client surface,
// its non-client parts, then its visible children bottom first.
void compose(HWND hwnd, HDC dc, POINT windowAt, const RECT& clip);
// Calls visit with each visible child bottom first, its window's top left and its clip: the
// part of clip inside the parent's client area (at clientAt) that the child covers.
void forVisibleChildren(HWND hwnd, POINT clientAt, const RECT& clip,
                        const std::function<void(HWND, POINT, const RECT&)>& visit);

} // namespace sdgdi
