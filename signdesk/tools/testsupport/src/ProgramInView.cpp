/*
 * Holds the test program's lifetime as two nested pairs: LoadResources/FreeResources around
 * Open/Close. Open builds the application on the fixture's settings, tool options and services,
 * makes a new design and keeps its frame, view and document. Close drops them, and the destructor
 * undoes both pairs in reverse order.
 */
#include "tooltest/ProgramInView.h"

#include <cstring>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <model/SerialCounter.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>
#include <win32/module.h>

ProgramInView::ProgramInView() = default;

ProgramInView::~ProgramInView() {
    Close();
    FreeResources();
}

BOOL ProgramInView::LoadResources(const char* path) {
    resources = ::LoadLibraryA(path);
    if (resources == nullptr) return FALSE;
    // The previous handle is kept only after a successful load, so FreeResources restores the one
    // that was current before.
    previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(resources);
    return TRUE;
}

void ProgramInView::FreeResources() {
    // When nothing is loaded or it was already freed, this does nothing, so the destructor can
    // call it after TearDown has.
    if (resources == nullptr) return;
    AfxSetResourceHandle(previousResources);
    ::FreeLibrary(resources);
    resources = nullptr;
}

BOOL ProgramInView::Open(const std::string& appName, AppSettings& settings,
                         const std::filesystem::path& folder, int width, int height) {
    app = std::make_unique<CWinApp>(appName.c_str());
    app->m_pszProfileName = strdup((folder / "Application.ini").c_str());
    app->AddDocTemplate(new CSignDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSignDoc),
                                             RUNTIME_CLASS(CSignFrame), RUNTIME_CLASS(CSignView),
                                             settings, toolOptions, &services));
    app->OnFileNew();
    frame = DYNAMIC_DOWNCAST(CSignFrame, app->m_pMainWnd);
    if (frame == nullptr) return FALSE;
    view = DYNAMIC_DOWNCAST(CSignView, frame->GetActiveView());
    if (view == nullptr) return FALSE;
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(0, 0, width, height);
    sdtest::PumpInput();
    doc = view->GetSignDoc();
    if (doc == nullptr) return FALSE;
    serials = std::make_unique<SerialScope>(doc->Serials());
    return TRUE;
}

void ProgramInView::Close() {
    // The serial scope ends before the application whose document it came from.
    serials.reset();
    app.reset();
    frame = nullptr;
    view = nullptr;
    doc = nullptr;
}
