#pragma once
// The program's own view on a new design, for the effect tools' tests: the application with
// its document template, a frame and its view, the program's resources, a fake clock and the
// key state under the test's hand, with the helpers the tests drive the view through.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <effects/EffectTools.h>
#include <mfc/CCmdUI.h>
#include <mfc/CWinApp.h>
#include <model/CUndoStep.h>
#include <select/SelectTools.h>
#include <sheet/SheetSettings.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

namespace effecttest {

class EffectViewApp : public CWinApp {
public:
    explicit EffectViewApp(const char* name) : CWinApp(name) {}
};

// Records what an update handler says of its command.
class UpdateProbe : public CCmdUI {
public:
    explicit UpdateProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override {
        enabled = on ? 1 : 0;
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

// Puts a tool's command and class in the view's tool table.
inline void RegisterTool(UINT command, CRuntimeClass* toolClass, MakeSelectTool make) {
    ToolTable::Register(command, toolClass, std::move(make));
}

class EffectViewFixture : public PlatformTest {
protected:
    // A frame 800 x 600 with no snapping and no grid, the selection tools and those
    // RegisterTools names.
    void SetUp() override {
        PlatformTest::SetUp();
        settings.Doc.Detail = 2;
        settings.Doc.SnapToObject = settings.Doc.SnapToCorners = FALSE;
        settings.Doc.SnapToGuideLines = FALSE;
        settings.Sheet.Grid = FALSE;
        settings.Sheet.MouseSens = 3;
        RegisterSelectTools(RegisterTool);
        RegisterTools();
        LoadResources();
        if (HasFatalFailure()) return;
        SdSetKeyDown(VK_SHIFT, false);
        SdSetKeyDown(VK_CONTROL, false);
        SdSetKeyDown(VK_MENU, false);
        SdInstallFakeClock(1000, SYSTEMTIME{});
        OpenDesign(800, 600);
        if (HasFatalFailure()) return;
        view->UpdateWindow();
        sdtest::PumpInput();
    }
    void TearDown() override {
        PlatformTest::TearDown();
        settings.Doc.SnapToObject = settings.Doc.SnapToCorners = TRUE;
        settings.Doc.SnapToGuideLines = TRUE;
        CloseDesign();
        SdResetKeyState();
        FreeResources();
    }

    // The tools besides the selection tools.
    virtual void RegisterTools() { RegisterEffectTools(RegisterTool); }
    virtual const char* AppName() const { return "Effect View Test"; }

    void LoadResources() {
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
    }
    void FreeResources() {
        AfxSetResourceHandle(previousResources);
        if (resources != nullptr) ::FreeLibrary(resources);
    }
    // The application with the program's template and a new design in a frame of the size.
    void OpenDesign(int width, int height) {
        app = std::make_unique<EffectViewApp>(AppName());
        app->m_pszProfileName = strdup((DataFolder() / "Application.ini").c_str());
        app->AddDocTemplate(new CSignDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSignDoc),
                                                 RUNTIME_CLASS(CSignFrame),
                                                 RUNTIME_CLASS(CSignView), settings));
        app->OnFileNew();
        frame = DYNAMIC_DOWNCAST(CSignFrame, app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = DYNAMIC_DOWNCAST(CSignView, frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        frame->ShowWindow(SW_SHOW);
        frame->MoveWindow(0, 0, width, height);
        sdtest::PumpInput();
        doc = view->GetSignDoc();
        ASSERT_NE(doc, nullptr);
    }
    void CloseDesign() {
        app.reset();
        ToolTable::Reset();
        SdRemoveFakeClock();
    }

    void Command(UINT id) {
        view->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    UpdateProbe Update(UINT id) {
        UpdateProbe probe(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe;
    }
    CPoint At(float x, float y) const {
        CPoint p;
        view->WorldToClient(x, y, p);
        return p;
    }
    CPoint At(floatPoint p) const { return At(p.x, p.y); }
    // One pixel in millimetres.
    float Pixel() const {
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        return float(1.0 / std::hypot(double(m.m11), double(m.m12)));
    }
    // The world point the tool sees for p: p through the view's pixels.
    floatPoint Seen(floatPoint p) const {
        const CPoint c = At(p);
        floatPoint w;
        view->ClientToWorld(c.x, c.y, w);
        return w;
    }
    // A click at p a second after the last, with Shift held when asked.
    void ClickAt(floatPoint p, bool shift = false) {
        SdAdvanceFakeClock(1000);
        if (shift) sdtest::KeyDown(VK_SHIFT);
        const CPoint c = At(p);
        sdtest::Click(view->m_hWnd, c.x, c.y);
        if (shift) sdtest::KeyUp(VK_SHIFT);
    }
    std::string LastStep(int back = 0) const {
        const int n = doc->GetStepCount();
        return n > back ? std::string(LPCSTR(doc->GetStep(n - 1 - back)->m_strName)) : "";
    }
    // The design as saved in the test's data folder.
    std::vector<BYTE> StoredBytes(const char* name = "stored.wtp") {
        const std::filesystem::path file = DataFolder() / name;
        EXPECT_TRUE(doc->OnSaveDocument(file.c_str()));
        std::ifstream in(file, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }

    // The program's settings, handed to the documents through the template.
    AppSettings settings;
    AppSettings& Settings() { return settings; }
    std::unique_ptr<EffectViewApp> app;
    HMODULE resources = nullptr;
    HINSTANCE previousResources = nullptr;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
};

} // namespace effecttest
