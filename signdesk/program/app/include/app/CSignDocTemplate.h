#pragma once
// The program's document template: made by the application with its settings, it hands
// them to every document it makes (the sheet's and the document's own part), and the
// frames and views of its documents find them through it. It keeps the program's palette
// list too, which its documents store and read and the main frame's palette bar shows, and the
// tools' options, which the tools in its views find through it, and the program's services,
// whose documents' part it hands to each document.

#include <doc/CPaletteColors.h>
#include <sheet/CSheetDocTemplate.h>

struct AppServices;
struct AppSettings;
struct ToolOptions;
class CDocument;

class CSignDocTemplate : public CSheetDocTemplate {
public:
    CSignDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass, AppSettings& settings, ToolOptions& options,
                     const AppServices* services = nullptr);

    CDocument* CreateNewDocument() override;
    // The undo limits of the settings, into every open document of the template (new ones
    // take them when made).
    void ApplyUndoLimits();

    AppSettings& Settings() const { return settings; }
    ToolOptions& Options() const { return options; }
    CPaletteColors& Palette() { return palette; }
    // The settings of the template that made the document; null for a document made on
    // its own.
    static AppSettings* SettingsOf(const CDocument* doc);
    // The tools' options of the template that made the document; null as for SettingsOf.
    static ToolOptions* OptionsOf(const CDocument* doc);
    // The program's services the template was handed; null without them, as for SettingsOf.
    static const AppServices* ServicesOf(const CDocument* doc);

private:
    AppSettings& settings;
    ToolOptions& options;
    const AppServices* services;
    CPaletteColors palette;
};
