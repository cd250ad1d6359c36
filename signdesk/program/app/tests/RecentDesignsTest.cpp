// The designs opened or saved last, in the File menu and in Application.ini: kept across a
// restart, opened from the menu after the save question, a vanished one told and taken off;
// an untitled design and the autosave copies are never listed, and a design recovered from its
// copy is listed under its own path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CView.h>
#include <mfc/FrameworkIds.h>
#include <model/CPathObj.h>
#include <pathkit/Path.h>
#include <testing/DialogDriver.h>
#include <win32/commdlg.h>
#include <win32/menu.h>

#include "SignAppFixture.h"

namespace {

namespace fs = std::filesystem;

class RecentDesignsTest : public SignAppTest {
protected:
    // The program's file commands make the design folder the current one: the test starts in
    // its own folder and leaves the current folder as it found it.
    void SetUp() override {
        SignAppTest::SetUp();
        designs = DataFolder() / "designs";
        fs::create_directories(designs);
        std::error_code unknown;
        folderBefore = fs::current_path(unknown);
        fs::current_path(DataFolder());
    }
    void TearDown() override {
        std::error_code gone;
        if (!folderBefore.empty()) fs::current_path(folderBefore, gone);
        SignAppTest::TearDown();
    }
    // A copy of the sample design.
    std::string Design(const std::string& name) {
        const fs::path path = designs / name;
        fs::copy_file(programDir / "Sample.wtp", path, fs::copy_options::overwrite_existing);
        return path.string();
    }
    CSignDoc* Doc() const {
        return dynamic_cast<CSignDoc*>(Frame()->GetActiveView()->GetDocument());
    }
    std::vector<std::string> List() const {
        std::vector<std::string> list;
        for (int i = 0; i < app->m_recentFiles.GetSize(); ++i)
            list.emplace_back(LPCSTR(app->m_recentFiles[i]));
        return list;
    }
    // The File menu's items after Print Setup, as it opens: "text id", "~text id" when greyed,
    // "-" for a separator.
    std::vector<std::string> RecentItems() {
        HMENU file = ::GetSubMenu(::GetMenu(Frame()->m_hWnd), 0);
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
        std::vector<std::string> items;
        bool listed = false;
        for (int i = 0; i < ::GetMenuItemCount(file); ++i) {
            const UINT id = ::GetMenuItemID(file, i);
            if (!listed) {
                listed = id == ID_FILE_PRINT_SETUP;
                continue;
            }
            if (::GetMenuState(file, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
                items.emplace_back("-");
                continue;
            }
            char text[512] = {};
            ::GetMenuStringA(file, UINT(i), text, sizeof text, MF_BYPOSITION);
            const bool grey = ::GetMenuState(file, UINT(i), MF_BYPOSITION) & MF_GRAYED;
            items.push_back(std::string(grey ? "~" : "") + text + " " + std::to_string(id));
        }
        return items;
    }
    // The command as the menu sends it.
    void Choose(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id);
        PumpMessages();
    }
    // A new run of the program on the same settings folder.
    void Restart() {
        Exit();
        NewApp();
        ASSERT_TRUE(Start());
    }

