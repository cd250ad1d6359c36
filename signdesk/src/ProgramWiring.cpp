#include "ProgramWiring.h"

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
#include <view/SignViewHooks.h>
#include <view/SignViewOutput.h>
#include <view/ToolTable.h>

// Everything is wired here, in this order; a new tool registers its commands below.
void WireProgram() {
    CSignApp::ViewClass = RUNTIME_CLASS(CSignView);

    SignViewHooks& hooks = ViewHooks();
    hooks.bitmapSheet = MakeBitmapSheetWindow;
    hooks.layerDialog = MakeLayerDialogWindow;
    BindCleanupSheet();
    BindOutputHooks();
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
    CSignDoc::Importer = [](CSignDoc& doc, LPCSTR path) {
        ForeignImportSettings settings;
        const AppSettings* app = CSignDocTemplate::SettingsOf(&doc);
        settings.layer = static_cast<signed char>(app ? app->GetDefaultLayer(1) : 1);
        return ImportForeignFile(doc, path, settings);
    };
    CSignDoc::Exporter = ExportForeignFile;
    CSignDoc::ScannedObject = [](HGLOBAL dib) -> CSignObj* { return CreateScannedBitmap(dib); };

    // Each tool library hands its entries to the view's table: one line a library.
    const ToolRegistrar toTable = ToolTable::Registrar();
    RegisterSelectTools(toTable);
    RegisterNodeTools(toTable);
    RegisterShapeTools(toTable);
    RegisterTextTools(toTable);
    // The trace tool is handed a bitmap object by the selection tool's 32854.
    RegisterTraceTools(SelectMode::TakeTraceTool);
    RegisterDistortTools(toTable);
    RegisterFontEditTools(toTable);
    RegisterEffectTools(toTable);
}
