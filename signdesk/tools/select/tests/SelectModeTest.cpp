// The selection tool in the headless program, through the view with the platform's mouse and
// keys: picking, Shift toggling, the band, locked objects and hidden layers, the status text,
// moves by drag and by arrow keys with their one undo step, and the hand-over to the weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <app/AppSettings.h>
#include <app/ToolOptions.h>
#include <content/BitmapDialogIds.h>
#include <content/CBitmapObj.h>
#include <dialogs/GeneralPageIds.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <filters/FilterPlugins.h>
#include <foreign/CEMFObj.h>
#include <foreign/ForeignImport.h>
#include <mfc/CArchive.h>
#include <mfc/CCmdUI.h>
#include <mfc/CFile.h>
#include <mfc/CMemFile.h>
#include <model/CClippedObj.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <output/COutlineDlg.h>
#include <rasterkit/CDib.h>
#include <select/AlignMode.h>
#include <select/DeskewMode.h>
#include <select/SelectDialogIds.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <select/TransformMode.h>
#include <select/WeldMode.h>
#include <shared/CSharedBmp.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <win32/KernelTesting.h>
#include <win32/ModuleTesting.h>
#include <win32/UserTesting.h>
#include <win32/clipboard.h>
#include <win32/kernel.h>

#include "SheetTestApp.h"

namespace {

// Records what an update handler says.
class EnableProbe : public CCmdUI {
public:
    explicit EnableProbe(UINT id) { m_nID = id; }
    void Enable(BOOL on = TRUE) override { enabled = on; }
    BOOL enabled = TRUE;
};

CPathObj* Box(float x0, float y0, float x1, float y1) {
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x0, y0});
    obj->m_path.LineTo({x1, y0});
    obj->m_path.LineTo({x1, y1});
    obj->m_path.LineTo({x0, y1});
    obj->m_path.LineTo({x0, y0});
    obj->m_path.ClosePath();
    obj->m_path.Prepare();
    obj->RefreshBBox();
    return obj;
}

class SelectModeTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        StartApp(210, 297, RUNTIME_CLASS(CSignDoc));
        signDoc = dynamic_cast<CSignDoc*>(doc);
        ASSERT_NE(nullptr, signDoc);
        signDoc->UseServices(documentServices);
        SetKeyState(VK_SHIFT, false);
        SetKeyState(VK_CONTROL, false);
        // Each gesture comes a second after the last: no press counts as a double click.
        SdInstallFakeClock(1000, SYSTEMTIME{});
    }
    void TearDown() override {
        SdRemoveFakeClock();
        SheetTest::TearDown();
    }
    void Drag(CPoint from, CPoint to) {
        SdAdvanceFakeClock(1000);
        sdtest::Drag(view->m_hWnd, from, to);
    }
    // a and b side by side, c over a's right half (on top), locked d, e on hidden layer 5.
    void Design() {
        a = Box(20, 20, 60, 60);
        b = Box(100, 20, 140, 60);
        c = Box(40, 30, 80, 50);
        d = Box(20, 100, 60, 140);
        d->m_bLocked = 1;
        e = Box(100, 100, 140, 140);
        e->SetLayer(5, 0);
        for (CPathObj* o : {a, b, c, d, e})
            signDoc->m_sheet.Add(o);
        signDoc->m_sheet.SetLayerVisible(5, FALSE);
        signDoc->RecalcBounds();
        signDoc->RecordStep("Open");
        view->InstallMode(new SelectMode);
        sdtest::PumpInput();
    }
    CPoint At(float x, float y) {
        CPoint p;
        view->WorldToClient(x, y, p);
        return p;
    }
    void ClickAt(float x, float y, bool shift = false) {
        const CPoint p = At(x, y);
        SdAdvanceFakeClock(1000);
        if (shift) sdtest::KeyDown(VK_SHIFT);
        sdtest::Click(view->m_hWnd, p.x, p.y);
        if (shift) sdtest::KeyUp(VK_SHIFT);
    }
    void SetKeyState(int key, bool down) { SdSetKeyDown(key, down); }
    std::string Selected() {
        std::string s;
        for (CPathObj* o : {a, b, c, d, e})
            s += o->m_bSelected ? '1' : '0';
        return s;
    }
    std::vector<BYTE> Archive() {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            signDoc->m_sheet.Serialize(ar);
            ar.Close();
        }
        std::vector<BYTE> out(std::size_t(file.GetLength()));
        file.SeekToBegin();
        if (!out.empty()) file.Read(out.data(), UINT(out.size()));
        return out;
    }
    std::string LastStep() {
        const int n = signDoc->GetStepCount();
        return n ? std::string(LPCSTR(signDoc->GetStep(n - 1)->m_strName)) : "";
    }
    std::string Status() { return std::string(LPCSTR(frame->GetStatusBar()->GetPaneText(0))); }

    CSignDoc* signDoc = nullptr;
    // The readers and writers of foreign files a test binds.
    DocumentServices documentServices;
    ToolOptions options;
    ToolOptions& Options() { return options; }
    CPathObj *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
};

} // namespace

TEST_F(SelectModeTest, ClicksAndBandsSelectNeverLockedOrHidden) {
    Design();
    const int steps = signDoc->GetStepCount();
    ClickAt(40, 50); // on c's left edge over a's inside: c is hit (topmost with an edge there)
    EXPECT_EQ("00100", Selected());
    EXPECT_EQ(steps, signDoc->GetStepCount()); // selecting is no step
    ClickAt(100, 40, true);                    // Shift adds b
    EXPECT_EQ("01100", Selected());
    EXPECT_EQ(0, Status().find("2 objects selected (dX=100 dY=40 D="));
    ClickAt(100, 40, true); // and takes it away again
    EXPECT_EQ("00100", Selected());
    ClickAt(20, 120); // the locked object is never picked
    EXPECT_EQ("00000", Selected());
    ClickAt(100, 120); // nor one on a hidden layer
    EXPECT_EQ("00000", Selected());

    // A band over everything takes what lies wholly inside it, never locked or hidden.
    Drag(At(10, 150), At(150, 10));
    EXPECT_EQ("11100", Selected());
    // A band round b alone; then empty ground clears.
    Drag(At(90, 70), At(150, 10));
    EXPECT_EQ("01000", Selected());
    ClickAt(180, 250);
    EXPECT_EQ("00000", Selected());
    EXPECT_EQ(0, Status().find("No object selected"));
}

TEST_F(SelectModeTest, ADragMovesTheSelectionInOneStepAndUndoesByteForByte) {
    Design();
    ClickAt(20, 40);
    ClickAt(100, 40, true);
    ASSERT_EQ("11000", Selected());
    const std::vector<BYTE> before = Archive();
    const int steps = signDoc->GetStepCount();
    // A drag shorter than the pick distance moves nothing.
    const CPoint from = At(20, 40);
    Drag(from, CPoint(from.x + 1, from.y));
    EXPECT_EQ(before, Archive());
    EXPECT_EQ(steps, signDoc->GetStepCount()); // a step only where something changed
    // 30 mm to the right.
    Drag(from, At(50, 40));
    EXPECT_EQ("Move", LastStep());
    EXPECT_EQ(steps + 1, signDoc->GetStepCount());
    EXPECT_NEAR(50, a->GetBBox()->left, 0.6);
    EXPECT_NEAR(130, b->GetBBox()->left, 0.6);
    EXPECT_FLOAT_EQ(40, c->GetBBox()->left);
    const std::vector<BYTE> after = Archive();
    signDoc->Undo();
    EXPECT_EQ(before, Archive());
    signDoc->Redo();
    EXPECT_EQ(after, Archive());
}

TEST_F(SelectModeTest, ADropOrANewSelectionRepaintsTheBoxesItChangedAndTheViewStaysRight) {
    Design();
    ClickAt(100, 40); // b
    view->UpdateWindow();
    // The client box of world boxes, grown by what handles and pick distance add.
    auto around = [&](float x0, float y0, float x1, float y1) {
        CRect r(At(x0, y1), At(x1, y0));
        r.NormalizeRect();
        r.InflateRect(24, 24);
        return r;
    };
    auto inside = [](const CRect& r, const CRect& box) {
        return r.left >= box.left && r.top >= box.top && r.right <= box.right &&
               r.bottom <= box.bottom;
    };
    auto pending = [&] {
        CRect r;
        ::GetUpdateRect(view->m_hWnd, &r, FALSE);
        return r;
    };
    // The view painted from what was pending equals a whole repaint.
    auto repaintedRight = [&] {
        view->UpdateWindow();
        const SdGdiImage part = SdGdiReadWindow(view->m_hWnd);
        view->Invalidate(TRUE);
        view->UpdateWindow();
        return part.pixels == SdGdiReadWindow(view->m_hWnd).pixels;
    };
    CRect client;
    view->GetClientRect(&client);
    // Press on b's edge, move 30 mm right, and the drop (without a pump, to see what waits).
    const CPoint from = At(100, 40), to = At(130, 40);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, (from.x + to.x) / 2, to.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    view->UpdateWindow();
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ASSERT_NEAR(130, b->GetBBox()->left, 0.6);
    CRect waiting = pending();
    CRect allowed = around(100, 20, 170, 60);
    EXPECT_FALSE(waiting.IsRectEmpty());
    EXPECT_TRUE(inside(waiting, allowed)) << "more than the old and new box";
    EXPECT_LT(waiting.Width() * waiting.Height(), client.Width() * client.Height() / 4);
    EXPECT_TRUE(repaintedRight());

    // A band round a alone: b's handles go, a's come; no object looks different.
    const CPoint bandFrom = At(10, 70), bandTo = At(65, 10);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, bandFrom.x, bandFrom.y);
    sdtest::MouseMove(view->m_hWnd, bandTo.x, bandTo.y);
    view->UpdateWindow();
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(bandTo.x, bandTo.y));
    ASSERT_EQ("10000", Selected());
    waiting = pending();
    allowed = around(20, 20, 170, 60);
    EXPECT_TRUE(inside(waiting, allowed));
    EXPECT_TRUE(repaintedRight());

    // Arrow keys: the nudged object's boxes.
    view->SendMessage(WM_KEYDOWN, VK_UP, 1);
    view->SendMessage(WM_KEYUP, VK_UP, 0);
    ASSERT_FLOAT_EQ(21, a->GetBBox()->bottom);
    waiting = pending();
    allowed = around(20, 20, 60, 61);
    EXPECT_TRUE(inside(waiting, allowed));
    EXPECT_TRUE(repaintedRight());
}

