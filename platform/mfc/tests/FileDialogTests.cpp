// The old-style file dialog driven by scripts.

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "data/mfc-test-ids.h"
#include "mfc/afx.h"
#include "testing/DialogDriver.h"
#include "testing/PlatformTest.h"
#include "win32/module.h"
#include "win32/nls.h"
#include "win32/userdraw.h"
#include "win32/wingdi.h"

namespace {

// The fixture gives m_folder a sub folder and four one-character files. A test can then expect
// exact list contents: three files on top, c.txt below.
class FileDialogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // sub must exist before sub/c.txt is written. Otherwise the ofstream fails without any
        // error and the lists differ.
        std::filesystem::create_directory(m_folder.path() / "sub");
        for (const char* name : {"a.txt", "b.wpl", "B2.WPL", "sub/c.txt"})
            std::ofstream(m_folder.file(name)) << "x";
    }
    // Reads every entry of a list box by index. Each entry is copied through a 256-byte buffer.
    std::vector<std::string> items(HWND dialog, int id) {
        std::vector<std::string> result;
        const int count = int(::SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ::SendDlgItemMessageA(dialog, id, LB_GETTEXT, WPARAM(i),
                                  reinterpret_cast<LPARAM>(text));
            result.push_back(text);
        }
        return result;
    }
    TempFolder m_folder;
};

// Types the name and presses OK, or, for a name after '>', double-clicks it in the file list;
// a dialog that stays open is cancelled.
void typeOrPick(HWND dialog, const char* name) {
    // A leading '>' marks a pick from the file list, and name + 1 skips the marker. The
    // double-click arrives as the LBN_DBLCLK WM_COMMAND that the list itself would send, carrying
    // the list's handle.
    if (name[0] == '>') {
        ASSERT_TRUE(sdtest::Select(dialog, lst1, name + 1));
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, lst1)));
    } else {
        sdtest::Type(dialog, edt1, name);
        sdtest::Click(dialog, IDOK);
    }
    // If OK was refused, for example by a message box or a replace prompt, the dialog is still
    // shown. Cancelling it lets DoModal return IDCANCEL, which the callers' ASSERT_EQ on IDOK then
    // reports.
    if (::IsWindow(dialog) && ::IsWindowVisible(dialog)) sdtest::Click(dialog, IDCANCEL);
}

// Sends the same notification for the folder list lst2, which moves the dialog into the selected
// folder.
void doubleClickFolder(HWND dialog, const std::string& name) {
    sdtest::Select(dialog, lst2, name);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst2, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, lst2)));
}

} // namespace

// The filter is name|pattern pairs ended by "||". The first pair is chosen at the start, so only
// the two .wpl files are listed, matched regardless of case (B2.WPL).
TEST_F(FileDialogTest, OpenThroughFoldersAndFileTypes) {
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Palettes (*.wpl)|*.wpl|All files (*.*)|*.*||");
    const std::string folder = m_folder.path().string();
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    // The script runs once the CFileDialog window is up. lpstrInitialDir points into folder, so
    // folder must live until DoModal returns.
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        EXPECT_EQ(items(hwnd, lst1), (std::vector<std::string>{"b.wpl", "B2.WPL"}));
        EXPECT_EQ(sdtest::TextOf(hwnd, stc1), folder);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, chx1)));
        // The second type, *.*, lists all three top-level files. The folder text still shows the
        // starting folder.
        sdtest::Select(hwnd, cmb1, "All files (*.*)");
        EXPECT_EQ(items(hwnd, lst1), (std::vector<std::string>{"a.txt", "b.wpl", "B2.WPL"}));
        doubleClickFolder(hwnd, "sub");
        EXPECT_EQ(items(hwnd, lst1), (std::vector<std::string>{"c.txt"}));

        // A missing file: told, and the dialog stays.
        PushMessageBoxAnswer(IDOK);
        sdtest::Type(hwnd, edt1, "missing");
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd));

        // The name "c" has no extension, so the default "txt" is added and sub/c.txt is found.
        // Without that, OFN_FILEMUSTEXIST would refuse it.
        sdtest::Type(hwnd, edt1, "c"); // the default extension is added
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const std::string expected = (m_folder.path() / "sub" / "c.txt").string();
    EXPECT_EQ(std::string(dialog.GetPathName()), expected);
    EXPECT_EQ(dialog.GetFileName(), CString("c.txt"));
    EXPECT_EQ(dialog.GetFileExt(), CString("txt"));
    EXPECT_EQ(dialog.GetFileTitle(), CString("c"));
    // nFilterIndex counts from 1, so 2 is the "All files" type chosen earlier.
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    // nFileOffset is where the name starts in the full path. That is the path length less the 5
    // characters of "c.txt".
    EXPECT_EQ(dialog.m_ofn.nFileOffset, expected.size() - 5);
    // The first logged box is the one raised by the missing-file attempt.
    EXPECT_NE(MessageBoxLog()[0].text.find("File not found."), std::string::npos);
}

