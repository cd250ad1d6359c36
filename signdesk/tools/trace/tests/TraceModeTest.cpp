// The trace tool in the program's own view, started from the selection tool on a bitmap object
// the test makes: traces accepted as one light-grey path or a group ordered by pass, on the
// pixel edges and upright; No, Escape and keys; mask mode; the working picture's reduction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <app/AppIds.h>
#include <app/AppSettings.h>
#include <app/CPaletteBar.h>
#include <app/CSignDocTemplate.h>
#include <app/CSignFrame.h>
#include <content/CBitmapObj.h>
#include <doc/CSignDoc.h>
#include <doc/SignDocSettings.h>
#include <mfc/CCmdUI.h>
#include <mfc/CDocTemplate.h>
#include <mfc/CToolBar.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <model/CUndoStep.h>
#include <select/SelectMode.h>
#include <select/SelectTools.h>
#include <sheet/SheetIds.h>
#include <sheet/SheetSettings.h>
#include <testing/DialogDriver.h>
#include <testing/InputDriver.h>
#include <testing/PlatformTest.h>
#include <tooltest/ToolViewTest.h>
#include <view/CSignView.h>
#include <view/ToolTable.h>
#include <win32/DialogTesting.h>
#include <win32/KernelTesting.h>
#include <win32/MenuTesting.h>
#include <win32/UserTesting.h>
#include <win32/module.h>

#include "PathArea.h"
#include "trace/TraceMode.h"
#include "trace/TraceTools.h"

namespace {

// Tracing follows the pixel edges exactly with these parameters.
constexpr const char* ExactPreset = "0,0,0,0,5,5,0,0,0,0,0,0,0,";

// A palette picture; pixel(x, row) gives the colour index with row 0 the top of the picture.
CBitmapObj* MakeBitmap(int w, int h, int bits, const std::vector<COLORREF>& colours,
                       const std::function<unsigned(int x, int row)>& pixel, floatPoint at,
                       float pixelSize, bool mask = false) {
    CDib image(w, h, bits);
    RGBQUAD* table = image.GetColorTab();
    for (size_t i = 0; i < colours.size(); ++i)
        table[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            unsigned v = pixel(x, row);
            image.SetPixel(x, row, v);
        }
    HGLOBAL maskBlock = nullptr;
    if (mask) {
        // The mask marks the picture's non-white pixels (1, black, in its table).
        CDib m(w, h, 1);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                unsigned v = pixel(x, row) != 0 ? 1 : 0;
                m.SetPixel(x, row, v);
            }
        maskBlock = static_cast<HGLOBAL>(m.ChangeToDIB());
    }
    auto* obj = new CBitmapObj(static_cast<HGLOBAL>(image.ChangeToDIB()), maskBlock);
    obj->m_bbClip.left = at.x;
    obj->m_bbClip.bottom = at.y;
    obj->m_bbClip.right = at.x + float(w) * pixelSize;
    obj->m_bbClip.top = at.y + float(h) * pixelSize;
    obj->ResetContour();
    obj->RefreshBBox();
    return obj;
}

class TraceModeTest : public ToolViewTest {
protected:
    void SetUp() override {
        appName = "Trace View Test";
        unsnapped = false;
        ToolViewTest::SetUp();
        if (HasFatalFailure()) return;
        Settings().VectSettings = ExactPreset;
        Settings().Doc.Detail = 2;
        Settings().Sheet.Grid = FALSE;
        Options().Trace.AutoReduction = FALSE;
        RegisterSelectTools(registrar);
        RegisterTraceTools(
            [this](const ToolEntry& entry) { ProgramServices().traceTool = entry.make; });
        OpenDesign(800, 600);
        if (HasFatalFailure()) return;
        Command(SelectToolIds::Select);
    }
    void TearDown() override {
        SdClearMessageBoxes();
        ToolViewTest::TearDown();
    }

