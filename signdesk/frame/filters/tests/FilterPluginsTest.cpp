// The program's filter plug-ins: the list file, the filter menu, the folders dialog and the
// messages of a run, with rasterkit's test filters (the program folder's "testfilters").

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <mfc/CMenu.h>
#include <mfc/afx.h>
#include <rasterkit/CDib.h>
#include <rasterkit/PhotoShopInterface.h>
#include <settings/CIniFile.h>
#include <support/CFolderDialog.h>
#include <win32/ModuleTesting.h>
#include <win32/module.h>

#include "filters/CPluginDirDlg.h"
#include "filters/FilterIds.h"
#include "filters/FilterPlugins.h"
#include "testing/DialogDriver.h"
#include "testing/PlatformTest.h"

namespace {

namespace fs = std::filesystem;

// The whole file as bytes, for comparing saved list files.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The menu as text: "Popup[item=id,...]".
std::string Describe(CMenu& menu) {
    std::string out;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CString text;
        menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
        if (!out.empty()) out += " ";
        out += LPCSTR(text);
        // A submenu is written as its title followed by its items in brackets; a plain item is
        // written as title=id.
        if (CMenu* sub = menu.GetSubMenu(i)) out += "[" + Describe(*sub) + "]";
        else out += "=" + std::to_string(menu.GetMenuItemID(i));
    }
    return out;
}

class FilterPluginsTest : public PlatformTest {
protected:
    // Loads the resource module and makes it the resource handle so that strings such as the run
    // messages load from it. It then copies the test filters into the data folder's plugins
    // folder, one of them into sub, so that only a search with subfolders finds that one.
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        built = fs::path(SdProgramFolder()) / "testfilters";
        top = DataFolder() / "plugins";
        fs::create_directories(top / "sub");
        fs::copy_file(built / "TestFilters.8bf", top / "TestFilters.8bf");
        fs::copy_file(built / "PimiFilter.8bf", top / "sub" / "PimiFilter.8bf");
        list = std::string(FilterListPath()); // the data folder's
        ASSERT_EQ(fs::path(list).parent_path(), DataFolder() / "signdesk");
    }
    void TearDown() override {
        // Releases the host first, so that each test starts with a new one, then restores the
        // resource handle.
        ShutDownFilterHost();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }
    // A hand-written list file of (category, name, module) entries.
    // A hand-written list file of (category, name, module) entries.
    void WriteList(const std::vector<std::vector<std::string>>& entries,
                   std::optional<int> count = std::nullopt) {
        // Replaces the whole list file; every entry gets the same entry point, InvertFilter.
        std::ofstream out(list, std::ios::trunc);
        // The count defaults to the number of entries; passing one lets a test store a count that
        // disagrees with them.
        out << "[Main]\nNumber of Filters=" << count.value_or(int(entries.size())) << "\n";
        for (size_t i = 0; i < entries.size(); ++i)
            out << "[" << i << "]\nCathegory=" << entries[i][0] << "\nName=" << entries[i][1]
                << "\nEntry=InvertFilter\nModule=" << entries[i][2] << "\n";
    }
    // The filter menu built into an empty popup, as text.
    std::string Menu() {
        CMenu menu;
        menu.CreatePopupMenu();
        BuildFilterMenu(&menu, ID_FILTER_FIRST);
        return Describe(menu);
    }

    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path built, top;
    std::string list;
};

TEST_F(FilterPluginsTest, TheListFileRoundTrips) {
    // A search of top with subfolders finds nine filters, eight in TestFilters.8bf and one in
    // sub's PimiFilter.8bf.
    FilterHost().Collect((top.string() + ";r;").c_str());
    ASSERT_EQ(PhotoShopInterface::GetNoFilters(), 9);
    SaveFilterList(list.c_str());
    const std::string saved = Read(list);
    EXPECT_NE(saved.find("Cathegory=Colour"), std::string::npos);
    EXPECT_NE(saved.find("Number of Filters=9"), std::string::npos);

    // Emptying the list first shows that the nine come back from the file. Saving again into a
    // removed file must then give the same bytes.
    FilterHost().Collect("");
    LoadFilterList(list.c_str());
    ASSERT_EQ(PhotoShopInterface::GetNoFilters(), 9);
    fs::remove(list);
    SaveFilterList(list.c_str());
    EXPECT_EQ(Read(list), saved);

    // No file: no filters.
    fs::remove(list);
    LoadFilterList(list.c_str());
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 0);
}

