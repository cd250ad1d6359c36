// The selection tools in the program's own view, on the sample design: the tools started by
// their commands, the mouse and keys through the platform's input, the design, its stored
// bytes and the undo steps read back, and the handles seen on the view's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CClippedObj.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CShapeObj.h>
#include <model/CUndoStep.h>
#include <select/AlignMode.h>
#include <select/CGuideLineEditMode.h>
#include <select/SelectDialogIds.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <select/TransformMode.h>
#include <select/WeldMode.h>
#include <settings/CUnit.h>
#include <sheet/FrameworkModes.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <support/BoxTransforms.h>
#include <support/MeasureFields.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <text/CTextFrame.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <toolkit/HandleInk.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/SignViewIds.h>
#include <view/ToolTable.h>
#include <win32/FontTesting.h>
#include <win32/GdiTesting.h>
#include <win32/KernelTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

namespace {

class SignViewSelectTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Select View Test";
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        // Gestures here are checked unsnapped unless a test switches snapping on.
        Settings().Doc.SelectionColor = RGB(0, 0, 255);
        RegisterSelectTools(registrar);
        OpenDesign(1000, 700);
        if (HasFatalFailure()) return;
        ASSERT_NE(App()->OpenDocumentFile(SAMPLE_DESIGN), nullptr);
        doc = view->GetSignDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(7, doc->m_sheet.GetSize());
        view->UpdateWindow();
        sdtest::PumpInput();
    }

    CPoint Middle(int i) const {
        const floatBBox& b = *doc->m_sheet.GetObj(i)->GetBBox();
        return At((b.left + b.right) / 2, (b.bottom + b.top) / 2);
    }
    void ClickAt(CPoint p, bool shift = false) {
        SdAdvanceFakeClock(1000);
        if (shift) sdtest::KeyDown(VK_SHIFT);
        sdtest::Click(view->m_hWnd, p.x, p.y);
        if (shift) sdtest::KeyUp(VK_SHIFT);
    }
    void Drag(CPoint from, CPoint to) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, from, to);
    }
    // One character per object: 1 selected.
    std::string Selected() const {
        std::string s;
        for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
            s += doc->m_sheet.GetObj(i)->m_bSelected ? '1' : '0';
        return s;
    }
    SdGdiImage Picture() {
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return SdGdiReadWindow(view->m_hWnd);
    }
    SelectMode* Tool() const { return dynamic_cast<SelectMode*>(view->mode); }
};

} // namespace

TEST_F(SignViewSelectTest, TheToolCommandsStartTheirTools) {
    Command(SelectToolIds::Select);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    // The transformation tool needs a selection; its command again gives way to selection.
    Command(SelectToolIds::Transform);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    EXPECT_EQ(RUNTIME_CLASS(TransformMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Transform);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Align);
    EXPECT_EQ(RUNTIME_CLASS(AlignMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Select);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
}

TEST_F(SignViewSelectTest, TheToolsBarsArrowStartsTheSelectionToolAndDeletesNothing) {
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    ASSERT_EQ(RUNTIME_CLASS(TransformMode), view->mode->GetRuntimeClass());
    const int steps = doc->GetStepCount();
    frame->SendMessage(WM_COMMAND, frame->signToolBar.GetItemID(0));
    sdtest::PumpInput();
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    EXPECT_EQ(7, doc->m_sheet.GetSize());
    EXPECT_EQ("0000001", Selected());
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(SignViewSelectTest, ClicksBandsAndTheStatusOnTheSampleDesign) {
    Command(SelectToolIds::Select);
    // The panel (0), the lettering (1-5) on it, the star (6): a click inside a filled shape
    // picks it, the topmost first.
    ClickAt(Middle(6));
    EXPECT_EQ("0000001", Selected());
    EXPECT_EQ(0u, Status().find("1 path object selected")) << Status();
    const floatBBox panel = *doc->m_sheet.GetObj(0)->GetBBox();
    ClickAt(At(panel.left + 5, (panel.bottom + panel.top) / 2), true);
    EXPECT_EQ("1000001", Selected());
    EXPECT_EQ(0u, Status().find("2 objects selected (dX=")) << Status();
    ClickAt(Middle(6), true);
    EXPECT_EQ("1000000", Selected());
    // Empty ground clears.
    ClickAt(At(690, 5));
    EXPECT_EQ("0000000", Selected());
    EXPECT_EQ(0u, Status().find("No object selected")) << Status();
    // A band round the lettering, started on the panel, takes the letters, not the panel.
    const floatBBox& first = *doc->m_sheet.GetObj(1)->GetBBox();
    const floatBBox& last = *doc->m_sheet.GetObj(5)->GetBBox();
    Drag(At(first.left - 2, first.top + 2), At(last.right + 2, last.bottom - 2));
    EXPECT_EQ("0111110", Selected());
    EXPECT_EQ(0u, Status().find("5 objects selected")) << Status();
    // A click on the panel beside the letters takes the panel alone.
    ClickAt(At(panel.left + 5, (panel.bottom + panel.top) / 2));
    EXPECT_EQ("1000000", Selected());
}

// Selecting is no change of the design: no step, no modified flag, nothing autosaved, and a
// new design asks nothing.
TEST_F(SignViewSelectTest, SelectingLeavesTheDesignUnmodified) {
    Command(SelectToolIds::Select);
    const int steps = doc->GetStepCount();
    ClickAt(Middle(6));
    ClickAt(Middle(1), true);
    EXPECT_EQ("0100001", Selected());
    ClickAt(At(690, 5));
    const floatBBox& first = *doc->m_sheet.GetObj(1)->GetBBox();
    const floatBBox& last = *doc->m_sheet.GetObj(5)->GetBBox();
    Drag(At(first.left - 2, first.top + 2), At(last.right + 2, last.bottom - 2));
    EXPECT_EQ("0111110", Selected());
    ClickAt(At(690, 5));
    EXPECT_EQ("0000000", Selected());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_FALSE(doc->CanUndo());
    ClickAt(Middle(6));
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_AUTOSAVE);
    sdtest::PumpInput();
    EXPECT_TRUE(doc->m_strAutoSavePath.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "signdesk" / "Sample.autosave.wtp"));
    // File > New: no question (an unscripted message box fails the test). A design marked
    // modified all the same is not saved over the sample.
    if (doc->IsModified()) {
        ADD_FAILURE() << "selecting marked the design modified";
        doc->SetModifiedFlag(FALSE);
    }
    App()->OnFileNew();
    sdtest::PumpInput();
    EXPECT_EQ(0, doc->m_sheet.GetSize());
}

TEST_F(SignViewSelectTest, ADragMovesInOneStepAndUndoRestoresTheStoredBytes) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    Drag(Middle(6), CPoint(Middle(6).x - 100, Middle(6).y));
    EXPECT_EQ("Move", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    const floatBBox moved = *doc->m_sheet.GetObj(6)->GetBBox();
    EXPECT_LT(moved.left, star.left - 1);
    EXPECT_NEAR(star.bottom, moved.bottom, 1e-3);
    const std::vector<BYTE> after = StoredBytes();
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
    Command(ID_EDIT_REDO);
    EXPECT_EQ(after, StoredBytes());
}

TEST_F(SignViewSelectTest, ArrowKeysNudgeInOneStep) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const float left = doc->m_sheet.GetObj(6)->GetBBox()->left;
    const int steps = doc->GetStepCount();
    view->SetFocus();
    for (int i = 0; i < 20; ++i)
        view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    view->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    sdtest::PumpInput();
    EXPECT_NEAR(left + 20, doc->m_sheet.GetObj(6)->GetBBox()->left, 1e-3);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Move", LastStep());
    // The steps are the program's settings (the options sheet's), Ctrl the large one.
    Settings().NudgeSmall = 0.5f;
    Settings().NudgeLarge = 4.0f;
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    view->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    SdSetKeyDown(VK_CONTROL, true);
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    view->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    SdSetKeyDown(VK_CONTROL, false);
    sdtest::PumpInput();
    EXPECT_NEAR(left + 24.5f, doc->m_sheet.GetObj(6)->GetBBox()->left, 1e-3);
}

TEST_F(SignViewSelectTest, NudgesAndSelectingAllLeaveNothingBehindWideOutlinesIncluded) {
    // An open line in a path with a closed square; its 40 mm outline is stroked along the
    // line, reaching 20 mm out of the box. Painted in colour.
    Settings().Doc.Detail = 2;
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({400, 600});
    obj->m_path.LineTo({500, 600});
    obj->m_path.ClosePath();
    obj->m_path.MoveTo({400, 640});
    obj->m_path.LineTo({410, 640});
    obj->m_path.LineTo({410, 650});
    obj->m_path.LineTo({400, 640});
    obj->m_path.ClosePath();
    obj->m_path.Prepare();
    obj->SetColor(RGB(200, 0, 0));
    obj->SetOutlineColor(RGB(0, 0, 200));
    obj->m_fOutlineWidth = 40;
    obj->RefreshBBox();
    doc->AddObject(obj, FALSE, -1);
    Command(SelectToolIds::Select);
    ClickAt(At(450, 600));
    ASSERT_TRUE(obj->m_bSelected);
    view->UpdateWindow();
    const CPoint reach = At(450, 615);
    ASSERT_EQ(RGB(0, 0, 200), SdGdiReadWindow(view->m_hWnd).at(reach.x, reach.y));
    // Each change painted as the program paints it is what a full repaint gives.
    auto paintedRight = [&] {
        view->UpdateWindow();
        const SdGdiImage painted = SdGdiReadWindow(view->m_hWnd);
        return Picture().pixels == painted.pixels;
    };
    view->SetFocus();
    SdSetKeyDown(VK_CONTROL, true); // 10 mm a press
    for (UINT key : {VK_DOWN, VK_LEFT, VK_UP}) {
        view->SendMessage(WM_KEYDOWN, key, 1);
        view->SendMessage(WM_KEYUP, key, 0);
        EXPECT_TRUE(paintedRight()) << key;
    }
    SdSetKeyDown(VK_CONTROL, false);
    EXPECT_NEAR(390, obj->GetBBox()->left, 1e-3);
    view->SendMessage(WM_COMMAND, SelectIds::SelectAll, 0);
    EXPECT_EQ(std::string(8, '1'), Selected());
    EXPECT_TRUE(paintedRight());
    view->SendMessage(WM_COMMAND, SelectIds::UnselectAll, 0);
    EXPECT_TRUE(paintedRight());
}

