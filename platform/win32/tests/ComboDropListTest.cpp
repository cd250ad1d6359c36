// A combo box's open list: longer than its eight rows it scrolls with its bar, the wheel and
// the keys, opens with the selection in sight, and is as wide as its longest item. It closes
// on Escape wherever the box's focus is, on a press elsewhere and when its window moves.

#include <functional>
#include <string>

#include "UserTestWindow.h"
#include "testing/InputDriver.h"
#include "win32/WindowLook.h"
#include "win32/controls.h"

namespace {

constexpr const char* kLong = "Illustrator and PostScript (*.ai;*.eps;*.ps)";

class ComboDropListTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 600, 400});
        ASSERT_NE(parent, nullptr);
    }

    // A drop list 100 wide holding "item 0" … and, last when asked, the long entry.
    HWND Combo(int items, bool withLong = false, DWORD kind = CBS_DROPDOWNLIST) {
        HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | kind, 10, 10, 100,
                                     200, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(combo, nullptr);
        for (int i = 0; i < items; ++i)
            SendMessageA(combo, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
        if (withLong) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLong));
        return combo;
    }
    // The open list: the window just below the box.
    static HWND Open(HWND combo) {
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        RECT r{};
        GetWindowRect(combo, &r);
        return WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    }
    static int Top(HWND list) { return int(SendMessageA(list, LB_GETTOPINDEX, 0, 0)); }
    static SCROLLINFO Bar(HWND list) {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(list, SB_VERT, &info);
        return info;
    }
    static bool BarShown(HWND list) { return GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL; }
    static int Width(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return int(r.right - r.left);
    }
    // The text's width as the installed painters measure it in the box's font.
    static int TextWidth(HWND combo, const char* text) {
        const SdLookPainters* look = SdLookPaintersInstalled();
        return look && look->textSize ? int(look->textSize(combo, text).cx) : 0;
    }

    HWND parent = nullptr;
};

TEST_F(ComboDropListTest, AShortListHasNoBarAndTheBoxsWidth) {
    HWND combo = Combo(3);
    HWND list = Open(combo);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    EXPECT_FALSE(BarShown(list));
    EXPECT_EQ(Width(list), Width(combo));
    EXPECT_EQ(Top(list), 0);
}

TEST_F(ComboDropListTest, ALongListOpensAtTheSelectionWithABarAndIsAsWideAsItsLongestItem) {
    HWND combo = Combo(30, true); // 31 items: the top runs 0..23
    SendMessageA(combo, CB_SETCURSEL, 20, 0);
    HWND list = Open(combo);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(BarShown(list));
    // The least scroll that shows item 20 in the eight rows.
    EXPECT_EQ(Top(list), 13);
    const SCROLLINFO bar = Bar(list);
    EXPECT_EQ(bar.nMax, 30);
    EXPECT_EQ(bar.nPage, 8u);
    EXPECT_EQ(bar.nPos, 13);
    // The long entry fits beside the bar.
    ASSERT_GT(TextWidth(combo, kLong), 100);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_GE(int(client.right), TextWidth(combo, kLong) + 2);
    EXPECT_GT(Width(list), Width(combo));
}

TEST_F(ComboDropListTest, TheWheelTheBarAndTheKeysScrollTheOpenList) {
    HWND combo = Combo(31);
    SetFocus(combo);
    HWND list = Open(combo);
    ASSERT_NE(list, nullptr);
    const auto wheel = [](int delta) { return MAKEWPARAM(0, WORD(SHORT(delta))); };
    struct Step {
        HWND to; // nullptr: the combo box, which has the focus
        UINT msg;
        WPARAM wParam;
        int top;
        int current;
    };
    const Step steps[] = {
        // The wheel comes to the focus window, the box: three rows a notch.
        {nullptr, WM_MOUSEWHEEL, wheel(-120), 3, -1},
        {nullptr, WM_MOUSEWHEEL, wheel(-60), 3, -1},
        {nullptr, WM_MOUSEWHEEL, wheel(-60), 6, -1},
        {list, WM_MOUSEWHEEL, wheel(-240), 12, -1},
        {nullptr, WM_MOUSEWHEEL, wheel(1200), 0, -1},
        // The bar's messages.
        {list, WM_VSCROLL, SB_LINEDOWN, 1, -1},
        {list, WM_VSCROLL, SB_PAGEDOWN, 9, -1},
        {list, WM_VSCROLL, SB_BOTTOM, 23, -1},
        {list, WM_VSCROLL, SB_LINEDOWN, 23, -1},
        {list, WM_VSCROLL, SB_TOP, 0, -1},
        // The keys move the selection and keep it in sight.
        {nullptr, WM_KEYDOWN, VK_END, 23, 30},
        {nullptr, WM_KEYDOWN, VK_HOME, 0, 0},
        {nullptr, WM_KEYDOWN, VK_NEXT, 0, 7},
        {nullptr, WM_KEYDOWN, VK_NEXT, 7, 14},
        {nullptr, WM_KEYDOWN, VK_DOWN, 8, 15},
        {nullptr, WM_KEYDOWN, VK_PRIOR, 8, 8},
        {nullptr, WM_KEYDOWN, VK_UP, 7, 7},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        SendMessageA(s.to ? s.to : combo, s.msg, s.wParam, 0);
        EXPECT_EQ(Top(list), s.top);
        EXPECT_EQ(Bar(list).nPos, s.top);
        if (s.current >= 0) {
            EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), s.current);
        }
    }
    EXPECT_NE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
}