TEST_F(FilterPluginsTest, TheMenuFollowsTheListOrderAndSkipsRemovedModules) {
    const std::string there = (top / "TestFilters.8bf").string();
    const std::string gone = (top / "Gone.8bf").string();
    WriteList({{"A", "one", there}, {"A", "removed", gone}, {"B", "two", there}, {"A", "three", there},
               {"C", "only removed", gone}, {"", "no category", there}});
    LoadFilterList(list.c_str());
    // Entry 1's module is gone, so id 38002 is unused. B starts a new popup, and A a third one,
    // since runs are consecutive. C's only entry is gone, so its popup stays empty and is dropped.
    // The uncategorised entry 5 becomes a plain item of the top menu as 38006.
    EXPECT_EQ(Menu(), "A[one=38001] B[two=38003] A[three=38004] no category=38006");
}

TEST_F(FilterPluginsTest, TheMenuLoadsTheListFileWhenTheListIsEmpty) {
    WriteList({{"A", "one", (top / "TestFilters.8bf").string()}});
    // The list is emptied after the file is written, so the menu must load the file itself.
    FilterHost().Collect("");
    EXPECT_EQ(Menu(), "A[one=38001]");
}

TEST_F(FilterPluginsTest, CountsAreBoundedAndNoItemGoesPastTheLastCommand) {
    PhotoShopInterface& host = FilterHost();
    host.Collect("");
    // Registered directly: 1003 filters of one category, more than the 999 ids from 38001 to
    // 38999.
    for (int i = 0; i < 1003; ++i) {
        std::snprintf(host.category, sizeof host.category, "A");
        std::snprintf(host.name, sizeof host.name, "f%d", i);
        std::snprintf(host.module, sizeof host.module, "%s", (top / "TestFilters.8bf").c_str());
        host.Register();
    }
    ASSERT_EQ(PhotoShopInterface::GetNoFilters(), 1003);
    CMenu menu;
    menu.CreatePopupMenu();
    BuildFilterMenu(&menu, ID_FILTER_FIRST);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Filters 999 to 1002 get no item, as their ids would pass ID_FILTER_LAST.
    ASSERT_EQ(popup->GetMenuItemCount(), ID_FILTER_LAST - ID_FILTER_FIRST + 1);
    EXPECT_EQ(popup->GetMenuItemID(popup->GetMenuItemCount() - 1), UINT(ID_FILTER_LAST));

    // A count that lies: beyond the list's limit it is cut; negative is none.
    WriteList({{"A", "one", (top / "TestFilters.8bf").string()}}, -4);
    LoadFilterList(list.c_str());
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 0);
    WriteList({{"A", "one", (top / "TestFilters.8bf").string()}}, 70000);
    LoadFilterList(list.c_str());
    // The file's only section is 0, so the other 65533 entries are empty ones.
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 65534);
}

