/*
 * Makes sign documents and, for each new document that is a CSignDoc, hands it the document
 * settings, the template's palette, the undo limits and, when services were given, the document
 * services. The template keeps references to the settings and tool options it was built with.
 * ApplyUndoLimits pushes the current undo settings to every open sign document after they change.
 * SettingsOf, OptionsOf and ServicesOf find a document's owning template and return its state, or
 * null when the document is null or its template is not a CSignDocTemplate.
 */
#include "app/CSignDocTemplate.h"

#include <algorithm>

#include <doc/CSignDoc.h>

#include "app/AppServices.h"
#include "app/AppSettings.h"

CSignDocTemplate::CSignDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                   CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                   AppSettings& settings, ToolOptions& options,
                                   const AppServices* services)
    : CSheetDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass, settings.Sheet),
      settings(settings), options(options), services(services) {}

namespace {
void useUndoLimits(CSignDoc& doc, const AppSettings& settings) {
    // A negative MaxUndoMem is clamped to 0 before the cast to DWORD, so -5 becomes 0 and not a
    // huge unsigned limit.
    doc.SetUndoLimits(DWORD(std::max(settings.MaxUndoMem, 0)), settings.MinUndoSteps);
}
} // namespace

CDocument* CSignDocTemplate::CreateNewDocument() {
    CDocument* doc = CSheetDocTemplate::CreateNewDocument();
    if (auto* signDoc = dynamic_cast<CSignDoc*>(doc)) {
        signDoc->UseDocSettings(settings.Doc);
        signDoc->UsePalette(palette);
        useUndoLimits(*signDoc, settings);
        if (services != nullptr) signDoc->UseServices(services->document);
    }
    return doc;
}

void CSignDocTemplate::ApplyUndoLimits() {
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        if (auto* signDoc = dynamic_cast<CSignDoc*>(GetNextDoc(pos)))
            useUndoLimits(*signDoc, settings);
    }
}

namespace {
CSignDocTemplate* templateOf(const CDocument* doc) {
    return doc != nullptr ? dynamic_cast<CSignDocTemplate*>(doc->GetDocTemplate()) : nullptr;
}
} // namespace

AppSettings* CSignDocTemplate::SettingsOf(const CDocument* doc) {
    CSignDocTemplate* owner = templateOf(doc);
    return owner != nullptr ? &owner->Settings() : nullptr;
}

ToolOptions* CSignDocTemplate::OptionsOf(const CDocument* doc) {
    CSignDocTemplate* owner = templateOf(doc);
    return owner != nullptr ? &owner->Options() : nullptr;
}

const AppServices* CSignDocTemplate::ServicesOf(const CDocument* doc) {
    CSignDocTemplate* owner = templateOf(doc);
    return owner != nullptr ? owner->services : nullptr;
}