TEST_F(SelectModeTest, ArrowKeysNudgeInOneStepPerKeyUp) {
    Design();
    ClickAt(100, 40);
    const int steps = signDoc->GetStepCount();
    // Twenty repeats of Right, one key-up: 20 mm in one "Move".
    for (int i = 0; i < 20; ++i)
        view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    view->SendMessage(WM_KEYUP, VK_RIGHT, 0);
    sdtest::PumpInput();
    EXPECT_FLOAT_EQ(120, b->GetBBox()->left);
    EXPECT_EQ(steps + 1, signDoc->GetStepCount());
    EXPECT_EQ("Move", LastStep());
    // With Ctrl each press is the large step, 10 mm.
    SetKeyState(VK_CONTROL, true);
    view->SendMessage(WM_KEYDOWN, VK_UP, 1);
    view->SendMessage(WM_KEYUP, VK_UP, 0);
    SetKeyState(VK_CONTROL, false);
    sdtest::PumpInput();
    EXPECT_FLOAT_EQ(30, b->GetBBox()->bottom);
}

TEST_F(SelectModeTest, SpaceDuringAMoveLeavesEverythingAsItWas) {
    Design();
    ClickAt(100, 40);
    const std::vector<BYTE> before = Archive();
    const int steps = signDoc->GetStepCount();
    const SdGdiImage picture = ViewPicture();
    const CPoint from = At(100, 40), to = At(130, 60);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
    sdtest::MouseMove(view->m_hWnd, to.x, to.y);
    view->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, to.x, to.y);
    sdtest::PumpInput();
    EXPECT_EQ(before, Archive());
    EXPECT_EQ(steps, signDoc->GetStepCount());
    EXPECT_TRUE(ViewPicture().pixels == picture.pixels);
}

TEST_F(SelectModeTest, CommandsWorkOnTheSelection) {
    Design();
    Command(SelectIds::SelectAll);
    EXPECT_EQ("11100", Selected());
    EXPECT_EQ("Open", LastStep()); // selecting is no step
    Command(SelectIds::Combine);
    ASSERT_EQ(3, signDoc->m_sheet.GetSize()); // the locked and the hidden stay
    EXPECT_EQ("Combine", LastStep());
    Command(SelectIds::Simplify);
    EXPECT_TRUE(signDoc->m_sheet.GetObj(0)->IsGroup());
    signDoc->m_sheet.UnselectAll();
    // Without a selection, and without a bitmap, these commands are disabled.
    for (UINT id : {SelectIds::Trace, SelectIds::Outline, SelectIds::FilterFirst}) {
        EnableProbe ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        EXPECT_FALSE(ui.enabled) << id;
    }
    // The weld commands hand over to the weld tool with their kind.
    signDoc->m_sheet.GetObj(0)->Select();
    Command(SelectIds::WeldFirst + 2);
    auto* weld = dynamic_cast<WeldMode*>(view->mode);
    ASSERT_NE(nullptr, weld);
    EXPECT_EQ(3u, weld->kind);
}

namespace {

class ResizeTest : public SelectModeTest {
protected:
    // One selected rectangle 40 x 20 at (100, 20), or a vertical line at x = 120.
    SelectMode* Start(bool line) {
        CPathObj* o = line ? nullptr : Box(100, 20, 140, 40);
        if (line) {
            o = new CPathObj;
            o->m_path.MoveTo({120, 20});
            o->m_path.LineTo({120, 60});
            o->m_path.ClosePath();
            o->RefreshBBox();
        }
        o->Select();
        signDoc->m_sheet.Add(o);
        signDoc->RecalcBounds();
        signDoc->RecordStep("Open");
        auto* mode = new SelectMode;
        mode->UseOptions(options);
        view->InstallMode(mode);
        sdtest::PumpInput();
        shape = o;
        return mode;
    }
    // A handle's point on the box grown by the pick distance and the handle size.
    floatPoint HandlePoint(SelectMode* mode, int handle) {
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        const float grow = float(Sheet().UsableMouseSens() + mode->handleSize) / m.m11;
        const floatBBox b = signDoc->m_sheet.m_bbSelection;
        const floatBBox g(b.left - grow, b.bottom - grow, b.right + grow, b.top + grow);
        const float mx = (g.left + g.right) / 2, my = (g.bottom + g.top) / 2;
        const floatPoint points[8] = {{g.left, g.top},    {g.right, g.top}, {g.right, g.bottom},
                                      {g.left, g.bottom}, {mx, g.top},      {g.right, my},
                                      {mx, g.bottom},     {g.left, my}};
        return points[handle];
    }
    CPathObj* shape = nullptr;
};

} // namespace

TEST_F(ResizeTest, HandlesAsATable) {
    struct Case {
        const char* name;
        bool line, keepProportions;
        int handle;
        floatPoint to;
        floatBBox expected;
    } cases[] = {
        {"corner keeps the ratio about the opposite corner",
         false,
         false,
         1,
         {160, 0},
         floatBBox(100, 20, 160, 50)},
        {"bottom left corner", false, false, 3, {80, 0}, floatBBox(80, 10, 140, 40)},
        {"right side", false, false, 5, {170, 30}, floatBBox(100, 20, 170, 40)},
        {"top side", false, false, 4, {120, 60}, floatBBox(100, 20, 140, 60)},
        {"past the opposite corner nothing changes",
         false,
         false,
         1,
         {50, 0},
         floatBBox(100, 20, 140, 40)},
        {"no side handles while keeping proportions",
         false,
         true,
         5,
         {170, 30},
         floatBBox(100, 20, 140, 40)},
        {"a line without width moves with its side, finite",
         true,
         false,
         5,
         {150, 40},
         floatBBox(150, 20, 150, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signDoc->m_sheet.DeleteAll();
        Options().Select.KeepProportions = c.keepProportions ? 1 : 0;
        SelectMode* mode = Start(c.line);
        const floatPoint h = HandlePoint(mode, c.handle);
        floatPoint probe = h;
        EXPECT_EQ(c.keepProportions && c.handle >= 4 ? -1 : c.handle, mode->HitHandle(probe));
        Drag(At(h.x, h.y), At(c.to.x, c.to.y == 0 ? h.y : c.to.y));
        const floatBBox& b = *shape->GetBBox();
        EXPECT_NEAR(c.expected.left, b.left, 0.6);
        EXPECT_NEAR(c.expected.right, b.right, 0.6);
        EXPECT_NEAR(c.expected.bottom, b.bottom, 0.6);
        EXPECT_NEAR(c.expected.top, b.top, 0.6);
        EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top));
    }
}

TEST_F(SelectModeTest, AlignmentCommandsThroughTheView) {
    // A [10, 20], B [25, 45], C [80, 110] across, selected; the selection box is [10, 110].
    CPathObj* boxes[3] = {Box(10, 100, 20, 110), Box(25, 100, 45, 120), Box(80, 100, 110, 105)};
    for (CPathObj* o : boxes) {
        o->Select();
        signDoc->m_sheet.Add(o);
    }
    signDoc->RecalcBounds();
    signDoc->RecordStep("Open");
    auto* mode = new AlignMode;
    view->InstallMode(mode);
    sdtest::PumpInput();

    Command(AlignIds::Kinds[6]); // equal gaps: (100 - 60) / 2 = 20
    EXPECT_FLOAT_EQ(40, boxes[1]->GetBBox()->left);
    EXPECT_FLOAT_EQ(80, boxes[2]->GetBBox()->left);
    EXPECT_EQ("Align", LastStep());
    EXPECT_EQ(6, mode->activeAlignment);
    Command(AlignIds::Kinds[4]); // centres on 60
    for (CPathObj* o : boxes)
        EXPECT_FLOAT_EQ(60, (o->GetBBox()->left + o->GetBBox()->right) / 2);
    // Against the page each alignment is applied once: left edges on 0.
    Command(AlignIds::ToPage);
    EXPECT_EQ(-1, mode->activeAlignment);
    Command(AlignIds::Kinds[0]);
    for (CPathObj* o : boxes)
        EXPECT_FLOAT_EQ(0, o->GetBBox()->left);
    EXPECT_EQ(-1, mode->activeAlignment);
    // Nothing selected: nothing moves and nothing is recorded.
    signDoc->m_sheet.UnselectAll();
    const int steps = signDoc->GetStepCount();
    Command(AlignIds::Kinds[2]);
    EXPECT_FLOAT_EQ(0, boxes[0]->GetBBox()->left);
    EXPECT_EQ(steps, signDoc->GetStepCount());
}

