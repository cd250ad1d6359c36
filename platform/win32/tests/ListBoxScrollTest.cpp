// The list box's own vertical scroll bar: shown only when needed, following the top index,
// and driven by the bar, the wheel and the keys.

#include <string>
#include <vector>

#include "UserTestWindow.h"
#include "testing/InputDriver.h"
#include "win32/controls.h"

namespace {

// 100 x 160 without a border: ten rows of 16; the bar, when shown, takes x 84..99.
class ListBoxScrollTest : public UserTest {
protected:
    // Each test gets a fresh visible parent window of 400 by 300 to hold the list boxes.
    void SetUp() override {
        UserTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 400, 300});
        ASSERT_NE(parent, nullptr);
    }

    // Creates a 100 by 160 list box at (10, 10) holding "item 0" through "item N-1". Each
    // temporary string lives until its SendMessageA returns.
    HWND List(int items, DWORD style = 0) {
        HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style,
                                    10, 10, 100, 160, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(list, nullptr);
        for (int i = 0; i < items; ++i)
            SendMessageA(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
        return list;
    }

    // This reads the style bit, so the control is expected to clear WS_VSCROLL whenever it hides
    // the bar.
    static bool BarShown(HWND list) { return GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL; }
    // The width is 100 without the bar and 84 with it.
    static int ClientWidth(HWND list) {
        RECT r{};
        GetClientRect(list, &r);
        return int(r.right);
    }
    static SCROLLINFO Bar(HWND list) {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(list, SB_VERT, &info);
        return info;
    }
    static int Top(HWND list) { return int(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); }

    HWND parent = nullptr;
};

TEST_F(ListBoxScrollTest, BarShowsOnlyWhenItemsOverflowTheRows) {
    struct Case {
        int items;
        DWORD style;
        bool shown;
        int width;
        int max;
        UINT page; // ten rows, held to the range
    };
    // Ten items exactly fill ten rows, so no bar appears, and the eleventh item brings it in. The
    // maximum is items - 1 and the page is min(10, items). LBS_DISABLENOSCROLL shows the bar even
    // for 2 items.
    const Case cases[] = {
        {0, 0, false, 100, 0, 0},   {2, 0, false, 100, 1, 2},
        {10, 0, false, 100, 9, 10}, {11, 0, true, 84, 10, 10},
        {50, 0, true, 84, 49, 10},  {2, LBS_DISABLENOSCROLL, true, 84, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, style " + std::to_string(c.style));
        HWND list = List(c.items, c.style);
        EXPECT_EQ(BarShown(list), c.shown);
        EXPECT_EQ(ClientWidth(list), c.width);
        if (c.shown) {
            const SCROLLINFO bar = Bar(list);
            EXPECT_EQ(bar.nMin, 0);
            EXPECT_EQ(bar.nMax, c.max);
            EXPECT_EQ(bar.nPage, c.page);
            EXPECT_EQ(bar.nPos, 0);
        }
        DestroyWindow(list);
    }
}

TEST_F(ListBoxScrollTest, ScrollMessagesWheelAndTopIndexMoveTheTopWithinItsRange) {
    HWND list = List(50); // the top runs 0..40
    struct Step {
        UINT msg;
        WPARAM wParam;
        int top;
    };
    // The wheel delta goes into the high word, and the cast through SHORT keeps negative values in
    // two's complement.
    const auto wheel = [](int delta) { return MAKEWPARAM(0, WORD(SHORT(delta))); };
    // PAGEDOWN moves from 1 to 11 and PAGEUP from 40 to 30, while moves past 40 or 0 are clamped.
    // One notch of -120 scrolls three lines. The first -60 moves nothing, but a second one
    // completes the notch, taking the top to 6. A delta of +240 is two notches, or six lines, back
    // to 0. LB_SETTOPINDEX 45 is clamped to 40.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 1},   {WM_VSCROLL, SB_PAGEDOWN, 11},
        {WM_VSCROLL, SB_LINEUP, 10},    {WM_VSCROLL, SB_BOTTOM, 40},
        {WM_VSCROLL, SB_LINEDOWN, 40},  {WM_VSCROLL, SB_PAGEDOWN, 40},
        {WM_VSCROLL, SB_PAGEUP, 30},    {WM_VSCROLL, SB_TOP, 0},
        {WM_VSCROLL, SB_LINEUP, 0},     {WM_MOUSEWHEEL, wheel(-120), 3},
        {WM_MOUSEWHEEL, wheel(-60), 3}, {WM_MOUSEWHEEL, wheel(-60), 6},
        {WM_MOUSEWHEEL, wheel(240), 0}, {LB_SETTOPINDEX, 45, 40},
        {LB_SETTOPINDEX, 7, 7},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        SendMessageA(list, s.msg, s.wParam, 0);
        EXPECT_EQ(Top(list), s.top);
        EXPECT_EQ(Bar(list).nPos, s.top);
    }
    // The wheel scrolls the list itself; its parent is not asked.
    EXPECT_TRUE(EventsOf(parent, WM_MOUSEWHEEL).empty());
}

