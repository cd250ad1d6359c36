// The application object: its profile and the current thread and main window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TestSupport.h"
#include "testing/BoundedProgram.h"
#include "win32/UserTesting.h"

TEST(CWinAppTest, ProfileThroughThePrivateProfileFile) {
    TempFolder folder;
    CWinApp app("signdesk");
    const std::string ini = folder.file("Application.ini");
    // Setting the profile name sends the profile calls to that private profile file; strdup gives
    // the name storage that outlives the local string.
    app.m_pszProfileName = strdup(ini.c_str());

    EXPECT_TRUE(app.WriteProfileInt("Settings", "DefaultLayer", -5));
    EXPECT_EQ(int(app.GetProfileInt("Settings", "DefaultLayer", 0)), -5);
    EXPECT_EQ(int(app.GetProfileInt("Settings", "Missing", -7)), -7);
    EXPECT_TRUE(app.WriteProfileString("Settings", "ImportPath", "C:\\Designs"));
    // Section and key are matched without regard to case.
    EXPECT_EQ(app.GetProfileString("settings", "importpath"), CString("C:\\Designs"));
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "dflt"), CString("dflt"));
    EXPECT_TRUE(app.GetProfileString("Settings", "Missing").IsEmpty());
    const std::string longValue(3000, 'v');
    EXPECT_TRUE(app.WriteProfileStringA("Settings", "Long", longValue.c_str()));
    // A 3000-character value is read back whole.
    EXPECT_EQ(app.GetProfileStringA("Settings", "Long").GetLength(), 3000);
    EXPECT_TRUE(app.WriteProfileString(nullptr, nullptr, nullptr)); // flush
    // A null value removes the key, so the next read gives the default.
    EXPECT_TRUE(app.WriteProfileString("Settings", "ImportPath", nullptr));
    EXPECT_EQ(app.GetProfileString("Settings", "ImportPath", "gone"), CString("gone"));
}

TEST(CWinAppTest, WithoutAProfileReadsGiveDefaults) {
    CWinApp app;
    EXPECT_EQ(app.GetProfileString("S", "K", "d"), CString("d"));
    EXPECT_EQ(int(app.GetProfileInt("S", "K", -3)), -3);
    // With no profile name, reads fall back to their defaults and writes fail.
    EXPECT_FALSE(app.WriteProfileInt("S", "K", 1));
}

TEST(CWinAppTest, CurrentThreadAndMainWindow) {
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetThread(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    {
        // Constructing the application makes it both the application and the current thread; its
        // destruction clears both.
        CWinApp app("signdesk");
        EXPECT_STREQ(app.m_pszAppName, "signdesk");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetThread(), &app);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        CWnd frame;
        frame.m_hWnd = reinterpret_cast<HWND>(0x1234);
        app.m_pMainWnd = &frame;
        EXPECT_EQ(AfxGetMainWnd(), &frame);
        EXPECT_EQ(AfxGetMainWnd()->GetSafeHwnd(), frame.m_hWnd);

        CWinThread other;
        // SdSetCurrentThread returns the thread it replaces. The main window follows the current
        // thread, so it is null under a thread that has none, while the application stays.
        EXPECT_EQ(SdSetCurrentThread(&other), &app);
        EXPECT_EQ(AfxGetThread(), &other);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_EQ(AfxGetApp(), &app);
        // The application is made current again before it is destroyed.
        SdSetCurrentThread(&app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetThread(), nullptr);
}

TEST(CWinAppTest, ExceptionsReportThroughTheApplicationsMessageBox) {
    CWinApp app("signdesk");
    SdClearMessageBoxes();
    SdPushMessageBoxAnswer(IDOK);
    // ReportError shows the archive message with the file name, captioned with the application
    // name and an exclamation icon.
    CArchiveException error(CArchiveException::badSchema, "doc.wtp");
    EXPECT_EQ(error.ReportError(), IDOK);
    SdPushMessageBoxAnswer(IDNO);
    // A yes/no question gets the question icon added; queued answers are used in the order they
    // were pushed.
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNO), IDNO);
    const std::vector<SdMessageBoxRecord> log = SdMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].text.find("doc.wtp"), std::string::npos) << log[0].text;
    EXPECT_EQ(log[0].caption, "signdesk");
    EXPECT_EQ(log[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(log[1].style, MB_YESNO | MB_ICONQUESTION);
    SdClearMessageBoxes();
}

// Framework objects of static storage made before the handle maps' first use (the application
// object and what it holds) go after the maps at exit and still detach from them: the program
// ends with 0 (under the sanitizer, with no use of a map that went).
TEST(ProgramExitTest, ObjectsMadeBeforeTheHandleMapsDetachFromThemAtExit) {
    // The exit-order program's path is quoted for the shell, and its error output joined to
    // standard output.
    EXPECT_EQ(BoundedProgram::Run(std::string("'") + MFC_EXIT_ORDER + "' 2>&1"), 0);
}
