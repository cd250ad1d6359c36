#pragma once
// State of the view that design objects read while they are drawn: the print-preview flag.

#include <win32/base.h>

// Set by the view while it draws a print preview: objects then draw as on the screen
// instead of asking the printer for PostScript.
void SetPrintPreview(BOOL bPreview);
BOOL IsPrintPreview();
