// The text tool in the program's view: texts started by a double click, keys and characters
// through the platform's input, the texts, carets, selections and undo steps read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CPropertySheet.h>
#include <mfc/CStatusBar.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <settings/CUnit.h>
#include <sheet/COleRuler.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <testing/DibCanvas.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <testing/ScopedCodePage.h>
#include <text/CCharacter.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontRegistry.h>
#include <text/GeneralFont.h>
#include <text/LetteringSettings.h>
#include <text/TrueTypeFont.h>
#include <texttool/CBaselineShiftDlg.h>
#include <texttool/CCharCodeDlg.h>
#include <texttool/CFontDisplay.h>
#include <texttool/CKerningDlg.h>
#include <texttool/CNewFontDlg.h>
#include <texttool/CTableFileDlg.h>
#include <texttool/CTextFramePage.h>
#include <texttool/TextDialogs.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <texttool/TextTools.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/GdiTesting.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/clipboard.h>
#include <win32/commdlg.h>
#include <win32/module.h>

namespace fs = std::filesystem;

namespace {

// The text tool's fixture. Each test runs against a fresh program window with a design open and
// the text tool current. Helpers drive the view through the platform's mouse and keyboard input
// and read back what the edited text holds. Tests that depend on glyph shapes skip when DejaVu
// Sans Bold cannot be found.
class TextModeTest : public ToolViewTest {
protected:
    // appName is set before the base SetUp runs, and the settings are changed after it. A size of
    // 10 with a line spacing of 140 gives a line pitch of 10 × 1.4 = 14 mm, which several tests
    // check. Each early return stops the setup at the first fatal failure, so nothing runs on a
    // view that was never opened.
    void SetUp() override {
        appName = "Text Tool Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        Settings().DefaultFont = "DejaVu Sans Bold";
        Settings().CharSize = 10;
        Settings().LineSpacing = 140;
        // Kerning and baseline-shift files of the test's own.
        std::filesystem::create_directories(DataFolder() / "kerning");
        // The kerning and baseline-shift tables are kept in a folder under the test's data folder.
        // A table written by one test is therefore seen only by that test and never touches the
        // user's tables.
        Settings().KerningDirectory = (DataFolder() / "kerning").string().c_str();
        RegisterTextTools(registrar);
        // The text-frame page is registered as a program service. Without it the frame sheets that
        // the band-drag and properties tests open would have no page to show.
        ProgramServices().textFramePage = MakeTextFramePage;
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        view->SetFocus();
        // The text tool has to be the view's mode before any test runs. Tool() casts view->mode
        // and comes back null for any other tool, which the assertion below catches.
        Command(ID_TEXT_TOOL_COMMAND);
        ASSERT_NE(Tool(), nullptr);
    }
    void TearDown() override { ToolViewTest::TearDown(); }

    // The fake clock is moved on a full second first. This click pair is then never read as part
    // of an earlier click, for example as a triple click with the previous double click. Focus
    // goes back to the view so that keys typed next reach the text and not some other window.
    void DoubleClickAt(float x, float y) {
        SdAdvanceFakeClock(1000);
        const CPoint p = At(x, y);
        sdtest::DoubleClick(view->m_hWnd, p.x, p.y);
        view->SetFocus();
    }
    // A key with Shift and/or Ctrl held.
    void Key(int vk, bool shift = false, bool ctrl = false) {
        // The modifiers are pressed in this order and released in reverse. Both are therefore held
        // while the main key goes down and up, as when a user holds Shift+Ctrl together.
        if (shift) sdtest::KeyDown(VK_SHIFT);
        if (ctrl) sdtest::KeyDown(VK_CONTROL);
        sdtest::PressKey(vk);
        if (ctrl) sdtest::KeyUp(VK_CONTROL);
        if (shift) sdtest::KeyUp(VK_SHIFT);
    }
    // This is null when the view's mode is not the text tool, and Text() guards on it. Text() is
    // null too while the tool edits nothing, as before the first double click or after a split.
    TextMode* Tool() const { return dynamic_cast<TextMode*>(view->mode); }
    CTextObj* Text() const { return Tool() ? Tool()->EditedText() : nullptr; }
    // Lines joined by "|".
    std::string Content() const {
        CTextObj* text = Text();
        if (text == nullptr) return "<none>";
        std::string out;
        for (int i = 0; i < text->GetLineCount(); ++i) {
            if (i) out += "|";
            CTextLine* line = text->GetLine(i);
            const int n = line->GetCount();
            for (int k = 0; k < n; ++k) {
                // A right-to-left text stores its characters from the last one read. Walking the
                // line backwards gives them in reading order, so "abc" typed comes out as "abc"
                // and not "cba".
                const int at = text->m_bRightToLeft ? n - 1 - k : k;
                const unsigned code = line->GetChar(at)->m_nCode;
                // A code above 0xFF holds a lead byte times 256 plus a trail byte, so it is split
                // back into two bytes with the lead byte first. For example, 0x82A0 becomes the
                // byte 0x82 followed by 0xA0.
                if (code > 0xFF) out += char(code >> 8);
                out += char(code & 0xFF);
            }
        }
        return out;
    }
    // This reads the clipboard's CF_TEXT as a NUL-terminated string. An empty string comes back
    // when the clipboard cannot be opened, holds no text, or its memory cannot be locked.
    std::string Clipboard() const {
        std::string out;
        if (!::OpenClipboard(nullptr)) return out;
        if (HANDLE mem = ::GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(::GlobalLock(mem))) {
                out = p;
                ::GlobalUnlock(mem);
            }
        }
        ::CloseClipboard();
        return out;
    }
    void PutOnClipboard(const std::string& bytes) {
        // The block is one byte longer than the text so that the terminating NUL is copied too, as
        // CF_TEXT readers expect. After SetClipboardData the clipboard owns the handle, so it is
        // never freed here.
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
        std::memcpy(::GlobalLock(mem), bytes.c_str(), bytes.size() + 1);
        ::GlobalUnlock(mem);
        // ASSERT_TRUE in a void helper returns only from the helper. The caller goes on, and the
        // paste that follows sees whatever the clipboard held before.
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::SetClipboardData(CF_TEXT, mem);
        ::CloseClipboard();
    }
    // Starts a text on empty paper and types into it.
    void StartText(const std::string& typed) {
        // The text is started at a fixed point on empty paper. Both DoubleClickAt and TypeText go
        // through the platform's input, so every character arrives as a WM_CHAR to the view. A
        // "\r" in the typed string works as Enter.
        DoubleClickAt(50, 150);
        ASSERT_NE(Text(), nullptr);
        sdtest::TypeText(typed);
    }
    // FindTrueTypeFace returns 0 when the face is found. The tests that place or measure glyphs
    // call this first and skip when it fails.
    bool HasFont() {
        TrueTypeFace face;
        return FindTrueTypeFace("DejaVu Sans Bold", face) == 0;
    }
};

// The session runs in order on one text. Each step acts with keys, then checks the content, the
// caret and the selection range. Every step depends on the state the step before left.
TEST_F(TextModeTest, ATypingSessionEditsAsTheKeysSay) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // A double click on empty paper creates one text object in a single undo step named "Create
    // Text".
    DoubleClickAt(50, 150);
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ("Create Text", LastStep());
    EXPECT_EQ(1, doc->m_sheet.GetSize());

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* content;
        int line, pos, selFrom, selTo;
        int beeps;
    };
    // This builds an action that types the string when it is run. The whole table of steps can
    // then be made before any key is pressed.
    auto type = [](const char* s) { return [s] { sdtest::TypeText(s); }; };
    const std::vector<Step> steps = {
        {"typed", type("Signs"), "Signs", 0, 5, 5, 5, 0},
        {"Home then two right",
         [&] {
             Key(VK_HOME);
             Key(VK_RIGHT);
             Key(VK_RIGHT);
         },
         "Signs", 0, 2, 2, 2, 0},
        {"Enter mid-line", [&] { Key(VK_RETURN); }, "Si|gns", 1, 0, 3, 3, 0},
        {"Backspace at 0 joins", [&] { Key(VK_BACK); }, "Signs", 0, 2, 2, 2, 0},
        {"Backspace at 0 of the first line beeps",
         [&] {
             Key(VK_HOME);
             Key(VK_BACK);
         },
         "Signs", 0, 0, 0, 0, 1},
        {"Shift+End selects to the end",
         [&] {
             Key(VK_RIGHT);
             Key(VK_END, true);
         },
         "Signs", 0, 5, 1, 5, 0},
        {"Ctrl+Home clears it", [&] { Key(VK_HOME, false, true); }, "Signs", 0, 0, 0, 0, 0},
        {"Delete at the end beeps",
         [&] {
             Key(VK_END);
             Key(VK_DELETE);
         },
         "Signs", 0, 5, 5, 5, 1},
        {"Delete inside",
         [&] {
             Key(VK_HOME);
             Key(VK_DELETE);
         },
         "igns", 0, 0, 0, 0, 0},
        {"typing over a selection",
         [&] {
             Key(VK_END, true);
             sdtest::TypeText("x");
         },
         "x", 0, 1, 1, 1, 0},
        {"two lines", type("\ryz"), "x|yz", 1, 2, 4, 4, 0},
        {"Ctrl+Y removes the line", [&] { sdtest::TypeText("\x19"); }, "x", 0, 0, 0, 0, 0},
        {"Ctrl+Y on the last line empties it", [&] { sdtest::TypeText("\x19"); }, "", 0, 0, 0, 0,
         0},
        {"Escape and Ctrl+B type nothing",
         [&] {
             Key(VK_ESCAPE);
             sdtest::TypeText("\x02");
         },
         "", 0, 0, 0, 0, 0},
    };
    // The beep count is cleared before each step, so each step's expected beeps count only its own
    // keys. An arrow key at the line's start or end can thus be told apart from a refused
    // Backspace.
    for (const Step& s : steps) {
        SdResetBeeps();
        s.act();
        CTextObj* text = Text();
        ASSERT_NE(text, nullptr) << s.what;
        EXPECT_EQ(s.content, Content()) << s.what;
        EXPECT_EQ(s.line, text->m_nCaretLine) << s.what;
        EXPECT_EQ(s.pos, text->m_nCaretPos) << s.what;
        EXPECT_EQ(s.selFrom, std::min(text->m_nSelAnchor, text->m_nSelEnd)) << s.what;
        EXPECT_EQ(s.selTo, std::max(text->m_nSelAnchor, text->m_nSelEnd)) << s.what;
        EXPECT_EQ(s.beeps, SdBeepCount()) << s.what;
    }
}

// A new text's line and a line broken from it take the settings' line attributes, the pitch
// from the size and the line spacing.
TEST_F(TextModeTest, NewLinesTakeTheCurrentLineAttributes) {
    // The line defaults are set before the text is started, because a new line copies them when it
    // is made. Changing them later would leave the first line unaffected.
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    Settings().DefAlign = 2;
    Settings().DefAutoKerning = 0;
    Settings().DefCustomKerning = 0;
    Settings().DefAutoBLShift = 1;
    // This types "Sign" into a new text. The Enter that follows breaks off a second line, whose
    // attributes come from the same settings. The expected pitch is size 10 × 140% = 14.
    StartText("Sign");
    Key(VK_RETURN);
    ASSERT_EQ(2, Text()->GetLineCount());
    for (int i = 0; i < 2; ++i) {
        const CTextLine* line = Text()->GetLine(i);
        EXPECT_EQ(2, line->m_nAlign) << i;
        EXPECT_EQ(0, line->m_bAutoKerning) << i;
        EXPECT_EQ(0, line->m_bCustomKerning) << i;
        EXPECT_EQ(1, line->m_bAutoBLShift) << i;
        EXPECT_FLOAT_EQ(14.0f, line->m_fPitch) << i;
    }
}

// The tool's current style reaches the texts it makes and nothing else: a text frame and text
// outlines come out the same whatever style the tool was left in.
TEST_F(TextModeTest, TheToolsCurrentStyleStaysOutOfOtherLettering) {
    // Each lambda builds its lettering afresh, from arguments that never mention the tool. The
    // boxes before and after the tool's style changes must therefore match exactly if the tool's
    // state stays out of them.
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    auto frameBox = [] {
        CTextFrame frame(floatBBox{10, 10, 110, 60}, "Sign\nmaking", "DejaVu Sans Bold",
                         CTextFrame::Stretch, 1, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0,
                         0, 1, 0);
        // The frame's path boxes are refreshed before accBox is read, so the box reflects the
        // outlines just built.
        frame.m_path.RefreshBBoxes();
        return frame.m_path.accBox;
    };
    auto outlineBox = [] {
        Path out;
        TextToPath(out, "Sign\nmaking", "DejaVu Sans Bold", 25, 1, 0, 0.3f, 0, 1, 1.5f, 0);
        return out.accBox;
    };
    const floatBBox frameBefore = frameBox(), outlineBefore = outlineBox();
    // A text is started first so that the tool is actually editing when its current style is
    // changed. Baseline shift, italic angle, kerning and word spacing are each set away from the
    // defaults.
    StartText("S");
    Tool()->current.Style.baselineShift = 0.5f;
    Tool()->current.Style.italicAngle = 20;
    Tool()->current.Style.kerning = 0.25f;
    Tool()->current.WordSpacingFactor = 2;
    const floatBBox frameAfter = frameBox(), outlineAfter = outlineBox();
    for (const auto& [before, after] :
         {std::pair{frameBefore, frameAfter}, std::pair{outlineBefore, outlineAfter}}) {
        // An empty or inverted box would make the equality checks hold trivially. The before box
        // must therefore have a real width.
        EXPECT_LT(before.left, before.right);
        EXPECT_FLOAT_EQ(before.left, after.left);
        EXPECT_FLOAT_EQ(before.right, after.right);
        EXPECT_FLOAT_EQ(before.bottom, after.bottom);
        EXPECT_FLOAT_EQ(before.top, after.top);
    }
}

TEST_F(TextModeTest, TypingIsOneStepAKeyThatUndoAndRedoWalk) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // "ab", Enter and "c" are four keys after the text's creation. With "Create Text" that is five
    // states, listed in seen from the empty text to "ab|c".
    StartText("ab");
    Key(VK_RETURN);
    sdtest::TypeText("c");
    EXPECT_EQ("Text input", LastStep());
    // The list keeps one step to redo: each undo is redone and undone again on the way back.
    const std::vector<std::string> seen = {"", "a", "ab", "ab|", "ab|c"};
    // This walks back from the state before the last, index 3, down to 0. At each state it undoes,
    // redoes the same key and undoes it again. A redo that lost the step, or an undo that went two
    // steps, shows up as the wrong content.
    for (int i = int(seen.size()) - 2; i >= 0; --i) {
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(seen[size_t(i)], Content()) << "undo to " << i;
        Command(ID_EDIT_REDO);
        EXPECT_EQ(seen[size_t(i) + 1], Content()) << "redo to " << i + 1;
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(seen[size_t(i)], Content()) << "undo again to " << i;
    }
    // After the walk the text is empty. One redo gives back "a", and the new typing goes on from
    // there with no leftover redo steps.
    Command(ID_EDIT_REDO);
    EXPECT_EQ("a", Content());
    sdtest::TypeText("b\rc");
    EXPECT_EQ("ab|c", Content());
    // The glyphs stand where they stood.
    CTextObj* text = Text();
    ASSERT_EQ(2, text->GetLineCount());
    // The glyph typed after the undos and redos must still have outlines, not an empty path left
    // from an undone state.
    EXPECT_GT(text->GetLine(1)->GetChar(0)->m_path.subPaths.Filled(), 0u);
}