namespace {

// A bar 100 x 1 mm about (100, 150), turned by `degrees`.
CPathObj* Bar(double degrees) {
    const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    auto* obj = new CPathObj;
    const double corners[4][2] = {{-50, -0.5}, {50, -0.5}, {50, 0.5}, {-50, 0.5}};
    for (int i = 0; i <= 4; ++i) {
        const double* k = corners[i % 4];
        const floatPoint p(float(100 + k[0] * c - k[1] * s), float(150 + k[0] * s + k[1] * c));
        if (i == 0) {
            obj->m_path.MoveTo(p);
        } else {
            obj->m_path.LineTo(p);
        }
    }
    obj->m_path.ClosePath();
    obj->m_path.Prepare();
    obj->RefreshBBox();
    return obj;
}

} // namespace

TEST_F(SelectModeTest, DeskewTurnsTheLineDrawnLevelOrUpright) {
    struct Case {
        double bar;  // the bar's angle
        CPoint line; // the line drawn, client pixels from (200, 300)
        bool level;  // the bar ends level (else upright)
    } cases[] = {
        {10, CPoint(400, -71), true},  // a line rising 10°: turned by -10°
        {80, CPoint(50, -284), false}, // a line at 80°: turned by +10°
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        signDoc->m_sheet.DeleteAll();
        CPathObj* bar = Bar(c.bar);
        bar->Select();
        signDoc->m_sheet.Add(bar);
        signDoc->RecalcBounds();
        signDoc->RecordStep("Open");
        auto* select = new SelectMode;
        view->InstallMode(select);
        view->crossHairAngle = 0.3;
        Command(DeskewIds::Start);
        ASSERT_NE(nullptr, dynamic_cast<DeskewMode*>(view->mode));
        Drag(CPoint(200, 300), CPoint(200 + c.line.x, 300 + c.line.y));
        EXPECT_EQ(select, view->mode); // the selection tool is back
        EXPECT_DOUBLE_EQ(0.3, view->crossHairAngle);
        EXPECT_EQ("Deskew", LastStep());
        const floatBBox& b = *bar->GetBBox();
        const float across = c.level ? b.top - b.bottom : b.right - b.left;
        EXPECT_NEAR(1, across, 0.3);
        EXPECT_NEAR(100, (b.left + b.right) / 2, 0.01); // about the selection's centre
    }
    // A click without a drag turns nothing and records nothing.
    const int steps = signDoc->GetStepCount();
    const floatBBox before = *signDoc->m_sheet.GetObj(0)->GetBBox();
    Command(DeskewIds::Start);
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, 300, 300);
    EXPECT_EQ(steps, signDoc->GetStepCount());
    EXPECT_FLOAT_EQ(before.left, signDoc->m_sheet.GetObj(0)->GetBBox()->left);
    EXPECT_NE(nullptr, dynamic_cast<SelectMode*>(view->mode));
    EXPECT_EQ(nullptr, dynamic_cast<DeskewMode*>(view->mode));

    // A selection that refuses to turn (a clipped picture) beeps and records nothing.
    auto* clipped = new CClippedObj;
    clipped->m_bbClip = floatBBox(150, 200, 170, 220);
    clipped->ResetContour();
    clipped->RefreshBBox();
    signDoc->m_sheet.UnselectAll();
    clipped->Select();
    signDoc->m_sheet.Add(clipped);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Picture");
    const int before2 = signDoc->GetStepCount();
    const int beeps = SdBeepCount();
    Command(DeskewIds::Start);
    Drag(CPoint(200, 300), CPoint(600, 229));
    EXPECT_LT(beeps, SdBeepCount());
    EXPECT_EQ(before2, signDoc->GetStepCount());
    EXPECT_FLOAT_EQ(150, clipped->GetBBox()->left);
}

// While the line is drawn: the tool's cursor, the cross-hair turned with the line, its angle
// in the status bar, the dotted outline turned as the release will turn the selection.
TEST_F(SelectModeTest, DeskewShowsTheLinesAngleWhileItIsDrawn) {
    CPathObj* bar = Bar(10);
    bar->Select();
    signDoc->m_sheet.Add(bar);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Open");
    view->InstallMode(new SelectMode);
    view->crossHairOn = FALSE;
    view->crossHairAngle = 0.3;
    Command(DeskewIds::Start);
    auto* deskew = dynamic_cast<DeskewMode*>(view->mode);
    ASSERT_NE(nullptr, deskew);
    EXPECT_EQ(UINT(DeskewIds::Cursor), SdShownCursorId());
    EXPECT_TRUE(view->crossHairOn);
    SdAdvanceFakeClock(1000);
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, 200, 300);
    sdtest::MouseEvent(view->m_hWnd, WM_MOUSEMOVE, 600, 229); // rising 10 degrees
    EXPECT_EQ(0u, Status().find("Cross-hair angle: 10.1")) << Status();
    EXPECT_NEAR(10 * M_PI / 180, view->crossHairAngle, 0.01);
    // The outline turns the other way: the line is made level.
    EXPECT_NEAR(std::cos(-10 * M_PI / 180), deskew->dragMatrix.m11, 0.01);
    EXPECT_NEAR(std::sin(-10 * M_PI / 180), deskew->dragMatrix.m12, 0.01);
    EXPECT_TRUE(deskew->FeedbackShown());
    sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONUP, 600, 229);
    sdtest::PumpInput();
    EXPECT_EQ("Deskew", LastStep());
    // Everything as it was: the cross-hair hidden again at its angle.
    EXPECT_FALSE(view->crossHairOn);
    EXPECT_DOUBLE_EQ(0.3, view->crossHairAngle);
    EXPECT_EQ(nullptr, dynamic_cast<DeskewMode*>(view->mode));
}

namespace {

// The page of a property sheet that holds control `id`.
HWND PageWith(HWND sheet, int id) {
    for (HWND child = ::GetWindow(sheet, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::GetDlgItem(child, id)) return child;
    return nullptr;
}

} // namespace

TEST_F(SelectModeTest, ThePropertiesCommandShowsTheGeneralPage) {
    Design();
    ClickAt(100, 40);
    const std::vector<BYTE> before = Archive();
    // Cancel changes nothing.
    SetDialogScriptForClass("CPropertySheet", [](HWND sheet) {
        HWND page = PageWith(sheet, IDC_GP_OUTLINE_WIDTH);
        ASSERT_NE(nullptr, page);
        ::SetDlgItemTextA(page, IDC_GP_OUTLINE_WIDTH, "0.5");
        sdtest::Click(sheet, IDCANCEL);
    });
    Command(SelectIds::Properties);
    EXPECT_EQ(before, Archive());
    // OK writes the page's values to the object.
    SetDialogScriptForClass("CPropertySheet", [](HWND sheet) {
        HWND page = PageWith(sheet, IDC_GP_OUTLINE_WIDTH);
        ASSERT_NE(nullptr, page);
        ::SetDlgItemTextA(page, IDC_GP_OUTLINE_WIDTH, "0.5");
        ::SetDlgItemTextA(page, IDC_GP_POS_X, "110");
        sdtest::Click(sheet, IDOK);
    });
    Command(SelectIds::Properties);
    EXPECT_FLOAT_EQ(0.5f, b->m_fOutlineWidth);
    EXPECT_NEAR(110, b->GetBBox()->left, 1e-3);
    EXPECT_EQ("Property change", LastStep());
}

namespace {

class TransformTest : public SelectModeTest {
protected:
    // A selected triangle (100, 100) (140, 100) (140, 120) with a 0.5 mm outline.
    TransformMode* Start() {
        shape = new CPathObj;
        shape->m_path.MoveTo({100, 100});
        shape->m_path.LineTo({140, 100});
        shape->m_path.LineTo({140, 120});
        shape->m_path.LineTo({100, 100});
        shape->m_path.ClosePath();
        shape->m_path.Prepare();
        shape->RefreshBBox();
        shape->m_fOutlineWidth = 0.5f;
        shape->Select();
        signDoc->m_sheet.Add(shape);
        signDoc->RecalcBounds();
        signDoc->RecordStep("Open");
        auto* mode = new TransformMode;
        view->InstallMode(mode);
        sdtest::PumpInput();
        return mode;
    }
    std::vector<floatPoint> Nodes() {
        std::vector<floatPoint> out;
        for (const SubPath& sp : shape->m_path.subPaths)
            for (const PathMember& m : sp.members)
                out.push_back(m.start);
        return out;
    }
    CPathObj* shape = nullptr;
};

} // namespace

TEST_F(TransformTest, FourCtrlQuarterTurnsComeBackAndUndoByteForByte) {
    TransformMode* mode = Start();
    const std::vector<floatPoint> start = Nodes();
    const std::vector<BYTE> original = Archive();
    const floatPoint c = mode->centre;
    EXPECT_FLOAT_EQ(120, c.x);
    EXPECT_FLOAT_EQ(110, c.y);
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        const float grow = float(Sheet().UsableMouseSens() + mode->handleSize) / m.m11;
        const floatBBox b = signDoc->m_sheet.m_bbSelection;
        const floatPoint handle(b.right + grow,
                                b.top + grow); // top right: rotate from (right, top)
        // The pointer a quarter turn on from the corner, about the centre, far out so that
        // whole pixels stay within half a degree.
        const floatPoint to(c.x - 4 * (b.top - c.y), c.y + 4 * (b.right - c.x));
        SdAdvanceFakeClock(1000);
        const CPoint from = At(handle.x, handle.y), there = At(to.x, to.y);
        sdtest::MouseEvent(view->m_hWnd, WM_LBUTTONDOWN, from.x, from.y);
        SetKeyState(VK_CONTROL, true);
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(there.x, there.y));
        SetKeyState(VK_CONTROL, false);
        view->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(there.x, there.y));
        sdtest::PumpInput();
        EXPECT_EQ("Rotate", LastStep());
        EXPECT_FLOAT_EQ(120, mode->centre.x); // the centre stays put
    }
    const std::vector<floatPoint> end = Nodes();
    ASSERT_EQ(start.size(), end.size());
    // The nodes come back; Prepare may start the contour elsewhere, so match each node.
    for (const floatPoint& p : start) {
        double best = 1e9;
        for (const floatPoint& q : end)
            best = std::min(best, std::hypot(double(p.x) - q.x, double(p.y) - q.y));
        EXPECT_LT(best, 1e-4);
    }
    EXPECT_NEAR(0.5f, shape->m_fOutlineWidth, 1e-5);
    EXPECT_TRUE(shape->m_path.subPaths[0].IsClosed());
    for (int i = 0; i < 4; ++i)
        signDoc->Undo();
    EXPECT_EQ(original, Archive());
}