// Opened from a window, the dialog stands in the middle of it, not at its corner.
TEST_F(FileDialogTest, TheDialogCentresOnItsOwner) {
    // The owner sits at (200,150) and is 900 by 700, so its centre is (650,500) on screen. The
    // dialog's centre may differ by at most 2 pixels, to allow for integer halving.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 900,
                               700, nullptr, nullptr));
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, nullptr, &owner);
    RECT box{}, around{};
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        ::GetWindowRect(hwnd, &box);
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ::GetWindowRect(owner.m_hWnd, &around);
    EXPECT_NEAR((box.left + box.right) / 2, (around.left + around.right) / 2, 2);
    EXPECT_NEAR((box.top + box.bottom) / 2, (around.top + around.bottom) / 2, 2);
    owner.DestroyWindow();
}

// Every list to choose from holds a choice: no empty box that offers nothing (the system has no
// drives to list).
TEST_F(FileDialogTest, EveryDropDownListOffersAChoice) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All files (*.*)|*.*||");
    // Only visible combo boxes are counted, and hidden ones are skipped. The single one expected
    // holds the file types.
    int lists = 0;
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        for (HWND child = ::GetWindow(hwnd, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            char kind[32] = {};
            ::GetClassNameA(child, kind, int(sizeof kind));
            if (!::IsWindowVisible(child) || std::string(kind) != "ComboBox") continue;
            ++lists;
            // A failure names the control id of the empty list.
            EXPECT_GT(::SendMessageA(child, CB_GETCOUNT, 0, 0), 0) << ::GetDlgCtrlID(child);
        }
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(lists, 1); // the file types
}

