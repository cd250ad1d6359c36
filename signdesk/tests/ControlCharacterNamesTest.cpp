// No design is saved or exported under a name with a control character: Save As and Export
// refuse such a name in their dialog, saying where the character stands, and the dialog stays
// for another name; a name that reaches the save otherwise (a design opened under it, as from
// the command line) is refused there. Nothing is written, and the design stays as it was. The
// program is wired as it runs, on the sample design.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CDocument.h>
#include <mfc/FrameworkIds.h>
#include <select/SelectMode.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/commdlg.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

namespace fs = std::filesystem;

class ControlCharacterNamesTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        ASSERT_NE(View(), nullptr);
        folder = DataFolder() / "designs";
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (CSignView* view = Frame() != nullptr ? View() : nullptr)
            if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
        Exit();
        SignAppTest::TearDown();
    }
    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    CSignDoc* Doc() const { return dynamic_cast<CSignDoc*>(View()->GetDocument()); }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    std::vector<std::string> FilesIn(const fs::path& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                names.push_back(entry.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Message(const std::string& what, const std::string& shown, const char* code,
                               size_t place) {
        return what + " \"" + shown + "\" has an invisible character (code " + code +
               ") at place " + std::to_string(place) + ". Use a name without it.";
    }

    // Each refused name given to the dialog's name field as a paste from elsewhere would
    // (WM_SETTEXT, past the field's own filter), then OK: the dialog stays and says why. Then
    // `good` is given and taken.
    struct Refused {
        std::string name; // the field's text
        std::string message;
    };
    void OfferNames(HWND dialog, const std::vector<Refused>& refused, const std::string& good) {
        for (const Refused& r : refused) {
            SCOPED_TRACE(r.message);
            SdClearMessageBoxes();
            ::SetDlgItemTextA(dialog, edt1, r.name.c_str());
            PushMessageBoxAnswer(IDOK);
            sdtest::Click(dialog, IDOK);
            EXPECT_TRUE(::IsWindowVisible(dialog));
            const auto log = MessageBoxLog();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].text, r.message);
        }
        SdClearMessageBoxes();
        ::SetDlgItemTextA(dialog, edt1, good.c_str());
        sdtest::Click(dialog, IDOK);
    }

    fs::path folder;
};

TEST_F(ControlCharacterNamesTest, SaveAsRefusesANameOrFolderWithAControlCharacter) {
    const std::string dir = folder.string();
    fs::create_directories(folder / "we\001ird");
    Doc()->SetModifiedFlag();
    const std::vector<Refused> refused = {
        {dir + "/\177elkey", Message("The file name", "?elkey.wtp", "0x7F", 1)},
        {dir + "/tab\there.wtp", Message("The file name", "tab?here.wtp", "0x09", 4)},
        {"a\033b", Message("The file name", "a?b.wtp", "0x1B", 2)},
        {dir + "/we\001ird/plan", Message("The folder", dir + "/we?ird", "0x01", dir.size() + 4)},
    };
    bool ran = false;
    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND d) {
        ran = true;
        OfferNames(d, refused, dir + "/delkey");
    });
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(ran);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"delkey.wtp"});
    EXPECT_STREQ(Doc()->GetPathName(), (dir + "/delkey.wtp").c_str());
    EXPECT_FALSE(Doc()->IsModified());
}

// A design opened under such a name (the command line's open) is not saved over it: Save
// says why and writes nothing; the design keeps its changes, and Save As gives it a name.
TEST_F(ControlCharacterNamesTest, SaveOfADesignOpenedUnderSuchANameIsRefused) {
    const fs::path odd = folder / "\177old.wtp";
    fs::copy_file(programDir / "Sample.wtp", odd);
    ASSERT_NE(app->OpenDocumentFile(odd.c_str()), nullptr);
    sdtest::PumpInput();
    ASSERT_STREQ(Doc()->GetPathName(), odd.c_str());
    const auto sizeBefore = fs::file_size(odd);
    const int objects = Doc()->m_sheet.GetSize();
    Doc()->SetModifiedFlag();
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDOK);
    Command(ID_FILE_SAVE);
    const auto log = MessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, Message("The file name", "?old.wtp", "0x7F", 1));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"\177old.wtp"});
    EXPECT_EQ(fs::file_size(odd), sizeBefore);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->m_sheet.GetSize(), objects);

    SetDialogScriptForClass("CPreviewFileDlg", [&](HWND d) {
        OfferNames(
            d, {{(folder / "\177new").string(), Message("The file name", "?new.wtp", "0x7F", 1)}},
            (folder / "old").string());
    });
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"old.wtp", "\177old.wtp"}));
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(ControlCharacterNamesTest, ExportRefusesANameWithAControlCharacter) {
    const std::string dir = folder.string();
    Command(SignViewIds::SelectTool);
    ASSERT_GT(Doc()->m_sheet.GetSize(), 0);
    const std::vector<Refused> refused = {
        {dir + "/\177exp.wpf", Message("The file name", "?exp.wpf", "0x7F", 1)},
        {dir + "/tab\there", Message("The file name", "tab?here.wpf", "0x09", 4)},
    };
    bool ran = false;
    SetDialogScriptForClass("CFileDialog", [&](HWND d) {
        ran = true;
        sdtest::Select(d, cmb1, "Text paths (*.wpf)");
        OfferNames(d, refused, dir + "/exp");
        // The sample's lettering and fills are written as outlines only: asked, and Yes.
        PushMessageBoxAnswer(IDYES);
    });
    Command(SelectIds::Export);
    EXPECT_TRUE(ran);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].style & 0xF, UINT(MB_YESNO));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"exp.wpf"});
    EXPECT_GT(fs::file_size(folder / "exp.wpf"), 0u);

    // The document's own export refuses such a path too.
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDOK);
    EXPECT_EQ(Doc()->ExportFile((dir + "/a\033b.wpf").c_str()), 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Message("The file name", "a?b.wpf", "0x1B", 2));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"exp.wpf"});
}

} // namespace