TEST_F(TextModeTest, TypedGlyphsAdvanceAlongTheLineAndEnterStartsOneLineBelow) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("HH\rH");
    CTextObj* text = Text();
    ASSERT_EQ(2, text->GetLineCount());
    const floatBBox a = *text->GetLine(0)->GetChar(0)->GetBBox();
    const floatBBox b = *text->GetLine(0)->GetChar(1)->GetBBox();
    const floatBBox c = *text->GetLine(1)->GetChar(0)->GetBBox();
    // The second H must start to the right of the first one's right edge, so the glyphs do not
    // overlap. The first characters of both lines share the same left edge, because the default
    // alignment is left.
    EXPECT_GT(b.left, a.right);
    EXPECT_NEAR(a.left, c.left, 1e-3);
    // The line pitch is size x line spacing: 14 mm below.
    EXPECT_NEAR(a.bottom - c.bottom, 14.0f, 1e-3);
    // The H's box height is the cap height, which is expected within 1 mm of the 10 mm character
    // size.
    EXPECT_NEAR(a.top - a.bottom, 10.0f, 1.0f);
}

// A letter typed, a Backspace or a Delete at the start, inside or at the end of a left-aligned,
// centred or right-aligned line leaves every character where a layout of the text puts it.
TEST_F(TextModeTest, KeysLeaveEveryCharacterWhereALayoutPutsIt) {
    // There are 3 alignments × 3 key kinds × 3 caret positions, so 27 cases, each on a fresh
    // document. The positions 0, 3 and 6 are the start, the inside and the end of "WAVE.Y", the
    // second line's six characters.
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    struct Align {
        const char* name;
        UINT command;
    };
    const Align aligns[] = {{"left", ID_TEXT_ALIGN_LEFT},
                            {"centred", ID_TEXT_ALIGN_CENTRE},
                            {"right", ID_TEXT_ALIGN_RIGHT}};
    struct Press {
        const char* name;
        int vk; // or a letter typed when 0
    };
    const Press keys[] = {{"a letter", 0}, {"Backspace", VK_BACK}, {"Delete", VK_DELETE}};
    // Each character's outline box.
    auto boxes = [](CTextObj* text) {
        std::vector<floatBBox> out;
        for (int i = 0; i < text->GetLineCount(); ++i)
            for (int k = 0; k < text->GetLine(i)->GetCount(); ++k) {
                CCharacter* ch = text->GetLine(i)->GetChar(k);
                ch->RefreshBBox();
                out.push_back(*ch->GetBBox());
            }
        return out;
    };
    for (const Align& align : aligns) {
        for (const Press& key : keys) {
            for (int pos : {0, 3, 6}) {
                SCOPED_TRACE(std::string(align.name) + ", " + key.name + " at " +
                             std::to_string(pos));
                // The sheet and the document are cleared, and the tool's current values reset. An
                // alignment or text left by the previous case then cannot shape this one.
                doc->m_sheet.DeleteAll();
                doc->Clear();
                Tool()->ResetCurrentValues();
                // After typing, the caret is on the second line. Up moves it to the first line,
                // which gets the alignment. Down brings it back so the second line gets the same
                // alignment, and Home and the Rights place the caret on that second line.
                StartText("Signs\rWAVE.Y");
                CTextObj* text = Text();
                ASSERT_NE(text, nullptr);
                Key(VK_UP);
                Command(align.command);
                Key(VK_DOWN);
                Command(align.command);
                Key(VK_HOME);
                for (int i = 0; i < pos; ++i)
                    Key(VK_RIGHT);
                // Backspace at position 0 joins the two lines. Delete at position 6 of the last
                // line has nothing to remove. These are the edge cases that sit beside a plain
                // insert.
                if (key.vk == 0)
                    sdtest::TypeText("T");
                else
                    Key(key.vk);
                // These are the boxes as the incremental edit left them. A full LayoutText then
                // places every character from scratch, and the two sets must agree within 1e-3 mm.
                const std::vector<floatBBox> typed = boxes(text);
                text->LayoutText(0, Tool()->fontCache);
                const std::vector<floatBBox> laidOut = boxes(text);
                ASSERT_EQ(laidOut.size(), typed.size());
                for (std::size_t k = 0; k < typed.size(); ++k) {
                    EXPECT_NEAR(laidOut[k].left, typed[k].left, 1e-3) << k;
                    EXPECT_NEAR(laidOut[k].bottom, typed[k].bottom, 1e-3) << k;
                    EXPECT_NEAR(laidOut[k].right, typed[k].right, 1e-3) << k;
                    EXPECT_NEAR(laidOut[k].top, typed[k].top, 1e-3) << k;
                }
            }
        }
    }
}

TEST_F(TextModeTest, LeavingTheToolDeletesATextNeverTypedInto) {
    DoubleClickAt(50, 150);
    // The double click creates one text object. No character is typed into it.
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    // A second double click drops the first empty text.
    DoubleClickAt(50, 100);
    // The second text replaces the first on the sheet, so the count stays at one.
    EXPECT_EQ(1, doc->m_sheet.GetSize());
    Command(32788);
    // After the command the remaining untyped text is gone, leaving the sheet empty.
    EXPECT_EQ(0, doc->m_sheet.GetSize());
}

TEST_F(TextModeTest, KeysWithoutATextBeep) {
    // With no text started, the typed letter and the Left arrow are each refused with a beep. That
    // makes two beeps, and no text object appears.
    SdResetBeeps();
    sdtest::TypeText("a");
    Key(VK_LEFT);
    EXPECT_EQ(2, SdBeepCount());
    EXPECT_EQ(0, doc->m_sheet.GetSize());
}

TEST_F(TextModeTest, EnterOnAClosedBaselineOnlyBeeps) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // This builds a closed square from (20,100) to (120,200). The last LineTo returns to the start
    // before ClosePath, so the contour's end point equals its start.
    auto* square = new CPathObj;
    square->m_path.MoveTo(floatPoint(20, 100));
    square->m_path.LineTo(floatPoint(120, 100));
    square->m_path.LineTo(floatPoint(120, 200));
    square->m_path.LineTo(floatPoint(20, 200));
    square->m_path.LineTo(floatPoint(20, 100));
    square->m_path.ClosePath();
    square->RefreshBBox();
    doc->AddObject(square, FALSE, -1);
    // The point (70,100) lies on the square's bottom edge. The double click there starts a text
    // whose baseline is that contour, not a new straight line.
    DoubleClickAt(70, 100);
    ASSERT_NE(Text(), nullptr);
    sdtest::TypeText("ab");
    EXPECT_EQ("ab", Content());
    SdResetBeeps();
    // A closed baseline has no place for a second line. Enter is refused with exactly one beep and
    // the content stays "ab".
    Key(VK_RETURN);
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ("ab", Content());
    // The text runs along the square: its baseline is a copy of the closed contour.
    EXPECT_TRUE(Text()->GetLine(0)->m_baseline.IsClosed());
}

TEST_F(TextModeTest, RightToLeftTypingReadsInTypingOrder) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // This must be set before the text starts, because a new text takes its direction from the
    // default.
    Settings().DefReversedLine = 1;
    StartText("abc");
    CTextObj* text = Text();
    ASSERT_EQ(1, text->m_bRightToLeft);
    EXPECT_EQ("abc", Content());
    // Stored from the last read.
    EXPECT_EQ('c', text->GetLine(0)->GetChar(0)->m_nCode);
    // Backspace removes the last character typed, 'c', even though it is stored first.
    Key(VK_BACK);
    EXPECT_EQ("ab", Content());
    sdtest::TypeText("\rd");
    EXPECT_EQ("ab|d", Content());
    // GetText returns the lines in reading order joined by "\n", not in the reversed storage
    // order.
    EXPECT_EQ("ab\nd", std::string(LPCSTR(Tool()->GetText(0, FALSE, TRUE))));
}

TEST_F(TextModeTest, DoubleByteCharactersArriveWholeAndALoneLeadByteStaysAlone) {
    // The ANSI code page is set for this test only. IsDBCSLeadByte and the tool's byte pairing
    // then follow that code page, and the ScopedCodePage restores the old page when it goes out of
    // scope.
    ScopedCodePage japanese(932);
    // The three items are "a", a lead byte with its trail byte, and "b". The tool must join the
    // pair into one character with code lead × 256 + trail, giving three characters.
    StartText(std::string("a\x82\xA0") + "b");
    CTextObj* text = Text();
    ASSERT_EQ(3, text->GetLine(0)->GetCount());
    EXPECT_EQ(0x82A0, text->GetLine(0)->GetChar(1)->m_nCode);
    // A lead byte whose trail byte never comes is typed alone.
    view->PostMessage(WM_CHAR, 0x82, 1);
    sdtest::PumpInput();
    ASSERT_EQ(4, text->GetLine(0)->GetCount());
    EXPECT_EQ(0x82, text->GetLine(0)->GetChar(3)->m_nCode);
}

TEST_F(TextModeTest, CopyGivesLineEndsAndTheCodePagesBytes) {
    ScopedCodePage japanese(932);
    // "\r" starts the second line, so Content shows "|" where the copied text has a line end.
    StartText(std::string("ab\r\x82\xA0") + "c");
    ASSERT_EQ("ab|\x82\xA0"
              "c",
              Content());
    Command(ID_TEXT_SELECT_ALL);
    Command(ID_EDIT_COPY);
    // Copy writes each line end as "\r\n", and the double-byte character as its two code-page
    // bytes in the order they were typed.
    EXPECT_EQ(std::string("ab\r\n\x82\xA0") + "c", Clipboard());
    // Cut takes the text away in one step.
    Command(ID_EDIT_CUT);
    EXPECT_EQ("", Content());
    EXPECT_EQ("Delete text", LastStep());
}

TEST_F(TextModeTest, PasteTypesPrintableCodesAndLineBreaksOnly) {
    // All cases share one empty text. Each case clears it first, so a case's result does not
    // depend on the one before.
    StartText("");
    struct Case {
        std::string clip, content;
    };
    const Case cases[] = {
        {"ab\r\nc", "ab|c"},
        // Backspace, Ctrl+Y and other control bytes do not act as keys.
        {"a\bb", "ab"},
        {std::string("x\x19y\x01\x7Fz"), "xyz"},
        {"\n", ""},
        {"t\tu", "t\tu"},
    };
    for (const Case& c : cases) {
        Command(ID_TEXT_SELECT_ALL);
        Command(ID_TEXT_DELETE);
        Text()->m_nCaretLine = 0;
        Text()->m_nCaretPos = 0;
        PutOnClipboard(c.clip);
        Command(ID_EDIT_PASTE);
        // "\r\n" gives one line break. Backspace, the Ctrl+Y byte and the other control bytes are
        // dropped, not acted on. A lone "\n" types nothing, so Content is "", an empty first line.
        // A tab is kept as a character.
        EXPECT_EQ(c.content, Content()) << c.clip;
    }
    // The pastes are recorded as text input, the same step name that typing gives.
    EXPECT_EQ("Text input", LastStep());
}

TEST_F(TextModeTest, ThePasteOfAnyBytesNeverBreaksTheText) {
    StartText("x");
    // Every byte from 1 to 255 is pasted, and the run is repeated. In the second copy byte 255 is
    // followed by byte 1, so every byte, lead bytes included, is followed by another byte
    // somewhere in the paste.
    std::string junk;
    for (int i = 1; i < 256; ++i)
        junk += char(i);
    junk += junk;
    PutOnClipboard(junk);
    Command(ID_EDIT_PASTE);
    CTextObj* text = Text();
    ASSERT_NE(text, nullptr);
    for (int i = 0; i < text->GetLineCount(); ++i)
        for (int k = 0; k < text->GetLine(i)->GetCount(); ++k) {
            const unsigned code = text->GetLine(i)->GetChar(k)->m_nCode;
            // After the paste only printable codes or a tab may be stored. Whatever the bytes, the
            // text's box must still be finite.
            EXPECT_TRUE(code >= 32 || code == 9) << code;
        }
    const floatBBox& b = *text->GetBBox();
    EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.top));
}

TEST_F(TextModeTest, TheCaretDrawnTwiceRestoresEveryPixel) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign");
    TextMode* tool = Tool();
    // The feedback is hidden and the window fully repainted first. The reference picture then
    // holds no caret at all.
    tool->HideFeedback();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    const SdGdiImage before = SdGdiReadWindow(view->m_hWnd);
    // Showing the caret must change more than ten pixels, so the check below is not passed by a
    // caret that draws nothing.
    tool->ShowCaret();
    const SdGdiImage shown = SdGdiReadWindow(view->m_hWnd);
    tool->HideCaret();
    const SdGdiImage after = SdGdiReadWindow(view->m_hWnd);
    int changed = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            changed += before.at(x, y) != shown.at(x, y);
    EXPECT_GT(changed, 10);
    // Hiding the caret must put every pixel back exactly. Any drawing that leaves even one pixel
    // changed fails here.
    EXPECT_TRUE(before.pixels == after.pixels);
}

TEST_F(TextModeTest, AKeyTypedComposesAboutItsLetterNotTheView) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Signs on the shop floor");
    CRect window;
    frame->GetWindowRect(&window);
    // The canvas keeps the composed image of the whole frame window. The first compose call takes
    // in everything already shown, so the counts after the reset cover only what typing "x"
    // changed.
    DibCanvas kept(window.Width(), window.Height(), 32);
    HRGN changed = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_TRUE(SdComposeWindowChanges(frame->m_hWnd, kept.dc.m_hDC, changed));
    SdGdiResetComposeCounts();
    sdtest::TypeText("x");
    ASSERT_EQ("Signs on the shop floorx", Content());
    ASSERT_TRUE(SdComposeWindowChanges(frame->m_hWnd, kept.dc.m_hDC, changed));
    ::DeleteObject(changed);
    SdForgetComposedWindow(frame->m_hWnd);
    // The new letter's box in pixels, with the caret's line height beside it.
    CTextLine* line = Text()->GetLine(0);
    const floatBBox* letter = line->GetChar(line->GetCount() - 1)->GetBBox();
    ASSERT_NE(letter, nullptr);
    CRect box(At(letter->left, letter->top), At(letter->right, letter->bottom));
    box.NormalizeRect();
    // This bounds the pixels composed. The letter's box is grown by 16 pixels both ways for the
    // tiles. Each of two 16-pixel-wide caret strips is twice the letter height plus 16, for the
    // caret's old and new places. For example, a 20×30 box gives 36×46 = 1656 tile pixels and
    // 2×16×76 = 2432 caret pixels, so at most 2 × 4088 = 8176 pixels. A repaint of the whole view
    // goes far past this.
    const long long tiles = (box.Width() + 16LL) * (box.Height() + 16LL);
    const long long caret = 2 * 16LL * (2 * box.Height() + 16LL);
    const long long pixels = SdGdiComposeCounts().pixels;
    EXPECT_GT(pixels, 0);
    EXPECT_LE(pixels, 2 * (tiles + caret)) << "letter box " << box.Width() << 'x' << box.Height();
}