// The type list shows each type's name and patterns whole, closed and open.
TEST_F(FileDialogTest, TheTypeListShowsEveryTypeWhole) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                       "All files (*.*)|*.*|Illustrator and PostScript (*.ai;*.eps;*.ps)|"
                       "*.ai;*.eps;*.ps|Pictures (*.png;*.bmp;*.jpg;*.tif;*.pcx;*.tga)|*.png||");
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        HWND types = ::GetDlgItem(hwnd, cmb1);
        ASSERT_NE(types, nullptr);
        RECT box{};
        ::GetClientRect(types, &box);
        // The field: the box less its edge and the drop button.
        const int room = int(box.right) - 6 - ::GetSystemMetrics(SM_CXVSCROLL);
        // Text is measured in a memory DC using the combo's own font. When WM_GETFONT returns
        // null, DEFAULT_GUI_FONT is used instead.
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(types, WM_GETFONT, 0, 0));
        HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        const int count = int(::SendMessageA(types, CB_GETCOUNT, 0, 0));
        // The filter has three name|pattern pairs, so the list must have three entries.
        EXPECT_EQ(count, 3);
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ::SendMessageA(types, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            RECT r{0, 0, 0, 0};
            ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_LE(int(r.right), room) << text;
        }
        // The old font goes back into the DC before it is deleted.
        if (old != nullptr) ::SelectObject(dc, old);
        ::DeleteDC(dc);
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacing) {
    // The start name is a.txt, which exists, and the edit shows only the file part. No flags are
    // passed here, yet the two logged boxes show that replacing is asked about on each OK.
    const std::string start = m_folder.file("a.txt");
    CFileDialog dialog(FALSE, nullptr, start.c_str());
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, edt1), "a.txt");
        // Answers are queued before the click that raises the box. IDNO keeps the dialog open;
        // IDYES then accepts the file.
        PushMessageBoxAnswer(IDNO);
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        PushMessageBoxAnswer(IDYES);
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), start);
    EXPECT_EQ(MessageBoxLog().size(), 2u);

    // Enter on the folder list opens the folder there; "[..]" style navigation upwards.
    CFileDialog up(TRUE);
    const std::string sub = (m_folder.path() / "sub").string();
    up.m_ofn.lpstrInitialDir = sub.c_str();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        // From sub, the folder list also shows its parent's name. Selecting it and pressing Enter
        // while lst2 has focus moves up, as the folder text then shows.
        sdtest::Select(hwnd, lst2, m_folder.path().filename().string());
        sdtest::FocusControl(hwnd, lst2);
        sdtest::PressKey(hwnd, VK_RETURN);
        EXPECT_EQ(sdtest::TextOf(hwnd, stc1), m_folder.path().string());
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(up.DoModal(), IDCANCEL);
}

// A name without an extension: a save dialog adds the chosen type's (else the default) one
// before it asks about replacing; an open dialog takes the file as typed or chosen when it
// exists and adds the extension only when it does not; without a default nothing is added.
TEST_F(FileDialogTest, ANameWithoutExtensionTakesTheChosenTypesOnSaveAndOnlyWhenMissingOnOpen) {
    // "fresh" and "only" exist without an extension, while taken.wtp and sub/c.wtp exist with one.
    // These decide whether an open dialog keeps a name as typed or adds the extension.
    for (const char* name : {"fresh", "only", "taken.wtp", "sub/c.wtp"})
        std::ofstream(m_folder.file(name)) << "x";
    const char* designs = "Sign designs (*.wtp)|*.wtp|Pictures (*.png;*.bmp)|*.png;*.bmp|"
                          "All files (*.*)|*.*||";
    // Worked cases. Saving "fresh" as Pictures takes that type's first pattern, giving fresh.png.
    // Saving with *.* offers no extension, so the default gives fresh.wtp. A trailing dot
    // ("fresh.") still gets wtp. Opening "taken" finds no such file, so taken.wtp is used.
    struct Case {
        BOOL open;
        const char* defExt;
        const char* type;  // the type chosen in the list
        const char* typed; // typed, or chosen in the file list when it starts with '>'
        const char* chosen;
    } cases[] = {
        {FALSE, "wtp", "Sign designs (*.wtp)", "fresh", "fresh.wtp"},
        {FALSE, "wtp", "Pictures (*.png;*.bmp)", "fresh", "fresh.png"},
        {FALSE, "wtp", "All files (*.*)", "fresh", "fresh.wtp"},
        {FALSE, "wtp", "Sign designs (*.wtp)", "fresh.", "fresh.wtp"},
        {FALSE, "wtp", "Sign designs (*.wtp)", "notes.txt", "notes.txt"},
        {FALSE, "wtp", "Sign designs (*.wtp)", "sub/new", "sub/new.wtp"},
        {FALSE, nullptr, "Sign designs (*.wtp)", "bare", "bare"},
        {TRUE, "wtp", "Sign designs (*.wtp)", "fresh", "fresh"},
        {TRUE, "wtp", "All files (*.*)", ">fresh", "fresh"},
        {TRUE, "wtp", "Sign designs (*.wtp)", "taken", "taken.wtp"},
        {TRUE, "wtp", "Sign designs (*.wtp)", "sub/c", "sub/c.wtp"},
        {TRUE, nullptr, "Sign designs (*.wtp)", "only", "only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open ? "open " : "save ") + c.typed + " as " + c.type +
                     (c.defExt ? "" : " without a default extension"));
        // The box log is cleared so that each case's empty-log check sees only its own boxes.
        SdClearMessageBoxes();
        CFileDialog dialog(c.open, c.defExt, nullptr,
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                               (c.open ? OFN_FILEMUSTEXIST : 0),
                           designs);
        const std::string folder = m_folder.path().string();
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
            ASSERT_TRUE(sdtest::Select(hwnd, cmb1, c.type));
            typeOrPick(hwnd, c.typed);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(std::string(dialog.GetPathName()), m_folder.file(c.chosen));
        EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog()[0].text;
    }

    // The question before replacing names the completed file; No keeps the dialog open.
    SdClearMessageBoxes();
    // taken.wtp exists, so "taken" completed to taken.wtp must raise the replace question, naming
    // the full completed path.
    CFileDialog save(FALSE, "wtp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, designs);
    const std::string folder = m_folder.path().string();
    save.m_ofn.lpstrInitialDir = folder.c_str();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        PushMessageBoxAnswer(IDNO);
        sdtest::Type(hwnd, edt1, "taken");
        sdtest::Click(hwnd, IDOK);
        EXPECT_TRUE(::IsWindowVisible(hwnd));
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text,
              m_folder.file("taken.wtp") + " already exists.\nDo you want to replace it?");
}

