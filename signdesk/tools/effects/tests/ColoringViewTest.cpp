// The colouring tool in the program's view: the picked colour's text, fills, transparency and
// outline colours carried onto objects and groups, drags that end on the source or outside the
// view on the palette bar.
#include <cmath>

#include <effects/ColoringMode.h>
#include <effects/FillMode.h>
#include <mfc/CStatusBar.h>
#include <model/CFountainFill.h>
#include <model/CGroupObj.h>
#include <model/CSign.h>

#include "FillViewFixture.h"

using namespace filltest;

namespace {

class ColoringViewTest : public FillViewFixture {
protected:
    void SetUp() override {
        FillViewFixture::SetUp();
        Command(FillIds::ColoringTool);
        ASSERT_NE(Tool(), nullptr);
    }
    ColoringMode* Tool() const { return dynamic_cast<ColoringMode*>(view->mode); }
    std::string Status() { return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))); }
    // Hover, press, move and release with the left or right button.
    void Carry(CPoint from, CPoint to, bool right = false) {
        SdAdvanceFakeClock(1000);
        sdtest::MouseMove(view->m_hWnd, from.x, from.y);
        sdtest::MouseEvent(view->m_hWnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, from.x, from.y);
        sdtest::MouseMove(view->m_hWnd, (from.x + to.x) / 2, (from.y + to.y) / 2);
        sdtest::MouseMove(view->m_hWnd, to.x, to.y);
        sdtest::MouseEvent(view->m_hWnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, to.x, to.y);
    }
    // Two boxes grouped, right of (200, 10).
    CGroupObj* AddGroup() {
        CPathObj* c = AddBox(200, 10, 240, 50, RGB(0, 0, 255));
        CPathObj* d = AddBox(250, 10, 290, 50, RGB(0, 0, 255));
        SelectOnly({c, d});
        doc->m_sheet.GroupSelection();
        doc->m_sheet.UnselectAll();
        doc->m_sheet.UpdateSelection();
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
            if (auto* g = dynamic_cast<CGroupObj*>(doc->m_sheet.GetObj(i))) return g;
        return nullptr;
    }
};