// ---- the options bar

class TextToolBarTest : public TextModeTest {
protected:
    // The tool keeps its option fields in an array indexed from IDC_TEXT_SIZE. The control ids
    // from IDC_TEXT_SIZE up to IDC_TEXT_ITALIC must be consecutive and in the array's order.
    CFilterEdit* Field(UINT id) { return &Tool()->fields[id - IDC_TEXT_SIZE]; }
    std::string Shown(UINT id) {
        CString text;
        Field(id)->GetWindowText(text);
        return std::string(LPCSTR(text));
    }
    // Typed and committed with Enter, as a user does.
    void Enter(UINT id, const char* text) {
        // The field gets focus before its text is set, and the commit comes from Return pressed
        // through input. The field's own commit path runs as it does for a user.
        Field(id)->SetFocus();
        Field(id)->SetWindowText(text);
        sdtest::PressKey(VK_RETURN);
    }
    void TearDown() override {
        // AppUnit is program-wide. A test that switches to centimetres would otherwise leave later
        // tests reading their fields in the wrong unit.
        AppUnit.unit = CUnit::MM;
        TextModeTest::TearDown();
    }
};

TEST_F(TextToolBarTest, TheBarShowsItsControls) {
    ASSERT_NE(Tool()->fontList.m_hWnd, nullptr);
    EXPECT_GT(Tool()->fontList.GetCount(), 0);
    for (UINT id = IDC_TEXT_SIZE; id <= IDC_TEXT_ITALIC; ++id) {
        ASSERT_NE(Field(id)->m_hWnd, nullptr) << id;
        EXPECT_TRUE(Field(id)->IsWindowVisible()) << id;
    }
    // The tool starts from the settings: size 10, pitch 10 × 140% = 14, and the aspect ratio shown
    // in percent as 100.
    EXPECT_EQ("10", Shown(IDC_TEXT_SIZE));
    EXPECT_EQ("14", Shown(IDC_TEXT_PITCH));
    EXPECT_EQ("100", Shown(IDC_TEXT_ASPECT));
}

TEST_F(TextToolBarTest, MixedSizesShowNothingAndACommitInCentimetresSetsAll) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("ab");
    Key(VK_HOME);
    // Home and Shift+Right select the first character only. The size typed next applies to that
    // character and not the second.
    Key(VK_RIGHT, true);
    Enter(IDC_TEXT_SIZE, "20");
    view->SetFocus();
    CTextObj* text = Text();
    EXPECT_EQ(20.0f, text->GetLine(0)->GetChar(0)->m_style.size);
    EXPECT_EQ(10.0f, text->GetLine(0)->GetChar(1)->m_style.size);
    EXPECT_EQ("Atribute change", LastStep());

    Command(ID_TEXT_SELECT_ALL);
    // With both characters selected and their sizes 20 and 10, the field shows nothing. Committing
    // that empty field must leave both sizes as they were.
    EXPECT_EQ("", Shown(IDC_TEXT_SIZE));
    Enter(IDC_TEXT_SIZE, "");
    EXPECT_EQ(20.0f, text->GetLine(0)->GetChar(0)->m_style.size);
    EXPECT_EQ(10.0f, text->GetLine(0)->GetChar(1)->m_style.size);

    // In centimetres the typed 1.2 means 12 mm. It applies to the whole selection and shows back
    // as "1.2".
    AppUnit.unit = CUnit::CM;
    Command(ID_TEXT_UNIT_CHANGED);
    Enter(IDC_TEXT_SIZE, "1.2");
    EXPECT_NEAR(12.0f, text->GetLine(0)->GetChar(0)->m_style.size, 1e-4);
    EXPECT_NEAR(12.0f, text->GetLine(0)->GetChar(1)->m_style.size, 1e-4);
    EXPECT_EQ("1.2", Shown(IDC_TEXT_SIZE));
}

TEST_F(TextToolBarTest, FieldsWithoutATextSetTheDefaults) {
    struct Case {
        UINT id;
        const char* typed;
        std::function<float()> read;
        float expected;
    };
    // With no text being edited, a commit sets the default in the settings. The cases run in order
    // on the same settings, so a refused entry is checked against the value the last accepted one
    // left. For example, italic stays 12 after "60", and the size stays 10 after "0" and "-5".
    const Case cases[] = {
        {IDC_TEXT_ASPECT, "80", [this] { return Settings().AspectRatio; }, 0.8f},
        {IDC_TEXT_ITALIC, "12", [this] { return Settings().ItalicAngle; }, 12.0f},
        // Out of range, or no number: the default stays.
        {IDC_TEXT_ITALIC, "60", [this] { return Settings().ItalicAngle; }, 12.0f},
        {IDC_TEXT_ASPECT, "-", [this] { return Settings().AspectRatio; }, 0.8f},
        {IDC_TEXT_ASPECT, "..", [this] { return Settings().AspectRatio; }, 0.8f},
        {IDC_TEXT_SIZE, "0", [this] { return Settings().CharSize; }, 10.0f},
        {IDC_TEXT_SIZE, "-5", [this] { return Settings().CharSize; }, 10.0f},
        {IDC_TEXT_SIZE, "25", [this] { return Settings().CharSize; }, 25.0f},
    };
    // Every commit beeps at least once with the same beep type, whether it is accepted or refused.
    // The status bar then reads "Set as default".
    for (const Case& c : cases) {
        SdResetBeeps();
        Enter(c.id, c.typed);
        view->SetFocus();
        EXPECT_FLOAT_EQ(c.expected, c.read()) << c.typed;
        EXPECT_GE(SdBeepCount(), 1) << c.typed;
        EXPECT_EQ(0xFFFFFFFFu, SdLastBeepType()) << c.typed;
    }
    EXPECT_EQ("Set as default", std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))));
}

TEST_F(TextToolBarTest, SpacingsShowAsPercentagesInThatMode) {
    // A character spacing of 0.05 shows as "0.5" normally and as "5" in the percentage mode. A
    // baseline shift of -0.25 likewise shows as "-2.5" and then "-25".
    Tool()->current.Style.charSpacing = 0.05f;
    Tool()->current.Style.baselineShift = -0.25f;
    Tool()->UpdateToolBar(0, 0);
    EXPECT_EQ("0.5", Shown(IDC_TEXT_SPACING));
    EXPECT_EQ("-2.5", Shown(IDC_TEXT_SHIFT));
    Command(ID_TEXT_SPACING_MODE);
    EXPECT_EQ("5", Shown(IDC_TEXT_SPACING));
    EXPECT_EQ("-25", Shown(IDC_TEXT_SHIFT));
    // In the percentage mode the typed 8 is read back as 8 / 100 = 0.08.
    Enter(IDC_TEXT_SPACING, "8");
    view->SetFocus();
    EXPECT_FLOAT_EQ(0.08f, Tool()->current.Style.charSpacing);
}

TEST_F(TextToolBarTest, WordSpacingReadsAsItShows) {
    Tool()->current.Style.aspect = 0.7f;
    Tool()->current.WordSpacingFactor = 0.35f;
    for (int mode = 0; mode < 2; ++mode) {
        // Each mode is checked with ten focus round trips. Each time the field loses focus its
        // shown value is read back, so a rounding in show-then-read would build up over the ten
        // trips.
        Options().Text.SpacingDisplayMode = mode;
        Tool()->UpdateToolBar(0, 0);
        for (int i = 0; i < 10; ++i) {
            Field(IDC_TEXT_WORDS)->SetFocus();
            view->SetFocus();
        }
        // The factor must stay within a thousandth of itself after all twenty commits, in either
        // mode.
        EXPECT_NEAR(0.35f, Tool()->current.WordSpacingFactor, 0.35f * 1e-3f) << mode;
    }
}

TEST_F(TextToolBarTest, ANewSizeOnAnEmptyTextScalesTheLinePitch) {
    DoubleClickAt(50, 150);
    ASSERT_NE(Text(), nullptr);
    // The new empty text's pitch is 10 × 140% = 14. Committing size 20 keeps the ratio, giving 20
    // × 1.4 = 28, and the pitch field shows it.
    EXPECT_FLOAT_EQ(14.0f, Tool()->current.Pitch);
    Enter(IDC_TEXT_SIZE, "20");
    view->SetFocus();
    EXPECT_FLOAT_EQ(28.0f, Tool()->current.Pitch);
    EXPECT_EQ("28", Shown(IDC_TEXT_PITCH));
}

// ---- commands

TEST_F(TextModeTest, CommandsAreEnabledByTheTextsLines) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // The probe records what the tool's update handler passes to Enable. DoUpdate routes the
    // command id to the tool as the menus and toolbars would, so the result is exactly what the
    // user would see enabled.
    auto enabled = [&](UINT id) {
        struct Probe : CCmdUI {
            BOOL on = TRUE;
            void Enable(BOOL b = TRUE) override { on = b; }
            void SetCheck(int) override {}
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(Tool(), FALSE);
        return probe.on != FALSE;
    };
    // A single line without a selection allows fitting to an arc and reversing the baseline. It
    // does not allow adjusting all lines or copying.
    StartText("ab");
    EXPECT_TRUE(enabled(ID_TEXT_FIT_TO_ARC));
    EXPECT_TRUE(enabled(ID_TEXT_REVERSE_BASELINE));
    EXPECT_FALSE(enabled(ID_TEXT_ADJUST_ALL));
    EXPECT_FALSE(enabled(ID_EDIT_COPY));
    // A second line turns the two one-line commands off and Adjust All on. Shift+Left then selects
    // one character, which enables copy and delete.
    sdtest::TypeText("\rc");
    EXPECT_FALSE(enabled(ID_TEXT_FIT_TO_ARC));
    EXPECT_FALSE(enabled(ID_TEXT_REVERSE_BASELINE));
    EXPECT_TRUE(enabled(ID_TEXT_ADJUST_ALL));
    Key(VK_LEFT, true);
    EXPECT_TRUE(enabled(ID_EDIT_COPY));
    EXPECT_TRUE(enabled(ID_TEXT_DELETE));
}

TEST_F(TextModeTest, SplitsKeepTheOutlinesInPlaceAndOneUndoRestores) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // Both splits run on the same "AV\rW". By lines gives 2 objects and by characters gives 3. In
    // each case the outlines must not move by more than 1e-4 mm.
    for (UINT command : {UINT(ID_TEXT_SPLIT_LINES), UINT(ID_TEXT_SPLIT_CHARS)}) {
        doc->m_sheet.DeleteAll();
        StartText("AV\rW");
        std::vector<floatBBox> boxes;
        CTextObj* text = Text();
        for (int i = 0; i < text->GetLineCount(); ++i)
            for (int k = 0; k < text->GetLine(i)->GetCount(); ++k)
                boxes.push_back(*text->GetLine(i)->GetChar(k)->GetBBox());
        // After a split the tool no longer edits a text, because the text it edited was replaced
        // by its parts.
        Command(command);
        EXPECT_EQ(nullptr, Text());
        const int expected = command == ID_TEXT_SPLIT_LINES ? 2 : 3;
        ASSERT_EQ(expected, doc->m_sheet.GetSize());
        std::vector<floatBBox> after;
        // The parts are read in sheet order, and their characters must line up one to one with the
        // boxes taken before the split. The sheet order must therefore follow the text's reading
        // order.
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i) {
            auto* part = dynamic_cast<CTextObj*>(doc->m_sheet.GetObj(i));
            ASSERT_NE(part, nullptr);
            for (int l = 0; l < part->GetLineCount(); ++l)
                for (int k = 0; k < part->GetLine(l)->GetCount(); ++k)
                    after.push_back(*part->GetLine(l)->GetChar(k)->GetBBox());
        }
        ASSERT_EQ(boxes.size(), after.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_NEAR(boxes[i].left, after[i].left, 1e-4) << command << " " << i;
            EXPECT_NEAR(boxes[i].bottom, after[i].bottom, 1e-4) << command << " " << i;
            EXPECT_NEAR(boxes[i].right, after[i].right, 1e-4) << command << " " << i;
            EXPECT_NEAR(boxes[i].top, after[i].top, 1e-4) << command << " " << i;
        }
        EXPECT_EQ(command == ID_TEXT_SPLIT_LINES ? "Split to lines" : "Split to Chars", LastStep());
        // A single undo restores one object with both lines, so each split is recorded as one
        // step.
        Command(ID_EDIT_UNDO);
        ASSERT_EQ(1, doc->m_sheet.GetSize());
        auto* back = dynamic_cast<CTextObj*>(doc->m_sheet.GetObj(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(2, back->GetLineCount());
    }
}

TEST_F(TextModeTest, RightToLeftTwiceRestoresTheText) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign\rAV");
    CTextObj* text = Text();
    std::vector<floatBBox> boxes;
    for (int k = 0; k < text->GetLine(0)->GetCount(); ++k)
        boxes.push_back(*text->GetLine(0)->GetChar(k)->GetBBox());
    // The first toggle stores the text reversed. Content still reads "Sign|AV" because it reads in
    // reading order, and the step is recorded as "Reverse text".
    Command(ID_TEXT_RIGHT_TO_LEFT);
    EXPECT_EQ(1, text->m_bRightToLeft);
    EXPECT_EQ("Sign|AV", Content());
    EXPECT_EQ("Reverse text", LastStep());
    Command(ID_TEXT_RIGHT_TO_LEFT);
    EXPECT_EQ(0, text->m_bRightToLeft);
    EXPECT_EQ("Sign|AV", Content());
    // After two toggles the characters must be back in their original order and places, within
    // 1e-4 mm.
    for (int k = 0; k < text->GetLine(0)->GetCount(); ++k) {
        EXPECT_NEAR(boxes[size_t(k)].left, text->GetLine(0)->GetChar(k)->GetBBox()->left, 1e-4);
        EXPECT_NEAR(boxes[size_t(k)].top, text->GetLine(0)->GetChar(k)->GetBBox()->top, 1e-4);
    }
}

