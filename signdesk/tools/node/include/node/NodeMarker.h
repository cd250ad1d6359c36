#pragma once
// One node marker of the node display, centred on (x, y): a square of half size half (cusp), a
// circle (smooth) or a diamond (symmetric) one pixel further out, or for an open end a square
// with an outer square two pixels further out. Pen and brush are the DC's; a hollow marker
// uses the null brush.

#include <win32/base.h>

class CDC;

enum NodeMarkerKind { NodeMarkerCusp, NodeMarkerSmooth, NodeMarkerSymmetric, NodeMarkerOpenEnd };

void DrawNodeMarker(CDC* dc, int x, int y, int half, BOOL filled, int kind);
