// The view's message map: its own entries, before the framework's.

#include <gtest/gtest.h>

#include <sheet/COleSheetView.h>

#include "view/CSignView.h"
#include "view/SignViewIds.h"

namespace {

// Derives from the view only to reach its protected static GetThisMessageMap, which returns the
// view's own map without its base.
struct ViewMapProbe : CSignView {
    static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
};

int CountEntries(const AFX_MSGMAP* map) {
    int n = 0;
    // Counts entries up to the closing entry, whose handler pointer is null.
    while (map->lpEntries[n].pfn != nullptr)
        ++n;
    return n;
}

} // namespace

TEST(SignViewMap, NinetyOneEntriesBeforeTheSheetViewsMap) {
    const AFX_MSGMAP* map = ViewMapProbe::Map();
    EXPECT_EQ(CountEntries(map), 91);
    ASSERT_NE(map->pfnGetBaseMap, nullptr);
    struct SheetProbe : COleSheetView {
        static const AFX_MSGMAP* Map() { return GetThisMessageMap(); }
    };
    // The view's base map must be exactly the sheet view's own, so its entries are searched next.
    EXPECT_EQ(map->pfnGetBaseMap(), SheetProbe::Map());
}
