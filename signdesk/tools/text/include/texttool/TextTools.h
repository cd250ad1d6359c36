#pragma once
// The sign view's tool entry of the text tool (32918). The view's tool table takes it at
// start-up through the registration function.

#include <view/ToolTable.h>

void RegisterTextTools(const ToolRegistrar& registrar);

class CPropertyPage;
class CPropertySheet;
class CTextFrame;

// A text frame's page of the object-properties sheet (made with new), for the program's
// services; the frame's design is that of the sheet's general page.
CPropertyPage* MakeTextFramePage(CTextFrame* frame, CPropertySheet* sheet);

class CSignView;

// For the view's outputAllowed hook: lettering of the view's design (or of its selection) with
// letters its font lacks, drawn as boxes, goes out only after the user says so.
bool LetteringMayBeOutput(CSignView& view, bool selectionOnly);
