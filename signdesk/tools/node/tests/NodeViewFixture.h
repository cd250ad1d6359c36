/*
 * Sets up each node test on the ToolViewTest base. It registers the selection and node tools and
 * opens a 1000 by 700 design with three path objects: an open two-line polyline, a closed square
 * and two joined curves. It then records a "Setup" step as the baseline, zooms onto the objects
 * and starts the node edit tool. Tests reach the objects through the kept pointers and Sub and
 * Member, and send input through the platform's queue after advancing the fake clock.
 */
#pragma once
// The node tools in the program's own view, on a small design of its own: the tool started by
// its command, the mouse and keys through the platform's input, the design, its stored bytes,
// the undo steps and the view's pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <app/DefaultAttributes.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <node/CleanupSheetWindow.h>
#include <node/FreehandMode.h>
#include <node/NodeEditMode.h>
#include <node/NodeTools.h>
#include <node/StrokeFit.h>
#include <pathkit/Path.h>
#include <pathkit/SubPath.h>
#include <select/SelectTools.h>
#include <sheet/SheetSettings.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/GdiTesting.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

namespace nodetest {

// points must hold at least one point. With closed set, a last line returns to points[0], so the
// square's corners (120,20),(160,20),(160,60),(120,60) give four members, member k starting at the
// k-th corner; the three open points of lines give two members meeting at (60,20).
inline CPathObj* NewPath(const std::vector<floatPoint>& points, bool closed) {
    auto* o = new CPathObj;
    Path& p = o->m_path;
    p.MoveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        p.LineTo(points[i]);
    if (closed) p.LineTo(points[0]);
    p.ClosePath();
    p.Prepare();
    o->SetLayer(1, 0);
    o->RefreshBBox();
    o->UpdateStamp();
    return o;
}

// Two curves meeting at (60, 100), open.
inline CPathObj* NewCurves() {
    auto* o = new CPathObj;
    Path& p = o->m_path;
    p.MoveTo({20, 100});
    // Member 0 ends and member 1 starts at (60,100), the joint that the smooth, symmetric and
    // popup tests change.
    p.CurveTo({30, 120}, {50, 110}, {60, 100});
    p.CurveTo({70, 80}, {90, 90}, {100, 100});
    p.ClosePath();
    p.Prepare();
    o->SetLayer(1, 0);
    o->RefreshBBox();
    o->UpdateStamp();
    return o;
}

class SignViewNodeTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Node View Test";
        ToolViewTest::SetUp();
        // A fatal failure in the base setup leaves no usable view or document, so the rest is
        // skipped.
        if (HasFatalFailure()) return;
        RegisterSelectTools(registrar);
        RegisterNodeTools(registrar);
        // Every view owns a clean-up sheet, as in the program.
        BindCleanupSheet(ProgramServices().view);
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        lines = NewPath({{20, 20}, {60, 20}, {100, 20}}, false);
        square = NewPath({{120, 20}, {160, 20}, {160, 60}, {120, 60}}, true);
        curves = NewCurves();
        // The order lines, square, curves gives sheet indexes 0 to 2; a stored freehand stroke
        // becomes index 3.
        doc->m_sheet.Add(lines);
        doc->m_sheet.Add(square);
        doc->m_sheet.Add(curves);
        doc->m_sheet.CountLayerObjects();
        doc->m_sheet.RefreshBounds(1);
        // Tests compare LastStep() with "Setup" to see that nothing was recorded.
        doc->RecordStep("Setup");
        view->ZoomToBox(floatBBox(0, 0, 200, 150));
        view->Invalidate(TRUE);
        view->UpdateWindow();
        Command(NodeToolIds::NodeEdit);
        ASSERT_NE(Tool(), nullptr);
        sdtest::PumpInput();
    }

    void ClickAt(CPoint p, UINT keys = 0) {
        SdAdvanceFakeClock(1000);
        // Modifiers go down before the click and come up in reverse order after it, so the click
        // is sent while they are held.
        if (keys & MK_SHIFT) sdtest::KeyDown(VK_SHIFT);
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        sdtest::Click(view->m_hWnd, p.x, p.y);
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
        if (keys & MK_SHIFT) sdtest::KeyUp(VK_SHIFT);
    }
    void DoubleClickAt(CPoint p, UINT keys = 0) {
        SdAdvanceFakeClock(1000);
        if (keys & MK_SHIFT) sdtest::KeyDown(VK_SHIFT);
        if (keys & MK_CONTROL) sdtest::KeyDown(VK_CONTROL);
        sdtest::DoubleClick(view->m_hWnd, p.x, p.y);
        if (keys & MK_CONTROL) sdtest::KeyUp(VK_CONTROL);
        if (keys & MK_SHIFT) sdtest::KeyUp(VK_SHIFT);
    }
    void Drag(CPoint from, CPoint to) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, from, to);
    }
    // Selects the object, then the node at (x, y), by two clicks.
    void SelectNode(float x, float y) {
        ClickAt(At(x, y));
        ClickAt(At(x, y));
    }
    // Invalidate(TRUE) with UpdateWindow forces a full repaint before the read-back, giving a
    // fresh picture to compare with what the screen showed.
    SdGdiImage Picture() {
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return SdGdiReadWindow(view->m_hWnd);
    }
    // Null whenever the current mode is no NodeEditMode, which tests use to see that the tool was
    // left.
    NodeEditMode* Tool() const { return dynamic_cast<NodeEditMode*>(view->mode); }
    static SubPath& Sub(CPathObj* o, int s = 0) { return o->m_path.subPaths[std::uint16_t(s)]; }
    static PathMember& Member(CPathObj* o, int k, int s = 0) {
        return Sub(o, s).members[std::uint16_t(k)];
    }

    CPathObj* lines = nullptr;
    CPathObj* square = nullptr;
    CPathObj* curves = nullptr;
};

} // namespace nodetest

using namespace nodetest;
