#pragma once
// The program's own view on a new design, with the selection tools and the stripe, shadow and
// measuring tools registered: what the tests of these tools drive through mouse, keys,
// commands and fields.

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
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CStatusBar.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <sheet/SheetSettings.h>
#include <support/CFilterEdit.h>
#include <support/MeasureFields.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <view/ToolTable.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

#include "effects/EffectTools.h"

class StripeToolsApp : public CWinApp {
public:
    StripeToolsApp() : CWinApp("Stripe Tools Test") {}
};

// Records what an update handler says of its command.
class StripeUpdateProbe : public CCmdUI {
public:
    explicit StripeUpdateProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on) override {
        enabled = on ? 1 : 0;
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1;
    int checked = -1;
};

class StripeToolsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Settings().Doc.Detail = 2;
        Settings().Doc.SnapToObject = Settings().Doc.SnapToCorners = FALSE;
        Settings().Doc.SnapToGuideLines = FALSE;
        Settings().Sheet.Grid = FALSE;
        Settings().Sheet.MouseSens = 3;
        RegisterSelectTools([](UINT command, CRuntimeClass* toolClass, MakeSelectTool make) {
            ToolTable::Register(command, toolClass, std::move(make));
        });
        RegisterStripeTools([](UINT command, CRuntimeClass* toolClass, MakeSelectTool make) {
            ToolTable::Register(command, toolClass, std::move(make));
        });
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
        SdSetKeyDown(VK_SHIFT, false);
        SdSetKeyDown(VK_CONTROL, false);
        SdInstallFakeClock(1000, SYSTEMTIME{});

        app = std::make_unique<StripeToolsApp>();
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
    StripeUpdateProbe Update(UINT id) {
        StripeUpdateProbe probe(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe;
    }
    CPoint At(float x, float y) const {
        CPoint p;
        view->WorldToClient(x, y, p);
        return p;
    }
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
    void Drag(floatPoint from, floatPoint to, UINT keys = 0) {
        SdAdvanceFakeClock(1000);
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        if (keys & MK_SHIFT) sdtest::KeyDown(VK_SHIFT);
        sdtest::Drag(view->m_hWnd, At(from.x, from.y), At(to.x, to.y));
        if (keys & MK_SHIFT) sdtest::KeyUp(VK_SHIFT);
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
    }
    void ClickAt(floatPoint p) {
        SdAdvanceFakeClock(1000);
        const CPoint c = At(p.x, p.y);
        sdtest::Click(view->m_hWnd, c.x, c.y);
    }
    // Types the text into the field and leaves it.
    void Type(CFilterEdit& field, const char* text) {
        field.SetWindowText(text);
        view->mode->OnCmdMsg(UINT(field.GetDlgCtrlID()), int(EN_KILLFOCUS), nullptr, nullptr);
    }
    std::string Text(CWnd& field) {
        CString text;
        field.GetWindowText(text);
        return std::string(LPCSTR(text));
    }
    std::string Status() { return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))); }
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
    // A plain path object: the rectangle from (x0, y0) to (x1, y1), selected with the others.
    CPathObj* AddRectangle(float x0, float y0, float x1, float y1) {
        auto* obj = new CPathObj;
        Path& p = obj->m_path;
        p.Append(PC_MOVETO, x0, y0);
        p.Append(x1, y0);
        p.Append(x1, y1);
        p.Append(x0, y1);
        p.Close();
        p.ClosePath();
        p.Prepare();
        obj->RefreshBBox();
        obj->UpdateStamp();
        obj->Select();
        doc->m_sheet.Add(obj);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        doc->m_sheet.UpdateSelection();
        doc->RecordStep("Test objects");
        return obj;
    }

    // The program's settings, handed to the documents through the template.
    AppSettings settings;
    AppSettings& Settings() { return settings; }
    std::unique_ptr<StripeToolsApp> app;
    HMODULE resources = nullptr;
    HINSTANCE previousResources = nullptr;
    CSignFrame* frame = nullptr;
    CSignView* view = nullptr;
    CSignDoc* doc = nullptr;
};
