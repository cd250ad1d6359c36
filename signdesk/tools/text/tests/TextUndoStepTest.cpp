// Undo steps of typed keys: what one key costs the undo list does not grow with the text or
// the design around it, and undo and redo give back the design and every glyph as they were.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CArchive.h>
#include <mfc/CMemFile.h>
#include <model/CBackup.h>
#include <model/CObjTreeIterator.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <model/FiniteGeometry.h>
#include <model/UndoList.h>
#include <shared/SharedObjRef.h>
#include <support/GeometryRecords.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/LetteringSettings.h>
#include <text/TrueTypeFont.h>
#include <texttool/TextDialogs.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <texttool/TextTools.h>
#include <tooltest/LetterOutlines.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <win32/UserTesting.h>

namespace {

class TextUndoStepTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Text Undo Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        Settings().DefaultFont = "DejaVu Sans Bold";
        Settings().CharSize = 10;
        Settings().LineSpacing = 140;
        RegisterTextTools(registrar);
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        view->SetFocus();
        Command(ID_TEXT_TOOL_COMMAND);
        ASSERT_NE(Tool(), nullptr);
    }

    bool HasFont() {
        TrueTypeFace face;
        return FindTrueTypeFace("DejaVu Sans Bold", face) == 0;
    }
    TextMode* Tool() const { return dynamic_cast<TextMode*>(view->mode); }
    CTextObj* Text() const { return Tool() ? Tool()->EditedText() : nullptr; }

    void Key(int vk) { sdtest::PressKey(vk); }
    void StartText(const std::string& typed) {
        SdAdvanceFakeClock(1000);
        const CPoint p = At(50, 150);
        sdtest::DoubleClick(view->m_hWnd, p.x, p.y);
        view->SetFocus();
        ASSERT_NE(Text(), nullptr);
        sdtest::TypeText(typed);
    }
    // A text of `lines` lines of `perLine` letters and spaces, made at once and recorded, and
    // under edit.
    CTextObj* AddText(int lines, int perLine) {
        static const char words[] = "Signs banners lettering vinyl cutter desk ";
        auto text = std::make_unique<CTextObj>();
        const LetteringSettings lettering = Tool()->CurrentLettering();
        for (int i = 0; i < lines; ++i) {
            std::string chars;
            for (int k = 0; k < perLine; ++k)
                chars += words[(i * 7 + k) % (sizeof words - 1)];
            AddTextLine(text.get(), chars.c_str(), Tool()->fontCache, 1.4f, lettering);
        }
        text->RefreshBBox();
        CTextObj* added = text.get();
        doc->m_sheet.Add(text.release());
        doc->RecalcBounds();
        doc->RecordStep("Text");
        Tool()->EditObject(added);
        return added;
    }
    // A design list of the test data opened as the program opens a design: saved into a
    // design file of the test's folder, and that file opened.
    void OpenDesignList(const char* name) {
        std::ifstream in(std::filesystem::path(SD_TEST_DATA_DIR) / name, std::ios::binary);
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        {
            CSharedObjTableScope scope;
            CMemFile file(bytes.data(), UINT(bytes.size()));
            CArchive ar(&file, CArchive::load);
            doc->m_sheet.Serialize(ar);
            ar.Close();
        }
        StoredBytes("design.wtp");
        ASSERT_TRUE(doc->OnOpenDocument((DataFolder() / "design.wtp").c_str()));
    }
    void PlaceCaret(int line, int pos) {
        CTextObj* text = Text();
        text->m_nCaretLine = line;
        text->m_nCaretPos = pos;
        text->m_nSelAnchor = text->m_nSelEnd = text->GetCaretTextIndex();
        Tool()->SyncFromCaret();
    }

    // The design as stored, and every outline it holds (which is not stored).
    std::vector<BYTE> Snapshot() {
        std::vector<BYTE> out = StoredBytes();
        const std::vector<BYTE> outlines = Outlines();
        out.insert(out.end(), outlines.begin(), outlines.end());
        return out;
    }
    std::vector<BYTE> Outlines() {
        CMemFile file(1024);
        {
            CArchive ar(&file, CArchive::store);
            CObjTreeIterator it(&doc->m_sheet);
            for (it.First(); !it.IsDone(); it.Next())
                if (auto* path = dynamic_cast<CPathObj*>(it.Current())) ar << path->m_path;
            ar.Close();
        }
        const auto length = file.GetLength();
        std::vector<BYTE> outlines(length);
        file.SeekToBegin();
        file.Read(outlines.data(), UINT(length));
        return outlines;
    }

    // Each character of the line, or of the whole design: its code and, unless it is blank,
    // its outline box and whether its line finds it where a layout puts it.
    static std::string OutlineOf(CCharacter* ch) {
        if (ch->m_path.subPaths.Filled() == 0) return std::string(1, char(ch->m_nCode));
        ch->m_path.RecalcAccBBox();
        const floatBBox& box = ch->m_path.accBox;
        char text[160];
        std::snprintf(text, sizeof text, "%c x %.2f..%.2f y %.2f..%.2f%s", char(ch->m_nCode),
                      box.left, box.right, box.bottom, box.top, ch->IsLaidOut() ? " laid out" : "");
        return text;
    }
    static std::vector<std::string> CharacterOutlines(CTextLine* line) {
        std::vector<std::string> out;
        for (int k = 0; k < line->GetCount(); ++k)
            out.push_back(OutlineOf(line->GetChar(k)));
        return out;
    }
    std::vector<std::string> CharacterOutlines() {
        std::vector<std::string> out;
        CObjTreeIterator it(&doc->m_sheet);
        for (it.First(); !it.IsDone(); it.Next())
            if (auto* ch = dynamic_cast<CCharacter*>(it.Current())) out.push_back(OutlineOf(ch));
        return out;
    }

    struct Cost {
        std::uint64_t serialised = 0; // while the key's step was recorded
        DWORD kept = 0;               // the step's size
    };
    // One letter typed at the caret: what its step cost.
    Cost TypeLetter() {
        const int steps = doc->GetStepCount();
        const std::uint64_t start = CBackup::GetSerialisedBytes();
        sdtest::TypeText("x");
        Cost cost;
        cost.serialised = CBackup::GetSerialisedBytes() - start;
        EXPECT_EQ(steps + 1, doc->GetStepCount());
        EXPECT_EQ("Text input", LastStep());
        if (doc->GetStepCount() > 0) cost.kept = doc->GetStep(doc->GetStepCount() - 1)->m_nMemSize;
        return cost;
    }
};

