/*
 * Exercises window creation, failed creation, destruction order, handle checks, window longs and
 * extra bytes, parent and owner links, window text, focus, capture, enabling and the class
 * registry. Every test runs on the UserTest fixture. Its `answer` callable lets a test intercept a
 * message, and returning std::nullopt leaves the message to the usual handling. `events` records
 * the messages that windows receive. `Make`, `MessagesOf` and `EventsOf` create windows of the
 * fixture class and read that record back. Tests clear `events` just before the step they check,
 * so creation traffic stays out of the expected sequences.
 */
#include <cstring>
#include <string>

#include "UserTestWindow.h"
#include "win32/kernel.h"

namespace {

using UserWindowTest = UserTest;

// Returns the class name of `hwnd`, or an empty string when GetClassNameA returns 0; the 64-byte
// buffer cuts longer names to 63 characters.
std::string ClassOf(HWND hwnd) {
    char name[64];
    return GetClassNameA(hwnd, name, sizeof name) ? std::string(name) : std::string();
}

TEST_F(UserWindowTest, CreationSendsCreateMessagesWithTheCreateStruct) {
    int tag = 0;
    CREATESTRUCTA seen{};
    // Copies the CREATESTRUCTA out during WM_CREATE because lParam points at it only while the
    // call lasts; std::nullopt sends every message on to the usual handling.
    answer = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTA*>(lParam);
        return std::nullopt;
    };
    // `&tag` goes in as the last argument and must come back as lpCreateParams; position 5,6 and
    // size 70x80 are all distinct, so a swapped coordinate shows up in the checks below.
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, className, "Title", WS_POPUP, 5, 6, 70, 80,
                                nullptr, nullptr, nullptr, &tag);
    ASSERT_NE(hwnd, nullptr);
    // A popup gets no WM_GETMINMAXINFO, unlike the overlapped windows in the next test, so the
    // sequence starts at WM_NCCREATE and ends with the size and move notifications.
    EXPECT_EQ(MessagesOf(hwnd),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(seen.lpCreateParams, &tag);
    EXPECT_EQ(seen.x, 5);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_EQ(seen.style, LONG(WS_POPUP));
    EXPECT_EQ(seen.dwExStyle, WS_EX_TOOLWINDOW);
    EXPECT_STREQ(seen.lpszName, "Title");
    UserEvent size = EventsOf(hwnd, WM_SIZE).at(0);
    // WM_SIZE reports the full requested 70x80 because a bare WS_POPUP has no frame to subtract.
    EXPECT_EQ(size.lParam, MAKELPARAM(70, 80));

    char text[16];
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 5); // DefWindowProc's WM_NCCREATE
    EXPECT_STREQ(text, "Title");
    EXPECT_EQ(ClassOf(hwnd), className);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(UserWindowTest, FailedCreationsReturnNullAndLeaveNoWindow) {
    // One refusal scenario: the message to answer with `with`, and the whole sequence of messages
    // expected across all windows.
    struct Case {
        const char* what;
        UINT refuse; // message answered with `with`
        LRESULT with;
        std::vector<UINT> expected;
    };
    // FALSE from WM_NCCREATE goes straight to WM_NCDESTROY, while -1 from WM_CREATE runs the
    // ordinary WM_DESTROY and WM_NCDESTROY pair; in both cases the overlapped style adds a leading
    // WM_GETMINMAXINFO.
    const Case cases[] = {
        {"WM_NCCREATE refuses",
         WM_NCCREATE,
         FALSE,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE refuses",
         WM_CREATE,
         -1,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty record, so MessagesOf compares only this case's messages.
        events.clear();
        answer = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == c.refuse) return c.with;
            return std::nullopt;
        };
        EXPECT_EQ(Make(WS_OVERLAPPED), nullptr);
        ASSERT_FALSE(events.empty());
        // The handle comes from the first recorded event because creation returned null; IsWindow
        // on it then shows that the half-built window was torn down.
        HWND made = events.front().hwnd;
        EXPECT_EQ(MessagesOf(nullptr), c.expected);
        EXPECT_FALSE(IsWindow(made));
    }
    answer = nullptr;

    // Reset first, so the error code checked next can only come from this call.
    SetLastError(0);
    EXPECT_EQ(CreateWindowA("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // An atom under which no class was registered fails just like an unknown name.
    EXPECT_EQ(
        CreateWindowA(MAKEINTATOMA(0xBEEF), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // A child style with no parent is refused with its own error code.
    EXPECT_EQ(Make(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    // A parent handle that names no window is refused before any window exists.
    EXPECT_EQ(Make(WS_CHILD, reinterpret_cast<HWND>(0x1234)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Nothing is left behind: the class can go.
    EXPECT_TRUE(UnregisterClassA(className, nullptr));
}

TEST_F(UserWindowTest, DestroyTakesOwnedWindowsFirstThenTheTreeInOrder) {
    HWND top = Make(WS_OVERLAPPEDWINDOW);
    HWND a = Make(WS_CHILD, top, 1);
    HWND a1 = Make(WS_CHILD, a, 2);
    HWND b = Make(WS_CHILD, top, 3);
    // The popup is created with a1 as its parent, yet its owner resolves to the top-level ancestor
    // `top`, so it is destroyed as part of top's teardown.
    HWND owned = Make(WS_POPUP, a1); // owned by the top-level ancestor
    ASSERT_TRUE(top && a && a1 && b && owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    // Cleared so that `order` holds only the destruction messages.
    events.clear();

    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    // Keeps only the destruction pair, so focus, sizing and other traffic cannot disturb the order
    // check.
    for (const UserEvent& e : events)
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) order.emplace_back(e.hwnd, e.msg);
    // Children are kept in z-order, the last created on top.
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {b, WM_DESTROY},
        {b, WM_NCDESTROY},   {a, WM_DESTROY},       {a1, WM_DESTROY},  {a1, WM_NCDESTROY},
        {a, WM_NCDESTROY},   {top, WM_NCDESTROY}};
    // Owned windows go completely first. Then top gets WM_DESTROY, and each child subtree follows,
    // newest first. WM_DESTROY walks down to the children and WM_NCDESTROY comes back up after
    // them, with top's WM_NCDESTROY last.
    EXPECT_EQ(order, expected);
    for (HWND hwnd : {top, a, a1, b, owned})
        EXPECT_FALSE(IsWindow(hwnd));
    // A handle that was destroyed is no longer a window, so a second DestroyWindow fails.
    EXPECT_FALSE(DestroyWindow(top));
    // Succeeds only because no window of the class survives; compare ERROR_CLASS_HAS_WINDOWS in
    // ClassRegistry.
    EXPECT_TRUE(UnregisterClassA(className, nullptr));
}

TEST_F(UserWindowTest, DestroyFromWithinDestructionIsSafe) {
    HWND parent = Make(WS_OVERLAPPED);
    HWND child = Make(WS_CHILD, parent);
    BOOL again = TRUE;
    // Runs inside the parent's WM_DESTROY. Destroying the parent again must fail without starting
    // a second teardown. Destroying the child early must not lead the parent's own teardown to
    // destroy it a second time.
    answer = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_DESTROY && hwnd == parent) {
            again = DestroyWindow(parent); // already going
            DestroyWindow(child);          // destroyed early by its parent
        }
        return std::nullopt;
    };
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(again);
    // Exactly one of each destruction message per window shows that the nested calls caused no
    // repeated or skipped notification.
    EXPECT_EQ(EventsOf(child, WM_DESTROY).size(), 1u);
    EXPECT_EQ(EventsOf(child, WM_NCDESTROY).size(), 1u);
    EXPECT_EQ(EventsOf(parent, WM_NCDESTROY).size(), 1u);
}

TEST_F(UserWindowTest, BogusHandlesAreRefusedEverywhere) {
    HWND gone = Make(WS_OVERLAPPED);
    DestroyWindow(gone);
    int local = 0;
    // Null, small, negative, large and stack-address values, plus a handle that was valid once;
    // none of them names a live window.
    const HWND bogus[] = {nullptr,
                          reinterpret_cast<HWND>(1),
                          reinterpret_cast<HWND>(-1),
                          reinterpret_cast<HWND>(0xDEADBEEF),
                          reinterpret_cast<HWND>(&local),
                          reinterpret_cast<HWND>(UINTPTR_MAX - 7),
                          gone};
    for (HWND hwnd : bogus) {
        SCOPED_TRACE(reinterpret_cast<UINT_PTR>(hwnd));
        RECT r{};
        char text[8] = "x";
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 2), 0);
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_FALSE(GetWindowRect(hwnd, &r));
        EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
        EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 0);
        EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 0);
        EXPECT_EQ(GetParent(hwnd), nullptr);
        // Null is skipped here because InvalidateRect with null targets all windows and
        // PostMessage with null posts to the thread's queue, so neither call would fail.
        if (hwnd) {
            EXPECT_FALSE(InvalidateRect(hwnd, nullptr, TRUE));
            EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
        }
    }
    EXPECT_EQ(SdPostedMessageCount(), 0);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

TEST_F(UserWindowTest, CloseDestroysThroughDefWindowProc) {
    HWND hwnd = Make(WS_OVERLAPPED);
    // With no `answer` set, the default handling of WM_CLOSE destroys the window; SC_CLOSE below
    // ends the same way through WM_CLOSE.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));

    hwnd = Make(WS_OVERLAPPED);
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Replacement window procedure. It answers WM_USER with 42 itself and passes every other message
// to the procedure stored in GWLP_USERDATA, so that slot must be filled before any other message
// arrives.
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) return 42;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

TEST_F(UserWindowTest, WindowLongsAndExtraBytes) {
    HWND parent = Make(WS_OVERLAPPED);
    HWND hwnd = Make(WS_CHILD | WS_TABSTOP, parent, 77);
    // The id passed to Make becomes the child's GWLP_ID, and GWLP_HWNDPARENT of a child reads back
    // its parent.
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_ID), 77);
    EXPECT_EQ(DWORD(GetWindowLongA(hwnd, GWL_STYLE)), DWORD(WS_CHILD | WS_TABSTOP));
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));

    // Subclassing: the new procedure handles WM_USER and chains the rest.
    auto original = SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass));
    // Stores the replaced procedure where Subclass looks for it; until this line runs, Subclass
    // has no procedure to pass messages on to.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, original);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 42);
    events.clear();
    // Passed on to the original procedure, so the fixture still records WM_USER+1 exactly once.
    SendMessageA(hwnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_USER + 1});

    // Extra bytes: in range they hold what was written; past the end nothing is touched.
    const LONG_PTR big = LONG_PTR(0x1122334455667788LL);
    // Writes 8 bytes at offset 8; the return value is the previous contents, 0 for fresh extra
    // bytes.
    EXPECT_EQ(SetWindowLongPtrA(hwnd, 8, big), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS); // a previous 0 is not a failure
    EXPECT_EQ(GetWindowLongPtrA(hwnd, 8), big);
    // Reading 4 bytes at offset 12 gives the upper half of the 64-bit value, 0x11223344, in the
    // little-endian layout.
    EXPECT_EQ(GetWindowLongA(hwnd, 12), LONG(0x11223344));
    // These results imply 16 extra bytes. Offset 8 fits an 8-byte value (8+8=16), but offset 9
    // would end at 17 and offset 16 at 24. Negative and far offsets fail as well, with
    // ERROR_INVALID_INDEX.
    for (int index : {9, 16, 1000, -3, INT32_MIN}) {
        SCOPED_TRACE(index);
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrA(hwnd, index), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
        EXPECT_EQ(SetWindowLongPtrA(hwnd, index, 5), 0);
    }
    // Returns the previous 4 bytes at offset 12, which is the upper half written above, and stores
    // 7 in their place.
    EXPECT_EQ(SetWindowLongA(hwnd, 12, 7), LONG(0x11223344));
    EXPECT_EQ(GetWindowLongA(hwnd, 12), 7);
}

