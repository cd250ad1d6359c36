/*
 * Puts the handle ink into a DC for a scope, then restores the DC's own pen, brush and mix mode; a
 * null DC is left untouched.
 */
#include "toolkit/HandleInk.h"

#include <mfc/CDC.h>
#include <win32/wingdi.h>

HandleInk::HandleInk(CDC* dc) : dc(dc), brush(Ink) {
    if (dc == nullptr) return;
    oldPen = dc->SelectObject(::GetStockObject(NULL_PEN));
    oldBrush = dc->SelectObject(brush.m_hObject);
    oldRop = dc->SetROP2(R2_XORPEN);
}

HandleInk::~HandleInk() {
    if (dc == nullptr) return;
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}
