#pragma once
// The trace tool's working picture: the source picture with its colours reduced, at the
// depth its colour count needs (2 colours 1 bit, up to 16 colours 4, up to 256 colours 8).
// Either reduced by the imaging toolkit to a chosen count, or automatically: palette
// entries closer than a share of their mean distance are merged.

#include <win32/base.h>
#include <win32/wingdi.h>

class CDib;

// 1, 4 or 8.
int BitsForColours(int colours);

// The automatic reduction of a palette picture's table: entries (up to 256) with their pixel
// counts; percent of the weighted mean distance of the used entries is the merge threshold.
// map[i] receives entry i's index in the reduced table `colours`; returns the reduced count,
// at least 2. Unused entries map to 0.
int AutomaticReduction(const RGBQUAD* table, const unsigned long* counts, int entries,
                       double percent, BYTE map[256], RGBQUAD colours[256]);

// The working picture of source (left as it is): automatic, or reduced to `colours` (2 to
// 255). resultColours receives the working colour count. A 1-bit result holds its darker
// colour in entry 0, the one the tracer follows. false when it cannot be made.
bool BuildWorkingImage(const CDib& source, bool automatic, int colours, double percent, CDib& out,
                       int& resultColours);