TEST_F(UserWindowTest, ParentsOwnersAndDialogItems) {
    HWND frame = Make(WS_OVERLAPPEDWINDOW);
    HWND popup = Make(WS_POPUP, frame);
    HWND overlappedOwned = Make(WS_OVERLAPPED, frame);
    HWND first = Make(WS_CHILD, frame, 100);
    HWND second = Make(WS_CHILD, frame, 200);
    HWND inner = Make(WS_CHILD, second, 300);

    EXPECT_EQ(GetParent(first), frame);
    EXPECT_EQ(GetParent(popup), frame); // the owner of a popup
    // An overlapped window created with a parent argument is only owned by it: GetParent reports
    // nothing, and GW_OWNER shows the link.
    EXPECT_EQ(GetParent(overlappedOwned), nullptr);
    EXPECT_EQ(GetWindow(overlappedOwned, GW_OWNER), frame);
    EXPECT_EQ(GetParent(frame), nullptr);
    // GA_PARENT of a top-level window is the desktop, even though GetParent returns null for it.
    EXPECT_EQ(GetAncestor(frame, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetAncestor(inner, GA_ROOT), frame);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), frame);
    EXPECT_TRUE(IsChild(frame, inner));
    EXPECT_FALSE(IsChild(frame, popup));

    EXPECT_EQ(GetDlgItem(frame, 200), second);
    EXPECT_EQ(GetDlgItem(frame, 300), nullptr); // direct children only
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    EXPECT_EQ(GetDlgCtrlID(inner), 300);
    // Children are listed newest first: second, then first, then the end of the list.
    EXPECT_EQ(GetWindow(frame, GW_CHILD), second); // newest on top
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), nullptr);

    // Moving a child under another window; cycles are refused.
    EXPECT_EQ(SetParent(inner, first), second);
    EXPECT_EQ(GetParent(inner), first);
    EXPECT_EQ(GetWindow(second, GW_CHILD), nullptr);
    // inner is a descendant of frame, so making it frame's parent would close a cycle.
    EXPECT_EQ(SetParent(frame, inner), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // So are owner cycles.
    EXPECT_EQ(SetWindowLongPtrA(frame, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(popup)), 0);
    EXPECT_EQ(GetWindow(frame, GW_OWNER), nullptr);
}

