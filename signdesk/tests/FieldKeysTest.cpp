// The keys of a text field are the field's: with the focus in a field of the tool-options bar,
// of a dialog or of a combo box, Ctrl+Z takes back the field's typing and the design's editing
// shortcuts do not reach the design; with the focus in the view they act on the design. The
// program is wired as it runs, on the sample design.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CControls.h>
#include <mfc/CDocument.h>
#include <mfc/FrameworkIds.h>
#include <output/COutlineDlg.h>
#include <select/SelectMode.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <texttool/TextMode.h>
#include <texttool/TextToolIds.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <win32/clipboard.h>
#include <win32/commdlg.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

// A key with the modifiers held around it.
struct Chord {
    int key;
    std::vector<int> held;
};
const Chord CtrlZ{'Z', {VK_CONTROL}};

enum class Focus { View, WidthField, StepField, ComboField, DialogField };

class FieldKeysTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        AllowUnusedMessageBoxAnswers();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        OpenSample();
    }
    void TearDown() override {
        // What the tests changed is not saved: no question at the end.
        if (CSignView* view = Frame() != nullptr ? View() : nullptr) {
            if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
        }
        Exit();
        SignAppTest::TearDown();
    }

    // The sample design opened afresh, the design before it closed without a question.
    void OpenSample() {
        if (CSignView* view = View()) {
            view->GetDocument()->SetModifiedFlag(FALSE);
            Command(ID_FILE_NEW);
        }
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        ASSERT_NE(View(), nullptr);
    }
    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    CSignDoc* Doc() const { return dynamic_cast<CSignDoc*>(View()->GetDocument()); }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    HWND BarField(UINT id) const { return ::GetDlgItem(Frame()->toolOptionsBar.m_hWnd, int(id)); }
    static std::string TextOf(HWND hwnd) {
        char text[256] = {};
        ::GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    static void Press(const std::vector<Chord>& keys) {
        for (const Chord& c : keys) {
            for (int held : c.held)
                sdtest::KeyDown(held);
            sdtest::PressKey(c.key);
            for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
                sdtest::KeyUp(*it);
        }
    }
    static std::string Clipboard() {
        std::string out;
        if (!::OpenClipboard(nullptr)) return out;
        if (HANDLE mem = ::GetClipboardData(CF_TEXT)) {
            if (auto* p = static_cast<const char*>(::GlobalLock(mem))) out = p;
            ::GlobalUnlock(mem);
        }
        ::CloseClipboard();
        return out;
    }

    // What the keys may change of the design and its undo list, and of the view.
    struct Design {
        int objects, selected, steps;
        bool redo;
        int zoomTop;
    };
    Design Now() const {
        CSignDoc* doc = Doc();
        return {doc->m_sheet.GetSize(), int(doc->m_sheet.UpdateSelection()), doc->GetStepCount(),
                doc->GetRedoStep() != nullptr, View()->zoomTop};
    }
};

