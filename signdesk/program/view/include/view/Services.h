#pragma once
// The program's services: the one value its wiring fills before start-up and hands to the
// application, which owns it. Each floor reads its own part: the template hands the documents
// theirs (AppServices), the views and tools find the rest through their document's template.

#include <functional>

#include "app/AppServices.h"
#include "view/SignViewHooks.h"
#include "view/ToolTable.h"

class CDimensionalLine;
class CDocument;
class CPropertyPage;
class CPropertySheet;
class CTextFrame;

struct Services : AppServices {
    // What the sign view takes from the parts above it.
    SignViewHooks view;
    // The tools the view's commands start.
    ToolTable tools;
    // The tool the selection tool's Trace command starts on a bitmap object; none: disabled.
    MakeTool traceTool;

    // ---- the object-properties sheet, for whoever shows it ----
    // A text frame's page, shown first (made with new; whoever shows the sheet deletes it).
    std::function<CPropertyPage*(CTextFrame* frame, CPropertySheet* sheet)> textFramePage;
    // Told before and after a dimension line's page applied its values to the line.
    std::function<void(CDimensionalLine* line, bool before)> dimLineApplied;

    // The services of the template that made the document; empty ones without (a document
    // made on its own, a template given none).
    static const Services& Of(const CDocument* doc);
};