namespace {

// What the handles' ink makes of the ground under them: the top bit of every channel flipped.
COLORREF Inked(COLORREF c) {
    return c ^ HandleInk::Ink;
}

} // namespace

TEST_F(SignViewSelectTest, TheHandlesAreSeenOnTheViewAndLeaveNothingBehind) {
    Command(SelectToolIds::Select);
    const SdGdiImage plain = Picture();
    ClickAt(Middle(6));
    const SdGdiImage selected = Picture();
    // The handle squares sit on the selection box grown by the handle size (4) and the pick
    // distance (3 pixels), inking what lies under them.
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    const CPoint topLeft = At(star.left, star.top), bottomRight = At(star.right, star.bottom);
    const int left = topLeft.x - 7, top = topLeft.y - 7, right = bottomRight.x + 7,
              bottom = bottomRight.y + 7, middle = (left + right) / 2;
    struct Spot {
        const char* name;
        int x, y;
    };
    const Spot corners[] = {{"top left", left, top}, {"bottom right", right, bottom}};
    const Spot side = {"top middle", middle, top};
    for (const Spot& s : corners)
        EXPECT_EQ(Inked(plain.at(s.x, s.y)), selected.at(s.x, s.y)) << s.name;
    EXPECT_EQ(Inked(plain.at(side.x, side.y)), selected.at(side.x, side.y)) << side.name;
    // Between the handles, off the box: untouched.
    EXPECT_EQ(plain.at(left + 12, top), selected.at(left + 12, top));
    // Keeping the proportions takes the side handles away.
    Command(SelectIds::KeepProportionsSwitch);
    const SdGdiImage kept = Picture();
    EXPECT_EQ(Inked(plain.at(left, top)), kept.at(left, top));
    EXPECT_EQ(plain.at(side.x, side.y), kept.at(side.x, side.y));
    Command(SelectIds::KeepProportionsSwitch);

    // After a move the window, as painted along the way, is what a full repaint gives: no
    // handle or outline is left at the old place.
    Drag(Middle(6), CPoint(Middle(6).x - 60, Middle(6).y + 20));
    ASSERT_EQ("Move", LastStep());
    view->UpdateWindow();
    const SdGdiImage painted = SdGdiReadWindow(view->m_hWnd);
    EXPECT_EQ(Picture().pixels, painted.pixels);
    // Empty ground: the view is as it was before anything was selected, but for the star's
    // new place; undo puts the star back and the picture is the first one again.
    ClickAt(At(690, 5));
    view->UpdateWindow();
    EXPECT_EQ(Picture().pixels, SdGdiReadWindow(view->m_hWnd).pixels);
    Command(ID_EDIT_UNDO); // the selection change
    Command(ID_EDIT_UNDO); // the move
    ClickAt(At(690, 5));
    EXPECT_EQ(plain.pixels, Picture().pixels);
}

// Zoomed out, with the star moved half past the media's right edge: each of the eight
// handles stands out by half the range in every channel, over the media and over the grey
// beside it alike.
TEST_F(SignViewSelectTest, TheHandlesAreSeenOverTheMediaAndTheGreyBesideIt) {
    Command(SelectToolIds::Select);
    const float width = doc->m_fDocWidth, height = doc->m_fDocHeight;
    view->ZoomToBox(floatBBox(-width / 2, -height / 2, width * 1.5f, height * 1.5f));
    ClickAt(Middle(6));
    const floatBBox before = *doc->m_sheet.GetObj(6)->GetBBox();
    Drag(Middle(6), At(width, (before.bottom + before.top) / 2));
    ASSERT_EQ("Move", LastStep());
    ASSERT_EQ("0000001", Selected());
    const SdGdiImage selected = Picture();
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    ClickAt(At(690, 5));
    ASSERT_EQ("0000000", Selected());
    const SdGdiImage plain = Picture();

    const CPoint topLeft = At(star.left, star.top), bottomRight = At(star.right, star.bottom);
    const int left = topLeft.x - 7, top = topLeft.y - 7, right = bottomRight.x + 7,
              bottom = bottomRight.y + 7, mx = (left + right) / 2, my = (top + bottom) / 2;
    const CPoint handles[8] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                               {mx, top},   {right, my},  {mx, bottom},    {left, my}};
    const COLORREF grey = ::GetSysColor(COLOR_APPWORKSPACE);
    ASSERT_EQ(grey, plain.at(right, my)) << "the right side stands on the grey";
    ASSERT_NE(grey, plain.at(left, my)) << "the left side stands on the media";
    for (const CPoint& h : handles) {
        SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
        const COLORREF ground = plain.at(h.x, h.y), shown = selected.at(h.x, h.y);
        EXPECT_EQ(Inked(ground), shown);
        for (int shift : {0, 8, 16})
            EXPECT_EQ(std::abs(int((ground >> shift) & 0xFF) - int((shown >> shift) & 0xFF)), 128);
    }
    // The transformation tool's squares too: around each side's middle, on the grey as on the
    // media, their outline's pixels change red and green by half the range, no pixel otherwise.
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    ASSERT_EQ(RUNTIME_CLASS(TransformMode), view->mode->GetRuntimeClass());
    const SdGdiImage transforming = Picture();
    for (const CPoint& middle : {CPoint(right, my), CPoint(left, my)}) {
        SCOPED_TRACE(testing::Message() << middle.x << "," << middle.y);
        int outline = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const COLORREF ground = plain.at(middle.x + dx, middle.y + dy);
                const COLORREF shown = transforming.at(middle.x + dx, middle.y + dy);
                if (ground == shown) continue;
                EXPECT_EQ(shown, ground ^ RGB(128, 128, 0));
                ++outline;
            }
        EXPECT_EQ(outline, 20); // a square of 6 by 6 pixels, its outline
    }
}

TEST_F(SignViewSelectTest, TheTransformationToolShowsItsSquaresAndCentreCross) {
    Command(SelectToolIds::Select);
    const SdGdiImage plain = Picture();
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    ASSERT_EQ(RUNTIME_CLASS(TransformMode), view->mode->GetRuntimeClass());
    const SdGdiImage shown = Picture();
    // A pen that XORs the top bit of red and green: blue over white media.
    auto blueOver = [](COLORREF c) { return COLORREF(c ^ RGB(128, 128, 0)); };
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    const CPoint topLeft = At(star.left, star.top);
    // The centre's client point rounded to the nearest pixel, as the cross is drawn.
    floatTMatrix toClient;
    view->GetWorldToClientMatrix(toClient);
    float cx = (star.left + star.right) / 2, cy = (star.bottom + star.top) / 2;
    toClient.Transform(cx, cy);
    const CPoint centre(int(std::lround(cx)), int(std::lround(cy)));
    const int left = topLeft.x - 7, top = topLeft.y - 7;
    // The corner square's outline (half side 3) is drawn, its inside is not.
    EXPECT_EQ(blueOver(plain.at(left - 3, top)), shown.at(left - 3, top));
    EXPECT_EQ(plain.at(left, top), shown.at(left, top));
    // The cross: both arms through the centre.
    for (const CPoint& p : {CPoint(centre.x + 10, centre.y), CPoint(centre.x, centre.y - 10)})
        EXPECT_EQ(blueOver(plain.at(p.x, p.y)), shown.at(p.x, p.y)) << p.x << "," << p.y;

    // Dragging the centre moves the cross, and what is left on the window is a full repaint.
    Drag(centre, CPoint(centre.x + 20, centre.y + 15));
    view->UpdateWindow();
    const SdGdiImage painted = SdGdiReadWindow(view->m_hWnd);
    const SdGdiImage repainted = Picture();
    EXPECT_EQ(repainted.pixels, painted.pixels);
    EXPECT_EQ(blueOver(plain.at(centre.x + 20, centre.y + 30)),
              repainted.at(centre.x + 20, centre.y + 30));
}

namespace {

// An object added to the design on the lettering's layer.
CSignObj* Add(CSignDoc* doc, CSignObj* obj) {
    obj->SetLayer(2, 1);
    obj->RefreshBBox();
    doc->AddObject(obj, FALSE, -1);
    doc->m_sheet.CountLayerObjects();
    doc->RecalcBounds();
    return obj;
}

// A straight line from a to b.
CPathObj* AddSegment(CSignDoc* doc, floatPoint a, floatPoint b) {
    auto* line = new CPathObj;
    line->m_path.MoveTo(a);
    line->m_path.LineTo(b);
    line->m_path.ClosePath();
    line->m_path.Prepare();
    Add(doc, line);
    return line;
}

// A closed rectangle.
CPathObj* AddBox(CSignDoc* doc, float x0, float y0, float x1, float y1) {
    auto* box = new CPathObj;
    box->m_path.MoveTo({x0, y0});
    box->m_path.LineTo({x1, y0});
    box->m_path.LineTo({x1, y1});
    box->m_path.LineTo({x0, y1});
    box->m_path.LineTo({x0, y0});
    box->m_path.ClosePath();
    box->m_path.Prepare();
    Add(doc, box);
    return box;
}

// A vertical line 100 mm long at x = 650.
CPathObj* AddLine(CSignDoc* doc) {
    return AddSegment(doc, {650, 40}, {650, 140});
}

} // namespace

TEST_F(SignViewSelectTest, AMoveSnapsToAnOutlineOnlyWhileTheDocumentsSwitchIsOn) {
    Command(SelectToolIds::Select);
    Settings().Sheet.SnapToGrid = FALSE;
    float y = 40;
    for (const BOOL snapOn : {FALSE, TRUE}) {
        Settings().Doc.SnapToObject = snapOn;
        CPathObj* box = AddBox(doc, 600, y, 610, y + 10);
        AddSegment(doc, {640, y - 5}, {640, y + 15});
        // The box's right side dropped 3 pixels beside the line.
        const CPoint grab = At(610, y + 5), line = At(640, y + 5);
        ClickAt(grab);
        Drag(grab, CPoint(line.x + 3, line.y));
        EXPECT_EQ("Move", LastStep());
        const float right = box->GetBBox()->right;
        if (snapOn)
            EXPECT_NEAR(640, right, 1e-3);
        else
            EXPECT_GT(std::fabs(right - 640), 0.01f) << "snapped though switched off";
        y += 40;
    }
}

