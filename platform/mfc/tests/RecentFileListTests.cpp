// The application's recent files: the list in the profile, the File menu filled from the
// placeholder item of the first entry's command, and the entries opened from the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/mfc-test-ids.h"
#include "mfc/afx.h"
#include "testing/PlatformTest.h"
#include "win32/menu.h"
#include "win32/module.h"

namespace {

namespace fs = std::filesystem;

// A plan: one number.
class RecentPlanDoc : public CDocument {
    DECLARE_DYNCREATE(RecentPlanDoc)
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    // The save question: counted, and answered as the test says.
    BOOL SaveModified() override {
        ++m_asked;
        return m_mayDrop;
    }
    LONG m_value = 0;
    int m_asked = 0;
    BOOL m_mayDrop = TRUE;
};
IMPLEMENT_DYNCREATE(RecentPlanDoc, CDocument)

class RecentPlanView : public CView {
    DECLARE_DYNCREATE(RecentPlanView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(RecentPlanView, CView)

class RecentPlanFrame : public CFrameWnd {
    DECLARE_DYNCREATE(RecentPlanFrame)
};
IMPLEMENT_DYNCREATE(RecentPlanFrame, CFrameWnd)

class RecentFileListTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA(MFC_TEST_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        NewApp();
        // The current folder matters to what an entry shows: the test's own, given back after.
        std::error_code unknown;
        folderBefore = fs::current_path(unknown);
        fs::current_path(DataFolder());
    }
    void TearDown() override {
        std::error_code gone;
        if (!folderBefore.empty()) fs::current_path(folderBefore, gone);
        PlatformTest::TearDown(); // the frame goes, and the document with it
        app.reset();
        AfxSetResourceHandle(previous);
        if (module != nullptr) ::FreeLibrary(module);
    }
    // A new run of the program on the test's profile, its list read.
    void NewApp() {
        app.reset();
        app = std::make_unique<CWinApp>("Recent App");
        app->m_pszProfileName = strdup(Profile().c_str());
        app->LoadStdProfileSettings(4);
    }
    // The frame, made with a new document.
    void StartFrame() {
        app->AddDocTemplate(new CSingleDocTemplate(IDR_RECENTFRAME, RUNTIME_CLASS(RecentPlanDoc),
                                                   RUNTIME_CLASS(RecentPlanFrame),
                                                   RUNTIME_CLASS(RecentPlanView)));
        app->OnFileNew();
        frame = DYNAMIC_DOWNCAST(CFrameWnd, app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        doc = DYNAMIC_DOWNCAST(RecentPlanDoc, frame->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
    }
    fs::path Profile() const { return DataFolder() / "test.ini"; }
    std::string ProfileText() const {
        std::ifstream in(Profile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A plan file of the value, saved by the document without taking its name.
    std::string Plan(const std::string& name, LONG value) {
        const std::string path = (DataFolder() / name).string();
        const LONG kept = doc->m_value;
        doc->m_value = value;
        EXPECT_TRUE(doc->OnSaveDocument(path.c_str()));
        doc->m_value = kept;
        return path;
    }
    std::vector<std::string> List() const {
        std::vector<std::string> list;
        for (int i = 0; i < app->m_recentFiles.GetSize(); ++i)
            list.emplace_back(LPCSTR(app->m_recentFiles[i]));
        return list;
    }
    // The File menu as it opens: "text id", "~text id" when greyed, "-" for a separator. Every
    // item is enabled before, so that what is greyed is what this opening's update said.
    std::vector<std::string> FileMenu() {
        HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
        for (int i = 0; i < ::GetMenuItemCount(file); ++i)
            ::EnableMenuItem(file, UINT(i), MF_BYPOSITION | MF_ENABLED);
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
        std::vector<std::string> items;
        for (int i = 0; i < ::GetMenuItemCount(file); ++i) {
            const UINT state = ::GetMenuState(file, UINT(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                items.emplace_back("-");
                continue;
            }
            char text[256] = {};
            ::GetMenuStringA(file, UINT(i), text, sizeof text, MF_BYPOSITION);
            items.push_back(std::string((state & MF_GRAYED) ? "~" : "") + text + " " +
                            std::to_string(::GetMenuItemID(file, i)));
        }
        return items;
    }
    // The command as the menu sends it.
    void Command(UINT id) {
        frame->SendMessage(WM_COMMAND, id, 0);
        PumpMessages();
    }

    std::unique_ptr<CWinApp> app;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
    fs::path folderBefore;
    CFrameWnd* frame = nullptr;
    RecentPlanDoc* doc = nullptr;
};

} // namespace

// The list is written to the profile as it changes and read by the next run: whole paths,
// newest first, four at most; blanks and quotes at a name's ends come back as they were.
TEST_F(RecentFileListTest, TheListGoesToTheProfileAtOnceAndComesBackInTheNextRun) {
    const std::string folder = DataFolder().string();
    for (const std::string name : {"a.pln", "b.pln", "c.pln", "d.pln", "e.pln", "c.pln"})
        app->AddToRecentFileList((folder + "/" + name).c_str());
    app->AddToRecentFileList((folder + "/ends in a blank.pln ").c_str());
    app->AddToRecentFileList((folder + "/'quoted'").c_str());
    const std::vector<std::string> expected = {folder + "/'quoted'",
                                               folder + "/ends in a blank.pln ", folder + "/c.pln",
                                               folder + "/e.pln"};
    EXPECT_EQ(List(), expected);
    const std::string text = ProfileText();
    EXPECT_NE(text.find("[Recent File List]"), std::string::npos) << text;
    EXPECT_NE(text.find("File3=" + folder + "/c.pln"), std::string::npos) << text;
    NewApp();
    EXPECT_EQ(List(), expected);

    // Not listed: no name, a name with a control character (no profile line holds it). A
    // relative name is listed from the current folder.
    app->AddToRecentFileList("");
    app->AddToRecentFileList((folder + "/line\nbreak.pln").c_str());
    app->AddToRecentFileList((folder + "/tab\t.pln").c_str());
    EXPECT_EQ(List(), expected);
    app->AddToRecentFileList("./relative.pln");
    EXPECT_EQ(List().front(), (fs::current_path() / "relative.pln").string());

    // Junk in the section: empty and repeated entries are passed over; a shorter list deletes
    // the keys it no longer fills.
    std::ofstream(Profile(), std::ios::binary)
        << "[Recent File List]\r\nFile1=/p/one.pln\r\nFile2=\r\nFile3=/p/one.pln\r\n"
           "File4=/p/two.pln\r\n";
    NewApp();
    EXPECT_EQ(List(), (std::vector<std::string>{"/p/one.pln", "/p/two.pln"}));
    app->AddToRecentFileList("/p/two.pln");
    NewApp();
    EXPECT_EQ(List(), (std::vector<std::string>{"/p/two.pln", "/p/one.pln"}));
    EXPECT_EQ(ProfileText().find("File3"), std::string::npos) << ProfileText();
}

// The placeholder becomes the entries, numbered as their keys, with the separator and Exit after
// them; the items after the list are still updated (Open and Exit have no handler here: greyed).
// An empty list shows nothing, neither the placeholder nor its separator, and comes back in its
// place.
TEST_F(RecentFileListTest, TheFileMenuListsTheEntriesInPlaceOfThePlaceholder) {
    StartFrame();
    const std::vector<std::string> empty = {"~&Open... 57601", "-", "~E&xit 57665"};
    EXPECT_EQ(FileMenu(), empty);
    EXPECT_EQ(FileMenu(), empty) << "opened again";
    app->AddToRecentFileList("/p/one.pln");
    app->AddToRecentFileList("/p/two.pln");
    const std::vector<std::string> two = {"~&Open... 57601",     "-", "&1 /p/two.pln 57616",
                                          "&2 /p/one.pln 57617", "-", "~E&xit 57665"};
    EXPECT_EQ(FileMenu(), two);
    EXPECT_EQ(FileMenu(), two) << "opened again";
    app->AddToRecentFileList("/p/three.pln");
    app->AddToRecentFileList("/p/four.pln");
    app->AddToRecentFileList("/p/five.pln");
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"~&Open... 57601", "-", "&1 /p/five.pln 57616",
                                                    "&2 /p/four.pln 57617", "&3 /p/three.pln 57618",
                                                    "&4 /p/two.pln 57619", "-", "~E&xit 57665"}));
    app->m_recentFiles.RemoveAt(1, 3);
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"~&Open... 57601", "-", "&1 /p/five.pln 57616",
                                                    "-", "~E&xit 57665"}));
    app->m_recentFiles.RemoveAll();
    EXPECT_EQ(FileMenu(), empty);
    // What the commands' update says before they run: the first entry only with a list.
    CTestCmdUI state;
    state.m_nID = ID_FILE_MRU_FILE1;
    frame->OnCmdMsg(ID_FILE_MRU_FILE1, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_FALSE(state.m_bEnabled);
    // A list again: back in its place, with its separator and its placeholder's text in mind.
    app->AddToRecentFileList("/p/six.pln");
    EXPECT_EQ(FileMenu(), (std::vector<std::string>{"~&Open... 57601", "-", "&1 /p/six.pln 57616",
                                                    "-", "~E&xit 57665"}));
    app->m_recentFiles.RemoveAll();
    EXPECT_EQ(FileMenu(), empty);
}

// An entry shows its name in its letters; a long path keeps its root and file's name and as
// many of its last folders as fit in 30 letters, "..." for the others; the file's name is never
// cut; a file of the current folder shows its name alone; an '&' is doubled.
TEST_F(RecentFileListTest, AnEntryShowsItsPathShortenedInTheMiddle) {
    StartFrame();
    const std::string here = fs::current_path().string();
    const struct {
        std::string path, shown;
    } cases[] = {
        {"/home/ann/shop/Łódź Żółć.wtp", "/home/ann/shop/Łódź Żółć.wtp"}, // 28 letters, 35 bytes
        {"/home/ann/designs/shop/Łódź.wtp", "/.../ann/designs/shop/Łódź.wtp"},
        {"/home/ann/designs/customers/2024/bakery/sign.wtp", "/.../2024/bakery/sign.wtp"},
        {"/home/ann/a-very-long-folder-name-indeed/x.wtp", "/.../x.wtp"},
        {"/home/ann/designs/a design with a long long name.wtp",
         "a design with a long long name.wtp"},
        {"C:\\Designs\\Customers\\2024\\Bakery\\sign.wtp", "C:\\...\\2024\\Bakery\\sign.wtp"},
        {"/srv/R&D/plan.wtp", "/srv/R&&D/plan.wtp"},
        {here + "/in the current folder.wtp", "in the current folder.wtp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        app->m_recentFiles.RemoveAll();
        app->m_recentFiles.Add(c.path.c_str());
        const std::vector<std::string> menu = FileMenu();
        ASSERT_GE(menu.size(), 3u);
        EXPECT_EQ(menu[2], "&1 " + c.shown + " 57616");
    }
}

// The document lists its file as it takes the name of one it opened or saved; a copy saved
// without taking the name, a name taken without listing and a new document are not listed.
TEST_F(RecentFileListTest, OpenAndSaveListTheFileCopiesAndUntitledDocumentsAreNot) {
    StartFrame();
    const std::string a = Plan("a.pln", 1), b = Plan("b.pln", 2);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(app->OpenDocumentFile(a.c_str()), doc);
    EXPECT_EQ(List(), (std::vector<std::string>{a}));
    const std::string saved = (DataFolder() / "saved.pln").string();
    EXPECT_TRUE(doc->DoSave(saved.c_str()));
    const std::string copy = (DataFolder() / "copy.pln").string();
    EXPECT_TRUE(doc->DoSave(copy.c_str(), FALSE));
    doc->SetPathName(b.c_str(), FALSE);
    app->OnFileNew();
    EXPECT_EQ(List(), (std::vector<std::string>{saved, a}));
}

// Choosing an entry opens it as File Open does: the save question first (Cancel opens nothing
// and keeps the list), then the file, which goes to the top. A file no longer there is told,
// naming it, without the save question, and leaves the list and the profile.
TEST_F(RecentFileListTest, ChoosingAnEntryOpensItAndAVanishedOneLeavesTheList) {
    StartFrame();
    const std::string a = Plan("a.pln", 1), b = Plan("b.pln", 2), c = Plan("c.pln", 3);
    for (const std::string& path : {c, b, a})
        app->AddToRecentFileList(path.c_str());
    ASSERT_EQ(List(), (std::vector<std::string>{a, b, c}));

    doc->m_mayDrop = FALSE;
    Command(ID_FILE_MRU_FILE2);
    EXPECT_EQ(doc->m_asked, 1);
    EXPECT_EQ(doc->m_value, 0);
    EXPECT_EQ(List(), (std::vector<std::string>{a, b, c}));

    doc->m_mayDrop = TRUE;
    Command(ID_FILE_MRU_FILE2);
    EXPECT_EQ(doc->m_asked, 2);
    EXPECT_EQ(doc->m_value, 2);
    EXPECT_EQ(doc->GetPathName(), CString(b.c_str()));
    EXPECT_EQ(List(), (std::vector<std::string>{b, a, c}));

    fs::remove(c);
    PushMessageBoxAnswer(IDOK);
    Command(ID_FILE_MRU_FILE3);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find(c), std::string::npos) << MessageBoxLog()[0].text;
    EXPECT_EQ(doc->m_asked, 2);
    EXPECT_EQ(doc->m_value, 2);
    EXPECT_EQ(List(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(ProfileText().find("c.pln"), std::string::npos) << ProfileText();
    NewApp();
    EXPECT_EQ(List(), (std::vector<std::string>{b, a}));
}

// A file is listed once, under one whole path, whatever form names it: from the current folder,
// without ".", "..", doubled separators or '\\'; links are kept as named, and names differing by
// case are different files. Entries read at start are put in the same form, and one naming a
// file listed before is passed over.
TEST_F(RecentFileListTest, AFileIsListedOnceUnderOneWholePathWhateverFormNamesIt) {
    const std::string here = fs::current_path().string();
    fs::create_directories(DataFolder() / "designs" / "sub");
    fs::create_directory_symlink("designs", DataFolder() / "link");
    const std::string a = here + "/designs/a.pln";
    const struct {
        std::string given, listed;
    } cases[] = {
        {a, a},
        {here + "/designs/./a.pln", a},
        {here + "/designs//a.pln", a},
        {here + "//designs///a.pln", a},
        {here + "/designs/sub/../a.pln", a},
        {here + "/designs/sub/../../designs/./a.pln", a},
        {here + "\\designs\\a.pln", a},
        {"designs/a.pln", a},
        {"./designs/a.pln", a},
        {"designs/sub/../a.pln", a},
        {"sub/../designs//a.pln", a},
        {"/../..//p/./x.pln", "/p/x.pln"},
        {here + "/link/a.pln", here + "/link/a.pln"},
        {here + "/designs/A.pln", here + "/designs/A.pln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        app->m_recentFiles.RemoveAll();
        app->AddToRecentFileList(a.c_str());
        app->AddToRecentFileList(c.given.c_str());
        ASSERT_FALSE(List().empty());
        EXPECT_EQ(List().front(), c.listed);
        EXPECT_EQ(List().size(), c.listed == a ? 1u : 2u);
    }

    // The forms the list has read from a profile written by hand: a relative entry and its
    // whole path, a file named three ways.
    std::ofstream(Profile(), std::ios::binary)
        << "[Recent File List]\r\nFile1=designs/a.pln\r\nFile2=" << a << "\r\nFile3=" << here
        << "//designs/./b.pln\r\nFile4=" << here << "/designs/sub/../b.pln\r\n";
    NewApp();
    const std::string b = here + "/designs/b.pln";
    EXPECT_EQ(List(), (std::vector<std::string>{a, b}));
    app->AddToRecentFileList("designs/c.pln");
    const std::string text = ProfileText();
    EXPECT_NE(text.find("File1=" + here + "/designs/c.pln\r\nFile2=" + a + "\r\nFile3=" + b),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("File4"), std::string::npos) << text;
}