    fs::path designs, folderBefore;
};

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(RecentDesignsTest, OpenedAndSavedDesignsAreListedAndComeBackAfterARestart) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(List().empty());
    // None while there are none.
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"-", "E&xit 57665"}));

    const std::string lodz = Design("Łódź.wtp");
    ASSERT_NE(app->OpenDocumentFile(lodz.c_str()), nullptr);
    // Save As under a name with an '&', through the file dialog.
    const std::string shop = (designs / "Shop & Co.wtp").string();
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, shop);
        sdtest::Click(hwnd, IDOK);
    });
    Choose(ID_FILE_SAVE_AS);
    ASSERT_EQ(std::string(Doc()->GetPathName()), shop);
    Choose(ID_FILE_SAVE);
    EXPECT_EQ(List(), (std::vector<std::string>{shop, lodz}));
    // Designs of the current folder show their names alone, others their paths.
    fs::current_path(DataFolder());
    std::vector<std::string> items = RecentItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].rfind("&1 /", 0), 0u) << items[1];
    EXPECT_TRUE(EndsWith(items[1], "/Shop && Co.wtp 57616")) << items[1];
    EXPECT_EQ(items[2].rfind("&2 /", 0), 0u) << items[2];
    EXPECT_TRUE(EndsWith(items[2], "/Łódź.wtp 57617")) << items[2];
    fs::current_path(designs);
    items = RecentItems();
    EXPECT_EQ(items, (std::vector<std::string>{"-", "&1 Shop && Co.wtp 57616", "&2 Łódź.wtp 57617",
                                               "-", "E&xit 57665"}));

    // The next run lists them from Application.ini and opens the second from the menu.
    Restart();
    EXPECT_EQ(List(), (std::vector<std::string>{shop, lodz}));
    EXPECT_EQ(RecentItems(), items);
    const std::string profile = ReadProfile();
    EXPECT_NE(profile.find("[Recent File List]"), std::string::npos) << profile;
    EXPECT_NE(profile.find("File2=" + lodz), std::string::npos) << profile;
    Choose(ID_FILE_MRU_FILE2);
    EXPECT_EQ(std::string(Doc()->GetPathName()), lodz);
    EXPECT_EQ(Doc()->m_sheet.GetSize(), 7);
    EXPECT_EQ(List(), (std::vector<std::string>{lodz, shop}));
    Exit();
}

TEST_F(RecentDesignsTest, TheSaveQuestionComesFirstAndAVanishedDesignIsToldAndTakenOff) {
    ASSERT_TRUE(Start());
    const std::string a = Design("a.wtp"), b = Design("b.wtp");
    ASSERT_NE(app->OpenDocumentFile(a.c_str()), nullptr);
    ASSERT_NE(app->OpenDocumentFile(b.c_str()), nullptr);
    ASSERT_EQ(List(), (std::vector<std::string>{b, a}));

    // Cancel at the question: nothing opens, the list stays.
    Doc()->SetModifiedFlag(TRUE);
    PushMessageBoxAnswer(IDCANCEL);
    Choose(ID_FILE_MRU_FILE2);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("Save changes to b.wtp?"), std::string::npos)
        << MessageBoxLog()[0].text;
    EXPECT_EQ(std::string(Doc()->GetPathName()), b);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(List(), (std::vector<std::string>{b, a}));
    PushMessageBoxAnswer(IDNO);
    Choose(ID_FILE_MRU_FILE2);
    EXPECT_EQ(std::string(Doc()->GetPathName()), a);
    EXPECT_EQ(List(), (std::vector<std::string>{a, b}));

    // b is gone: told, naming it, before any question; the design stays as it was.
    fs::remove(b);
    Doc()->SetModifiedFlag(TRUE);
    PushMessageBoxAnswer(IDOK);
    Choose(ID_FILE_MRU_FILE2);
    ASSERT_EQ(MessageBoxLog().size(), 3u);
    EXPECT_NE(MessageBoxLog()[2].text.find(b), std::string::npos) << MessageBoxLog()[2].text;
    EXPECT_EQ(std::string(Doc()->GetPathName()), a);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(List(), (std::vector<std::string>{a}));
    const std::vector<std::string> items = RecentItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(EndsWith(items[1], "a.wtp 57616")) << items[1];
    Doc()->SetModifiedFlag(FALSE);
    Restart();
    EXPECT_EQ(List(), (std::vector<std::string>{a}));
    Exit();
}

// Autosave writes copies: of the untitled design, then of a named one. Only the named design is
// listed, under its own path.
TEST_F(RecentDesignsTest, UntitledDesignsAndAutosaveCopiesAreNeverListed) {
    ASSERT_TRUE(Start());
    auto* box = new CPathObj;
    BuildBox(floatBBox(10, 10, 60, 40), box->m_path);
    box->m_path.Prepare();
    box->RefreshBBox();
    Doc()->AddObject(box, TRUE, -1);
    Doc()->SetModifiedFlag(TRUE);
    Doc()->OnAutoSave();
    ASSERT_FALSE(Doc()->m_strAutoSavePath.IsEmpty());
    EXPECT_TRUE(fs::exists(std::string(Doc()->m_strAutoSavePath)));
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(RecentItems(), (std::vector<std::string>{"-", "E&xit 57665"}));

    const std::string plan = Design("plan.wtp");
    PushMessageBoxAnswer(IDNO); // the untitled design is not saved
    ASSERT_NE(app->OpenDocumentFile(plan.c_str()), nullptr);
    Doc()->m_sheet.GetObj(1)->SetColor(RGB(1, 2, 3));
    Doc()->SetModifiedFlag(TRUE);
    Doc()->OnAutoSave();
    EXPECT_TRUE(fs::exists(std::string(Doc()->m_strAutoSavePath)));
    EXPECT_EQ(List(), (std::vector<std::string>{plan}));
    EXPECT_EQ(ReadProfile().find("autosave"), std::string::npos) << ReadProfile();
    Doc()->SetModifiedFlag(FALSE);
    Exit();
}