TEST_F(SignViewSelectTest, TheOptionsBarHoldsTheFieldsAndTypedValuesMoveAndResize) {
    Command(SelectToolIds::Select);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(17, bar->GetCount());
    EXPECT_EQ(UINT(SelectIds::Duplicate), bar->GetItemID(0));
    auto field = [&](UINT id) { return bar->GetDlgItem(int(id)); };
    for (UINT id : {1500u, 1501u, 1502u, 1503u, 1554u, 1555u, 2740u, 2745u})
        ASSERT_NE(nullptr, field(id)) << id;
    // Labels show their pictures; nothing selected, the position fields are disabled.
    EXPECT_NE(nullptr,
              reinterpret_cast<HBITMAP>(field(2740)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP)));
    EXPECT_FALSE(field(1500)->IsWindowEnabled());
    float value = 0;
    ASSERT_TRUE(GetWindowMeasure(field(1555), value));
    EXPECT_FLOAT_EQ(10, value);

    ClickAt(Middle(6));
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    EXPECT_TRUE(field(1500)->IsWindowEnabled());
    ASSERT_TRUE(GetWindowMeasure(field(1502), value));
    EXPECT_NEAR(star.right - star.left, value, 0.001);
    const std::vector<BYTE> before = StoredBytes();

    // Typed and committed with Enter, as a user does.
    auto type = [&](UINT id, const char* text) {
        field(id)->SetFocus();
        field(id)->SetWindowText(text);
        sdtest::PressKey(VK_RETURN);
    };
    type(1502, "100");
    EXPECT_EQ("Resize", LastStep());
    const floatBBox wider = *doc->m_sheet.GetObj(6)->GetBBox();
    EXPECT_NEAR(100, wider.right - wider.left, 0.01);
    EXPECT_NEAR(star.left, wider.left, 0.01);
    EXPECT_NEAR(star.top - star.bottom, wider.top - wider.bottom, 0.01);
    type(1500, "50");
    EXPECT_EQ("Move", LastStep());
    EXPECT_NEAR(50, doc->m_sheet.GetObj(6)->GetBBox()->left, 0.01);
    ASSERT_TRUE(GetWindowMeasure(field(1500), value));
    EXPECT_NEAR(50, value, 0.001);

    // Out of range or no number: a beep, nothing changed, no step.
    const std::vector<BYTE> typed = StoredBytes();
    const int steps = doc->GetStepCount();
    for (const char* bad : {"0.005", "100001", "-"}) {
        SdResetBeeps();
        type(1503, bad);
        EXPECT_EQ(1, SdBeepCount()) << bad;
    }
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(typed, StoredBytes());
    // The nudge steps are settings: no step, the next arrow key goes that far.
    type(1554, "2.5");
    EXPECT_FLOAT_EQ(2.5f, Settings().NudgeSmall);
    EXPECT_EQ(steps, doc->GetStepCount());
    // A value typed and then left for the design counts as entered.
    field(1500)->SetFocus();
    field(1500)->SetWindowText("70");
    view->SetFocus();
    EXPECT_EQ("Move", LastStep());
    EXPECT_NEAR(70, doc->m_sheet.GetObj(6)->GetBBox()->left, 0.01);
    EXPECT_EQ(steps + 1, doc->GetStepCount());

    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
    // Another tool takes the fields down and builds its own.
    Command(SelectToolIds::Align);
    Command(SelectToolIds::Select);
    EXPECT_EQ(17, bar->GetCount());
}

// The width the field's painter needs for `text`: its font's extent, a pixel of margin on
// either side and the caret after the last character.
static int NeededWidth(CWnd* field, const char* text) {
    HDC dc = ::GetDC(field->m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(field->SendMessage(WM_GETFONT)));
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(field->m_hWnd, dc);
    return int(size.cx) + 3;
}

TEST_F(SignViewSelectTest, TheOptionsFieldsShowTheirWidestValuesAndTheirLabelsStandApart) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    auto rectOf = [&](UINT id) {
        CRect r;
        bar->GetDlgItem(int(id))->GetWindowRect(&r);
        bar->ScreenToClient(&r);
        return r;
    };
    struct Field {
        UINT id, label;
        const char* widest;
    };
    const Field fields[] = {{1500, 2740, "-8888.888"}, {1501, 2741, "-8888.888"},
                            {1502, 2742, "-8888.888"}, {1503, 2743, "-8888.888"},
                            {1554, 2744, "888.888"},   {1555, 2745, "888.888"}};
    CRect previous = rectOf(1500);
    previous.right = previous.left = 0;
    for (const Field& f : fields) {
        CWnd* field = bar->GetDlgItem(int(f.id));
        ASSERT_NE(nullptr, field) << f.id;
        CRect client;
        field->GetClientRect(&client);
        CString shown;
        field->GetWindowText(shown);
        EXPECT_GE(client.Width(), NeededWidth(field, shown)) << f.id << " " << LPCSTR(shown);
        EXPECT_GE(client.Width(), NeededWidth(field, f.widest)) << f.id;
        // A gap on either side of the label.
        const CRect label = rectOf(f.label), own = rectOf(f.id);
        if (previous.right > 0) {
            EXPECT_GE(label.left - previous.right, 4) << f.label;
        }
        EXPECT_GE(own.left - label.right, 4) << f.label;
        previous = own;
    }
    // The star's x, 552.937 in millimetres, shows whole.
    CString x;
    bar->GetDlgItem(1500)->GetWindowText(x);
    EXPECT_STREQ("552.937", LPCSTR(x));
}

// Lettering takes a width or height typed with Keep Proportions off only as far as it can be
// stretched unequally; past that the beep is not all: the status bar says why and what to do,
// for lettering on its own and in a group.
TEST_F(SignViewSelectTest, AnUnequalStretchRefusedByLetteringIsToldOnTheStatusBar) {
    SdUseFontFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    struct SystemFonts {
        ~SystemFonts() { SdUseSystemFonts(); }
    } restore;
    LetteringSettings lettering;
    lettering.DefaultFont = "DejaVu Sans Bold";
    lettering.Style.size = 30;
    auto* text = new CTextObj(600, 500, nullptr, 0, 0);
    CFontCache cache;
    for (const char* c = "SIGN"; *c; ++c)
        text->GetLine(0)->m_children.Add(
            MakeCharacter(std::uint16_t(*c), nullptr, text, text->GetLine(0), cache, lettering));
    text->LayoutText(0);
    text->RefreshBBox();
    doc->AddObject(text, FALSE, -1);
    doc->m_sheet.CountLayerObjects();
    doc->RecalcBounds();
    const std::string told = "Lettering can be stretched only 5 % more one way than the other. "
                             "Turn Keep Proportions on in the tool bar, or right-click the "
                             "lettering and choose Convert to Shapes first.";
    Command(SelectToolIds::Select);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    auto type = [&](UINT id, float mm) {
        char value[32];
        std::snprintf(value, sizeof value, "%.3f", mm);
        bar->GetDlgItem(int(id))->SetFocus();
        bar->GetDlgItem(int(id))->SetWindowText(value);
        sdtest::PressKey(VK_RETURN);
    };
    auto selectOnly = [&](std::initializer_list<CSignObj*> objects) {
        doc->m_sheet.UnselectAll();
        for (CSignObj* obj : objects)
            obj->Select();
        doc->m_sheet.UpdateSelection();
        Tool()->ShowSelectionStatus();
    };
    CSignObj* star = doc->m_sheet.GetObj(6);
    // A width out of range is no stretch of lettering: the beep alone, as before.
    selectOnly({star});
    const std::string selected = Status();
    SdResetBeeps();
    type(1502, 0.001f);
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(selected, Status());
    for (bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "in a group" : "on its own");
        if (grouped) {
            selectOnly({text, star});
            Command(SelectIds::Group);
            ASSERT_EQ("Group", LastStep());
        } else {
            selectOnly({text});
        }
        Options().Select.KeepProportions = 0;
        const floatBBox b = doc->m_sheet.m_bbSelection;
        const float w = b.right - b.left, h = b.top - b.bottom;
        const int steps = doc->GetStepCount();
        SdResetBeeps();
        type(1502, w * 1.5f);
        EXPECT_EQ(1, SdBeepCount());
        EXPECT_EQ(steps, doc->GetStepCount());
        EXPECT_EQ(told, Status());
        type(1503, h * 0.5f);
        EXPECT_EQ(2, SdBeepCount());
        EXPECT_EQ(told, Status());
        // What it says works: with the proportions kept the same width is taken.
        Options().Select.KeepProportions = 1;
        type(1502, w * 1.5f);
        EXPECT_EQ("Resize", LastStep());
        EXPECT_EQ(2, SdBeepCount());
        EXPECT_NEAR(h * 1.5f, doc->m_sheet.m_bbSelection.top - doc->m_sheet.m_bbSelection.bottom,
                    0.01);
        EXPECT_NE(told, Status());
        EXPECT_EQ(std::string::npos, Status().find("Lettering can")) << Status();
    }
}

TEST_F(SignViewSelectTest, TypedSizesOfAStraightLineStayFinite) {
    CPathObj* line = AddLine(doc);
    Command(SelectToolIds::Select);
    ClickAt(At(650, 90));
    ASSERT_TRUE(line->m_bSelected);
    CToolBar* bar = view->GetModeToolBar();
    auto type = [&](UINT id, const char* text) {
        bar->GetDlgItem(int(id))->SetFocus();
        bar->GetDlgItem(int(id))->SetWindowText(text);
        sdtest::PressKey(VK_RETURN);
    };
    // No width to scale: the width typed leaves the line where it is; x and the height work.
    type(1502, "30");
    type(1500, "600");
    type(1503, "50");
    const floatBBox& b = *line->GetBBox();
    for (float v : {b.left, b.right, b.bottom, b.top})
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(600, b.left, 0.01);
    EXPECT_NEAR(600, b.right, 0.01);
    EXPECT_NEAR(40, b.bottom, 0.01);
    EXPECT_NEAR(90, b.top, 0.01);
}