TEST_F(TransformTest, ArmsMirrorAndTypedSkewsHaveTheirLimits) {
    TransformMode* mode = Start();
    // The vertical arm, 5 mm above the centre: left and right change places.
    const CPoint arm = At(mode->centre.x, mode->centre.y + 5);
    SdAdvanceFakeClock(1000);
    sdtest::Click(view->m_hWnd, arm.x, arm.y);
    EXPECT_EQ("Mirror vertically", LastStep());
    EXPECT_NEAR(100, shape->GetBBox()->left, 1e-4);
    bool found = false;
    for (const floatPoint& p : Nodes())
        found |= std::fabs(p.x - 100) < 1e-4 && std::fabs(p.y - 120) < 1e-4;
    EXPECT_TRUE(found) << "(140, 120) mirrored to (100, 120)";

    // 80 degrees is taken; 80.5 answers 193 and changes nothing.
    mode->SkewBy(80);
    EXPECT_EQ("Skew", LastStep());
    const std::vector<BYTE> skewed = Archive();
    PushMessageBoxAnswer(IDOK);
    mode->SkewBy(80.5);
    const auto log = MessageBoxLog();
    ASSERT_FALSE(log.empty());
    CString text;
    text.LoadString(TransformIds::BadSkew);
    EXPECT_EQ(std::string(LPCSTR(text)), log.back().text);
    EXPECT_EQ(skewed, Archive());
}

TEST_F(TransformTest, ARefusedRotationBeepsAndRecordsNothing) {
    auto* clipped = new CClippedObj;
    clipped->m_bbClip = floatBBox(100, 100, 140, 120);
    clipped->ResetContour();
    clipped->RefreshBBox();
    clipped->Select();
    signDoc->m_sheet.Add(clipped);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Open");
    auto* mode = new TransformMode;
    view->InstallMode(mode);
    const std::vector<BYTE> before = Archive();
    const int beeps = SdBeepCount();
    mode->RotateBy(30);
    EXPECT_GT(SdBeepCount(), beeps);
    EXPECT_EQ(before, Archive());
}

TEST_F(SelectModeTest, MultiplicateLaysOutCopiesRightAndDown) {
    Design();
    ClickAt(100, 40); // b: 40 x 40 at (100, 20)
    SetDialogScript(IDD_MULTIPLICATE, [](HWND dlg) {
        EXPECT_EQ("1", sdtest::TextOf(dlg, IDC_MUL_COLUMNS));
        EXPECT_EQ("10", sdtest::TextOf(dlg, IDC_MUL_GAP_X));
        ::SetDlgItemTextA(dlg, IDC_MUL_COLUMNS, "3");
        ::SetDlgItemTextA(dlg, IDC_MUL_ROWS, "2");
        ::SetDlgItemTextA(dlg, IDC_MUL_GAP_Y, "5");
        sdtest::Click(dlg, IDOK);
    });
    const int before = signDoc->m_sheet.GetSize();
    Command(SelectIds::Multiplicate);
    ASSERT_EQ(before + 5, signDoc->m_sheet.GetSize());
    EXPECT_EQ("Multiplicate", LastStep());
    // Cells by rows, each step the size plus the gap: x 100, 150, 200; y 20, -25.
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < signDoc->m_sheet.GetSize(); ++i) {
        CSignObj* o = signDoc->m_sheet.GetObj(i);
        if (o->m_bSelected) corners.push_back({o->GetBBox()->left, o->GetBBox()->bottom});
    }
    const std::vector<std::pair<float, float>> expected = {{100, 20},  {150, 20},  {200, 20},
                                                           {100, -25}, {150, -25}, {200, -25}};
    EXPECT_EQ(expected, corners);
    // Cancel: nothing.
    SetDialogScript(IDD_MULTIPLICATE, [](HWND dlg) { sdtest::Click(dlg, IDCANCEL); });
    signDoc->m_sheet.UnselectAll();
    b->Select();
    Command(SelectIds::Multiplicate);
    EXPECT_EQ(before + 5, signDoc->m_sheet.GetSize());
}

TEST_F(SelectModeTest, GuideLinePropertiesAndDelete) {
    Design();
    *signDoc->m_guideLines.Append() = GuideLine{150, 200, 0};
    *signDoc->m_guideLines.Append() = GuideLine{180, 100, M_PI / 2};
    // A right press on the horizontal guide, then its properties: 30 degrees through (160, 210).
    const CPoint on = At(120, 200);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(on.x, on.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(on.x, on.y));
    sdtest::PumpInput();
    SetDialogScript(IDD_GUIDE_LINE, [](HWND dlg) {
        EXPECT_EQ("150", sdtest::TextOf(dlg, IDC_GUIDE_X));
        EXPECT_EQ("0", sdtest::TextOf(dlg, IDC_GUIDE_ANGLE));
        ::SetDlgItemTextA(dlg, IDC_GUIDE_X, "160");
        ::SetDlgItemTextA(dlg, IDC_GUIDE_Y, "210");
        ::SetDlgItemTextA(dlg, IDC_GUIDE_ANGLE, "30");
        sdtest::Click(dlg, IDOK);
    });
    Command(SelectIds::GuideProperties);
    const GuideLine& g = signDoc->m_guideLines[0];
    EXPECT_FLOAT_EQ(160, g.x);
    EXPECT_FLOAT_EQ(210, g.y);
    EXPECT_NEAR(M_PI / 6, g.angle, 1e-6);
    EXPECT_EQ("Guideline properties", LastStep());
    // The other one deleted.
    const CPoint other = At(180, 50);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(other.x, other.y));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(other.x, other.y));
    sdtest::PumpInput();
    Command(SelectIds::GuideDelete);
    ASSERT_EQ(1, int(signDoc->m_guideLines.Filled()));
    EXPECT_FLOAT_EQ(160, signDoc->m_guideLines[0].x);
    EXPECT_EQ("Guideline delete", LastStep());
}

// A grab at the selection's corner moves it so that the corner itself snaps: to the grid here,
// to a guide line next.
TEST_F(SelectModeTest, ACornerGrabSnapsTheCorner) {
    CPathObj* box = Box(21, 21, 41, 41);
    box->Select();
    signDoc->m_sheet.Add(box);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Open");
    view->InstallMode(new SelectMode);
    const BOOL snap = Sheet().SnapToGrid;
    const floatPoint dens = Sheet().GridDens, offs = Sheet().GridOffs;
    Sheet().SnapToGrid = TRUE;
    Sheet().GridDens = floatPoint(10, 10);
    Sheet().GridOffs = floatPoint(0, 0);
    Drag(At(41, 41), At(59.2f, 68.9f)); // the top right corner near (60, 70)
    Sheet().SnapToGrid = snap;
    Sheet().GridDens = dens;
    Sheet().GridOffs = offs;
    EXPECT_EQ("Move", LastStep());
    EXPECT_FLOAT_EQ(60, box->GetBBox()->right);
    EXPECT_FLOAT_EQ(70, box->GetBBox()->top);

    // A vertical guide at x = 100 takes the right edge.
    *signDoc->m_guideLines.Append() = GuideLine{100, 0, M_PI / 2};
    signDoc->DocSettings().SnapToGuideLines = TRUE;
    Drag(At(60, 70), At(98.5f, 80));
    EXPECT_FLOAT_EQ(100, box->GetBBox()->right);
}

