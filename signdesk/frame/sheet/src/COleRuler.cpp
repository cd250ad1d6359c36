#include "sheet/COleRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <mfc/CClientDC.h>
#include <mfc/CDC.h>
#include <mfc/CFrameWnd.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <support/PrivateMessages.h>

#include "sheet/COleSheetFrame.h"
#include "sheet/COleSheetView.h"

IMPLEMENT_DYNAMIC(COleRuler, CControlBar)

namespace {

// Where a character's ink lies, in columns from its pen position: [left, right).
struct InkColumns {
    int left = 0, right = 0;
};

// The ink of each character of `text` drawn alone in `font`, as the screen shows it; kept
// for each font and character once drawn.
std::vector<InkColumns> InkOf(CDC* dc, CFont* font, const char* text, int n) {
    static std::map<std::string, InkColumns> known;
    LOGFONTA lf{};
    font->GetLogFont(&lf);
    char prefix[80];
    std::snprintf(prefix, sizeof prefix, "%.32s/%ld/%ld/%d/", lf.lfFaceName, long(lf.lfHeight),
                  long(lf.lfWeight), int(lf.lfCharSet));
    std::vector<InkColumns> ink(static_cast<std::size_t>(n));
    std::vector<int> unknown;
    for (int i = 0; i < n; ++i) {
        auto found = known.find(prefix + std::string(1, text[i]));
        if (found != known.end())
            ink[std::size_t(i)] = found->second;
        else
            unknown.push_back(i);
    }
    if (unknown.empty()) return ink;
    CDC mem;
    if (!mem.CreateCompatibleDC(dc)) return ink;
    CFont* oldFont = mem.SelectObject(font);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(mem.m_hDC, &tm);
    const int margin = 4, width = 3 * std::max(1, int(tm.tmMaxCharWidth)) + 2 * margin,
              height = int(tm.tmHeight) + 2;
    CBitmap picture;
    if (picture.CreateCompatibleBitmap(dc, width, height)) {
        CBitmap* oldBitmap = mem.SelectObject(&picture);
        mem.SetTextColor(RGB(0, 0, 0));
        mem.SetBkMode(TRANSPARENT);
        for (int i : unknown) {
            mem.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
            mem.TextOut(margin, 1, text + i, 1);
            int left = width, right = 0;
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y)
                    if (mem.GetPixel(x, y) != RGB(255, 255, 255)) {
                        left = std::min(left, x);
                        right = x + 1;
                        break;
                    }
            if (left < right) ink[std::size_t(i)] = {left - margin, right - margin};
            known[prefix + std::string(1, text[i])] = ink[std::size_t(i)];
        }
        mem.SelectObject(oldBitmap);
    }
    mem.SelectObject(oldFont);
    return ink;
}

// Brings the characters closer, a pixel at a time where they stand furthest apart but never
// so that two inks touch, until the ink ends within `room` columns of the pen's start.
bool CloseUp(const std::vector<InkColumns>& ink, INT* advance, int n, int room) {
    const auto inkEnd = [&] {
        int pen = 0;
        for (int i = 0; i + 1 < n; ++i) pen += advance[i];
        return pen + ink[std::size_t(n - 1)].right;
    };
    while (inkEnd() > room) {
        int widest = -1, widestGap = 1;
        for (int i = 0; i + 1 < n; ++i) {
            const int gap = advance[i] + ink[std::size_t(i + 1)].left - ink[std::size_t(i)].right;
            if (gap > widestGap) {
                widest = i;
                widestGap = gap;
            }
        }
        if (widest < 0) return false;
        --advance[widest];
    }
    return true;
}

// A figure drawn from x on baseline y within `room` pixels: as it stands when it fits; else
// closed up (a blank column still parts the characters); else so in the next smaller sizes
// of the font, down to the smallest still read.
void DrawFigureWithin(CDC* dc, CFont* font, int x, int y, const char* text, int room) {
    constexpr int kSmallest = 6;
    INT advance[32];
    const int n = int(std::min(std::strlen(text), std::size(advance)));
    // Most figures fit: one measure of the whole (the trailing column of its last advance is no
    // ink); the characters' advances only for one that does not.
    SIZE whole{};
    ::GetTextExtentPoint32A(dc->m_hDC, text, n, &whole);
    if (n == 0 || font == nullptr || int(whole.cx) - 1 <= room) {
        dc->ExtTextOut(x, y, 0, nullptr, text, UINT(n), nullptr);
        return;
    }
    LOGFONTA lf{};
    font->GetLogFont(&lf);
    const int height = std::abs(int(lf.lfHeight));
    for (int size = height; size >= kSmallest; --size) {
        CFont smaller;
        CFont* used = font;
        if (size != height) {
            lf.lfHeight = -size;
            if (!smaller.CreateFontIndirect(&lf)) break;
            used = &smaller;
        }
        CFont* old = dc->SelectObject(used);
        for (int i = 0; i < n; ++i) {
            SIZE one{};
            ::GetTextExtentPoint32A(dc->m_hDC, text + i, 1, &one);
            advance[i] = INT(one.cx);
        }
        if (CloseUp(InkOf(dc, used, text, n), advance, n, room) || size == kSmallest) {
            dc->ExtTextOut(x, y, 0, nullptr, text, UINT(n), advance);
            dc->SelectObject(old);
            return;
        }
        dc->SelectObject(old);
    }
    dc->ExtTextOut(x, y, 0, nullptr, text, UINT(n), nullptr);
}

} // namespace

