/*
 * Resolves the application settings, document settings and tool options a view works with. A
 * handed-in object comes first, then what FindSettings or the document template's OptionsOf gives
 * for the view, and last an object of its own. That object is made on first need and kept for
 * later calls. DocOf prefers a CSignDoc's own settings and otherwise takes the Doc part of Of.
 */
#include "view/ToolSettings.h"

#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/ToolOptions.h>
#include <doc/CSignDoc.h>

#include "view/CSignView.h"

ToolSettings::ToolSettings() = default;
ToolSettings::~ToolSettings() = default;

AppSettings& ToolSettings::Of(const COleSheetView* view) const {
    if (handed != nullptr) return *handed;
    if (AppSettings* settings = FindSettings(view)) return *settings;
    if (!own) own = std::make_unique<AppSettings>();
    return *own;
}

SignDocSettings& ToolSettings::DocOf(const COleSheetView* view) const {
    if (auto* doc = view != nullptr ? dynamic_cast<CSignDoc*>(view->GetDocument()) : nullptr)
        return doc->DocSettings();
    return Of(view).Doc;
}

ToolOptions& ToolSettings::OptionsOf(const COleSheetView* view) const {
    if (handedOptions != nullptr) return *handedOptions;
    if (view != nullptr)
        if (ToolOptions* options = CSignDocTemplate::OptionsOf(view->GetDocument()))
            return *options;
    if (!ownOptions) ownOptions = std::make_unique<ToolOptions>();
    return *ownOptions;
}