TEST_F(TextModeTest, TheSwallowedCommandsDoNothing) {
    StartText("");
    // Neither command may add an undo step or drop the text tool.
    const int steps = doc->GetStepCount();
    Command(ID_TEXT_SWALLOWED_1);
    Command(ID_TEXT_SWALLOWED_2);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_NE(nullptr, Tool());
}

TEST_F(TextModeTest, FitToArcSetsTheGlyphsOnTheCircle) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("SIGNDESK");
    // The line is centred first. The arc placement then centres the text on the circle's top,
    // which the check of leftmost and rightmost relies on.
    Command(ID_TEXT_ALIGN_CENTRE);
    CTextObj* text = Text();
    CTextLine* line = text->GetLine(0);
    line->RefreshBBox();
    const floatBBox before = *line->GetBBox();
    const float middle = (before.left + before.right) / 2;
    // First use: the kept angle of 180 degrees gives the radius; cancelled, nothing changes.
    float offered = 0;
    // On first use the dialog derives the radius from the kept angle of 180 degrees. An arc of π
    // radians with the line's length L needs r = L / π, so a 94.25 mm line gives a radius of 30.
    SdSetDialogScript(IDD_ARC_TEXT, [&](HWND dialog) {
        offered = float(std::atof(sdtest::TextOf(dialog, IDC_ARC_RADIUS).c_str()));
        sdtest::Click(dialog, IDCANCEL);
    });
    Command(ID_TEXT_FIT_TO_ARC);
    EXPECT_NEAR(line->GetLength() / 3.14159265f, offered, 0.01f);
    // Cancel leaves the line straight, with a radius of 0.
    EXPECT_EQ(0.0f, line->m_fRadius);

    float cx = 0, cy = 0;
    SdSetDialogScript(IDD_ARC_TEXT, [&](HWND dialog) {
        // The centre fields are read before the radius is typed. They hold the centre from the
        // offered radius, so cy is expected at the line's top minus the offered radius, not minus
        // 60.
        cx = float(std::atof(sdtest::TextOf(dialog, IDC_ARC_CENTRE_X).c_str()));
        cy = float(std::atof(sdtest::TextOf(dialog, IDC_ARC_CENTRE_Y).c_str()));
        sdtest::Click(dialog, IDC_ARC_KEEP_LENGTH);
        sdtest::Type(dialog, IDC_ARC_RADIUS, "60");
        sdtest::Type(dialog, IDC_ARC_ANGLE, "180");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_FIT_TO_ARC);
    SdClearDialogScripts();
    EXPECT_EQ("Fit text to arc", LastStep());
    EXPECT_FLOAT_EQ(60.0f, line->m_fRadius);
    // The circle's top touches the line's box, above its middle.
    EXPECT_NEAR(middle, cx, 0.001f);
    EXPECT_NEAR(before.top - offered, cy, 0.001f);
    float leftmost = 1e9f, rightmost = -1e9f;
    for (int k = 0; k < line->GetCount(); ++k) {
        CCharacter* ch = line->GetChar(k);
        floatTMatrix m;
        // The character's matrix places it on the arc. The point half its usable width along its
        // baseline must lie 60 mm from the centre, within 0.02.
        line->GetCharMatrix(k, ch, m, 0);
        float x = ch->UsableWidth() / 2, y = 0;
        m.Transform(x, y);
        EXPECT_NEAR(60.0f, std::hypot(x - cx, y - cy), 0.02f) << k;
        // Turned, never reflected.
        EXPECT_GT(m.m11 * m.m22 - m.m12 * m.m21, 0.0f) << k;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
        const floatBBox& b = *ch->GetBBox();
        EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.top)) << k;
    }
    // A centred line is centred on the circle's top, read from left to right.
    EXPECT_NEAR(cx, (leftmost + rightmost) / 2, 0.5f);
    floatTMatrix first, last;
    line->GetCharMatrix(0, line->GetChar(0), first, 0);
    line->GetCharMatrix(line->GetCount() - 1, line->GetChar(line->GetCount() - 1), last, 0);
    // The first character lies left of the last one, and above the centre. The text therefore
    // reads left to right over the circle's top, not upside down under it.
    EXPECT_LT(first.dx, last.dx);
    EXPECT_GT(first.dy, cy);

    // Fitted again, the dialog offers the arc the line lies on: taken as it is, the glyphs
    // stay where they are (the kerning on the curve moves them by hundredths).
    std::vector<std::pair<float, float>> placed;
    // The glyph origins are recorded before fitting again. Accepting the offered arc as it is must
    // not move them by more than 0.05 mm.
    for (int k = 0; k < line->GetCount(); ++k) {
        floatTMatrix m;
        line->GetCharMatrix(k, line->GetChar(k), m, 0);
        placed.emplace_back(m.dx, m.dy);
    }
    std::string angle, radius;
    SdSetDialogScript(IDD_ARC_TEXT, [&](HWND dialog) {
        angle = sdtest::TextOf(dialog, IDC_ARC_ANGLE);
        radius = sdtest::TextOf(dialog, IDC_ARC_RADIUS);
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_FIT_TO_ARC);
    SdClearDialogScripts();
    // The offered angle is the line's length over the radius, in degrees. A 94.25 mm line on
    // radius 60 is 1.571 radians, which is 90 degrees.
    EXPECT_NEAR(line->GetLength() / 60.0f * 180.0f / 3.14159265f, std::atof(angle.c_str()), 0.05);
    EXPECT_EQ("60", radius);
    for (int k = 0; k < line->GetCount(); ++k) {
        floatTMatrix m;
        line->GetCharMatrix(k, line->GetChar(k), m, 0);
        EXPECT_NEAR(placed[size_t(k)].first, m.dx, 0.05f) << k;
        EXPECT_NEAR(placed[size_t(k)].second, m.dy, 0.05f) << k;
    }
}

// The arc dialog as the user works it: a circle remembered while one text is fitted is
// recalled for a second text; the sample shows the arc the text will take, outside, on or
// inside the circle line by the placement; a placement other than the middle one gives up the
// second fitting choice.
TEST_F(TextModeTest, TheArcDialogRemembersTheCircleAndDrawsItsSample) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("ARC");
    // Each flag starts at the value the check below expects not to see. A script that never ran,
    // or never reached a read, fails the checks.
    bool recallAtFirst = true, radiusWhileKept = true, fitWhileKept = true;
    bool recallAfter = false;
    SdSetDialogScript(IDD_ARC_TEXT, [&](HWND dialog) {
        // At first nothing is remembered, so Recall is disabled. The radius and the second fitting
        // choice stay disabled until Keep Length is clicked.
        recallAtFirst = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_RECALL));
        radiusWhileKept = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_RADIUS));
        fitWhileKept = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_FIT_2));
        sdtest::Click(dialog, IDC_ARC_KEEP_LENGTH);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_RADIUS)));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_FIT_2)));
        sdtest::Type(dialog, IDC_ARC_RADIUS, "75");
        sdtest::Type(dialog, IDC_ARC_CENTRE_X, "12");
        sdtest::Type(dialog, IDC_ARC_CENTRE_Y, "-8");
        // Remember stores the typed circle, radius 75 and centre (12, -8), and enables Recall in
        // the same dialog.
        sdtest::Click(dialog, IDC_ARC_REMEMBER);
        recallAfter = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_ARC_RECALL));
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_FIT_TO_ARC);
    SdClearDialogScripts();
    EXPECT_FALSE(recallAtFirst);
    EXPECT_FALSE(radiusWhileKept);
    EXPECT_FALSE(fitWhileKept);
    EXPECT_TRUE(recallAfter);
    EXPECT_FLOAT_EQ(75.0f, Text()->GetLine(0)->m_fRadius);

    // A second text, centred: the circle comes back by Recall; the arc of 90 degrees centred
    // on the top (start -90, the text running clockwise) lies between 90 and 180 degrees as
    // seen from the right.
    DoubleClickAt(180, 150);
    ASSERT_NE(Text(), nullptr);
    sdtest::TypeText("SECOND");
    Command(ID_TEXT_ALIGN_CENTRE);
    std::string radius, x, y;
    struct Seen {
        bool outer, inner, elsewhere;
    };
    std::vector<Seen> seen;
    // This starts at -2 so that a fit choice never found checked would fail the check against 0.
    int fitAfterPlacement = -2;
    SdSetDialogScript(IDD_ARC_TEXT, [&](HWND dialog) {
        sdtest::Click(dialog, IDC_ARC_KEEP_LENGTH);
        sdtest::Click(dialog, IDC_ARC_RECALL);
        radius = sdtest::TextOf(dialog, IDC_ARC_RADIUS);
        x = sdtest::TextOf(dialog, IDC_ARC_CENTRE_X);
        y = sdtest::TextOf(dialog, IDC_ARC_CENTRE_Y);
        // Mirrored is only clicked when it is not already checked. A click would otherwise turn it
        // off if the dialog came up with it on.
        if (::SendDlgItemMessageA(dialog, IDC_ARC_MIRRORED, BM_GETCHECK, 0, 0) != BST_CHECKED)
            sdtest::Click(dialog, IDC_ARC_MIRRORED);
        sdtest::Type(dialog, IDC_ARC_ANGLE, "90");
        sdtest::Type(dialog, IDC_ARC_START, "-90");
        sdtest::Click(dialog, IDC_ARC_FIT_1);
        HWND sample = ::GetDlgItem(dialog, IDC_ARC_SAMPLE);
        RECT client{};
        ::GetClientRect(sample, &client);
        // The probes sample the sample control's picture around its centre. d is the smaller side
        // less 32 pixels, and the circle drawn there is read as having radius d/2. Screen y grows
        // downward, so the sine is subtracted.
        const int cx = client.right / 2, cy = client.bottom / 2;
        const int d = std::min(client.right, client.bottom) - 32;
        auto black = [&](const SdGdiImage& image, double degrees, double r) {
            const double t = degrees * 3.14159265358979 / 180;
            const int px = cx + int(std::lround(r * std::cos(t)));
            const int py = cy - int(std::lround(r * std::sin(t)));
            return image.at(px, py) == RGB(0, 0, 0);
        };
        for (const char* placement :
             {"Bottom of the letters on the circle", "Baseline on the circle",
              "Top of the letters on the circle"}) {
            EXPECT_TRUE(sdtest::Select(dialog, IDC_ARC_SIDE, placement)) << placement;
            ::UpdateWindow(sample);
            const SdGdiImage image = SdGdiReadWindow(sample);
            // outer and inner test at 135 degrees, 6 pixels outside and inside the circle line,
            // where the 90-degree arc lies. elsewhere tests at 45 degrees, outside the arc, where
            // nothing may be drawn.
            seen.push_back({black(image, 135, d / 2.0 + 6), black(image, 135, d / 2.0 - 6),
                            black(image, 45, d / 2.0 + 6) || black(image, 45, d / 2.0 - 6)});
            // The fit choices are read once, right after the first placement, the bottom of the
            // letters on the circle. That placement must have moved the choice from 1 to 0.
            if (seen.size() == 1)
                for (int id = IDC_ARC_FIT_0; id <= IDC_ARC_FIT_3; ++id)
                    if (::SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED)
                        fitAfterPlacement = id - IDC_ARC_FIT_0;
        }
        sdtest::Click(dialog, IDCANCEL);
    });
    Command(ID_TEXT_FIT_TO_ARC);
    SdClearDialogScripts();
    EXPECT_EQ("75", radius);
    EXPECT_EQ("12", x);
    EXPECT_EQ("-8", y);
    EXPECT_EQ(0, fitAfterPlacement);
    ASSERT_EQ(3u, seen.size());
    EXPECT_TRUE(seen[0].outer && !seen[0].inner) << "bottom on the circle: the arc outside";
    EXPECT_TRUE(!seen[1].outer && !seen[1].inner) << "baseline: the arc on the line";
    EXPECT_TRUE(!seen[2].outer && seen[2].inner) << "top on the circle: the arc inside";
    for (const Seen& s : seen)
        EXPECT_FALSE(s.elsewhere);
}

TEST_F(TextModeTest, AdjustAllGivesEveryLineTheLongestLength) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // The four modes are chosen by their radio buttons in this order. The mode's index is what the
    // options keep as AdjustMode.
    const UINT modes[] = {IDC_ADJUST_SPACING, IDC_ADJUST_SIZE, IDC_ADJUST_WIDTH, IDC_ADJUST_WORDS};
    for (int mode = 0; mode < 4; ++mode) {
        doc->m_sheet.DeleteAll();
        // The three lines have different lengths, one with a double space. Each mode must stretch
        // every line to the longest one's length, within 0.2% of it.
        StartText("Sign making\rA B\rWide  text");
        CTextObj* text = Text();
        float longest = 0;
        for (int i = 0; i < 3; ++i)
            longest = std::max(longest, text->GetLine(i)->GetLength());
        SdSetDialogScript(IDD_TEXT_ADJUST, [&](HWND dialog) {
            sdtest::Click(dialog, int(modes[mode]));
            sdtest::Click(dialog, IDOK);
        });
        Command(ID_TEXT_ADJUST_ALL);
        SdClearDialogScripts();
        EXPECT_EQ("Adjust all", LastStep()) << mode;
        EXPECT_EQ(mode, Options().Text.AdjustMode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(longest, text->GetLine(i)->GetLength(), longest * 2e-3f)
                << mode << " " << i;
            // Adjust All also sets every line's alignment to 0.
            EXPECT_EQ(0, text->GetLine(i)->m_nAlign);
        }
    }
    // Cancelled: nothing changes, nothing is recorded.
    const int steps = doc->GetStepCount();
    SdSetDialogScript(IDD_TEXT_ADJUST, [](HWND dialog) { sdtest::Click(dialog, IDCANCEL); });
    Command(ID_TEXT_ADJUST_ALL);
    SdClearDialogScripts();
    EXPECT_EQ(steps, doc->GetStepCount());
}

// ---- text frames

// The page inside a property sheet: the child window holding the frame's text field.
HWND FramePageOf(HWND sheet) {
    // This walks the sheet's child windows and returns the first one holding the frame text field,
    // that is, the frame page. It returns null when no child holds the field.
    for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, IDC_FRAME_TEXT) != nullptr) return child;
    return nullptr;
}