TEST_F(TransformTest, SideHandlesSkewWithTheDraggedSideFollowing) {
    struct Case {
        int handle;
        float dx, dy;     // the pointer's move from the handle, mm
        floatPoint node;  // a node of the triangle
        floatPoint moved; // where it goes
    } cases[] = {
        {4, 10, 0, {140, 120}, {150, 120}},  // top right: the top moves right
        {4, 10, 0, {100, 100}, {100, 100}},  // the bottom stays
        {6, -10, 0, {100, 100}, {90, 100}},  // bottom left follows the bottom handle
        {6, -10, 0, {140, 120}, {140, 120}}, // the top stays
        {5, 0, 8, {140, 100}, {140, 108}},   // right side up
        {7, 0, -8, {100, 100}, {100, 92}},   // left side down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        signDoc->m_sheet.DeleteAll();
        TransformMode* mode = Start();
        floatTMatrix m;
        view->GetWorldToClientMatrix(m);
        const float grow = float(Sheet().UsableMouseSens() + mode->handleSize) / m.m11;
        const floatBBox b = signDoc->m_sheet.m_bbSelection;
        const float mx = (b.left + b.right) / 2, my = (b.bottom + b.top) / 2;
        const floatPoint sides[4] = {
            {mx, b.top + grow}, {b.right + grow, my}, {mx, b.bottom - grow}, {b.left - grow, my}};
        const floatPoint h = sides[c.handle - 4];
        // The pointer's move is measured from the side's middle, so start there exactly.
        Drag(At(h.x, h.y), At(mx + c.dx, (c.handle == 5 || c.handle == 7 ? my : h.y) + c.dy));
        EXPECT_EQ("Skew", LastStep());
        double best = 1e9;
        for (const floatPoint& q : Nodes())
            best = std::min(best, std::hypot(double(q.x) - c.moved.x, double(q.y) - c.moved.y));
        EXPECT_LT(best, 0.6) << c.node.x << "," << c.node.y;
    }
}

TEST(SelectTools, TheViewsEntriesMakeTheirTools) {
    std::map<UINT, std::pair<CRuntimeClass*, MakeTool>> entries;
    RegisterSelectTools([&](const ToolEntry& entry) {
        entries[entry.row.command] = {entry.toolClass, entry.make};
    });
    ASSERT_EQ(3u, entries.size());
    for (auto& [command, entry] : entries) {
        SCOPED_TRACE(command);
        std::unique_ptr<COleOperatingMode> tool(entry.second(ToolContext{}));
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(entry.first, tool->GetRuntimeClass());
    }
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), entries[SelectToolIds::Select].first);
    EXPECT_EQ(RUNTIME_CLASS(TransformMode), entries[SelectToolIds::Transform].first);
    EXPECT_EQ(RUNTIME_CLASS(AlignMode), entries[SelectToolIds::Align].first);
}

namespace {
std::vector<std::string> importedPaths, exportedPaths;
} // namespace

// Import asks for a file and hands it to the document, remembering the folder; a refused file
// beeps. Export asks for a name, adds the extension of the chosen filter when none was typed.
TEST_F(SelectModeTest, ImportAndExportGoThroughTheFileDialogsToTheDocument) {
    importedPaths.clear();
    exportedPaths.clear();
    documentServices.importer = [](CSignDoc&, LPCSTR path) {
        importedPaths.emplace_back(path);
        return std::strstr(path, "refused") != nullptr ? 0 : 1;
    };
    documentServices.exporter = [](CSignDoc&, LPCSTR path) {
        exportedPaths.emplace_back(path);
        return 1;
    };
    const std::string folder = (DataFolder() / "in").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/plan.dxf") << "x";
    std::ofstream(folder + "/refused.dxf") << "x";
    view->InstallMode(new SelectMode);
    sdtest::PumpInput();
    for (const char* name : {"plan.dxf", "refused.dxf"}) {
        SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
            // Titled after the command, not as a plain "Open".
            char title[64] = {};
            ::GetWindowTextA(hwnd, title, sizeof title);
            EXPECT_STREQ(title, "Import");
            sdtest::Type(hwnd, edt1, (folder + "/" + name).c_str());
            sdtest::Click(hwnd, IDOK);
        });
        SdResetBeeps();
        Command(SelectIds::Import);
        EXPECT_EQ(SdBeepCount(), std::strstr(name, "refused") ? 1 : 0) << name;
    }
    EXPECT_EQ(importedPaths,
              (std::vector<std::string>{folder + "/plan.dxf", folder + "/refused.dxf"}));

    // Export: disabled on an empty design; the second filter (Bezier records) adds ".bez".
    EnableProbe empty(SelectIds::Export);
    view->OnCmdMsg(SelectIds::Export, CN_UPDATE_COMMAND_UI, &empty, nullptr);
    EXPECT_FALSE(empty.enabled);
    Design();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        char title[64] = {};
        ::GetWindowTextA(hwnd, title, sizeof title);
        EXPECT_STREQ(title, "Export");
        sdtest::Select(hwnd, cmb1, "Bezier records (*.bez)");
        sdtest::Type(hwnd, edt1, (folder + "/out").c_str());
        sdtest::Click(hwnd, IDOK);
    });
    Command(SelectIds::Export);
    EXPECT_EQ(exportedPaths, (std::vector<std::string>{folder + "/out.bez"}));
}

// 32869 on a metafile object: the object's shapes take its place, selected, in one step;
// 32872 on it sets the edited contour back to its box.
TEST_F(SelectModeTest, ConvertAndResetContourOfAMetafileObject) {
    HDC rec = ::CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ::Rectangle(rec, 0, 0, 100, 50);
    auto* emf = new CEMFObj(::CloseEnhMetaFile(rec));
    emf->Select();
    signDoc->m_sheet.Add(emf);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Open");
    view->InstallMode(new SelectMode);
    sdtest::PumpInput();

    floatTMatrix half;
    half.Scale(0.5f, 1);
    emf->TransformContour(half);
    emf->RefreshBBox();
    Command(SelectIds::ResetContour);
    EXPECT_EQ("Reset contour", LastStep());
    EXPECT_FLOAT_EQ(emf->m_path.accBox.right, emf->m_bbClip.right);

    SetDialogScript(IDD_SLIDER_VALUE, [](HWND dlg) { sdtest::Click(dlg, IDOK); });
    Command(SelectIds::ConvertToShape);
    ASSERT_EQ(signDoc->m_sheet.GetSize(), 1);
    CSignObj* made = signDoc->m_sheet.GetObj(0);
    EXPECT_NE(dynamic_cast<CGroupObj*>(made), nullptr);
    EXPECT_TRUE(made->m_bSelected);
    EXPECT_EQ("Convert to editable shape", LastStep());

    // Undone: the metafile object again, with its picture.
    signDoc->Undo();
    ASSERT_EQ(signDoc->m_sheet.GetSize(), 1);
    auto* back = dynamic_cast<CEMFObj*>(signDoc->m_sheet.GetObj(0));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsLoaded());
}

namespace {

// The outline dialog answered: distance, count, inward.
SdDialogScript OutlineScript(const char* distance, const char* count, bool inward,
                             bool escape = false, bool combined = true) {
    return [=](HWND d) {
        sdtest::Type(d, 2600, distance);
        sdtest::Type(d, 2601, count);
        if (inward != (::IsDlgButtonChecked(d, 2663) != 0)) sdtest::Click(d, 2663);
        if (combined != (::IsDlgButtonChecked(d, 2664) != 0)) sdtest::Click(d, 2664);
        sdtest::Click(d, IDOK);
        // Escape pressed while the contours are worked out.
        if (escape) ::PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    };
}

// A 24-bit packed bitmap of w x h pixels, each (x * 40, y * 80, 200).
HGLOBAL PackedPicture(int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * h);
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(block));
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = w;
    header->biHeight = h;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = DWORD(stride * h);
    auto* bits = reinterpret_cast<BYTE*>(header + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = bits + (h - 1 - y) * stride + x * 3;
            p[0] = 200;
            p[1] = BYTE(y * 80);
            p[2] = BYTE(x * 40);
        }
    ::GlobalUnlock(block);
    return block;
}

// The pixel (r, g, b) of a picture as COLORREF.
COLORREF PixelOf(CDib& image, int x, int y) {
    const BYTE* p = image.GetPointer(x, y);
    return p ? RGB(p[2], p[1], p[0]) : COLORREF(-1);
}

} // namespace

