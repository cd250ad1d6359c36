/*
 * Fills a properties sheet from the object, the program's services and the settings, in that
 * order.
 */
#include "toolkit/ObjectPages.h"

#include <app/AppSettings.h>
#include <dimension/DimLineSettings.h>
#include <mfc/CPropertySheet.h>
#include <text/CTextFrame.h>
#include <view/Services.h>

void AddObjectPages(CPropertySheet& sheet, CSignObj& obj, const Services& services,
                    AppSettings& settings) {
    obj.SetupPropertySheet(&sheet, 0);
    // Only a text frame adds this page, and only when the services hold a page maker that returns
    // a page; that page becomes the active one.
    if (auto* frame = dynamic_cast<CTextFrame*>(&obj); frame != nullptr && services.textFramePage)
        if (CPropertyPage* page = services.textFramePage(frame, &sheet)) {
            sheet.AddPage(page);
            sheet.SetActivePage(page);
        }
    SetDimLineDefaults(sheet, settings.DimLine, settings.InstalledFonts, services.dimLineApplied);
}
