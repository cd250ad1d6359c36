// Menus from resources, item texts by command, and update handlers on menu items; clicks
// after the menu bar was worked.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/mfc-test-ids.h"
#include "mfc/afx.h"
#include "testing/InputDriver.h"
#include "testing/PlatformTest.h"
#include "win32/InputRouter.h"
#include "win32/WindowLook.h"
#include "win32/menu.h"
#include "win32/module.h"

namespace {

class MenuTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        m_module = ::LoadLibraryA(MFC_TEST_RES);
        ASSERT_NE(m_module, nullptr);
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override {
        AfxSetResourceHandle(m_previous);
        if (m_module != nullptr) ::FreeLibrary(m_module);
        PlatformTest::TearDown();
    }
    HMODULE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

class UpdatingTarget : public CCmdTarget {
protected:
    void OnUpdateProperties(CCmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetText("&Properties of 2 objects...");
    }
    void OnUpdateCopy(CCmdUI* ui) { ui->SetCheck(1); }
    void OnCopy() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdatingTarget, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_PROPERTIES, OnUpdateProperties)
ON_UPDATE_COMMAND_UI(ID_COPY, OnUpdateCopy)
ON_COMMAND(ID_COPY, OnCopy)
END_MESSAGE_MAP()

} // namespace

// Loads a menu from the resource module set by the fixture, builds a second popup from item texts
// looked up by command, then checks text lookups, popup tracking and handing the menu handle out
// with Detach.
TEST_F(MenuTest, LoadAppendAndTextsByCommand) {
    CMenu source;
    // The fixture made the test library the resource handle, so IDR_CONTEXT is looked up there.
    ASSERT_TRUE(source.LoadMenu(IDR_CONTEXT));
    CMenu* popup = source.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // The popup holds three items, and the item at index 2 carries ID_COPY.
    EXPECT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(2), UINT(ID_COPY));

    // A context menu assembled from items found by command in the loaded one.
    CMenu context;
    ASSERT_TRUE(context.CreatePopupMenu());
    // The source is searched by command, nested popups included. The Paste lookup yields an empty
    // text, so the Paste item appended here has no text, which the later Paste check relies on.
    for (UINT id : {UINT(ID_COPY), UINT(ID_PROPERTIES), UINT(ID_PASTE)}) {
        // A fresh string for each id, so each appended item gets only its own lookup's text.
        CString text;
        source.GetMenuString(id, text, MF_BYCOMMAND);
        EXPECT_TRUE(context.AppendMenu(MF_STRING, id, text));
    }
    CString text;
    // The return is the length without the terminator. "&Properties..." has 14 characters, the
    // ampersand included.
    EXPECT_EQ(context.GetMenuString(ID_PROPERTIES, text, MF_BYCOMMAND), 14);
    EXPECT_EQ(text, CString("&Properties..."));
    EXPECT_EQ(context.GetMenuString(ID_PASTE, text, MF_BYCOMMAND), 0);
    EXPECT_TRUE(text.IsEmpty());
    // An id that no item carries also gives 0.
    EXPECT_EQ(context.GetMenuString(99, text, MF_BYCOMMAND), 0);

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    // With TPM_RETURNCMD the return is the chosen command id, so 0 means no item was picked.
    EXPECT_EQ(context.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 5, 5, &wnd), 0)
        << "headless, nothing is chosen";

    // An id with no menu resource fails to load; the temporary CMenu is destroyed at the end of
    // the statement.
    EXPECT_FALSE(CMenu().LoadMenu(4711));
    // Detach hands the HMENU out and clears m_hMenu, so the destructor of context leaves the menu
    // alone and the test must destroy it itself.
    HMENU handle = context.Detach();
    EXPECT_EQ(context.m_hMenu, nullptr);
    EXPECT_TRUE(::IsMenu(handle));
    EXPECT_TRUE(::DestroyMenu(handle));
}