TEST_F(SignViewSelectTest, TheTransformationToolsFieldsTurnSkewAndPlaceTheCentre) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    auto* tool = dynamic_cast<TransformMode*>(view->mode);
    ASSERT_NE(nullptr, tool);
    CToolBar* bar = view->GetModeToolBar();
    // The first four fields are the centre, the rotation and the skew now.
    ASSERT_EQ(nullptr, bar->GetDlgItem(1500));
    for (UINT id : {1504u, 1505u, 1506u, 1507u})
        ASSERT_NE(nullptr, bar->GetDlgItem(int(id))) << id;
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    float value = 0;
    ASSERT_TRUE(GetWindowMeasure(bar->GetDlgItem(1504), value));
    EXPECT_NEAR((star.left + star.right) / 2, value, 0.001);
    auto type = [&](UINT id, const char* text) {
        bar->GetDlgItem(int(id))->SetFocus();
        bar->GetDlgItem(int(id))->SetWindowText(text);
        sdtest::PressKey(VK_RETURN);
    };
    // A quarter turn about the centre: width and height change places, the centre stays.
    type(1506, "90");
    EXPECT_EQ("Rotate", LastStep());
    const floatBBox turned = *doc->m_sheet.GetObj(6)->GetBBox();
    EXPECT_NEAR(star.top - star.bottom, turned.right - turned.left, 0.01);
    EXPECT_NEAR((star.left + star.right) / 2, (turned.left + turned.right) / 2, 0.01);
    ASSERT_TRUE(GetWindowFloat(bar->GetDlgItem(1506), value));
    EXPECT_EQ(0, value);
    // 80.5 degrees of skew is refused with message 193; nothing changes.
    const std::vector<BYTE> before = StoredBytes();
    PushMessageBoxAnswer(IDOK);
    type(1507, "80.5");
    EXPECT_EQ(before, StoredBytes());
    ASSERT_FALSE(MessageBoxLog().empty());
    // The centre typed: the cross goes there.
    type(1504, "100");
    type(1505, "-20000"); // out of range: a beep, y stays
    EXPECT_FLOAT_EQ(100, tool->centre.x);
    EXPECT_NEAR((star.bottom + star.top) / 2, tool->centre.y, 0.01);
}

TEST_F(SignViewSelectTest, TheAlignmentBarsButtonsAlignTheLettering) {
    Command(SelectToolIds::Select);
    const floatBBox& first = *doc->m_sheet.GetObj(1)->GetBBox();
    const floatBBox& last = *doc->m_sheet.GetObj(5)->GetBBox();
    Drag(At(first.left - 2, first.top + 2), At(last.right + 2, last.bottom - 2));
    ASSERT_EQ("0111110", Selected());
    const float left = doc->m_sheet.m_bbSelection.left;
    Command(SelectToolIds::Align);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_EQ(11, bar->GetCount());
    // The user clicks the first button: every letter's left edge on the selection's.
    CRect button;
    bar->GetItemRect(bar->CommandToIndex(AlignIds::Kinds[0]), &button);
    SdAdvanceFakeClock(1000);
    sdtest::Click(bar->m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
    EXPECT_EQ("Align", LastStep());
    for (int i = 1; i <= 5; ++i)
        EXPECT_FLOAT_EQ(left, doc->m_sheet.GetObj(i)->GetBBox()->left) << i;
    // The button shows the alignment in force.
    sdtest::IdlePass();
    EXPECT_TRUE(bar->GetButtonStyle(bar->CommandToIndex(AlignIds::Kinds[0])) & TBBS_CHECKED);
}

TEST_F(SignViewSelectTest, ThePreviewCatchesUpWhenThePointerRests) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    CToolBar* bar = view->GetModeToolBar();
    const float left = doc->m_sheet.GetObj(6)->GetBBox()->left;
    view->UpdateWindow();
    const SdGdiImage beforePress = SdGdiReadWindow(view->m_hWnd);
    const CPoint from = Middle(6), to(from.x - 60, from.y);
    floatPoint a, b;
    view->ClientToWorld(from.x, from.y, a);
    view->ClientToWorld(to.x, to.y, b);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    // Moving, only the dotted box follows; the fields still show the old place.
    float x = 0;
    ASSERT_TRUE(GetWindowMeasure(bar->GetDlgItem(1500), x));
    EXPECT_NEAR(left, x, 0.001);
    const SdGdiImage moving = SdGdiReadWindow(view->m_hWnd);
    // Half a second at rest: the outlines and the fields catch up.
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    ASSERT_TRUE(GetWindowMeasure(bar->GetDlgItem(1500), x));
    EXPECT_NEAR(left + (b.x - a.x), x, 0.01);
    EXPECT_NE(moving.pixels, SdGdiReadWindow(view->m_hWnd).pixels);
    // Space drops the move: the window is as before the press, nothing moved or recorded.
    const int steps = doc->GetStepCount();
    view->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    sdtest::PumpInput();
    EXPECT_EQ(beforePress.pixels, SdGdiReadWindow(view->m_hWnd).pixels);
    ASSERT_TRUE(GetWindowMeasure(bar->GetDlgItem(1500), x));
    EXPECT_NEAR(left, x, 0.001);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    EXPECT_FLOAT_EQ(left, doc->m_sheet.GetObj(6)->GetBBox()->left);
    EXPECT_EQ(steps, doc->GetStepCount());

    // A drag that ends after the preview caught up leaves no outline behind.
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    EXPECT_EQ("Move", LastStep());
    view->UpdateWindow();
    const SdGdiImage painted = SdGdiReadWindow(view->m_hWnd);
    EXPECT_EQ(Picture().pixels, painted.pixels);
}

namespace {

// The state of a popup's item by command; -1 when the popup has no such item.
int ItemState(const SdPopupMenuRecord& popup, UINT id) {
    for (const SdPopupMenuItem& item : popup.items)
        if (item.id == id) return int(item.state & (MF_GRAYED | MF_DISABLED));
    return -1;
}

} // namespace

TEST_F(SignViewSelectTest, TheRightButtonMenuAndTheStackingOrder) {
    Command(SelectToolIds::Select);
    // Nothing selected: the object items are grayed and the sheet size is offered.
    sdtest::Click(view->m_hWnd, At(690, 5).x, At(690, 5).y, true);
    SdPopupMenuRecord popup = sdtest::LastPopupMenu();
    EXPECT_EQ(view->m_hWnd, popup.owner);
    for (UINT id : {32773u, 32800u, 32819u, 32784u, 32777u})
        EXPECT_NE(0, ItemState(popup, id)) << id;
    EXPECT_EQ(0, ItemState(popup, 40013));

    // The star (last in the list) selected: to the back by the menu, then to the front by
    // Shift+End; to the front again changes nothing and records nothing.
    ClickAt(Middle(6));
    CSignObj* star = doc->m_sheet.GetObj(6);
    sdtest::ChooseFromPopupMenus({SelectIds::ToBack});
    sdtest::Click(view->m_hWnd, Middle(6).x, Middle(6).y, true);
    popup = sdtest::LastPopupMenu();
    for (UINT id : {32773u, 32800u, 32775u, 32776u, 32777u, 32778u, 32930u})
        EXPECT_EQ(0, ItemState(popup, id)) << id;
    EXPECT_EQ(-1, ItemState(popup, 40013));
    EXPECT_EQ(star, doc->m_sheet.GetObj(0));
    EXPECT_EQ("To back", LastStep());
    sdtest::KeyDown(VK_SHIFT);
    sdtest::PressKey(VK_END);
    EXPECT_EQ(star, doc->m_sheet.GetObj(6));
    EXPECT_EQ("To front", LastStep());
    const int steps = doc->GetStepCount();
    sdtest::PressKey(VK_END);
    EXPECT_EQ(steps, doc->GetStepCount());
    // Shift+Up: one layer up, its own step.
    const int layer = star->GetLayer();
    sdtest::PressKey(VK_UP);
    sdtest::KeyUp(VK_SHIFT);
    EXPECT_EQ(layer + 1, star->GetLayer());
    EXPECT_EQ("Layer change", LastStep());
}

TEST_F(SignViewSelectTest, TheWeldToolsBarSetsTheKindAndTheSwitches) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    Command(SelectIds::WeldFirst);
    auto* weld = dynamic_cast<WeldMode*>(view->mode);
    ASSERT_NE(nullptr, weld);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_EQ(5, bar->GetCount());
    auto press = [&](UINT id) {
        CRect button;
        bar->GetItemRect(bar->CommandToIndex(id), &button);
        SdAdvanceFakeClock(1000);
        sdtest::Click(bar->m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
        sdtest::IdlePass();
    };
    press(WeldIds::Subtract);
    EXPECT_EQ(3u, weld->kind);
    EXPECT_TRUE(bar->GetButtonStyle(bar->CommandToIndex(WeldIds::Subtract)) & TBBS_CHECKED);
    EXPECT_FALSE(bar->GetButtonStyle(bar->CommandToIndex(WeldIds::Weld)) & TBBS_CHECKED);
    const BYTE keep = Options().Weld.KeepTarget;
    press(WeldIds::KeepTarget);
    EXPECT_NE(keep, Options().Weld.KeepTarget);
    press(WeldIds::KeepTarget);
    EXPECT_EQ(keep, Options().Weld.KeepTarget);
}