// A letter typed at the end of the text, inside a line and inside a centred line costs the
// same whether the text holds 20 characters or 2,000 and whether 20,000 other outlines
// surround it: the new character and the caret, not the characters the key moves.
TEST_F(TextUndoStepTest, AKeysStepCostsTheKeyNotTheTextOrTheDesign) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    struct Design {
        int lines, perLine, others;
    };
    const Design designs[] = {{2, 10, 0}, {20, 100, 0}, {20, 100, 20000}};
    const char* const places[] = {"end of the text", "inside a line", "inside a centred line"};
    std::vector<std::vector<Cost>> costs;
    for (const Design& design : designs) {
        SCOPED_TRACE(std::to_string(design.lines * design.perLine) + " characters, " +
                     std::to_string(design.others) + " other outlines");
        // The check of unmarked objects would serialise the other outlines at every step.
        UndoList::SetChangeMarkCheck(design.others == 0);
        AddLetterOutlines(*doc, design.others);
        doc->m_sheet.UnselectAll();
        CTextObj* text = AddText(design.lines, design.perLine);
        text->GetLine(0)->m_nAlign = 1;
        text->LayoutText(0, Tool()->fontCache);
        doc->RecordStep("Centre");
        std::vector<Cost> row;
        const int last = text->GetLineCount() - 1;
        PlaceCaret(last, text->GetLine(last)->GetCount());
        row.push_back(TypeLetter());
        PlaceCaret(1, 5);
        row.push_back(TypeLetter());
        PlaceCaret(0, 5);
        row.push_back(TypeLetter());
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_LE(row[i].serialised, 1200u) << places[i];
            EXPECT_LE(row[i].kept, 1200u) << places[i];
        }
        costs.push_back(row);
    }