    bool Enabled(UINT id) {
        UpdateProbe probe(id);
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.enabled == 1;
    }
    // The bitmap added as the design's one selected object, then the trace tool started.
    void StartOn(CBitmapObj* bitmap) {
        doc->AddObject(bitmap, TRUE, -1);
        doc->RecordStep("Test bitmap");
        ASSERT_TRUE(Enabled(TraceIds::Start));
        Command(TraceIds::Start);
        ASSERT_NE(Tool(), nullptr);
    }
    // Leaves the tool for the selection tool, answering the question.
    void Leave(int answer) {
        SdPushMessageBoxAnswer(answer);
        Command(SelectToolIds::Select);
        EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    }
    TraceMode* Tool() const { return dynamic_cast<TraceMode*>(view->mode); }
    CSignObj* Last() const { return doc->m_sheet.GetObj(doc->m_sheet.GetSize() - 1); }
};

// An L of 11 black pixels on white, 8 x 6 pixels of 0.5 mm from (10, 20): the stem in columns
// 1-2 of rows 1-4 (from the top), the foot in columns 3-5 of row 4.
unsigned LShape(int x, int row) {
    const bool stem = x >= 1 && x <= 2 && row >= 1 && row <= 4;
    const bool foot = x >= 3 && x <= 5 && row == 4;
    return stem || foot ? 1 : 0;
}

CBitmapObj* LBitmap() {
    return MakeBitmap(8, 6, 1, {RGB(255, 255, 255), RGB(0, 0, 0)}, LShape, {10, 20}, 0.5f);
}

TEST_F(TraceModeTest, TheSelectionToolStartsItOnlyOnOneSelectedBitmap) {
    EXPECT_FALSE(Enabled(TraceIds::Start));
    auto* path = new CPathObj;
    BuildBox(floatBBox(0, 0, 5, 5), path->m_path);
    doc->AddObject(path, TRUE, -1);
    EXPECT_FALSE(Enabled(TraceIds::Start));
    Command(TraceIds::Start);
    EXPECT_EQ(RUNTIME_CLASS(SelectMode), view->mode->GetRuntimeClass());
    StartOn(LBitmap());
    // The options bar: its buttons and the preset list from the application's presets.
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(0, bar->CommandToIndex(TraceIds::Run));
    EXPECT_EQ(1, bar->CommandToIndex(TraceIds::SettingsDialog));
    EXPECT_NE(nullptr, Tool()->presetCombo.m_hWnd);
    CString count;
    Tool()->colorField.GetWindowText(count);
    // A 1-bit picture lowers the colour count to its two colours.
    EXPECT_STREQ("2", LPCSTR(count));
    EXPECT_EQ(2, Options().Trace.MaxColors);
    // The program draws light grey outlines while the tool is on, and gets its colour back.
    Settings().DefaultOutlineColor = TraceIds::LightGrey;
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    Leave(IDNO);
    EXPECT_EQ(COLORREF(0), Settings().DefaultOutlineColor);
}

TEST_F(TraceModeTest, TwoColoursBecomeOneLightGreyPathOnThePixelEdges) {
    StartOn(LBitmap());
    const int objects = doc->m_sheet.GetSize(), steps = doc->GetStepCount();
    Command(TraceIds::Run);
    ASSERT_GT(Tool()->tracedPath.subPaths.Filled(), 0);
    EXPECT_EQ(1, Tool()->passCount);
    Leave(IDYES);
    ASSERT_EQ(objects + 1, doc->m_sheet.GetSize());
    auto* path = dynamic_cast<CPathObj*>(Last());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->m_bSelected);
    EXPECT_EQ(TraceIds::LightGrey, path->GetColor());
    EXPECT_EQ(0.0f, path->m_fOutlineWidth);
    // 11 pixels of 0.25 mm².
    EXPECT_NEAR(11 * 0.25, std::fabs(SignedArea(path->m_path)), 1e-4);
    const floatBBox& box = path->m_path.accBox;
    EXPECT_NEAR(10.5f, box.left, 1e-4);
    EXPECT_NEAR(13.0f, box.right, 1e-4);
    EXPECT_NEAR(20.5f, box.bottom, 1e-4);
    EXPECT_NEAR(22.5f, box.top, 1e-4);
    // Upright: the foot lies at the bottom right, the stem's top at the left.
    floatPoint foot{12.75f, 20.75f}, stemTop{10.75f, 22.25f}, mirroredFoot{12.75f, 22.25f};
    EXPECT_EQ(1, path->m_path.IsInside(foot, 0));
    EXPECT_EQ(1, path->m_path.IsInside(stemTop, 0));
    EXPECT_EQ(0, path->m_path.IsInside(mirroredFoot, 0));
    // One step, undone by Undo.
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Vectorize", LastStep());
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(objects, doc->m_sheet.GetSize());
}

