#include "app/CSignDocTemplate.h"

#include <doc/CSignDoc.h>

#include "app/AppSettings.h"

CSignDocTemplate::CSignDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                   CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                   AppSettings& settings)
    : CSheetDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass, settings.Sheet),
      settings(settings) {}

CDocument* CSignDocTemplate::CreateNewDocument() {
    CDocument* doc = CSheetDocTemplate::CreateNewDocument();
    if (auto* signDoc = dynamic_cast<CSignDoc*>(doc)) {
        signDoc->UseDocSettings(settings.Doc);
        signDoc->UsePalette(palette);
    }
    return doc;
}

AppSettings* CSignDocTemplate::SettingsOf(const CDocument* doc) {
    auto* owner = doc != nullptr ? dynamic_cast<CSignDocTemplate*>(doc->GetDocTemplate()) : nullptr;
    return owner != nullptr ? &owner->settings : nullptr;
}
