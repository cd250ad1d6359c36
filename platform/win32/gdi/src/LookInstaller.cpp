// The painters of the windows' look, installed in the window layer when the drawing layer
// loads: controls by class name, background erase, default control colours.

#include <cstring>
#include <strings.h>

#include "ControlLook.h"
#include "MenuLook.h"
#include "win32/NonClient.h"

namespace sdlook {

namespace {

// Picks the painter by window class name. Every name is compared without regard to case, except
// the menu class name. The name buffer takes at most 63 characters. SaveDC and RestoreDC around
// the painter keep any font, colour or clip it sets from reaching the caller's DC.
void paintControl(HWND hwnd, HDC dc, const SdLookState& state) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    const int saved = SaveDC(dc);
    if (strcasecmp(name, "Button") == 0)
        paintButton(hwnd, dc);
    else if (strcasecmp(name, "Static") == 0)
        paintStatic(hwnd, dc);
    else if (strcasecmp(name, "Edit") == 0)
        paintEdit(hwnd, dc, state);
    else if (strcasecmp(name, "ListBox") == 0)
        paintListBox(hwnd, dc);
    else if (strcasecmp(name, TOOLTIPS_CLASSA) == 0)
        paintToolTip(hwnd, dc);
    else if (strcasecmp(name, "ComboLBox") == 0) {
        // The open list of a combo box: a list in a black frame.
        paintListBox(hwnd, dc);
        // The frame is drawn after the list so it lies on top of the item rows.
        frameColor(dc, clientOf(hwnd), GetSysColor(COLOR_WINDOWFRAME));
    } else if (strcasecmp(name, "ComboBox") == 0)
        paintComboBox(hwnd, dc);
    else if (strcasecmp(name, "ScrollBar") == 0)
        paintScrollBarControl(hwnd, dc, state);
    else if (strcasecmp(name, UPDOWN_CLASSA) == 0)
        paintUpDown(hwnd, dc, state);
    else if (strcasecmp(name, TRACKBAR_CLASSA) == 0)
        paintTrackbar(hwnd, dc);
    else if (std::strcmp(name, "#32768") == 0) {
        // MN_GETHMENU: the popup's menu; the state holds the highlighted item + 1.
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(hwnd, 0x01E1, 0, 0));
        if (menu) paintPopupMenu(dc, menu, state.pressed - 1);
    }
    RestoreDC(dc, saved);
}

// Falls back to the 3D face brush when no brush is given or filling with the given brush fails. It
// always reports the background as erased.
BOOL erase(HWND hwnd, HDC dc, HBRUSH brush) {
    RECT r = clientOf(hwnd);
    if (!brush || !FillRect(dc, &r, brush)) FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    return TRUE;
}

HBRUSH colour(HDC dc, UINT message) {
    return defaultControlColour(dc, message);
}

// A context to measure menus with.
struct MeasuringDc {
    // A memory DC compatible with the screen, made for each measuring call and deleted when the
    // object goes out of scope. Each function below checks it for null before measuring with it.
    HDC dc = CreateCompatibleDC(nullptr);
    ~MeasuringDc() {
        if (dc) DeleteDC(dc);
    }
};

SIZE popupSize(HMENU menu) {
    MeasuringDc m;
    SIZE size{0, 0};
    // When no DC can be made, the size stays 0 by 0.
    if (m.dc) popupMenuLayout(m.dc, menu, &size);
    return size;
}

RECT popupItemRect(HMENU menu, int item) {
    MeasuringDc m;
    if (!m.dc) return RECT{0, 0, 0, 0};
    const std::vector<RECT> items = popupMenuLayout(m.dc, menu, nullptr);
    // An index outside the laid-out items gives an empty rectangle.
    return item >= 0 && item < int(items.size()) ? items[std::size_t(item)] : RECT{0, 0, 0, 0};
}

RECT barItemRect(HWND hwnd, int item) {
    MeasuringDc m;
    const SdNonClientLayout l = SdGetNonClientLayout(hwnd);
    if (!m.dc) return RECT{0, 0, 0, 0};
    // The bar's items are laid out inside the menu bar rectangle taken from the window's
    // non-client layout.
    const std::vector<RECT> items = menuBarLayout(m.dc, GetMenu(hwnd), l.menuBar);
    return item >= 0 && item < int(items.size()) ? items[std::size_t(item)] : RECT{0, 0, 0, 0};
}

// The tip's text on one line in its font, with the margins its painting leaves.
SIZE toolTipSize(HWND hwnd) {
    MeasuringDc m;
    if (!m.dc) return SIZE{0, 0};
    char text[1024] = {};
    // Longer text is cut to 1023 characters; n is the count actually copied.
    const int n = GetWindowTextA(hwnd, text, int(sizeof text));
    HGDIOBJ old = SelectObject(m.dc, controlFont(hwnd));
    RECT r{0, 0, 0, 0};
    DrawTextA(m.dc, text, n, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(m.dc, old);
    // A tip whose text measures 40 by 13 comes out 46 by 17.
    return SIZE{r.right - r.left + 6, r.bottom - r.top + 4};
}

SIZE textSize(HWND hwnd, const char* text) {
    MeasuringDc m;
    if (!m.dc || text == nullptr) return SIZE{0, 0};
    FontScope font(m.dc, controlFont(hwnd));
    RECT r{0, 0, 0, 0};
    // A length of -1 measures the text up to its terminating zero.
    DrawTextA(m.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE wrappedTextSize(HWND hwnd, const char* text, int width) {
    MeasuringDc m;
    if (!m.dc || text == nullptr) return SIZE{0, 0};
    FontScope font(m.dc, controlFont(hwnd));
    // The width fixes where lines wrap; DT_CALCRECT then sets the bottom to the height of all the
    // lines.
    RECT r{0, 0, width, 0};
    DrawTextA(m.dc, text, -1, &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The entries must follow the field order of SdLookPainters, because aggregate initialisation
// fills the fields by position.
const SdLookPainters painters{paintControl,      erase,          colour,      popupSize,
                              popupItemRect,     barItemRect,    toolTipSize, textSize,
                              editCharFromPoint, wrappedTextSize};

// A static object whose constructor registers the table during static initialisation, when the
// module loads. The table has static storage, so the registered pointer stays valid.
struct Installer {
    Installer() { SdSetLookPainters(&painters); }
} installer;

} // namespace

} // namespace sdlook