// Each row's keys after "7" was typed over the field's selected text; `field` is the field's
// text then (null: as it was before the typing), `clipboard` the clipboard's. In the view the same
// keys act on the design: `objects` is the object count then, in originals (n), with the design
// made by two duplicates of all n objects of the sample, one undo and all selected. Ctrl+Plus
// (zoom) stays the frame's, from a bar's field too; a dialog has the keyboard to itself.
TEST_F(FieldKeysTest, EditingKeysActOnTheFocusedFieldAndOnTheDesignOnlyFromTheView) {
    struct Row {
        const char* name;
        std::vector<Chord> keys;
        const char* field;
        const char* clipboard;
        int objects; // in n
        bool zooms;
    };
    const std::vector<Row> rows = {
        {"Ctrl+Z", {CtrlZ}, nullptr, "", 1, false},
        {"Ctrl+Z twice", {CtrlZ, CtrlZ}, "7", "", 1, false},
        {"Alt+Backspace", {{VK_BACK, {VK_MENU}}}, nullptr, "", 2, false},
        {"Ctrl+Y", {{'Y', {VK_CONTROL}}}, "7", "", 3, false},
        {"Ctrl+D", {{'D', {VK_CONTROL}}}, "7", "", 4, false},
        {"Left, Delete", {{VK_LEFT, {}}, {VK_DELETE, {}}}, "", "", 0, false},
        {"Ctrl+A, Ctrl+X", {{'A', {VK_CONTROL}}, {'X', {VK_CONTROL}}}, "", "7", 0, false},
        {"Ctrl+A, Ctrl+C, End, Ctrl+V",
         {{'A', {VK_CONTROL}}, {'C', {VK_CONTROL}}, {VK_END, {}}, {'V', {VK_CONTROL}}},
         "77",
         "7",
         4,
         false},
        {"Ctrl+Plus", {{VK_ADD, {VK_CONTROL}}}, "7", "", 2, true},
    };
    const Focus focuses[] = {Focus::View, Focus::WidthField, Focus::StepField, Focus::ComboField,
                             Focus::DialogField};
    const char* focusNames[] = {"the view", "the W field", "the step field", "a combo box",
                                "a dialog's field"};
    for (const Row& row : rows) {
        for (Focus focus : focuses) {
            if (row.zooms && focus == Focus::DialogField) continue;
            SCOPED_TRACE(std::string(row.name) + " in " + focusNames[int(focus)]);
            OpenSample();
            Command(SignViewIds::SelectTool);
            Command(SelectIds::SelectAll);
            const int n = int(Doc()->m_sheet.UpdateSelection());
            ASSERT_GT(n, 0);
            Command(SelectIds::Duplicate);
            Command(SelectIds::Duplicate);
            Command(ID_EDIT_UNDO);
            Command(SelectIds::SelectAll);
            const Design before = Now();
            ASSERT_EQ(before.objects, 2 * n);
            ASSERT_EQ(before.selected, 2 * n);
            ASSERT_TRUE(before.redo);
            ::OpenClipboard(nullptr);
            ::EmptyClipboard();
            ::CloseClipboard();

            std::string original, typed, after;
            if (focus == Focus::View) {
                View()->SetFocus();
                Press(row.keys);
                sdtest::PumpInput();
                EXPECT_EQ(Now().objects, row.objects * n);
                EXPECT_EQ(Now().zoomTop != before.zoomTop, row.zooms);
                continue;
            }
            if (focus == Focus::DialogField) {
                // The outline dialog's distance field; the frame is disabled under it.
                SetDialogScript(COutlineDlg::IDD, [&](HWND d) {
                    sdtest::FocusControl(d, 2600);
                    original = sdtest::TextOf(d, 2600);
                    sdtest::TypeText("7");
                    typed = sdtest::TextOf(d, 2600);
                    Press(row.keys);
                    after = sdtest::TextOf(d, 2600);
                    sdtest::Click(d, IDCANCEL);
                });
                Command(SelectIds::Outline);
            } else {
                // A click in a field of the selection tool, or the focus in the field of a
                // combo box that a tool puts on the bar.
                CComboBox combo;
                HWND field = nullptr;
                if (focus == Focus::ComboField) {
                    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN,
                                             CRect(0, 0, 60, 150), &Frame()->toolOptionsBar, 1599));
                    combo.SetWindowText("5");
                    combo.SetFocus();
                    field = ::GetFocus();
                } else {
                    field = BarField(focus == Focus::WidthField ? SelectIds::FieldWidth
                                                                : SelectIds::FieldNudgeSmall);
                    ASSERT_NE(field, nullptr);
                    RECT r{};
                    ::GetClientRect(field, &r);
                    sdtest::Click(field, int(r.right) / 2, int(r.bottom) / 2);
                    ASSERT_EQ(::GetFocus(), field);
                }
                original = TextOf(field);
                sdtest::TypeText("7");
                typed = TextOf(field);
                Press(row.keys);
                after = TextOf(field);
            }
            EXPECT_EQ(typed, "7");
            EXPECT_EQ(after, row.field != nullptr ? row.field : original);
            const Design now = Now();
            EXPECT_EQ(now.objects, before.objects);
            EXPECT_EQ(now.selected, before.selected);
            EXPECT_EQ(now.steps, before.steps);
            EXPECT_EQ(now.redo, before.redo);
            EXPECT_EQ(now.zoomTop != before.zoomTop, row.zooms && focus != Focus::DialogField);
            EXPECT_EQ(Clipboard(), row.clipboard);
        }
    }
}

