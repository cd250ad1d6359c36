/*
 * Fills a design with letter outlines. Each row of up to 40 characters is laid out as one text
 * object and converted to paths. Its letters are then moved one by one onto the sheet and
 * selected. After the last row the sheet and bounds are refreshed and one undo step is recorded.
 */
#include "tooltest/LetterOutlines.h"

#include <cstdint>
#include <memory>

#include <doc/CSignDoc.h>
#include <model/CGroupObj.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>

void AddLetterOutlines(CSignDoc& doc, int n) {
    doc.m_sheet.DeleteAll();
    doc.Clear();
    LetteringSettings lettering;
    lettering.DefaultFont = "DejaVu Sans Book";
    lettering.Style.size = 5;
    static const char alphabet[] = "SignsBannersLetteringVinylCutterDesk";
    CFontCache cache;
    int made = 0;
    for (int row = 0; made < n; ++row) {
        // Rows go down 7 mm from y 280, so row 2 sits at 266; each row starts one letter later in
        // the 36-letter alphabet.
        auto text = std::make_unique<CTextObj>(10, 280 - row * 7.0f, nullptr, 0, 0);
        CTextLine* line = text->GetLine(0);
        for (int k = 0; k < 40 && made + k < n; ++k)
            line->m_children.Add(MakeCharacter(std::uint16_t(alphabet[(row + k) % 36]), nullptr,
                                               text.get(), line, cache, lettering));
        text->LayoutText(0);
        text->RefreshBBox();
        std::unique_ptr<CSignObj> paths(text->ConvertToPaths());
        auto* group = dynamic_cast<CGroupObj*>(paths.get());
        // If the conversion does not give a group, the loop stops and fewer than n letters are
        // added.
        if (group == nullptr) break;
        while (group->m_children.GetSize() > 0 && made < n) {
            auto* letter = static_cast<CSignObj*>(group->m_children.GetAt(0));
            group->m_children.RemoveAt(0);
            letter->Select();
            doc.m_sheet.Add(letter);
            ++made;
        }
    }
    doc.m_sheet.CountLayerObjects();
    doc.RecalcBounds();
    doc.m_sheet.UpdateSelection();
    doc.RecordStep("Lettering");
}