// Outline, count 3 at 2 mm inward and combined: one new object with the contours 2, 4 and
// 6 mm inside the square, one step, undone byte for byte.
TEST_F(SelectModeTest, OutlineMakesCombinedContoursInOneStep) {
    Design();
    a->Select();
    signDoc->m_sheet.UpdateSelection();
    const std::vector<BYTE> before = Archive();
    const int count = signDoc->m_sheet.GetSize();
    SetDialogScript(COutlineDlg::IDD, OutlineScript("2", "3", true));
    Command(SelectIds::Outline);
    ASSERT_EQ(signDoc->m_sheet.GetSize(), count + 1);
    EXPECT_EQ(LastStep(), "Outline");
    auto* made = dynamic_cast<CPathObj*>(signDoc->m_sheet.GetObj(count));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->m_bSelected);
    ASSERT_EQ(made->m_path.subPaths.Filled(), 3);
    std::vector<float> insets;
    for (const SubPath& sp : made->m_path.subPaths) {
        EXPECT_NEAR(sp.accBox.right - sp.accBox.left, sp.accBox.top - sp.accBox.bottom, 0.02);
        insets.push_back(sp.accBox.left - 20);
    }
    std::sort(insets.begin(), insets.end());
    EXPECT_NEAR(insets[0], 2, 0.02);
    EXPECT_NEAR(insets[1], 4, 0.02);
    EXPECT_NEAR(insets[2], 6, 0.02);
    signDoc->Undo();
    EXPECT_EQ(before, Archive());
}

// A distance below a hundred times the path's accuracy is worked out at a finer one; each
// contour its own object below the selection.
TEST_F(SelectModeTest, OutlineOfASmallDistanceOutwardsAsSeparateObjects) {
    Design();
    b->Select();
    signDoc->m_sheet.UpdateSelection();
    SetDialogScript(COutlineDlg::IDD, OutlineScript("0.1", "2", false, false, false));
    Command(SelectIds::Outline);
    ASSERT_EQ(signDoc->m_sheet.GetSize(), 7);
    // Outward contours go below the selection, at its index.
    const floatBBox first = *signDoc->m_sheet.GetObj(1)->GetBBox();
    const floatBBox second = *signDoc->m_sheet.GetObj(2)->GetBBox();
    EXPECT_NEAR(first.left, 99.9, 0.005);
    EXPECT_NEAR(first.top, 60.1, 0.005);
    EXPECT_NEAR(second.left, 99.8, 0.005);
    EXPECT_EQ(signDoc->m_sheet.GetObj(3), b);
}

// A contour around filled lettering stays visible beside it: it has no fill, and its line is
// drawn in the outline colour of new objects, or their fill colour when they have no outline,
// a quarter millimetre wide at least.
TEST_F(SelectModeTest, AContourHasNoFillAndALineThatShows) {
    struct Case {
        COLORREF fill, outline, line;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
        {RGB(0, 0, 200), NO_COLOR, RGB(0, 0, 200)},
        {NO_COLOR, NO_COLOR, RGB(0, 0, 0)},
    };
    Design();
    // The settings the selection tool reads.
    AppSettings settings;
    auto* select = dynamic_cast<SelectMode*>(view->mode);
    ASSERT_NE(select, nullptr);
    select->UseSettings(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        settings.DefaultFillColor = c.fill;
        settings.DefaultOutlineColor = c.outline;
        b->Select();
        signDoc->m_sheet.UpdateSelection();
        const int count = signDoc->m_sheet.GetSize();
        SetDialogScript(COutlineDlg::IDD, OutlineScript("3", "1", false));
        Command(SelectIds::Outline);
        ASSERT_EQ(signDoc->m_sheet.GetSize(), count + 1);
        CSignObj* contour = nullptr;
        for (int i = 0; i < signDoc->m_sheet.GetSize(); ++i)
            if (dynamic_cast<CPathObj*>(signDoc->m_sheet.GetObj(i)) != nullptr &&
                signDoc->m_sheet.GetObj(i) != b && !signDoc->m_sheet.GetObj(i)->m_bSelected &&
                std::fabs(signDoc->m_sheet.GetObj(i)->GetBBox()->left - (b->GetBBox()->left - 3)) <
                    0.05f)
                contour = signDoc->m_sheet.GetObj(i);
        ASSERT_NE(contour, nullptr);
        EXPECT_EQ(contour->GetColor(), NO_COLOR);
        EXPECT_EQ(contour->m_clrOutline, c.line);
        EXPECT_GE(contour->m_fOutlineWidth, 0.25f) << "new objects' width is 0: no line at all";
        signDoc->Undo();
    }
}

// Escape while the contours are worked out: the design stays as it was, no step.
TEST_F(SelectModeTest, EscapeDuringOutlineLeavesTheDesign) {
    Design();
    a->Select();
    signDoc->m_sheet.UpdateSelection();
    const std::vector<BYTE> before = Archive();
    const int steps = signDoc->GetStepCount();
    SdResetBeeps();
    SetDialogScript(COutlineDlg::IDD, OutlineScript("2", "3", true, true));
    Command(SelectIds::Outline);
    EXPECT_EQ(Archive(), before);
    EXPECT_EQ(signDoc->GetStepCount(), steps);
    EXPECT_EQ(SdBeepCount(), 1);
    EXPECT_EQ(DefAbortHandler, nullptr);
}

