// The transparency tool in the program's view: the slider and its field over plain objects and
// over a transparency fill, the slider's value dropped on the fill, and what the view paints.
#include <effects/TransparencyMode.h>
#include <mfc/CStatusBar.h>
#include <model/CFountainFill.h>
#include <model/CGroupObj.h>
#include <model/CSign.h>
#include <win32/GdiTesting.h>

#include "FillViewFixture.h"

using namespace filltest;

namespace {

class TransparencyViewTest : public FillViewFixture {
protected:
    void SetUp() override {
        FillViewFixture::SetUp();
        Command(FillIds::TransparencyTool);
        ASSERT_NE(Tool(), nullptr);
    }
    TransparencyMode* Tool() const { return dynamic_cast<TransparencyMode*>(view->mode); }
    void Type(const char* text) {
        Tool()->field.SetWindowText(text);
        Tool()->OnCmdMsg(TransparencyIds::Field, EN_KILLFOCUS, nullptr, nullptr);
    }
    std::string Status() { return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))); }
};

TEST_F(TransparencyViewTest, TheSliderAndFieldSetTheTopLevelObjectsTransparency) {
    CPathObj* a = AddBox(10, 10, 50, 50);
    CPathObj* b = AddBox(60, 10, 100, 50);
    CPathObj* c = AddBox(110, 10, 150, 50);
    CPathObj* d = AddBox(160, 10, 200, 50);
    // c and d become one group.
    SelectOnly({c, d});
    doc->m_sheet.GroupSelection();
    doc->m_sheet.UpdateSelection();
    CSignObj* group = nullptr;
    for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
        if (doc->m_sheet.GetObj(i)->IsGroup()) group = doc->m_sheet.GetObj(i);
    ASSERT_NE(nullptr, group);
    a->m_fTransparency = 0.3f;
    b->m_fTransparency = 0.5f;

    // Different values: slider and field off.
    SelectOnly({a, b});
    EXPECT_FALSE(Tool()->slider.IsWindowEnabled());
    EXPECT_FALSE(Tool()->field.IsWindowEnabled());
    // Equal ones: on, the slider at the value.
    b->m_fTransparency = 0.3f;
    view->mode->OnDocumentChanged();
    EXPECT_TRUE(Tool()->slider.IsWindowEnabled());
    EXPECT_EQ(60, Tool()->slider.GetPos());

    struct Case {
        const char* typed;
        int slider;
        float value;
        int beeps;
    };
    const Case cases[] = {
        {"37.5", 75, 0.38f, 0}, // 75 x 0.005 = 0.375, to hundredths
        {"150", 75, 0.38f, 1},  // out of range: nothing
        {"abc", 75, 0.38f, 1},  {"100", 200, 1.0f, 0}, {"0", 0, 0.0f, 0},
    };
    a->m_fTransparency = b->m_fTransparency = group->m_fTransparency = 0;
    SelectOnly({a, b, group});
    ASSERT_TRUE(Tool()->field.IsWindowEnabled());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        SdResetBeeps();
        const int steps = doc->GetStepCount();
        Type(k.typed);
        EXPECT_EQ(k.beeps, SdBeepCount());
        EXPECT_EQ(k.slider, Tool()->slider.GetPos());
        EXPECT_FLOAT_EQ(k.value, a->m_fTransparency);
        EXPECT_FLOAT_EQ(k.value, b->m_fTransparency);
        EXPECT_FLOAT_EQ(k.value, group->m_fTransparency);
        // The group's members are not touched.
        EXPECT_FLOAT_EQ(0, c->m_fTransparency);
        EXPECT_FLOAT_EQ(0, d->m_fTransparency);
        EXPECT_EQ(steps + (k.beeps == 0 ? 1 : 0), doc->GetStepCount());
        if (k.beeps == 0) {
            EXPECT_EQ("Setting Fill", LastStep());
        }
    }
    // The thumb moving: the field follows, nothing is applied yet.
    const int before = doc->GetStepCount();
    Tool()->slider.SetPos(77);
    Tool()->slider.GetParent()->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 77),
                                            LPARAM(Tool()->slider.m_hWnd));
    CString tracked;
    Tool()->field.GetWindowText(tracked);
    EXPECT_STREQ("38.5", LPCSTR(tracked));
    EXPECT_EQ(before, doc->GetStepCount());
    // A slider click (its command, code 0) applies its position; the field follows.
    Tool()->slider.SetPos(101);
    Tool()->OnCmdMsg(TransparencyIds::Slider, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(0.51f, a->m_fTransparency);
    CString shown;
    Tool()->field.GetWindowText(shown);
    EXPECT_STREQ("50.5", LPCSTR(shown));
}

