// The non-client parts of a window painted from its layout (win32/NonClient.h): frames,
// a child's caption with its buttons, a top-level window's menu bar, client and static
// edges, the window's own scroll bars and the size box.

#include "NonClientLook.h"

#include <cstring>

#include "ControlLook.h"
#include "MenuLook.h"
#include "win32/NonClient.h"

namespace sdlook {

namespace {

// Returns a copy of the layout rectangle shifted by at, turning window-relative coordinates into
// dc coordinates.
RECT moved(RECT r, POINT at) {
    OffsetRect(&r, int(at.x), int(at.y));
    return r;
}

// Zero or negative width or height counts as empty, e.g. {5,0,5,10}; the layout marks absent parts
// this way.
bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Whether the focus is in the window: its caption shows active.
bool active(HWND hwnd) {
    // With no focus anywhere GetFocus gives null and the caption draws inactive.
    HWND focus = GetFocus();
    return focus && (focus == hwnd || IsChild(hwnd, focus));
}

void caption(HWND hwnd, HDC dc, const SdNonClientLayout& l, POINT at) {
    const bool isActive = active(hwnd);
    RECT bar = moved(l.caption, at);
    fillSys(dc, bar, isActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // The line of the face below the caption.
    fillSys(dc, RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, COLOR_3DFACE);
    LOGFONTA lf{};
    // A negative height asks for that character height, so tool windows get a 10-unit title and
    // others 11.
    lf.lfHeight = l.toolWindow ? -10 : -11;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "DejaVu Sans Condensed");
    HFONT bold = CreateFontIndirectA(&lf);
    {
        FontScope font(dc, bold);
        RECT text = bar;
        text.left += 2;
        // The title stops at the minimise button when there is one, else at the close button; the
        // layout is window-relative, hence the added at.x.
        if (!empty(l.minButton))
            text.right = at.x + l.minButton.left;
        else if (!empty(l.closeButton))
            text.right = at.x + l.closeButton.left;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(isActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        const std::string title = windowText(hwnd);
        DrawTextA(dc, title.c_str(), int(title.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // The inner block has already ended FontScope, so the font is deleted only after the scope
    // that used it.
    DeleteObject(bold);
    const DWORD style = styleOf(hwnd);
    if (!empty(l.closeButton)) {
        RECT r = moved(l.closeButton, at);
        DrawFrameControl(dc, &r, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    }
    if (!empty(l.maxButton)) {
        RECT r = moved(l.maxButton, at);
        // A maximised window shows the restore glyph; without WS_MAXIMIZEBOX the button is still
        // drawn, but inactive.
        DrawFrameControl(dc, &r, DFC_CAPTION,
                         ((style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                             ((style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
    }
    if (!empty(l.minButton)) {
        RECT r = moved(l.minButton, at);
        DrawFrameControl(dc, &r, DFC_CAPTION,
                         DFCS_CAPTIONMIN | ((style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
    }
}

// Frame 1 draws one window-frame line; wider frames draw a 2-pixel raised edge, which BF_ADJUST
// moves r past, then frame minus 2 rings: for frame 4, rings at i=2 and i=3.
void frame(HDC dc, const SdNonClientLayout& l, POINT at) {
    RECT r = moved(l.window, at);
    if (l.frame == 1) {
        frameColor(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        return;
    }
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // What is left of the frame inside the raised edge: the face (the border colour of a
    // sizing frame).
    const int colour = l.sizing ? COLOR_ACTIVEBORDER : COLOR_3DFACE;
    for (int i = 2; i < l.frame; ++i) {
        frameColor(dc, r, GetSysColor(colour));
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

} // namespace

// Paints frame, caption, menu bar, edges, scroll bars and size box in that order from one layout
// snapshot, skipping parts with empty rectangles.
void paintNonClient(HWND hwnd, HDC dc, POINT at) {
    const SdNonClientLayout l = SdGetNonClientLayout(hwnd);
    // A window whose layout has no extent paints nothing; nonClientKey stops at the same test.
    if (empty(l.window)) return;
    if (l.frame > 0) frame(dc, l, at);
    if (!empty(l.caption)) caption(hwnd, dc, l, at);
    if (!empty(l.menuBar))
        paintMenuBar(dc, GetMenu(hwnd), moved(l.menuBar, at), SdMenuBarHighlight(hwnd));
    RECT edges = moved(l.edges, at);
    // Both edges adjust the same rectangle, so with both styles the static edge lies just inside
    // the client edge.
    if (l.clientEdge) DrawEdge(dc, &edges, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (l.staticEdge) DrawEdge(dc, &edges, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const bool enabled = IsWindowEnabled(hwnd);
    for (int bar : {SB_HORZ, SB_VERT}) {
        const RECT& strip = bar == SB_HORZ ? l.hscroll : l.vscroll;
        if (empty(strip)) continue;
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &info);
        paintScrollBar(dc, moved(strip, at), bar == SB_VERT, info, 0, enabled);
    }
    if (!empty(l.sizeBox)) {
        RECT box = moved(l.sizeBox, at);
        fillSys(dc, box, COLOR_3DFACE);
        // A sizing window shows the grip in its corner.
        HWND parent = GetParent(hwnd);
        // The grip shows for a WS_THICKFRAME window, or for a window without WS_CHILD whose
        // GetParent is non-null; otherwise the box is only filled.
        if ((styleOf(hwnd) & WS_THICKFRAME) || (parent && !(styleOf(hwnd) & WS_CHILD)))
            DrawFrameControl(dc, &box, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

namespace {

// Appends the value's raw bytes, so a change in any byte of it changes the key.
template <class T> void put(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first, so "ab" then "c" and "a" then "bc" give different keys.
void put(std::string& key, const std::string& text) {
    put(key, text.size());
    key += text;
}

} // namespace

// Keep in step with paintNonClient and what it calls: each input it reads is put here.
std::string nonClientKey(HWND hwnd) {
    const SdNonClientLayout l = SdGetNonClientLayout(hwnd);
    std::string key;
    key.reserve(256);
    for (const RECT* r : {&l.window, &l.caption, &l.closeButton, &l.maxButton, &l.minButton,
                          &l.menuBar, &l.edges, &l.client, &l.hscroll, &l.vscroll, &l.sizeBox})
        put(key, *r);
    put(key, l.frame);
    put(key, l.clientEdge);
    put(key, l.staticEdge);
    put(key, char(l.sizing));
    put(key, char(l.toolWindow));
    if (empty(l.window)) return key;
    put(key, styleOf(hwnd));
    put(key, char(GetParent(hwnd) != nullptr));
    put(key, char(IsWindowEnabled(hwnd) != FALSE));
    // Colours 0 through COLOR_MENUBAR all go in, not only the ones this file names.
    for (int colour = 0; colour <= COLOR_MENUBAR; ++colour)
        put(key, GetSysColor(colour));
    if (!empty(l.caption)) {
        // Focus and title are read only when there is a caption, as caption() reads them.
        put(key, char(active(hwnd)));
        put(key, windowText(hwnd));
    }
    if (!empty(l.menuBar)) {
        HMENU menu = GetMenu(hwnd);
        put(key, menu);
        put(key, SdMenuBarHighlight(hwnd));
        // A null menu counts as zero items, so no item is queried.
        const int count = menu ? GetMenuItemCount(menu) : 0;
        put(key, count);
        for (int i = 0; i < count; ++i) {
            put(key, GetMenuState(menu, UINT(i), MF_BYPOSITION));
            char text[256] = {};
            // The 256-byte buffer lets at most 255 characters of each item's text reach the key.
            GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
            put(key, std::string(text));
        }
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (empty(bar == SB_HORZ ? l.hscroll : l.vscroll)) continue;
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, bar, &info);
        put(key, info.nMin);
        put(key, info.nMax);
        put(key, info.nPage);
        put(key, info.nPos);
    }
    return key;
}

} // namespace sdlook