TEST_F(TraceModeTest, ThePresetListAndTheSettingsDialogSetTheCurrentText) {
    StartOn(LBitmap());
    // Without an application of the program the tool keeps presets of its own.
    CComboBox& combo = Tool()->presetCombo;
    ASSERT_NE(combo.m_hWnd, nullptr);
    const int before = combo.GetCount();
    // The dialog: a new preset under a new name, taken as the current text on OK.
    SdSetDialogScript(TraceSettingsIds::Dialog, [](HWND dialog) {
        sdtest::Type(dialog, TraceSettingsIds::BumpWidth, "6");
        sdtest::Type(dialog, TraceSettingsIds::PresetName, "Bench");
        sdtest::Click(dialog, IDOK);
    });
    Command(TraceIds::SettingsDialog);
    SdClearDialogScripts();
    EXPECT_STREQ("0,0,6,0,5,5,0,0,0,0,0,0,0,", LPCSTR(Settings().VectSettings));
    ASSERT_EQ(before + 1, combo.GetCount());
    EXPECT_EQ(before, combo.GetCurSel());
    // Cancel changes nothing.
    SdSetDialogScript(TraceSettingsIds::Dialog, [](HWND dialog) {
        sdtest::Type(dialog, TraceSettingsIds::BumpWidth, "9");
        sdtest::Click(dialog, IDCANCEL);
    });
    Command(TraceIds::SettingsDialog);
    SdClearDialogScripts();
    EXPECT_STREQ("0,0,6,0,5,5,0,0,0,0,0,0,0,", LPCSTR(Settings().VectSettings));
    // A preset picked in the bar's list becomes the current text.
    Settings().VectSettings = ExactPreset;
    combo.SetCurSel(before);
    frame->OnCmdMsg(TraceIds::PresetCombo, int(CBN_SELENDOK), nullptr, nullptr);
    EXPECT_STREQ("0,0,6,0,5,5,0,0,0,0,0,0,0,", LPCSTR(Settings().VectSettings));
    Leave(IDNO);
}

TEST_F(TraceModeTest, NoLeavesTheDesignAndTheUndoListAsTheyWere) {
    StartOn(LBitmap());
    const int objects = doc->m_sheet.GetSize(), steps = doc->GetStepCount();
    Command(TraceIds::Run);
    ASSERT_GT(Tool()->tracedPath.subPaths.Filled(), 0);
    Leave(IDNO);
    EXPECT_EQ(objects, doc->m_sheet.GetSize());
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ("Test bitmap", LastStep());
    EXPECT_EQ(1, int(SdMessageBoxLog().size()));
    // Without a trace nothing is asked.
    Command(TraceIds::Start);
    ASSERT_NE(Tool(), nullptr);
    Command(SelectToolIds::Select);
    EXPECT_EQ(1, int(SdMessageBoxLog().size()));
    EXPECT_EQ(steps, doc->GetStepCount());
}

TEST_F(TraceModeTest, SixteenColoursBecomeAGroupOrderedByPassOnTheLayersAboveTheBitmap) {
    const std::vector<COLORREF> colours = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 128, 0),
                                           RGB(0, 0, 255)};
    // Four bands from the left, each a colour.
    auto bands = [](int x, int) { return unsigned(x / 3); };
    CBitmapObj* bitmap = MakeBitmap(12, 4, 4, colours, bands, {0, 0}, 1.0f);
    bitmap->SetLayer(3, 0);
    StartOn(bitmap);
    Command(TraceIds::Run);
    EXPECT_EQ(4, Tool()->passCount);
    Leave(IDYES);
    auto* group = dynamic_cast<CGroupObj*>(Last());
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->m_children.GetSize(), 4);
    std::set<COLORREF> seen;
    int previous = -128;
    double area = 0;
    for (int i = 0; i < group->m_children.GetSize(); ++i) {
        auto* path = dynamic_cast<CPathObj*>(group->GetChild(i));
        ASSERT_NE(path, nullptr);
        EXPECT_GE(path->GetLayer(), previous);
        EXPECT_GE(path->GetLayer(), 4);
        EXPECT_LE(path->GetLayer(), 7);
        previous = path->GetLayer();
        seen.insert(path->GetColor());
        area += std::fabs(SignedArea(path->m_path));
    }
    EXPECT_EQ(4, group->GetChild(0)->GetLayer());
    EXPECT_EQ(std::set<COLORREF>(colours.begin(), colours.end()), seen);
    // The four bands cover the picture once.
    EXPECT_NEAR(48.0, area, 1e-3);
    EXPECT_EQ("Vectorize", LastStep());
}

