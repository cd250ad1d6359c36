#pragma once
// What the user chose on the tile page: the mode, the tile size of the user modes and the
// overlaps. Kept in the program's print options for the program's run (not stored), so that
// the next output sheet starts from them; everything else of a tile layout starts afresh.

struct TilingChoices {
    int mode = 0;
    // Tile size without the mark margins, mm; 0 until a user mode sets one.
    float tileWidth = 0;
    float tileHeight = 0;
    float overlapX = 0;
    float overlapY = 0;
};