TEST_F(TextModeTest, ABandDrawsAFrameOfThePagesValues) {
    int sheets = 0;
    // This script runs for every property sheet opened while it is set. It counts them, so the
    // small drag below can be shown to open none.
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        ++sheets;
        HWND page = FramePageOf(sheet);
        ASSERT_NE(page, nullptr);
        // The sheet has a title, and the spacing shows as the field edits it.
        char title[64] = {};
        ::GetWindowTextA(sheet, title, sizeof title);
        EXPECT_STREQ(title, "Text Frame");
        // The word spacing set below as 0.4 shows as 39.999996 percent. The field shows it rounded
        // to "40".
        EXPECT_EQ(sdtest::TextOf(page, IDC_FRAME_WORD_SPACING), "40");
        sdtest::Type(page, IDC_FRAME_TEXT, "Open");
        sdtest::Type(page, IDC_FRAME_WORD_SPACING, "55");
        sdtest::Click(sheet, IDOK);
    });
    // A band no larger than four pick distances is a click.
    const CPoint a = At(50, 200);
    // A drag of 12 by 10 pixels stays within four pick distances, so it counts as a click. No
    // sheet opens and no frame is made.
    sdtest::Drag(view->m_hWnd, a, CPoint(a.x + 12, a.y + 10));
    EXPECT_EQ(0, sheets);
    EXPECT_EQ(0, doc->m_sheet.GetSize());

    const CPoint b = At(150, 100);
    SdAdvanceFakeClock(1000);
    Tool()->current.WordSpacingFactor = 0.4f; // 39.999996 in percent
    // A real band opens the frame sheet once. OK there makes one frame with the typed text, a
    // spacing of 55 / 100 = 0.55, and the default font.
    sdtest::Drag(view->m_hWnd, a, b);
    SdClearDialogScripts();
    ASSERT_EQ(1, sheets);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    auto* frame = dynamic_cast<CTextFrame*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ("Open", std::string(LPCSTR(frame->m_text)));
    EXPECT_FLOAT_EQ(0.55f, frame->m_fWordSpacing);
    EXPECT_EQ("DejaVu Sans Bold", std::string(LPCSTR(frame->m_fontName)));
    floatPoint wa, wb;
    // The band's corners are turned back into world coordinates. a is the upper left and b the
    // lower right, which gives the frame box's left/top and right/bottom.
    view->ClientToWorld(a.x, a.y, wa);
    view->ClientToWorld(b.x, b.y, wb);
    EXPECT_NEAR(wa.x, frame->m_frameBox.left, 1e-3);
    EXPECT_NEAR(wb.y, frame->m_frameBox.bottom, 1e-3);
    EXPECT_NEAR(wb.x, frame->m_frameBox.right, 1e-3);
    EXPECT_NEAR(wa.y, frame->m_frameBox.top, 1e-3);
    EXPECT_EQ("Frame text", LastStep());
    // After the band the tool edits the new frame, so its text can be worked on next.
    EXPECT_EQ(frame, Tool()->GetEditedText(TRUE));
}

TEST_F(TextModeTest, TheFirstClickOnTheFrameSheetAfterTheBandReachesIt) {
    // The click goes through the input router as a user's does, not to the button directly.
    int sheets = 0;
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        ++sheets;
        // If the view still holds the mouse capture from the band, the OK click would go to the
        // view. The script then records a failure and cancels, so the test does not hang.
        if (::GetCapture() != nullptr) {
            // The view still holds the mouse from the band: the click would go there.
            ADD_FAILURE() << "the mouse is still captured while the sheet is open";
            sdtest::Click(sheet, IDCANCEL);
            return;
        }
        HWND page = FramePageOf(sheet);
        ASSERT_NE(page, nullptr);
        sdtest::Type(page, IDC_FRAME_TEXT, "Open");
        HWND ok = ::GetDlgItem(sheet, IDOK);
        ASSERT_NE(ok, nullptr);
        RECT r{};
        ::GetClientRect(ok, &r);
        // OK is clicked at its own centre in client coordinates, through the input path a real
        // click takes.
        sdtest::Click(ok, int(r.right / 2), int(r.bottom / 2));
    });
    sdtest::Drag(view->m_hWnd, At(50, 200), At(150, 100));
    SdClearDialogScripts();
    EXPECT_EQ(1, sheets);
    ASSERT_EQ(1, doc->m_sheet.GetSize());
    auto* frame = dynamic_cast<CTextFrame*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ("Open", std::string(LPCSTR(frame->m_text)));
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(TextModeTest, ADragThatStartsOnLetteringSelectsItsCharacters) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    int sheets = 0;
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        ++sheets;
        sdtest::Click(sheet, IDCANCEL);
    });
    // Letters large enough that a counter or a stem is far more than a pick distance across.
    Settings().CharSize = 150;
    StartText("OPEN NOW");
    CTextLine* line = Text()->GetLine(0);
    ASSERT_EQ(8, line->GetCount());
    auto box = [&](int i) { return *line->GetChar(i)->GetBBox(); };
    const floatBBox o = box(0), e = box(2), n = box(3), n2 = box(5), w = box(7);
    const float middle = (o.bottom + o.top) / 2;
    // The O must be more than 60 pixels wide on screen. Otherwise the 4-, 5- and 8-pixel offsets
    // in the cases could land on a glyph.
    ASSERT_GT(At(o.right, middle).x - At(o.left, middle).x, 60) << "the view is too small";
    floatPoint base;
    line->GetAnchorPoint(base);
    const float px = Pixel();
    struct Case {
        const char* where;
        floatPoint from;
        int detail;   // the view's detail: 2 filled, 1 outlines
        // The selection may start at either side of the character the drag begins on. In the O's
        // counter, for example, that is 0 or 1.
        int anchorLo; // where the selection may start
        int anchorHi;
    };
    const Case cases[] = {
        {"in the O's counter", {(o.left + o.right) / 2, middle}, 2, 0, 1},
        {"in the word space", {(n.right + n2.left) / 2, middle}, 2, 4, 5},
        {"inside the E's stem, drawn as outlines", {e.left + (e.right - e.left) * 0.1f, middle}, 1, 2, 2},
        {"on the P's glyph", {box(1).left + (box(1).right - box(1).left) * 0.1f, middle}, 2, 1, 1},
        // The line's own box: its cells from the descender to the ascender, a few pixels more.
        {"4 pixels before the first letter", {o.left - 4 * px, middle}, 2, 0, 0},
        {"8 pixels before the first letter", {o.left - 8 * px, middle}, 2, 0, 0},
        {"5 pixels above the N", {(n.left + n.right) / 2, n.top + 5 * px}, 2, 3, 4},
        {"in the descenders under the E", {(e.left + e.right) / 2, base.y - 0.2f * 150}, 2, 2, 3},
    };
    for (const Case& c : cases) {
        // The detail setting decides how the lettering is drawn. A start inside the E's stem must
        // pick the E both when it is drawn filled and when it is drawn as outlines.
        Settings().Doc.Detail = c.detail;
        SdAdvanceFakeClock(1000);
        // Past the end of the line: the selection runs to its end.
        sdtest::Drag(view->m_hWnd, At(c.from), At(w.right + (w.right - w.left), middle));
        ASSERT_NE(Text(), nullptr) << c.where;
        const int from = std::min(Text()->m_nSelAnchor, Text()->m_nSelEnd);
        const int to = std::max(Text()->m_nSelAnchor, Text()->m_nSelEnd);
        EXPECT_GE(from, c.anchorLo) << c.where;
        EXPECT_LE(from, c.anchorHi) << c.where;
        EXPECT_EQ(8, to) << c.where;
        // No frame sheet may open and no new object may appear. A drag on lettering selects and
        // must not draw a band.
        EXPECT_EQ(0, sheets) << c.where;
        EXPECT_EQ(1, doc->m_sheet.GetSize()) << c.where;
    }
    // The default detail is put back so later drags are drawn as usual.
    Settings().Doc.Detail = 2;
    // A drag that starts on empty page, off the line's box, still draws a frame.
    const floatPoint empty[] = {{o.left, base.y - 0.6f * 150}, {o.left - 30 * px, middle}};
    for (const floatPoint& from : empty) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, At(from), At(w.right, base.y - 140));
    }
    SdClearDialogScripts();
    EXPECT_EQ(2, sheets);
}

TEST_F(TextModeTest, TheFramePageKeepsABoxResizedMeanwhileAndGreysSpacingForInstalledFaces) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // The frame is added to the document before the page is attached. The page then works on a
    // frame the document owns.
    auto* frame =
        new CTextFrame(floatBBox{10, 10, 110, 60}, "Sign", "DejaVu Sans Bold", CTextFrame::Stretch,
                       1, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0);
    doc->AddObject(frame, FALSE, -1);
    CTextFramePage page;
    page.Attach(frame, doc);
    CPropertySheet sheet(LPCSTR("Frame"));
    sheet.AddPage(&page);
    bool greyed = false;
    std::string spacing;
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND s) {
        HWND p = FramePageOf(s);
        ASSERT_NE(p, nullptr);
        // For an installed face the page greys the character spacing and the automatic kerning.
        // The spacing shows "0" and automatic kerning is left off after OK.
        greyed = !::IsWindowEnabled(::GetDlgItem(p, IDC_FRAME_CHAR_SPACING)) &&
                 !::IsWindowEnabled(::GetDlgItem(p, IDC_FRAME_AUTO_KERNING));
        spacing = sdtest::TextOf(p, IDC_FRAME_CHAR_SPACING);
        // The frame is resized on the sheet while the page is open.
        frame->m_frameBox = floatBBox{10, 10, 210, 80};
        sdtest::Type(p, IDC_FRAME_TEXT, "Signs");
        sdtest::Click(s, IDOK);
    });
    EXPECT_EQ(IDOK, sheet.DoModal());
    SdClearDialogScripts();
    EXPECT_TRUE(greyed);
    EXPECT_EQ("0", spacing);
    EXPECT_EQ(0, frame->m_bAutoKerning);
    EXPECT_EQ("Signs", std::string(LPCSTR(frame->m_text)));
    EXPECT_EQ(210.0f, frame->m_frameBox.right);
    EXPECT_EQ(80.0f, frame->m_frameBox.top);
}

TEST_F(TextModeTest, TheContextMenuOffersTheLineCommandsByTheTextsLines) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // This returns 1 for an enabled item, 0 for a greyed or disabled one, and -1 when the menu has
    // no item with that id. A missing item therefore cannot pass as enabled.
    auto state = [](const SdPopupMenuRecord& menu, UINT id) -> int {
        for (const SdPopupMenuItem& item : menu.items)
            if (item.id == id) return (item.state & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
        return -1;
    };
    StartText("ab");
    // The popup menu answer is set before the right click, so the menu the click opens does not
    // wait for a user.
    sdtest::ChooseFromPopupMenus({0});
    const CPoint p = At(60, 100);
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, p.x, p.y, true);
    SdPopupMenuRecord menu = sdtest::LastPopupMenu();
    EXPECT_EQ(1, state(menu, ID_TEXT_FIT_TO_ARC));
    EXPECT_EQ(1, state(menu, ID_TEXT_REVERSE_BASELINE));
    EXPECT_EQ(0, state(menu, ID_TEXT_ADJUST_ALL));
    // Vertical writing is off: the character alignments are greyed.
    EXPECT_EQ(0, state(menu, ID_TEXT_CHAR_ALIGN_0));
    EXPECT_EQ(1, state(menu, ID_TEXT_SPLIT_LINES));
    // Items with id 0, such as separators, are skipped. Every other item must have a label.
    for (const SdPopupMenuItem& item : menu.items) {
        if (item.id == 0) continue;
        EXPECT_FALSE(item.text.empty()) << item.id;
    }

    // A second line flips the line commands the same way the update handler does. The context menu
    // and the toolbar agree.
    sdtest::TypeText("\rc");
    sdtest::ChooseFromPopupMenus({0});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, p.x, p.y, true);
    menu = sdtest::LastPopupMenu();
    EXPECT_EQ(0, state(menu, ID_TEXT_FIT_TO_ARC));
    EXPECT_EQ(0, state(menu, ID_TEXT_REVERSE_BASELINE));
    EXPECT_EQ(1, state(menu, ID_TEXT_ADJUST_ALL));
}

TEST_F(TextModeTest, ARightClickOnAFrameSelectsItForEditing) {
    auto* frame = new CTextFrame(floatBBox{100, 100, 200, 150}, "Open", "DejaVu Sans Bold",
                                 CTextFrame::Stretch, 1, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1, 0,
                                 0, 0, 0, 0, 1, 0);
    doc->AddObject(frame, FALSE, -1);
    sdtest::ChooseFromPopupMenus({0});
    // The point (100,125) lies on the frame's left edge, halfway up its box.
    const CPoint p = At(100, 125);
    sdtest::Click(view->m_hWnd, p.x, p.y, true);
    EXPECT_TRUE(frame->m_bSelected);
    // The right click selects the frame and makes it the edited text in one step, recorded as
    // "Selection change".
    EXPECT_EQ(frame, Tool()->GetEditedText(TRUE));
    EXPECT_EQ("Selection change", LastStep());
}

TEST_F(TextModeTest, AClickPutsTheCaretAfterACharacterOnlyPastItsMiddle) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("HH");
    CTextLine* line = Text()->GetLine(0);
    const floatBBox h = *line->GetChar(1)->GetBBox();
    const float y = (h.bottom + h.top) / 2;
    struct Case {
        float at; // across the second H's box
        int pos;
    };
    // A click 30% across the second H puts the caret before it, at 1. A click at 70% puts it
    // after, at 2.
    for (const Case& c : {Case{0.3f, 1}, Case{0.7f, 2}}) {
        // Each click is a second apart on the fake clock, so the two clicks are never joined into
        // a double click.
        const CPoint p = At(h.left + (h.right - h.left) * c.at, y);
        SdAdvanceFakeClock(1000);
        sdtest::Click(view->m_hWnd, p.x, p.y);
        ASSERT_NE(Text(), nullptr);
        EXPECT_EQ(0, Text()->m_nCaretLine) << c.at;
        EXPECT_EQ(c.pos, Text()->m_nCaretPos) << c.at;
    }
}

TEST_F(TextModeTest, TheAdjustHandleSitsAtTheLinesEndOrItsHalfAndARightAlignedLineHasNone) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign");
    TextMode* tool = Tool();
    CTextLine* line = Text()->GetLine(0);
    // The point is taken 0.1 of the size along the line, starting at the given distance, inside
    // the handle's triangle near its tip. HitHandle returns 1 for the adjust handle and -1 for
    // none.
    auto handleAt = [&](float distance) {
        floatTMatrix m;
        line->GetPlacementAt(distance, 0, m);
        // Inside the triangle, near its tip.
        float x = 0.1f * Tool()->current.Style.size, yy = 0;
        m.Transform(x, yy);
        return tool->HitHandle(floatPoint(x, yy));
    };
    // A left-aligned line has its handle at the line's end, so adjustLength equals the line's
    // length. Centred, the handle moves to half the length.
    EXPECT_NEAR(line->GetLength(), tool->adjustLength, 1e-4);
    EXPECT_EQ(1, handleAt(line->m_fAnchor + line->GetLength()));
    Command(ID_TEXT_ALIGN_CENTRE);
    EXPECT_NEAR(line->GetLength() / 2, tool->adjustLength, 1e-4);
    EXPECT_EQ(1, handleAt(line->m_fAnchor + line->GetLength() / 2));
    Command(ID_TEXT_ALIGN_RIGHT);
    // A right-aligned line has no handle, so even the point at adjustLength hits nothing.
    EXPECT_EQ(-1, handleAt(line->m_fAnchor + tool->adjustLength));
    EXPECT_EQ("Align change", LastStep());
}

