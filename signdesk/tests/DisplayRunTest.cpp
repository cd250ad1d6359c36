// signdesk on a display: the program's entry without one, and the main window under an Xvfb
// of the test program's own against PrintWindow.

#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <mfc/CDocument.h>
#include <mfc/CMenu.h>
#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <testing/BoundedProgram.h>
#include <testing/XvfbServer.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/DisplayBackend.h>
#include <win32/WindowLook.h>
#include <win32/wingdi.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program run as a user runs it, through the shell: its exit status and standard error.
struct ProgramRun {
    int status = -1;
    std::string err;
};

ProgramRun RunProgram(const std::string& environment, const std::string& args,
                      const std::filesystem::path& work) {
    const std::filesystem::path err = work / "stderr.txt";
    const std::string command = "env " + environment + " XDG_CONFIG_HOME='" + work.string() +
                                "' '" SIGNDESK_PROGRAM "' " + args + " >/dev/null 2>'" +
                                err.string() + "'";
    ProgramRun run;
    run.status = BoundedProgram::Run(command);
    run.err = ReadText(err);
    return run;
}

TEST(DisplayEntryTest, WithoutADisplayTheProgramEndsWith3NamingDisplayAndSnapshotsStayHeadless) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("sd-entry-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    struct Case {
        std::string environment;
        std::string args;
        int status;
        const char* err; // a part of the one line on standard error; "" for none
    };
    const Case cases[] = {
        {"-u DISPLAY", "", 3, "DISPLAY is not set"},
        {"DISPLAY=", "", 3, "DISPLAY is not set"},
        // A display named but not there: the reason names it.
        {"DISPLAY=:9876", "", 3, "DISPLAY=:9876"},
        // A snapshot never connects, whatever DISPLAY holds.
        {"DISPLAY=:9876", "--snapshot '" + (work / "out.png").string() + "'", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment + " " + c.args);
        const ProgramRun run = RunProgram(c.environment, c.args, work);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (*c.err != '\0') {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("DISPLAY"), std::string::npos) << run.err;
            // One line, and nothing of the run happened: no settings were written.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_FALSE(std::filesystem::exists(work / "signdesk" / "Application.ini"));
        }
    }
    EXPECT_TRUE(std::filesystem::exists(work / "out.png"));
    std::filesystem::remove_all(work);
}

// The window's picture as PrintWindow paints it whole, 0xRRGGBB.
std::vector<uint32_t> Printed(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintWindow(hwnd, dc, 0);
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits),
                                 static_cast<uint32_t*>(bits) + w * h);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

class SignDisplayTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
        char reason[256] = {};
        ASSERT_TRUE(SdConnectDisplay(XvfbServer::Shared().Name().c_str(), reason, sizeof reason))
            << reason;
        probe = xcb_connect(XvfbServer::Shared().Name().c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(probe));
        root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
    }
    void TearDown() override {
        SdDisconnectDisplay();
        if (probe != nullptr) xcb_disconnect(probe);
        SignAppTest::TearDown();
    }

    // The screen's pixels of the rectangle, 0xRRGGBB.
    std::vector<uint32_t> Screen(RECT r) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::vector<uint32_t> pixels;
        // In strips: one request of a whole main window may pass the server's limit.
        for (int y = 0; y < h; y += 64) {
            const int rows = std::min(64, h - y);
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                probe,
                xcb_get_image(probe, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.left),
                              int16_t(r.top + y), uint16_t(w), uint16_t(rows), ~0u),
                nullptr);
            if (reply == nullptr) return {};
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            for (int i = 0; i < w * rows; ++i)
                pixels.push_back(data[i] & 0xFFFFFF);
            free(reply);
        }
        return pixels;
    }

    // Runs the loop until the screen shows the window as PrintWindow paints it, or 10 s pass.
    bool ScreenShows(HWND hwnd) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        RECT r{};
        while (std::chrono::steady_clock::now() < end) {
            SdDisplayPump(20);
            PumpMessages();
            GetWindowRect(hwnd, &r);
            if (Screen(r) == Printed(hwnd)) return true;
        }
        return false;
    }

    // The pointer moved to a screen point (and the press or release of the left button),
    // then the program's loop runs until the server's events are handled.
    void Pointer(int x, int y, int button = 0) {
        xcb_test_fake_input(probe, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x),
                            int16_t(y), 0);
        if (button != 0)
            xcb_test_fake_input(probe, button > 0 ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1,
                                XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(probe);
        SyncWithServer();
        for (int i = 0; i < 5; ++i) {
            SdDisplayPump(20);
            PumpMessages();
        }
    }
    void Click(POINT p) {
        Pointer(p.x, p.y, 1);
        Pointer(p.x, p.y, -1);
    }
    // Waits until the server has taken every request of the probe.
    void SyncWithServer() {
        free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
    }
    // The display's keyboard to the top window of the title (its _NET_WM_NAME).
    void FocusTopWindow(const std::string& title) {
        const xcb_atom_t name = Atom("_NET_WM_NAME"), utf8 = Atom("UTF8_STRING");
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(probe, xcb_query_tree(probe, root), nullptr);
        if (tree == nullptr) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                probe, xcb_get_property(probe, 0, children[i], name, utf8, 0, 256), nullptr);
            if (p != nullptr && std::string(static_cast<const char*>(xcb_get_property_value(p)),
                                            size_t(xcb_get_property_value_length(p))) == title)
                xcb_set_input_focus(probe, XCB_INPUT_FOCUS_PARENT, children[i], XCB_CURRENT_TIME);
            free(p);
        }
        free(tree);
        SyncWithServer();
    }
    xcb_atom_t Atom(const char* atomName) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            probe, xcb_intern_atom(probe, 0, uint16_t(std::strlen(atomName)), atomName), nullptr);
        const xcb_atom_t atom = r != nullptr ? r->atom : XCB_NONE;
        free(r);
        return atom;
    }
    // The screen point of a bar button's middle.
    static POINT ButtonPoint(CToolBar& bar, UINT id) {
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        POINT p{r.CenterPoint().x, r.CenterPoint().y};
        ::ClientToScreen(bar.m_hWnd, &p);
        return p;
    }

    xcb_connection_t* probe = nullptr;
    xcb_window_t root = 0;
};

TEST_F(SignDisplayTest, TheMainWindowShowsWhatPrintWindowPaintsAlsoAfterAResize) {
    ASSERT_TRUE(Start());
    HWND frame = Frame()->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(frame));
    EXPECT_TRUE(ScreenShows(frame));
    SetWindowPos(frame, nullptr, 20, 30, 700, 500, SWP_NOZORDER);
    EXPECT_TRUE(ScreenShows(frame)) << "resized";
    Exit();
}