TEST_F(SignViewSelectTest, AnAlignmentsMarkerIsSeenAndDraggedToAlignAgain) {
    Command(SelectToolIds::Select);
    const floatBBox& first = *doc->m_sheet.GetObj(1)->GetBBox();
    const floatBBox& last = *doc->m_sheet.GetObj(5)->GetBBox();
    Drag(At(first.left - 2, first.top + 2), At(last.right + 2, last.bottom - 2));
    ASSERT_EQ("0111110", Selected());
    Command(SelectToolIds::Align);
    auto* tool = dynamic_cast<AlignMode*>(view->mode);
    ASSERT_NE(nullptr, tool);
    Command(AlignIds::Kinds[0]); // left edges together
    ASSERT_EQ(0, tool->activeAlignment);
    const floatBBox box = doc->m_sheet.m_bbSelection;
    // The left marker: a square at the middle of the left edge, inking the ground beside the
    // edge line; without the alignment in force it is not there.
    const CPoint marker = At(box.left, (box.bottom + box.top) / 2);
    const SdGdiImage shown = Picture();
    tool->activeAlignment = -1;
    const SdGdiImage hidden = Picture();
    tool->activeAlignment = 0;
    EXPECT_EQ(Inked(hidden.at(marker.x + 2, marker.y + 2)), shown.at(marker.x + 2, marker.y + 2));
    EXPECT_EQ(hidden.at(marker.x + 12, marker.y + 2), shown.at(marker.x + 12, marker.y + 2));

    // Dragged 40 pixels to the left, the marker takes every left edge with it: one "Align".
    const CPoint to(marker.x - 40, marker.y);
    floatPoint target;
    view->ClientToWorld(to.x, to.y, target);
    const int steps = doc->GetStepCount();
    Drag(marker, to);
    EXPECT_EQ("Align", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(target.x, doc->m_sheet.GetObj(i)->GetBBox()->left, 0.5) << i;
    EXPECT_EQ(0, tool->activeAlignment); // still in force
    // A click elsewhere ends it.
    ClickAt(At(690, 5));
    EXPECT_EQ(-1, tool->activeAlignment);
}

TEST_F(SignViewSelectTest, TheCursorTellsWhatAPressWouldDoAndStays) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const floatBBox star = *doc->m_sheet.GetObj(6)->GetBBox();
    const CPoint topLeft = At(star.left, star.top), bottomRight = At(star.right, star.bottom);
    const int left = topLeft.x - 7, top = topLeft.y - 7, right = bottomRight.x + 7;
    auto cursor = [&](UINT id) {
        return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    };
    struct Case {
        CPoint at;
        HCURSOR expected;
    };
    const Case cases[] = {
        {CPoint(left, top), cursor(30983)},               // top-left corner handle
        {CPoint(right, top), cursor(30984)},              // top-right
        {CPoint((left + right) / 2, top), cursor(30985)}, // top side
        {Middle(6), cursor(30987)},                       // on the selected star
        {Middle(1), ::LoadCursorA(nullptr, IDC_CROSS)},   // on a letter not selected
        {At(690, 5), ::LoadCursorA(nullptr, IDC_ARROW)},  // empty ground
    };
    for (const Case& c : cases) {
        sdtest::MouseMove(view->m_hWnd, c.at.x, c.at.y);
        EXPECT_NE(nullptr, c.expected);
        EXPECT_EQ(c.expected, view->cursor) << c.at.x << "," << c.at.y;
        // The view's own WM_SETCURSOR shows the same.
        view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(c.expected, ::GetCursor());
    }
    // The transformation tool: corners rotate, sides skew.
    Command(SelectToolIds::Transform);
    sdtest::MouseMove(view->m_hWnd, left, top);
    EXPECT_EQ(cursor(113), view->cursor);
    sdtest::MouseMove(view->m_hWnd, (left + right) / 2, top);
    EXPECT_EQ(cursor(111), view->cursor);
}

TEST_F(SignViewSelectTest, TheGuideLinesMenuWorksOnTheLineUnderThePointer) {
    Command(SelectToolIds::Select);
    *doc->m_guideLines.Append() = GuideLine{600, 20, 0};
    view->Invalidate();
    const CPoint on = At(690, 20);
    // The guide line's menu: its properties, delete and edit.
    sdtest::Click(view->m_hWnd, on.x, on.y, true);
    SdPopupMenuRecord popup = sdtest::LastPopupMenu();
    EXPECT_EQ(view->m_hWnd, popup.owner);
    EXPECT_EQ(0, ItemState(popup, SelectIds::GuideProperties));
    EXPECT_EQ(0, ItemState(popup, SelectIds::GuideDelete));
    EXPECT_EQ(0, ItemState(popup, SelectIds::GuideEdit));
    EXPECT_EQ(-1, ItemState(popup, SelectIds::Properties));

    // Properties, chosen from the menu: the line moves up 10 mm and turns 30 degrees.
    SetDialogScript(IDD_GUIDE_LINE, [](HWND dlg) {
        EXPECT_EQ("20", sdtest::TextOf(dlg, IDC_GUIDE_Y));
        ::SetDlgItemTextA(dlg, IDC_GUIDE_Y, "30");
        ::SetDlgItemTextA(dlg, IDC_GUIDE_ANGLE, "30");
        sdtest::Click(dlg, IDOK);
    });
    sdtest::ChooseFromPopupMenus({SelectIds::GuideProperties});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, on.x, on.y, true);
    ASSERT_EQ(1, int(doc->m_guideLines.Filled()));
    EXPECT_FLOAT_EQ(30, doc->m_guideLines[0].y);
    EXPECT_NEAR(M_PI / 6, doc->m_guideLines[0].angle, 1e-6);
    EXPECT_EQ("Guideline properties", LastStep());

    // Locked guide lines are not picked: the selection's menu comes instead.
    const CPoint through = At(600, 30);
    view->guideLinesLocked = TRUE;
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, through.x, through.y, true);
    EXPECT_EQ(-1, ItemState(sdtest::LastPopupMenu(), SelectIds::GuideDelete));
    EXPECT_NE(-1, ItemState(sdtest::LastPopupMenu(), SelectIds::Properties));
    view->guideLinesLocked = FALSE;

    // Delete, chosen from the menu over the line's anchor.
    const int steps = doc->GetStepCount();
    sdtest::ChooseFromPopupMenus({SelectIds::GuideDelete});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, through.x, through.y, true);
    EXPECT_EQ(0, int(doc->m_guideLines.Filled()));
    EXPECT_EQ("Guideline delete", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
}

TEST_F(SignViewSelectTest, TheTransformationToolsMenuLevelsTheLineUnderThePointer) {
    // A line rising at 50 degrees, an arch (one cubic) beside it, nothing else about.
    const double rise = 50 * M_PI / 180;
    const floatPoint a(600, 30),
        b(float(600 + 100 * std::cos(rise)), float(30 + 100 * std::sin(rise)));
    CPathObj* line = AddSegment(doc, a, b);
    auto* arch = new CPathObj;
    arch->m_path.MoveTo({670, 20});
    arch->m_path.CurveTo({670, 40}, {710, 40}, {710, 20});
    arch->m_path.Prepare();
    Add(doc, arch);
    const CPoint onLine = At(a.x + 0.3f * (b.x - a.x), a.y + 0.3f * (b.y - a.y));
    const CPoint onArch = At(690, 35); // the cubic's middle
    Command(SelectToolIds::Select);
    ClickAt(onLine);
    ASSERT_TRUE(line->m_bSelected);
    Command(SelectToolIds::Transform);
    auto* tool = dynamic_cast<TransformMode*>(view->mode);
    ASSERT_NE(nullptr, tool);

    // Over the arch or empty ground the line item is grayed; the view's own items and the
    // deskew tool are there.
    for (CPoint at : {onArch, At(690, 5)}) {
        SdAdvanceFakeClock(1000);
        sdtest::Click(view->m_hWnd, at.x, at.y, true);
        const SdPopupMenuRecord popup = sdtest::LastPopupMenu();
        EXPECT_EQ(view->m_hWnd, popup.owner);
        EXPECT_NE(0, ItemState(popup, ID_DESKEW_LINE)) << at.x << "," << at.y;
        EXPECT_EQ(0, ItemState(popup, ID_DESKEW_TOOL));
        EXPECT_EQ(0, ItemState(popup, ID_ZOOM_TOOL));
    }
    // Hovering, the cross shows where a line can be levelled.
    sdtest::MouseMove(view->m_hWnd, onArch.x, onArch.y);
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_ARROW), view->cursor);
    floatPoint probe;
    view->ClientToWorld(onLine.x, onLine.y, probe);
    ASSERT_EQ(-1, tool->HitHandle(probe));
    sdtest::MouseMove(view->m_hWnd, onLine.x, onLine.y);
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_CROSS), view->cursor);

    // Over the line: nearer upright than level, it turns +40 degrees and stands upright.
    sdtest::ChooseFromPopupMenus({ID_DESKEW_LINE});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, onLine.x, onLine.y, true);
    EXPECT_EQ(0, ItemState(sdtest::LastPopupMenu(), ID_DESKEW_LINE));
    EXPECT_EQ("Deskew", LastStep());
    const floatBBox& box = *line->GetBBox();
    EXPECT_NEAR(0, box.right - box.left, 1e-3);
    EXPECT_NEAR(100, box.top - box.bottom, 1e-3);
    EXPECT_EQ(0, tool->rotation);
}

TEST_F(SignViewSelectTest, LevellingASelectionThatRefusesToTurnBeepsAndChangesNothing) {
    CPathObj* line = AddSegment(doc, {600, 40}, {640, 50});
    auto* clipped = new CClippedObj;
    clipped->m_bbClip = floatBBox(660, 40, 690, 60);
    clipped->ResetContour();
    Add(doc, clipped);
    Command(SelectToolIds::Select);
    line->Select();
    clipped->Select();
    doc->m_sheet.UpdateSelection();
    Command(SelectToolIds::Transform);
    ASSERT_NE(nullptr, dynamic_cast<TransformMode*>(view->mode));
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();
    SdResetBeeps();
    sdtest::ChooseFromPopupMenus({ID_DESKEW_LINE});
    const CPoint on = At(620, 45);
    sdtest::Click(view->m_hWnd, on.x, on.y, true);
    EXPECT_EQ(0, ItemState(sdtest::LastPopupMenu(), ID_DESKEW_LINE));
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(before, StoredBytes());
}

