// Tool start through the view's commands and messages, with stand-in tools: the install
// steps, the class tests, the menu states, font editing, the tool windows and the display
// switches.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <app/ToolOptions.h>
#include <doc/CSignDoc.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CException.h>
#include <mfc/CWinApp.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <sheet/FrameworkModes.h>
#include <sheet/SheetSettings.h>
#include <support/PrivateMessages.h>
#include <testing/PlatformTest.h>
#include <win32/module.h>

#include "view/AnswerYes.h"
#include "view/CSignView.h"
#include "view/Services.h"
#include "view/SignViewIds.h"
#include "view/ToolTable.h"

using namespace SignViewIds;

namespace {

// Shared by every LoggedTool. SetUp empties it, and tests compare whole sequences, so any extra
// entry fails them.
std::vector<std::string> g_log;

// A tool that writes each operation the view calls on it into the log.
class LoggedTool : public COleOperatingMode {
    DECLARE_DYNAMIC(LoggedTool)
public:
    // Logging the making lets a test see whether the new tool exists before the old one is let go.
    explicit LoggedTool(const char* name) : name(name) { g_log.push_back("make " + this->name); }
    ~LoggedTool() override {
        // " (current)" shows that the view still points at this tool while it is being deleted.
        g_log.push_back("delete " + name +
                        (view != nullptr && view->mode == this ? " (current)" : ""));
    }
    void Deactivate(COleOperatingMode* next) override {
        // Records whether the view window has keyboard focus while the tool is deactivated. The
        // eight-step test moves focus to the frame first and still expects "(view focused)".
        const bool focused = view != nullptr && ::GetFocus() == view->m_hWnd;
        g_log.push_back("deactivate " + name + (focused ? " (view focused)" : ""));
        (void)next;
    }
    void SetView(COleSheetView* sheetView, BOOL fresh) override {
        // The base call runs first so the tool's view pointer is set. The suffixes show whether
        // this is a fresh install and whether the view already points at this tool.
        COleOperatingMode::SetView(sheetView, fresh);
        g_log.push_back("set view " + name + (fresh ? " fresh" : "") +
                        (sheetView->mode == this ? " (current)" : ""));
    }
    void Activate() override { g_log.push_back("activate " + name); }
    std::string name;
};
// The runtime class lets Current() name the tool and lets the view's class tests compare kinds.
IMPLEMENT_DYNAMIC(LoggedTool, COleOperatingMode)

#define STAND_IN(Name, Base)                                                                       \
    class Name : public Base {                                                                     \
        DECLARE_DYNAMIC(Name)                                                                      \
    public:                                                                                        \
        explicit Name(const char* name = #Name) : Base(name) {}                                    \
    };                                                                                             \
    IMPLEMENT_DYNAMIC(Name, Base)

// The tools' family tree as the real tools have it.
STAND_IN(Select, LoggedTool)
STAND_IN(Transform, Select)
STAND_IN(Align, Select)
STAND_IN(NodeEdit, LoggedTool)
STAND_IN(Freehand, NodeEdit)
STAND_IN(RegShape, LoggedTool)
STAND_IN(Text, LoggedTool)
STAND_IN(Coloring, LoggedTool)
STAND_IN(Distortion, LoggedTool)
STAND_IN(Perspective, Distortion)
STAND_IN(Envelope, Distortion)
STAND_IN(Sphere, Distortion)
STAND_IN(EnvSphere, Distortion)
STAND_IN(FontEdit, LoggedTool)
STAND_IN(Fill, LoggedTool)
STAND_IN(Transparency, Fill)
STAND_IN(Shadow, LoggedTool)
STAND_IN(Stripe, LoggedTool)
STAND_IN(Measure, LoggedTool)
STAND_IN(DimLine, LoggedTool)

#define REGISTER(command, T)                                                                       \
    table.Register(command, RUNTIME_CLASS(T), [](const ToolContext&) { return new T; })

void RegisterStandIns(ToolTable& table) {
    // Each command gets a runtime class for the view's class tests and a factory that makes a tool
    // of that class.
    REGISTER(TransformTool, Transform);
    REGISTER(SelectTool, Select);
    REGISTER(NodeEditTool, NodeEdit);
    REGISTER(FreehandTool, Freehand);
    REGISTER(RegShapeTool, RegShape);
    REGISTER(TextTool, Text);
    REGISTER(ColoringTool, Coloring);
    // The distortion command is registered under the Distortion class but makes a Perspective. Its
    // case from the selection tool therefore expects "Perspective", and a running Perspective or
    // Envelope greys and ticks the distortion item.
    table.Register(DistortionTool, RUNTIME_CLASS(Distortion),
                   [](const ToolContext&) { return new Perspective; });
    REGISTER(PerspectiveTool, Perspective);
    REGISTER(EnvelopeTool, Envelope);
    REGISTER(SphereTool, Sphere);
    REGISTER(EnvSphereTool, EnvSphere);
    REGISTER(FontEditTool, FontEdit);
    REGISTER(AlignTool, Align);
    REGISTER(FillTool, Fill);
    REGISTER(TransparencyTool, Transparency);
    REGISTER(ShadowTool, Shadow);
    REGISTER(StripeTool, Stripe);
    REGISTER(MeasureTool, Measure);
    REGISTER(DimLineTool, DimLine);
}

// The document's save question, as the program asks it of a changed design.
class ToolTestDoc : public CSignDoc {
    DECLARE_DYNCREATE(ToolTestDoc)
public:
    BOOL SaveModified() override {
        // An unchanged design passes without asking. Otherwise Cancel refuses, while Yes and No
        // both let the caller go on, and nothing is saved here.
        if (!IsModified()) return TRUE;
        return AfxMessageBox("Save the changes?", MB_YESNOCANCEL) != IDCANCEL;
    }
};
IMPLEMENT_DYNCREATE(ToolTestDoc, CSignDoc)

class ToolTestFrame : public CSignFrame {
    DECLARE_DYNCREATE(ToolTestFrame)
public:
    // Logs the frame's notice, the last entry of a tool install.
    void OnModeChanged() override { g_log.push_back("frame told"); }
};
IMPLEMENT_DYNCREATE(ToolTestFrame, CSignFrame)

class ToolTestApp : public CWinApp {
public:
    ToolTestApp() : CWinApp("View Tools Test") {}
};

// A modeless window of the view that only counts.
struct CountingToolWindow : ViewToolWindow {
    // No window is made. Create only counts and marks the window open, and Destroy clears the
    // flag, so a later Create counts again.
    BOOL Create(CSignView*) override {
        ++creates;
        open = TRUE;
        return TRUE;
    }
    BOOL IsOpen() const override { return open; }
    void Destroy() override { open = FALSE; }
    void UpdateFromSelection() override { ++updates; }
    BOOL open = FALSE;
    int creates = 0;
    int updates = 0;
};

// Builds a red closed square with its bounding box, like AddSquare, but sets no layer and leaves
// adding it to the caller.
CPathObj* Square(float x, float y, float s) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x + s, y});
    obj->m_path.LineTo({x + s, y + s});
    obj->m_path.LineTo({x, y + s});
    obj->m_path.LineTo({x, y});
    obj->m_path.ClosePath();
    obj->SetColor(RGB(255, 0, 0));
    obj->RefreshBBox();
    return obj;
}

class ViewToolsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The log is emptied here and again at the end of SetUp, so the entries from the first
        // document's tool never reach a test.
        g_log.clear();
        resources = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(resources, nullptr);
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(resources);
        // The tools are registered before the template is made and OnFileNew runs.
        RegisterStandIns(services.tools);
        SignViewHooks& hooks = services.view;
        // Each hook gives the view a new counting window and keeps only a raw pointer in the
        // fixture. That pointer stays valid only while the view still holds that window. The
        // window test expects the layer dialog to exist before its first command.
        hooks.layerDialog = [this](CSignView&) { return Window(layerDialog); };
        hooks.cleanupSheet = [this](CSignView&) { return Window(cleanupSheet); };
        hooks.bitmapSheet = [this](CSignView&) { return Window(bitmapSheet); };
        // The print hook records the parent it gets and checks that it was given the fixture's
        // view.
        hooks.runPrintSheet = [this](CWnd* parent, CSignView& v) {
            printSheetParents.push_back(parent);
            EXPECT_EQ(&v, view);
        };
        app = std::make_unique<ToolTestApp>();
        app->m_pszProfileName = strdup((DataFolder() / "Application.ini").c_str());
        app->AddDocTemplate(new CSignDocTemplate(
            IDR_MAINFRAME, RUNTIME_CLASS(ToolTestDoc), RUNTIME_CLASS(ToolTestFrame),
            RUNTIME_CLASS(CSignView), settings, options, &services));
        app->OnFileNew();
        // The frame and document can be found by these classes only because the template was built
        // with ToolTestFrame and ToolTestDoc.
        frame = dynamic_cast<ToolTestFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 1000, 800);
        view = dynamic_cast<CSignView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        doc = dynamic_cast<ToolTestDoc*>(view->GetDocument());
        ASSERT_NE(doc, nullptr);
        // Pending startup messages are handled before the log is emptied.
        PumpMessages();
        g_log.clear();
    }
    void TearDown() override {
        PlatformTest::TearDown();
        app.reset();
        // SmoothBitmapPaint is static and outlives the fixture, so it is put back for the next
        // test.
        CSignView::SmoothBitmapPaint = FALSE;
        AfxSetResourceHandle(previousResources);
        if (resources != nullptr) ::FreeLibrary(resources);
    }

    std::unique_ptr<ViewToolWindow> Window(CountingToolWindow*& seen) {
        // Ownership goes to the caller, and `seen` is overwritten on each call, so it always names
        // the newest window.
        auto window = std::make_unique<CountingToolWindow>();
        seen = window.get();
        return window;
    }
    // A command as the menu gives it: routed from the frame, run only when enabled.
    void Command(UINT id) {
        // Sending to the frame lets its command routing reach the active view. Pumping afterwards
        // runs anything the handler posted.
        frame->SendMessage(WM_COMMAND, id, 0);
        PumpMessages();
    }
    CTestCmdUI State(UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        // With TRUE as the second argument, DoUpdate greys a command that no handler takes.
        ui.DoUpdate(frame, TRUE);
        return ui;
    }
    // The command's menu item: enabled, then ticked.
    std::pair<bool, bool> Item(UINT id) {
        CTestCmdUI ui = State(id);
        // Only a check state of 1 counts as ticked.
        return {ui.m_bEnabled != FALSE, ui.m_nCheck == 1};
    }
    std::string Current() const {
        // "none" stands for a view with no mode. Otherwise this is the class name from the runtime
        // class.
        return view->mode != nullptr ? view->mode->GetRuntimeClass()->m_lpszClassName : "none";
    }
    void SelectSomething() {
        // The added square gives commands that need a design or a selection something to act on.
        doc->AddObject(Square(10, 10, 20), TRUE, -1);
        PumpMessages();
    }

    HMODULE resources = nullptr;
    HINSTANCE previousResources = nullptr;
    // The program's settings, handed to the documents through the template.
    AppSettings settings;
    AppSettings& Settings() { return settings; }
    ToolOptions options;
    Services services;
    std::unique_ptr<ToolTestApp> app;
    ToolTestFrame* frame = nullptr;
    CSignView* view = nullptr;
    ToolTestDoc* doc = nullptr;
    CountingToolWindow* layerDialog = nullptr;
    CountingToolWindow* cleanupSheet = nullptr;
    CountingToolWindow* bitmapSheet = nullptr;
    std::vector<CWnd*> printSheetParents;
};

} // namespace

