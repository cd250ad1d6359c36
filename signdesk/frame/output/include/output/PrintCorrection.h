#pragma once
// The colour correction of printed images: four transfer tables (cyan, magenta, yellow,
// black), identity until a calibration profile fills them.

#include <win32/base.h>

struct PrintCorrection {
    BYTE C[256];
    BYTE M[256];
    BYTE Y[256];
    BYTE K[256];

    PrintCorrection() { Reset(); }
    // Every table back to identity.
    void Reset() {
        for (int i = 0; i < 256; ++i)
            C[i] = M[i] = Y[i] = K[i] = BYTE(i);
    }
};
