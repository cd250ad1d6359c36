// The program: the view its documents show in, the parts of the program that the view's hooks
// bind, the tools its commands start, then its one application object. Everything is wired here,
// in this order, before the application starts; a new tool registers its commands below.

#include <app/CSignApp.h>
#include <node/NodeTools.h>
#include <select/SelectTools.h>
#include <view/BitmapSheetWindow.h>
#include <view/CSignView.h>
#include <view/LayerDialogWindow.h>
#include <view/SignViewHooks.h>
#include <view/SignViewOutput.h>
#include <view/ToolTable.h>

namespace {
bool WireProgram() {
    CSignApp::ViewClass = RUNTIME_CLASS(CSignView);

    SignViewHooks& hooks = ViewHooks();
    hooks.bitmapSheet = MakeBitmapSheetWindow;
    hooks.layerDialog = MakeLayerDialogWindow;
    BindOutputHooks();

    RegisterSelectTools([](UINT command, CRuntimeClass* toolClass, MakeSelectTool make) {
        ToolTable::Register(command, toolClass, std::move(make));
    });
    RegisterNodeTools([](UINT command, CRuntimeClass* toolClass, MakeNodeTool make) {
        ToolTable::Register(command, toolClass, std::move(make));
    });
    return true;
}

const bool programWired = WireProgram();
} // namespace

CSignApp theApp;
