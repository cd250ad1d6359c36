#pragma once
// The tracing parameters and their one-line text form, the form presets and the current
// settings are kept in: step length, minimum size, bump width ("%d"), tolerance, snap angle,
// connection angle ("%g"), then the seven switches connection types, snap horizontal, snap
// vertical, corners, straighten, spare, smooth ("1" or "0"), every field ended by a comma.

#include <mfc/CString.h>

class CStringArray;

struct TraceParameters {
    // Longer texts are not read at all.
    static constexpr int MaxTextLength = 95;

    UINT stepLength = 3;
    int minimumSize = 3;
    int bumpWidth = 10;
    float tolerance = 0.5f;
    float snapAngle = 5.0f;
    float connectionAngle = 5.0f;
    int connectionTypes = 1;
    int snapHorizontal = 1;
    int snapVertical = 1;
    int corners = 1;
    int straighten = 1;
    int spare = 0;
    int smooth = 1;

    CString Format() const;
    // Fields are taken in order while each is followed by a comma; the rest keep their
    // values. A text over MaxTextLength characters changes nothing.
    void Parse(LPCSTR text);
};

// Index of the first entry equal to text (bytes, whole entry), or -1.
int FindEntry(const CStringArray& list, LPCSTR text);