TEST_F(ViewToolsTest, AToolIsInstalledInEightSteps) {
    // Starts from the selection tool and then moves focus away from the view before switching.
    Command(SelectTool);
    ASSERT_EQ(Current(), "Select");
    frame->SetFocus();
    g_log.clear();
    Command(NodeEditTool);
    // The new tool is made first, and the old one is deactivated and deleted while it is still
    // current. The new tool is set up already as the view's mode, then activated, and the frame is
    // told last.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "make NodeEdit",
                         "deactivate Select (view focused)",
                         "delete Select (current)",
                         "set view NodeEdit fresh (current)",
                         "activate NodeEdit",
                         "frame told",
                     }));
    // After the switch, the new tool's view pointer names this view.
    EXPECT_EQ(view->mode->view, view);
}

// Which commands replace which tools: exact tests ignore subclasses, kind tests count them,
// and transformation toggles back to selection.
TEST_F(ViewToolsTest, EachCommandStartsItsToolUnlessTheClassTestSaysItIsCurrent) {
    SelectSomething();
    struct Case {
        UINT current; // the command that makes the current tool
        UINT command;
        const char* expected; // the new tool, or null when nothing happens
    };
    const Case cases[] = {
        {TransparencyTool, FillTool, "Fill"},
        {FillTool, TransparencyTool, "Transparency"},
        {FillTool, FillTool, nullptr},
        {EnvelopeTool, EnvelopeTool, nullptr},
        {PerspectiveTool, PerspectiveTool, nullptr},
        {FreehandTool, NodeEditTool, "NodeEdit"},
        {NodeEditTool, FreehandTool, "Freehand"},
        {AlignTool, SelectTool, "Select"},
        {SelectTool, SelectTool, nullptr},
        {AlignTool, AlignTool, nullptr},
        {SelectTool, TransformTool, "Transform"},
        {TransformTool, TransformTool, "Select"},
        {SelectTool, DistortionTool, "Perspective"},
        {EnvelopeTool, SphereTool, "Sphere"},
        {ShadowTool, ShadowTool, nullptr},
        {SelectTool, ShadowTool, "Shadow"},
        {SelectTool, StripeTool, "Stripe"},
        {SelectTool, DimLineTool, "DimLine"},
        {SelectTool, EnvSphereTool, "EnvSphere"},
        {SelectTool, RegShapeTool, "RegShape"},
        {SelectTool, TextTool, "Text"},
        {SelectTool, ColoringTool, "Coloring"},
    };
    for (const Case& c : cases) {
        // SwitchMode installs the starting tool directly, around the command checks. The log is
        // then emptied, so only what the command does is checked.
        view->SwitchMode(services.tools.NewToolFor(c.current, nullptr));
        const COleOperatingMode* before = view->mode;
        const std::string beforeName = Current();
        g_log.clear();
        Command(c.command);
        const std::string what = beforeName + " then " + std::to_string(c.command);
        // "Nothing happens" means the same tool stays and no tool was made, deactivated or
        // deleted. Example: Fill over Fill. By contrast, Fill over Transparency (a Fill subclass)
        // still makes a Fill.
        if (c.expected == nullptr) {
            EXPECT_EQ(view->mode, before) << what;
            EXPECT_TRUE(g_log.empty()) << what;
        } else {
            EXPECT_EQ(Current(), c.expected) << what;
            EXPECT_NE(view->mode, before) << what;
        }
    }
}