// The sequence that once ended the program: the View bar's zoom tool and a band on the page,
// View > Pan Tool, then the Tools bar's selection tool, all by the pointer on the screen.
TEST_F(SignDisplayTest, ZoomBandThenThePanToolThenTheSelectionToolOnTheScreen) {
    WireProgram(*app);
    ASSERT_TRUE(Start());
    ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
    auto* frame = dynamic_cast<CSignFrame*>(Frame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ScreenShows(frame->m_hWnd));
    auto* view = dynamic_cast<CSignView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_GE(frame->toolBar.CommandToIndex(ID_ZOOM_TOOL), 0);
    Click(ButtonPoint(frame->toolBar, ID_ZOOM_TOOL));
    ASSERT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
    RECT client{};
    ::GetClientRect(view->m_hWnd, &client);
    POINT from{client.right / 3, client.bottom / 3}, to{client.right / 2, client.bottom / 2};
    ::ClientToScreen(view->m_hWnd, &from);
    ::ClientToScreen(view->m_hWnd, &to);
    Pointer(from.x, from.y, 1);
    Pointer((from.x + to.x) / 2, (from.y + to.y) / 2);
    Pointer(to.x, to.y);
    Pointer(to.x, to.y, -1);
    EXPECT_FALSE(view->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
    // View > Pan Tool, as the menu sends it.
    frame->SendMessage(WM_COMMAND, ID_PAN_TOOL);
    ASSERT_TRUE(view->mode->IsKindOf(RUNTIME_CLASS(COlePanMode)));
    Click(ButtonPoint(frame->signToolBar, SignViewIds::SelectTool));
    const ToolTable& tools = view->ProgramServices().tools;
    EXPECT_TRUE(tools.IsCurrent(SignViewIds::SelectTool, view->mode));
    // The tool works on: a click on the page, the screen still shows the window.
    Click(from);
    EXPECT_TRUE(tools.IsCurrent(SignViewIds::SelectTool, view->mode));
    EXPECT_TRUE(ScreenShows(frame->m_hWnd));
    Exit();
}

// A chord sent at once, as xdotool, keyboard macros and remote desktops send it (Alt+T, then X
// for Tools > Text, every key taken by the server before the program reads one), right after
// a start that opened a design, and after a start that recovered one from its autosave copy
// and saved it with Ctrl+S: no key is lost, the Text tool is chosen.
TEST_F(SignDisplayTest, AChordSentAtOnceAfterAStartWithADesignReachesTheMenus) {
    constexpr uint8_t kControl = 37, kAlt = 64, kS = 39, kT = 28, kX = 53;
    auto send = [&](std::vector<int> keys) { // key codes pressed; negative: released
        for (int k : keys)
            xcb_test_fake_input(probe, k > 0 ? XCB_KEY_PRESS : XCB_KEY_RELEASE,
                                uint8_t(std::abs(k)), XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_flush(probe);
        SyncWithServer();
    };
    // The program's own loop (its accelerators and the menus' loop included) until done holds;
    // menus still open after 20 s are ended, so that a lost key fails the test, never holds it.
    auto runUntil = [&](auto done) {
        const UINT_PTR bound =
            ::SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { SdEndMenuTracking(); });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool held = false;
        while (!(held = done()) && std::chrono::steady_clock::now() < end)
            app->PumpMessage();
        ::KillTimer(nullptr, bound);
        return held;
    };
    const std::string plan = (DataFolder() / "plan.wtp").string();
    std::filesystem::copy_file(programDir / "Sample.wtp", plan);
    for (const bool recovered : {false, true}) {
        SCOPED_TRACE(recovered ? "recovered from its copy" : "opened");
        if (recovered) {
            NewApp();
            // A run that ended without closing the design left a newer copy; Yes opens it.
            const std::filesystem::path data = std::string(GetDataFolder());
            std::filesystem::last_write_time(plan, std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::seconds(600));
            std::filesystem::copy_file(plan, data / "plan.autosave.wtp");
            std::ofstream(data / "AutoSave.ini") << "[Designs]\nplan.autosave.wtp=" << plan << "\n";
            PushMessageBoxAnswer(IDYES);
        }
        WireProgram(*app);
        ASSERT_TRUE(Start());
        if (!recovered) {
            ASSERT_NE(app->OpenDocumentFile(plan.c_str()), nullptr);
        }
        auto* frame = dynamic_cast<CSignFrame*>(Frame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(ScreenShows(frame->m_hWnd));
        auto* view = dynamic_cast<CSignView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(std::string(view->GetDocument()->GetPathName()), plan);
        if (recovered) {
            // The answer was scripted, so no box gave the keyboard back to the frame: it is
            // given as a window manager gives it.
            FocusTopWindow("plan.wtp - signdesk");
            ASSERT_TRUE(view->GetDocument()->IsModified());
            send({kControl, kS, -kS, -kControl});
            EXPECT_TRUE(runUntil([&] { return !view->GetDocument()->IsModified(); }));
        }
        const ToolTable& tools = view->ProgramServices().tools;
        ASSERT_FALSE(tools.IsCurrent(SignViewIds::TextTool, view->mode));
        send({kAlt, kT, -kAlt, -kT, kX, -kX});
        EXPECT_TRUE(runUntil([&] { return tools.IsCurrent(SignViewIds::TextTool, view->mode); }));
        EXPECT_EQ(SdMenuTrackingOwner(), nullptr);
        Exit();
    }
}

} // namespace
