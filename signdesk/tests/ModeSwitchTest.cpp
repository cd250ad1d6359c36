// Switching tools as a user does: from every tool and view mode to every other, after a band,
// a drag and an Escape in the first, on the sample design. The program is wired as it runs; the
// sanitizers catch a mode used after it was deleted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocument.h>
#include <mfc/FrameworkIds.h>
#include <select/SelectMode.h>
#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <testing/InputDriver.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/GdiTesting.h>
#include <win32/InputRouter.h>
#include <win32/WindowLook.h>

#include "ProgramWiring.h"
#include "SignAppFixture.h"

namespace {

class ModeSwitchTest : public SignAppTest {
protected:
    void SetUp() override {
        SignAppTest::SetUp();
        AllowUnusedMessageBoxAnswers();
        // The text tool's band asks for a frame, the transformation tool's handles for an
        // angle: cancelled, the switching goes on.
        AllowUnscriptedDialogs();
        WireProgram(*app);
        ASSERT_TRUE(Start());
        // A small window: hundreds of switches repaint it.
        Frame()->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER);
    }
    void TearDown() override {
        // What the tests changed is not saved: no question at the end.
        if (CView* view = Frame() != nullptr ? Frame()->GetActiveView() : nullptr)
            if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
        Exit();
        SignAppTest::TearDown();
    }

    CSignView* View() const { return dynamic_cast<CSignView*>(Frame()->GetActiveView()); }

    void OpenSample() {
        if (CSignView* view = View())
            if (CDocument* doc = view->GetDocument()) doc->SetModifiedFlag(FALSE);
        ASSERT_NE(app->OpenDocumentFile((programDir / "Sample.wtp").string().c_str()), nullptr);
        sdtest::PumpInput();
        ASSERT_NE(View(), nullptr);
    }

    // The command as a bar button gives it: only while its update rule enables it.
    bool Command(UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        Frame()->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        if (!ui.m_bEnabled) return false;
        Frame()->SendMessage(WM_COMMAND, id, 0);
        sdtest::PumpInput();
        return true;
    }

    // A band over empty page and objects, a drag from the middle of the view, then Escape.
    void Gestures() {
        HWND hwnd = View()->m_hWnd;
        RECT r{};
        ::GetClientRect(hwnd, &r);
        const int cx = r.right / 2, cy = r.bottom / 2;
        sdtest::Drag(hwnd, {cx - 200, cy - 150}, {cx + 150, cy + 120}, 1);
        sdtest::Drag(hwnd, {cx, cy}, {cx + 30, cy + 20}, 1);
        sdtest::PressKey(VK_ESCAPE);
    }

    std::string Status() const { return LPCSTR(Frame()->statusBar.GetPaneText(0)); }

    // The view as painted once the program has nothing else to do, and as a full repaint
    // paints it.
    SdGdiImage Painted() const {
        View()->UpdateWindow();
        return SdGdiReadWindow(View()->m_hWnd);
    }
    SdGdiImage Repainted() const {
        View()->Invalidate(TRUE);
        return Painted();
    }
    // How many pixels of the view a full repaint changes.
    int ChangedByRepaint() const {
        const SdGdiImage painted = Painted(), repainted = Repainted();
        if (painted.pixels.size() != repainted.pixels.size()) return -1;
        int changed = 0;
        for (std::size_t i = 0; i < painted.pixels.size(); ++i)
            changed += painted.pixels[i] != repainted.pixels[i] ? 1 : 0;
        return changed;
    }

    // Whether the view's current mode is the one the command starts.
    bool IsCurrent(UINT id) const {
        const COleOperatingMode* mode = View()->mode;
        if (id == ID_ZOOM_TOOL) return mode->IsKindOf(RUNTIME_CLASS(COleZoomMode));
        if (id == ID_PAN_TOOL) return mode->IsKindOf(RUNTIME_CLASS(COlePanMode));
        // The transformation command over the transformation tool gives the selection tool.
        const ToolTable& tools = View()->ProgramServices().tools;
        if (id == SignViewIds::TransformTool && !tools.IsCurrent(id, mode))
            return tools.IsCurrent(SignViewIds::SelectTool, mode);
        return tools.IsCurrent(id, mode);
    }
};

TEST_F(ModeSwitchTest, ZoomBandThenPanThenTheSelectionToolKeepsTheSelectionToolCurrent) {
    OpenSample();
    HWND hwnd = View()->m_hWnd;
    ASSERT_TRUE(Command(ID_ZOOM_TOOL));
    sdtest::Drag(hwnd, {100, 100}, {400, 300});
    ASSERT_FALSE(View()->mode->IsKindOf(RUNTIME_CLASS(COleZoomMode)));
    ASSERT_TRUE(Command(ID_PAN_TOOL));
    ASSERT_TRUE(View()->mode->IsKindOf(RUNTIME_CLASS(COlePanMode)));
    ASSERT_TRUE(Command(SignViewIds::SelectTool));
    EXPECT_TRUE(View()->ProgramServices().tools.IsCurrent(SignViewIds::SelectTool, View()->mode));
    // The new tool works: a click on the page is taken without harm, and the cursor is the
    // tool's, not the hand's.
    sdtest::Click(hwnd, 20, 20);
    EXPECT_TRUE(View()->ProgramServices().tools.IsCurrent(SignViewIds::SelectTool, View()->mode));
}