TEST_F(ViewToolsTest, TransformationTwiceLeavesTheSelectionTool) {
    // The second transformation command ends in the selection tool, and the tick moves from the
    // transformation item to the selection item.
    SelectSomething();
    Command(TransformTool);
    EXPECT_EQ(Current(), "Transform");
    EXPECT_EQ(Item(TransformTool), std::make_pair(true, true));
    Command(TransformTool);
    EXPECT_EQ(Current(), "Select");
    EXPECT_EQ(Item(SelectTool), std::make_pair(true, true));
    EXPECT_EQ(Item(TransformTool), std::make_pair(true, false));
}

TEST_F(ViewToolsTest, MenuItemsAreEnabledAndTickedByTheTableRules) {
    struct Case {
        UINT current;
        bool selection;
        UINT command;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        // Distortion: off while any distortion tool runs and without a selection.
        {SelectTool, true, DistortionTool, true, false},
        {PerspectiveTool, true, DistortionTool, false, true},
        {EnvelopeTool, true, DistortionTool, false, true},
        {SelectTool, false, DistortionTool, false, false},
        // Perspective stays enabled while it runs.
        {PerspectiveTool, true, PerspectiveTool, true, true},
        {SelectTool, false, PerspectiveTool, false, false},
        {SelectTool, false, EnvelopeTool, false, false},
        {SelectTool, false, TransformTool, false, false},
        {SelectTool, false, ShadowTool, false, false},
        {SelectTool, true, ShadowTool, true, false},
        // Exact classes for fill and transparency, kinds elsewhere.
        {TransparencyTool, true, FillTool, true, false},
        {TransparencyTool, true, TransparencyTool, true, true},
        {FillTool, true, FillTool, true, true},
        {FreehandTool, true, NodeEditTool, true, false},
        {FreehandTool, true, FreehandTool, true, true},
        {AlignTool, true, SelectTool, true, false},
        {AlignTool, true, AlignTool, true, true},
        {SphereTool, true, SphereTool, true, true},
        {MeasureTool, true, MeasureTool, true, true},
        // The marked box is greyed while measuring.
        {MeasureTool, true, MarkedBox, false, true},
        {SelectTool, true, StripeTool, true, false},
        {SelectTool, true, DimLineTool, true, false},
        {SelectTool, false, FontEditTool, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty sheet, with one object when the case wants a selection.
        // It recalculates bounds, installs the tool and forces the marked box shown, so the
        // MarkedBox item shows the measuring rule. Example: while measuring, MarkedBox is ticked
        // but greyed.
        doc->m_sheet.DeleteAll();
        if (c.selection) SelectSomething();
        doc->RecalcBounds();
        PumpMessages();
        view->SwitchMode(services.tools.NewToolFor(c.current, nullptr));
        view->markedBoxShown = 1;
        const std::string what =
            Current() + (c.selection ? " selection " : " ") + std::to_string(c.command);
        EXPECT_EQ(Item(c.command), std::make_pair(c.enabled, c.checked)) << what;
    }
}

// The command first shows the marked box and then starts Measure.
TEST_F(ViewToolsTest, MeasuringShowsTheMarkedBoxFirst) {
    view->markedBoxShown = 0;
    Command(MeasureTool);
    EXPECT_EQ(view->markedBoxShown, 1);
    EXPECT_EQ(Current(), "Measure");
    // Hidden again while measuring: the command shows it, and the tool stays.
    view->markedBoxShown = 0;
    g_log.clear();
    // The second command, with Measure already current, only shows the box again; the empty log
    // shows no tool was made.
    Command(MeasureTool);
    EXPECT_EQ(view->markedBoxShown, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ViewToolsTest, APostedSelectMessageBringsANewSelectionTool) {
    Command(FillTool);
    g_log.clear();
    // The handler returns 1 and replaces the Fill tool with a new selection tool.
    EXPECT_EQ(view->SendMessage(WM_SELECTMODE), 1);
    EXPECT_EQ(Current(), "Select");
    EXPECT_EQ(g_log.front(), "make Select");
    // Even over the selection tool the message installs a fresh one.
    g_log.clear();
    view->PostMessage(WM_SELECTMODE);
    PumpMessages();
    EXPECT_EQ(Current(), "Select");
    // Here the old tool is deleted after the frame is told, whereas a command switch deletes it
    // before setting up the new one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"make Select", "deactivate Select (view focused)",
                                               "set view Select fresh (current)", "activate Select",
                                               "frame told", "delete Select"}));
}

