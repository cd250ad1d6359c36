// What the status bar tells a user: each tool says how its work begins when it starts, says what
// comes next after its first gesture, and its text stays until the state it describes ends (a
// button's passing prompt, a band's size read-out, an autosave do not leave stale texts).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <app/AppIds.h>
#include <dimension/DimensionIds.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocument.h>
#include <mfc/CToolBar.h>
#include <mfc/FrameworkIds.h>
#include <select/DeskewMode.h>
#include <select/SelectMode.h>
#include <select/WeldMode.h>
#include <sheet/SheetIds.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/InputRouter.h>
#include <win32/KernelTesting.h>
#include <win32/menu.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

class ToolStatusTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        AllowUnusedMessageBoxAnswers();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
    }
    void TearDown() override {
        // What the tests changed is not saved: no question at the end.
        if (CView* view = Frame() != nullptr ? Frame()->GetActiveView() : nullptr)
            if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
        Exit();
        SignAppTest::TearDown();
    }

    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }
    std::string Status() const { return LPCSTR(Frame()->statusBar.GetPaneText(0)); }
    static std::string Text(UINT id) {
        CString s;
        s.LoadString(id);
        return LPCSTR(s);
    }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
    }
    // A tool bar button's prompt shown and gone again, as when the pointer crosses a bar.
    void PointerCrossesABar() {
        Frame()->SendMessage(WM_SETMESSAGESTRING, ID_FILE_NEW);
        Frame()->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    }
};

TEST_F(ToolStatusTest, EveryToolSaysHowItBeginsAndKeepsSayingItPastAButtonsPrompt) {
    const std::string idle = Text(AFX_IDS_IDLEMESSAGE);
    std::vector<UINT> commands{ID_ZOOM_TOOL, ID_PAN_TOOL};
    for (const ToolRow* row = ToolTable::begin(); row != ToolTable::end(); ++row)
        if (View()->ProgramServices().tools.IsRegistered(row->command) &&
            row->command != SignViewIds::FontEditTool)
            commands.push_back(row->command);
    for (UINT id : commands) {
        SCOPED_TRACE(id);
        Command(SignViewIds::SelectTool);
        Command(SelectIds::SelectAll);
        Command(id);
        const std::string said = Status();
        EXPECT_FALSE(said.empty());
        EXPECT_NE(said, idle);
        PointerCrossesABar();
        EXPECT_EQ(Status(), said);
        // Temporary tools end with Escape or Space.
        sdtest::PressKey(VK_ESCAPE);
        sdtest::PressKey(VK_SPACE);
    }
}

TEST_F(ToolStatusTest, TheTextToolSaysHowALineStartsThenThatItTypes) {
    // A new design: nothing on the page to pick.
    View()->GetDocument()->SetModifiedFlag(FALSE);
    Command(ID_FILE_NEW);
    Command(SignViewIds::TextTool);
    EXPECT_EQ(Status(), Text(IDS_PROMPT_TEXT));
    HWND hwnd = View()->m_hWnd;
    // A single click on the empty page starts nothing: the prompt says why.
    sdtest::Click(hwnd, 30, 30);
    EXPECT_EQ(Status(), Text(IDS_PROMPT_TEXT));
    // A band's size shows while it is dragged and goes with it (a press this soon after the
    // click, there, would be a double-click).
    SdAdvanceFakeClock(1000);
    // The band would make a text frame: its dialog is cancelled.
    SetDialogScriptForClass("CPropertySheet", [](HWND sheet) { sdtest::Click(sheet, IDCANCEL); });
    sdtest::MouseEvent(hwnd, WM_LBUTTONDOWN, 120, 120);
    sdtest::MouseEvent(hwnd, WM_MOUSEMOVE, 140, 140);
    EXPECT_NE(Status().find("Width"), std::string::npos) << Status();
    sdtest::MouseEvent(hwnd, WM_LBUTTONUP, 140, 140);
    EXPECT_EQ(Status().find("Width"), std::string::npos) << Status();
    SdAdvanceFakeClock(1000);
    sdtest::DoubleClick(hwnd, 40, 40);
    EXPECT_EQ(Status(), Text(IDS_PROMPT_TEXT_TYPING));
    sdtest::TypeText("OPEN");
    EXPECT_EQ(Status(), Text(IDS_PROMPT_TEXT_TYPING));
}

// A menu item pointed at shows its prompt; when the menu closes the tool's text is back.
TEST_F(ToolStatusTest, AMenuItemsPromptShowsWhileItIsPointedAt) {
    Command(SignViewIds::TextTool);
    const std::string said = Status();
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_NEW, MF_HILITE), 1);
    EXPECT_EQ(Status(), "Starts a new design");
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(2, MF_POPUP | MF_HILITE), 1);
    EXPECT_EQ(Status(), "");
    Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(Status(), said);
}