BEGIN_MESSAGE_MAP(COleRuler, CControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL COleRuler::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    m_dwStyle = dwStyle & CBRS_ALL;
    return CreateBar(nullptr, dwStyle, pParentWnd, nID, WS_EX_CLIENTEDGE);
}

CSize COleRuler::CalcFixedLayout(BOOL, BOOL) {
    return IsHorizontalRuler() ? CSize(32767, 25) : CSize(30, 32767);
}

void COleRuler::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

COleSheetView* COleRuler::ActiveView() const {
    CFrameWnd* frame = GetParentFrame();
    return frame ? DYNAMIC_DOWNCAST(COleSheetView, frame->GetActiveView()) : nullptr;
}

void COleRuler::RulerToWorld(int x, int y, floatPoint& out) const {
    COleSheetView* view = ActiveView();
    if (view == nullptr) {
        out = floatPoint(0, 0);
        return;
    }
    CPoint p(x, y);
    ClientToScreen(&p);
    view->ScreenToClient(&p);
    view->ClientToWorld(p.x, p.y, out);
}

void COleRuler::WorldToRuler(float x, float y, POINT& out) const {
    COleSheetView* view = ActiveView();
    if (view == nullptr) {
        out = {0, 0};
        return;
    }
    CPoint p;
    view->WorldToClient(x, y, p);
    view->ClientToScreen(&p);
    ScreenToClient(&p);
    out = p;
}

COleRuler::TickSteps COleRuler::TickStepsFor(double p) {
    static const TickSteps table[] = {
        {1, 1, 1},       {2, 1, 2},       {5, 1, 5},        {10, 1, 10},   {20, 10, 2},
        {50, 10, 5},     {100, 10, 10},   {200, 50, 4},     {500, 100, 5}, {1000, 100, 10},
        {2000, 1000, 2}, {5000, 1000, 5}, {10000, 1000, 10}};
    for (const TickSteps& s : table)
        if (s.major * p > 30) return s;
    // Zoomed out further (a line of text metres long): the last decade's steps go on, ten
    // times larger each, so that the labels never run into each other.
    for (int decade = 10; decade <= 10000; decade *= 10)
        for (const TickSteps& s : {table[10], table[11], table[12]}) {
            const TickSteps wider{s.major * decade, s.minor * decade, s.perMajor};
            if (double(wider.major) * p > 30) return wider;
        }
    return {100000000, 10000000, 10};
}

COleRuler::TickSteps COleRuler::ComputeTickSteps() const {
    COleSheetView* view = ActiveView();
    if (view == nullptr) return TickStepsFor(0);
    float x = rulerStep, y = 0;
    view->worldToDevice.dTransform(x, y);
    return TickStepsFor(std::hypot(double(x), double(y)));
}

void COleRuler::DoPaint(CDC* pDC) {
    CRect clip;
    pDC->GetClipBox(&clip);
    if (ActiveView() == nullptr || clip.IsRectEmpty()) return;
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_3DHILIGHT));
    CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    CFont* oldFont = nullptr;
    if (auto* frame = DYNAMIC_DOWNCAST(COleSheetFrame, GetParentFrame()))
        oldFont = pDC->SelectObject(frame->GetRulerFont());
    pDC->SetBkColor(::GetSysColor(COLOR_3DFACE));
    const UINT oldAlign = pDC->SetTextAlign(TA_BASELINE);
    const TickSteps steps = ComputeTickSteps();
    DrawTicks(pDC, float(steps.minor) * rulerStep, 5, dark, light, 0);
    DrawTicks(pDC, float(steps.major) * rulerStep, 15, dark, light,
              rulerDivisor != 0 ? float(steps.major) / float(rulerDivisor) : 0);
    pDC->SetTextAlign(oldAlign);
    if (oldFont) pDC->SelectObject(oldFont);
    ShowMarker();
}