TEST_F(UserWindowTest, TextGoesThroughMessagesAndTruncates) {
    // Made with a null title, so the window starts with empty text.
    HWND hwnd = Make(WS_OVERLAPPED, nullptr, 0, {0, 0, 10, 10}, nullptr);
    char text[8] = "junk";
    // The leftover "junk" in the buffer is overwritten with an empty string.
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    events.clear();
    EXPECT_TRUE(SetWindowTextA(hwnd, "Signs and letters"));
    EXPECT_EQ(MessagesOf(hwnd), std::vector<UINT>{WM_SETTEXT});
    EXPECT_EQ(GetWindowTextLengthA(hwnd), 17);
    // At most size minus one characters are copied: an 8-byte buffer gets "Signs a", the first 7
    // of the 17 characters, plus the terminator.
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 7);
    EXPECT_STREQ(text, "Signs a");
    // A one-byte buffer holds only the terminator; size 0 and a null buffer copy nothing and
    // return 0.
    EXPECT_EQ(GetWindowTextA(hwnd, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GetWindowTextA(hwnd, text, 0), 0);
    EXPECT_EQ(GetWindowTextA(hwnd, nullptr, 5), 0);
    EXPECT_TRUE(SetWindowTextA(hwnd, nullptr));
    EXPECT_EQ(GetWindowTextLengthA(hwnd), 0);
}

