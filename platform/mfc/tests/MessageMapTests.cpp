// Message maps, command routing with the update query, subclassing and the message pump.

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mfc/afx.h"
#include "testing/PlatformTest.h"
#include "win32/controls.h"

namespace {

// Filled by the handlers and compared by the tests; it is cleared in SetUp and before each checked
// step.
std::vector<std::string> g_log;

void note(const std::string& s) {
    g_log.push_back(s);
}

// A window whose map covers single commands, a command range, throwing handlers, paint, a control
// notification, a WM_NOTIFY, a private message and WM_SIZE. Each handler logs to g_log so tests
// can check order and routing.
class CommandWnd : public CWnd {
public:
    // Read by OnUpdateEdit to enable or disable command 100.
    BOOL m_enabled = TRUE;
    BOOL CreateTop() {
        return CreateEx(0, nullptr, "commands", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                        nullptr);
    }

protected:
    void OnEdit() { note("cmd 100"); }
    // Logs before Enable, so the query shows in the log even when it disables the command.
    void OnUpdateEdit(CCmdUI* ui) {
        note("update " + std::to_string(ui->m_nID));
        ui->Enable(m_enabled);
    }
    // The range entry passes the id, so one handler serves 200 through 210.
    void OnTool(UINT id) { note("tool " + std::to_string(id)); }
    void OnUpdateTool(CCmdUI* ui) {
        note("update " + std::to_string(ui->m_nID));
        // Only 203 in the range is checked.
        ui->SetCheck(ui->m_nID == 203);
    }
    void OnFieldChange() { note("change 5"); }
    // A handler reading outside data that a damaged block stops.
    void OnRead() { AfxThrowArchiveException(CArchiveException::endOfFile, "clip.bin"); }
    // Handlers that meet a library's own exception, a standard one, memory running out.
    void OnLibraryLimit() { throw LibraryLimit{}; }
    // Each thrower stands for a different kind of exception the framework has to report.
    void OnStandardError() { throw std::runtime_error("the disk went away"); }
    void OnNoMemory() { throw std::bad_alloc(); }
    // The CPaintDC is built before counting and throwing, so BeginPaint has validated the window
    // and its destructor ends the paint even when the handler throws. The test relies on this to
    // find no update region after a failing paint.
    void OnPaint() {
        CPaintDC dc(this);
        ++paints;
        if (paintFails) throw LibraryLimit{};
    }

public:
    // An empty type not derived from CException; only a translator gives it words.
    struct LibraryLimit {};
    bool paintFails = false;
    int paints = 0;

protected:
    // The value put in *result becomes the return of the WM_NOTIFY SendMessage, 42 in the test.
    void OnDelta(NMHDR* header, LRESULT* result) {
        note("notify " + std::to_string(header->idFrom));
        *result = 42;
    }
    // The sum of the parameters is the message's result: 40 and 2 give 42.
    LRESULT OnPrivate(WPARAM w, LPARAM l) { return LRESULT(w + l); }
    // Logs all three arguments so the test can compare them with the MoveWindow call.
    void OnSize(UINT type, int cx, int cy) {
        note("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandWnd, CWnd)
ON_COMMAND(100, OnEdit)
ON_UPDATE_COMMAND_UI(100, OnUpdateEdit)
ON_COMMAND_RANGE(200, 210, OnTool)
ON_UPDATE_COMMAND_UI_RANGE(200, 210, OnUpdateTool)
ON_COMMAND(300, OnRead)
ON_COMMAND(301, OnLibraryLimit)
ON_COMMAND(302, OnStandardError)
ON_COMMAND(303, OnNoMemory)
ON_WM_PAINT()
ON_CONTROL(0x0300, 5, OnFieldChange)
ON_NOTIFY(UINT(-722), 6, OnDelta)
ON_MESSAGE(WM_APP + 1, OnPrivate)
ON_WM_SIZE()
END_MESSAGE_MAP()

// A derived map: its own entry first, the base's entries still reached.
class DerivedCommandWnd : public CommandWnd {
protected:
    // Takes command 100 over from the base; the update query for 100 and the tool range still come
    // from CommandWnd's map.
    void OnOwnEdit() { note("derived 100"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedCommandWnd, CommandWnd)
ON_COMMAND(100, OnOwnEdit)
END_MESSAGE_MAP()

class MessageMapTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_log.clear();
    }
};

// What a program's translator makes of a library's limit.
class TooComplex : public CException {
public:
    // Copies at most max - 1 characters and always terminates. With max 10, "The outli" and a null
    // go out; with max 0 nothing is written and FALSE comes back.
    BOOL GetErrorMessage(LPSTR text, UINT max, UINT* = nullptr) override {
        const std::string words = "The outlines are too complex.";
        if (max == 0) return FALSE;
        const size_t n = std::min<size_t>(words.size(), max - 1);
        words.copy(text, n);
        text[n] = '\0';
        return TRUE;
    }
};

// The low word of wParam is the id and the high word the notification code; lParam carries the
// control handle, nullptr for a menu command. SendMessage returns after the handlers ran, so the
// log is complete on return.
LRESULT command(CWnd& wnd, UINT id, WORD code = 0, HWND control = nullptr) {
    return wnd.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), code),
                           reinterpret_cast<LPARAM>(control));
}

} // namespace