// Blanks around a typed name are dropped, unless a file has the name with them: a file made by
// another program, typed or picked from the list, is the one opened, not its namesake.
TEST_F(FileDialogTest, BlanksAroundANameStayOnlyWhereAFileHasThem) {
    // "plan.wtp " and "plan.wtp" both exist, as does " lead.wtp". Trimming blanks would then open
    // a different file than the one meant.
    for (const char* name : {"plan.wtp ", "plan.wtp", " lead.wtp", "taken.wtp"})
        std::ofstream(m_folder.file(name)) << "x";
    // "  taken.wtp  " has no namesake with its blanks, so it is trimmed. On save, "fresh.wtp "
    // exists with neither form, so it is trimmed too.
    struct Case {
        BOOL open;
        const char* typed; // typed, or chosen in the file list when it starts with '>'
        const char* chosen;
    } cases[] = {
        {TRUE, ">plan.wtp ", "plan.wtp "},    {TRUE, ">plan.wtp", "plan.wtp"},
        {TRUE, "plan.wtp ", "plan.wtp "},     {TRUE, " lead.wtp", " lead.wtp"},
        {TRUE, "  taken.wtp  ", "taken.wtp"}, {FALSE, "fresh.wtp ", "fresh.wtp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open ? "open [" : "save [") + c.typed + "]");
        SdClearMessageBoxes();
        CFileDialog dialog(c.open, "wtp", nullptr,
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                               (c.open ? OFN_FILEMUSTEXIST : 0),
                           "All files (*.*)|*.*||");
        const std::string folder = m_folder.path().string();
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) { typeOrPick(hwnd, c.typed); });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(std::string(dialog.GetPathName()), m_folder.file(c.chosen));
        EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog()[0].text;
    }
}

