#pragma once
// A GDI object selected into a device context for a scope: the object it replaced goes back
// when the scope ends (or at Restore), whatever path leaves it. Bitmaps go into the output
// context only, as CDC::SelectObject puts them; everything else into both of a CDC's contexts.

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>

// A stock object by its index, selected as CDC::SelectStockObject selects it.
struct GdiStock {
    int index;
};

class CGdiSelection {
public:
    // dc may be null: nothing is selected then.
    CGdiSelection(CDC* dc, CPen* pen) : dc_(dc) { Select(pen); }
    CGdiSelection(CDC* dc, CBrush* brush) : dc_(dc) { Select(brush); }
    CGdiSelection(CDC* dc, CFont* font) : dc_(dc) { Select(font); }
    CGdiSelection(CDC* dc, CGdiObject* object) : dc_(dc) { Select(object); }
    CGdiSelection(CDC* dc, CBitmap* bitmap) : dc_(dc), bitmap_(true) {
        if (dc_ != nullptr)
            previous_ = ::SelectObject(dc_->m_hDC, bitmap ? bitmap->m_hObject : nullptr);
    }
    // A handle, such as a stock object's.
    CGdiSelection(CDC* dc, HGDIOBJ object) : dc_(dc) {
        if (dc_ != nullptr) previous_ = dc_->SelectObject(object);
    }
    CGdiSelection(CDC* dc, GdiStock stock) : dc_(dc) {
        if (dc_ != nullptr)
            if (CGdiObject* previous = dc_->SelectStockObject(stock.index))
                previous_ = previous->m_hObject;
    }
    // A plain device context.
    CGdiSelection(HDC hdc, HGDIOBJ object) : hdc_(hdc) {
        if (hdc_ != nullptr) previous_ = ::SelectObject(hdc_, object);
    }
    ~CGdiSelection() { Restore(); }
    CGdiSelection(const CGdiSelection&) = delete;
    CGdiSelection& operator=(const CGdiSelection&) = delete;

    // The replaced object back now; the scope's end then does nothing.
    void Restore() {
        if (previous_ == nullptr) return;
        if (hdc_ != nullptr)
            ::SelectObject(hdc_, previous_);
        else if (bitmap_)
            ::SelectObject(dc_->m_hDC, previous_);
        else
            dc_->SelectObject(previous_);
        previous_ = nullptr;
    }
    // The object the selection replaced (null when nothing was selected).
    HGDIOBJ Previous() const { return previous_; }

private:
    void Select(CGdiObject* object) {
        if (dc_ != nullptr) previous_ = dc_->SelectObject(object ? object->m_hObject : nullptr);
    }

    CDC* dc_ = nullptr;
    HDC hdc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    bool bitmap_ = false;
};