// A new dimension line by three clicks: each click says what the next one does.
TEST_F(ToolStatusTest, TheDimensionLineToolSaysWhichClickComesNext) {
    View()->GetDocument()->SetModifiedFlag(FALSE);
    Command(ID_FILE_NEW);
    Command(SignViewIds::DimLineTool);
    const std::string prompt = Text(IDS_DIMLINE_PROMPT);
    EXPECT_EQ(Status(), prompt);
    HWND hwnd = View()->m_hWnd;
    sdtest::KeyDown(VK_SHIFT);
    sdtest::Click(hwnd, 100, 100);
    sdtest::KeyUp(VK_SHIFT);
    EXPECT_EQ(Status(), Text(IDS_DIMLINE_SECOND_POINT));
    SdAdvanceFakeClock(1000);
    sdtest::Click(hwnd, 300, 100);
    EXPECT_EQ(Status(), Text(IDS_DIMLINE_PLACE));
    SdAdvanceFakeClock(1000);
    sdtest::Click(hwnd, 200, 160);
    EXPECT_EQ(Status(), prompt);
}

// Weld, Intersect and Subtract each name their own operation: when the tool starts, when its
// kind changes while it is on, and after a combination.
struct WeldKindRow {
    UINT command;
    UINT prompt;
    UINT done;
};
constexpr WeldKindRow weldKinds[] = {
    {SelectIds::WeldFirst, IDS_PROMPT_WELD, WeldIds::Welded},
    {SelectIds::WeldFirst + 1, IDS_PROMPT_INTERSECT, WeldIds::Intersected},
    {SelectIds::WeldFirst + 2, IDS_PROMPT_SUBTRACT, WeldIds::Subtracted},
};

TEST_F(ToolStatusTest, TheWeldToolAsksForTheObjectByItsKind) {
    EXPECT_EQ(Text(IDS_PROMPT_WELD), "Click the object to weld the selection onto");
    for (const WeldKindRow& row : weldKinds) {
        SCOPED_TRACE(row.command);
        Command(SignViewIds::SelectTool);
        Command(SelectIds::SelectAll);
        Command(row.command);
        ASSERT_NE(dynamic_cast<WeldMode*>(View()->mode), nullptr);
        EXPECT_EQ(Status(), Text(row.prompt));
        PointerCrossesABar();
        EXPECT_EQ(Status(), Text(row.prompt));
        // Another kind chosen while the tool is on.
        for (const WeldKindRow& other : weldKinds) {
            Command(other.command);
            EXPECT_EQ(Status(), Text(other.prompt));
        }
    }
    std::vector<std::string> texts;
    for (const WeldKindRow& row : weldKinds)
        texts.push_back(Text(row.prompt));
    for (const WeldKindRow& row : weldKinds)
        texts.push_back(Text(row.done));
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(texts[i], texts[j]);
}

// A combination done leaves the tool on: it says so, and how to go on or finish, past the busy
// indicator's "Done.".
TEST_F(ToolStatusTest, AfterACombinationTheToolSaysHowToGoOnOrFinish) {
    for (const WeldKindRow& row : weldKinds) {
        SCOPED_TRACE(row.command);
        // The sample as it was before the row.
        View()->GetDocument()->SetModifiedFlag(FALSE);
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        Command(SignViewIds::SelectTool);
        Command(SelectIds::SelectAll);
        Command(row.command);
        // The panel: the largest object; a point inside it, away from the lettering.
        CSign& sheet = View()->GetSignDoc()->m_sheet;
        const floatBBox* panel = nullptr;
        for (int i = 0; i < sheet.GetSize(); ++i) {
            const floatBBox* box = sheet.GetObj(i)->GetBBox();
            if (panel == nullptr || (box->right - box->left) * (box->top - box->bottom) >
                                        (panel->right - panel->left) * (panel->top - panel->bottom))
                panel = box;
        }
        ASSERT_NE(panel, nullptr);
        CPoint at;
        View()->WorldToClient(panel->left + (panel->right - panel->left) * 0.05f,
                              panel->bottom + (panel->top - panel->bottom) * 0.1f, at);
        const int before = sheet.GetSize();
        SdResetDoubleClick(); // not a double click with the row before
        sdtest::Click(View()->m_hWnd, at.x, at.y);
        ASSERT_LT(sheet.GetSize(), before) << "nothing was combined: " << Status();
        EXPECT_EQ(Status(), Text(row.done));
        PointerCrossesABar();
        EXPECT_EQ(Status(), Text(row.done));
    }
}