// ---- the baseline-shift table

TEST_F(TextModeTest, TheShiftTableIsWrittenOnlyWhenTheUserSetAShift) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    const std::filesystem::path table = DataFolder() / "kerning" / "DejaVu Sans Bold.wbs";
    StartText("xA");
    CTextObj* text = Text();
    // Automatic baseline shift is turned on for the line. A shift stored in the table is then
    // applied to the text when it is set anew.
    text->GetLine(0)->m_bAutoBLShift = 1;
    const float bottom = text->GetLine(0)->GetChar(1)->GetBBox()->bottom;
    const int steps = doc->GetStepCount();

    // Opened on the character before the caret; OK untouched stores nothing.
    std::string shown;
    // The caret is after "xA", so the dialog opens on the character before it, "A". OK with
    // nothing changed must write no file and add no undo step.
    SdSetDialogScript(IDD_BASELINE_SHIFT, [&](HWND dialog) {
        shown = sdtest::TextOf(dialog, IDC_SHIFT_CHAR);
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_SHIFT_TABLE);
    EXPECT_EQ("A", shown);
    EXPECT_FALSE(std::filesystem::exists(table));
    EXPECT_EQ(steps, doc->GetStepCount());

    // Out of range: refused, the dialog stays; then cancelled.
    SdPushMessageBoxAnswer(IDOK);
    SdSetDialogScript(IDD_BASELINE_SHIFT, [&](HWND dialog) {
        sdtest::Type(dialog, IDC_SHIFT_VALUE, "150");
        sdtest::Click(dialog, IDOK);
        sdtest::Click(dialog, IDCANCEL);
    });
    Command(ID_TEXT_SHIFT_TABLE);
    // No answer may be left over. That shows the refusal did show its message box.
    EXPECT_EQ(0, SdPendingMessageBoxAnswers());
    EXPECT_FALSE(std::filesystem::exists(table));

    // A shift typed and confirmed: the table is written and the texts set anew.
    SdSetDialogScript(IDD_BASELINE_SHIFT, [&](HWND dialog) {
        // A shift of 20 percent is typed and confirmed. The table file is written and the texts
        // are set again.
        sdtest::Type(dialog, IDC_SHIFT_VALUE, "20");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_SHIFT_TABLE);
    SdClearDialogScripts();
    ASSERT_TRUE(std::filesystem::exists(table));
    std::ifstream in(table, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, written.find("A-H : 20")) << written;
    EXPECT_EQ("AutoBLShift change", LastStep());
    // At size 10 a shift of 20% raises the A's bottom by 0.2 × 10 = 2 mm. The step is named for
    // the automatic baseline-shift change.
    EXPECT_NEAR(bottom + 0.2f * 10.0f, text->GetLine(0)->GetChar(1)->GetBBox()->bottom, 0.01f);
}

TEST_F(TextModeTest, AScrolledViewRepaintsTheCaretWhereItIs) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign");
    TextMode* tool = Tool();
    // Zoomed in about the text, so that the view scrolls.
    const floatBBox& b = *Text()->GetBBox();
    CPoint at = At((b.left + b.right) / 2, (b.bottom + b.top) / 2);
    // Zooming 4 times about the text's centre scrolls the view. The assertion makes sure the
    // scroll position is really not at the origin.
    view->ZoomAt(4.0f, &at);
    ASSERT_NE(CPoint(0, 0), view->GetScrollPosition());
    tool->HideFeedback();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    const SdGdiImage plain = SdGdiReadWindow(view->m_hWnd);
    // Shown, painted over by a repaint that draws it again, then hidden: nothing stays.
    tool->ShowFeedback();
    view->Invalidate(TRUE);
    view->UpdateWindow();
    const SdGdiImage shown = SdGdiReadWindow(view->m_hWnd);
    tool->HideFeedback();
    const SdGdiImage after = SdGdiReadWindow(view->m_hWnd);
    EXPECT_FALSE(plain.pixels == shown.pixels);
    EXPECT_TRUE(plain.pixels == after.pixels);
}

// A key that takes the caret out of a zoomed view scrolls the view to it, and the rulers
// with it: view and rulers show what a full repaint shows, in every direction the view
// scrolls, and Undo of the key leaves them so.
TEST_F(TextModeTest, KeysThatBringTheCaretIntoViewScrollTheRulersWithTheView) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign");
    const floatBBox& b = *Text()->GetBBox();
    CPoint at = At(b.right, b.bottom);
    // Zooming 8 times about the text's lower right corner leaves little room. Typing soon runs the
    // caret out of the view.
    view->ZoomAt(8.0f, &at);
    sdtest::PumpInput();
    struct Step {
        const char* what;
        std::function<void()> keys;
        bool vertical;
        // The expected sign of the scroll along the chosen axis: 1 for right or down, -1 for left
        // or up.
        int direction; // the sign of the scroll the keys make along that axis
    };
    auto type = [](const char* s) { return [s] { sdtest::TypeText(s); }; };
    const Step steps[] = {
        {"letters past the right edge", type("SIGNMAKERS WANTED"), false, 1},
        {"Home", [&] { Key(VK_HOME); }, false, -1},
        {"Enter below the bottom edge", type("\r\r\r\r\r\r"), true, 1},
        {"Ctrl+Home", [&] { Key(VK_HOME, false, true); }, true, -1},
        {"Ctrl+End", [&] { Key(VK_END, false, true); }, true, 1},
        {"Enter below the bottom edge and Undo",
         [&] {
             sdtest::TypeText("\r\r\r\r\r\r");
             Command(ID_EDIT_UNDO);
         },
         true, 1},
    };
    // The steps run in order on one view, each starting from the scroll the last one left. The
    // pixel checks compare what is on screen with a full repaint, for the view and for both
    // rulers.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const CPoint before = view->GetScrollPosition();
        step.keys();
        sdtest::PumpInput();
        const CPoint after = view->GetScrollPosition();
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        // A step that scrolls the wrong way, or not at all, stops the test here. The later pixel
        // checks would mean little otherwise.
        ASSERT_EQ(step.direction, sign(step.vertical ? after.y - before.y : after.x - before.x));
        EXPECT_EQ(0, PixelsChangedByRepaint(view)) << "view";
        EXPECT_EQ(0, PixelsChangedByRepaint(view->GetRuler(true))) << "horizontal ruler";
        EXPECT_EQ(0, PixelsChangedByRepaint(view->GetRuler(false))) << "vertical ruler";
    }
}

// ---- the kerning editor

class KerningDlgTest : public TextModeTest {
protected:
    // This is the kerning table's file for a font: its name with ".wkp" in the test's kerning
    // folder.
    fs::path KerningFile(const char* font) const {
        return DataFolder() / "kerning" / (std::string(font) + ".wkp");
    }
    // A dialog on DejaVu Sans Bold and the pair AV, worked by `script`.
    int Run(CKerningDlg& dlg, const std::function<void(HWND)>& script) {
        // The dialog always opens on DejaVu Sans Bold and the pair AV, with the settings' font
        // folders. The script is set for the dialog's id and cleared once the dialog has closed.
        dlg.fontName = "DejaVu Sans Bold";
        dlg.folders = Settings().Lettering().Folders;
        dlg.pair = "AV";
        SdSetDialogScript(IDD_KERNING, script);
        const int answer = int(dlg.DoModal());
        SdClearDialogScripts();
        return answer;
    }
    void WriteTable(const char* font, float av) {
        // This writes a table with the single pair AV for the named font into the test's kerning
        // folder. The dialog can then read it, or take it over.
        GeneralFont other;
        other.fontName = font;
        other.kerningFolder = Settings().KerningDirectory;
        other.SetKerningPair('A', 'V', av);
        other.WriteKerningFile();
    }
};

TEST_F(KerningDlgTest, OkOnAnUntouchedPairWritesNothing) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CKerningDlg dlg;
    // Opening and confirming without a change must neither mark the table changed nor create a
    // file.
    EXPECT_EQ(IDOK, Run(dlg, [](HWND dialog) { sdtest::Click(dialog, IDOK); }));
    EXPECT_FALSE(dlg.tableChanged);
    EXPECT_FALSE(fs::exists(KerningFile("DejaVu Sans Bold")));
}

TEST_F(KerningDlgTest, DraggingTheSecondGlyphATenthOfTheEmAddsTen) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CKerningDlg dlg;
    float pixel = 0;
    Run(dlg, [&](HWND dialog) {
        HWND preview = ::GetDlgItem(dialog, IDC_KERN_PREVIEW);
        ASSERT_GT(dlg.second.subPaths.Filled(), 0);
        // The matrix takes the second glyph's units to preview pixels, so m11 is the number of
        // pixels per em. A drag of 0.1 × m11 pixels is a tenth of the em, which is 10 percent.
        const floatTMatrix m = dlg.SecondMatrix(dlg.value);
        float x = (dlg.second.accBox.left + dlg.second.accBox.right) / 2;
        float y = (dlg.second.accBox.bottom + dlg.second.accBox.top) / 2;
        m.Transform(x, y);
        // Each whole pixel of drag is worth 100 / m11 percent, which is the tolerance for rounding
        // the drag to pixels. With 200 pixels per em a pixel is 0.5 percent.
        pixel = 100 / m.m11; // percent of the em per pixel
        const POINT from{LONG(std::lround(x)), LONG(std::lround(y))};
        const POINT to{LONG(std::lround(x + 0.1f * m.m11)), from.y};
        sdtest::Drag(preview, from, to);
        sdtest::PumpDialog();
        EXPECT_NEAR(10.0, std::atof(sdtest::TextOf(dialog, IDC_KERN_VALUE).c_str()), pixel);
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_TRUE(dlg.tableChanged);
    // OK stored the dragged pair and wrote the table.
    GeneralFont read;
    read.fontName = "DejaVu Sans Bold";
    read.kerningFolder = Settings().KerningDirectory;
    // The table is read back from the file. OK must have stored the pair, not just shown it, and
    // the value is 10 percent as a fraction, 0.1.
    read.ReadKerningFile();
    const KerningPair* av = read.FindKerningPair('A', 'V');
    ASSERT_NE(av, nullptr);
    EXPECT_NEAR(0.1f, av->value, pixel * 0.01f);
}

TEST_F(KerningDlgTest, ClearAllAndOkDeletesTheTable) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    WriteTable("DejaVu Sans Bold", -0.05f);
    ASSERT_TRUE(fs::exists(KerningFile("DejaVu Sans Bold")));
    CKerningDlg dlg;
    std::string line;
    Run(dlg, [&](HWND dialog) {
        // The stored pair is shown in the list and in the field.
        char text[64] = {};
        ::SendDlgItemMessageA(dialog, IDC_KERN_LIST, LB_GETTEXT, 0, LPARAM(text));
        line = text;
        EXPECT_EQ("-5", sdtest::TextOf(dialog, IDC_KERN_VALUE));
        // Clear All followed by OK leaves no pairs, and the table file is then deleted rather than
        // written empty.
        sdtest::Click(dialog, IDC_KERN_CLEAR);
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_EQ("A - V --> -5.00%", line);
    EXPECT_FALSE(fs::exists(KerningFile("DejaVu Sans Bold")));
}

TEST_F(KerningDlgTest, ATakeOverCopiesTheOtherFontsTable) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    WriteTable("Other", -0.08f);
    CKerningDlg dlg;
    Run(dlg, [&](HWND dialog) {
        SdSetDialogScript(IDD_TABLE_FILE, [](HWND list) {
            sdtest::Select(list, IDC_TABLE_LIST, "Other");
            sdtest::Click(list, IDOK);
        });
        // The take-over is scripted before Copy is clicked, so the table list picks "Other" as
        // soon as it opens.
        sdtest::Click(dialog, IDC_KERN_COPY);
        sdtest::Click(dialog, IDCANCEL);
    });
    // Copied and written even though the editor was cancelled afterwards.
    GeneralFont read;
    read.fontName = "DejaVu Sans Bold";
    read.kerningFolder = Settings().KerningDirectory;
    read.ReadKerningFile();
    const KerningPair* av = read.FindKerningPair('A', 'V');
    ASSERT_NE(av, nullptr);
    EXPECT_FLOAT_EQ(-0.08f, av->value);
}

TEST_F(KerningDlgTest, ATakeOverOfATableThatCannotBeReadKeepsTheFontsOwn) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    WriteTable("DejaVu Sans Bold", -0.05f);
    // Listed by its name, but no file to read.
    fs::create_directories(KerningFile("Broken"));
    CKerningDlg dlg;
    Run(dlg, [&](HWND dialog) {
        SdSetDialogScript(IDD_TABLE_FILE, [](HWND list) {
            sdtest::Select(list, IDC_TABLE_LIST, "Broken");
            sdtest::Click(list, IDOK);
        });
        sdtest::Click(dialog, IDC_KERN_COPY);
        sdtest::Click(dialog, IDCANCEL);
    });
    GeneralFont read;
    read.fontName = "DejaVu Sans Bold";
    read.kerningFolder = Settings().KerningDirectory;
    read.ReadKerningFile();
    const KerningPair* av = read.FindKerningPair('A', 'V');
    ASSERT_NE(av, nullptr);
    EXPECT_FLOAT_EQ(-0.05f, av->value);
}

