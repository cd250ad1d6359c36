#pragma once
// A control-drag source that is no window, such as a tool dragging a colour out of the view.
// Its drag messages carry the source's address as lParam in place of a window handle; the
// receiver asks FromParam whether an lParam is one and takes its colour from it.

#include <win32/base.h>

class ColorDragSource {
public:
    ColorDragSource();
    ~ColorDragSource();
    ColorDragSource(const ColorDragSource&) = delete;
    ColorDragSource& operator=(const ColorDragSource&) = delete;

    // What the drag messages carry.
    LPARAM Param() const { return reinterpret_cast<LPARAM>(this); }
    // The living source that Param gave lParam, else null (a window handle, a stale source).
    static ColorDragSource* FromParam(LPARAM lParam);

    // The colour handed over; 0xFFFFFFFF for none.
    COLORREF color = 0xFFFFFFFF;
};
