// The fill tool in the program's view: fountain fills shared by the selection, handle drags
// and clicks, kind and count changes, stops added by double-click and palette drops, and
// textures pasted from the clipboard.
#include <algorithm>
#include <cstdint>

#include <effects/FillMode.h>
#include <effects/TransparencyMode.h>
#include <mfc/CFile.h>
#include <mfc/CToolBar.h>
#include <model/CFountainFill.h>
#include <model/CGroupObj.h>
#include <model/CObjTreeIterator.h>
#include <model/CSign.h>
#include <model/CTextureFill.h>
#include <rasterkit/CDib.h>
#include <shared/CSharedBmp.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <testing/DialogDriver.h>
#include <win32/FontTesting.h>
#include <win32/clipboard.h>
#include <win32/commdlg.h>

#include "FillViewFixture.h"

using namespace filltest;

namespace {

class FillViewTest : public FillViewFixture {
protected:
    void SetUp() override {
        FillViewFixture::SetUp();
        Command(FillIds::FillTool);
        ASSERT_NE(Tool(), nullptr);
    }
    void TearDown() override {
        // AddLettering's font set stays only for its own test.
        SdUseSystemFonts();
        FillViewFixture::TearDown();
    }
    FillMode* Tool() const { return dynamic_cast<FillMode*>(view->mode); }
    CFountainFill* Fountain(CSignObj* obj) const { return dynamic_cast<CFountainFill*>(obj->m_pFill); }
    // "SIGN" in DejaVu Sans Bold, 30 mm high, at (20, 100).
    CTextObj* AddLettering() {
        SdUseFontFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        LetteringSettings lettering;
        lettering.DefaultFont = "DejaVu Sans Bold";
        lettering.Style.size = 30;
        auto* text = new CTextObj(20, 100, nullptr, 0, 0);
        CFontCache cache;
        for (const char* c = "SIGN"; *c; ++c)
            text->GetLine(0)->m_children.Add(MakeCharacter(std::uint16_t(*c), nullptr, text,
                                                           text->GetLine(0), cache, lettering));
        text->LayoutText(0);
        text->RefreshBBox();
        doc->AddObject(text, FALSE, -1);
        doc->m_sheet.CountLayerObjects();
        doc->RecalcBounds();
        return text;
    }
    // A box 100 x 50 at (10, 10) with a linear fountain from yellow at the top to black at the
    // bottom: stop 0 at (60, 60), stop 1 at (60, 10).
    CPathObj* AddFilledBox() {
        CPathObj* box = AddBox(10, 10, 110, 60);
        SelectOnly({box});
        Command(FillIds::KindFirst);
        return box;
    }
    void Notify(UINT id, int code) { Tool()->OnCmdMsg(id, code, nullptr, nullptr); }
};

TEST_F(FillViewTest, TheMenuStartsTheToolWithItsBarAndTheTransparencyToolReplacesIt) {
    EXPECT_EQ(RUNTIME_CLASS(FillMode), view->mode->GetRuntimeClass());
    CToolBar* bar = view->GetModeToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(7, bar->CommandToIndex(FillIds::KindFirst));
    EXPECT_EQ(15, bar->CommandToIndex(FillIds::TextureFile));
    ASSERT_NE(nullptr, Tool()->kindCombo.m_hWnd);
    EXPECT_EQ(7, Tool()->kindCombo.GetCount());
    EXPECT_EQ(13, Tool()->countCombo.GetCount());
    EXPECT_EQ(2, Tool()->textureModeCombo.GetCount());
    // Nothing selected: the lists are off.
    EXPECT_FALSE(Tool()->kindCombo.IsWindowEnabled());

    // The transparency tool is a fill tool, but the fill command ticks only the fill tool.
    Command(FillIds::TransparencyTool);
    EXPECT_EQ(RUNTIME_CLASS(TransparencyMode), view->mode->GetRuntimeClass());
    UpdateProbe fillItem(FillIds::FillTool), transparencyItem(FillIds::TransparencyTool);
    view->OnCmdMsg(FillIds::FillTool, CN_UPDATE_COMMAND_UI, &fillItem, nullptr);
    view->OnCmdMsg(FillIds::TransparencyTool, CN_UPDATE_COMMAND_UI, &transparencyItem, nullptr);
    EXPECT_EQ(0, fillItem.checked);
    EXPECT_EQ(1, transparencyItem.checked);
    Command(FillIds::FillTool);
    EXPECT_EQ(RUNTIME_CLASS(FillMode), view->mode->GetRuntimeClass());
    Command(SelectToolIds::Select);
    EXPECT_EQ(nullptr, Tool());
}

TEST_F(FillViewTest, ANewFountainIsOneFillSharedByTheSelectionAndItsHandlesShowOnlyThen) {
    CPathObj* a = AddBox(10, 10, 60, 40);
    CPathObj* b = AddBox(80, 10, 130, 40);
    CTextObj* sign = AddLettering();
    ASSERT_GT(sign->GetLine(0)->m_children.GetSize(), 3);
    SelectOnly({a, b, sign});
    const int steps = doc->GetStepCount();
    Command(FillIds::KindFirst + 1);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Setting Fill", LastStep());
    CFountainFill* fill = Fountain(a);
    ASSERT_NE(nullptr, fill);
    EXPECT_EQ(Gradient::Conical, fill->m_nKind);
    EXPECT_EQ(fill, b->m_pFill);
    // Every object of the lettering's tree shares it too.
    CObjTreeIterator it(&doc->m_sheet);
    for (it.First(); !it.IsDone(); it.Next())
        EXPECT_EQ(fill, it.Current()->m_pFill);
    ASSERT_EQ(1, Tool()->fills.GetSize());
    EXPECT_EQ(fill, Tool()->TheFill());
    EXPECT_EQ(RGB(255, 255, 0), fill->GetStopColor(0));
    EXPECT_EQ(RGB(0, 0, 0), fill->GetStopColor(1));
    // The fill spans the selection: its centre is the selection's.
    const floatBBox& box = doc->m_sheet.m_bbSelection;
    EXPECT_FLOAT_EQ((box.left + box.right) / 2, fill->m_origin.x);
    EXPECT_TRUE(Tool()->kindCombo.IsWindowEnabled());
    EXPECT_EQ(2, Tool()->kindCombo.GetCurSel());

    // One object with a fill of its own: two fills, no handles, the lists off.
    CFillObj* other = fill->Clone();
    b->SetFill(other);
    view->mode->OnDocumentChanged();
    EXPECT_EQ(2, Tool()->fills.GetSize());
    EXPECT_EQ(nullptr, Tool()->TheFill());
    EXPECT_FALSE(Tool()->kindCombo.IsWindowEnabled());
    const floatPoint centre = fill->m_origin;
    floatPoint p = centre;
    EXPECT_EQ(-1, Tool()->HitFillHandle(p, nullptr));
}

TEST_F(FillViewTest, AHandleDragIsOneStepAndUndoGivesTheSameBytesAClickChangesNothing) {
    CPathObj* box = AddFilledBox();
    CFountainFill* fill = Fountain(box);
    ASSERT_NE(nullptr, fill);
    EXPECT_FLOAT_EQ(60, fill->m_origin.x);
    EXPECT_FLOAT_EQ(60, fill->m_origin.y);
    const std::vector<BYTE> before = StoredBytes();
    const int steps = doc->GetStepCount();

    // A click on the handle: no step, the fill untouched.
    ClickAt(At(60, 60));
    EXPECT_EQ(steps, doc->GetStepCount());
    EXPECT_EQ(fill, box->m_pFill);
    EXPECT_EQ(0, Tool()->highlighted);

    // 30 pixels to the right: one "Setting Fill", the stop moved by 30 pixels.
    const CPoint from = At(60, 60);
    Drag(from, CPoint(from.x + 30, from.y));
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ("Setting Fill", LastStep());
    CFountainFill* moved = Fountain(box);
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(fill, moved);
    EXPECT_NEAR(Seen({60, 60}).x + 30 * Pixel(), moved->m_origin.x, Pixel() / 2);
    EXPECT_FLOAT_EQ(10, moved->m_axis.y);
    EXPECT_EQ(nullptr, Tool()->dragCopy);

    Command(ID_EDIT_UNDO);
    EXPECT_EQ(before, StoredBytes());
    ASSERT_EQ(1, Tool()->fills.GetSize());
    EXPECT_FLOAT_EQ(60, Fountain(box)->m_origin.x);
}

TEST_F(FillViewTest, AnotherKindKeepsTheGeometryAndColoursTheSameKindRecordsNothing) {
    CPathObj* box = AddFilledBox();
    // A third stop in the middle of the axis, by double-click.
    const CPoint middle = At(60, 35);
    sdtest::DoubleClick(view->m_hWnd, middle.x, middle.y);
    CFountainFill* fill = Fountain(box);
    ASSERT_EQ(3, int(fill->m_nodes.Filled()));
    const COLORREF mid = fill->GetStopColor(1);
    const floatPoint origin = fill->m_origin, axis = fill->m_axis;
    const int steps = doc->GetStepCount();

    Tool()->kindCombo.SetCurSel(3);
    Notify(FillIds::KindCombo, CBN_SELENDOK);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    CFountainFill* radial = Fountain(box);
    ASSERT_NE(nullptr, radial);
    EXPECT_EQ(Gradient::Radial, radial->m_nKind);
    EXPECT_FLOAT_EQ(origin.x, radial->m_origin.x);
    EXPECT_FLOAT_EQ(origin.y, radial->m_origin.y);
    EXPECT_FLOAT_EQ(axis.x, radial->m_axis.x);
    EXPECT_FLOAT_EQ(axis.y, radial->m_axis.y);
    ASSERT_EQ(3, int(radial->m_nodes.Filled()));
    EXPECT_EQ(RGB(255, 255, 0), radial->GetStopColor(0));
    EXPECT_EQ(mid, radial->GetStopColor(1));
    EXPECT_EQ(RGB(0, 0, 0), radial->GetStopColor(2));
    // The same kind again: nothing.
    Notify(FillIds::KindCombo, CBN_SELENDOK);
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    EXPECT_EQ(radial, box->m_pFill);
    // No fill: the fill goes.
    Tool()->kindCombo.SetCurSel(0);
    Notify(FillIds::KindCombo, CBN_SELENDOK);
    EXPECT_EQ(nullptr, box->m_pFill);
    EXPECT_EQ("Setting Fill", LastStep());
}

TEST_F(FillViewTest, TheCountTakesThreeToAHundredAndBeepsOtherwise) {
    CPathObj* box = AddBox(10, 10, 110, 60);
    SelectOnly({box});
    Command(FillIds::KindFirst + 3);
    ASSERT_NE(nullptr, Fountain(box));
    EXPECT_EQ(Gradient::Polygon, Fountain(box)->m_nKind);
    EXPECT_TRUE(Tool()->countCombo.IsWindowEnabled());
    // The list's second entry, 4, is the count of a new polygon.
    EXPECT_EQ(4, Fountain(box)->m_nSides);
    const struct {
        const char* text;
        int sides;
        int beeps;
    } cases[] = {{"12", 12, 0}, {"2", 12, 1}, {"101", 12, 1}, {"x", 12, 1}, {"100", 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SdResetBeeps();
        const int steps = doc->GetStepCount();
        // The list's field tells the tool of the change itself (CBN_EDITCHANGE).
        Tool()->countCombo.SetWindowText(c.text);
        sdtest::PumpInput();
        EXPECT_EQ(c.sides, Fountain(box)->m_nSides);
        EXPECT_EQ(c.beeps, SdBeepCount());
        EXPECT_EQ(steps + (c.beeps == 0 ? 1 : 0), doc->GetStepCount());
    }
    // The star's ratio field: 10..90 percent.
    Command(FillIds::KindLast);
    EXPECT_TRUE(Tool()->percentField.IsWindowEnabled());
    Tool()->percentField.SetWindowText("30");
    Notify(FillIds::PercentField, EN_KILLFOCUS);
    EXPECT_FLOAT_EQ(0.3f, Fountain(box)->m_fStarRatio);
    SdResetBeeps();
    Tool()->percentField.SetWindowText("95");
    Notify(FillIds::PercentField, EN_KILLFOCUS);
    EXPECT_FLOAT_EQ(0.3f, Fountain(box)->m_fStarRatio);
    EXPECT_EQ(1, SdBeepCount());
}

TEST_F(FillViewTest, DoubleClickAndAPaletteDropAddAStop) {
    CPathObj* box = AddFilledBox();
    // Off the axis a double-click beeps.
    SdResetBeeps();
    const CPoint off = At(30, 35);
    sdtest::DoubleClick(view->m_hWnd, off.x, off.y);
    EXPECT_EQ(1, SdBeepCount());
    ASSERT_EQ(2, int(Fountain(box)->m_nodes.Filled()));

    const CPoint middle = At(60, 35);
    sdtest::DoubleClick(view->m_hWnd, middle.x, middle.y);
    CFountainFill* fill = Fountain(box);
    ASSERT_EQ(3, int(fill->m_nodes.Filled()));
    // The colour the gradient had there, about halfway from yellow to black.
    const COLORREF mid = fill->GetStopColor(1);
    EXPECT_NEAR(127, int(mid & 0xFF), 8);
    EXPECT_EQ(0, int((mid >> 16) & 0xFF));
    EXPECT_EQ(1, Tool()->highlighted);
    EXPECT_EQ("Setting Fill", LastStep());

    // A palette colour dropped on the axis: a stop of that colour there.
    frame->paletteBar.draggedColor = RGB(0, 200, 0);
    const CPoint lower = At(60, 20);
    const int steps = doc->GetStepCount();
    EXPECT_TRUE(view->mode->OnCtrlDrop(&frame->paletteBar, MK_LBUTTON, lower.x, lower.y));
    fill = Fountain(box);
    ASSERT_EQ(4, int(fill->m_nodes.Filled()));
    EXPECT_EQ(RGB(0, 200, 0), fill->GetStopColor(Tool()->highlighted));
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    // Beside the fill: nothing.
    const CPoint beside = At(20, 20);
    EXPECT_TRUE(view->mode->OnCtrlDrop(&frame->paletteBar, MK_LBUTTON, beside.x, beside.y));
    EXPECT_EQ(steps + 1, doc->GetStepCount());

    // The palette's pick onto the highlighted stop.
    Settings().DefaultFillColor = RGB(1, 2, 3);
    const int highlighted = Tool()->highlighted;
    // While a control drag is under way the palette's pick is not the stop's: a beep.
    frame->colorDrag = 1;
    SdResetBeeps();
    Command(FillIds::ColorsChanged);
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(steps + 1, doc->GetStepCount());
    frame->colorDrag = 0;
    Command(FillIds::ColorsChanged);
    EXPECT_EQ(RGB(1, 2, 3), Fountain(box)->GetStopColor(highlighted));
    EXPECT_EQ(steps + 2, doc->GetStepCount());
}

namespace {

// A 300 x 150 picture at 150 pixels per inch on the clipboard as CF_DIB: red left, blue right.
void PutPictureOnClipboard(HWND owner) {
    CDib dib(300, 150, 24);
    dib.Fill(255, 0, 0, 150, 150, 0, 0);
    dib.Fill(0, 0, 255, 150, 150, 150, 0);
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    ::SetClipboardData(CF_DIB, dib.Copy());
    ::CloseClipboard();
}

} // namespace

TEST_F(FillViewTest, APastedTextureTakesItsNaturalSizeAndTurnsGrey) {
    CPathObj* box = AddBox(10, 10, 110, 60);
    UpdateProbe paste(FillIds::Paste);
    ASSERT_TRUE(::OpenClipboard(view->m_hWnd));
    ::EmptyClipboard();
    ::CloseClipboard();
    SelectOnly({box});
    view->OnCmdMsg(FillIds::Paste, CN_UPDATE_COMMAND_UI, &paste, nullptr);
    EXPECT_EQ(0, paste.enabled);
    PutPictureOnClipboard(view->m_hWnd);
    view->OnCmdMsg(FillIds::Paste, CN_UPDATE_COMMAND_UI, &paste, nullptr);
    EXPECT_EQ(1, paste.enabled);
    UpdateProbe special(FillIds::PasteSpecial);
    view->OnCmdMsg(FillIds::PasteSpecial, CN_UPDATE_COMMAND_UI, &special, nullptr);
    EXPECT_EQ(0, special.enabled);

    Command(FillIds::Paste);
    auto* texture = dynamic_cast<CTextureFill*>(box->m_pFill);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->m_pBitmap);
    EXPECT_EQ(300, texture->m_pBitmap->image.GetWidth());
    EXPECT_FALSE(texture->m_pBitmap->image.IsGrayScale());
    EXPECT_EQ("Setting Fill", LastStep());
    EXPECT_EQ(6, Tool()->kindCombo.GetCurSel());
    EXPECT_TRUE(Tool()->textureModeCombo.IsWindowEnabled());

    // At its natural size, 300 x 150 pixels at 150 dpi: 50.8 x 25.4 mm about the centre.
    Command(FillIds::NaturalSize);
    texture = dynamic_cast<CTextureFill*>(box->m_pFill);
    ASSERT_NE(nullptr, texture);
    EXPECT_NEAR(50.8, std::hypot(texture->m_xAxis.x - texture->m_origin.x,
                                 texture->m_xAxis.y - texture->m_origin.y), 1e-3);
    EXPECT_NEAR(25.4, std::hypot(texture->m_yAxis.x - texture->m_origin.x,
                                 texture->m_yAxis.y - texture->m_origin.y), 1e-3);
    EXPECT_NEAR(60 - 25.4, std::min(texture->m_origin.x, texture->m_xAxis.x), 1e-3);

    // Grey: a grey copy of the picture of its own; the clipboard's fill keeps its colours.
    CSharedBmp* coloured = texture->m_pBitmap;
    Command(FillIds::Grey);
    texture = dynamic_cast<CTextureFill*>(box->m_pFill);
    ASSERT_NE(nullptr, texture);
    EXPECT_NE(coloured, texture->m_pBitmap);
    EXPECT_TRUE(texture->m_pBitmap->image.IsGrayScale());
    // Grey again: a beep, nothing changes.
    SdResetBeeps();
    const int steps = doc->GetStepCount();
    Command(FillIds::Grey);
    EXPECT_EQ(1, SdBeepCount());
    EXPECT_EQ(steps, doc->GetStepCount());

    // The transparency tool pastes grey at once.
    Command(FillIds::TransparencyTool);
    Command(FillIds::Paste);
    auto* mask = dynamic_cast<CTextureFill*>(box->m_pTransparencyFill);
    ASSERT_NE(nullptr, mask);
    EXPECT_TRUE(mask->m_pBitmap->image.IsGrayScale());
}

TEST_F(FillViewTest, ATextureFileIsChosenInTheFileDialogAndGreyInTheTransparencyTool) {
    const std::filesystem::path folder = DataFolder() / "textures";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "stripes.bmp").string();
    {
        CDib dib(40, 20, 24);
        dib.Fill(255, 0, 0, 20, 20, 0, 0);
        dib.Fill(0, 0, 255, 20, 20, 20, 0);
        CFile out(file.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_GT(dib.Save(out), 0);
    }
    CPathObj* box = AddBox(10, 10, 110, 60);
    SelectOnly({box});
    // Cancelled: nothing changes.
    const int steps = doc->GetStepCount();
    SetDialogScriptForClass("CFileDialog", [](HWND hwnd) { sdtest::Click(hwnd, IDCANCEL); });
    Command(FillIds::TextureFile);
    EXPECT_EQ(nullptr, box->m_pFill);
    EXPECT_EQ(steps, doc->GetStepCount());

    SetDialogScriptForClass("CFileDialog", [&](HWND hwnd) {
        sdtest::Type(hwnd, edt1, file);
        sdtest::Click(hwnd, IDOK);
    });
    Command(FillIds::TextureFile);
    auto* texture = dynamic_cast<CTextureFill*>(box->m_pFill);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->m_pBitmap);
    EXPECT_EQ(40, texture->m_pBitmap->image.GetWidth());
    EXPECT_FALSE(texture->m_pBitmap->image.IsGrayScale());
    EXPECT_EQ(folder.string(), std::string(LPCSTR(Settings().TexturePath)));
    EXPECT_EQ(steps + 1, doc->GetStepCount());