// Keys as the display delivers them, each with its layout's character (Delete's 0x7F, Ctrl+A's
// 0x01...), and pastes, in every kind of field: the bytes the field holds afterwards, with no
// beep. Each row starts on "25" with the caret at its end.
TEST_F(FieldKeysTest, DeleteAndPastesPutNoControlCharacterIntoAnyField) {
    struct Key {
        int vk;
        int character;
        bool ctrl = false;
    };
    struct Row {
        const char* name;
        const char* clipboard; // null: left as it is
        std::vector<Key> keys;
        const char* typed; // characters typed after the keys, one WM_CHAR each
        const char* field;
    };
    const Key home{VK_HOME, -1}, del{VK_DELETE, 0x7F}, selectAll{'A', 0x01, true},
        paste{'V', 0x16, true};
    const std::vector<Row> rows = {
        {"Home, Delete", nullptr, {home, del}, "", "5"},
        {"Ctrl+A, Delete", nullptr, {selectAll, del}, "", ""},
        {"Home, Insert, Delete, F2",
         nullptr,
         {home, {VK_INSERT, -1}, del, {VK_F1 + 1, -1}},
         "",
         "5"},
        {"Backspace", nullptr, {{VK_BACK, 0x08}}, "", "2"},
        {"a DEL character", nullptr, {}, "\177", "25"},
        {"Ctrl+A, paste of a tab", "12\t5", {selectAll, paste}, "", "12 5"},
        {"Ctrl+A, paste of DEL, Esc and Ctrl+A", "7\177\033\001", {selectAll, paste}, "", "7"},
    };
    enum class Kind { DialogField, WidthField, ComboField, FileName };
    const std::pair<Kind, const char*> kinds[] = {{Kind::DialogField, "a dialog's field"},
                                                  {Kind::WidthField, "the W field"},
                                                  {Kind::ComboField, "a combo box's field"},
                                                  {Kind::FileName, "the file dialog's name"}};
    auto run = [&](const Row& row, HWND field) {
        ::SetWindowTextA(field, "25");
        ::SendMessageA(field, EM_SETSEL, 2, 2);
        if (row.clipboard != nullptr) {
            ::OpenClipboard(nullptr);
            ::EmptyClipboard();
            const std::size_t size = std::strlen(row.clipboard) + 1;
            HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, size);
            std::memcpy(::GlobalLock(mem), row.clipboard, size);
            ::GlobalUnlock(mem);
            ::SetClipboardData(CF_TEXT, mem);
            ::CloseClipboard();
        }
        SdResetBeeps();
        for (const Key& k : row.keys) {
            if (k.ctrl) sdtest::KeyDown(VK_CONTROL);
            sdtest::PressDisplayKey(k.vk, k.character);
            if (k.ctrl) sdtest::KeyUp(VK_CONTROL);
        }
        sdtest::TypeText(row.typed);
        EXPECT_EQ(SdBeepCount(), 0);
        return TextOf(field);
    };
    for (const Row& row : rows) {
        for (const auto& [kind, kindName] : kinds) {
            SCOPED_TRACE(std::string(row.name) + " in " + kindName);
            OpenSample();
            Command(SignViewIds::SelectTool);
            Command(SelectIds::SelectAll);
            std::string after = "(not run)";
            if (kind == Kind::DialogField) {
                SetDialogScript(COutlineDlg::IDD, [&](HWND d) {
                    sdtest::FocusControl(d, 2600);
                    after = run(row, ::GetDlgItem(d, 2600));
                    sdtest::Click(d, IDCANCEL);
                });
                Command(SelectIds::Outline);
            } else if (kind == Kind::FileName) {
                SetDialogScriptForClass("CPreviewFileDlg", [&](HWND d) {
                    sdtest::FocusControl(d, edt1);
                    after = run(row, ::GetDlgItem(d, edt1));
                    sdtest::Click(d, IDCANCEL);
                });
                Command(ID_FILE_SAVE_AS);
            } else if (kind == Kind::ComboField) {
                CComboBox combo;
                ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 60, 150),
                                         &Frame()->toolOptionsBar, 1599));
                combo.SetFocus();
                after = run(row, ::GetFocus());
            } else {
                HWND field = BarField(SelectIds::FieldWidth);
                ASSERT_NE(field, nullptr);
                sdtest::Click(field, 5, 5);
                ASSERT_EQ(::GetFocus(), field);
                after = run(row, field);
            }
            EXPECT_EQ(after, row.field);
        }
    }
}

// Lettering being typed: Ctrl+Z in the letter-spacing field takes back the field's typing and
// leaves the lettering whole; in the view it takes back the last letter.
TEST_F(FieldKeysTest, CtrlZInTheTextToolsSpacingFieldLeavesTheLetteringBeingTyped) {
    Command(ID_FILE_NEW);
    ASSERT_NE(View(), nullptr);
    ASSERT_EQ(Doc()->m_sheet.GetSize(), 0);
    View()->SetFocus();
    Command(ID_TEXT_TOOL_COMMAND);
    auto* tool = dynamic_cast<TextMode*>(View()->mode);
    ASSERT_NE(tool, nullptr);
    RECT client{};
    View()->GetClientRect(&client);
    sdtest::DoubleClick(View()->m_hWnd, int(client.right) / 3, int(client.bottom) / 3);
    View()->SetFocus();
    ASSERT_NE(tool->EditedText(), nullptr);
    sdtest::TypeText("Hello");
    auto lettering = [&] {
        std::string out;
        CTextObj* text = tool->EditedText();
        if (text == nullptr || text->GetLineCount() == 0) return out;
        CTextLine* line = text->GetLine(0);
        for (int k = 0; k < line->GetCount(); ++k)
            out += char(line->GetChar(k)->m_nCode & 0xFF);
        return out;
    };
    ASSERT_EQ(lettering(), "Hello");
    const int steps = Doc()->GetStepCount();

    HWND field = BarField(IDC_TEXT_SPACING);
    ASSERT_NE(field, nullptr);
    const std::string original = TextOf(field);
    sdtest::Click(field, 5, 5);
    sdtest::TypeText("9");
    EXPECT_EQ(TextOf(field), "9");
    Press({CtrlZ});
    EXPECT_EQ(TextOf(field), original);
    EXPECT_EQ(lettering(), "Hello");
    EXPECT_EQ(Doc()->GetStepCount(), steps);
    EXPECT_EQ(Doc()->GetRedoStep(), nullptr);

    View()->SetFocus();
    Press({CtrlZ});
    EXPECT_EQ(lettering(), "Hell");
}

} // namespace