TEST_F(ViewToolsTest, AToolThatCannotBeMadeLeavesTheCurrentOneUntouched) {
    Command(FillTool);
    const COleOperatingMode* fill = view->mode;
    // These factories throw, one with an MFC memory exception and one with std::bad_alloc. Each
    // failure is expected to show one message box and leave the Fill tool current without
    // deactivating it.
    services.tools.Register(
        StripeTool, RUNTIME_CLASS(Stripe),
        [](const ToolContext&) -> COleOperatingMode* { AfxThrowMemoryException(); });
    services.tools.Register(
        TextTool, RUNTIME_CLASS(Text),
        [](const ToolContext&) -> COleOperatingMode* { throw std::bad_alloc(); });
    g_log.clear();
    PushMessageBoxAnswer(IDOK);
    PushMessageBoxAnswer(IDOK);
    Command(StripeTool);
    Command(TextTool);
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(view->mode, fill);
    EXPECT_TRUE(g_log.empty());
    // The table still works after the failures.
    Command(SelectTool);
    EXPECT_EQ(Current(), "Select");
}

// Without the tools' own entries: selection is the framework's no-operation mode, the
// transformation command starts it, and every other tool command is disabled.
TEST_F(ViewToolsTest, UnregisteredToolsAreDisabledAndSelectionStandsIn) {
    // With the table emptied, the selection command installs the framework's no-operation mode,
    // and repeating it keeps the same object.
    services.tools.Reset();
    SelectSomething();
    Command(SelectTool);
    EXPECT_EQ(Current(), "COleNoOperationMode");
    const COleOperatingMode* standIn = view->mode;
    Command(SelectTool);
    EXPECT_EQ(view->mode, standIn);
    EXPECT_EQ(Item(SelectTool), std::make_pair(true, true));
    EXPECT_EQ(Item(TransformTool), std::make_pair(true, false));
    Command(TransformTool);
    EXPECT_EQ(Current(), "COleNoOperationMode");
    // Walks every row of the static tool table. Each command other than selection and
    // transformation must read as disabled and must leave the mode alone when sent.
    for (const ToolRow* row = ToolTable::begin(); row != ToolTable::end(); ++row) {
        if (row->command == SelectTool || row->command == TransformTool) continue;
        EXPECT_FALSE(State(row->command).m_bEnabled) << row->command;
        Command(row->command);
        EXPECT_EQ(Current(), "COleNoOperationMode") << row->command;
    }
}