    // The transparency tool: the same file, grey.
    Command(FillIds::TransparencyTool);
    Command(FillIds::TextureFile);
    auto* mask = dynamic_cast<CTextureFill*>(box->m_pTransparencyFill);
    ASSERT_NE(nullptr, mask);
    EXPECT_TRUE(mask->m_pBitmap->image.IsGrayScale());
    EXPECT_NE(texture->m_pBitmap, mask->m_pBitmap);
    EXPECT_EQ(texture, box->m_pFill);
}

TEST_F(FillViewTest, TheFillsMenuOffersItsItemsByTheFill) {
    CPathObj* box = AddBox(10, 10, 110, 60);
    SelectOnly({box});
    auto state = [](const SdPopupMenuRecord& popup, UINT id) {
        for (const SdPopupMenuItem& item : popup.items)
            if (item.id == id) return int(item.state & (MF_GRAYED | MF_DISABLED));
        return -1;
    };
    ClickAt(At(60, 35), true);
    SdPopupMenuRecord popup = sdtest::LastPopupMenu();
    for (UINT id : {FillIds::Fit, FillIds::NaturalSize, FillIds::Grey})
        EXPECT_NE(0, state(popup, id)) << id;
    Command(FillIds::KindFirst);
    // Fit works on a fountain fill; the texture items stay off. Chosen: the fill is fitted
    // again after a handle moved.
    const CPoint handle = At(60, 60);
    Drag(handle, CPoint(handle.x + 30, handle.y));
    ASSERT_NE(60, Fountain(box)->m_origin.x);
    sdtest::ChooseFromPopupMenus({FillIds::Fit});
    ClickAt(At(30, 35), true);
    popup = sdtest::LastPopupMenu();
    EXPECT_EQ(0, state(popup, FillIds::Fit));
    EXPECT_NE(0, state(popup, FillIds::NaturalSize));
    EXPECT_NE(0, state(popup, FillIds::Grey));
    sdtest::PumpInput();
    EXPECT_FLOAT_EQ(60, Fountain(box)->m_origin.x);
    EXPECT_EQ("Setting Fill", LastStep());
}

} // namespace