TEST_F(ColoringViewTest, ThePickedColourShowsInRgbAndCmyk) {
    const struct {
        COLORREF color;
        const char* text;
    } cases[] = {
        {RGB(255, 0, 0), "Fill : RGB(255,  0,  0)   CMYK(  0,255,255,  0)"},
        {RGB(255, 255, 255), "Fill : RGB(255,255,255)   CMYK(  0,  0,  0,  0)"},
        {RGB(0, 0, 0), "Fill : RGB(  0,  0,  0)   CMYK(  0,  0,  0,255)"},
        {RGB(10, 100, 200), "Fill : RGB( 10,100,200)   CMYK(190,100,  0, 55)"},
        {0xFFFFFFFF, "Fill : no colour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, std::string(LPCSTR(ColoringMode::ColorText("Fill", c.color, "no colour"))));

    // In the view: the press on a red box tells its colour; the release on the box itself
    // changes nothing and records nothing.
    CPathObj* red = AddBox(10, 10, 60, 60, RGB(255, 0, 0));
    red->m_clrOutline = RGB(0, 0, 0);
    doc->RecordStep("Test boxes");
    const int steps = doc->GetStepCount();
    const std::vector<BYTE> before = StoredBytes();
    const CPoint on = At(35, 35);
    sdtest::MouseMove(view->m_hWnd, on.x, on.y);
    EXPECT_EQ(red, Tool()->source);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, on.x, on.y);
    EXPECT_EQ("Fill : RGB(255,  0,  0)   CMYK(  0,255,255,  0)", Status());
    sdtest::MouseMove(view->m_hWnd, on.x + 5, on.y);
    EXPECT_EQ(nullptr, Tool()->target);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, on.x + 5, on.y);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(before, StoredBytes());
    // The right button tells the outline colour.
    sdtest::MouseMove(view->m_hWnd, on.x, on.y);
    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONDOWN, on.x, on.y);
    EXPECT_EQ("Outline : RGB(  0,  0,  0)   CMYK(  0,  0,  0,255)", Status());
    sdtest::MouseEvent(view->m_hWnd, WM_RBUTTONUP, on.x, on.y);
    // On empty sheet nothing is picked.
    const CPoint empty = At(150, 150);
    sdtest::MouseMove(view->m_hWnd, empty.x, empty.y);
    EXPECT_EQ(nullptr, Tool()->source);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, empty.x, empty.y);
    EXPECT_NE(view->m_hWnd, ::GetCapture());
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, empty.x, empty.y);
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(ColoringViewTest, PlainColoursAndOutlinesGoOntoObjectsAndIntoGroups) {
    CPathObj* red = AddBox(10, 10, 60, 60, RGB(255, 0, 0));
    red->m_clrOutline = RGB(0, 128, 0);
    CPathObj* other = AddBox(100, 10, 150, 60, RGB(0, 0, 255));
    CGroupObj* group = AddGroup();
    ASSERT_NE(nullptr, group);
    doc->RecordStep("Test boxes");
    const int steps = doc->GetStepCount();
    Carry(At(35, 35), At(125, 35));
    EXPECT_EQ(RGB(255, 0, 0), other->GetColor());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Color change", LastStep());
    // The right button: the outline colour, into every member of a group.
    Carry(At(35, 35), At(220, 30), true);
    for (int i = 0; i < group->m_children.GetSize(); ++i) {
        EXPECT_EQ(DWORD(RGB(0, 128, 0)), group->GetChild(i)->m_clrOutline) << i;
        EXPECT_EQ(RGB(0, 0, 255), group->GetChild(i)->GetColor()) << i;
    }
    // The left button: the plain colour into every member.
    Carry(At(35, 35), At(270, 30));
    for (int i = 0; i < group->m_children.GetSize(); ++i)
        EXPECT_EQ(RGB(255, 0, 0), group->GetChild(i)->GetColor()) << i;
    EXPECT_EQ(steps + 3, doc->GetStepCount());
}

TEST_F(ColoringViewTest, AFillGoesOntoAGroupFittedOrWithCtrlInItsPlace) {
    CPathObj* source = AddBox(10, 10, 60, 60, RGB(255, 0, 0));
    auto* fill = new CFountainFill(*source->GetBBox(), RGB(255, 255, 0), RGB(0, 0, 0));
    fill->SetFrame(*source->GetBBox(), 0);
    source->SetFill(fill);
    CGroupObj* group = AddGroup();
    ASSERT_NE(nullptr, group);
    doc->RecordStep("Test boxes");

    // Fitted: a copy moved onto the group's box (200..290 x 10..50), in every member.
    Carry(At(35, 35), At(220, 30));
    auto* fitted = dynamic_cast<CFountainFill*>(group->GetChild(0)->m_pFill);
    ASSERT_NE(nullptr, fitted);
    EXPECT_NE(fill, fitted);
    EXPECT_NEAR(245, fitted->m_origin.x, 1e-3);
    EXPECT_NEAR(50, fitted->m_origin.y, 1e-3);
    EXPECT_NEAR(10, fitted->m_axis.y, 1e-3);
    EXPECT_EQ(fitted, group->GetChild(1)->m_pFill);

    // Ctrl at the release keeps the source's placement: the same fill.
    SdSetKeyDown(VK_CONTROL, true);
    Carry(At(35, 35), At(220, 30));
    SdSetKeyDown(VK_CONTROL, false);
    for (int i = 0; i < group->m_children.GetSize(); ++i)
        EXPECT_EQ(fill, group->GetChild(i)->m_pFill) << i;

    // Alt carries the transparency fill and value instead.
    auto* mask = new CFountainFill(*source->GetBBox(), RGB(0, 0, 0), RGB(255, 255, 255));
    mask->SetFrame(*source->GetBBox(), 0);
    source->SetTransparencyFill(mask);
    source->m_fTransparency = 0.25f;
    SdSetKeyDown(VK_MENU, true);
    SdSetKeyDown(VK_CONTROL, true);
    Carry(At(35, 35), At(220, 30));
    SdSetKeyDown(VK_CONTROL, false);
    SdSetKeyDown(VK_MENU, false);
    EXPECT_EQ(mask, group->m_pTransparencyFill);
    EXPECT_FLOAT_EQ(0.25f, group->m_fTransparency);
    EXPECT_EQ(fill, group->GetChild(0)->m_pFill);
    EXPECT_EQ("Color change", LastStep());
}