// The page is set to 1000 x 600 so the later checks can see the size change and come back.
TEST_F(ViewToolsTest, FontEditingEmptiesAChangedDesignOnlyAfterTheSaveQuestion) {
    SelectSomething();
    doc->SetModifiedFlag();
    doc->m_fDocWidth = 1000;
    doc->m_fDocHeight = 600;
    const COleOperatingMode* select = view->mode;

    // Cancel at the save question changes nothing: same tool, one object, no font editing, same
    // page.
    PushMessageBoxAnswer(IDCANCEL);
    Command(FontEditTool);
    EXPECT_EQ(view->mode, select);
    EXPECT_EQ(doc->m_sheet.GetSize(), 1);
    EXPECT_EQ(doc->m_bFontEditing, 0u);
    EXPECT_EQ(doc->m_fDocWidth, 1000.0f);

    // No at the question empties the design, turns font editing on, sets a 620 x 300 page and
    // records one undo step named "Font editing".
    PushMessageBoxAnswer(IDNO);
    Command(FontEditTool);
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(Current(), "FontEdit");
    EXPECT_EQ(doc->m_sheet.GetSize(), 0);
    EXPECT_EQ(doc->m_bFontEditing, 1u);
    EXPECT_EQ(doc->m_fDocWidth, 620.0f);
    EXPECT_EQ(doc->m_fDocHeight, 300.0f);
    ASSERT_EQ(doc->GetStepCount(), 1);
    EXPECT_EQ(doc->GetStep(0)->m_strName, CString("Font editing"));
    EXPECT_EQ(Item(FontEditTool), std::make_pair(true, true));

    // Already editing the font: the command does nothing; from another tool, only the tool.
    const COleOperatingMode* fontTool = view->mode;
    // With FontEdit current, the command does nothing.
    Command(FontEditTool);
    EXPECT_EQ(view->mode, fontTool);
    Command(SelectTool);
    SelectSomething();
    g_log.clear();
    // Coming from the selection tool with font editing already on, only the tool is made. No
    // question is asked (two boxes still), the object stays and no new step is recorded.
    Command(FontEditTool);
    EXPECT_EQ(Current(), "FontEdit");
    EXPECT_EQ(g_log.front(), "make FontEdit");
    EXPECT_EQ(doc->m_sheet.GetSize(), 1);
    EXPECT_EQ(doc->GetStepCount(), 1);
    EXPECT_EQ(MessageBoxLog().size(), 2u);

    // Undoing the step leaves font editing and its page.
    doc->m_sheet.DeleteAll();
    doc->RecalcBounds();
    doc->Undo();
    EXPECT_EQ(doc->m_bFontEditing, 0u);
    EXPECT_EQ(doc->m_fDocWidth, 1000.0f);
    EXPECT_EQ(doc->m_fDocHeight, 600.0f);
}

