#pragma once
// The frame's tool-options bar as the tools use it: the font of their fields and lists, and
// the bar laid out again after any change of its buttons.

#include <win32/base.h>

class CToolBar;
class CWnd;

// The font of the tools' fields and lists on the bar of `view`'s frame: the frame's bar font
// on double-byte systems, else the status bar's; null without a frame.
HFONT ModeToolBarFont(CWnd* view);

// Lays out the bar and its frame after a tool changed the bar's buttons.
void RecalcModeToolBar(CToolBar* bar);