namespace {

// A folder chooser as the shell builds one: the file controls hidden, a fixed file name.
class FolderChooser : public CFileDialog {
    // Together with IMPLEMENT_DYNAMIC below, this gives the class its own runtime name. The test
    // registers its script under "FolderChooser".
    DECLARE_DYNAMIC(FolderChooser)
public:
    // OFN_SHOWHELP is what makes the Help button visible, as the test checks.
    FolderChooser()
        : CFileDialog(FALSE, nullptr, nullptr,
                      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP) {}

protected:
    // The derived setup runs before the base OnInitDialog. The test checks that the base call
    // undoes none of it: the edit still reads Junk, lst1 is hidden and lst2 has focus.
    BOOL OnInitDialog() override {
        CenterWindow();
        for (int id : {stc2, stc3, lst1, cmb1, edt1})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        SetDlgItemText(edt1, "Junk");
        GetDlgItem(lst2)->SetFocus();
        CFileDialog::OnInitDialog();
        // Returning FALSE tells the dialog manager that focus was already set, so lst2 keeps it.
        return FALSE;
    }
};

IMPLEMENT_DYNAMIC(FolderChooser, CFileDialog)

} // namespace

TEST_F(FileDialogTest, DerivedDialogKeepsItsOwnInitialisation) {
    FolderChooser chooser;
    const std::string folder = m_folder.path().string();
    chooser.m_ofn.lpstrInitialDir = folder.c_str();
    SetDialogScriptForClass("FolderChooser", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, edt1), "Junk");
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, lst1)));
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), lst2);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hwnd, pshHelp)));
        doubleClickFolder(hwnd, "sub");
        sdtest::Click(hwnd, IDOK);
    });
    // The result is the chosen folder joined with the fixed name Junk from the edit.
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(std::string(chooser.GetPathName()), (m_folder.path() / "sub" / "Junk").string());
}

namespace {

// A file dialog with a child template: it hears the child's controls and the selection.
class ChildTemplateDialog : public CFileDialog {
public:
    // OFN_EXPLORER with OFN_ENABLETEMPLATE loads IDD_FILE_CHILD as a child dialog, from the
    // resource handle that FileDialogChildTest installs.
    ChildTemplateDialog()
        : CFileDialog(TRUE, nullptr, nullptr,
                      OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLETEMPLATE) {
        m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_FILE_CHILD);
    }
    std::vector<std::string> log;

protected:
    // Runs when the selection changes and logs the full path of the current file.
    void OnFileNameChange() override {
        log.push_back("change " + std::string(GetCurrentFilePath()));
    }
    void OnExtra() { log.push_back("extra"); }
    // Only the child's area control is painted, filled black and logged. Any other owner-drawn id
    // is ignored.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
        if (id == IDC_CHILD_AREA) {
            log.push_back("draw");
            ::FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
    }
    DECLARE_MESSAGE_MAP()
};

// The map routes the child's check box command and WM_DRAWITEM to this object. The "extra" and
// "draw" log entries show both arrived.
BEGIN_MESSAGE_MAP(ChildTemplateDialog, CFileDialog)
ON_COMMAND(IDC_CHILD_CHECK, OnExtra)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class FileDialogChildTest : public FileDialogTest {
protected:
    void SetUp() override {
        FileDialogTest::SetUp();
        // The previous resource handle is saved and restored in TearDown, so other tests load from
        // the original module.
        m_module = ::LoadLibraryA(MFC_TEST_RES);
        ASSERT_NE(m_module, nullptr);
        m_previous = AfxGetResourceHandle();
        AfxSetResourceHandle(m_module);
    }
    void TearDown() override {
        AfxSetResourceHandle(m_previous);
        // TearDown runs even when the ASSERT in SetUp failed and left m_module null.
        if (m_module != nullptr) ::FreeLibrary(m_module);
        FileDialogTest::TearDown();
    }
    HMODULE m_module = nullptr;
    HINSTANCE m_previous = nullptr;
};

} // namespace

