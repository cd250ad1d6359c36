#pragma once
// An object painted as the view paints a large window: in bands of the client area, each an
// off-screen picture whose viewport is moved by the band's corner, against the same object
// painted on one picture of the whole area.

#include <cstring>
#include <string>
#include <vector>

#include <model/CSignObj.h>
#include <rasterkit/CDibDC.h>

struct BandedPicture {
    static constexpr int Width = 1920, Height = 1200;
    static constexpr int Rows = 181;    // a band's rows at this width
    static constexpr int Column = 1000; // a repaint split at a column, as after a scroll

    explicit BandedPicture(CSignObj& obj, const floatTMatrix& m) : whole(Width, Height) {
        Paint(obj, m, whole);
        for (int top = 0; top < Height; top += Rows)
            for (int left : {0, Column}) {
                const CRect band(left, top, left == 0 ? Column : Width,
                                 top + Rows < Height ? top + Rows : Height);
                CDibDC part(nullptr, band);
                Paint(obj, m, part);
                for (int y = band.top; y < band.bottom; ++y)
                    if (std::memcmp(part.m_DIB.GetPointer(0, y - band.top),
                                    whole.m_DIB.GetPointer(band.left, y),
                                    size_t(3 * band.Width())) != 0) {
                        differing.push_back(std::to_string(band.left) + "," + std::to_string(y));
                        break;
                    }
            }
    }

    COLORREF At(int x, int y) {
        const BYTE* p = whole.m_DIB.GetPointer(x, y);
        return RGB(p[2], p[1], p[0]);
    }

    CDibDC whole;
    std::vector<std::string> differing; // "left,row" of the first differing row of each band

private:
    static void Paint(CSignObj& obj, const floatTMatrix& m, CDibDC& dc) {
        CRect clip;
        dc.GetClipBox(&clip);
        dc.FillSolidRect(&clip, RGB(255, 255, 255));
        const int saved = dc.SaveDC();
        obj.Paint(&dc, m, 2, obj.GetLayer(), 0);
        dc.RestoreDC(saved);
    }
};