#ifdef NDEBUG
    UndoList::SetChangeMarkCheck(false);
#else
    UndoList::SetChangeMarkCheck(true);
#endif
    for (std::size_t d = 1; d < costs.size(); ++d) {
        for (std::size_t i = 0; i < costs[d].size() && i < costs[0].size(); ++i) {
            EXPECT_EQ(costs[0][i].serialised, costs[d][i].serialised) << places[i] << " " << d;
            EXPECT_EQ(costs[0][i].kept, costs[d][i].kept) << places[i] << " " << d;
        }
    }
}

// Each key's step undone gives back the stored design and every glyph's outline byte for
// byte, its redo the state after the key, and undoing again the first once more.
TEST_F(TextUndoStepTest, UndoAndRedoOfAKeyGiveBackTheDesignByteForByte) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    struct Case {
        const char* what;
        std::function<void()> setUp; // after "Signs|making|cutters" was typed
        std::function<void()> key;
        bool changes = true;
    };
    auto caret = [this](int line, int pos) { return [=, this] { PlaceCaret(line, pos); }; };
    auto type = [](const char* s) { return [s] { sdtest::TypeText(s); }; };
    auto press = [this](int vk) { return [=, this] { Key(vk); }; };
    auto fitToArc = [this] {
        PlaceCaret(1, 3);
        SdSetDialogScript(IDD_ARC_TEXT, [](HWND dialog) {
            sdtest::Type(dialog, IDC_ARC_RADIUS, "60");
            sdtest::Type(dialog, IDC_ARC_ANGLE, "180");
            sdtest::Click(dialog, IDOK);
        });
        Command(ID_TEXT_FIT_TO_ARC);
        SdClearDialogScripts();
        PlaceCaret(1, 3);
    };
    // A turned text holds outlines no layout gives: they are recorded as they are. Turning it
    // back by undo and again by redo is checked on the way.
    auto turn = [this] {
        const std::vector<BYTE> upright = Snapshot();
        floatTMatrix m;
        m.Rotate(0.5f);
        Text()->Transform(m);
        doc->RecordStep("Rotate");
        const std::vector<BYTE> turned = Snapshot();
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(upright, Snapshot()) << "turned back";
        Command(ID_EDIT_REDO);
        EXPECT_EQ(turned, Snapshot()) << "turned again";
        PlaceCaret(1, 3);
    };
    const std::vector<Case> cases = {
        {"a letter at the end", caret(2, 7), type("s")},
        {"a letter inside a line", caret(1, 3), type("x")},
        {"a letter at a line's start", caret(1, 0), type("x")},
        {"Delete inside a line", caret(1, 3), press(VK_DELETE)},
        {"Delete at a line's end joins", caret(0, 5), press(VK_DELETE)},
        {"Backspace at the end", caret(2, 7), press(VK_BACK)},
        {"Backspace inside a line", caret(1, 3), press(VK_BACK)},
        {"Backspace at a line's start joins", caret(1, 0), press(VK_BACK)},
        {"Backspace at the text's start beeps", caret(0, 0), press(VK_BACK), false},
        {"Enter inside a line", caret(1, 3), type("\r")},
        {"Enter at the end", caret(2, 7), type("\r")},
        {"a styled letter",
         [&] {
             PlaceCaret(1, 3);
             Tool()->current.Style.size = 16;
             Tool()->current.Style.italicAngle = 12;
             Tool()->current.Style.baselineShift = 0.2f;
         },
         type("Q")},
        {"a letter in a centred line",
         [&] {
             PlaceCaret(1, 3);
             Command(ID_TEXT_ALIGN_CENTRE);
         },
         type("x")},
        {"Backspace in a centred line",
         [&] {
             PlaceCaret(1, 3);
             Command(ID_TEXT_ALIGN_CENTRE);
         },
         press(VK_BACK)},
        {"a letter on an arc", fitToArc, type("x")},
        {"Backspace on an arc", fitToArc, press(VK_BACK)},
        {"a letter in a turned text", turn, type("x")},
        {"Backspace in a turned text", turn, press(VK_BACK)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_sheet.DeleteAll();
        doc->Clear();
        Tool()->ResetCurrentValues();
        StartText("Signs\rmaking\rcutters");
        c.setUp();
        const std::vector<BYTE> before = Snapshot();
        const int steps = doc->GetStepCount();
        c.key();
        const std::vector<BYTE> after = Snapshot();
        EXPECT_EQ(steps + 1, doc->GetStepCount());
        EXPECT_EQ("Text input", LastStep());
        // A beep changes nothing but the caret, which is not stored.
        EXPECT_EQ(c.changes, before != after);
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(before, Snapshot()) << "undone";
        Command(ID_EDIT_REDO);
        EXPECT_EQ(after, Snapshot()) << "redone";
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(before, Snapshot()) << "undone again";
    }
}

