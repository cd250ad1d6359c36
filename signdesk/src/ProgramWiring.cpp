#include "ProgramWiring.h"

#include <memory>

#include <app/AppSettings.h>
#include <app/CSignApp.h>
#include <app/CSignDocTemplate.h>
#include <content/CBitmapObj.h>
#include <content/PastedBitmap.h>
#include <distort/DistortTools.h>
#include <doc/CSignDoc.h>
#include <effects/EffectTools.h>
#include <effects/OLEMode.h>
#include <fontedit/FontEditTools.h>
#include <foreign/COleObj.h>
#include <foreign/ForeignExport.h>
#include <foreign/ForeignImport.h>
#include <foreign/ForeignOutline.h>
#include <node/CleanupSheetWindow.h>
#include <node/NodeTools.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <shape/ShapeTools.h>
#include <texttool/TextTools.h>
#include <trace/TraceTools.h>
#include <view/BitmapSheetWindow.h>
#include <view/CSignView.h>
#include <view/LayerDialogWindow.h>
#include <view/Services.h>
#include <view/SignViewOutput.h>

// Everything is wired here, in this order; a new tool registers its commands below.
void WireProgram(CSignApp& app) {
    auto services = std::make_unique<Services>();
    services->viewClass = RUNTIME_CLASS(CSignView);

    SignViewHooks& hooks = services->view;
    hooks.bitmapSheet = MakeBitmapSheetWindow;
    hooks.layerDialog = MakeLayerDialogWindow;
    BindCleanupSheet(hooks);
    BindOutputHooks(hooks);
    // Lettering with letters its font lacks goes out after the user's Yes.
    hooks.outputAllowed = LetteringMayBeOutput;
    // Foreign objects print their content's outlines in the outline print.
    hooks.metafileOutline = MetafileOutline;
    hooks.illustratorOutline = IllustratorOutline;
    hooks.bitmapOutline = BitmapOutline;
    // OLE objects: no object server runs here, so nothing is ever active in place, nothing
    // is inserted, and opening an object tells the user so.
    hooks.oleOutline = OleOutline;
    hooks.containerItem = OleContainerItem;
    hooks.doVerb = [](CObject* item, int verb, CSignView& view) { OleDoVerb(item, verb, view); };
    hooks.deleteItem = OleDeleteItem;
    hooks.inPlaceActiveItem = [](CSignDoc&, CSignView&) -> InPlaceItem* { return nullptr; };
    hooks.oleMode = [] { return MakeOLEMode(); };

    // Foreign files go onto the default layer of new objects.
    DocumentServices& document = services->document;
    document.importer = [](CSignDoc& doc, LPCSTR path) {
        ForeignImportSettings settings;
        const AppSettings* app = CSignDocTemplate::SettingsOf(&doc);
        settings.layer = static_cast<signed char>(app ? app->GetDefaultLayer(1) : 1);
        return ImportForeignFile(doc, path, settings);
    };
    document.exporter = ExportForeignFile;
    document.scannedObject = [](HGLOBAL dib) -> CSignObj* { return CreateScannedBitmap(dib); };

    // Each tool library hands its entries to the view's table: one line a library.
    const ToolRegistrar toTable = services->tools.Registrar();
    RegisterSelectTools(toTable);
    RegisterNodeTools(toTable);
    RegisterShapeTools(toTable);
    RegisterTextTools(toTable);
    // The trace tool is handed a bitmap object by the selection tool's 32854.
    RegisterTraceTools(
        [&traceTool = services->traceTool](const ToolEntry& entry) { traceTool = entry.make; });
    RegisterDistortTools(toTable);
    RegisterFontEditTools(toTable);
    RegisterEffectTools(toTable);
    // The object-properties sheet: a text frame's page, a dimension line's redraw on Apply.
    services->textFramePage = MakeTextFramePage;
    services->dimLineApplied = RedrawAppliedDimLine;

    app.UseServices(std::move(services));
}
