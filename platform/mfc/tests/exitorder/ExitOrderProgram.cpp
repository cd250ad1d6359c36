// A program whose framework objects have static storage and were made before the framework's
// handle maps (as the application object and what it holds are): at exit they go after the
// maps' first use and detach from them all the same. Exit status 0 when all went.

#include <mfc/CDC.h>
#include <mfc/CGdiObject.h>
#include <mfc/CMenu.h>
#include <mfc/CWnd.h>
#include <win32/user.h>
#include <win32/wingdi.h>

namespace {
CBrush brush;
CDC dc;
CMenu menu;
CWnd window;
} // namespace

int main() {
    if (!brush.CreateSolidBrush(RGB(1, 2, 3)) || !dc.CreateCompatibleDC(nullptr) ||
        !menu.CreateMenu())
        return 1;
    // Wrappers the maps make for handles they hold (their temporary objects).
    CGdiObject::FromHandle(::GetStockObject(WHITE_BRUSH));
    CMenu::FromHandle(::CreatePopupMenu());
    if (!window.CreateEx(0, "Static", "kept", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return 1;
    CWnd::FromHandle(::GetDesktopWindow());
    return 0;
}
