#pragma once
// The sheet settings: the grid, the pick and snap distances and the page colours. One record
// for the program, owned by the application and handed to every sheet document, whose views
// and snapping read it. Stored in the profile section "SheetSettings"; the sheet size is
// each document's, the default for new ones ("DocWidth", "DocHeight") in "Settings".

#include <limits>

#include <pathkit/Point.h>
#include <win32/base.h>

class ProfileTransaction;

struct SheetSettings {
    // Grid origin and spacing, mm.
    floatPoint GridOffs{0, 0};
    floatPoint GridDens{25, 25};
    BOOL SnapToGrid = FALSE;
    BOOL Grid = FALSE;
    BOOL LineGrid = FALSE;
    // Guide lines shown ("GuideLines"); each view starts with it and leaves its own back.
    BOOL GuideLines = TRUE;
    // Pick distance (the one for the whole program, also stored as "Settings" "MouseSens")
    // and snap distance, pixels.
    int MouseSens = 3;
    int SnapProximity = 8;
    COLORREF BGColor = 0xFFFFFF;
    COLORREF GridColor = 0xC0C0C0;
    // The sheet size of new designs, mm, as stored; NaN while none is (each kind of document
    // has a default of its own then). Set by the sheet dialog's Store Default.
    float DocWidth = kNoSize;
    float DocHeight = kNoSize;
    static constexpr float kNoSize = std::numeric_limits<float>::quiet_NaN();

    // Reads every value from the profile (the current application's).
    void Read();
    // Writes every value into the transaction (not "MouseSens" of "Settings", which the
    // program writes with its own settings; the default sheet size only when one is stored).
    void Write(ProfileTransaction& t) const;
    // A spacing that is not a finite positive number counts as 25 mm.
    static float UsableSpacing(float spacing);
    // MouseSens, at least 1.
    int UsableMouseSens() const;
};
