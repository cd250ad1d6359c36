#pragma once
// A single-document template that hands the program's sheet settings to every sheet
// document it makes; the document's views and snapping read them from there.

#include <mfc/CDocTemplate.h>

struct SheetSettings;

class CSheetDocTemplate : public CSingleDocTemplate {
public:
    CSheetDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                      CRuntimeClass* pViewClass, SheetSettings& sheet);

    CDocument* CreateNewDocument() override;

    SheetSettings& Sheet() const { return sheet; }
    // The frames made for the template's documents; the first takes the saved placement.
    int framesCreated = 0;

private:
    SheetSettings& sheet;
};