TEST_F(ColoringViewTest, AnAxisWithoutExtentKeepsScaleOne) {
    const struct {
        floatBBox src, dst;
        float m11, m22, dx, dy;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 0, 40, 40}, 2, 4, 20, 0},
        // A source or target without width (height): that axis is only moved, centre onto
        // centre.
        {{5, 0, 5, 10}, {20, 0, 40, 20}, 1, 2, 25, 0},
        {{0, 0, 10, 10}, {30, 0, 30, 20}, 1, 2, 25, 0},
        {{0, 4, 10, 4}, {0, 0, 20, 0}, 2, 1, 0, -4},
    };
    for (const auto& c : cases) {
        const floatTMatrix m = ColoringMode::FitMatrix(c.src, c.dst);
        EXPECT_FLOAT_EQ(c.m11, m.m11);
        EXPECT_FLOAT_EQ(c.m22, m.m22);
        EXPECT_FLOAT_EQ(c.dx, m.dx);
        EXPECT_FLOAT_EQ(c.dy, m.dy);
    }

    // Through the view: a fill carried onto a vertical line stays finite and keeps its width.
    CPathObj* source = AddBox(10, 10, 60, 60, RGB(255, 0, 0));
    auto* fill = new CFountainFill(*source->GetBBox(), RGB(255, 255, 0), RGB(0, 0, 0));
    fill->m_nKind = Gradient::Radial;
    fill->SetFrame(*source->GetBBox(), 0);
    source->SetFill(fill);
    auto* line = new CPathObj;
    line->m_path.MoveTo({200, 10});
    line->m_path.LineTo({200, 110});
    line->m_path.ClosePath();
    line->m_path.Prepare();
    line->SetLayer(2, 1);
    line->RefreshBBox();
    doc->AddObject(line, FALSE, -1);
    doc->m_sheet.CountLayerObjects();
    doc->RecalcBounds();
    Carry(At(35, 35), At(200, 60));
    auto* carried = dynamic_cast<CFountainFill*>(line->m_pFill);
    ASSERT_NE(nullptr, carried);
    for (const floatPoint& p : {carried->m_origin, carried->m_axis, carried->m_axis2}) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_NEAR(fill->m_axis.x - fill->m_origin.x, carried->m_axis.x - carried->m_origin.x, 1e-3);
    EXPECT_NEAR(200, carried->m_origin.x, 1e-3);
}

TEST_F(ColoringViewTest, ADropOnThePaletteBarCarriesThePickedColour) {
    CPaletteBar& bar = frame->paletteBar;
    ASSERT_NE(nullptr, bar.grid.m_hWnd);
    bar.SetColors({RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)});
    // A colour left from an earlier drag of the bar's own.
    bar.draggedColor = RGB(9, 9, 9);
    AddBox(10, 10, 60, 60, RGB(255, 0, 0));
    doc->RecordStep("Test boxes");
    const int steps = doc->GetStepCount();
    // The grid's first cell, as a point of the view.
    POINT cell = sdtest::ScreenPoint(bar.grid.m_hWnd, 2, 2);
    ::ScreenToClient(view->m_hWnd, &cell);
    Carry(At(35, 35), CPoint(cell.x, cell.y));
    ASSERT_EQ(3u, bar.colors.size());
    EXPECT_EQ(RGB(255, 0, 0), bar.colors[0]);
    EXPECT_EQ(RGB(2, 2, 2), bar.colors[1]);
    // The design is not touched.
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(0, frame->colorDrag);
}

} // namespace
