// The tools' kit in the program's view: the registrar's entry and its row in the view's tool
// table, the feedback a tool base drives through the view's hide, show and repaint calls, and
// the bar fields' one reading per Enter or leaving, the tools' options a tool reaches.
#include <gtest/gtest.h>

#include <app/ToolOptions.h>
#include <doc/CSignDoc.h>
#include <mfc/CClientDC.h>
#include <mfc/CToolBar.h>
#include <support/CFilterEdit.h>
#include <testing/InputDriver.h>
#include <toolkit/ToolBarFields.h>
#include <toolkit/ToolMode.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/Services.h>
#include <view/SignViewIds.h>
#include <win32/user.h>

namespace {

// A tool whose feedback counts its drawings and whose bar has two fields: A read on Enter and
// on leaving, B on Enter alone.
class KitTool : public ToolMode {
    DECLARE_DYNCREATE(KitTool)
public:
    static constexpr UINT FieldA = 2101, FieldB = 2102;

    void Activate() override {
        auto* signView = dynamic_cast<CSignView*>(view);
        CToolBar* bar = signView != nullptr ? signView->GetModeToolBar() : nullptr;
        if (bar == nullptr || bar->m_hWnd == nullptr) return;
        signView->LoadModeToolBar(272);
        static const UINT buttons[3] = {0, 0, 0};
        bar->SetButtons(buttons, 3);
        fields.Add(bar, view,
                   {.index = 0, .edit = &a, .id = FieldA, .commit = [this] { ++readsA; }});
        fields.Add(bar, view,
                   {.index = 2,
                    .edit = &b,
                    .id = FieldB,
                    .commit = [this] { ++readsB; },
                    .commitOnLeave = false});
    }
    void Deactivate(COleOperatingMode*) override { fields.Destroy(); }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
        if (fields.OnCmdMsg(id, code, info)) return TRUE;
        return ToolMode::OnCmdMsg(id, code, extra, info);
    }
    void DrawXorFeedback(CDC*, const floatTMatrix&) override { ++drawings; }
    using ToolMode::Doc;

    CFilterEdit a, b;
    ToolBarFields fields;
    int readsA = 0, readsB = 0, drawings = 0;
};
IMPLEMENT_DYNCREATE(KitTool, ToolMode)

class KitToolSubclass : public KitTool {
    DECLARE_DYNCREATE(KitToolSubclass)
};
IMPLEMENT_DYNCREATE(KitToolSubclass, KitTool)

class ToolKitTest : public ToolViewTest {
protected:
    void SetUp() override {
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        registrar({{SignViewIds::StripeTool, ToolTest::Exact, ToolEnable::Always},
                   RUNTIME_CLASS(KitTool),
                   [](const ToolContext&) { return new KitTool; }});
        OpenDesign();
    }
    KitTool* Tool() const { return dynamic_cast<KitTool*>(view->mode); }
};

// The entry's own row decides the class test and the menu rule, in place of the fixed row
// (the stripe tool's is Kind, Always); a command the table does not know and an entry without
// a maker are refused; after a reset the fixed row stands again.
TEST_F(ToolKitTest, TheRegistrarsEntryCarriesItsRow) {
    registrar({{SignViewIds::StripeTool, ToolTest::Exact, ToolEnable::WithSelection},
               RUNTIME_CLASS(KitTool),
               [](const ToolContext&) { return new KitTool; }});
    const ToolRow* row = ProgramServices().tools.Find(SignViewIds::StripeTool);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->test, ToolTest::Exact);
    EXPECT_EQ(row->enable, ToolEnable::WithSelection);

    KitTool tool;
    KitToolSubclass subclass;
    BOOL enabled = TRUE, checked = TRUE;
    ProgramServices().tools.GetState(SignViewIds::StripeTool, &tool, FALSE, enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(checked);
    ProgramServices().tools.GetState(SignViewIds::StripeTool, &subclass, TRUE, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked); // exactly the class, not a subclass
    EXPECT_EQ(ProgramServices().tools.NewToolFor(SignViewIds::StripeTool, &tool), nullptr);
    std::unique_ptr<COleOperatingMode> made(
        ProgramServices().tools.NewToolFor(SignViewIds::StripeTool, &subclass));
    EXPECT_NE(dynamic_cast<KitTool*>(made.get()), nullptr);

    registrar({{1, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(KitTool),
               [](const ToolContext&) { return new KitTool; }});
    EXPECT_FALSE(ProgramServices().tools.IsRegistered(1));
    EXPECT_EQ(ProgramServices().tools.Find(1), nullptr);
    registrar({{SignViewIds::MeasureTool, ToolTest::Exact, ToolEnable::Always},
               RUNTIME_CLASS(KitTool),
               {}});
    EXPECT_FALSE(ProgramServices().tools.IsRegistered(SignViewIds::MeasureTool));

    ProgramServices().tools.Reset();
    row = ProgramServices().tools.Find(SignViewIds::StripeTool);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->test, ToolTest::Kind);
    EXPECT_EQ(row->enable, ToolEnable::Always);
}