// Characters of every kind typed one after another into a new text, at its front, inside it
// and at its end, each after the one before or each at the same place: each key's step undone
// gives back the design before it, redone the design after it, and undone again the one before
// once more, from the last key back to the first.
TEST_F(TextUndoStepTest, UndoAndRedoOfEachOfSeveralTypedCharactersGiveBackEachDesign) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // Punctuation, a tab, a letter, a digit, a space, an accented letter, a code the font has
    // no glyph for, a symbol.
    const std::string keys = "!#\tW7 \xE9\x81$";
    for (int at : {0, 2, 5}) {
        for (bool samePlace : {false, true}) {
            SCOPED_TRACE("caret at " + std::to_string(at) + (samePlace ? ", each key there" : ""));
            doc->m_sheet.DeleteAll();
            doc->Clear();
            Tool()->ResetCurrentValues();
            StartText("Signs");
            std::vector<std::vector<BYTE>> designs{Snapshot()};
            PlaceCaret(0, at);
            for (char key : keys) {
                if (samePlace) PlaceCaret(0, at);
                sdtest::TypeText(std::string(1, key));
                designs.push_back(Snapshot());
                EXPECT_NE(designs[designs.size() - 2], designs.back()) << int(BYTE(key));
            }
            for (std::size_t k = keys.size(); k > 0; --k) {
                SCOPED_TRACE("key " + std::to_string(k));
                Command(ID_EDIT_UNDO);
                EXPECT_EQ(designs[k - 1], Snapshot()) << "undone";
                Command(ID_EDIT_REDO);
                EXPECT_EQ(designs[k], Snapshot()) << "redone";
                Command(ID_EDIT_UNDO);
                EXPECT_EQ(designs[k - 1], Snapshot()) << "undone again";
            }
        }
    }
}

