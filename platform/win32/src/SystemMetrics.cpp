// The metrics of the classic scheme, fixed; the screen's from the screen record.

#include "WindowTable.h"
#include "win32/Screen.h"
#include "win32/nls.h"

namespace sduser {

// Screen sizes come live from SdGetScreen on each call; every other listed index returns a fixed
// number, and any index not listed returns 0, so a caller cannot tell an unknown metric from one
// that is really zero.
int systemMetric(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return SdGetScreen().width;
    case SM_CYSCREEN:
        return SdGetScreen().height;
    case SM_CXFULLSCREEN: {
        const RECT area = SdGetScreen().workArea;
        return int(area.right - area.left);
    }
    // The height left for a window's client area: the work area's height minus 19, the same value
    // this returns for SM_CYCAPTION. For example, a work area from top 0 to bottom 740 gives 721.
    case SM_CYFULLSCREEN: {
        const RECT area = SdGetScreen().workArea;
        return int(area.bottom - area.top) - 19;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 14;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    // The minimum tracking size equals the minimum window size, 112 by 27.
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

} // namespace sduser