// Typed into the field by keys, a value outlives the frame's idle update of the bar's
// controls and applies when Enter is pressed or the field loses the focus.
TEST_F(TransparencyViewTest, ATypedValueOutlivesTheIdleUpdateAndAppliesOnEnterOrLeaving) {
    CPathObj* a = AddBox(10, 10, 50, 50);
    SelectOnly({a});
    ASSERT_TRUE(Tool()->field.IsWindowEnabled());
    struct Case {
        const char* typed;
        bool enter; // else the focus goes back to the view
        float value;
    };
    const Case cases[] = {{"40", true, 0.4f}, {"12.5", false, 0.13f}, {"100", true, 1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        // The click that brings the focus selects the field's text, which typing replaces.
        SdAdvanceFakeClock(1000); // a click of its own, not the second of a double-click
        sdtest::Click(Tool()->field.m_hWnd, 3, 3);
        sdtest::TypeText(k.typed);
        frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        sdtest::PumpInput();
        CString shown;
        Tool()->field.GetWindowText(shown);
        EXPECT_STREQ(LPCSTR(shown), k.typed);
        if (k.enter)
            sdtest::PressKey(VK_RETURN);
        else
            view->SetFocus();
        sdtest::PumpInput();
        EXPECT_FLOAT_EQ(a->m_fTransparency, k.value);
        EXPECT_EQ(Tool()->slider.GetPos(), int(2 * std::stof(k.typed)));
    }
}

TEST_F(TransparencyViewTest, BlackAtHalfTransparencyOnWhiteIsMidGrey) {
    CPathObj* box = AddBox(20, 20, 120, 80, RGB(0, 0, 0));
    box->m_clrOutline = NO_COLOR;
    SelectOnly({box});
    Type("50");
    ASSERT_FLOAT_EQ(0.5f, box->m_fTransparency);
    // Away from the selection's outline and handles.
    Command(SelectToolIds::Select);
    doc->m_sheet.UnselectAll();
    doc->m_sheet.UpdateSelection();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    const SdGdiImage picture = SdGdiReadWindow(view->m_hWnd);
    const CPoint inside = At(70, 50), page = At(200, 150);
    const COLORREF ground = picture.at(page.x, page.y);
    ASSERT_EQ(RGB(255, 255, 255), ground);
    // The level of 0.5, trunc(0.5 x 255) = 127, within one.
    const COLORREF grey = picture.at(inside.x, inside.y);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(127, int((grey >> shift) & 0xFF), 1) << shift;
}

TEST_F(TransparencyViewTest, TheSliderSetsTheHighlightedLevelAndDropsOnTheFill) {
    CPathObj* box = AddBox(10, 10, 110, 60);
    SelectOnly({box});
    Command(FillIds::KindFirst);
    auto* fill = dynamic_cast<CFountainFill*>(box->m_pTransparencyFill);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(nullptr, box->m_pFill);
    EXPECT_EQ(RGB(0, 0, 0), fill->GetStopColor(0));
    EXPECT_EQ(RGB(255, 255, 255), fill->GetStopColor(1));

    // No handle highlighted: the slider's value beeps.
    SdResetBeeps();
    Type("40");
    EXPECT_EQ(1, SdBeepCount());
    // A click on the lower stop highlights it: its level shows and the slider takes it.
    ClickAt(At(60, 10));
    EXPECT_EQ(1, Tool()->highlighted);
    // Level 255 on a slider of 200.
    EXPECT_EQ(200, Tool()->slider.GetPos());
    EXPECT_NE(std::string::npos, Status().find("127.5")) << Status();
    Type("40");
    fill = dynamic_cast<CFountainFill*>(box->m_pTransparencyFill);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(RGB(80, 80, 80), fill->GetStopColor(1));
    EXPECT_EQ("Setting Fill", LastStep());

    // The slider dragged onto the middle of the axis: a stop of its level there.
    Tool()->slider.SetPos(30);
    const CPoint middle = At(60, 35);
    EXPECT_TRUE(view->mode->OnCtrlDragEnter(&Tool()->slider, MK_LBUTTON, middle.x, middle.y));
    EXPECT_TRUE(view->mode->OnCtrlDragOver(&Tool()->slider, MK_LBUTTON, middle.x, middle.y));
    EXPECT_NE(std::string::npos, Status().find("15.0")) << Status();
    EXPECT_TRUE(view->mode->OnCtrlDrop(&Tool()->slider, MK_LBUTTON, middle.x, middle.y));
    fill = dynamic_cast<CFountainFill*>(box->m_pTransparencyFill);
    ASSERT_EQ(3, int(fill->m_nodes.Filled()));
    EXPECT_EQ(RGB(30, 30, 30), fill->GetStopColor(1));
    // The same with the mouse: the thumb pressed and dragged out of the slider onto the
    // fill's lower part; the slider keeps its value and the stop takes it.
    Tool()->slider.SetPos(100);
    CRect track;
    Tool()->slider.GetClientRect(&track);
    const int thumb = (track.Width() - 1) / 2;
    sdtest::MouseEvent(Tool()->slider.m_hWnd, WM_LBUTTONDOWN, thumb, track.Height() / 2);
    const int held = Tool()->slider.GetPos();
    EXPECT_NEAR(100, held, 1);
    POINT lower = sdtest::ScreenPoint(view->m_hWnd, At(60, 20).x, At(60, 20).y);
    ::ScreenToClient(Tool()->slider.m_hWnd, &lower);
    sdtest::MouseEvent(Tool()->slider.m_hWnd, WM_MOUSEMOVE, lower.x / 2, lower.y / 2);
    sdtest::MouseEvent(Tool()->slider.m_hWnd, WM_MOUSEMOVE, lower.x, lower.y);
    sdtest::MouseEvent(Tool()->slider.m_hWnd, WM_LBUTTONUP, lower.x, lower.y);
    EXPECT_EQ(held, Tool()->slider.GetPos());
    fill = dynamic_cast<CFountainFill*>(box->m_pTransparencyFill);
    ASSERT_EQ(4, int(fill->m_nodes.Filled()));
    EXPECT_EQ(RGB(held, held, held), fill->GetStopColor(2));
    // Other sources are not this tool's: the palette bar's colour goes to the view.
    EXPECT_FALSE(view->mode->OnCtrlDragEnter(&frame->paletteBar, MK_LBUTTON, middle.x, middle.y));
}

} // namespace