// A text of a file whose characters name no font of its text (a font index past its names, or
// a text without names), or name a font that is not installed: a key typed into it leaves the
// outlines of the other characters as opened, wherever it is typed, and the key's undo gives
// back the design and every outline as opened, its redo the design after the key. A font that
// is not installed is stood in for by one font, however its glyphs are built: the design after
// the key, stored and opened again, shows the same outlines, and the user is told once.
TEST_F(TextUndoStepTest, AKeyAndItsUndoKeepTheOutlinesOfCharactersThatNameNoFont) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    constexpr const char* PastTheNames = "r6-design-list-text-font-index-past-list.bin";
    constexpr const char* NoNames = "r6-design-list-text-no-font-names.bin";
    constexpr const char* NotInstalled = "design-list-text-font-not-installed.bin";
    struct Case {
        const char* file; // typed into its first text
        int line, pos;
        const char* key;
    };
    // The W of the first text's second line names a second font of a text of one; the first
    // text of the other has no names, and its right-aligned line is placed again from the
    // caret back to its start. The two left-aligned lines "Signs ba" and "anners l" of the
    // third name "Sign Font Not Installed": a key at a line's start places the line again, one
    // after its "g" is made in that font, Enter moves the rest of a line to a new one.
    const Case cases[] = {
        {PastTheNames, 0, 0, "w"}, {PastTheNames, 1, 0, "w"},  {PastTheNames, 0, 0, "\r"},
        {NoNames, 0, 0, "-"},      {NoNames, 0, 8, "-"},       {NotInstalled, 0, 0, "w"},
        {NotInstalled, 0, 3, "w"}, {NotInstalled, 1, 2, "\r"},
    };
    PushMessageBoxAnswer(IDOK); // the stand-in for "Sign Font Not Installed", once
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.line) + "," +
                     std::to_string(c.pos) + ", key " + std::to_string(int(c.key[0])));
        Tool()->ResetCurrentValues();
        OpenDesignList(c.file);
        auto* text = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
        ASSERT_NE(text, nullptr);
        Tool()->EditObject(text);
        ASSERT_EQ(Text(), text);
        PlaceCaret(c.line, c.pos);
        // Each character's outline width in text order, and the place of the key's character.
        auto widths = [&] {
            std::vector<float> out;
            for (int i = 0; i < text->GetLineCount(); ++i)
                for (int k = 0; k < text->GetLine(i)->GetCount(); ++k) {
                    Path& outline = text->GetLine(i)->GetChar(k)->m_path;
                    outline.RecalcAccBBox();
                    out.push_back(outline.subPaths.Filled() == 0
                                      ? 0.0f
                                      : outline.accBox.right - outline.accBox.left);
                }
            return out;
        };
        int at = c.pos;
        for (int i = 0; i < c.line; ++i)
            at += text->GetLine(i)->GetCount();
        const std::vector<float> opened = widths();
        const std::vector<BYTE> before = Snapshot();
        sdtest::TypeText(c.key);
        ASSERT_EQ("Text input", LastStep());
        std::vector<float> typed = widths();
        if (typed.size() == opened.size() + 1) typed.erase(typed.begin() + at);
        ASSERT_EQ(opened.size(), typed.size());
        for (std::size_t k = 0; k < opened.size(); ++k)
            EXPECT_NEAR(opened[k], typed[k], 1e-3) << "typed, character " << k;
        const std::vector<BYTE> after = Snapshot();
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(before, Snapshot()) << "undone";
        Command(ID_EDIT_REDO);
        EXPECT_EQ(after, Snapshot()) << "redone";
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(before, Snapshot()) << "undone again";
        Command(ID_EDIT_REDO);
        const std::vector<BYTE> outlines = Outlines();
        StoredBytes("typed.wtp");
        ASSERT_TRUE(doc->OnOpenDocument((DataFolder() / "typed.wtp").c_str()));
        EXPECT_EQ(outlines, Outlines()) << "stored and opened again";
    }
    const auto told = MessageBoxLog();
    ASSERT_EQ(1u, told.size());
    EXPECT_NE(std::string::npos, told[0].text.find("\"Sign Font Not Installed\""));
    EXPECT_NE(std::string::npos, told[0].text.find("\"DejaVu Sans Book\""));
}

