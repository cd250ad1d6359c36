/*
 * Tests for the sign document's file dialogs: the filter strings and proposed names, Save As and
 * Save, the Open dialog's lists, the preview pane and the question asked on close. Each test
 * registers a script for the CPreviewFileDlg window with SetDialogScriptForClass before calling
 * the method that shows it. The script then runs against the live dialog handle, reads its
 * controls and ends it with OK or Cancel. Message boxes take answers pushed beforehand with
 * PushMessageBoxAnswer and are counted afterwards through MessageBoxLog.
 */
#include <functional>

#include <doc/CPreviewFileDlg.h>
#include <doc/CWMPDocMan.h>
#include <doc/DocResourceIds.h>
#include <mfc/FrameworkIds.h>
#include <testing/DialogDriver.h>
#include <win32/GdiTesting.h>
#include <win32/commdlg.h>
#include <win32/controls.h>
#include <win32/module.h>

#include "SignDocTestSupport.h"

namespace {

// Returns the combo's entries in list order, read one by one into a 256-byte buffer; a count of
// zero or less gives an empty vector.
std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> result;
    const int count = int(::SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        ::SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        result.push_back(text);
    }
    return result;
}

TEST(DocumentFileFilter, OpenOffersBothNativeForms) {
    // TRUE asks for the Open filter, which lists both native forms; the Save filter offers .wtp
    // only.
    EXPECT_STREQ(LPCSTR(DocumentFileFilter(nullptr, TRUE)),
                 "Sign design (*.wtp;*.wmp)|*.wtp;*.wmp|All files (*.*)|*.*||");
    EXPECT_STREQ(LPCSTR(DocumentFileFilter(nullptr, FALSE)),
                 "Sign design (*.wtp)|*.wtp|All files (*.*)|*.*||");
    // Only an extension is replaced, case aside: "wmp" with no dot stays as typed.
    EXPECT_STREQ(LPCSTR(ProposedDocumentName("d/plan.WMP")), "d/plan.wtp");
    EXPECT_STREQ(LPCSTR(ProposedDocumentName("plan.wtp")), "plan.wtp");
    EXPECT_STREQ(LPCSTR(ProposedDocumentName("wmp")), "wmp");
}

class SignDocDialogTest : public SignDocTest {};

TEST_F(SignDocDialogTest, SaveAsOfAWmpProposesTheArchiveForm) {
    const fs::path wmp = dir / "plan.wmp", wtp = dir / "plan.wtp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName(wmp.c_str());
    doc.SetModifiedFlag();
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, edt1), "plan.wtp");
        EXPECT_EQ(ComboItems(hwnd, cmb1),
                  (std::vector<std::string>{"Sign design (*.wtp)", "All files (*.*)"}));
        sdtest::Click(hwnd, IDOK);
    });
    // The script runs while the modal dialog is up, so its EXPECTs are done before this call
    // returns.
    doc.OnFileSaveAs();
    EXPECT_TRUE(fs::exists(wtp));
    EXPECT_FALSE(fs::exists(wmp));
    EXPECT_EQ(std::string(LPCSTR(doc.GetPathName())), wtp.string());
    EXPECT_FALSE(doc.IsModified());
    // Cancelled: nothing written.
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    doc.SetModifiedFlag();
    doc.OnFileSaveAs();
    EXPECT_TRUE(doc.IsModified());
}

