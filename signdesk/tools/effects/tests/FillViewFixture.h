#pragma once
// The fill tools in the program's own view, on a new design: a frame 800 x 600, the
// program's resources, a fake clock and the key state under the test's hand.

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
#include <model/CPathObj.h>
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

namespace filltest {

class ViewApp : public CWinApp {
public:
    ViewApp() : CWinApp("Fill View Test") {}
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

class FillViewFixture : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Settings().Doc.Detail = 2;
        Settings().Doc.SnapToObject = Settings().Doc.SnapToCorners = FALSE;
        Settings().Doc.SnapToGuideLines = FALSE;
        Settings().Sheet.Grid = FALSE;
        Settings().Sheet.MouseSens = 3;
        auto registrar = [](UINT command, CRuntimeClass* toolClass, MakeSelectTool make) {
            ToolTable::Register(command, toolClass, std::move(make));
        };
        RegisterSelectTools(registrar);
        RegisterEffectTools(registrar);
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
        SdSetKeyDown(VK_SHIFT, false);
        SdSetKeyDown(VK_CONTROL, false);
        SdSetKeyDown(VK_MENU, false);
        SdInstallFakeClock(1000, SYSTEMTIME{});

        app = std::make_unique<ViewApp>();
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
        frame->MoveWindow(0, 0, 800, 600);
        sdtest::PumpInput();
        doc = view->GetSignDoc();
        ASSERT_NE(doc, nullptr);
        view->UpdateWindow();
        sdtest::PumpInput();
    }
    void TearDown() override {
        PlatformTest::TearDown();
        Settings().Doc.SnapToObject = Settings().Doc.SnapToCorners = TRUE;
        Settings().Doc.SnapToGuideLines = TRUE;
        app.reset();
        ToolTable::Reset();
        SdRemoveFakeClock();
        SdResetKeyState();
        AfxSetResourceHandle(previousResources);
        if (resources != nullptr) ::FreeLibrary(resources);
    }

    void Command(UINT id) {
        view->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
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
        const CPoint c = At(p.x, p.y);
        floatPoint w;
        view->ClientToWorld(c.x, c.y, w);
        return w;
    }
    void Drag(CPoint from, CPoint to) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, from, to);
    }
    void ClickAt(CPoint c, bool right = false) {
        SdAdvanceFakeClock(1000);
        sdtest::Click(view->m_hWnd, c.x, c.y, right);
    }
    std::string LastStep(int back = 0) const {
        const int n = doc->GetStepCount();
        return n > back ? std::string(LPCSTR(doc->GetStep(n - 1 - back)->m_strName)) : "";
    }
    std::vector<BYTE> StoredBytes() {
        const std::filesystem::path file = DataFolder() / "stored.wtp";
        EXPECT_TRUE(doc->OnSaveDocument(file.c_str()));
        std::ifstream in(file, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }
    // A closed rectangle on layer 2 of the given colour.
    CPathObj* AddBox(float x0, float y0, float x1, float y1, COLORREF color = RGB(0, 0, 255)) {
        auto* box = new CPathObj;
        box->m_path.MoveTo({x0, y0});
        box->m_path.LineTo({x1, y0});
        box->m_path.LineTo({x1, y1});
        box->m_path.LineTo({x0, y1});
        box->m_path.LineTo({x0, y0});
        box->m_path.ClosePath();
        box->m_path.Prepare();
        box->SetLayer(2, 1);
        box->SetColor(color);
        box->RefreshBBox();
        doc->AddObject(box, FALSE, -1);
        doc->m_sheet.CountLayerObjects();
        doc->RecalcBounds();
        return box;
    }
    void SelectOnly(std::initializer_list<CSignObj*> objects) {
        doc->m_sheet.UnselectAll();
        for (CSignObj* obj : objects)
            obj->Select();
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test selection");
        view->mode->OnDocumentChanged();
    }

    AppSettings settings;
    AppSettings& Settings() { return settings; }
    std::unique_ptr<ViewApp> app;
    HMODULE resources = nullptr;
    HINSTANCE previousResources = nullptr;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
};

} // namespace filltest