TEST_F(ComboDropListTest, AClickPicksTheRowShownAndTheBarPicksNothing) {
    HWND combo = Combo(31);
    HWND list = Open(combo);
    ASSERT_NE(list, nullptr);
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_EQ(Top(list), 23);
    // A press on the bar's track below the thumb pages down no further and picks nothing.
    RECT client{};
    GetClientRect(list, &client);
    sdtest::Click(list, int(client.right) + 4, int(client.bottom) - 20);
    EXPECT_NE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageA(list, WM_VSCROLL, SB_PAGEUP, 0);
    ASSERT_EQ(Top(list), 15);
    // The third row shown is item 17.
    const int height = int(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    sdtest::Click(list, 5, 2 * height + 3);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 17);
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    // Opened again, the list shows the pick.
    list = Open(combo);
    ASSERT_NE(list, nullptr);
    const int top = Top(list);
    EXPECT_LE(top, 17);
    EXPECT_GT(top + 8, 17);
}

TEST_F(ComboDropListTest, EscapeClosesTheOpenListWhereverTheBoxsFocusIsAndOnlyThenCancels) {
    for (const DWORD kind : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN)}) {
        SCOPED_TRACE(kind == CBS_DROPDOWN ? "drop-down (focus in its field)" : "drop list");
        HWND combo = Combo(5, false, kind);
        SetFocus(combo);
        ASSERT_TRUE(GetFocus() == combo || IsChild(combo, GetFocus()));
        ASSERT_NE(Open(combo), nullptr);
        events.clear();
        // The window the box sits in takes the keys as a dialog does.
        MSG escape{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(parent, &escape));
        EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
        const auto cancelled = [&] {
            for (const UserEvent& e : EventsOf(parent, WM_COMMAND))
                if (LOWORD(e.wParam) == IDCANCEL) return true;
            return false;
        };
        EXPECT_FALSE(cancelled()) << "the Escape that closes the list cancels nothing";
        // With the list shut, Escape is the window's again.
        MSG again{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(parent, &again));
        EXPECT_TRUE(cancelled());
        // F4 in the field opens the list as it does on the box.
        SendMessageA(GetFocus(), WM_KEYDOWN, VK_F4, 1);
        EXPECT_NE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        DestroyWindow(combo);
    }
}

TEST_F(ComboDropListTest, APressElsewhereOrAMoveOfItsWindowClosesTheListAndNothingElseDoes) {
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {700, 0, 900, 200});
    ASSERT_NE(other, nullptr);
    HWND combo = Combo(12, false, CBS_DROPDOWN);
    const auto dropped = [&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    struct Case {
        const char* what;
        std::function<void(HWND list)> act;
        bool staysOpen;
    };
    const Case cases[] = {
        {"a press on the window's body", [&](HWND) { sdtest::Click(parent, 300, 300); }, false},
        {"a press on another window", [&](HWND) { sdtest::Click(other, 50, 50); }, false},
        {"the window moved",
         [&](HWND) { SetWindowPos(parent, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         false},
        {"the window sized, not moved",
         [&](HWND) { SetWindowPos(parent, nullptr, 0, 0, 620, 420, SWP_NOMOVE | SWP_NOZORDER); },
         true},
        {"another window moved",
         [&](HWND) { SetWindowPos(other, nullptr, 720, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         true},
        {"the list's bar scrolled",
         [&](HWND list) { SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0); }, true},
        {"a press in the box's field", [&](HWND) { sdtest::Click(combo, 10, 5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFocus(combo);
        HWND list = Open(combo);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(dropped());
        c.act(list);
        sdtest::PumpInput();
        EXPECT_EQ(dropped(), c.staysOpen);
        if (c.staysOpen) SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing picked";
    }
}

} // namespace