TEST_F(UserWindowTest, FocusCaptureAndEnabling) {
    HWND frame = Make(WS_OVERLAPPED | WS_VISIBLE);
    HWND edit = Make(WS_CHILD | WS_VISIBLE, frame, 1);
    HWND list = Make(WS_CHILD | WS_VISIBLE, frame, 2);
    events.clear();

    // SetFocus returns the window that held the focus before, which is null at first.
    EXPECT_EQ(SetFocus(edit), nullptr);
    EXPECT_EQ(SetFocus(list), edit);
    EXPECT_EQ(GetFocus(), list);
    ASSERT_EQ(EventsOf(edit, WM_KILLFOCUS).size(), 1u);
    // WM_KILLFOCUS names the window gaining the focus, and WM_SETFOCUS names the one losing it.
    EXPECT_EQ(EventsOf(edit, WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(list));
    ASSERT_EQ(EventsOf(list, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(EventsOf(list, WM_SETFOCUS)[0].wParam, reinterpret_cast<WPARAM>(edit));
    // A handle that names no window is refused, and the focus stays where it was.
    EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x4321)), nullptr);
    EXPECT_EQ(GetFocus(), list);

    // Disabling the focus window takes the focus away.
    EXPECT_FALSE(EnableWindow(list, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(list));
    EXPECT_EQ(GetFocus(), nullptr);
    // The WM_ENABLE record carries the new state in wParam.
    EXPECT_EQ(EventsOf(list, WM_ENABLE).at(0).wParam, WPARAM(FALSE));
    EXPECT_TRUE(EnableWindow(list, TRUE)); // was disabled
    EXPECT_TRUE(IsWindowEnabled(list));

    EXPECT_EQ(SetCapture(edit), nullptr);
    // SetCapture also returns the previous holder, which is told of the change with the new holder
    // in lParam.
    EXPECT_EQ(SetCapture(list), edit);
    EXPECT_EQ(EventsOf(edit, WM_CAPTURECHANGED).at(0).lParam, reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // ReleaseCapture notifies the holder, which gives list its single WM_CAPTURECHANGED.
    EXPECT_EQ(EventsOf(list, WM_CAPTURECHANGED).size(), 1u);

    // Destroying the focus window and the capture window lets both go.
    SetFocus(edit);
    SetCapture(edit);
    events.clear();
    DestroyWindow(edit);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // edit is told of both losses before its WM_DESTROY, so it can still act on them.
    EXPECT_EQ(MessagesOf(edit),
              (std::vector<UINT>{WM_KILLFOCUS, WM_CAPTURECHANGED, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(UserWindowTest, DisablingAWindowEndsACaptureHeldInsideIt) {
    // As a modal dialog disables its owner while a child of the owner still holds the mouse
    // from the drag that opened it: the dialog's first click must reach the dialog.
    HWND frame = Make(WS_OVERLAPPED | WS_VISIBLE);
    HWND view = Make(WS_CHILD | WS_VISIBLE, frame, 1);
    HWND other = Make(WS_OVERLAPPED | WS_VISIBLE);
    SetCapture(view);
    events.clear();
    // view is a child of the disabled frame, so its capture ends with one WM_CAPTURECHANGED.
    EnableWindow(frame, FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(EventsOf(view, WM_CAPTURECHANGED).size(), 1u);
    EnableWindow(frame, TRUE);

    // A capture held outside the disabled window stays.
    SetCapture(other);
    EnableWindow(frame, FALSE);
    // other is a separate top-level window and not inside frame, so its capture is kept.
    EXPECT_EQ(GetCapture(), other);
    EnableWindow(frame, TRUE);
    ReleaseCapture();
}

TEST_F(UserWindowTest, ClassRegistry) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sdrecordingwindow"; // names match without case
    // This name collides with a class already registered under a name that differs only in case.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    wc.lpszClassName = "Other";
    // A negative extra-byte count, a null procedure and a null structure are each refused with 0.
    wc.cbWndExtra = -1;
    EXPECT_EQ(RegisterClassA(&wc), 0);
    wc.cbWndExtra = 0;
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);

    wc.lpfnWndProc = DefWindowProcA;
    // With all fields valid, the same structure registers, and its atom can stand in for the name.
    ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    HWND byAtom = CreateWindowA(MAKEINTATOMA(atom), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(byAtom, nullptr);
    EXPECT_EQ(ClassOf(byAtom), "Other");
    // Refused while byAtom exists; once byAtom is destroyed, the class unregisters even under a
    // different case.
    EXPECT_FALSE(UnregisterClassA("Other", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassA("OTHER", nullptr));
    EXPECT_FALSE(GetClassInfoA(nullptr, "Other", &wc));
}

} // namespace
