/*
 * Points every dimension-line page of a property sheet at the shared default settings and font
 * registry, skipping other pages.
 */
#include "dimension/DimLineSettings.h"

#include <mfc/CPropertySheet.h>

#include "dimension/CDimLinePage.h"

void SetDimLineDefaults(CPropertySheet& sheet, DimLineSettings& defaults, FontRegistry* fonts) {
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto* page = DYNAMIC_DOWNCAST(CDimLinePage, sheet.GetPage(i))) {
            page->defaults = &defaults;
            page->fonts = fonts;
        }
}