namespace {

// The outline dialog's choices.
struct OutlineChoices {
    const char* distance = "0.1";
    const char* count = "1";
    bool bothSides = false, outerOnly = false, inward = false, combined = true;
};

SdDialogScript OutlineScript(const OutlineChoices& c) {
    return [c](HWND d) {
        auto set = [d](int id, bool on) {
            if (on != (::IsDlgButtonChecked(d, id) != 0)) sdtest::Click(d, id);
        };
        sdtest::Type(d, 2600, c.distance);
        sdtest::Type(d, 2601, c.count);
        // Both sides and inside exclude each other: both cleared before either is set.
        set(2660, false);
        set(2663, false);
        set(2661, c.outerOnly);
        set(2664, c.combined);
        set(2660, c.bothSides);
        set(2663, c.inward);
        sdtest::Click(d, IDOK);
    };
}

// A 10 mm square at (x, y), counter-clockwise or the other way round.
CPathObj* Square10(float x, float y, bool reversed = false) {
    if (!reversed) return Box(x, y, x + 10, y + 10);
    auto* obj = new CPathObj;
    obj->m_path.MoveTo({x, y});
    obj->m_path.LineTo({x, y + 10});
    obj->m_path.LineTo({x + 10, y + 10});
    obj->m_path.LineTo({x + 10, y});
    obj->m_path.LineTo({x, y});
    obj->m_path.ClosePath();
    obj->m_path.Prepare();
    obj->RefreshBBox();
    return obj;
}

// The area each contour encloses, smallest first (curves by 64 chords).
std::vector<double> ContourAreas(const Path& path) {
    std::vector<double> areas;
    for (const SubPath& sp : path.subPaths) {
        std::vector<floatPoint> points;
        for (const PathMember& m : sp.members) {
            const int steps = m.IsCurve() ? 64 : 1;
            for (int k = 0; k < steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
                points.emplace_back(
                    float(w0 * m.start.x + w1 * m.ctrl1.x + w2 * m.ctrl2.x + w3 * m.end.x),
                    float(w0 * m.start.y + w1 * m.ctrl1.y + w2 * m.ctrl2.y + w3 * m.end.y));
            }
        }
        double twice = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const floatPoint& p = points[i];
            const floatPoint& q = points[(i + 1) % points.size()];
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        areas.push_back(std::fabs(twice) / 2);
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Areas of the rings round a 10 mm square at d: the outer contour's corners rounded.
double Grown(double d) {
    return (10 + 2 * d) * (10 + 2 * d) - (4 - 3.14159265358979) * d * d;
}
double Shrunk(double d) {
    return (10 - 2 * d) * (10 - 2 * d);
}

} // namespace

// Outline of squares that lie on each other (copies either way round, nearly on each other),
// beside each other or touching, each an object of its own, with every kind of choice: always
// one step "Outline" and contours as the squares' outlines give them, never nothing. Copies
// count as one square: both sides of it at 0.1 mm is the ring of 10.2 mm (rounded outside) and
// 9.8 mm squares.
TEST_F(SelectModeTest, OutlineOfSquaresOnEachOtherMakesTheirContoursInOneStep) {
    struct Shape {
        const char* what;
        std::vector<std::pair<floatPoint, bool>> squares; // corner, reversed
        bool copies;                                      // the rings of one square
    };
    std::vector<std::pair<floatPoint, bool>> fiftyAndFifty;
    for (int i = 0; i < 100; ++i)
        fiftyAndFifty.push_back(
            {i < 50 ? floatPoint(20, 20) : floatPoint(20.1f, 20.1f), i % 2 == 1});
    const Shape shapes[] = {
        {"two copies", {{{20, 20}, false}, {{20, 20}, false}}, true},
        {"a reversed copy", {{{20, 20}, false}, {{20, 20}, true}}, true},
        {"three copies", {{{20, 20}, true}, {{20, 20}, false}, {{20, 20}, true}}, true},
        {"0.01 mm apart", {{{20, 20}, false}, {{20.01f, 20.01f}, true}}, false},
        {"0.1 mm apart", {{{20, 20}, false}, {{20.1f, 20.1f}, false}}, false},
        {"touching", {{{20, 20}, false}, {{30, 20}, false}}, false},
        {"50 and 50, 0.1 mm apart", fiftyAndFifty, false},
    };
    struct Choice {
        const char* what;
        OutlineChoices choices;
        // Per new object: its contours' areas when the squares are copies (else their number).
        std::vector<std::vector<double>> areas;
        double grow; // the new objects' boxes beyond the squares' (negative: inside)
    };
    const Choice choices[] = {
        {"outward", {"0.1", "1", false}, {{Grown(0.1)}}, 0.1},
        {"inside", {"0.1", "1", false, false, true}, {{Shrunk(0.1)}}, -0.1},
        {"both sides", {"0.1", "1", true}, {{Shrunk(0.1), Grown(0.1)}}, 0.1},
        {"both sides, outer contours", {"0.1", "1", true, true}, {{Grown(0.1)}}, 0.1},
        {"both sides, twice",
         {"0.1", "2", true},
         {{Shrunk(0.2), Shrunk(0.1), Grown(0.1), Grown(0.2)}},
         0.2},
        {"both sides, twice, one object each",
         {"0.1", "2", true, false, false, false},
         {{Shrunk(0.1), Grown(0.1)}, {Shrunk(0.2), Grown(0.2)}},
         0.2},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        while (signDoc->m_sheet.GetSize() > 0) {
            CSignObj* obj = signDoc->m_sheet.GetObj(0);
            signDoc->m_sheet.RemoveAt(0);
            delete obj;
        }
        floatBBox box;
        box = shape.squares[0].first;
        for (const auto& [corner, reversed] : shape.squares) {
            CPathObj* square = Square10(corner.x, corner.y, reversed);
            square->Select();
            signDoc->m_sheet.Add(square);
            box += square->m_path.ctrlBox;
        }
        signDoc->RecalcBounds();
        signDoc->m_sheet.UpdateSelection();
        signDoc->RecordStep("Open");
        view->InstallMode(new SelectMode);
        const std::size_t sources = shape.squares.size();
        for (const Choice& choice : choices) {
            SCOPED_TRACE(choice.what);
            const std::vector<BYTE> before = Archive();
            const int steps = signDoc->GetStepCount();
            SdClearMessageBoxes();
            SetDialogScript(COutlineDlg::IDD, OutlineScript(choice.choices));
            Command(SelectIds::Outline);
            EXPECT_TRUE(MessageBoxLog().empty());
            ASSERT_EQ(signDoc->GetStepCount(), steps + 1);
            EXPECT_EQ(LastStep(), "Outline");
            std::vector<CPathObj*> made;
            for (int i = 0; i < signDoc->m_sheet.GetSize(); ++i)
                if (!signDoc->m_sheet.GetObj(i)->m_bSelected)
                    made.push_back(dynamic_cast<CPathObj*>(signDoc->m_sheet.GetObj(i)));
            ASSERT_EQ(made.size(), choice.areas.size());
            ASSERT_EQ(std::size_t(signDoc->m_sheet.GetSize()), sources + made.size());
            for (std::size_t k = 0; k < made.size(); ++k) {
                ASSERT_NE(made[k], nullptr);
                const std::vector<double> areas = ContourAreas(made[k]->m_path);
                const std::vector<double>& expected = choice.areas[k];
                ASSERT_EQ(areas.size(), expected.size());
                if (!shape.copies) continue;
                for (std::size_t i = 0; i < areas.size(); ++i)
                    EXPECT_NEAR(areas[i], expected[i], 0.003) << i;
            }
            // The last object lies furthest out (or in); squares within the accuracy of each
            // other may be taken for one.
            constexpr double Accuracy = 0.0101;
            const floatBBox& far = made.back()->m_path.ctrlBox;
            EXPECT_NEAR(far.left, box.left - choice.grow, Accuracy);
            EXPECT_NEAR(far.bottom, box.bottom - choice.grow, Accuracy);
            EXPECT_NEAR(far.right, box.right + choice.grow, Accuracy);
            EXPECT_NEAR(far.top, box.top + choice.grow, Accuracy);
            signDoc->Undo();
            EXPECT_EQ(Archive(), before);
        }
    }
}

// Where no contour can be made the design stays as it was, no step is recorded, and a message
// says why: nothing left inside squares narrower than twice the distance, or no outline module
// to offset the contours.
TEST_F(SelectModeTest, OutlineThatMakesNothingSaysWhyAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<CSignObj*()> make;
        OutlineChoices choices;
        UINT message;
        bool noModule = false;
    };
    const Case cases[] = {
        {"6 mm inside a 10 mm square",
         [] { return Square10(20, 20); },
         {"6", "1", false, false, true},
         SelectIds::OutlineNothingInside},
        {"5 mm inside copies, three times",
         [] { return Square10(20, 20, true); },
         {"5", "3", false, false, true},
         SelectIds::OutlineNothingInside},
        {"no outline module",
         [] { return Square10(20, 20); },
         {"1"},
         SelectIds::OutlineNotRun,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (signDoc->m_sheet.GetSize() > 0) {
            CSignObj* obj = signDoc->m_sheet.GetObj(0);
            signDoc->m_sheet.RemoveAt(0);
            delete obj;
        }
        for (int i = 0; i < 2; ++i) {
            CSignObj* obj = c.make();
            obj->Select();
            signDoc->m_sheet.Add(obj);
        }
        signDoc->RecalcBounds();
        signDoc->m_sheet.UpdateSelection();
        signDoc->RecordStep("Open");
        view->InstallMode(new SelectMode);
        const std::vector<BYTE> before = Archive();
        const int steps = signDoc->GetStepCount();
        SdClearMessageBoxes();
        PushMessageBoxAnswer(IDOK);
        SdSetModuleMissing("Outline.dll", c.noModule);
        SetDialogScript(COutlineDlg::IDD, OutlineScript(c.choices));
        // What the status bar says while the message is up: the selection, never "Done.".
        std::string statusWhileTold;
        SdWatchMessageBoxes([&](const SdMessageBoxRecord&) { statusWhileTold = Status(); });
        Command(SelectIds::Outline);
        SdWatchMessageBoxes(nullptr);
        SdSetModuleMissing("Outline.dll", false);
        CString why;
        why.LoadString(c.message);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, std::string(LPCSTR(why)));
        EXPECT_EQ(statusWhileTold.find("2 objects selected"), 0u) << statusWhileTold;
        EXPECT_EQ(Status().find("2 objects selected"), 0u) << Status();
        EXPECT_EQ(Archive(), before);
        EXPECT_EQ(signDoc->GetStepCount(), steps);
        EXPECT_EQ(DefAbortHandler, nullptr);
    }
}

// 400 squares, each an object, all within 0.005 mm of each other (as a design imported with its
// copies and ungrouped): both sides of them is the ring of one, in one step. (Preparing the
// selection asks every pair of them whether one holds the other; the outline module's part
// for 1,600 is in pathkit's tests.)
TEST_F(SelectModeTest, OutlineOfManyNearCopiesIsTheRingOfOne) {
    unsigned seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float(int((seed >> 16) % 1001) - 500) * 0.00001f; // -0.005 to 0.005
    };
    constexpr int n = 400;
    for (int i = 0; i < n; ++i) {
        // Every second one the other way round.
        const floatPoint corners[4] = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
        floatPoint q[4];
        for (int k = 0; k < 4; ++k) {
            const floatPoint& p = corners[(i % 2 ? 4 - k : k) % 4];
            q[k] = floatPoint(p.x + jitter(), p.y + jitter());
        }
        auto* obj = new CPathObj;
        obj->m_path.MoveTo(q[0]);
        for (int k = 1; k <= 4; ++k)
            obj->m_path.LineTo(q[k % 4]);
        obj->m_path.ClosePath();
        obj->m_path.Prepare();
        obj->RefreshBBox();
        obj->Select();
        signDoc->m_sheet.Add(obj);
    }
    signDoc->RecalcBounds();
    signDoc->m_sheet.UpdateSelection();
    signDoc->RecordStep("Open");
    view->InstallMode(new SelectMode);
    const int steps = signDoc->GetStepCount();
    SdClearMessageBoxes();
    SetDialogScript(COutlineDlg::IDD, OutlineScript({"0.1", "1", true}));
    Command(SelectIds::Outline);
    EXPECT_TRUE(MessageBoxLog().empty());
    ASSERT_EQ(signDoc->GetStepCount(), steps + 1);
    EXPECT_EQ(LastStep(), "Outline");
    ASSERT_EQ(signDoc->m_sheet.GetSize(), n + 1);
    auto* ring = dynamic_cast<CPathObj*>(signDoc->m_sheet.GetObj(n));
    ASSERT_NE(ring, nullptr);
    const std::vector<double> areas = ContourAreas(ring->m_path);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], Shrunk(0.1), 0.25);
    EXPECT_NEAR(areas[1], Grown(0.1), 0.25);
}

// Select by colour adds the unlocked objects of shown layers in the selected one's colour;
// no step. Disabled without one selected object.
TEST_F(SelectModeTest, SelectByColourTakesThatColoursObjects) {
    Design();
    for (CPathObj* o : {a, b, d, e})
        o->SetColor(RGB(255, 0, 0));
    c->SetColor(RGB(0, 0, 255));
    EnableProbe none(SelectIds::SelectByColor);
    view->OnCmdMsg(SelectIds::SelectByColor, CN_UPDATE_COMMAND_UI, &none, nullptr);
    EXPECT_FALSE(none.enabled);
    ClickAt(100, 40);
    ASSERT_EQ("01000", Selected());
    EnableProbe one(SelectIds::SelectByColor);
    view->OnCmdMsg(SelectIds::SelectByColor, CN_UPDATE_COMMAND_UI, &one, nullptr);
    EXPECT_TRUE(one.enabled);
    const int steps = signDoc->GetStepCount();
    Command(SelectIds::SelectByColor);
    EXPECT_EQ("11000", Selected());
    EXPECT_EQ(signDoc->GetStepCount(), steps);
}