// A new design saved under a name typed without ".wtp" is written as a design file that the
// Open dialog finds again by the same name; a design file that has no extension, typed or
// double-clicked under All files, opens as it is.
TEST_F(SignDocDialogTest, ADesignSavedUnderABareNameOpensAgainByThatName) {
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetModifiedFlag();
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, (dir / "fresh").string());
        sdtest::Click(hwnd, IDOK);
    });
    doc.OnFileSave();
    const fs::path saved = dir / "fresh.wtp";
    EXPECT_EQ(std::string(LPCSTR(doc.GetPathName())), saved.string());
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(dir / "fresh"));
    EXPECT_TRUE(MessageBoxLog().empty());

    const fs::path bare = dir / "plain";
    fs::copy_file(saved, bare);
    CWMPDocMan manager;
    // Runs the Open prompt and returns the chosen name, or "cancelled" when DoPromptFileName
    // fails.
    auto open = [&](const std::function<void(HWND)>& choose) {
        CString name;
        SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
            choose(hwnd);
            // An OK that only changes folder leaves the dialog open, and this Cancel then ends the
            // modal loop.
            if (::IsWindowVisible(hwnd)) sdtest::Click(hwnd, IDCANCEL);
        });
        return manager.DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE,
                                        nullptr)
                   ? std::string(LPCSTR(name))
                   : std::string("cancelled");
    };
    // The bare name "fresh" finds fresh.wtp.
    EXPECT_EQ(open([&](HWND hwnd) {
                  sdtest::Type(hwnd, edt1, (dir / "fresh").string());
                  sdtest::Click(hwnd, IDOK);
              }),
              saved.string());
    EXPECT_EQ(open([&](HWND hwnd) {
                  sdtest::Type(hwnd, edt1, bare.string());
                  sdtest::Click(hwnd, IDOK);
              }),
              bare.string());
    // OK on a folder name moves into it. "plain" has no extension, so it is listed only under All
    // files, and the double-click then picks it.
    EXPECT_EQ(open([&](HWND hwnd) {
                  sdtest::Type(hwnd, edt1, dir.string());
                  sdtest::Click(hwnd, IDOK);
                  sdtest::Select(hwnd, cmb1, "All files (*.*)");
                  sdtest::Select(hwnd, lst1, "plain");
                  ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK),
                                 reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, lst1)));
              }),
              bare.string());
    EXPECT_TRUE(MessageBoxLog().empty());
    CSignDoc again;
    again.UseDocSettings(docSettings);
    // The copy without an extension loads as a design, with as many objects as the one that was
    // saved.
    ASSERT_TRUE(again.OnOpenDocument(bare.c_str()));
    EXPECT_EQ(again.m_sheet.GetSize(), doc.m_sheet.GetSize());
}

TEST_F(SignDocDialogTest, OpenDialogListsOneNativeEntry) {
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        EXPECT_EQ(ComboItems(hwnd, cmb1),
                  (std::vector<std::string>{"Sign design (*.wtp;*.wmp)", "All files (*.*)"}));
        sdtest::Click(hwnd, IDCANCEL);
    });
    CString name;
    // A cancelled prompt returns FALSE.
    EXPECT_FALSE(PromptDocumentFileName(name, TRUE));
}

// The dialogs on the program's templates, with their preview pane.
class PreviewDialogTest : public SignDocTest {
protected:
    // Makes the program's resource module current so the dialog uses its templates and pane,
    // keeping the old handle for TearDown; the pane starts with its box ticked.
    void SetUp() override {
        SignDocTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        docSettings.ShowFilePreview = TRUE;
    }
    // The old handle is restored before the module is freed; module stays null when the load
    // failed.
    void TearDown() override {
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        SignDocTest::TearDown();
    }
    // The pane's child dialog inside the file dialog.
    static HWND Pane(HWND dialog) {
        // Walks the dialog's direct children and returns the first one that holds the preview
        // area, or nullptr.
        for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (::GetDlgItem(c, IDC_PREVIEW_AREA)) return c;
        return nullptr;
    }
    // What the preview area shows, inside its border.
    static SdGdiImage Shown(HWND pane) {
        // The erase-and-repaint is done at once, so the read sees the current selection.
        HWND area = ::GetDlgItem(pane, IDC_PREVIEW_AREA);
        ::InvalidateRect(area, nullptr, TRUE);
        ::UpdateWindow(area);
        return SdGdiReadWindow(area);
    }
    // Dark pixels on the two diagonals and nowhere else: the cross of no preview.
    static bool IsCross(const SdGdiImage& image) {
        // A pixel is dark when its red part is under 64. For a 100 x 80 area the two dark samples
        // are the centre (50, 39) and the quarter point (25, lround(19.75) = 20), both on the
        // diagonal from top left. The samples at top middle (50, 2) and left middle (2, 40), which
        // lie off both diagonals, must be light.
        auto dark = [&](int x, int y) { return GetRValue(image.at(x, y)) < 64; };
        const int w = image.width, h = image.height;
        const int x = w / 4, y = int(std::lround((h - 1) * 0.25));
        return dark(w / 2, (h - 1) / 2) && dark(x, y) && !dark(w / 2, 2) && !dark(2, h / 2);
    }
    // Counts the distinct pixel values inside a 2-pixel margin, so a blank area gives 1.
    static int DistinctColours(const SdGdiImage& image) {
        std::vector<COLORREF> seen;
        for (int y = 2; y < image.height - 2; ++y)
            for (int x = 2; x < image.width - 2; ++x)
                if (std::find(seen.begin(), seen.end(), image.at(x, y)) == seen.end())
                    seen.push_back(image.at(x, y));
        return int(seen.size());
    }
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
};

