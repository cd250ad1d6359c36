/*
 * Makes each new document take the settings object given to the template: a document that turns
 * out to be a COleSheetDoc is given it through UseSheetSettings, and any other document is
 * returned unchanged.
 */
#include "sheet/CSheetDocTemplate.h"

#include "sheet/COleSheetDoc.h"

CSheetDocTemplate::CSheetDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                     CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                     SheetSettings& sheet)
    : CSingleDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), sheet(sheet) {}

CDocument* CSheetDocTemplate::CreateNewDocument() {
    CDocument* doc = CSingleDocTemplate::CreateNewDocument();
    if (auto* sheetDoc = dynamic_cast<COleSheetDoc*>(doc)) sheetDoc->UseSheetSettings(sheet);
    return doc;
}