// The list of other fonts' tables says what it holds and, when it is empty, why and what to do.
TEST_F(KerningDlgTest, TheTableListSaysWhatItHoldsOrWhyItIsEmpty) {
    const std::string folder = (DataFolder() / "tables").string();
    const std::string missing = (DataFolder() / "no such folder").string();
    struct Case {
        const char* name;
        std::string folder;
        const char* extension;
        std::vector<std::string> files;
        // The note is compared by its start only, so the rest of the line can say more without
        // breaking the cases.
        std::string note; // how the line begins
        int listed;
    } cases[] = {
        {"no table yet",
         folder,
         "wkp",
         {},
         "No font has a kerning table in the kerning folder " + folder +
             " yet. A font gets one in Kerning Pairs",
         0},
        {"a kerning table",
         folder,
         "wkp",
         {"Other.wkp", "Other.wbs"},
         "The fonts with a kerning table in the kerning folder " + folder + ".",
         1},
        {"no shift table yet",
         folder,
         "wbs",
         {"Other.wkp"},
         "No font has a baseline shift table in the kerning folder " + folder +
             " yet. A font gets one in Baseline Shift Table",
         0},
        {"a shift table",
         folder,
         "wbs",
         {"Other.wbs"},
         "The fonts with a baseline shift table in the kerning folder " + folder + ".",
         1},
        {"folder gone", missing, "wkp", {}, "The kerning folder " + missing + " does not exist", 0},
        {"no folder", "", "wkp", {}, "No kerning folder is set", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for each case, so files left by one case are never listed in the
        // next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& file : c.files)
            std::ofstream(fs::path(folder) / file) << "\r\n";
        CTableFileDlg dlg;
        dlg.folder = c.folder.c_str();
        dlg.extension = c.extension;
        std::string note;
        int listed = -1;
        SdSetDialogScript(IDD_TABLE_FILE, [&](HWND hwnd) {
            note = sdtest::TextOf(hwnd, IDC_TABLE_NOTE);
            listed = int(::SendDlgItemMessage(hwnd, IDC_TABLE_LIST, LB_GETCOUNT, 0, 0));
            sdtest::Click(hwnd, IDCANCEL);
        });
        dlg.DoModal();
        SdClearDialogScripts();
        EXPECT_EQ(note.rfind(c.note, 0), 0u) << note;
        // An empty list tells where the kerning folder is set.
        if (c.listed == 0) {
            EXPECT_NE(note.find("Tools > Options, Text page"), std::string::npos) << note;
        }
        EXPECT_EQ(listed, c.listed);
    }
}

// In a new installation no font has a kerning table: Copy Table says so, naming the folder.
TEST_F(KerningDlgTest, CopyTableOnAFreshKerningFolderSaysNoFontHasATable) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    std::string note;
    CKerningDlg dlg;
    Run(dlg, [&](HWND dialog) {
        SdSetDialogScript(IDD_TABLE_FILE, [&](HWND list) {
            note = sdtest::TextOf(list, IDC_TABLE_NOTE);
            sdtest::Click(list, IDCANCEL);
        });
        sdtest::Click(dialog, IDC_KERN_COPY);
        sdtest::Click(dialog, IDCANCEL);
    });
    // The test's kerning folder starts without tables, so the list is empty and the note names
    // that folder.
    EXPECT_EQ(note.rfind("No font has a kerning table in the kerning folder " +
                             std::string(Settings().KerningDirectory) + " yet.",
                         0),
              0u)
        << note;
}

TEST_F(KerningDlgTest, APairOfOneCharacterDisablesThePairCommands) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CKerningDlg dlg;
    Run(dlg, [&](HWND dialog) {
        // With only "A" typed there is no second glyph. Set, Show and Delete are disabled and the
        // second preview path is empty.
        sdtest::Type(dialog, IDC_KERN_PAIR, "A");
        for (int id : {IDC_KERN_SET, IDC_KERN_SHOW, IDC_KERN_DELETE})
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, id))) << id;
        EXPECT_GT(dlg.first.subPaths.Filled(), 0);
        EXPECT_EQ(0, dlg.second.subPaths.Filled());
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_FALSE(dlg.tableChanged);
}

TEST_F(KerningDlgTest, TheTextToolOpensItOnThePairAtTheCaretAndKernsTheTextsAfterOk) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("AVA");
    CTextLine* line = Text()->GetLine(0);
    // Automatic kerning is off and custom kerning on, so only the table's pair moves the
    // characters.
    line->m_bAutoKerning = 0;
    line->m_bCustomKerning = 1;
    // Two Lefts from the end of "AVA" put the caret at 1, between A and V. The dialog opens on the
    // pair at the caret, "AV".
    Key(VK_LEFT);
    Key(VK_LEFT);
    std::string offered;
    SdSetDialogScript(IDD_KERNING, [&](HWND dialog) {
        offered = sdtest::TextOf(dialog, IDC_KERN_PAIR);
        sdtest::Type(dialog, IDC_KERN_VALUE, "-20");
        sdtest::Click(dialog, IDOK);
    });
    Command(ID_TEXT_KERNING_EDITOR);
    SdClearDialogScripts();
    EXPECT_EQ("AV", offered);
    EXPECT_TRUE(fs::exists(KerningFile("DejaVu Sans Bold")));
    // After OK the table is written and the texts are kerned again. The first A carries the typed
    // -20 percent as -0.2.
    EXPECT_NEAR(-0.2f, line->GetChar(0)->m_style.kerning, 1e-5f);
}

// ---- the character-code and new-font dialogs, the font previews

TEST_F(TextModeTest, TheCharacterCodeDialogShowsTheCharacterOfACodeAndTheCodeOfACharacter) {
    struct Case {
        UINT codePage;
        const char* typed;
        const char* character;
    };
    // In 1252, "41" shows "A". "4142" is too long for a one-byte code and shows nothing. In 932
    // "8140" shows its two bytes, but "4142" shows nothing because 0x41 is no lead byte. In "g41"
    // the letter that is not hex is ignored, giving "A".
    for (const Case& c :
         {Case{1252, "41", "A"}, Case{1252, "4142", ""}, Case{932, "8140", "\x81\x40"},
          Case{932, "4142", ""}, Case{1252, "g41", "A"}}) {
        SCOPED_TRACE(c.typed);
        // The code page is set per case and restored when the case's scope ends.
        ScopedCodePage codePage(c.codePage);
        std::string shown;
        SdSetDialogScript(IDD_CHAR_CODE, [&](HWND dialog) {
            sdtest::Type(dialog, IDC_CHAR_CODE_HEX, c.typed);
            shown = sdtest::TextOf(dialog, IDC_CHAR_CODE_CHAR);
            sdtest::Click(dialog, IDCANCEL);
        });
        CCharCodeDlg dlg;
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        SdClearDialogScripts();
        EXPECT_EQ(c.character, shown);
    }
    // The other way: the character gives the code; the prompt is the caller's.
    std::string code, prompt;
    SdSetDialogScript(IDD_CHAR_CODE, [&](HWND dialog) {
        prompt = sdtest::TextOf(dialog, IDC_CHAR_CODE_PROMPT);
        // Typing a character fills in its code as four hex digits, "0042". Code() returns the same
        // value after OK.
        sdtest::Type(dialog, IDC_CHAR_CODE_CHAR, "B");
        code = sdtest::TextOf(dialog, IDC_CHAR_CODE_HEX);
        sdtest::Click(dialog, IDOK);
    });
    CCharCodeDlg dlg;
    dlg.prompt = "Which character?";
    EXPECT_EQ(IDOK, dlg.DoModal());
    SdClearDialogScripts();
    EXPECT_EQ("Which character?", prompt);
    EXPECT_EQ("0042", code);
    EXPECT_EQ(0x42, dlg.Code());
}

TEST_F(TextModeTest, TheCharacterCodeDialogRefusesNoCodeAndACodeWithoutALeadByte) {
    ScopedCodePage japanese(932);
    SdResetBeeps();
    SdClearMessageBoxes();
    // One answer is queued for the single message box the refusals show.
    SdPushMessageBoxAnswer(IDOK);
    int stillOpen = 0;
    SdSetDialogScript(IDD_CHAR_CODE, [&](HWND dialog) {
        // The first two entries are refused and the dialog stays open after each OK. "0" gives no
        // code, and in code page 932 "4142" has no lead byte. Together they give one beep and one
        // message box, and "82a0" is then taken.
        sdtest::Type(dialog, IDC_CHAR_CODE_HEX, "0");
        sdtest::Click(dialog, IDOK);
        stillOpen += ::IsWindowVisible(dialog) ? 1 : 0;
        sdtest::Type(dialog, IDC_CHAR_CODE_HEX, "4142");
        sdtest::Click(dialog, IDOK);
        stillOpen += ::IsWindowVisible(dialog) ? 1 : 0;
        sdtest::Type(dialog, IDC_CHAR_CODE_HEX, "82a0");
        sdtest::Click(dialog, IDOK);
    });
    CCharCodeDlg dlg;
    EXPECT_EQ(IDOK, dlg.DoModal());
    SdClearDialogScripts();
    EXPECT_EQ(2, stillOpen);
    EXPECT_EQ(1, SdBeepCount());
    ASSERT_EQ(1u, SdMessageBoxLog().size());
    EXPECT_EQ(0x82A0, dlg.Code());
}

TEST_F(TextModeTest, ANewFontIsAlwaysWrittenIntoTheFontFolder) {
    BOOL other = FALSE;
    // A bare file name is placed in the font folder. A path whose folder matches the font folder
    // apart from case, and with or without a trailing slash, stays in it with other left FALSE.
    EXPECT_STREQ("/fonts/a.isf", LPCSTR(CNewFontDlg::PathInFolder("a.isf", "/fonts/", other)));
    EXPECT_FALSE(other);
    EXPECT_STREQ("/fonts/a.isf",
                 LPCSTR(CNewFontDlg::PathInFolder("/FONTS/a.isf", "/fonts", other)));
    EXPECT_FALSE(other);
    // A file from another folder is moved to the font folder under its own name, and other is set.
    // A backslash is taken as a separator, so the name is b.wft.
    EXPECT_STREQ("/fonts/b.wft",
                 LPCSTR(CNewFontDlg::PathInFolder("/home/x\\b.wft", "/fonts", other)));
    EXPECT_TRUE(other);

    // A file chosen elsewhere: told, and kept in the font folder; OK without a name refused.
    const std::string fonts = (DataFolder() / "fonts").string();
    fs::create_directories(DataFolder() / "elsewhere");
    SdClearMessageBoxes();
    // Two answers are queued: one for the notice that the chosen file is kept in the font folder,
    // and one for the refusal of OK without a name.
    SdPushMessageBoxAnswer(IDOK);
    SdPushMessageBoxAnswer(IDOK);
    std::string path;
    bool openWithoutName = false;
    SdSetDialogScriptForClass("CFileDialog", [&](HWND files) {
        sdtest::Type(files, edt1, (DataFolder() / "elsewhere" / "mine.isf").string());
        sdtest::Click(files, IDOK);
    });
    SdSetDialogScript(IDD_NEW_FONT, [&](HWND dialog) {
        sdtest::Click(dialog, IDC_NEW_FONT_BROWSE);
        path = sdtest::TextOf(dialog, IDC_NEW_FONT_PATH);
        sdtest::Click(dialog, IDOK);
        // After the first OK the dialog must still be visible, because the name is empty. The
        // second OK, after a name is typed, closes it.
        openWithoutName = ::IsWindowVisible(dialog) != FALSE;
        sdtest::Type(dialog, IDC_NEW_FONT_NAME, "Mine");
        sdtest::Click(dialog, IDOK);
    });
    CNewFontDlg dlg;
    dlg.fontDirectory = fonts.c_str();
    EXPECT_EQ(IDOK, dlg.DoModal());
    SdClearDialogScripts();
    EXPECT_EQ(fonts + "/mine.isf", path);
    EXPECT_TRUE(openWithoutName);
    EXPECT_STREQ("Mine", LPCSTR(dlg.fontName));
    EXPECT_EQ(fonts + "/mine.isf", std::string(LPCSTR(dlg.filePath)));
    ASSERT_EQ(2u, SdMessageBoxLog().size());
    EXPECT_EQ(0, dlg.fill);
}

TEST_F(TextModeTest, TheNewFontDialogPreviewsTheSampleInTheSourceFont) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    bool greyedBefore = false, enabledAfter = false;
    int contoursOfI = 0, contoursOfIO = 0, dark = 0;
    CNewFontDlg dlg;
    SdSetDialogScript(IDD_NEW_FONT, [&](HWND dialog) {
        // The source font and the sample are greyed until the fill option is clicked.
        greyedBefore = !::IsWindowEnabled(::GetDlgItem(dialog, IDC_NEW_FONT_SOURCE)) &&
                       !::IsWindowEnabled(::GetDlgItem(dialog, IDC_NEW_FONT_SAMPLE));
        sdtest::Click(dialog, IDC_NEW_FONT_FILL);
        enabledAfter = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_NEW_FONT_SOURCE)) &&
                       ::IsWindowEnabled(::GetDlgItem(dialog, IDC_NEW_FONT_SAMPLE));
        sdtest::Select(dialog, IDC_NEW_FONT_SOURCE, "DejaVu Sans Bold");
        sdtest::Type(dialog, IDC_NEW_FONT_SAMPLE, "I");
        // "I" gives one contour and "IO" gives three, because the O has an inner one. The preview
        // is rebuilt on each edit of the sample.
        contoursOfI = int(dlg.preview.subPaths.Filled());
        sdtest::Type(dialog, IDC_NEW_FONT_SAMPLE, "IO");
        contoursOfIO = int(dlg.preview.subPaths.Filled());
        HWND area = ::GetDlgItem(dialog, IDC_NEW_FONT_PREVIEW);
        ::UpdateWindow(area);
        // The preview area is repainted first. Black pixels are counted on the colour bits only,
        // ignoring the top byte.
        for (std::uint32_t p : SdGdiReadWindow(area).pixels)
            dark += (p & 0xFFFFFF) == 0 ? 1 : 0;
        sdtest::Type(dialog, IDC_NEW_FONT_NAME, "Copy");
        sdtest::Type(dialog, IDC_NEW_FONT_PATH, "copy.wft");
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    SdClearDialogScripts();
    EXPECT_TRUE(greyedBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(1, contoursOfI);
    EXPECT_EQ(3, contoursOfIO);
    // The preview shows the sample in black.
    EXPECT_GT(dark, 100);
    EXPECT_EQ(1, dlg.fill);
    ASSERT_NE(dlg.SourceFont(), nullptr);
    EXPECT_STREQ("DejaVu Sans Bold", LPCSTR(dlg.SourceFont()->fontName));
    // The glyphs stand side by side, the O right of the I.
    const floatBBox& b = dlg.preview.accBox;
    // The preview's outline starts at x 0 and runs past one em, which is what two glyphs set side
    // by side take.
    EXPECT_NEAR(0.0f, b.left, 1e-3f);
    EXPECT_GT(b.right, 1.0f);
}