TEST_F(PreviewDialogTest, PreviewSwitchedOffStaysOffForTheNextDialog) {
    bool checked = false, cross = true;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        const HWND pane = Pane(hwnd);
        ASSERT_NE(pane, nullptr);
        checked = ::IsDlgButtonChecked(pane, IDC_PREVIEW_CHECK) == BST_CHECKED;
        cross = IsCross(Shown(pane));
        ASSERT_TRUE(sdtest::Click(pane, IDC_PREVIEW_CHECK));
        sdtest::Click(hwnd, IDCANCEL);
    });
    CString name;
    // The last argument is the setting the dialog starts from and writes back when it closes, even
    // when cancelled.
    EXPECT_FALSE(PromptDocumentFileName(name, TRUE, nullptr, 0, &docSettings.ShowFilePreview));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(cross);
    EXPECT_FALSE(docSettings.ShowFilePreview);
    // The next dialog opens with the box cleared and the cross shown.
    EXPECT_FALSE(PromptDocumentFileName(name, FALSE, nullptr, 0, &docSettings.ShowFilePreview));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(cross);
    EXPECT_TRUE(docSettings.ShowFilePreview);
}

TEST_F(PreviewDialogTest, SelectingADesignShowsItsStoredPreview) {
    {
        CSignDoc doc;
        doc.UseDocSettings(docSettings);
        BuildDesign(doc);
        doc.m_sheet.CountLayerObjects();
        ASSERT_TRUE(doc.OnSaveDocument((dir / "with.wtp").c_str()));
        // Saving with the setting off makes without.wtp carry no preview.
        docSettings.ShowFilePreview = FALSE;
        ASSERT_TRUE(doc.OnSaveDocument((dir / "without.wtp").c_str()));
        docSettings.ShowFilePreview = TRUE;
    }
    WriteAll(dir / "notes.txt", Bytes{'x'});
    std::vector<int> colours;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        const HWND pane = Pane(hwnd);
        ASSERT_NE(pane, nullptr);
        // All files makes notes.txt selectable. with.wtp is selected twice to show that its
        // picture comes back after another file was shown.
        sdtest::Select(hwnd, cmb1, "All files (*.*)");
        for (const char* name : {"with.wtp", "without.wtp", "with.wtp", "notes.txt"}) {
            ASSERT_TRUE(sdtest::Select(hwnd, lst1, name));
            EXPECT_EQ(sdtest::TextOf(hwnd, edt1), name);
            colours.push_back(DistinctColours(Shown(pane)));
        }
        sdtest::Click(hwnd, IDCANCEL);
    });
    // Gives the prompt a starting name inside dir, where the files to be selected lie.
    CString name = (dir / "x.wtp").c_str();
    EXPECT_FALSE(PromptDocumentFileName(name, TRUE));
    ASSERT_EQ(colours.size(), 4u);
    // The design's picture; an empty pane without a stored preview and for other files.
    EXPECT_GT(colours[0], 2);
    EXPECT_EQ(colours[1], 1);
    EXPECT_EQ(colours[2], colours[0]);
    EXPECT_EQ(colours[3], 1);
}

