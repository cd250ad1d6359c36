// Lettering in a face that lacks its letters, the program wired as it runs on a Japanese
// system: "パン屋" typed in the desktop's Japanese face has its glyphs; given C059 Bold in the
// font list each letter is that face's missing-glyph box, and the status bar names the letters
// and the desktop's face, which has them. Cut Design asks first: No cuts nothing and leaves the
// design as it is, Yes cuts it into the cutter's file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <mfc/CDocument.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CStatusBar.h>
#include <mfc/FrameworkIds.h>
#include <settings/ProgramFolders.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/ScopedLocale.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/InputRouter.h>
#include <win32/nls.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace lettering_boxes {

namespace fs = std::filesystem;

constexpr char Bakery[] = "\xE3\x83\x91\xE3\x83\xB3\xE5\xB1\x8B"; // パン屋, UTF-8
constexpr char LatinFace[] = "C059 Bold";
constexpr int FontList = 1511;

std::u16string Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::u16string wide(std::size_t(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

class LetteringBoxesTest : public SignAppTest {
protected:
    void SetUp() override {
        locale.emplace("ja_JP.UTF-8");
        if (locale->CodePage() != 932) {
            locale.reset();
            GTEST_SKIP() << "the locale ja_JP.UTF-8 is not installed";
        }
        SignAppTest::SetUp();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        output = (DataFolder() / "cut.plt").string();
        std::ofstream(std::string(GetDataFilePath("Devices.ini")))
            << "[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" << output
            << "\nStepSize=0.025\nMaxX=40000\nMaxY=40000\nAbsoluteCoords=1\nInitialize=IN;\n"
               "CutInit=SP1;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n";
        std::ofstream(std::string(GetDataFilePath("Plot.ini")))
            << "[General]\nCurrentPlotter=Test HP-GL\nHeadPos=0\nOvercutting=0\nOptimization=0\n";
    }
    void TearDown() override {
        if (app != nullptr) {
            if (CSignView* view = Frame() != nullptr ? View() : nullptr)
                if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
            Exit();
            SignAppTest::TearDown();
        }
        locale.reset();
    }
    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    CSignDoc* Doc() const { return dynamic_cast<CSignDoc*>(View()->GetDocument()); }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    CTextObj* Lettering() const {
        for (int i = 0; i < Doc()->m_sheet.GetSize(); ++i)
            if (auto* text = dynamic_cast<CTextObj*>(Doc()->m_sheet.GetObj(i))) return text;
        return nullptr;
    }
    // The letters drawn as boxes, and those that are glyphs.
    std::pair<int, int> BoxesAndGlyphs() const {
        std::pair<int, int> counts{0, 0};
        const CTextLine* line = Lettering()->GetLine(0);
        for (int i = 0; i < line->GetCount(); ++i)
            ++(line->GetChar(i)->IsMissingGlyph() ? counts.first : counts.second);
        return counts;
    }
    std::u16string Status() const {
        const CString text = Frame()->GetStatusBar()->GetPaneText(0);
        return SdTextToWide(text, std::size_t(text.GetLength()));
    }
    void TypeLetters(const std::string& utf8) {
        for (char16_t c : Wide(utf8)) {
            SdRouteDisplayKeyCharacter(WM_KEYDOWN, 'A', 1, char32_t(c));
            SdRouteDisplayKeyCharacter(WM_KEYUP, 'A', LPARAM(0xC0000001u), 0);
            sdtest::PumpInput();
        }
    }

    std::optional<ScopedLocale> locale;
    std::string output;
};

TEST_F(LetteringBoxesTest, AFaceWithoutTheLettersIsToldAndTheCutAsksFirst) {
    Command(ID_FILE_NEW);
    Command(SignViewIds::TextTool);
    sdtest::DoubleClick(View()->m_hWnd, 200, 200);
    View()->SetFocus();
    TypeLetters(Bakery);
    ASSERT_NE(Lettering(), nullptr);
    EXPECT_EQ(BoxesAndGlyphs(), std::make_pair(0, 3));
    EXPECT_EQ(Status().find(u" lacks "), std::u16string::npos);
    const std::string desktopFace(Lettering()->m_fontNames[0]);

    // The caret's line takes the face chosen in the list.
    HWND bar = Frame()->toolOptionsBar.m_hWnd;
    if (::SendDlgItemMessageA(bar, FontList, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(LatinFace)) < 0)
        GTEST_SKIP() << LatinFace << " is not installed";
    ASSERT_TRUE(sdtest::Select(bar, FontList, LatinFace));
    EXPECT_EQ(BoxesAndGlyphs(), std::make_pair(3, 0));
    const std::u16string head =
        Wide(std::string(LatinFace) + " lacks " + Bakery + " (drawn as boxes); ");
    const std::u16string status = Status();
    EXPECT_EQ(status.rfind(head, 0), 0u) << std::string(Frame()->GetStatusBar()->GetPaneText(0));
    EXPECT_EQ(status, head + Wide(desktopFace + " has them"))
        << std::string(Frame()->GetStatusBar()->GetPaneText(0));

    // Cut Design: No stops before the cut sheet, and the design stays as it is.
    bool sheetShown = false;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        sheetShown = true;
        auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        s->SetActivePage(3);
        sdtest::PumpDialog();
        PushMessageBoxAnswer(IDOK); // finished
        sdtest::Click(s->GetActivePage()->m_hWnd, 1020);
        sdtest::PumpDialog();
        s->EndDialog(IDCANCEL);
    });
    const int steps = Doc()->GetStepCount();
    const BOOL modified = Doc()->IsModified();
    SdClearMessageBoxes();
    PushMessageBoxAnswer(IDNO);
    Command(SignViewIds::CutJob);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    const std::string asked = MessageBoxLog()[0].text;
    EXPECT_NE(
        SdTextToWide(asked.data(), asked.size()).find(Wide(std::string("\"") + Bakery + "\"")),
        std::u16string::npos)
        << asked;
    EXPECT_FALSE(sheetShown);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(Doc()->GetStepCount(), steps);
    EXPECT_EQ(Doc()->IsModified(), modified);
    EXPECT_EQ(BoxesAndGlyphs(), std::make_pair(3, 0));

    // Yes: the boxes are cut as they are drawn.
    PushMessageBoxAnswer(IDYES);
    Command(SignViewIds::CutJob);
    EXPECT_TRUE(sheetShown);
    std::ifstream in(output);
    const std::string cut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(cut.find("PD"), std::string::npos) << cut;
}

} // namespace lettering_boxes