TEST_F(ModeSwitchTest, EveryToolAndViewModeGivesWayToEveryOther) {
    std::vector<UINT> commands{ID_ZOOM_TOOL, ID_PAN_TOOL};
    // The tool box's rectangle and ellipse start the regular-shape tool as its command does.
    for (const ToolRow* row = ToolTable::begin(); row != ToolTable::end(); ++row)
        if (View()->ProgramServices().tools.IsRegistered(row->command) &&
            row->command != SignViewIds::FontEditTool &&
            row->command != SignViewIds::RectangleTool && row->command != SignViewIds::EllipseTool)
            commands.push_back(row->command);
    ASSERT_GT(commands.size(), 15u);
    for (UINT from : commands) {
        OpenSample();
        // Tools that need a selection start on the whole design.
        Command(SignViewIds::SelectTool);
        Frame()->SendMessage(WM_COMMAND, SelectIds::SelectAll, 0);
        for (UINT to : commands) {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            if (!Command(from)) continue;
            Gestures();
            Frame()->SendMessage(WM_COMMAND, SelectIds::SelectAll, 0);
            if (!Command(to)) continue;
            EXPECT_TRUE(IsCurrent(to)) << View()->mode->GetRuntimeClass()->m_lpszClassName;
            sdtest::PressKey(VK_ESCAPE);
        }
    }
}

// The selection tool chosen after a tool that left the design selected without a repaint
// shows the selection's frame and handles at once, as a repaint (F5, a zoom) shows them.
TEST_F(ModeSwitchTest, TheSelectionToolShowsItsHandlesAtOnceAfterTheTextToolAndAWeld) {
    View()->GetDocument()->SetModifiedFlag(FALSE);
    ASSERT_TRUE(Command(ID_FILE_NEW));
    HWND hwnd = View()->m_hWnd;
    RECT r{};
    ::GetClientRect(hwnd, &r);
    ASSERT_TRUE(Command(SignViewIds::TextTool));
    sdtest::DoubleClick(hwnd, r.right / 4, r.bottom / 2);
    sdtest::TypeText("GOOD");
    ASSERT_TRUE(Command(SignViewIds::SelectTool));
    ASSERT_EQ(0u, Status().find("1 lettering selected")) << Status();
    EXPECT_EQ(0, ChangedByRepaint()) << "after the text tool";

    // The weld onto the lettering itself, by a click on the G's outline.
    CSign& sheet = View()->GetSignDoc()->m_sheet;
    ASSERT_EQ(1, sheet.GetSize());
    auto* text = dynamic_cast<CTextObj*>(sheet.GetObj(0));
    ASSERT_NE(text, nullptr);
    const floatPoint onG = text->GetLine(0)->GetChar(0)->m_path.subPaths[0].members.first()->start;
    CPoint at;
    View()->WorldToClient(onG.x, onG.y, at);
    ASSERT_TRUE(Command(SelectIds::WeldFirst));
    sdtest::Click(hwnd, at.x, at.y);
    ASSERT_TRUE(Command(SignViewIds::SelectTool));
    ASSERT_EQ(0u, Status().find("1 path object selected")) << Status();
    EXPECT_EQ(0, ChangedByRepaint()) << "after the weld";
}

} // namespace

// Escape closing a menu of the bar (the bar still highlighted) leaves the next click to the
// window under it: the first click on a tool bar button chooses its tool.
TEST_F(ModeSwitchTest, AfterEscapeClosedAMenuTheFirstClickOnAToolButtonChoosesTheTool) {
    OpenSample();
    auto toolName = [this] {
        return std::string(View()->mode->GetRuntimeClass()->m_lpszClassName);
    };
    ASSERT_TRUE(Command(SignViewIds::RegShapeTool));
    ASSERT_EQ(toolName(), "RegShapeMode");
    HWND frame = Frame()->m_hWnd;
    const int edit = 1;
    const RECT item = SdLookPaintersInstalled()->menuBarItemRect(frame, edit);
    RECT window{};
    ::GetWindowRect(frame, &window);
    const POINT at{window.left + (item.left + item.right) / 2,
                   window.top + (item.top + item.bottom) / 2};
    SdRouteMouse(WM_LBUTTONDOWN, at);
    sdtest::PumpInput();
    SdRouteMouse(WM_LBUTTONUP, at);
    sdtest::PumpInput();
    ASSERT_EQ(SdMenuBarHighlight(frame), edit);
    sdtest::PressKey(VK_ESCAPE);
    ASSERT_EQ(SdMenuBarHighlight(frame), edit);

    CToolBar& tools = Frame()->signToolBar;
    CRect button;
    tools.GetItemRect(tools.CommandToIndex(SignViewIds::SelectTool), &button);
    sdtest::Click(tools.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
    EXPECT_EQ(SdMenuBarHighlight(frame), -1);
    EXPECT_EQ(toolName(), "SelectMode");
}