TEST_F(TraceModeTest, ARingKeepsItsHoleAndTheHoleIsAnObjectOfItsOwnColour) {
    // A black ring two pixels wide round a white 2 x 2 centre, on white, 8 x 8 pixels of 1 mm.
    auto ring = [](int x, int row) {
        const bool outer = x >= 1 && x <= 6 && row >= 1 && row <= 6;
        const bool hole = x >= 3 && x <= 4 && row >= 3 && row <= 4;
        return unsigned(outer && !hole ? 1 : 0);
    };
    StartOn(MakeBitmap(8, 8, 4, {RGB(255, 255, 255), RGB(0, 0, 0)}, ring, {0, 0}, 1.0f));
    Command(TraceIds::Run);
    EXPECT_EQ(2, Tool()->passCount);
    Leave(IDYES);
    auto* group = dynamic_cast<CGroupObj*>(Last());
    ASSERT_NE(group, nullptr);
    // White: the surround (with the ring's hole) and the centre; black: the ring.
    ASSERT_EQ(3, group->m_children.GetSize());
    const floatPoint centre{4.0f, 4.0f};
    int blackObjects = 0;
    for (int i = 0; i < 3; ++i) {
        auto* path = dynamic_cast<CPathObj*>(group->GetChild(i));
        ASSERT_NE(path, nullptr);
        const double area = std::fabs(SignedArea(path->m_path));
        if (path->GetColor() == RGB(0, 0, 0)) {
            ++blackObjects;
            EXPECT_NEAR(32.0, area, 1e-4);
            EXPECT_EQ(0, path->m_path.IsInside(centre, 0));
        } else if (area < 5) {
            EXPECT_NEAR(4.0, area, 1e-4);
            EXPECT_EQ(1, path->m_path.IsInside(centre, 0));
        } else {
            EXPECT_NEAR(64.0 - 36.0, area, 1e-4);
        }
    }
    EXPECT_EQ(1, blackObjects);
}

TEST_F(TraceModeTest, LayersOfManyPassesStopAtTheLastLayer) {
    // 200 colours, one a pixel, on a bitmap on layer 1.
    std::vector<COLORREF> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(RGB(i, (i * 7) & 0xFF, 255 - i));
    auto each = [](int x, int row) { return unsigned(row * 20 + x); };
    CBitmapObj* bitmap = MakeBitmap(20, 10, 8, colours, each, {0, 0}, 1.0f);
    bitmap->SetLayer(1, 0);
    Options().Trace.MaxColors = 255;
    StartOn(bitmap);
    Command(TraceIds::Run);
    ASSERT_EQ(200, Tool()->passCount);
    Leave(IDYES);
    auto* group = dynamic_cast<CGroupObj*>(Last());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(200, group->m_children.GetSize());
    for (int i = 0; i < group->m_children.GetSize(); ++i) {
        const int layer = group->GetChild(i)->GetLayer();
        EXPECT_EQ(std::min(i + 2, 127), layer) << i;
    }
}

TEST_F(TraceModeTest, EscapeDropsTheTraceAndKeysOnlyBeep) {
    StartOn(LBitmap());
    SdResetBeeps();
    sdtest::KeyDown('A');
    sdtest::KeyUp('A');
    EXPECT_EQ(1, SdBeepCount());
    // Escape waiting in the queue stops the trace at its first poll.
    view->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    view->SendMessage(WM_COMMAND, TraceIds::Run, 0);
    EXPECT_EQ(0, Tool()->tracedPath.subPaths.Filled());
    ASSERT_NE(Tool(), nullptr);
    // A trace afterwards works, and Escape left nothing to accept.
    sdtest::PumpInput();
    Command(TraceIds::Run);
    EXPECT_GT(Tool()->tracedPath.subPaths.Filled(), 0);
    Leave(IDNO);
}