TEST_F(SignViewSelectTest, AMarkerDragShowsTheOutlinesAlignedToTheMovedEdge) {
    // Solid XOR outlines in the selection colour, the one the document's command sets.
    Settings().Doc.Detail = 0;
    Settings().Doc.SelectionColor = RGB(0, 160, 0);
    CPathObj* a = AddBox(doc, 600, 40, 610, 50);
    CPathObj* b = AddBox(doc, 620, 60, 640, 70);
    Command(SelectToolIds::Align);
    auto* tool = dynamic_cast<AlignMode*>(view->mode);
    ASSERT_NE(nullptr, tool);
    a->Select();
    b->Select();
    doc->m_sheet.UpdateSelection();
    Command(AlignIds::Kinds[0]); // left edges on 600
    ASSERT_FLOAT_EQ(600, b->GetBBox()->left);

    const CPoint marker = At(600, 55), to(marker.x - 40, marker.y);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, marker.x, marker.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    const SdGdiImage moving = SdGdiReadWindow(view->m_hWnd);
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    const SdGdiImage rested = SdGdiReadWindow(view->m_hWnd);
    floatBBox edge = doc->m_sheet.m_bbSelection;
    TransformBBox(tool->shownMatrix, edge);
    const float target = edge.left;
    ASSERT_LT(target, 590);
    // The top edge of a's outline: drawn at the moved edge, taken away from its place.
    const COLORREF pen = RGB(0, 160, 0);
    auto toggled = [&](floatPoint p) {
        const CPoint c = At(p.x, p.y);
        for (int y = c.y - 1; y <= c.y + 1; ++y)
            for (int x = c.x - 1; x <= c.x + 1; ++x)
                if (rested.at(x, y) == (moving.at(x, y) ^ pen)) return true;
        return false;
    };
    // Moved whole, not stretched with the box: a's right edge 10 mm from the moved edge.
    EXPECT_TRUE(toggled({target + 5, 50})) << "the outline at the moved edge";
    EXPECT_TRUE(toggled({target + 10, 45})) << "its right side";
    EXPECT_TRUE(toggled({target + 20, 65})) << "b's right side";
    EXPECT_TRUE(toggled({605, 50})) << "the outline at the objects";
    EXPECT_FALSE(toggled({target + 5, 45})) << "inside the outline";

    // Released: both left edges on the moved edge, one "Align", nothing left on the window.
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    EXPECT_EQ("Align", LastStep());
    EXPECT_NEAR(target, a->GetBBox()->left, 1e-3);
    EXPECT_NEAR(target, b->GetBBox()->left, 1e-3);
    view->UpdateWindow();
    const SdGdiImage painted = SdGdiReadWindow(view->m_hWnd);
    EXPECT_EQ(Picture().pixels, painted.pixels);

    // Space drops a rested marker drag: the window as before the press, nothing recorded.
    view->UpdateWindow();
    const SdGdiImage again = SdGdiReadWindow(view->m_hWnd);
    const CPoint moved = At(target, 55);
    const int steps = doc->GetStepCount();
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, moved.x, moved.y);
    ASSERT_EQ(SelectMode::DragResize, tool->dragState);
    sdtest::MouseMove(view->m_hWnd, moved.x + 30, moved.y);
    SdAdvanceFakeClock(600);
    sdtest::PumpInput();
    view->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    sdtest::PumpInput();
    EXPECT_EQ(again.pixels, SdGdiReadWindow(view->m_hWnd).pixels);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, moved.x + 30, moved.y);
    EXPECT_NEAR(target, a->GetBBox()->left, 1e-3);
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(SignViewSelectTest, TheStatusBarShowsTheKeysEachGestureHonours) {
    // Panes 3-6: Shift, Ctrl, Alt, Shift+Ctrl.
    auto hints = [&] {
        std::string s;
        for (int pane = 3; pane <= 6; ++pane)
            s += std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(pane))) + "|";
        return s;
    };
    auto move = [&](CPoint p, UINT flags = 0) {
        view->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
        sdtest::PumpInput();
    };
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const CPoint ground = At(690, 5);
    // Hovering: Shift toggles an object under the pointer; nothing applies on empty ground.
    move(Middle(1));
    EXPECT_EQ("Sh||||", hints());
    move(ground);
    EXPECT_EQ("||||", hints());
    // Moving the star: Ctrl keeps the move on the axes, held or not.
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, Middle(6).x, Middle(6).y);
    move(CPoint(Middle(6).x - 30, Middle(6).y - 5), MK_LBUTTON);
    EXPECT_EQ("|Ct|||", hints());
    SdSetKeyDown(VK_CONTROL, true);
    move(CPoint(Middle(6).x - 40, Middle(6).y - 5), MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ("|Ct|||", hints());
    SdSetKeyDown(VK_CONTROL, false);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, Middle(6).x - 40, Middle(6).y - 5);
    // A band from empty ground: Shift adds to the selection.
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, ground.x, ground.y);
    move(CPoint(ground.x - 20, ground.y - 20), MK_LBUTTON);
    EXPECT_EQ("Sh||||", hints());
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, ground.x - 20, ground.y - 20);

    // The transformation tool: nothing while hovering, Ctrl while turning, whole degrees
    // when it is held.
    ClickAt(Middle(6));
    Command(SelectToolIds::Transform);
    auto* tool = dynamic_cast<TransformMode*>(view->mode);
    ASSERT_NE(nullptr, tool);
    const floatBBox star = doc->m_sheet.m_bbSelection;
    const CPoint corner(At(star.right, star.top).x + 7, At(star.right, star.top).y - 7);
    move(Middle(1));
    EXPECT_EQ("||||", hints());
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, corner.x, corner.y);
    ASSERT_EQ(TransformMode::Rotating, tool->dragState);
    SdSetKeyDown(VK_CONTROL, true);
    move(CPoint(corner.x - 23, corner.y - 31), MK_LBUTTON | MK_CONTROL);
    SdSetKeyDown(VK_CONTROL, false);
    EXPECT_EQ("|Ct|||", hints());
    float shown = 0;
    ASSERT_TRUE(
        GetWindowFloat(view->GetModeToolBar()->GetDlgItem(TransformIds::FieldRotation), shown));
    EXPECT_NE(0, shown);
    EXPECT_EQ(std::round(shown), shown);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, corner.x - 23, corner.y - 31);
    EXPECT_EQ("Rotate", LastStep());

    // The alignment tool: as the selection tool over an object.
    Command(SelectToolIds::Align);
    move(Middle(1));
    EXPECT_EQ("Sh||||", hints());
}

TEST_F(SignViewSelectTest, TheDetailCommandsChangeWhatIsShownAndPicked) {
    Command(SelectToolIds::Select);
    const CPoint inside = Middle(6); // inside the star, off its outline
    const SdGdiImage filled = Picture();
    // The outline view: the star is no longer filled, and a click inside it picks nothing.
    Command(SignDocIds::DetailOutline);
    EXPECT_EQ(0, Settings().Doc.Detail);
    const SdGdiImage outlines = Picture();
    EXPECT_NE(filled.at(inside.x, inside.y), outlines.at(inside.x, inside.y));
    ClickAt(inside);
    EXPECT_EQ("0000000", Selected());
    // Back to the normal view: filled and picked again.
    Command(SignDocIds::DetailNormal);
    EXPECT_EQ(filled.pixels, Picture().pixels);
    ClickAt(inside);
    EXPECT_EQ("0000001", Selected());
}

TEST_F(SignViewSelectTest, ThePalettesPicksRecolourAndWidenTheSelectionOneStepEach) {
    Command(SelectToolIds::Select);
    CPaletteBar& bar = frame->paletteBar;
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    bar.SetColors({red, blue});
    sdtest::PumpInput();
    auto pick = [&](int index, bool right) {
        const int cell = bar.cellSize;
        sdtest::Click(bar.grid.m_hWnd, index * cell + cell / 2, cell / 2, right);
        sdtest::PumpInput();
    };
    CSignObj* letter = doc->m_sheet.GetObj(2);
    CSignObj* star = doc->m_sheet.GetObj(6);
    CSignObj* other = doc->m_sheet.GetObj(3);
    const COLORREF otherFill = other->GetColor(), otherOutline = other->m_clrOutline;
    const float otherWidth = other->m_fOutlineWidth;
    const COLORREF starOutline = star->m_clrOutline;

    // Nothing selected: the pick sets the default only, records nothing.
    const std::vector<BYTE> plain = StoredBytes();
    int steps = doc->GetStepCount();
    pick(1, false);
    EXPECT_EQ(blue, Settings().DefaultFillColor);
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(plain, StoredBytes());

    ClickAt(Middle(2));
    ClickAt(Middle(6), true);
    ASSERT_EQ("0010001", Selected());
    const std::vector<BYTE> before = StoredBytes();
    steps = doc->GetStepCount();

    // Pixels of the letter's box in a colour.
    auto count = [&](COLORREF colour) {
        const SdGdiImage picture = Picture();
        const floatBBox& b = *letter->GetBBox();
        const CPoint a = At(b.left, b.top), z = At(b.right, b.bottom);
        int n = 0;
        for (int y = std::max(0, a.y); y < std::min(picture.height, z.y); ++y)
            for (int x = std::max(0, a.x); x < std::min(picture.width, z.x); ++x)
                n += picture.at(x, y) == colour;
        return n;
    };
    EXPECT_EQ(0, count(red));

    // Left: the fill of every selected object, seen on the view; the outline stays.
    pick(0, false);
    EXPECT_GT(count(red), 20);
    EXPECT_EQ("Color change", LastStep());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ(red, letter->GetColor());
    EXPECT_EQ(red, star->GetColor());
    EXPECT_EQ(starOutline, star->m_clrOutline);
    // Right: the outline; the fill stays.
    pick(1, true);
    EXPECT_EQ("Color change", LastStep());
    EXPECT_EQ(steps + 2, doc->GetStepCount());
    EXPECT_EQ(blue, letter->m_clrOutline);
    EXPECT_EQ(blue, star->m_clrOutline);
    EXPECT_EQ(red, star->GetColor());
    // The width typed into the bar's field.
    bar.widthField.SetFocus();
    bar.widthField.SetWindowText("0.5");
    sdtest::PressKey(VK_RETURN);
    sdtest::PumpInput();
    EXPECT_EQ("Width change", LastStep());
    EXPECT_EQ(steps + 3, doc->GetStepCount());
    EXPECT_FLOAT_EQ(0.5f, letter->m_fOutlineWidth);
    EXPECT_FLOAT_EQ(0.5f, star->m_fOutlineWidth);
    // The unselected letter kept all.
    EXPECT_EQ(otherFill, other->GetColor());
    EXPECT_EQ(otherOutline, other->m_clrOutline);
    EXPECT_EQ(otherWidth, other->m_fOutlineWidth);
    // The new colour is stored and drawn; three undos give the stored bytes back.
    EXPECT_NE(before, StoredBytes());
    for (int i = 0; i < 3; ++i)
        Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
}