// A line read from an older record (schema 2, auto kerning on) sets its glyphs with their side
// bearings; the line Enter makes is a line of today and sets the characters it takes over from
// their outline boxes. Each step undone gives back the design, every character's outline and
// whether its line laid it out, its redo the design after it, from the last step back to the
// first: Enter, Enter and the lines joined again, the old line deleted, auto kerning switched.
TEST_F(TextUndoStepTest, UndoAndRedoGiveBackTheOutlinesOfALineReadFromAnOlderRecord) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // The first text's only line, "mirrored" (mirrored, right-aligned), is stored as schema 2.
    constexpr const char* OldLine = "r7-design-list-text-old-line-enter.bin";
    struct State {
        std::vector<BYTE> design;          // as stored, and every outline
        std::vector<std::string> outlines; // each character: code, outline box, laid out
    };
    auto state = [this] { return State{Snapshot(), CharacterOutlines()}; };
    auto expectSame = [](const State& expected, const State& actual, const char* what) {
        EXPECT_EQ(expected.outlines, actual.outlines) << what;
        EXPECT_TRUE(expected.design == actual.design) << what << ": not byte for byte";
    };
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps; // each records one step
    };
    auto key = [](const char* typed) { return [typed] { sdtest::TypeText(typed); }; };
    auto at = [this](int line, int pos, const char* typed) {
        return [=, this] {
            PlaceCaret(line, pos);
            sdtest::TypeText(typed);
        };
    };
    auto pressAt = [this](int line, int pos, int vk) {
        return [=, this] {
            PlaceCaret(line, pos);
            Key(vk);
        };
    };
    auto command = [this](int line, UINT id) {
        return [=, this] {
            PlaceCaret(line, 0);
            Command(id);
        };
    };
    const Case cases[] = {
        {"Enter at 0,2", {at(0, 2, "\r")}},
        {"Enter at 0,2, then Backspace joins", {at(0, 2, "\r"), key("\b")}},
        {"Enter at 0,2, then Delete joins", {at(0, 2, "\r"), pressAt(0, 2, VK_DELETE)}},
        {"a letter typed at 0,2", {at(0, 2, "x")}},
        {"auto kerning off", {command(0, ID_TEXT_AUTO_KERNING)}},
        {"Enter, then Ctrl+Y deletes the old line", {at(0, 2, "\r"), at(0, 0, "\x19")}},
        {"Enter, then auto kerning off in the new line",
         {at(0, 2, "\r"), command(1, ID_TEXT_AUTO_KERNING)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tool()->ResetCurrentValues();
        OpenDesignList(OldLine);
        auto* text = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(2, text->GetLine(0)->m_nSchema);
        ASSERT_EQ(1, text->GetLine(0)->m_bAutoKerning);
        Tool()->EditObject(text);
        ASSERT_EQ(Text(), text);
        std::vector<State> states{state()};
        for (const auto& step : c.steps) {
            const int steps = doc->GetStepCount();
            step();
            ASSERT_EQ(steps + 1, doc->GetStepCount());
            states.push_back(state());
        }
        for (std::size_t k = c.steps.size(); k > 0; --k) {
            SCOPED_TRACE("step " + std::to_string(k));
            Command(ID_EDIT_UNDO);
            expectSame(states[k - 1], state(), "undone");
            Command(ID_EDIT_REDO);
            expectSame(states[k], state(), "redone");
            Command(ID_EDIT_UNDO);
            expectSame(states[k - 1], state(), "undone again");
        }
    }
}

// Enter in a line read from an older record moves the characters after the caret into a line of
// today, which kerns and sets them as Enter does in the same text read from a record of today;
// joined again, the older line kerns and sets them its own way. Stored and opened again, the
// design shows the outlines it showed after each key.
TEST_F(TextUndoStepTest, EnterAndJoinSetTheLinesOfALineReadFromAnOlderRecordAsTheirLayoutDoes) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // The same design, its first line stored as schema 4 and as schema 2.
    constexpr const char* Today = "texts-mirrored-and-rtl.bin";
    constexpr const char* OldLine = "r7-design-list-text-old-line-enter.bin";
    auto open = [this](const char* file) {
        Tool()->ResetCurrentValues();
        OpenDesignList(file);
        auto* text = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
        EXPECT_NE(text, nullptr);
        if (text != nullptr) Tool()->EditObject(text);
        return text;
    };
    auto keepsItsOutlinesWhenOpenedAgain = [this](const char* what) {
        const std::vector<BYTE> outlines = Outlines();
        StoredBytes("typed.wtp");
        ASSERT_TRUE(doc->OnOpenDocument((DataFolder() / "typed.wtp").c_str()));
        EXPECT_EQ(outlines, Outlines()) << what << ", stored and opened again";
    };
    CTextObj* text = open(Today);
    ASSERT_NE(text, nullptr);
    PlaceCaret(0, 2);
    sdtest::TypeText("\r");
    ASSERT_EQ(2, text->GetLineCount());
    const std::vector<std::string> newLine = CharacterOutlines(text->GetLine(1));

    text = open(OldLine);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(2, text->GetLine(0)->m_nSchema);
    PlaceCaret(0, 2);
    sdtest::TypeText("\r");
    ASSERT_EQ(2, text->GetLineCount());
    EXPECT_EQ(newLine, CharacterOutlines(text->GetLine(1)));
    keepsItsOutlinesWhenOpenedAgain("Enter");

    text = open(OldLine);
    ASSERT_NE(text, nullptr);
    PlaceCaret(0, 2);
    sdtest::TypeText("\r\b");
    ASSERT_EQ(1, text->GetLineCount());
    keepsItsOutlinesWhenOpenedAgain("Enter and Backspace");
}