TEST_F(FilterPluginsTest, TheFoldersDialogSearchesWhatItLists) {
    {
        // Directory0 names a folder that does not exist, so the dialog must not show it. The scope
        // ends the CIniFile before the dialog reads the file.
        CIniFile ini(list.c_str());
        ini.WriteInt("Main", "Number of directories", 2);
        ini.WriteString("Directory0", "Name", (DataFolder() / "missing").c_str());
        ini.WriteInt("Directory0", "Recursive", 1);
        ini.WriteString("Directory1", "Name", top.c_str());
        ini.WriteInt("Directory1", "Recursive", 1);
    }
    fs::create_directories(DataFolder() / "more");
    fs::copy_file(built / "TestFilters.8bf", DataFolder() / "more" / "Copy.8bf");
    // The folder chooser starts in the current folder; OK takes it.
    SetDialogScript(FolderDialogTemplate, [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    std::vector<std::string> shown;
    // Records the box's lines, adds the chooser's folder and confirms.
    SetDialogScript(IDD_PLUGIN_DIRS, [&](HWND hwnd) {
        HWND box = ::GetDlgItem(hwnd, IDC_PLUGIN_DIR_LIST);
        for (int i = 0; i < int(::SendMessageA(box, LB_GETCOUNT, 0, 0)); ++i) {
            char text[300] = {};
            ::SendMessageA(box, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            shown.push_back(text);
        }
        sdtest::Click(hwnd, IDC_PLUGIN_DIR_ADD);
        sdtest::Click(hwnd, IDOK);
    });
    CPluginDirDlg dialog;
    dialog.listFile = list.c_str();
    const fs::path before = fs::current_path();
    ::SetCurrentDirectoryA((DataFolder() / "more").c_str());
    // The current folder is more while the dialog runs, so Add picks it; the earlier folder is
    // restored before any check.
    const INT_PTR result = dialog.DoModal();
    fs::current_path(before);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(shown, std::vector<std::string>{top.string()});
    CIniFile ini(list.c_str());
    EXPECT_EQ(ini.GetInt("Main", "Number of directories", 99), 2u);
    // The missing folder is gone from the file. Top, still checked, is now Directory0, and the
    // added folder is Directory1, unchecked, so more is searched without subfolders.
    EXPECT_EQ(std::string(ini.GetCString("Directory0", "Name", "")), top.string());
    EXPECT_EQ(ini.GetInt("Directory0", "Recursive", 9), 1u);
    EXPECT_EQ(std::string(ini.GetCString("Directory1", "Name", "")), (DataFolder() / "more").string());
    EXPECT_EQ(ini.GetInt("Directory1", "Recursive", 9), 0u);
    EXPECT_EQ(ini.GetInt("Main", "Number of Filters", 0), 17u); // 8 + 1 below top, 8 in more
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 17);
}

TEST_F(FilterPluginsTest, ConfirmingNoFoldersWritesZeros) {
    // No folder is listed or added, so OK writes zero directories, searches nothing and clears the
    // filters found here beforehand.
    FilterHost().Collect((top.string() + ";r;").c_str());
    SetDialogScript(IDD_PLUGIN_DIRS, [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
    CPluginDirDlg dialog;
    dialog.listFile = list.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CIniFile ini(list.c_str());
    EXPECT_EQ(ini.GetInt("Main", "Number of directories", 99), 0u);
    EXPECT_EQ(ini.GetInt("Main", "Number of Filters", 99), 0u);
    EXPECT_EQ(PhotoShopInterface::GetNoFilters(), 0);
}

TEST_F(FilterPluginsTest, ARunTellsWhatKeptTheFilterFromRunning) {
    const std::string there = (top / "TestFilters.8bf").string();
    WriteList({{"A", "gone", (top / "Gone.8bf").string()}, {"A", "inverts", there}});
    LoadFilterList(list.c_str());
    // A 3 by 2 picture of 24 bits with byte value 10; one inversion gives 255 - 10 = 245.
    CDib picture(3, 2, 24);
    picture.Clear(10);
    AllowUnscriptedMessageBoxes();
    // Entry 0's module is missing, so the run returns -2 and leaves the picture as it was, since
    // the next run's single inversion gives 245.
    EXPECT_EQ(RunPhotoShopFilter(0, nullptr, picture), -2);
    EXPECT_EQ(RunPhotoShopFilter(1, nullptr, picture), 0);
    EXPECT_EQ(picture.GetBits()[0], 245);
    // The same module with an entry it lacks.
    WriteList({{"A", "inverts", there}});
    // The temporary CIniFile replaces entry 0's entry point before the list is loaded.
    CIniFile(list.c_str()).WriteString("0", "Entry", "NoSuchEntry");
    LoadFilterList(list.c_str());
    EXPECT_EQ(RunPhotoShopFilter(0, nullptr, picture), -3);
    auto log = MessageBoxLog();
    // One message per failed run, in order, and none for the run that succeeded.
    ASSERT_EQ(log.size(), 2u);
    CString notLoaded, noEntry;
    notLoaded.LoadString(IDS_FILTER_NOT_LOADED);
    noEntry.LoadString(IDS_FILTER_NO_ENTRY);
    EXPECT_EQ(log[0].text, std::string(notLoaded));
    EXPECT_EQ(log[1].text, std::string(noEntry));
    // The run that returned -3 left the picture as the earlier inversion made it.
    EXPECT_EQ(picture.GetBits()[0], 245);
}

} // namespace