TEST_F(SignViewSelectTest, DeleteIsEnabledOnlyWithASelection) {
    class Probe : public CCmdUI {
    public:
        explicit Probe(UINT id) { m_nID = id; }
        void Enable(BOOL on = TRUE) override { enabled = on; }
        BOOL enabled = TRUE;
    };
    Command(SelectToolIds::Select);
    auto enabled = [&] {
        Probe probe(SelectIds::Delete);
        EXPECT_TRUE(frame->OnCmdMsg(SelectIds::Delete, CN_UPDATE_COMMAND_UI, &probe, nullptr));
        return probe.enabled;
    };
    // Nothing selected: disabled, and the Delete key records nothing.
    EXPECT_FALSE(enabled());
    const int steps = doc->GetStepCount();
    view->SetFocus();
    sdtest::PressKey(VK_DELETE);
    sdtest::PumpInput();
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(7, doc->m_sheet.GetSize());
    ClickAt(Middle(6));
    EXPECT_TRUE(enabled());
    view->SetFocus();
    sdtest::PressKey(VK_DELETE);
    sdtest::PumpInput();
    EXPECT_EQ("Delete", LastStep());
    EXPECT_EQ(6, doc->m_sheet.GetSize());
    EXPECT_FALSE(enabled());
}

TEST_F(SignViewSelectTest, TheFieldsShowLengthsToThousandthsOfAMillimetre) {
    Command(SelectToolIds::Select);
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    ClickAt(Middle(6));
    struct Case {
        UINT id;
        const char* typed;
        const char* shown;
    } cases[] = {{1500, "153.2494", "153.249"}, {1501, "80.0006", "80.001"},
                 {1502, "71.04523", "71.045"},  {1503, "40.12345", "40.123"},
                 {1554, "1.23456", "1.235"},    {1555, "12", "12"}};
    for (const Case& c : cases) {
        CWnd* field = bar->GetDlgItem(int(c.id));
        ASSERT_NE(nullptr, field) << c.id;
        field->SetFocus();
        field->SetWindowText(c.typed);
        sdtest::PressKey(VK_RETURN);
        CString text;
        field->GetWindowText(text);
        EXPECT_STREQ(c.shown, LPCSTR(text)) << c.id;
    }
}

// A double click selects the object under the pointer alone and starts its own editing: a
// path object's is node editing, here a stand-in tool registered for its command.
TEST_F(SignViewSelectTest, ADoubleClickSelectsTheObjectAloneAndStartsItsEditing) {
    Command(SelectToolIds::Select);
    ProgramServices().tools.Register(32802, RUNTIME_CLASS(AlignMode),
                                     [](const ToolContext&) { return new AlignMode; });
    const floatBBox panel = *doc->m_sheet.GetObj(0)->GetBBox();
    ClickAt(At(panel.left + 5, (panel.bottom + panel.top) / 2));
    ASSERT_EQ("1000000", Selected());
    SdAdvanceFakeClock(1000);
    const CPoint star = Middle(6);
    sdtest::DoubleClick(view->m_hWnd, star.x, star.y);
    sdtest::PumpInput();
    EXPECT_EQ("0000001", Selected());
    EXPECT_EQ(RUNTIME_CLASS(AlignMode), view->mode->GetRuntimeClass());

    // On empty ground: nothing selected, the tool stays.
    Command(SelectToolIds::Select);
    SdAdvanceFakeClock(1000);
    const CPoint ground = At(690, 5);
    sdtest::DoubleClick(view->m_hWnd, ground.x, ground.y);
    sdtest::PumpInput();
    EXPECT_EQ("0000000", Selected());
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
}

// A guide line dragged with the selection tool moves in one step; with Shift a copy moves and
// the line stays where it was.
TEST_F(SignViewSelectTest, AGuideLineDragsWithTheToolAndShiftDragsACopy) {
    Command(SelectToolIds::Select);
    *doc->m_guideLines.Append() = GuideLine{600, 20, 0};
    view->Invalidate();
    sdtest::PumpInput();
    const float mmPerPixel = 1 / std::fabs(view->worldToDevice.m11);
    sdtest::MouseMove(view->m_hWnd, At(690, 20).x, At(690, 20).y);
    Drag(At(690, 20), At(690, 40));
    ASSERT_EQ(1, int(doc->m_guideLines.Filled()));
    EXPECT_NEAR(40, doc->m_guideLines[0].y, mmPerPixel);
    EXPECT_EQ(0, doc->m_guideLines[0].angle);
    EXPECT_EQ("Guide move", LastStep());
    EXPECT_EQ(-1, view->editedGuideLine);

    const float y = doc->m_guideLines[0].y;
    sdtest::MouseMove(view->m_hWnd, At(690, y).x, At(690, y).y);
    sdtest::KeyDown(VK_SHIFT);
    Drag(At(690, y), At(690, 60));
    sdtest::KeyUp(VK_SHIFT);
    ASSERT_EQ(2, int(doc->m_guideLines.Filled()));
    EXPECT_FLOAT_EQ(y, doc->m_guideLines[0].y);
    EXPECT_NEAR(60, doc->m_guideLines[1].y, mmPerPixel);
    EXPECT_EQ("Guide move", LastStep());
}

TEST_F(SignViewSelectTest, DuplicateOffsetsTheCopiesByTheDuplicateDistance) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const struct { float dx, dy; } cases[] = {{10, 10}, {0, 0}, {-5, 20}};
    for (const auto& c : cases) {
        Settings().DupDx = c.dx;
        Settings().DupDy = c.dy;
        const int count = doc->m_sheet.GetSize();
        const floatBBox original = *doc->m_sheet.GetObj(count - 1)->GetBBox();
        Command(SelectIds::Duplicate);
        ASSERT_EQ(count + 1, doc->m_sheet.GetSize());
        CSignObj* copy = doc->m_sheet.GetObj(count);
        EXPECT_TRUE(copy->m_bSelected);
        EXPECT_FALSE(doc->m_sheet.GetObj(count - 1)->m_bSelected);
        EXPECT_NEAR(original.left + c.dx, copy->GetBBox()->left, 1e-3) << c.dx;
        EXPECT_NEAR(original.top + c.dy, copy->GetBBox()->top, 1e-3) << c.dy;
        EXPECT_EQ("Duplicate", LastStep());
    }
}

// One selected object is named by its kind, the first kind that fits; a group counts its
// members.
TEST_F(SignViewSelectTest, TheStatusNamesOneObjectByItsKind) {
    auto* group = new CGroupObj;
    group->m_children.Add(new CPathObj);
    group->m_children.Add(new CPathObj);
    const struct {
        CSignObj* obj;
        UINT string;
        int number;
    } cases[] = {
        {new CPathObj, 215, 1},
        {group, 211, 2},
        {static_cast<CSignObj*>(RUNTIME_CLASS(CTextObj)->CreateObject()), 224, 1},
        {static_cast<CSignObj*>(RUNTIME_CLASS(CRegShapeObj)->CreateObject()), 212, 1},
        {static_cast<CSignObj*>(RUNTIME_CLASS(CBitmapObj)->CreateObject()), 214, 1},
        {static_cast<CSignObj*>(RUNTIME_CLASS(CClippedObj)->CreateObject()), 337, 1},
        {static_cast<CSignObj*>(RUNTIME_CLASS(CTextFrame)->CreateObject()), 346, 1},
    };
    for (const auto& c : cases) {
        int number = 0;
        EXPECT_EQ(c.string, SelectMode::StatusStringOf(c.obj, number))
            << c.obj->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(c.number, number) << c.obj->GetRuntimeClass()->m_lpszClassName;
        CString text;
        EXPECT_TRUE(text.LoadString(c.string)) << c.string;
        delete c.obj;
    }
}

// Another unit: the size fields and the status give the selection's size in it at once.
TEST_F(SignViewSelectTest, TheSizeFieldsAndTheStatusFollowTheUnit) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    const floatBBox& box = doc->m_sheet.m_bbSelection;
    const double width = box.right - box.left;
    frame->SendMessage(WM_COMMAND, ID_UNIT_INCH);
    sdtest::PumpInput();
    HWND field = ::GetDlgItem(frame->toolOptionsBar.m_hWnd, SelectIds::FieldWidth);
    ASSERT_NE(field, nullptr);
    char text[64] = {};
    ::GetWindowTextA(field, text, sizeof text);
    EXPECT_NEAR(width / 25.4, std::atof(text), 0.001) << text;
    ClickAt(Middle(6));
    const std::string status = Status();
    const size_t at = status.find("dX=");
    ASSERT_NE(at, std::string::npos) << status;
    EXPECT_NEAR(width / 25.4, std::atof(status.c_str() + at + 3), 0.001) << status;
    frame->SendMessage(WM_COMMAND, ID_UNIT_MM);
    sdtest::PumpInput();
    ::GetWindowTextA(field, text, sizeof text);
    EXPECT_NEAR(width, std::atof(text), 0.001) << text;
}

// Object properties: several objects make a sheet under the title of their own.
TEST_F(SignViewSelectTest, ThePropertiesSheetOfSeveralObjectsHasItsTitle) {
    Command(SelectToolIds::Select);
    std::vector<std::string> titles;
    SetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        char text[128] = {};
        ::GetWindowTextA(sheet, text, sizeof text);
        titles.emplace_back(text);
        sdtest::Click(sheet, IDCANCEL);
    });
    ClickAt(Middle(6));
    ClickAt(Middle(1), true);
    Command(SelectIds::Properties);
    CString several;
    several.LoadString(SelectIds::PropertiesTitle);
    ASSERT_EQ(1u, titles.size());
    EXPECT_NE(std::string::npos, titles[0].find(LPCSTR(several))) << titles[0];
}