// The selected bitmap saved through the options and file dialogs, at the resolution chosen
// there, reads back with its pixels; copied, the clipboard's CF_DIB holds the same picture.
TEST_F(SelectModeTest, TheSelectedBitmapIsSavedAtTheChosenResolutionAndCopied) {
    auto* bitmap = new CBitmapObj(PackedPicture(5, 3), nullptr);
    signDoc->m_sheet.Add(bitmap);
    bitmap->Select();
    signDoc->RecalcBounds();
    signDoc->m_sheet.UpdateSelection();
    view->InstallMode(new SelectMode);
    sdtest::PumpInput();
    EnableProbe save(SelectIds::SaveBitmap);
    view->OnCmdMsg(SelectIds::SaveBitmap, CN_UPDATE_COMMAND_UI, &save, nullptr);
    EXPECT_TRUE(save.enabled);

    const std::string file = (DataFolder() / "picture").string();
    SetDialogScript(IDD_BITMAP_SAVE_OPTIONS, [](HWND d) {
        sdtest::Type(d, IDC_BSO_RESOLUTION, "300");
        sdtest::Click(d, IDOK);
    });
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, file.c_str());
        sdtest::Click(hwnd, IDOK);
    });
    const int steps = signDoc->GetStepCount();
    Command(SelectIds::SaveBitmap);
    EXPECT_EQ(signDoc->GetStepCount(), steps);
    CDib saved;
    {
        CFile in;
        ASSERT_TRUE(in.Open((file + ".bmp").c_str(), CFile::modeRead));
        ASSERT_EQ(saved.Load(in), 0);
    }
    ASSERT_EQ(saved.GetWidth(), 5);
    ASSERT_EQ(saved.GetHeight(), 3);
    CDib& original = bitmap->bitmap->image;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelOf(saved, x, y), PixelOf(original, x, y)) << x << "," << y;
    // 300 dots per inch: 11811 per metre.
    EXPECT_NEAR(saved.GetInfo()->bmiHeader.biXPelsPerMeter, 11811, 1);
    EXPECT_NEAR(saved.GetInfo()->bmiHeader.biYPelsPerMeter, 11811, 1);

    Command(SelectIds::CopyBitmap);
    CDib pasted;
    ASSERT_EQ(pasted.CreateFromClipboard(), 1);
    ASSERT_EQ(pasted.GetWidth(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelOf(pasted, x, y), PixelOf(original, x, y)) << x << "," << y;
}

// Export names: the first filter's extension after a dot, after the dot a name ends in, none
// added to a name that has one; a format some object cannot be written in asks (199), and
// No writes nothing.
TEST_F(SelectModeTest, ExportNamesTakeTheFiltersExtensionOnceAndNoWritesNothing) {
    exportedPaths.clear();
    documentServices.exporter = [](CSignDoc&, LPCSTR path) {
        exportedPaths.emplace_back(path);
        return 1;
    };
    const std::string folder = (DataFolder() / "out").string();
    std::filesystem::create_directories(folder);
    Design();
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {{"sign", "sign.wpf"}, {"sign.", "sign.wpf"}, {"a.b", "a.b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        exportedPaths.clear();
        SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
            sdtest::Select(hwnd, cmb1, "Text paths (*.wpf)");
            sdtest::Type(hwnd, edt1, (folder + "/" + c.typed).c_str());
            sdtest::Click(hwnd, IDOK);
        });
        Command(SelectIds::Export);
        EXPECT_EQ(exportedPaths, (std::vector<std::string>{folder + "/" + c.written}));
    }
    // A bare name whose completed file exists is asked about before anything is replaced.
    std::ofstream(folder + "/kept.wpf") << "kept";
    exportedPaths.clear();
    SdClearMessageBoxes();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        sdtest::Select(hwnd, cmb1, "Text paths (*.wpf)");
        sdtest::Type(hwnd, edt1, (folder + "/kept").c_str());
        PushMessageBoxAnswer(IDNO);
        sdtest::Click(hwnd, IDOK);
        sdtest::Click(hwnd, IDCANCEL);
    });
    Command(SelectIds::Export);
    EXPECT_TRUE(exportedPaths.empty());
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find(folder + "/kept.wpf already exists"), std::string::npos)
        << MessageBoxLog()[0].text;
    SdClearMessageBoxes();
    // A filled path cannot be a Bezier record: asked, and No ends the command.
    a->SetColor(RGB(255, 0, 0));
    exportedPaths.clear();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, (folder + "/sign.bez").c_str());
        sdtest::Click(hwnd, IDOK);
    });
    PushMessageBoxAnswer(IDNO);
    Command(SelectIds::Export);
    EXPECT_TRUE(exportedPaths.empty());
    ASSERT_EQ(MessageBoxLog().size(), 1u);
}

// The filter commands on the one selected bitmap: the update query only enables (it runs
// nothing); the inverting test plug-in runs on the command as one "PhotoShop Plugin" step;
// a failing one changes nothing and records nothing.
TEST_F(SelectModeTest, FiltersRunOnTheCommandNotOnTheUpdateQuery) {
    const std::string module = SdProgramFolder() + "/testfilters/TestFilters.8bf";
    {
        std::ofstream list(std::string(FilterListPath()), std::ios::trunc);
        list << "[Main]\nNumber of Filters=2\n";
        list << "[0]\nCathegory=Colour\nName=Invert\nEntry=InvertFilter\nModule=" << module << "\n";
        list << "[1]\nCathegory=Test\nName=Failing\nEntry=FailingFilter\nModule=" << module << "\n";
    }
    LoadFilterList(std::string(FilterListPath()).c_str());
    AllowUnscriptedMessageBoxes();
    Design();
    auto* bitmap = new CBitmapObj(PackedPicture(5, 3), nullptr);
    signDoc->m_sheet.Add(bitmap);
    signDoc->RecalcBounds();
    signDoc->RecordStep("Bitmap");
    ClickAt(120, 40); // b alone: not a bitmap
    EnableProbe path(SelectIds::FilterFirst);
    view->OnCmdMsg(SelectIds::FilterFirst, CN_UPDATE_COMMAND_UI, &path, nullptr);
    EXPECT_FALSE(path.enabled);
    signDoc->m_sheet.UnselectAll();
    bitmap->Select();
    signDoc->m_sheet.UpdateSelection();
    const COLORREF before = PixelOf(bitmap->bitmap->image, 1, 1);
    const int steps = signDoc->GetStepCount();
    EnableProbe query(SelectIds::FilterFirst);
    view->OnCmdMsg(SelectIds::FilterFirst, CN_UPDATE_COMMAND_UI, &query, nullptr);
    EXPECT_TRUE(query.enabled);
    EXPECT_EQ(PixelOf(bitmap->bitmap->image, 1, 1), before);
    EXPECT_EQ(signDoc->GetStepCount(), steps);

    Command(SelectIds::FilterFirst + 1); // failing
    EXPECT_EQ(PixelOf(bitmap->bitmap->image, 1, 1), before);
    EXPECT_EQ(signDoc->GetStepCount(), steps);

    Command(SelectIds::FilterFirst);
    EXPECT_EQ(PixelOf(bitmap->bitmap->image, 1, 1),
              RGB(255 - GetRValue(before), 255 - GetGValue(before), 255 - GetBValue(before)));
    EXPECT_EQ(signDoc->GetStepCount(), steps + 1);
    EXPECT_EQ(LastStep(), "PhotoShop Plugin");
    ShutDownFilterHost();
}

// A Windows metafile imported through the file dialog becomes one selected object of the
// design in the document's own step; the folder is remembered.
TEST_F(SelectModeTest, ImportingAMetafileAddsItInTheDocumentsStep) {
    documentServices.importer = [](CSignDoc& target, LPCSTR path) {
        return ImportForeignFile(target, path, ForeignImportSettings{});
    };
    const std::string folder = (DataFolder() / "in").string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/box.wmf";
    HDC rec = ::CreateMetaFileA(nullptr);
    ::Rectangle(rec, 0, 0, 400, 200);
    HMETAFILE wmf = ::CloseMetaFile(rec);
    ASSERT_NE(wmf, nullptr);
    HMETAFILE saved = ::CopyMetaFileA(wmf, file.c_str());
    ASSERT_NE(saved, nullptr);
    ::DeleteMetaFile(saved);
    ::DeleteMetaFile(wmf);
    Design();
    const int count = signDoc->m_sheet.GetSize();
    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, file.c_str());
        sdtest::Click(hwnd, IDOK);
    });
    SdResetBeeps();
    PushMessageBoxAnswer(IDNO); // kept as a picture, not made shapes
    Command(SelectIds::Import);
    EXPECT_EQ(SdBeepCount(), 0);
    ASSERT_EQ(signDoc->m_sheet.GetSize(), count + 1);
    EXPECT_TRUE(signDoc->m_sheet.GetObj(count)->m_bSelected);
    EXPECT_EQ(LastStep(), "Import");
}
