// Letters typed into a list box or a drop list: in a row they search by the whole prefix, after
// a pause a letter starts anew, and the same letter again steps through its items.

#include <string>

#include "UserTestWindow.h"
#include "win32/KernelTesting.h"
#include "win32/controls.h"

namespace {

const char* const kFaces[] = {"Arial",      "Century",    "IPAexGothic", "IPAGothic",
                              "IPAPMincho", "P052 Roman", "Padauk",      "Pagul"};

struct Kind {
    const char* name;
    const char* cls;
    DWORD style;
    bool open; // a combo box's list dropped
    UINT add, current;
};

const Kind kKinds[] = {
    {"list box", "ListBox", LBS_NOTIFY, false, LB_ADDSTRING, LB_GETCURSEL},
    {"drop list", "ComboBox", CBS_DROPDOWNLIST, false, CB_ADDSTRING, CB_GETCURSEL},
    {"drop list, open", "ComboBox", CBS_DROPDOWNLIST, true, CB_ADDSTRING, CB_GETCURSEL},
};

class TypeAheadTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        SdInstallFakeClockAtNoon(100000);
        parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, {0, 0, 400, 300});
        ASSERT_NE(parent, nullptr);
    }
    HWND parent = nullptr;
};

TEST_F(TypeAheadTest, LettersInARowSearchByTheirPrefixAndAPauseStartsAnew) {
    const DWORD inRow = 2 * GetDoubleClickTime(); // the longest gap that keeps the prefix
    const DWORD pause = inRow + 1;
    struct Step {
        DWORD after; // milliseconds since the key before
        WPARAM key;  // a letter (WM_CHAR) or VK_DOWN (WM_KEYDOWN)
        const char* shown;
    };
    const Step steps[] = {
        {pause, 'I', "IPAexGothic"},
        {100, 'P', "IPAexGothic"},
        {100, 'A', "IPAexGothic"},
        {inRow, 'G', "IPAGothic"},
        {pause, 'P', "P052 Roman"},
        {100, 'a', "Padauk"},
        {100, 'g', "Pagul"},
        {pause, 'p', "P052 Roman"},
        // The same letter quickly again: no item starts "pp", so it steps on.
        {100, 'p', "Padauk"},
        {100, 'p', "Pagul"},
        {100, 'x', "Pagul"}, // nothing starts "pppx": the selection stays
        {pause, 'c', "Century"},
        // A key that moves the selection ends the prefix.
        {pause, 'i', "IPAexGothic"},
        {100, VK_DOWN, "IPAGothic"},
        {100, 'p', "P052 Roman"},
    };
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        HWND list =
            CreateWindowExA(0, kind.cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind.style, 10,
                            10, 150, 120, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        for (const char* face : kFaces)
            SendMessageA(list, kind.add, 0, reinterpret_cast<LPARAM>(face));
        SetFocus(list);
        if (kind.open) SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
        int i = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE("step " + std::to_string(i++));
            SdAdvanceFakeClock(step.after);
            if (step.key == VK_DOWN)
                SendMessageA(list, WM_KEYDOWN, VK_DOWN, 1);
            else
                SendMessageA(list, WM_CHAR, step.key, 1);
            const LRESULT at = SendMessageA(list, kind.current, 0, 0);
            ASSERT_GE(at, 0);
            EXPECT_STREQ(kFaces[at], step.shown);
        }
        if (kind.open) {
            EXPECT_NE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0), 0);
        }
        DestroyWindow(list);
    }
}

} // namespace