TEST_F(TraceModeTest, MaskModeReplacesTheContourOfTheBitmap) {
    CBitmapObj* bitmap =
        MakeBitmap(8, 6, 1, {RGB(255, 255, 255), RGB(0, 0, 0)}, LShape, {10, 20}, 0.5f, true);
    StartOn(bitmap);
    const int objects = doc->m_sheet.GetSize();
    ASSERT_TRUE(Enabled(TraceIds::MaskMode));
    Command(TraceIds::MaskMode);
    EXPECT_EQ(1, Tool()->maskMode);
    Command(TraceIds::Run);
    EXPECT_EQ(1, Tool()->passCount);
    Leave(IDYES);
    EXPECT_EQ(objects, doc->m_sheet.GetSize());
    EXPECT_NEAR(11 * 0.25, std::fabs(SignedArea(bitmap->m_path)), 1e-4);
    EXPECT_EQ(1, bitmap->m_path.IsInside(floatPoint{12.75f, 20.75f}, 0));
    EXPECT_EQ("Vectorize", LastStep());
}

TEST_F(TraceModeTest, AutomaticReductionMergesCloseColoursOfTheWorkingPicture) {
    // Two dark greys and white in bands: 20 % of their mean distance merges the greys, 1 %
    // does not.
    const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(10, 10, 10), RGB(255, 255, 255)};
    auto bands = [](int x, int) { return unsigned(x / 2); };
    StartOn(MakeBitmap(6, 2, 8, colours, bands, {0, 0}, 1.0f));
    ASSERT_NE(Tool()->workingBitmap, nullptr);
    EXPECT_EQ(16, Tool()->colorCount);
    EXPECT_EQ(4, Tool()->workingBitmap->bitmap->image.GetBitsPerPixel());
    EXPECT_FALSE(Tool()->percentField.IsWindowEnabled());
    Command(TraceIds::AutoReduce);
    EXPECT_EQ(2, Tool()->colorCount);
    EXPECT_EQ(1, Tool()->workingBitmap->bitmap->image.GetBitsPerPixel());
    CString shown;
    Tool()->colorField.GetWindowText(shown);
    EXPECT_STREQ("2", LPCSTR(shown));
    EXPECT_FALSE(Tool()->colorField.IsWindowEnabled());
    EXPECT_TRUE(Tool()->percentField.IsWindowEnabled());
    // A percentage typed and left is taken.
    Tool()->percentField.SetWindowText("1");
    frame->OnCmdMsg(TraceIds::PercentField, int(EN_KILLFOCUS), nullptr, nullptr);
    EXPECT_EQ(1.0f, Options().Trace.AutoPercent);
    EXPECT_EQ(3, Tool()->colorCount);
    EXPECT_EQ(4, Tool()->workingBitmap->bitmap->image.GetBitsPerPixel());
    // The source keeps its picture.
    auto* source = dynamic_cast<CBitmapObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(8, source->bitmap->image.GetBitsPerPixel());
    Leave(IDNO);
}

// Black discs with anti-aliased edges on white, traced with the program's defaults: the two
// discs and nothing else (no slivers along their edges, no rectangle of the paper).
TEST_F(TraceModeTest, AnAntiAliasedTwoTonePictureTracesToItsShapesWithTheDefaults) {
    Options().Trace.AutoReduction = TraceOptions::DefaultAutoReduction;
    std::vector<COLORREF> greys;
    for (int v = 0; v < 256; ++v)
        greys.push_back(RGB(v, v, v));
    // Each pixel's grey from the part of it the discs cover (4 x 4 samples).
    auto discs = [](int x, int row) {
        int covered = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                const double px = x + (sx + 0.5) / 4, py = row + (sy + 0.5) / 4;
                for (double cx : {30.0, 90.0})
                    if (std::hypot(px - cx, py - 30) < 20) {
                        ++covered;
                        break;
                    }
            }
        return unsigned(255 - covered * 255 / 16);
    };
    StartOn(MakeBitmap(120, 60, 8, greys, discs, {0, 0}, 0.5f));
    EXPECT_EQ(2, Tool()->colorCount);
    Command(TraceIds::Run);
    EXPECT_EQ(1, Tool()->passCount);
    const int objects = doc->m_sheet.GetSize();
    Leave(IDYES);
    ASSERT_EQ(objects + 1, doc->m_sheet.GetSize());
    auto* path = dynamic_cast<CPathObj*>(Last());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(2, path->m_path.subPaths.Filled()) << "one contour a disc";
    // Two discs of radius 10 mm; the paper's rectangle would be 60 x 30 mm.
    EXPECT_NEAR(2 * M_PI * 100, std::fabs(SignedArea(path->m_path)), 2 * M_PI * 100 * 0.05);
    const floatBBox& box = path->m_path.accBox;
    EXPECT_NEAR(50, box.right - box.left, 1.5);
    EXPECT_NEAR(20, box.top - box.bottom, 1.5);
}

} // namespace