// Enter lays the new line one pitch across the caret's line and moves every line after it by
// that step. Where a baseline would pass the float range the step could not be read back (Redo
// said "the step cannot be undone" and the design stayed changed): Enter beeps and changes
// nothing. Settings whose size and line spacing multiply past the float range give new lines
// the largest pitch the tool bar takes. Each step recorded undoes and redoes byte for byte.
TEST_F(TextUndoStepTest, EnterLaysNoLinePastTheFloatRange) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // From the last step back: undone, redone and undone again, each gives its state back.
    auto undoesAndRedoes = [this](const std::vector<std::vector<BYTE>>& states) {
        for (std::size_t k = states.size() - 1; k > 0; --k) {
            SCOPED_TRACE("step " + std::to_string(k));
            Command(ID_EDIT_UNDO);
            EXPECT_TRUE(states[k - 1] == Snapshot()) << "undone";
            Command(ID_EDIT_REDO);
            EXPECT_TRUE(states[k] == Snapshot()) << "redone";
            Command(ID_EDIT_UNDO);
            EXPECT_TRUE(states[k - 1] == Snapshot()) << "undone again";
        }
    };
    auto laidWithin = [](CTextObj* text) {
        for (int i = 0; i < text->GetLineCount(); ++i)
            if (!std::isfinite(text->GetLine(i)->m_fPitch) ||
                !IsFinitePath(text->GetLine(i)->m_baseline))
                return false;
        return true;
    };

    // A text of one line whose pitch is 3e38 opens (no line lies by it); Enter puts a line at
    // -3e38, a second one would lie past the float range.
    Tool()->ResetCurrentValues();
    OpenDesignList("texts-mirrored-and-rtl.bin");
    dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0))->GetLine(0)->m_fPitch = 3e38f;
    StoredBytes("far.wtp");
    ASSERT_TRUE(doc->OnOpenDocument((DataFolder() / "far.wtp").c_str()));
    auto* text = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
    ASSERT_NE(text, nullptr);
    Tool()->EditObject(text);
    std::vector<std::vector<BYTE>> states{Snapshot()};
    PlaceCaret(0, 2);
    sdtest::TypeText("\r");
    ASSERT_EQ(2, text->GetLineCount());
    states.push_back(Snapshot());
    const int steps = doc->GetStepCount();
    SdResetBeeps();
    PlaceCaret(1, 0);
    sdtest::TypeText("\r");
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(2, text->GetLineCount());
    EXPECT_TRUE(laidWithin(text));
    EXPECT_TRUE(states.back() == Snapshot()) << "changed by the Enter refused";
    undoesAndRedoes(states);

    // Character size 5000 mm, line spacing 1e38 %: a pitch past the float range.
    Settings().CharSize = 5000;
    Settings().LineSpacing = 1e38f;
    ASSERT_TRUE(doc->OnNewDocument());
    StartText("ab");
    ASSERT_NE(Text(), nullptr);
    states = {Snapshot()};
    for (const char* key : {"\r", "c", "\r", "d"}) {
        sdtest::TypeText(key);
        states.push_back(Snapshot());
    }
    ASSERT_EQ(3, Text()->GetLineCount());
    EXPECT_EQ(MaxLinePitch, Text()->GetLine(1)->m_fPitch);
    EXPECT_TRUE(laidWithin(Text()));
    undoesAndRedoes(states);
}