TEST_F(ViewToolsTest, ToolWindowsOpenOnDemandAndTickWhileOpen) {
    ASSERT_NE(layerDialog, nullptr);
    Command(LayerDialog);
    EXPECT_TRUE(layerDialog->open);
    EXPECT_EQ(Item(LayerDialog), std::make_pair(true, true));
    // A second layer command closes the open dialog and removes its tick.
    Command(LayerDialog);
    EXPECT_FALSE(layerDialog->open);
    EXPECT_EQ(Item(LayerDialog), std::make_pair(true, false));

    Command(CleanupSheet);
    // While the cleanup sheet is open, a second command does not create it again.
    Command(CleanupSheet);
    EXPECT_EQ(cleanupSheet->creates, 1);
    EXPECT_EQ(Item(CleanupSheet), std::make_pair(true, true));

    Command(BitmapSheet);
    // The bitmap sheet is created once, but both commands update it from the selection, including
    // the one that created it.
    Command(BitmapSheet);
    EXPECT_EQ(bitmapSheet->creates, 1);
    EXPECT_EQ(bitmapSheet->updates, 2);
    EXPECT_EQ(Item(BitmapSheet), std::make_pair(true, true));
}

TEST_F(ViewToolsTest, WithoutTheirHooksTheWindowAndOutputCommandsAreDisabled) {
    // With the window pointers dropped and the print hook cleared, all five commands read as
    // disabled even with an object in the design.
    view->layerDialog.reset();
    view->cleanupSheet.reset();
    view->bitmapSheet.reset();
    services.view.runPrintSheet = nullptr;
    SelectSomething();
    for (UINT id : {LayerDialog, CleanupSheet, BitmapSheet, OutputSheet, OutputSheetPrint})
        EXPECT_FALSE(State(id).m_bEnabled) << id;
}

