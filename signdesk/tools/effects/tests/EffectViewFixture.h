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
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

namespace effecttest {

using ::UpdateProbe;

class EffectViewFixture : public ToolViewTest {
protected:
    void SetUp() override {
        appName = AppName();
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        SdSetKeyDown(VK_MENU, false);
        RegisterSelectTools(registrar);
        RegisterTools();
        OpenDesign(800, 600);
        if (HasFatalFailure()) return;
        view->UpdateWindow();
        sdtest::PumpInput();
    }

    // The tools besides the selection tools.
    virtual void RegisterTools() { RegisterEffectTools(registrar); }
    virtual const char* AppName() const { return "Effect View Test"; }

    // A click at p a second after the last, with Shift held when asked.
    void ClickAt(floatPoint p, bool shift = false) {
        SdAdvanceFakeClock(1000);
        if (shift) sdtest::KeyDown(VK_SHIFT);
        const CPoint c = At(p);
        sdtest::Click(view->m_hWnd, c.x, c.y);
        if (shift) sdtest::KeyUp(VK_SHIFT);
    }
};

} // namespace effecttest
