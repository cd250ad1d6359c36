/*
 * Connects the text tool to the program: it makes the text frame's properties page, registers
 * TextMode under its command, and checks whether lettering may be output.
 */
#include "texttool/TextTools.h"

#include <dialogs/CGeneralPage.h>
#include <doc/CSignDoc.h>
#include <mfc/CPropertySheet.h>
#include <text/CTextFrame.h>
#include <text/MissingGlyphs.h>
#include <view/CSignView.h>

#include "texttool/CTextFramePage.h"
#include "texttool/TextMode.h"
#include "texttool/TextToolIds.h"

// The object-properties sheet begins with the document's general page.
CPropertyPage* MakeTextFramePage(CTextFrame* frame, CPropertySheet* sheet) {
    CSignDoc* doc = nullptr;
    // The document comes from the sheet's last general page; when there is none, or no sheet, the
    // page is attached to a null document.
    for (int i = 0; sheet != nullptr && i < sheet->GetPageCount(); ++i)
        if (auto* general = dynamic_cast<CGeneralPage*>(sheet->GetPage(i))) doc = general->doc;
    auto* page = new CTextFramePage;
    page->Attach(frame, doc);
    return page;
}

void RegisterTextTools(const ToolRegistrar& registrar) {
    registrar({{ID_TEXT_TOOL_COMMAND, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(TextMode),
               MakerOf<TextMode>()});
}

bool LetteringMayBeOutput(CSignView& view, bool selectionOnly) {
    CSignDoc* doc = view.GetSignDoc();
    return doc == nullptr || MayOutputMissingGlyphs(doc->m_sheet, selectionOnly);
}