TEST_F(TextModeTest, TheFontListShowsTheTextInTheHighlightedFontWhileItIsOpen) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    StartText("Sign\rs");
    TextMode* tool = Tool();
    ASSERT_NE(tool->fontList.m_hWnd, nullptr);
    HWND bar = ::GetParent(tool->fontList.m_hWnd);
    // Clicking the font list opens its preview window. It is a child of the main frame with the
    // preview's control id, so it can lie outside the options bar.
    sdtest::Click(bar, IDC_TEXT_FONT);
    ASSERT_TRUE(tool->fontPreview != nullptr);
    HWND shown = tool->fontPreview->m_hWnd;
    ASSERT_TRUE(::IsWindowVisible(shown));
    EXPECT_EQ(frame->m_hWnd, ::GetParent(shown));
    EXPECT_EQ(IDC_TEXT_FONT_PREVIEW, ::GetDlgCtrlID(shown));
    char name[32] = {};
    ::GetWindowTextA(shown, name, sizeof name);
    EXPECT_STREQ("FontDisplay", name);
    CRect list, preview;
    tool->fontList.GetWindowRect(&list);
    ::GetWindowRect(shown, &preview);
    // The preview sits just right of the list, top-aligned with it, and is 300 by 100 pixels.
    EXPECT_EQ(list.right, preview.left);
    EXPECT_EQ(list.top, preview.top);
    EXPECT_EQ(300, preview.Width());
    EXPECT_EQ(100, preview.Height());
    // Another entry highlighted: its name, the text without its line end.
    sdtest::PressKey(VK_DOWN);
    sdtest::PumpInput();
    ASSERT_TRUE(tool->fontPreview != nullptr);
    CString highlighted;
    tool->fontList.GetItemText(tool->fontList.GetCurSel(), highlighted);
    EXPECT_STREQ(LPCSTR(highlighted), LPCSTR(tool->fontPreview->shownFont));
    sdtest::PressKey(VK_ESCAPE);
    sdtest::PumpInput();
    EXPECT_TRUE(tool->fontPreview == nullptr);
    EXPECT_FALSE(::IsWindow(shown));
}

TEST_F(TextModeTest, AFontChosenWithoutASelectionGoesToTheCaretsLine) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    TextMode* tool = Tool();
    ASSERT_NE(tool->fontList.m_hWnd, nullptr);
    const char* other = "DejaVu Serif Bold";
    if (tool->fontList.FindStringExact(-1, other) < 0) GTEST_SKIP() << other << " is not listed";
    StartText("Sign\rab");
    // With no characters selected, the font goes to the caret's whole line.
    Key(VK_UP); // the caret into the first line, no characters selected
    ASSERT_EQ(0, Text()->m_nCaretLine);
    ASSERT_EQ(Text()->m_nSelAnchor, Text()->m_nSelEnd);
    const int steps = doc->GetStepCount();
    HWND bar = ::GetParent(tool->fontList.m_hWnd);
    ASSERT_TRUE(sdtest::Select(bar, IDC_TEXT_FONT, other));
    auto fontOf = [&](int lineIndex, int i) {
        CTextLine* line = Text()->GetLine(lineIndex);
        return std::string(LPCSTR(Text()->m_fontNames[line->GetChar(i)->m_nFontIndex]));
    };
    // All four characters of "Sign" take the new font, and both of "ab" keep the old one. The
    // change is one undo step.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(other, fontOf(0, i)) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ("DejaVu Sans Bold", fontOf(1, i)) << i;
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Attribute change", LastStep());
    // The caret and the selection stay as they were.
    EXPECT_EQ(0, Text()->m_nCaretLine);
    EXPECT_EQ(Text()->m_nSelAnchor, Text()->m_nSelEnd);
}

TEST_F(TextModeTest, TheFontDisplayDrawsTheSampleOnGrey) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CFontDisplay shown;
    ASSERT_TRUE(shown.Create(frame, CRect(0, 0, 300, 100)));
    // The sample outline is placed with its left at 0 and its bottom at 0. The single H has a
    // width of more than half the em.
    shown.SetSample("DejaVu Sans Bold", "H");
    ASSERT_EQ(1, int(shown.outline.subPaths.Filled()));
    const floatBBox one = shown.outline.accBox;
    EXPECT_NEAR(0.0f, one.left, 1e-4f);
    EXPECT_NEAR(0.0f, one.bottom, 1e-3f);
    EXPECT_GT(one.right, 0.5f);
    // The same font again changes nothing.
    shown.SetSample("DejaVu Sans Bold", "HH");
    EXPECT_EQ(1, int(shown.outline.subPaths.Filled()));
    // An unknown font leaves the outline empty. Setting the known font again after that rebuilds
    // it.
    shown.SetSample("No Such Font", "H");
    EXPECT_EQ(0, int(shown.outline.subPaths.Filled()));
    shown.SetSample("DejaVu Sans Bold", "HH");
    ASSERT_EQ(2, int(shown.outline.subPaths.Filled()));
    // The second H starts a tenth of the em after the first one's advance.
    EXPECT_GT(shown.outline.accBox.right, 2 * (one.right - one.left) + 0.1f);
    shown.Invalidate(TRUE);
    shown.UpdateWindow();
    const SdGdiImage picture = SdGdiReadWindow(shown.m_hWnd);
    const auto pixel = [&](int x, int y) {
        return picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
    };
    // Two opposite corners have the same colour, the grey background. At least 100 black pixels
    // show the sample drawn on it.
    EXPECT_EQ(pixel(2, 2), pixel(297, 97));
    // The middle of the left H's stem is black.
    int dark = 0;
    for (std::uint32_t p : picture.pixels)
        dark += (p & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_GT(dark, 100);
    shown.DestroyWindow();
}

// ---- the frame's page in the object-properties sheet

TEST_F(TextModeTest, PropertiesOfAFrameShowItsPageWhoseApplyKeepsABoxResizedMeanwhile) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    auto* frame =
        new CTextFrame(floatBBox{10, 10, 110, 60}, "Sign", "DejaVu Sans Bold", CTextFrame::Stretch,
                       1, 1, 0.05f, 0.4f, 1.0f, 0, 0, 1.2f, 0, 1, 0, 0, 0, 0, 0, 1, 0);
    doc->AddObject(frame, FALSE, -1);
    // The frame is made the tool's edited object, so the properties command opens the frame's page
    // for it.
    Tool()->EditObject(frame);
    std::string title;
    bool applyGreyedAtFirst = false;
    floatBBox afterApply{0, 0, 0, 0};
    std::string textAfterApply;
    // The size dialog is scripted before the sheet opens, because the page's size button opens it
    // while the sheet's own script runs.
    SdSetDialogScript(IDD_FRAME_SIZE, [&](HWND size) {
        sdtest::Type(size, IDC_FRAME_HEIGHT, "30");
        sdtest::Click(size, IDOK);
    });
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        char caption[64] = {};
        ::GetWindowTextA(sheet, caption, sizeof caption);
        title = caption;
        HWND page = FramePageOf(sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(::IsWindowVisible(page));
        // Apply is greyed when the sheet opens, before any change.
        applyGreyedAtFirst = !::IsWindowEnabled(::GetDlgItem(sheet, ID_APPLY_NOW));
        // Resized on the sheet while the page is open; the page's size dialog used too.
        frame->m_frameBox = floatBBox{10, 10, 210, 80};
        sdtest::Click(page, IDC_FRAME_SIZE_BUTTON);
        sdtest::Type(page, IDC_FRAME_TEXT, "Signs");
        // Apply must store the typed text while keeping the box resized meanwhile, 210 by 80. The
        // fields are read right after it, before OK applies again.
        sdtest::Click(sheet, ID_APPLY_NOW);
        afterApply = frame->m_frameBox;
        textAfterApply = LPCSTR(frame->m_text);
        sdtest::Click(sheet, IDOK);
    });
    Command(ID_TEXT_PROPERTIES);
    SdClearDialogScripts();
    EXPECT_EQ("Text Frame", title);
    EXPECT_TRUE(applyGreyedAtFirst);
    EXPECT_EQ("Signs", textAfterApply);
    EXPECT_EQ(210.0f, afterApply.right);
    EXPECT_EQ(80.0f, afterApply.top);
    // OK applies once more and still keeps the box.
    EXPECT_EQ(210.0f, frame->m_frameBox.right);
    EXPECT_EQ(80.0f, frame->m_frameBox.top);
    EXPECT_GT(frame->m_path.subPaths.Filled(), 0);
    // The frame is rebuilt with outlines, and the change is recorded as "Property change".
    EXPECT_EQ("Property change", LastStep());
}

TEST_F(TextModeTest, TheFramePagesFontListShowsTheSampleAboveItselfWhileOpen) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CTextFramePage page;
    page.fontName = "DejaVu Sans Bold";
    CPropertySheet sheet(LPCSTR("Frame"));
    sheet.AddPage(&page);
    CRect list(0, 0, 0, 0), shown(0, 0, 0, 0);
    std::string name;
    bool goneAfterClose = false;
    SdSetDialogScriptForClass("CPropertySheet", [&](HWND s) {
        HWND p = FramePageOf(s);
        ASSERT_NE(p, nullptr);
        // Clicking the page's font list opens its preview as a child of the page, under the tool's
        // preview id.
        sdtest::Click(p, IDC_FRAME_FONT);
        HWND preview = ::GetDlgItem(p, IDC_TEXT_FONT_PREVIEW);
        ASSERT_NE(preview, nullptr);
        ::GetWindowRect(::GetDlgItem(p, IDC_FRAME_FONT), &list);
        ::GetWindowRect(preview, &shown);
        // Down moves the highlight with the list still open. Escape closes the list and must
        // destroy the preview.
        sdtest::PressKey(p, VK_DOWN);
        sdtest::PumpDialog();
        char text[64] = {};
        ::GetWindowTextA(preview, text, sizeof text);
        name = text;
        sdtest::PressKey(p, VK_ESCAPE);
        sdtest::PumpDialog();
        goneAfterClose = !::IsWindow(preview);
        sdtest::Click(s, IDCANCEL);
    });
    sheet.DoModal();
    SdClearDialogScripts();
    EXPECT_EQ("FontDisplay", name);
    // The preview lies over the list, with the same left and right edges and its bottom at the
    // list's top. It is 80 pixels high.
    EXPECT_EQ(list.left, shown.left);
    EXPECT_EQ(list.right, shown.right);
    EXPECT_EQ(list.top, shown.bottom);
    EXPECT_EQ(80, shown.Height());
    EXPECT_TRUE(goneAfterClose);
}

// ---- the baseline-shift table: the preview's line and the take-over

TEST_F(TextModeTest, DraggingTheShiftLineRoundsToATenth) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    CBaselineShiftDlg dlg;
    dlg.fontName = "DejaVu Sans Bold";
    dlg.folders = Settings().Lettering().Folders;
    dlg.character = "A";
    float expected = 0, pixel = 0;
    std::string shown;
    SdSetDialogScript(IDD_BASELINE_SHIFT, [&](HWND dialog) {
        sdtest::Type(dialog, IDC_SHIFT_CHAR, "A");
        // The character is typed first so that the preview holds the A's glyph. Focus goes to the
        // value field, which shows the dragged shift.
        sdtest::FocusControl(dialog, IDC_SHIFT_VALUE);
        ASSERT_GT(dlg.glyph.subPaths.Filled(), 0);
        HWND preview = ::GetDlgItem(dialog, IDC_SHIFT_PREVIEW);
        const floatTMatrix m = dlg.PreviewMatrix();
        // From the unshifted line to 0.123 em below it.
        float x = 0.3f, y0 = 0, y1 = -0.123f;
        float xx = x;
        m.Transform(x, y0);
        m.Transform(xx, y1);
        const POINT from{LONG(std::lround(x)), LONG(std::lround(y0))};
        const POINT to{from.x, LONG(std::lround(y1))};
        // Each whole pixel is worth 100 / |m22| percent, the tolerance against 12.3 once the drag
        // is rounded to pixels.
        pixel = 100 / std::fabs(m.m22);
        // The reached pixel is taken back to em units, turned into percent and rounded to a tenth.
        // For example, by = -0.1234 gives 12.34, then floor(123.4 + 0.5) × 0.1 = 12.3.
        float bx = float(to.x), by = float(to.y);
        m.Inv().Transform(bx, by);
        expected = std::floor(-by * 100 * 10 + 0.5f) * 0.1f;
        sdtest::Drag(preview, from, to);
        sdtest::PumpDialog();
        shown = sdtest::TextOf(dialog, IDC_SHIFT_VALUE);
        sdtest::Click(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    SdClearDialogScripts();
    const float value = float(std::atof(shown.c_str()));
    EXPECT_NEAR(expected, value, 1e-4f) << shown;
    // The shown value must be a whole number of tenths.
    EXPECT_NEAR(std::round(value * 10), value * 10, 1e-3f) << shown;
    EXPECT_NEAR(12.3f, value, pixel) << shown;
    // The dragged shift was stored and written.
    ASSERT_TRUE(dlg.tableChanged);
    GeneralFont read;
    read.fontName = "DejaVu Sans Bold";
    read.kerningFolder = Settings().KerningDirectory;
    // The table is read back from the file, so the stored shift is checked and not only the shown
    // one. It is kept as a fraction, value × 0.01.
    read.ReadBaselineShiftFile();
    const CustomBLShift* a = read.FindBaselineShift('A', 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(value * 0.01f, a->shift, 1e-5f);
}

TEST_F(TextModeTest, AShiftTakeOverCopiesTheOtherFontsTable) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // Two tables are written: "Other" with one shift for B, and the font's own with one shift for
    // A. The take-over must then replace the own table and not merge into it.
    GeneralFont other;
    other.fontName = "Other";
    other.kerningFolder = Settings().KerningDirectory;
    other.SetBaselineShift('B', 1, -0.25f);
    other.WriteBaselineShiftFile();
    GeneralFont own;
    own.fontName = "DejaVu Sans Bold";
    own.kerningFolder = Settings().KerningDirectory;
    own.SetBaselineShift('A', 0, 0.1f);
    own.WriteBaselineShiftFile();
    CBaselineShiftDlg dlg;
    dlg.fontName = "DejaVu Sans Bold";
    dlg.folders = Settings().Lettering().Folders;
    std::string line;
    SdSetDialogScript(IDD_BASELINE_SHIFT, [&](HWND dialog) {
        SdSetDialogScript(IDD_TABLE_FILE, [](HWND list) {
            sdtest::Select(list, IDC_TABLE_LIST, "Other");
            sdtest::Click(list, IDOK);
        });
        // Take Over opens the table list, which picks "Other". The dialog's list then shows the
        // copied entry as its first line.
        sdtest::Click(dialog, IDC_SHIFT_TAKE_OVER);
        char text[64] = {};
        ::SendDlgItemMessageA(dialog, IDC_SHIFT_LIST, LB_GETTEXT, 0, LPARAM(text));
        line = text;
        sdtest::Click(dialog, IDCANCEL);
    });
    dlg.DoModal();
    SdClearDialogScripts();
    EXPECT_EQ(" | B --> -25%", line);
    // Written at once, though the dialog was cancelled afterwards.
    GeneralFont read;
    read.fontName = "DejaVu Sans Bold";
    read.kerningFolder = Settings().KerningDirectory;
    read.ReadBaselineShiftFile();
    // The written table holds only B's shift. A's own entry is gone even though the dialog was
    // cancelled after the take-over.
    ASSERT_EQ(1u, read.baselineShifts.Filled());
    EXPECT_EQ(nullptr, read.FindBaselineShift('A', 0));
    const CustomBLShift* b = read.FindBaselineShift('B', 1);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(-0.25f, b->shift);
}

} // namespace