TEST_F(PreviewDialogTest, AWmpWithoutContentsIsToldAndTheDialogStays) {
    // A compound file with only an "Other" stream can be built only with the gsf tool, so the test
    // is skipped without it.
    if (std::system("command -v gsf >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gsf";
    const fs::path streams = dir / "streams";
    fs::create_directories(streams);
    WriteAll(streams / "Other", Bytes(100, 7));
    // Runs from the streams folder so that the stream takes the name of the file "Other".
    ASSERT_EQ(std::system(("cd '" + streams.string() + "' && gsf createole '" +
                           (dir / "other.wmp").string() + "' Other >/dev/null")
                              .c_str()),
              0);
    // The answer for the one message that names the file; the dialog is still visible afterwards.
    PushMessageBoxAnswer(IDOK);
    bool stayed = false;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        ASSERT_TRUE(sdtest::Select(hwnd, lst1, "other.wmp"));
        stayed = ::IsWindowVisible(hwnd);
        sdtest::Click(hwnd, IDCANCEL);
    });
    CString name = (dir / "x.wtp").c_str();
    EXPECT_FALSE(PromptDocumentFileName(name, TRUE));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("other.wmp"), std::string::npos);
}

} // namespace

namespace {

TEST_F(SignDocDialogTest, ClosingAModifiedDesignAsksFirst) {
    const fs::path wtp = dir / "plan.wtp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    ASSERT_TRUE(doc.OnSaveDocument(wtp.c_str()));
    doc.SetPathName(wtp.c_str());
    const Bytes saved = ReadAll(wtp);
    // Unchanged: no question.
    doc.SetModifiedFlag(FALSE);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(MessageBoxLog().empty());

    doc.m_sheet.Add(Square(300, 10, 5, RGB(1, 1, 1)));
    const struct {
        int answer;
        BOOL result;
        bool written;
    } cases[] = {{IDCANCEL, FALSE, false}, {IDNO, TRUE, false}, {IDYES, TRUE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Puts the first saved bytes back each round, so "written" compares against that file.
        WriteAll(wtp, saved);
        doc.SetModifiedFlag();
        PushMessageBoxAnswer(c.answer);
        EXPECT_EQ(doc.SaveModified(), c.result);
        EXPECT_EQ(ReadAll(wtp) != saved, c.written);
        EXPECT_EQ(doc.IsModified(), !c.written);
        // The three built objects plus the added square stay in memory whatever the answer.
        EXPECT_EQ(doc.m_sheet.GetSize(), 4);
    }
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].text.find("Save changes to plan.wtp?"), std::string::npos);
}

TEST_F(SignDocDialogTest, SavingAWmpOnCloseGoesThroughSaveAs) {
    const fs::path wmp = dir / "plan.wmp";
    WriteAll(wmp, Bytes{1, 2, 3});
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName(wmp.c_str());
    doc.SetModifiedFlag();
    // Yes, then the dialog cancelled: nothing written, the design kept as it was.
    PushMessageBoxAnswer(IDYES);
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    // For a .wmp, Yes leads to Save As. Cancelling that dialog makes SaveModified return FALSE and
    // leaves both the .wmp and the flag as they were.
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(wmp), (Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists(dir / "plan.wtp"));
    // Yes and OK on the proposed name: the archive form beside it.
    PushMessageBoxAnswer(IDYES);
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, edt1), "plan.wtp");
        sdtest::Click(hwnd, IDOK);
    });
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(fs::exists(dir / "plan.wtp"));
    EXPECT_EQ(ReadAll(wmp), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::string(LPCSTR(doc.GetPathName())), (dir / "plan.wtp").string());
}

TEST_F(SignDocDialogTest, AFailedSaveOnCloseKeepsTheDesignOpen) {
    // The "gone" folder is never created, so the save fails.
    const fs::path path = dir / "gone" / "plan.wtp";
    CSignDoc doc;
    doc.UseDocSettings(docSettings);
    BuildDesign(doc);
    doc.SetPathName(path.c_str());
    doc.SetModifiedFlag();
    PushMessageBoxAnswer(IDYES);
    PushMessageBoxAnswer(IDOK); // the failure, told once
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());
    // Two messages: the question and the one failure report.
    EXPECT_EQ(MessageBoxLog().size(), 2u);
}

} // namespace
