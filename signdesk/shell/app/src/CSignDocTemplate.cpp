/*
 * Gives documents access to the AppSettings the template was built with. Its Sheet part goes to
 * the sheet base class, and SettingsOf finds the settings again from any document.
 */
#include "app/CSignDocTemplate.h"

#include <doc/CSignDoc.h>

#include "app/AppSettings.h"

CSignDocTemplate::CSignDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                   CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                   AppSettings& settings)
    : CSheetDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass, settings.Sheet),
      settings(settings) {}

CDocument* CSignDocTemplate::CreateNewDocument() {
    return CSheetDocTemplate::CreateNewDocument();
}

AppSettings* CSignDocTemplate::SettingsOf(const CDocument* doc) {
    // A null document, or one whose template is not a CSignDocTemplate, gives nullptr, so callers
    // must check the result.
    auto* owner = doc != nullptr ? dynamic_cast<CSignDocTemplate*>(doc->GetDocTemplate())
                                 : nullptr;
    return owner != nullptr ? &owner->settings : nullptr;
}