// A group as the user meets it: its properties sheet under the group's own title, its menu
// with Ungroup, which parts it again. A picture's sheet (a clipped object) has a title too.
TEST_F(SignViewSelectTest, AGroupsSheetAndMenuAndAPicturesSheetAsTheUserReachesThem) {
    Command(SelectToolIds::Select);
    ClickAt(Middle(6));
    ClickAt(Middle(5), true);
    Command(SelectIds::Group);
    ASSERT_EQ(6, doc->m_sheet.GetSize());
    int at = -1;
    for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
        if (dynamic_cast<CGroupObj*>(doc->m_sheet.GetObj(i)) != nullptr) at = i;
    ASSERT_GE(at, 0);
    ASSERT_TRUE(doc->m_sheet.GetObj(at)->m_bSelected);

    std::vector<std::string> titles;
    SetDialogScriptForClass("CPropertySheet", [&](HWND sheet) {
        char text[128] = {};
        ::GetWindowTextA(sheet, text, sizeof text);
        titles.emplace_back(text);
        sdtest::Click(sheet, IDCANCEL);
    });
    Command(SelectIds::Properties);
    CString groupTitle;
    ASSERT_TRUE(groupTitle.LoadString(IDS_GROUP_SHEET_TITLE));
    ASSERT_EQ(1u, titles.size());
    EXPECT_NE(std::string::npos, titles[0].find(LPCSTR(groupTitle))) << titles[0];

    // The right button on the group: Ungroup, with its text from the main menu, parts it.
    const CPoint on = Middle(at);
    sdtest::ChooseFromPopupMenus({ID_GROUP_UNGROUP});
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, on.x, on.y, true);
    sdtest::PumpInput();
    const SdPopupMenuRecord popup = sdtest::LastPopupMenu();
    bool offered = false;
    for (const SdPopupMenuItem& item : popup.items)
        offered = offered ||
                  (item.id == ID_GROUP_UNGROUP && item.text.find("Ungroup") != std::string::npos);
    EXPECT_TRUE(offered);
    EXPECT_EQ(7, doc->m_sheet.GetSize());
    for (int i = 0; i < doc->m_sheet.GetSize(); ++i)
        EXPECT_EQ(nullptr, dynamic_cast<CGroupObj*>(doc->m_sheet.GetObj(i))) << i;

    // A picture's sheet.
    auto* picture = static_cast<CSignObj*>(RUNTIME_CLASS(CClippedObj)->CreateObject());
    auto* clipped = static_cast<CClippedObj*>(picture);
    clipped->m_bbClip = floatBBox(500, 20, 560, 60);
    clipped->ResetContour();
    clipped->RefreshBBox();
    doc->AddObject(picture, FALSE, -1);
    view->Invalidate();
    sdtest::PumpInput();
    ClickAt(Middle(doc->m_sheet.GetSize() - 1));
    ASSERT_TRUE(picture->m_bSelected);
    titles.clear();
    Command(SelectIds::Properties);
    CString pictureTitle;
    ASSERT_TRUE(pictureTitle.LoadString(IDS_CLIPPED_SHEET_TITLE));
    ASSERT_EQ(1u, titles.size());
    EXPECT_NE(std::string::npos, titles[0].find(LPCSTR(pictureTitle))) << titles[0];
}

// Copy and Cut belong to the selection tools: under another tool the selection stays but the
// commands are off.
TEST_F(SignViewSelectTest, CopyAndCutAreOnUnderTheSelectionToolsOnly) {
    auto enabled = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return bool(ui.m_bEnabled);
    };
    Command(SelectToolIds::Select);
    EXPECT_FALSE(enabled(SignViewIds::EditCopy)) << "nothing selected";
    ClickAt(Middle(6));
    EXPECT_TRUE(enabled(SignViewIds::EditCopy));
    EXPECT_TRUE(enabled(SignViewIds::EditCut));
    Command(SelectToolIds::Transform);
    EXPECT_TRUE(enabled(SignViewIds::EditCopy)) << "the transformation tool is a selection tool";
    // A tool of another kind (the framework's tool that does nothing stands for one).
    ProgramServices().tools.Register(SignViewIds::MeasureTool, RUNTIME_CLASS(COleNoOperationMode),
                                     [](const ToolContext&) { return new COleNoOperationMode; });
    Command(SignViewIds::MeasureTool);
    ASSERT_NE(nullptr, dynamic_cast<COleNoOperationMode*>(view->mode));
    ASSERT_NE(0u, doc->m_sheet.m_nSelected);
    EXPECT_FALSE(enabled(SignViewIds::EditCopy));
    EXPECT_FALSE(enabled(SignViewIds::EditCut));
}

namespace {

constexpr double Degree = 0.017453292519943295;

} // namespace

class GuideLineEditTest : public SignViewSelectTest {
protected:
    // A horizontal guide through (600, 20), its edit tool started from its menu.
    CGuideLineEditMode* StartEdit(double angle = 0) {
        Command(SelectToolIds::Select);
        *doc->m_guideLines.Append() = GuideLine{600, 20, angle};
        view->Invalidate();
        sdtest::PumpInput();
        // The menu is asked where the line passes.
        const CPoint on = angle == 0 ? At(690, 20) : At(600, 20);
        sdtest::ChooseFromPopupMenus({SelectIds::GuideEdit});
        SdAdvanceFakeClock(1000);
        sdtest::Click(view->m_hWnd, on.x, on.y, true);
        sdtest::PumpInput();
        return dynamic_cast<CGuideLineEditMode*>(view->mode);
    }
    void Key(UINT vk, bool ctrl = false) {
        if (ctrl) SdSetKeyDown(VK_CONTROL, true);
        view->SendMessage(WM_KEYDOWN, vk, 0);
        if (ctrl) SdSetKeyDown(VK_CONTROL, false);
        sdtest::PumpInput();
    }
    double EditedDegrees() const { return view->dragGuideAngle / Degree; }
};

TEST_F(GuideLineEditTest, ADragLeftOfTheAnchorTurnsTheLineToZeroDegrees) {
    CGuideLineEditMode* tool = StartEdit(30 * Degree);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(0, view->editedGuideLine);
    // Undo and redo wait for the edit.
    CTestCmdUI undo;
    undo.m_nID = 57643;
    view->OnCmdMsg(57643, CN_UPDATE_COMMAND_UI, &undo, nullptr);
    EXPECT_FALSE(undo.m_bEnabled);
    const int steps = doc->GetStepCount();
    Drag(At(400, 50), At(380, 50));
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Guideline edit", LastStep());
    ASSERT_EQ(1, int(doc->m_guideLines.Filled()));
    EXPECT_NEAR(0, doc->m_guideLines[0].angle, 1e-9);
    floatPoint end;
    view->ClientToWorld(At(380, 50).x, At(380, 50).y, end);
    EXPECT_FLOAT_EQ(end.x, doc->m_guideLines[0].x);
    EXPECT_FLOAT_EQ(end.y, doc->m_guideLines[0].y);
    // The selection tool is back, the same one, and the line is painted again.
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    EXPECT_EQ(-1, view->editedGuideLine);
    EXPECT_FALSE(view->dragGuideDrawn);
}

TEST_F(GuideLineEditTest, KeysTypeAndStepTheAngle) {
    CGuideLineEditMode* tool = StartEdit();
    ASSERT_NE(tool, nullptr);
    const struct {
        UINT key;
        bool ctrl;
        double degrees;
    } keys[] = {{'9', false, 9},      {'0', false, 90},    {'0', false, 0},
                {VK_LEFT, true, 5},   {VK_UP, false, 6},   {VK_RIGHT, false, 5},
                {VK_BACK, false, 90}, {VK_BACK, false, 9}, {VK_BACK, false, 0}};
    for (const auto& k : keys) {
        Key(k.key, k.ctrl);
        EXPECT_NEAR(k.degrees, EditedDegrees(), 1e-9) << k.key;
    }
    SdResetBeeps();
    Key(VK_BACK); // nothing left to take back
    EXPECT_EQ(1, SdBeepCount());
    // An arrow landing within 0.001 degrees of 0 gives exactly 0.
    view->dragGuideAngle = -0.9991 * Degree;
    Key(VK_LEFT);
    EXPECT_EQ(0.0, view->dragGuideAngle);
    // Enter keeps it; the point, never dragged, stays.
    Key(VK_DOWN, true);
    Key(VK_RETURN);
    ASSERT_EQ(1, int(doc->m_guideLines.Filled()));
    EXPECT_NEAR(-5 * Degree, doc->m_guideLines[0].angle, 1e-9);
    EXPECT_FLOAT_EQ(600, doc->m_guideLines[0].x);
    EXPECT_FLOAT_EQ(20, doc->m_guideLines[0].y);
    EXPECT_EQ("Guideline edit", LastStep());
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
}

TEST_F(GuideLineEditTest, ALineGoneFromTheDesignIsNotWritten) {
    ASSERT_NE(StartEdit(), nullptr);
    Key('4');
    // The guide lines rebuilt under the edit (as an undo would).
    doc->m_guideLines.Reset();
    Key(VK_RETURN);
    EXPECT_EQ(0, int(doc->m_guideLines.Filled()));
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    EXPECT_EQ(-1, view->editedGuideLine);
}

TEST_F(GuideLineEditTest, AnotherToolMidEditKeepsTheLineAndEndsTheSelectionTool) {
    ASSERT_NE(StartEdit(), nullptr);
    const int steps = doc->GetStepCount();
    Key('4');
    Key('5');
    Command(SelectToolIds::Align);
    EXPECT_EQ(RUNTIME_CLASS(AlignMode), view->mode->GetRuntimeClass());
    ASSERT_EQ(1, int(doc->m_guideLines.Filled()));
    EXPECT_EQ(0.0, doc->m_guideLines[0].angle);
    EXPECT_EQ(-1, view->editedGuideLine);
    EXPECT_FALSE(view->dragGuideDrawn);
    EXPECT_EQ(steps, doc->GetStepCount());
}