// Deleting a line moves the lines after it by the way from it to the line before it. In a text
// whose lines lie one pitch of 3e38 below, then above, then again above the one before (at 0,
// -3e38, 0 and 3e38), deleting the second line would put the last at 6e38: Ctrl+Y, Backspace,
// Delete and a selection from the first line into the second beep and change nothing, text and
// selection; a selection from the first line into the third moves nothing past the range and
// is taken, undone and redone byte for byte.
TEST_F(TextUndoStepTest, KeysThatDeleteALineLayNoLinePastTheFloatRange) {
    if (!HasFont()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    Tool()->ResetCurrentValues();
    OpenDesignList("texts-mirrored-and-rtl.bin");
    auto* made = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
    ASSERT_NE(made, nullptr);
    Tool()->EditObject(made);
    PlaceCaret(0, 2);
    sdtest::TypeText("\ra\rb\r");
    ASSERT_EQ(4, made->GetLineCount());
    const float pitches[] = {35, 3e38f, -3e38f, -3e38f};
    for (int i = 0; i < 4; ++i)
        made->GetLine(i)->m_fPitch = pitches[i];
    StoredBytes("apart.wtp");
    auto open = [this] {
        EXPECT_TRUE(doc->OnOpenDocument((DataFolder() / "apart.wtp").c_str()));
        auto* text = dynamic_cast<CTextObj*>(doc->m_sheet.GetAt(0));
        if (text != nullptr) Tool()->EditObject(text);
        return text;
    };
    auto select = [this](int la, int pa, int lb, int pb) {
        PlaceCaret(la, pa);
        const int from = Text()->GetCaretTextIndex();
        PlaceCaret(lb, pb);
        Text()->m_nSelAnchor = from;
    };
    // The place in line `line` before its first character (or after its last), as read.
    auto start = [this](int line) {
        return Text()->m_bRightToLeft ? Text()->GetLine(line)->GetCount() : 0;
    };
    auto end = [this](int line) {
        return Text()->m_bRightToLeft ? 0 : Text()->GetLine(line)->GetCount();
    };
    struct Case {
        const char* what;
        std::function<void()> place; // the caret or the selection
        std::function<void()> press;
        bool taken;
    };
    auto type = [](const char* keys) { return [keys] { sdtest::TypeText(keys); }; };
    const Case cases[] = {
        {"Ctrl+Y in the second line", [&] { PlaceCaret(1, 0); }, type("\x19"), false},
        {"Backspace at the start of the second line", [&] { PlaceCaret(1, start(1)); }, type("\b"),
         false},
        {"Delete at the end of the first line", [&] { PlaceCaret(0, end(0)); },
         [&] { Key(VK_DELETE); }, false},
        {"x over a selection into the second line", [&] { select(0, 1, 1, 0); }, type("x"), false},
        {"x over a selection into the third line", [&] { select(0, 1, 2, 0); }, type("x"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTextObj* text = open();
        ASSERT_NE(text, nullptr);
        c.place();
        doc->RecordStep("Caret"); // where the caret or the selection now stands
        const std::vector<BYTE> before = Snapshot();
        const int steps = doc->GetStepCount();
        const int anchor = text->m_nSelAnchor, selEnd = text->m_nSelEnd;
        SdResetBeeps();
        c.press();
        for (int i = 0; i < text->GetLineCount(); ++i)
            EXPECT_TRUE(IsFinitePath(text->GetLine(i)->m_baseline)) << "line " << i;
        if (!c.taken) {
            EXPECT_EQ(1, SdBeepCount());
            EXPECT_EQ(steps, doc->GetStepCount());
            EXPECT_EQ(4, text->GetLineCount());
            EXPECT_EQ(anchor, text->m_nSelAnchor);
            EXPECT_EQ(selEnd, text->m_nSelEnd);
            EXPECT_TRUE(before == Snapshot()) << "changed by the key refused";
            continue;
        }
        ASSERT_EQ(steps + 1, doc->GetStepCount());
        const std::vector<BYTE> after = Snapshot();
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(before == Snapshot()) << "undone";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(after == Snapshot()) << "redone";
    }
}

} // namespace
