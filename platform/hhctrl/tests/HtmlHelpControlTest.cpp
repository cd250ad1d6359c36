// The help control module as the program binds it: by its control's name and ordinal 14.
// A stand-in xdg-open first on PATH records what it was asked to open.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/PlatformTest.h"
#include "testing/XvfbServer.h"
#include "win32/DisplayBackend.h"
#include "win32/help.h"
#include "win32/module.h"
#include "win32/resource.h"

namespace {

using HelpEntry = HWND (*)(HWND, LPCSTR, UINT, DWORD_PTR);

class HtmlHelpControlTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA("hhctrl.ocx");
        ASSERT_NE(module, nullptr);
        entry = reinterpret_cast<HelpEntry>(
            reinterpret_cast<void (*)()>(::GetProcAddress(module, MAKEINTRESOURCEA(14))));
        ASSERT_NE(entry, nullptr);
        const std::filesystem::path bin = DataFolder() / "bin";
        std::filesystem::create_directories(bin);
        opened = DataFolder() / "opened";
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
        SdClearHelpLog();
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        SdDisconnectDisplay();
        if (module != nullptr) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }
    // The lines the stand-in viewer wrote, once there are `count` (at most 10 s).
    std::vector<std::string> Opened(size_t count) const {
        std::vector<std::string> lines;
        for (int tries = 0; tries < 1000; ++tries) {
            lines.clear();
            std::ifstream in(opened);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }

    HMODULE module = nullptr;
    HelpEntry entry = nullptr;
    std::filesystem::path opened;
    std::string savedPath;
};

TEST_F(HtmlHelpControlTest, HeadlessEachRequestIsLoggedAndNothingOpens) {
    EXPECT_EQ(entry(nullptr, "/p/signdesk.chm", HH_HELP_CONTEXT, 0x20000 + 181), nullptr);
    entry(nullptr, "/p/signdesk.chm", HH_DISPLAY_TOPIC, 0);
    const std::vector<SdHelpRecord> log = SdHelpLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].viewer, "HtmlHelp");
    EXPECT_EQ(log[0].file, "/p/signdesk.chm");
    EXPECT_EQ(log[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(log[0].data, 0x20000u + 181);
    EXPECT_EQ(log[1].command, HH_DISPLAY_TOPIC);
    EXPECT_FALSE(std::filesystem::exists(opened));
}

TEST_F(HtmlHelpControlTest, WithADisplayTheFileOpensInTheDesktopsViewer) {
    XvfbServer& server = XvfbServer::Shared();
    if (server.Name().empty()) GTEST_SKIP() << server.WhyNot();
    char reason[256] = {};
    ASSERT_TRUE(SdConnectDisplay(server.Name().c_str(), reason, sizeof reason)) << reason;
    const std::string file = (DataFolder() / "my help.chm").string();
    entry(nullptr, file.c_str(), HH_HELP_CONTEXT, 7);
    EXPECT_EQ(Opened(1), std::vector<std::string>{file});
    // A topic inside the file opens the file.
    entry(nullptr, (file + "::/index.htm").c_str(), HH_DISPLAY_TOPIC, 0);
    EXPECT_EQ(Opened(2), (std::vector<std::string>{file, file}));
    EXPECT_EQ(SdHelpLog().size(), 2u);
}

// A help folder: the viewer gets the page the context map names, with its anchor, as a file
// URL; the default topic and an unknown context get the folder's index page.
TEST_F(HtmlHelpControlTest, AHelpFolderOpensTheMappedPage) {
    XvfbServer& server = XvfbServer::Shared();
    if (server.Name().empty()) GTEST_SKIP() << server.WhyNot();
    char reason[256] = {};
    ASSERT_TRUE(SdConnectDisplay(server.Name().c_str(), reason, sizeof reason)) << reason;
    const std::filesystem::path folder = DataFolder() / "my help.chm";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "context.map")
        << "# id page\n0x10000 index.html\n0x1e100 menu-1.html#c57600\n"
        << "131258 dialog-186.html\n";
    const std::string url = "file://" + DataFolder().string() + "/my%20help.chm/";
    entry(nullptr, folder.c_str(), HH_HELP_CONTEXT, 0x1e100);
    entry(nullptr, folder.c_str(), HH_HELP_CONTEXT, 0x20000 + 186);
    entry(nullptr, folder.c_str(), HH_HELP_CONTEXT, 0x12345);
    entry(nullptr, folder.c_str(), HH_DISPLAY_TOPIC, 0);
    entry(nullptr, (folder.string() + "::/first-sign.html").c_str(), HH_DISPLAY_TOPIC, 0);
    // Each request starts a viewer of its own, so their log lines may come in any order.
    std::vector<std::string> opened = Opened(5);
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected{url + "menu-1.html#c57600", url + "dialog-186.html",
                                      url + "index.html", url + "index.html",
                                      url + "first-sign.html"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
}

// No page shown: without xdg-open on PATH, or with one that finds no viewer for the page, the
// user is told so, with the page's address to open by hand: the help file's path, or the
// page's file URL in a help folder.
TEST_F(HtmlHelpControlTest, APageThatCannotBeShownIsToldWithItsAddress) {
    XvfbServer& server = XvfbServer::Shared();
    if (server.Name().empty()) GTEST_SKIP() << server.WhyNot();
    char reason[256] = {};
    ASSERT_TRUE(SdConnectDisplay(server.Name().c_str(), reason, sizeof reason)) << reason;
    const std::filesystem::path folder = DataFolder() / "my help.chm";
    std::filesystem::create_directories(folder);
    const std::string file = (DataFolder() / "plain.chm").string();
    const std::filesystem::path lacking = DataFolder() / "lacking";
    std::filesystem::create_directories(lacking);
    const std::filesystem::path refusing = DataFolder() / "refusing";
    std::filesystem::create_directories(refusing);
    // xdg-open's own status when no program takes the page.
    std::ofstream(refusing / "xdg-open") << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(refusing / "xdg-open", std::filesystem::perms::owner_all);
    struct Case {
        std::filesystem::path path;
        const char* why;
    };
    for (const Case& c : {Case{lacking, "xdg-open, which hands pages to the desktop's viewer, "
                                        "was not found"},
                          Case{refusing, "xdg-open ended with status 3"}}) {
        SCOPED_TRACE(c.path.filename().string());
        ::setenv("PATH", c.path.c_str(), 1);
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDOK);
        PushMessageBoxAnswer(IDOK);
        const HWND owner = reinterpret_cast<HWND>(0x1234);
        entry(owner, folder.c_str(), HH_DISPLAY_TOPIC, 0);
        entry(owner, file.c_str(), HH_HELP_CONTEXT, 7);
        const std::vector<SdMessageBoxRecord> boxes = MessageBoxLog();
        ASSERT_EQ(boxes.size(), 2u);
        const std::string addresses[] = {
            "file://" + DataFolder().string() + "/my%20help.chm/index.html", file};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(boxes[i].owner, owner);
            EXPECT_EQ(boxes[i].style & MB_ICONMASK, MB_ICONEXCLAMATION);
            EXPECT_NE(boxes[i].text.find("could not be shown"), std::string::npos) << boxes[i].text;
            EXPECT_NE(boxes[i].text.find(c.why), std::string::npos) << boxes[i].text;
            EXPECT_NE(boxes[i].text.find("\n" + addresses[i]), std::string::npos) << boxes[i].text;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(opened));
}

} // namespace