// A run that ended without closing its design left a newer autosave copy: Yes at the next start
// opens it as the design, which is listed under its own path, never the copy's.
TEST_F(RecentDesignsTest, ADesignRecoveredFromItsCopyIsListedUnderItsOwnPath) {
    const std::string plan = Design("plan.wtp");
    const fs::path data = std::string(GetDataFolder());
    fs::create_directories(data);
    fs::last_write_time(plan, fs::file_time_type::clock::now() - std::chrono::seconds(600));
    fs::copy_file(plan, data / "plan.autosave.wtp");
    std::ofstream(data / "AutoSave.ini") << "[Designs]\nplan.autosave.wtp=" << plan << "\n";
    PushMessageBoxAnswer(IDYES);
    ASSERT_TRUE(Start());
    ASSERT_EQ(std::string(Doc()->GetPathName()), plan);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(List(), (std::vector<std::string>{plan}));
    Doc()->SetModifiedFlag(FALSE);
    Exit();
}

// A design is listed once, under its whole path, however it was named: opened from a relative
// path as the command line gives it, saved under a name with "./" and "..", or read from an
// Application.ini entry written relative beside its whole path. The design and its folder are
// kept whole too, so that Save, which makes that folder the current one, writes its own file.
TEST_F(RecentDesignsTest, ADesignNamedInOtherFormsIsListedOnceAndSavedToItsOwnFile) {
    const fs::path other = DataFolder() / "other";
    fs::create_directories(other / "designs");
    fs::create_directories(designs / "sub");
    const std::string plan = Design("plan.wtp");
    WriteProfile("[Settings]\r\nWMPPath=" + other.string() +
                 "\r\n[Recent File List]\r\nFile1=designs/plan.wtp\r\nFile2=" + plan +
                 "\r\nFile3=designs/sub/../plan.wtp\r\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(List(), (std::vector<std::string>{plan}));

    ASSERT_NE(app->OpenDocumentFile("./designs//./plan.wtp"), nullptr);
    EXPECT_EQ(std::string(Doc()->GetPathName()), plan);
    EXPECT_EQ(List(), (std::vector<std::string>{plan}));
    EXPECT_EQ(std::string(Settings().Doc.WMPPath), designs.string()) << "the design folder, whole";
    Doc()->m_sheet.GetObj(1)->SetColor(RGB(1, 2, 3));
    Doc()->SetModifiedFlag(TRUE);
    Choose(ID_FILE_SAVE);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog()[0].text;
    EXPECT_FALSE(fs::exists(other / "designs" / "plan.wtp"));
    EXPECT_TRUE(Bytes(plan) != Bytes(programDir / "Sample.wtp")) << "not saved to its file";

    const std::string shop = (designs / "shop.wtp").string();
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, (designs / "sub" / ".." / "." / "shop.wtp").string());
        sdtest::Click(hwnd, IDOK);
    });
    Choose(ID_FILE_SAVE_AS);
    EXPECT_EQ(std::string(Doc()->GetPathName()), shop);
    EXPECT_EQ(List(), (std::vector<std::string>{shop, plan}));
    ASSERT_NE(app->OpenDocumentFile((designs.string() + "/sub/../plan.wtp").c_str()), nullptr);
    EXPECT_EQ(List(), (std::vector<std::string>{plan, shop}));
    Restart();
    EXPECT_EQ(List(), (std::vector<std::string>{plan, shop}));
    Exit();
}