TEST_F(MessageMapTest, MenuCommandAsksTheUpdateHandlerFirst) {
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    g_log.clear();
    // A plain command (code 0, no control) first runs the update handler; since it enables, the
    // command handler follows.
    command(wnd, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update 100", "cmd 100"}));

    g_log.clear();
    wnd.m_enabled = FALSE;
    // With the update handler disabling it, only the query is logged and the command handler is
    // not reached.
    command(wnd, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update 100"})) << "a disabled command runs";

    // Routing by hand: the query answers through a CTestCmdUI.
    CTestCmdUI state;
    state.m_nID = 100;
    // The CTestCmdUI records what the update handler did; m_enabled is still FALSE, so
    // Enable(FALSE) leaves m_bEnabled false.
    EXPECT_TRUE(wnd.OnCmdMsg(100, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_FALSE(state.m_bEnabled);
    AFX_CMDHANDLERINFO info{};
    // With a handler-info pointer, OnCmdMsg reports which object holds the entry.
    EXPECT_TRUE(wnd.OnCmdMsg(100, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    // No entry covers 101.
    EXPECT_FALSE(wnd.OnCmdMsg(101, CN_COMMAND, nullptr, &info));
}

// What a command handler lets out ends in the framework, whatever its type: its message is
// shown and the sender carries on. A library's own type is told in the words the program's
// translator gives it.
TEST_F(MessageMapTest, ExceptionsOfHandlersAreReportedNotPassedOn) {
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    struct Case {
        UINT id;
        bool translator;
        const char* shown;
    } cases[] = {
        {300, false, "Unexpected end of clip.bin."},
        {301, true, "The outlines are too complex."},
        {301, false, "The operation stopped on an error of an unknown kind."},
        {302, true, "The operation stopped on an error: the disk went away"},
        {303, true, "Out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case installs its translator and restores the previous one afterwards, so later
        // cases and tests see the old one.
        const SdExceptionTranslator before = SdSetExceptionTranslator(
            c.translator ? +[]() -> CException* {
                try {
                    throw;
                } catch (const CommandWnd::LibraryLimit&) {
                    return new TooComplex;
                } catch (...) {
                    return nullptr;
                }
            }
                         : nullptr);
        // Counting first lets the test demand exactly one new box per case.
        const size_t boxes = MessageBoxLog().size();
        // Queued answer for the box the failing handler brings up.
        PushMessageBoxAnswer(IDOK);
        EXPECT_NO_THROW(command(wnd, c.id));
        SdSetExceptionTranslator(before);
        const auto shown = MessageBoxLog();
        ASSERT_EQ(shown.size(), boxes + 1);
        EXPECT_EQ(shown.back().text, c.shown);
        g_log.clear();
        // The window still routes commands normally after a handler threw.
        command(wnd, 100);
        EXPECT_EQ(g_log, (std::vector<std::string>{"update 100", "cmd 100"}));
    }
}

// A paint that fails is reported once, not at every paint after it (the box itself uncovers
// the window), and the window counts as painted; once a paint succeeded, a new failure is
// told again.
TEST_F(MessageMapTest, AFailingPaintIsReportedOnceUntilAPaintSucceeds) {
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // Showing and pumping lets the first paint run before the counter is reset.
    wnd.ShowWindow(SW_SHOW);
    PumpMessages();
    wnd.paints = 0;
    wnd.paintFails = true;
    // A single answer, since three failing paints in a row must show just one box.
    PushMessageBoxAnswer(IDOK);
    for (int i = 0; i < 3; ++i) {
        wnd.Invalidate();
        EXPECT_NO_THROW(wnd.UpdateWindow());
        // GetUpdateRect returns FALSE when no region is left, so the failed paint still validated
        // the window.
        EXPECT_FALSE(::GetUpdateRect(wnd.m_hWnd, nullptr, FALSE)) << "painted " << i;
    }
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    wnd.paintFails = false;
    wnd.Invalidate();
    // A successful paint re-arms the report, so the next failure shows a box again.
    wnd.UpdateWindow();
    wnd.paintFails = true;
    PushMessageBoxAnswer(IDOK);
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    // Three failing paints, one good one and one more failing one make 5.
    EXPECT_EQ(wnd.paints, 5);
}

// The thread object is the one home of what handlers let out: a program that overrides it sees
// each exception with its message, also one let out by a posted message's pre-translation.
TEST_F(MessageMapTest, TheThreadObjectSeesWhatHandlersLetOut) {
    struct HomeApp : CWinApp {
        HomeApp() : CWinApp("home") {}
        // Records the message, deletes the exception and returns 0 as the message's result. The
        // base is not called, which is why no box appears.
        LRESULT ProcessWndProcException(CException* e, const MSG* pMsg) override {
            seen.push_back(pMsg->message);
            e->Delete();
            return 0;
        }
        BOOL PreTranslateMessage(MSG* pMsg) override {
            // Thrown before dispatch, inside the pump, for the posted WM_APP + 7 only.
            if (pMsg->message == WM_APP + 7) throw std::runtime_error("pre-translation");
            return CWinApp::PreTranslateMessage(pMsg);
        }
        std::vector<UINT> seen;
    } app;
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // Sent, so it reaches the override at once, before Run starts.
    command(wnd, 301);
    wnd.PostMessage(WM_APP + 7, 0, 0);
    // A wParam of 302 is id 302 with code 0, a menu command.
    wnd.PostMessage(WM_COMMAND, 302, 0);
    ::PostQuitMessage(0);
    // WM_QUIT is taken only after the other posted messages, so both are handled before Run
    // returns the exit code 0.
    EXPECT_EQ(app.Run(), 0);
    // The sent command comes first, then the posted messages in posting order.
    EXPECT_EQ(app.seen, (std::vector<UINT>{WM_COMMAND, WM_APP + 7, WM_COMMAND}));
    EXPECT_TRUE(MessageBoxLog().empty());
}

// Range ends are inclusive: 200 and 210 are handled, while 199 and 211 get neither an update query
// nor a command.
TEST_F(MessageMapTest, RangesCoverTheirIdsOnly) {
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    struct Case {
        UINT id;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {200, {"update 200", "tool 200"}},
        {205, {"update 205", "tool 205"}},
        {210, {"update 210", "tool 210"}},
        {199, {}},
        {211, {}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        command(wnd, c.id);
        EXPECT_EQ(g_log, c.log) << c.id;
    }
    CTestCmdUI state;
    state.m_nID = 203;
    wnd.OnCmdMsg(203, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // SetCheck(true) for 203 is stored as 1.
    EXPECT_EQ(state.m_nCheck, 1);
}

TEST_F(MessageMapTest, ControlsNotificationsAndMessages) {
    CommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    // For a child window the HMENU argument is its id, 5 here, which must match the ON_CONTROL
    // entry.
    HWND field = ::CreateWindowExA(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 10, 10,
                                   wnd.m_hWnd, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    g_log.clear();
    // A control's notification: no update query.
    command(wnd, 5, 0x0300, field);
    command(wnd, 5, 0x0400, field);
    EXPECT_EQ(g_log, (std::vector<std::string>{"change 5"}));

    g_log.clear();
    // NMHDR is hwndFrom, idFrom, code; the map entry matches on idFrom 6 and code -722.
    NMHDR header{field, 6, UINT(-722)};
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 6, reinterpret_cast<LPARAM>(&header)), 42);
    header.idFrom = 7;
    // With idFrom 7 no entry matches, and the result is 0.
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify 6"}));

    EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 40, 2), 42);
    g_log.clear();
    // Resizing to 300x120 must reach OnSize once with type 0.
    wnd.MoveWindow(0, 0, 300, 120);
    EXPECT_EQ(g_log, (std::vector<std::string>{"size 0 300x120"}));
}

TEST_F(MessageMapTest, DerivedMapComesFirst) {
    DerivedCommandWnd wnd;
    ASSERT_TRUE(wnd.CreateTop());
    g_log.clear();
    command(wnd, 100);
    command(wnd, 204);
    // The base's update query runs first, then the derived command replaces OnEdit; 204 still
    // reaches the base's range.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"update 100", "derived 100", "update 204", "tool 204"}));
}

namespace {

// The raw class's own procedure; logging here shows which messages the subclassing object passed
// on (258 is WM_CHAR, 513 is WM_LBUTTONDOWN).
LRESULT probeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR || msg == WM_LBUTTONDOWN) note("control " + std::to_string(msg));
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

class SubclassedControl : public CWnd {
protected:
    void OnChar(UINT nChar, UINT, UINT) {
        note("object char " + std::to_string(nChar));
        // Default hands the current message to the original procedure, so skipping it keeps 'x'
        // from the control.
        if (nChar != 'x') Default(); // 'x' is swallowed
    }
    void OnLButtonDown(UINT, CPoint point) {
        note("object click " + std::to_string(point.x) + "," + std::to_string(point.y));
        // The base handler passes the click on, giving the "control 513" entry.
        CWnd::OnLButtonDown(0, point);
    }
    void OnSetFocus(CWnd*) {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SubclassedControl, CWnd)
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

} // namespace

TEST_F(MessageMapTest, SubclassedControlSeesMessagesFirst) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = probeProc;
    wc.lpszClassName = "ProbeControl";
    ASSERT_NE(::RegisterClassA(&wc), 0);
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    HWND control = ::CreateWindowExA(0, "ProbeControl", "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                                     reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // FromHandle gives a temporary wrapper for a window no object is attached to, so
    // FromHandlePermanent finds nothing yet.
    CWnd* temporary = CWnd::FromHandle(control);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), nullptr);
    EXPECT_EQ(temporary->m_hWnd, control);

    SubclassedControl object;
    // Finds child 1001 of the parent, attaches the object and routes its messages through the
    // object's map first.
    ASSERT_TRUE(object.SubclassDlgItem(1001, &parent));
    EXPECT_EQ(CWnd::FromHandlePermanent(control), &object);
    EXPECT_EQ(parent.GetDlgItem(1001), &object);
    // Fails because the parent has no child 1002.
    EXPECT_FALSE(SubclassedControl().SubclassDlgItem(1002, &parent)) << "no such control";

    g_log.clear();
    ::SendMessageA(control, WM_CHAR, 'a', 0);
    ::SendMessageA(control, WM_CHAR, 'x', 0);
    ::SendMessageA(control, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(g_log, (std::vector<std::string>{"object char 97", "control 258", "object char 120",
                                               "object click 3,4", "control 513"}));

    // Returns the handle and restores the original procedure, so afterwards only the control logs
    // and 'x' gets through.
    EXPECT_EQ(object.UnsubclassWindow(), control);
    EXPECT_EQ(CWnd::FromHandlePermanent(control), nullptr);
    g_log.clear();
    ::SendMessageA(control, WM_CHAR, 'x', 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"control 258"}));
}

namespace {

class DestroyWatch : public CWnd {
public:
    bool* m_postNcDestroy = nullptr;
    // m_postNcDestroy must be set before the window is destroyed.
    void PostNcDestroy() override { *m_postNcDestroy = true; }
};

class ReflectingChild : public CWnd {
protected:
    void OnReflectedClick() { note("child reflects"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReflectingChild, CWnd)
ON_CONTROL_REFLECT(0, OnReflectedClick)
END_MESSAGE_MAP()

class ParentOfReflecting : public CWnd {
protected:
    void OnClick() { note("parent handles"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentOfReflecting, CWnd)
ON_CONTROL(0, 9, OnClick)
END_MESSAGE_MAP()

} // namespace

TEST_F(MessageMapTest, DestructionDetachesTheObject) {
    bool post = false;
    DestroyWatch wnd;
    wnd.m_postNcDestroy = &post;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
    HWND hwnd = wnd.m_hWnd;
    // DestroyWindow runs PostNcDestroy and detaches the object, leaving m_hWnd null and no
    // permanent mapping.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(post);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(MessageMapTest, ObjectGoingAwayDestroysItsWindow) {
    HWND hwnd = nullptr;
    {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
        hwnd = wnd.m_hWnd;
    }
    // The CWnd destructor destroyed the window it was still attached to.
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(MessageMapTest, ChildReflectsItsOwnNotification) {
    ParentOfReflecting parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    ReflectingChild reflecting;
    ASSERT_TRUE(reflecting.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &parent, 9));
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &parent, 9));
    g_log.clear();
    // Both children have id 9. For the reflecting one, the child's entry runs and the parent's
    // ON_CONTROL does not. The plain child reflects nothing, so the parent handles it.
    command(parent, 9, 0, reflecting.m_hWnd);
    command(parent, 9, 0, plain.m_hWnd);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child reflects", "parent handles"}));
}

namespace {

class CountingWnd : public CWnd {
public:
    int m_count = 0;

protected:
    LRESULT OnUnitChange(WPARAM, LPARAM) {
        ++m_count;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_MESSAGE(WM_APP + 7, OnUnitChange)
END_MESSAGE_MAP()

} // namespace

TEST_F(MessageMapTest, SendMessageToDescendants) {
    CountingWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    CountingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &top, 1));
    CountingWnd grandchild;
    ASSERT_TRUE(grandchild.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &child, 2));
    // With FALSE only direct children receive it, and the sender itself never does.
    top.SendMessageToDescendants(WM_APP + 7, 0, 0, FALSE);
    EXPECT_EQ(top.m_count, 0);
    EXPECT_EQ(child.m_count, 1);
    EXPECT_EQ(grandchild.m_count, 0);
    // The default reaches every descendant, so the child and grandchild both count once more.
    top.SendMessageToDescendants(WM_APP + 7);
    EXPECT_EQ(child.m_count, 2);
    EXPECT_EQ(grandchild.m_count, 1);
}

namespace {

class EnterEater : public CWnd {
public:
    int m_keys = 0;
    // A TRUE return consumes the message, so it is never dispatched to OnKeyDown.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
            note("eaten");
            return TRUE;
        }
        return FALSE;
    }

protected:
    void OnKeyDown(UINT nChar, UINT, UINT) { note("key " + std::to_string(nChar)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EnterEater, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class ParentEater : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
            note("parent eaten");
            return TRUE;
        }
        return FALSE;
    }
};

} // namespace

// The pump asks the target's PreTranslateMessage first, then its parents' up to the main window,
// and dispatches only if none consumed it. Enter is eaten by the field, Escape by the parent, and
// F2 (113) reaches OnKeyDown.
TEST_F(MessageMapTest, PumpMessageAsksPreTranslateMessageUpTheTree) {
    CWinApp app("pump");
    ParentEater main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EnterEater field;
    ASSERT_TRUE(field.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &main, 3));
    g_log.clear();
    field.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    field.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    field.PostMessage(WM_KEYDOWN, VK_F2, 0);
    ::PostQuitMessage(5);
    // Run returns the code given to PostQuitMessage.
    EXPECT_EQ(app.Run(), 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"eaten", "parent eaten", "key 113"}));
    // main is destroyed before app, in reverse order of declaration, so the pointer is cleared
    // while main still exists.
    app.m_pMainWnd = nullptr;
}