TEST_F(ListBoxScrollTest, DraggingTheThumbScrollsTheList) {
    HWND list = List(50);
    // Arrows of 16 at 0..15 and 144..159; the thumb starts at the track's top, 16.
    sdtest::MouseEvent(list, WM_LBUTTONDOWN, 92, 20);
    EXPECT_EQ(GetCapture(), list);
    sdtest::MouseEvent(list, WM_MOUSEMOVE, 92, 80);
    const int middle = Top(list);
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, 40);
    // During the drag, nTrackPos follows the top.
    EXPECT_EQ(Bar(list).nTrackPos, middle);
    // Dragging far below the bar clamps the top at 40.
    sdtest::MouseEvent(list, WM_MOUSEMOVE, 92, 500);
    EXPECT_EQ(Top(list), 40);
    sdtest::MouseEvent(list, WM_LBUTTONUP, 92, 500);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Top(list), 40);
    EXPECT_EQ(Bar(list).nPos, 40);
    // The press beside the thumb pages up; the arrow moves a line.
    sdtest::Click(list, 92, 30);
    EXPECT_EQ(Top(list), 30);
    // The point y = 5 is on the up arrow, so the top goes from 30 to 29.
    sdtest::Click(list, 92, 5);
    EXPECT_EQ(Top(list), 29);
    // Clicks on the bar pick no item.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxScrollTest, SelectionByKeysAndMessagesKeepsTheCaretVisible) {
    HWND list = List(50);
    SetFocus(list);
    struct Step {
        UINT msg;
        WPARAM wParam;
        int caret;
        int top;
    };
    // The first DOWN selects item 0. END puts item 49 on the last row, with the top at 40. Each
    // NEXT moves the caret to the last visible row, or one page further on: 0 to 9, then 9 to 18
    // with the top at 9. PRIOR moves to the top row, 10. UP to 9 scrolls the top to 9. With
    // LB_SETCURSEL, item 30 ends on the bottom row (top 21), and item 2 on the top row. Typing 'i'
    // moves to the next item after the caret, 46, since every item starts with that letter.
    const Step steps[] = {
        {WM_KEYDOWN, VK_DOWN, 0, 0},    {WM_KEYDOWN, VK_END, 49, 40},
        {WM_KEYDOWN, VK_HOME, 0, 0},    {WM_KEYDOWN, VK_NEXT, 9, 0},
        {WM_KEYDOWN, VK_NEXT, 18, 9},   {WM_KEYDOWN, VK_DOWN, 19, 10},
        {WM_KEYDOWN, VK_PRIOR, 10, 10}, {WM_KEYDOWN, VK_UP, 9, 9},
        {LB_SETCURSEL, 30, 30, 21},     {LB_SETCURSEL, 2, 2, 2},
        {LB_SETCARETINDEX, 45, 45, 36}, {WM_CHAR, 'i', 46, 37},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        SendMessageA(list, s.msg, s.wParam, 0);
        EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), s.caret);
        EXPECT_EQ(Top(list), s.top);
        EXPECT_EQ(Bar(list).nPos, s.top);
    }
}

TEST_F(ListBoxScrollTest, FewerItemsOrMoreRowsHideTheBarAndPullTheTopBack) {
    HWND list = List(50);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    // Down to 15 items: the top comes back to 5, the last full page.
    for (int i = 0; i < 35; ++i)
        SendMessageA(list, LB_DELETESTRING, 0, 0);
    // With 15 items, the last full page starts at 15 - 10 = 5.
    EXPECT_EQ(Top(list), 5);
    EXPECT_EQ(Bar(list).nMax, 14);
    EXPECT_EQ(Bar(list).nPos, 5);
    // Taller: twenty rows hold every item.
    SetWindowPos(list, nullptr, 0, 0, 100, 320, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(BarShown(list));
    EXPECT_EQ(ClientWidth(list), 100);
    EXPECT_EQ(Top(list), 0);
    // Smaller rows in the first size, then none at all.
    SetWindowPos(list, nullptr, 0, 0, 100, 160, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(BarShown(list));
    // Rows of 8 give 160 / 8 = 20 rows, which hold all 15 items, so the bar hides.
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(8, 0));
    EXPECT_FALSE(BarShown(list));
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(16, 0));
    EXPECT_TRUE(BarShown(list));
    // With no items left, the bar hides and the full width of 100 comes back.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(BarShown(list));
    EXPECT_EQ(ClientWidth(list), 100);
}

} // namespace