TEST_F(FileDialogChildTest, ChildTemplateSitsBelowTheStandardControlsAndReportsToTheDialog) {
    ChildTemplateDialog dialog;
    const std::string folder = m_folder.path().string();
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    // ChildTemplateDialog declares no runtime class of its own, so its script is keyed by
    // "CFileDialog".
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        // The framework's own controls are there; the child lies below them, inside.
        ASSERT_NE(::GetDlgItem(hwnd, lst1), nullptr);
        const HWND child = dialog.GetChildTemplateWindow();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(::GetParent(child), hwnd);
        // The rect named list holds the Cancel button. The child must start at or below its bottom
        // edge.
        RECT list{}, area{}, client{};
        ::GetWindowRect(::GetDlgItem(hwnd, IDCANCEL), &list);
        ::GetWindowRect(child, &area);
        EXPECT_GE(area.top, list.bottom);
        ::GetClientRect(hwnd, &client);
        // The child's bottom-right corner, taken into client coordinates, must lie inside the
        // dialog's client area.
        POINT corner{area.right, area.bottom};
        ::ScreenToClient(hwnd, &corner);
        EXPECT_LE(corner.y, client.bottom);
        // Its controls speak to the dialog object.
        ASSERT_TRUE(sdtest::Click(child, IDC_CHILD_CHECK));
        ::InvalidateRect(::GetDlgItem(child, IDC_CHILD_AREA), nullptr, TRUE);
        ::UpdateWindow(::GetDlgItem(child, IDC_CHILD_AREA));
        // Selecting a file names it and tells the dialog.
        ASSERT_TRUE(sdtest::Select(hwnd, lst1, "b.wpl"));
        // The list selection fills the edit with the name. OnFileNameChange should have logged the
        // full path of b.wpl.
        EXPECT_EQ(sdtest::TextOf(hwnd, edt1), "b.wpl");
        sdtest::Click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(std::find(dialog.log.begin(), dialog.log.end(), "extra"), dialog.log.end());
    // "draw" comes from the forced repaint of the area control, where UpdateWindow sends
    // WM_DRAWITEM at once.
    EXPECT_NE(std::find(dialog.log.begin(), dialog.log.end(), "draw"), dialog.log.end());
    const std::string change = "change " + (m_folder.path() / "b.wpl").string();
    EXPECT_NE(std::find(dialog.log.begin(), dialog.log.end(), change), dialog.log.end());
}

TEST_F(FileDialogChildTest, DocumentManagerOffersTheTemplatesFilters) {
    CDocManager manager;
    // Only IDS_PLAN_DOC yields a filter. Passing nullptr as the template later offers every
    // template's filter.
    auto* plan = new CSingleDocTemplate(IDS_PLAN_DOC, nullptr, nullptr, nullptr);
    manager.AddDocTemplate(plan);
    manager.AddDocTemplate(new CSingleDocTemplate(IDR_DOCFRAME, nullptr, nullptr, nullptr));
    std::vector<std::string> types;
    std::string title;
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        types.clear();
        const int count = int(::SendDlgItemMessageA(hwnd, cmb1, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = {};
            ::SendDlgItemMessageA(hwnd, cmb1, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            types.push_back(text);
        }
        char caption[64] = {};
        ::GetWindowTextA(hwnd, caption, sizeof caption);
        title = caption;
        sdtest::Type(hwnd, edt1, "first");
        sdtest::Click(hwnd, IDOK);
    });
    // The proposed name's folder is where the dialog starts.
    CString name = (m_folder.path() / "draft").string().c_str();
    // With FALSE a save dialog opens, titled from IDS_PLAN_TITLE. It starts in the proposed name's
    // folder, and the typed "first" gets .pln.
    ASSERT_TRUE(manager.DoPromptFileName(name, IDS_PLAN_TITLE, 0, FALSE, nullptr));
    // A template without a filter adds no entry; the default extension is the first's.
    EXPECT_EQ(types, (std::vector<std::string>{"Plan files (*.pln)", "All files (*.*)"}));
    EXPECT_EQ(title, "Keep the Plan");
    EXPECT_EQ(std::string(name), (m_folder.path() / "first.pln").string());

    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    name = "kept";
    // This open dialog is cancelled, so the call returns FALSE and the name passed in is left as
    // it was.
    EXPECT_FALSE(manager.DoPromptFileName(name, 0, 0, TRUE, plan));
    EXPECT_EQ(name, CString("kept"));
}