void COleRuler::DrawTicks(CDC* pDC, float step, int length, CPen& first, CPen& second,
                          float labelFactor) {
    if (!(step > 0)) return;
    // The ticks of the whole ruler, whatever part is painted: a label runs beside its tick,
    // so a part paints exactly what the whole ruler has there (the context clips the rest).
    CRect client;
    GetClientRect(&client);
    const bool horizontal = IsHorizontalRuler();
    floatPoint a, b;
    double from, to;
    if (horizontal) {
        RulerToWorld(client.left, 0, a);
        RulerToWorld(client.right, 0, b);
        from = a.x;
        to = b.x;
    } else {
        // World y points up: from the bottom end to the top end.
        RulerToWorld(0, client.bottom, a);
        RulerToWorld(0, client.top, b);
        from = a.y;
        to = b.y;
    }
    const double first_ = std::trunc(from / step), last = std::trunc(to / step);
    const int pixels = horizontal ? client.Width() : client.Height();
    if (!(last - first_ <= pixels) || !(last >= first_)) return;
    // A label stands above its tick on the vertical ruler: near the top it moves down as far as
    // it must to show whole.
    TEXTMETRICA metrics{};
    CFont* font = nullptr;
    if (auto* frame = DYNAMIC_DOWNCAST(COleSheetFrame, GetParentFrame()))
        font = frame->GetRulerFont();
    const int topBaseline =
        ::GetTextMetricsA(pDC->m_hDC, &metrics) ? client.top + metrics.tmAscent : client.top;
    for (double i = first_; i <= last; ++i) {
        POINT p;
        const float w = float(i * step);
        WorldToRuler(horizontal ? w : 0, horizontal ? 0 : w, p);
        if (horizontal) {
            pDC->SelectObject(&first);
            pDC->MoveTo(p.x, client.bottom);
            pDC->LineTo(p.x, client.bottom - length);
            pDC->SelectObject(&second);
            pDC->MoveTo(p.x + 1, client.bottom);
            pDC->LineTo(p.x + 1, client.bottom - length);
        } else {
            pDC->SelectObject(&first);
            pDC->MoveTo(client.right, p.y);
            pDC->LineTo(client.right - length, p.y);
            pDC->SelectObject(&second);
            pDC->MoveTo(client.right, p.y + 1);
            pDC->LineTo(client.right - length, p.y + 1);
        }
        if (labelFactor != 0) {
            char text[32];
            double label = double(float(i) * labelFactor);
            if (label == 0) label = 0; // no "-0" left of the origin
            std::snprintf(text, sizeof text, "%g", label);
            if (horizontal)
                pDC->ExtTextOut(p.x + 2, client.top + 17, 0, nullptr, text, UINT(std::strlen(text)),
                                nullptr);
            else
                // The ruler is narrow: a long figure ("-1000") closes up to show whole.
                DrawFigureWithin(pDC, font, client.left + 2,
                                 p.y >= client.top ? std::max(p.y - 3, topBaseline) : p.y - 3,
                                 text, client.right - 1 - (client.left + 2));
        }
    }
    pDC->SelectStockObject(BLACK_PEN);
}

void COleRuler::DrawMarker() {
    if (m_hWnd == nullptr) return;
    COleSheetView* view = ActiveView();
    CPoint p(markerPos, markerPos);
    if (view != nullptr) {
        view->ClientToScreen(&p);
        ScreenToClient(&p);
    }
    CClientDC dc(this);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CRect client;
    GetClientRect(&client);
    if (IsHorizontalRuler()) {
        dc.MoveTo(p.x, client.top);
        dc.LineTo(p.x, client.bottom);
    } else {
        dc.MoveTo(client.left, p.y);
        dc.LineTo(client.right, p.y);
    }
    dc.SetROP2(oldRop);
    markerDrawn = !markerDrawn;
}

void COleRuler::OnLButtonDown(UINT nFlags, CPoint point) {
    SetCapture();
    CControlBar::OnLButtonDown(nFlags, point);
}

void COleRuler::OnMouseMove(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (::GetCapture() == m_hWnd && !client.PtInRect(point)) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_CTRLDRAGOVER, nFlags, reinterpret_cast<LPARAM>(m_hWnd));
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void COleRuler::OnLButtonUp(UINT nFlags, CPoint point) {
    ::ReleaseCapture();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRLDROP, nFlags, reinterpret_cast<LPARAM>(m_hWnd));
    CControlBar::OnLButtonUp(nFlags, point);
}

void COleRuler::OnRButtonDown(UINT nFlags, CPoint point) {
    auto* frame = DYNAMIC_DOWNCAST(COleSheetFrame, GetParent());
    CMenu menu;
    if (frame != nullptr && frame->BuildUnitsMenu(&menu)) {
        if (CMenu* popup = menu.GetSubMenu(0)) {
            CPoint screen;
            ::GetCursorPos(&screen);
            popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, frame);
        }
    } else {
        CControlBar::OnRButtonDown(nFlags, point);
    }
    menu.DestroyMenu();
}

BOOL COleRuler::OnEraseBkgnd(CDC* pDC) {
    if (markerDrawn) DrawMarker();
    return CControlBar::OnEraseBkgnd(pDC);
}