// The tools registered are those of the program's services the design's template holds: a
// services value of its own, or a document no template made, sees none of them.
TEST_F(ToolKitTest, TheToolsAreThoseOfTheDesignsServices) {
    EXPECT_EQ(&Services::Of(doc), &ProgramServices());
    EXPECT_EQ(&view->ProgramServices(), &ProgramServices());
    EXPECT_TRUE(Services::Of(doc).tools.IsRegistered(SignViewIds::StripeTool));
    Services other;
    EXPECT_FALSE(other.tools.IsRegistered(SignViewIds::StripeTool));
    CSignDoc own;
    EXPECT_FALSE(Services::Of(&own).tools.IsRegistered(SignViewIds::StripeTool));
    // The selection command's stand-in is every table's until a selection tool registers.
    EXPECT_TRUE(other.tools.IsRegistered(SignViewIds::SelectTool));
}

// Shown once however often it is shown, drawn again to hide it, put back into a repaint only
// while shown; a HiddenFeedback scope takes it away and brings it back.
TEST_F(ToolKitTest, TheToolsFeedbackIsDrawnOnlyToChangeIt) {
    Command(SignViewIds::StripeTool);
    KitTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Doc(), doc);
    tool->ShowFeedback();
    tool->ShowFeedback();
    EXPECT_EQ(tool->drawings, 1);
    {
        HiddenFeedback hidden(*tool);
        EXPECT_EQ(tool->drawings, 2);
        CClientDC dc(view);
        floatTMatrix m;
        tool->DrawFeedback(&dc, &m);
        EXPECT_EQ(tool->drawings, 2);
    }
    EXPECT_EQ(tool->drawings, 3);
    CClientDC dc(view);
    floatTMatrix m;
    tool->DrawFeedback(&dc, &m);
    EXPECT_EQ(tool->drawings, 4);
    tool->DrawFeedback(&dc, nullptr);
    tool->HideFeedback();
    tool->HideFeedback();
    EXPECT_EQ(tool->drawings, 5);
}

// Enter in a field reads it once (its leaving, as the view takes the focus); Enter from a
// field without the focus reads it at once; leaving reads a field that reads on leaving, not
// one that reads on Enter alone.
TEST_F(ToolKitTest, ABarFieldIsReadOncePerEnterOrLeaving) {
    Command(SignViewIds::StripeTool);
    KitTool* tool = Tool();
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->a.m_hWnd, nullptr);
    ASSERT_NE(tool->b.m_hWnd, nullptr);

    tool->a.SetFocus();
    sdtest::PressKey(VK_RETURN);
    sdtest::PumpInput();
    EXPECT_EQ(tool->readsA, 1);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);

    view->SendMessage(WM_COMMAND, KitTool::FieldA, LPARAM(tool->a.m_hWnd));
    sdtest::PumpInput();
    EXPECT_EQ(tool->readsA, 2);

    tool->a.SetFocus();
    view->SetFocus();
    sdtest::PumpInput();
    EXPECT_EQ(tool->readsA, 3);

    tool->b.SetFocus();
    view->SetFocus();
    sdtest::PumpInput();
    EXPECT_EQ(tool->readsB, 0);
    tool->b.SetFocus();
    sdtest::PressKey(VK_RETURN);
    sdtest::PumpInput();
    EXPECT_EQ(tool->readsB, 1);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
    EXPECT_EQ(tool->readsA, 3);
}

// A tool in the program's view works on the program's options, so a tool made afresh starts
// from what the last one left; options handed to a tool come first; a tool outside a program
// keeps defaults of its own, apart from any program's.
TEST_F(ToolKitTest, AToolReachesTheProgramsOptions) {
    Command(SignViewIds::StripeTool);
    KitTool* first = Tool();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->Options(), &Options());
    first->Options().Shape.DrawingMethod = 0;
    first->Options().Stripes.count = 3;

    view->InstallMode(new KitTool);
    sdtest::PumpInput();
    KitTool* second = Tool();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->Options().Shape.DrawingMethod, 0);
    EXPECT_EQ(second->Options().Stripes.count, 3);

    ToolOptions handed;
    second->UseOptions(handed);
    EXPECT_EQ(&second->Options(), &handed);
    EXPECT_EQ(second->Options().Shape.DrawingMethod, ShapeOptions{}.DrawingMethod);

    KitTool outside;
    EXPECT_NE(&outside.Options(), &Options());
    EXPECT_EQ(outside.Options().Stripes.count, StripeSettings{}.count);
    EXPECT_EQ(&outside.Options(), &outside.Options());
}

} // namespace
