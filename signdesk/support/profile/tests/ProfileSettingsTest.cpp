/*
 * Exercises the profile helpers against a real ini file and real windows. It covers float round
 * trips and defaults, placement in normal and maximised states, a minimised window leaving the
 * stored value alone, refused malformed values, and the null and destroyed window cases.
 */
#include "support/ProfileSettings.h"

#include <mfc/afx.h>
#include <win32/UserTesting.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProfileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name give each test its own profile file, so no test sees
        // another test's values.
        dir = fs::temp_directory_path() /
              ("profile-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        profile = (dir / "Application.ini").string();
        app.m_pszProfileName = strdup(profile.c_str());
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PlacementTestWindow";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        // The main window pointer is cleared because the CWnd it named lived in the finished
        // test's frame.
        app.m_pMainWnd = nullptr;
        SdResetUserState();
        fs::remove_all(dir);
    }
    HWND NewWindow() {
        return CreateWindowExA(0, "PlacementTestWindow", "w", WS_OVERLAPPEDWINDOW, 10, 20, 300,
                               200, nullptr, nullptr, nullptr, nullptr);
    }
    CString Stored(const char* name) { return app.GetProfileString(name, "WindowPos", ""); }

    CWinApp app{"ProfileSettingsTest"};
    fs::path dir;
    std::string profile;
};

TEST_F(ProfileSettingsTest, FloatsRoundTripWithDefaults) {
    // Nothing has been written yet, so the default comes back; after the write the value is stored
    // as the text 0.25.
    EXPECT_EQ(GetProfileFloat("Settings", "Zoom", 1.5f), 1.5f);
    EXPECT_TRUE(WriteProfileFloat("Settings", "Zoom", 0.25f));
    EXPECT_STREQ(Stored("x"), "");
    EXPECT_STREQ(app.GetProfileString("Settings", "Zoom", ""), "0.25");
    EXPECT_EQ(GetProfileFloat("Settings", "Zoom", 1.5f), 0.25f);
    // An empty stored string counts as missing and gives the default 3.0.
    app.WriteProfileString("Settings", "Empty", "");
    EXPECT_EQ(GetProfileFloat("Settings", "Empty", 3.0f), 3.0f);
}

TEST_F(ProfileSettingsTest, PlacementRoundTripsNormalAndMaximised) {
    CWnd first;
    first.m_hWnd = NewWindow();
    ASSERT_TRUE(SaveWindowPlacement("MainFrame", &first));
    // The window was created at 10,20 with a size of 300 by 200, so its normal rectangle is
    // 10,20,310,220.
    EXPECT_STREQ(Stored("MainFrame"), "0,1,-1,-1,-1,-1,10,20,310,220")
        << "flags, show command, minimised and maximised positions, normal rectangle";

    CWnd second;
    second.m_hWnd = NewWindow();
    // Moving the second window away first shows that the restore, not the creation, puts it at
    // left 10 and bottom 220.
    MoveWindow(second.m_hWnd, 0, 0, 50, 50, FALSE);
    ASSERT_TRUE(RestoreWindowPlacement("MainFrame", &second));
    RECT r;
    GetWindowRect(second.m_hWnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 220);

    ShowWindow(first.m_hWnd, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(SaveWindowPlacement("MainFrame", &first));
    // A maximised save begins with the restore-to-maximised flag and the maximised show command,
    // and the restore then applies them.
    EXPECT_EQ(std::strncmp(Stored("MainFrame"), "2,3,", 4), 0) << static_cast<const char*>(Stored("MainFrame"));
    ASSERT_TRUE(RestoreWindowPlacement("MainFrame", &second));
    EXPECT_TRUE(IsZoomed(second.m_hWnd));
}

TEST_F(ProfileSettingsTest, MinimisedWindowLeavesTheStoredValue) {
    CWnd wnd;
    wnd.m_hWnd = NewWindow();
    app.WriteProfileString("ColourEditor", "WindowPos", "0,1,0,0,0,0,1,2,3,4");
    ShowWindow(wnd.m_hWnd, SW_MINIMIZE);
    EXPECT_TRUE(SaveWindowPlacement("ColourEditor", &wnd));
    EXPECT_STREQ(Stored("ColourEditor"), "0,1,0,0,0,0,1,2,3,4");
}

TEST_F(ProfileSettingsTest, RestoreRefusesBadValuesAndChangesNothing) {
    CWnd wnd;
    wnd.m_hWnd = NewWindow();
    // The bad values are: empty, nine numbers, eleven numbers, no numbers, and a non-numeric tenth
    // field. Each must fail and leave the window at its created 10..310.
    const char* bad[] = {"", "0,1,0,0,0,0,1,2,3", "0,1,0,0,0,0,1,2,3,4,5", "garbage",
                         "0,1,0,0,0,0,1,2,3,x"};
    for (const char* value : bad) {
        app.WriteProfileString("LayerDisplay", "WindowPos", value);
        EXPECT_FALSE(RestoreWindowPlacement("LayerDisplay", &wnd)) << value;
        RECT r;
        GetWindowRect(wnd.m_hWnd, &r);
        EXPECT_EQ(r.left, 10) << value;
        EXPECT_EQ(r.right, 310) << value;
    }
}

TEST_F(ProfileSettingsTest, NullWindowMeansTheMainWindowAndABadHandleFails) {
    // With no m_pMainWnd, a null window resolves to no handle, so the save fails.
    EXPECT_FALSE(SaveWindowPlacement("MainFrame", nullptr)); // no main window yet
    CWnd main;
    main.m_hWnd = NewWindow();
    app.m_pMainWnd = &main;
    EXPECT_TRUE(SaveWindowPlacement("MainFrame", nullptr));
    EXPECT_FALSE(Stored("MainFrame").IsEmpty());
    EXPECT_TRUE(RestoreWindowPlacement("MainFrame", nullptr));

    CWnd gone;
    gone.m_hWnd = NewWindow();
    DestroyWindow(gone.m_hWnd);
    EXPECT_FALSE(SaveWindowPlacement("PaletteEditor", &gone));
    EXPECT_FALSE(RestoreWindowPlacement("MainFrame", &gone));
    // The CWnd is left without the destroyed handle before it goes out of scope.
    gone.m_hWnd = nullptr;
}

} // namespace
