/*
 * Runs the built cutterman program as a separate process, passing the tree's folders through XDG
 * variables. The tests check exit statuses and output for bad command lines, for runs without a
 * display, for the dialog shown on a display and for a second concurrent run. Tests that need a
 * display skip, with the reason given, when the shared Xvfb server cannot be used. The display
 * test forks the program, finds its window over XCB by WM_CLASS, and asks it to close the way a
 * window manager does.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "InstallerFiles.h"
#include "InstallerTree.h"
#include "testing/XvfbServer.h"

namespace {

class ProgramRunTest : public InstallerTree {
protected:
    // Runs the program as a child with the tree's folders, on the tests' X server (none when
    // display is false); its exit status.
    int Run(const std::string& arguments, bool display = true) {
        // DISPLAY names the shared server only when a display is wanted and the server is usable;
        // otherwise env -u removes DISPLAY. Arguments are passed unquoted, so callers wrap paths
        // with Quoted. Output goes to out.txt, which each run overwrites.
        XvfbServer& server = XvfbServer::Shared();
        const std::string on = display && server.WhyNot().empty()
                                   ? "DISPLAY='" + server.Name() + "' "
                                   : std::string("env -u DISPLAY ");
        // Shared() ends in "shared/signdesk/", so adding ".." gives the tree's shared folder, the
        // same one SetUp puts in XDG_CONFIG_DIRS.
        std::string command = on + "XDG_CONFIG_HOME='" + DataFolder().string() +
                              "' XDG_CONFIG_DIRS='" + Shared() + "..' '" CUTTERMAN_PROGRAM "' " +
                              arguments + " > '" + DataFolder().string() + "/out.txt' 2>&1";
        int status = std::system(command.c_str());
        // Gives -1 when the child did not exit normally, for example when a signal ended it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() { return Read(DataFolder().string() + "/out.txt").value_or(""); }
    std::string Quoted(const std::string& text) { return "'" + text + "'"; }
};

TEST_F(ProgramRunTest, ABadCommandLineEndsWithStatusOne) {
    if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
    // A bare word without a folder is rejected, as are three arguments and a folder that does not
    // exist.
    EXPECT_EQ(Run("signdesk.ini"), 1);
    EXPECT_NE(Output().find("bad command line"), std::string::npos) << Output();
    EXPECT_EQ(Run("a b c"), 1);
    EXPECT_EQ(Run(Quoted(Program() + "missing/signdesk.ini")), 1);
    EXPECT_NE(Output().find("cannot change to the folder"), std::string::npos) << Output();
}

// Without a display the command line is still checked first: its usage, not the display.
TEST_F(ProgramRunTest, ABadCommandLineWithoutDisplayEndsWithStatusOneAndTheUsage) {
    EXPECT_EQ(Run("signdesk.ini", false), 1);
    EXPECT_NE(Output().find("use: cutterman [FOLDER/WORD]"), std::string::npos) << Output();
    // The usage must come out, with no word about the missing display.
    EXPECT_EQ(Output().find("no display"), std::string::npos) << Output();
    EXPECT_EQ(Run("a b c", false), 1);
    EXPECT_EQ(Run(Quoted(Program() + "missing/signdesk.ini"), false), 1);
    EXPECT_NE(Output().find("cannot change to the folder"), std::string::npos) << Output();
}

TEST_F(ProgramRunTest, WithoutDisplayNothingRunsAndNoLockIsLeft) {
    Write(Program() + "Devices.ini", "[Gamma]\r\nDevice=out.plt\r\n");
    MakeProgram(Program() + "spooler");
    // Status 3 means the run stopped at the display check. It changed no file, wrote no
    // spooler.ini and left no lock.
    EXPECT_EQ(Run(Quoted(Program() + "signdesk.ini"), false), 3);
    EXPECT_NE(Output().find("cutterman: no display"), std::string::npos) << Output();
    EXPECT_EQ(Read(Program() + "Devices.ini"), "[Gamma]\r\nDevice=out.plt\r\n");
    EXPECT_FALSE(Read(Program() + "Plot.ini"));
    EXPECT_FALSE(Read(Program() + "spooler.ini"));
    EXPECT_FALSE(std::filesystem::exists(UserData() + "cutterman.lock"));
    // The folder and the word given as two separate arguments also get past the command-line check
    // and stop at the display.
    EXPECT_EQ(Run(Quoted(Program()) + " signdesk.ini", false), 3);
}

// The program on a display: its dialog on the screen, named as the installer's, closed by
// the window manager's close request; the lock is there during the run and gone after.
TEST_F(ProgramRunTest, OnADisplayTheDialogIsShownAndTheLockGoesWithTheRun) {
    XvfbServer& server = XvfbServer::Shared();
    if (!server.WhyNot().empty()) GTEST_SKIP() << server.WhyNot();
    Write(Program() + "Devices.ini", "[Gamma]\r\nDevice=out.plt\r\n");
    const std::string command = "DISPLAY='" + server.Name() + "' XDG_CONFIG_HOME='" +
                                DataFolder().string() + "' XDG_CONFIG_DIRS='" + Shared() +
                                "..' exec '" CUTTERMAN_PROGRAM "' '" + Program() +
                                "signdesk.ini' > '" + DataFolder().string() + "/out.txt' 2>&1";
    // exec makes the program replace the shell, so the child's pid is the program's and waitpid
    // sees its own exit status. If execl itself fails, the child ends with 127.
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    xcb_connection_t* c = xcb_connect(server.Name().c_str(), nullptr);
    // The root window of the server's first screen; only its direct children are searched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [&](const char* name) {
        auto* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        // Gives 0 when the atom cannot be looked up.
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    };
    // The installer's top-level window, once it is mapped.
    auto installerWindow = [&]() -> xcb_window_t {
        // A window matches when it is viewable and its WM_CLASS, read as up to 64 32-bit units,
        // equals the instance and class names. Each name ends in a NUL, so 20 bytes are compared
        // with the NULs included.
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        xcb_window_t found = 0;
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]),
                                                      nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            free(a);
            auto* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                nullptr);
            if (viewable && p &&
                std::string(static_cast<const char*>(xcb_get_property_value(p)),
                            size_t(xcb_get_property_value_length(p))) ==
                    std::string("cutterman\0Cutterman\0", 20))
                found = children[i];
            free(p);
        }
        free(tree);
        return found;
    };
    xcb_window_t shown = 0;
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 50 ms for up to 30 s. It stops early if the child exits, which leaves the
    // child's exit status in status for the failure message.
    while (!shown && std::chrono::steady_clock::now() < end) {
        shown = installerWindow();
        if (!shown && waitpid(child, &status, WNOHANG) == child) break;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(shown, 0u) << "no installer window; exit " << status << ": " << Output();
    // The lock exists while the program is running.
    EXPECT_TRUE(std::filesystem::exists(UserData() + "cutterman.lock"));
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, which is the close request a window
    // manager sends.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = shown;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    // The close is asked again each second, as a user clicks again: a request that reaches the
    // window while its dialog is still starting may go unanswered. The close has a wait of its
    // own, so a slow start leaves it its time.
    const auto closed = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto asked = std::chrono::steady_clock::time_point{};
    while (waitpid(child, &status, WNOHANG) != child && std::chrono::steady_clock::now() < closed) {
        if (std::chrono::steady_clock::now() - asked >= std::chrono::seconds(1)) {
            // With no event mask, the event goes to the client that created the window.
            xcb_send_event(c, 0, shown, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
            xcb_flush(c);
            asked = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    xcb_disconnect(c);
    // A child still running after the wait is killed and reaped, so no process outlives the test.
    if (!WIFEXITED(status)) kill(child, SIGKILL), waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    // The lock is gone once the run ends.
    EXPECT_FALSE(std::filesystem::exists(UserData() + "cutterman.lock"));
}

TEST_F(ProgramRunTest, ASecondRunSaysSoAndChangesNothing) {
    if (!XvfbServer::Shared().WhyNot().empty()) GTEST_SKIP() << XvfbServer::Shared().WhyNot();
    Write(Program() + "Devices.ini", "[Gamma]\r\n");
    MakeProgram(Program() + "spooler");
    // Holds the run lock from the test itself for as long as the second run lasts.
    RunLock held(DataFolder().string() + "/signdesk/cutterman.lock");
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(Run(Quoted(Program() + "signdesk.ini")), 1);
    EXPECT_NE(Output().find("another cutterman run"), std::string::npos) << Output();
    // The refused run wrote no spooler.ini.
    EXPECT_FALSE(Read(Program() + "spooler.ini"));
}

} // namespace