// Walks the popup's items by hand, one CCmdUI per item, the way update handlers are asked before a
// popup shows.
TEST_F(MenuTest, UpdateHandlersSetMenuItems) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT));
    CMenu* popup = menu.GetSubMenu(0);
    // Paste is added so that one item has no update or command entry in the target's map.
    popup->AppendMenu(MF_STRING, ID_PASTE, "&Paste");
    UpdatingTarget target;
    CCmdUI state;
    // CCmdUI writes to the item at m_nIndex in m_pMenu; m_nIndexMax bounds the walk.
    state.m_pMenu = popup;
    state.m_nIndexMax = UINT(popup->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(int(state.m_nIndex));
        // Separators report id 0 and must not be sent through DoUpdate.
        if (state.m_nID == 0) continue; // separator
        // With TRUE, an item whose id has no handler in the target is disabled, as the Paste check
        // shows; Copy keeps enabled through its ON_COMMAND entry.
        state.DoUpdate(&target, TRUE);
    }
    EXPECT_EQ(popup->GetMenuState(ID_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    CString text;
    popup->GetMenuString(ID_PROPERTIES, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString("&Properties of 2 objects..."));
    // Masking both bits proves Copy is checked and not grayed: its update handler set only the
    // check.
    EXPECT_EQ(popup->GetMenuState(ID_COPY, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED);
    // No handler at all: grayed.
    EXPECT_EQ(popup->GetMenuState(ID_PASTE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

// SetRadio on a menu item must give the bullet kind of check, and a later SetText must not drop
// it.
TEST_F(MenuTest, SetRadioChecksMenuItemsWithABullet) {
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, ID_COPY, "&Small");
    CCmdUI ui;
    ui.m_pMenu = &popup;
    ui.m_nIndex = 0;
    ui.m_nIndexMax = 1;
    ui.m_nID = ID_COPY;
    // The bullet shows as MF_CHECKED together with MFT_RADIOCHECK, so both bits are required.
    const UINT marks = MF_CHECKED | MFT_RADIOCHECK;
    ui.SetRadio(TRUE);
    EXPECT_EQ(popup.GetMenuState(0, MF_BYPOSITION) & marks, marks);
    ui.SetText("&Tiny"); // the kind stays with a new text
    EXPECT_EQ(popup.GetMenuState(0, MF_BYPOSITION) & marks, marks);
    ui.SetRadio(FALSE);
    // Only the check bit is asserted after unchecking; the radio kind bit is not tested here.
    EXPECT_EQ(popup.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, 0u);
}

namespace {

// What the child window under the menus heard of the mouse buttons.
std::vector<UINT>& childClicks() {
    // A function-local static, so the window procedure and the test share one log; SetUp clears it
    // for each test.
    static std::vector<UINT> clicks;
    return clicks;
}

LRESULT CALLBACK clickChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The range takes in the down, up and double-click messages of the left, right and middle
    // buttons. The frame uses this class too, so its client clicks also land in the log.
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) childClicks().push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A frame with a menu bar (File, Edit) over a child window that takes clicks.
class MenuBarInputTest : public PlatformTest {
public:
    // Builds a File and Edit bar on a frame of the logging class, with a child window that holds
    // the focus; File is bar item 0 and Edit is item 1.
    void SetUp() override {
        PlatformTest::SetUp();
        childClicks().clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = clickChildProc;
        wc.lpszClassName = "MenuBarClickChild";
        RegisterClassA(&wc);
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 101, "&Open");
        HMENU edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, 201, "&Undo");
        HMENU bar = CreateMenu();
        // With MF_POPUP the id argument carries the submenu handle; the bar is attached to the
        // frame and goes away with it.
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        frame = CreateWindowExA(0, "MenuBarClickChild", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                100, 100, 400, 300, nullptr, bar, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        child = CreateWindowExA(0, "MenuBarClickChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150,
                                frame, nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        SetFocus(child);
        // The installed look supplies menuBarItemRect, which ClickBarItem needs to find a bar item
        // on screen.
        ASSERT_NE(SdLookPaintersInstalled(), nullptr);
    }
    void TearDown() override {
        // Ends any tracking a case left running before the frame it belongs to is destroyed.
        SdEndMenuTracking();
        if (frame) DestroyWindow(frame);
        UnregisterClassA("MenuBarClickChild", nullptr);
        PlatformTest::TearDown();
    }
    void ClickBarItem(int item) {
        // The item rectangle is relative to the frame window's top-left corner and is shifted by
        // the window rectangle into screen coordinates. With the window at (100,100) and an item
        // at (8,30,40,50), the click lands at (124,140).
        const RECT r = SdLookPaintersInstalled()->menuBarItemRect(frame, item);
        RECT w{};
        GetWindowRect(frame, &w);
        const POINT at{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
        SdRouteMouse(WM_LBUTTONDOWN, at);
        // Pumping after each half lets the press be handled before the release is routed.
        sdtest::PumpInput();
        SdRouteMouse(WM_LBUTTONUP, at);
        sdtest::PumpInput();
    }
    HWND frame = nullptr;
    HWND child = nullptr;
};

} // namespace

// A click that closes an open popup is the menus' alone; once Escape has closed the popup (the
// bar still highlighted), or while F10 highlights the bar, the next click ends the menus and
// reaches the window under it, at once.
TEST_F(MenuBarInputTest, OnlyAClickThatClosesAnOpenPopupIsKeptFromTheWindowUnderIt) {
    // What the child hears when a click passes the menus untouched: both halves of it.
    const std::vector<UINT> reached{WM_LBUTTONDOWN, WM_LBUTTONUP};
    // Each case puts the menus in a state through before; heard is what the child must log of the
    // one click that follows.
    const struct Case {
        const char* name;
        std::function<void(MenuBarInputTest&)> before;
        std::vector<UINT> heard;
    } cases[] = {
        {"a popup open", [](MenuBarInputTest& t) { t.ClickBarItem(1); }, {}},
        {"Escape after a click on the bar",
         [](MenuBarInputTest& t) {
             t.ClickBarItem(1);
             sdtest::PressKey(VK_ESCAPE);
         },
         reached},
        {"Escape after Down opened it",
         [](MenuBarInputTest& t) {
             // A click opens File, Escape closes its popup with the bar still lit, Down opens it
             // again from the keyboard, and the second Escape closes it once more.
             t.ClickBarItem(0);
             sdtest::PressKey(VK_ESCAPE);
             sdtest::PressKey(VK_DOWN);
             sdtest::PressKey(VK_ESCAPE);
         },
         reached},
        {"F10", [](MenuBarInputTest&) { sdtest::PressKey(VK_F10); }, reached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(child);
        c.before(*this);
        // Every case must leave a bar item highlighted (index 0 or more) before the click.
        EXPECT_GE(SdMenuBarHighlight(frame), 0);
        childClicks().clear();
        sdtest::Click(child, 50, 50);
        // -1 means no bar item is lit, so that one click ended the menus.
        EXPECT_EQ(SdMenuBarHighlight(frame), -1);
        // Empty only for the open-popup case, where the menus keep the click.
        EXPECT_EQ(childClicks(), c.heard);
        // The click after that reaches the child in every case.
        childClicks().clear();
        sdtest::Click(child, 60, 50);
        EXPECT_EQ(childClicks(), reached);
        // Keeps this case's last click from pairing with the next case's first click as a
        // double-click.
        SdResetDoubleClick();
    }
}