// The right button over the working picture shows the selection tools' menu of the selection
// (not the view's own), its items the trace tool cannot carry out greyed; nothing is done.
TEST_F(TraceModeTest, TheRightButtonShowsTheSelectionsMenu) {
    StartOn(LBitmap());
    SdClearPopupMenus();
    CRect client;
    view->GetClientRect(&client);
    sdtest::Click(view->m_hWnd, client.Width() / 2, client.Height() / 2, true);
    const auto menus = SdPopupMenuLog();
    ASSERT_EQ(1u, menus.size());
    EXPECT_EQ(view->m_hWnd, menus[0].owner);
    auto state = [&](UINT id) -> int {
        for (const SdPopupMenuItem& item : menus[0].items)
            if (item.id == id) return (item.state & MF_GRAYED) ? 0 : 1;
        return -1;
    };
    // Copy is the view's, for the selection tools only; Properties and Trace are the selection
    // tool's own.
    EXPECT_EQ(0, state(SelectIds::Copy));
    EXPECT_EQ(0, state(SelectIds::Properties));
    EXPECT_EQ(0, state(TraceIds::Start));
    EXPECT_EQ(-1, state(ID_ZOOM_TOOL)) << "the view's own menu";
    ASSERT_NE(nullptr, Tool());
    SdClearPopupMenus();
    Leave(IDNO);
}

// A palette pick while tracing: the fill colour becomes the working picture's first colour
// (two-colour pictures), the outline colour the feedback's; the program keeps drawing light
// grey outlines meanwhile.
TEST_F(TraceModeTest, PalettePicksColourTheWorkingPictureAndTheFeedback) {
    StartOn(LBitmap());
    CPaletteBar& bar = frame->paletteBar;
    bar.SetColors({RGB(200, 30, 40), RGB(10, 120, 250)});
    const int cell = bar.cellSize;
    const RGBQUAD* table = Tool()->workingBitmap->bitmap->image.GetColorTab();
    const COLORREF other = RGB(table[1].rgbRed, table[1].rgbGreen, table[1].rgbBlue);
    sdtest::Click(bar.grid.m_hWnd, cell / 2, cell / 2);
    sdtest::PumpInput();
    table = Tool()->workingBitmap->bitmap->image.GetColorTab();
    EXPECT_EQ(RGB(200, 30, 40), RGB(table[0].rgbRed, table[0].rgbGreen, table[0].rgbBlue));
    EXPECT_EQ(other, RGB(table[1].rgbRed, table[1].rgbGreen, table[1].rgbBlue));
    sdtest::Click(bar.grid.m_hWnd, cell + cell / 2, cell / 2, true);
    sdtest::PumpInput();
    EXPECT_EQ(RGB(10, 120, 250), Options().Trace.FeedbackColor);
    EXPECT_EQ(TraceIds::LightGrey, Settings().DefaultOutlineColor);
    // The source picture keeps its colours.
    auto* source = dynamic_cast<CBitmapObj*>(doc->m_sheet.GetObj(0));
    ASSERT_NE(source, nullptr);
    const RGBQUAD kept = source->bitmap->image.GetColorTab()[0];
    EXPECT_EQ(RGB(255, 255, 255), RGB(kept.rgbRed, kept.rgbGreen, kept.rgbBlue));
    Leave(IDNO);
}