TEST_F(ViewToolsTest, TheOutputSheetRunsWithTheMainWindowOnceTheDesignHoldsAnObject) {
    // On an empty design the output command is greyed, and sending it does not reach the print
    // hook.
    EXPECT_FALSE(State(OutputSheet).m_bEnabled);
    Command(OutputSheet);
    EXPECT_TRUE(printSheetParents.empty());
    SelectSomething();
    EXPECT_TRUE(State(OutputSheet).m_bEnabled);
    EXPECT_TRUE(State(OutputSheetPrint).m_bEnabled);
    Command(OutputSheet);
    Command(OutputSheetPrint);
    // Both output commands pass the main frame as the print sheet's parent.
    EXPECT_EQ(printSheetParents, (std::vector<CWnd*>{frame, frame}));
    EXPECT_EQ(AnswerYes(), 1);
}

TEST_F(ViewToolsTest, DisplaySwitchesToggleTheirFlags) {
    const BOOL shown = view->guideLinesShown;
    Command(GuideLines);
    // The guide-line command flips its flag, and the tick follows the new value.
    EXPECT_EQ(view->guideLinesShown, !shown);
    EXPECT_EQ(Item(GuideLines).second, !shown);
    Command(GuideLineLock);
    EXPECT_TRUE(view->guideLinesLocked);
    EXPECT_EQ(Item(GuideLineLock), std::make_pair(true, true));
    view->markedBoxShown = 0;
    Command(MarkedBox);
    EXPECT_EQ(view->markedBoxShown, 1);
    EXPECT_EQ(Item(MarkedBox), std::make_pair(true, true));
    // The screen has more than 8 bits a pixel: the dither switch stays off.
    EXPECT_EQ(Item(DisplayDither), std::make_pair(false, false));
    Command(DisplayDither);
    EXPECT_FALSE(CSignView::SmoothBitmapPaint);
}

TEST_F(ViewToolsTest, ThePageTakesTheLastPickedPaletteColour) {
    Settings().Sheet.BGColor = RGB(255, 255, 255);
    // PageColor copies the palette bar's last picked colour into the sheet background. Before any
    // pick, the background stays white.
    Command(PageColor);
    EXPECT_EQ(Settings().Sheet.BGColor, RGB(255, 255, 255)); // nothing picked yet
    frame->paletteBar.lastPickedColor = RGB(0, 128, 255);
    Command(PageColor);
    EXPECT_EQ(Settings().Sheet.BGColor, RGB(0, 128, 255));
    // The shared settings go back to white at the end.
    Settings().Sheet.BGColor = RGB(255, 255, 255);
}

// Zooming keeps the world point under the mouse where it was.
TEST_F(ViewToolsTest, ZoomInAndOutAboutTheMousePosition) {
    SelectSomething();
    CPoint mouse(300, 200);
    // The cursor is put on client point (300, 200), and worldUnderMouse maps that same client
    // point to world coordinates.
    view->ClientToScreen(&mouse);
    ::SetCursorPos(mouse.x, mouse.y);
    auto worldUnderMouse = [&] {
        floatTMatrix toWorld;
        view->GetClientToWorldMatrix(toWorld);
        float x = 300, y = 200;
        toWorld.Transform(x, y);
        return std::make_pair(x, y);
    };
    const auto before = worldUnderMouse();
    const float scale = view->worldToDevice.m11;
    Command(ZoomIn);
    EXPECT_EQ(view->zoomKind, int(ZOOM_FREE));
    // Zoom in multiplies the scale by 1.5 and sets free zoom. The world point under the mouse may
    // move by at most one device pixel, 1/m11 world units. Example: m11 of 2 becomes 3, giving a
    // tolerance of 1/3.
    EXPECT_NEAR(view->worldToDevice.m11, scale * 1.5f, scale * 1e-4f);
    EXPECT_NEAR(worldUnderMouse().first, before.first, 1.0f / view->worldToDevice.m11);
    EXPECT_NEAR(worldUnderMouse().second, before.second, 1.0f / view->worldToDevice.m11);
    Command(ZoomOut);
    // Zoom out brings the scale back to within a relative 1e-4 of where it started.
    EXPECT_NEAR(view->worldToDevice.m11, scale, scale * 1e-4f);
}