// The deskew tool says what it wants and shows the bar of the tools without options (the
// selection tool's fields went with it): its one button goes back, turning nothing.
TEST_F(ToolStatusTest, TheDeskewToolSaysWhatItWantsAndItsBarGoesBack) {
    Command(SignViewIds::SelectTool);
    Command(SelectIds::SelectAll);
    const std::string selection = Status();
    Command(DeskewIds::Start);
    ASSERT_NE(dynamic_cast<DeskewMode*>(View()->mode), nullptr);
    EXPECT_EQ(Status(), Text(IDS_PROMPT_DESKEW));
    PointerCrossesABar();
    EXPECT_EQ(Status(), Text(IDS_PROMPT_DESKEW));
    CToolBar& bar = Frame()->toolOptionsBar;
    ASSERT_EQ(bar.GetCount(), 1);
    EXPECT_EQ(bar.GetItemID(0), UINT(DeskewIds::Back));

    auto* doc = View()->GetSignDoc();
    const int steps = doc->GetStepCount();
    CRect button;
    bar.GetItemRect(0, &button);
    sdtest::Click(bar.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
    EXPECT_NE(dynamic_cast<SelectMode*>(View()->mode), nullptr);
    EXPECT_EQ(dynamic_cast<DeskewMode*>(View()->mode), nullptr);
    EXPECT_EQ(doc->GetStepCount(), steps);
    EXPECT_EQ(Status(), selection);
    EXPECT_GT(bar.GetCount(), 1) << "the selection tool's bar is back";
}

// The bar these tools share with the freehand tool: its button tells what it does in each.
TEST_F(ToolStatusTest, TheSharedBarsButtonTellsWhatItDoesInEachTool) {
    CToolBar& bar = Frame()->toolOptionsBar;
    const HWND tip = bar.GetToolTipWindow();
    ASSERT_NE(tip, nullptr);
    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 1;
    day.wDay = 1;
    SdInstallFakeClock(1000, day);
    // The button's prompt in the status bar and its tip, as the pointer rests on it.
    auto said = [&] {
        CRect button;
        bar.GetItemRect(0, &button);
        sdtest::MouseMove(bar.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
        const std::string prompt = Status();
        SdAdvanceFakeClock(600);
        sdtest::PumpInput();
        char text[80] = {};
        if (::IsWindowVisible(tip)) ::GetWindowTextA(tip, text, sizeof text);
        sdtest::MouseMove(View()->m_hWnd, 50, 50);
        SdAdvanceFakeClock(300);
        sdtest::PumpInput();
        return prompt + "|" + text;
    };
    const std::string toSelection = "Leaves this tool for the Selection tool|Selection Tool";
    const struct {
        UINT command;
        std::string text;
    } tools[] = {{SignViewIds::MeasureTool, toSelection},
                 {SignViewIds::ColoringTool, toSelection},
                 {DeskewIds::Start, "Goes back to the tool before without turning anything|"
                                    "Cancel Deskew"},
                 {SignViewIds::FreehandTool, "Edits the nodes of the drawn paths|Node Editing"}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.command);
        Command(SignViewIds::SelectTool);
        Command(SelectIds::SelectAll);
        Command(tool.command);
        ASSERT_EQ(bar.GetItemID(0), 32821u);
        EXPECT_EQ(said(), tool.text);
    }
    sdtest::PressKey(VK_ESCAPE);
    SdRemoveFakeClock();
}

TEST_F(ToolStatusTest, TheSelectionsTextFollowsADeletionAndAnUndo) {
    Command(SignViewIds::SelectTool);
    Command(SelectIds::SelectAll);
    EXPECT_NE(Status().find("selected"), std::string::npos) << Status();
    const std::string all = Status();
    Command(SelectIds::Delete);
    EXPECT_EQ(Status().find("No object selected"), 0u) << Status();
    // The undo brings the objects back; the text says what the sheet holds selected now.
    Command(ID_EDIT_UNDO);
    auto* doc = dynamic_cast<CSignDoc*>(View()->GetDocument());
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->m_sheet.GetSize(), 0);
    if (doc->m_sheet.UpdateSelection() == 0)
        EXPECT_EQ(Status().find("No object selected"), 0u) << Status();
    else
        EXPECT_EQ(Status(), all);
}

TEST_F(ToolStatusTest, AnAutosaveShowsItsPathOnlyWhileItWrites) {
    Command(SignViewIds::TextTool);
    const std::string said = Status();
    auto* doc = dynamic_cast<CSignDoc*>(View()->GetDocument());
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    Command(32931); // the frame's timer posts it
    EXPECT_EQ(Status(), said);
}

} // namespace
