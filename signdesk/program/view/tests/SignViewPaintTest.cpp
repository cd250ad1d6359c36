// The view on the screen: page, objects layer by layer, guide lines, marked box, font-editing
// guides, and the off-screen bands the content is painted through.

#include <algorithm>
#include <cmath>

#include <mfc/CWaitCursor.h>
#include <pathkit/DevicePointScope.h>
#include <sheet/SheetSettings.h>
#include <testing/DibCanvas.h>
#include <testing/InputDriver.h>

#include "HeapProbe.h"
#include "SignViewTestSupport.h"
#include "view/FontEditLayout.h"
#include "view/Services.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGuide = RGB(192, 192, 192); // the grid colour NOTXOR'ed on white paper

// Counts its paints: a group-like object on the mixed layer.
class CountingObj : public CSignObj {
public:
    signed char GetLayer() override { return NO_LAYER; }
    void Paint(CDC*, const floatTMatrix&, int, int layer, int, const PaintContext&) override {
        layers.push_back(layer);
    }
    std::vector<int> layers;
};

// A square path that counts its paints.
class CountingSquare : public CPathObj {
public:
    void Paint(CDC* pDC, const floatTMatrix& m, int mode, int layer, int flag,
               const PaintContext& context) override {
        ++painted;
        CPathObj::Paint(pDC, m, mode, layer, flag, context);
    }
    static inline int painted = 0;
};

// The clean-up sheet open on its alignment page.
struct AligningSheet : ViewToolWindow {
    BOOL Create(CSignView*) override { return TRUE; }
    BOOL IsOpen() const override { return TRUE; }
    void Destroy() override {}
    BOOL GetAlignmentLine(BOOL& horizontal, float& value) const override {
        horizontal = TRUE;
        value = 300;
        return TRUE;
    }
};

class SignViewPaintTest : public SignViewTest {};

} // namespace

TEST_F(SignViewPaintTest, PageShadowAndObjectsAtTheirPlacesWhoeverDrawsThePage) {
    StartApp(1000, 600);
    AddSquare(100, 100, 100, RGB(255, 0, 0));
    AddSquare(600, 300, 100, RGB(0, 0, 255), 5);
    for (BOOL ownPage : {FALSE, TRUE}) {
        SCOPED_TRACE(ownPage ? "the view's own page" : "the framework's page");
        view->OwnPage = ownPage;
        const SdGdiImage pic = Picture();
        const CPoint lb = Client(0, 0), rt = Client(1000, 600);
        ASSERT_GT(lb.x, 4);
        ASSERT_GT(rt.y, 4);
        const int midY = (lb.y + rt.y) / 2;
        EXPECT_EQ(pic.at(lb.x - 4, midY), ::GetSysColor(COLOR_APPWORKSPACE));
        EXPECT_EQ(pic.at(Client(500, 500).x, Client(500, 500).y), kWhite);
        EXPECT_EQ(pic.at(rt.x + 2, midY), RGB(0, 0, 0));
        EXPECT_EQ(pic.at((lb.x + rt.x) / 2, lb.y + 2), RGB(0, 0, 0));
        EXPECT_EQ(pic.at(Client(150, 150).x, Client(150, 150).y), RGB(255, 0, 0));
        EXPECT_EQ(pic.at(Client(650, 350).x, Client(650, 350).y), RGB(0, 0, 255));
        // Just outside the first square: paper.
        EXPECT_EQ(pic.at(Client(95, 150).x, Client(95, 150).y), kWhite);
    }
}

TEST_F(SignViewPaintTest, HiddenLayersAreNotPainted) {
    StartApp();
    AddSquare(400, 200, 100, RGB(0, 160, 0), 2);
    const CPoint c = Client(450, 250);
    EXPECT_EQ(Picture().at(c.x, c.y), RGB(0, 160, 0));
    doc->m_sheet.SetLayerVisible(2, FALSE);
    EXPECT_EQ(Picture().at(c.x, c.y), kWhite);
}

TEST_F(SignViewPaintTest, TheOutlineViewPaintsInTheColoursOfItsSettings) {
    StartApp();
    AddSquare(400, 200, 100, RGB(0, 160, 0), 2);
    const auto count = [](const SdGdiImage& pic, COLORREF c) {
        return std::count(pic.pixels.begin(), pic.pixels.end(), c);
    };
    settings.Doc.Detail = 0;
    settings.Doc.Colors.LineColor = RGB(0, 0, 200);
    SdGdiImage pic = Picture();
    EXPECT_GT(count(pic, RGB(0, 0, 200)), 100);
    EXPECT_EQ(count(pic, RGB(0, 160, 0)), 0);
    // A change of the settings is painted at once; the colours are those of the view's own
    // settings, not of some program-wide copy.
    settings.Doc.Colors.LineColor = RGB(200, 0, 200);
    pic = Picture();
    EXPECT_GT(count(pic, RGB(200, 0, 200)), 100);
    EXPECT_EQ(count(pic, RGB(0, 0, 200)), 0);
}

TEST_F(SignViewPaintTest, MixedLayerObjectPaintedOncePerShownLayerThatHoldsObjects) {
    StartApp();
    AddSquare(10, 10, 10, RGB(1, 1, 1), 1);
    AddSquare(30, 10, 10, RGB(2, 2, 2), 3);
    auto* counting = new CountingObj;
    doc->m_sheet.Add(counting);
    doc->m_sheet.CountLayerObjects();
    DibCanvas canvas(100, 100);

    view->DrawSheetObjects(&canvas.dc, view->worldToDevice, 0);
    EXPECT_EQ(counting->layers, (std::vector<int>{1, 3}));

    counting->layers.clear();
    doc->m_sheet.SetLayerVisible(3, FALSE);
    view->DrawSheetObjects(&canvas.dc, view->worldToDevice, 0);
    EXPECT_EQ(counting->layers, (std::vector<int>{1}));
}

TEST_F(SignViewPaintTest, GuideLinesSkipTheOneBeingEdited) {
    StartApp();
    view->guideLinesShown = TRUE;
    *doc->m_guideLines.Append() = GuideLine{500, 300, 3.14159265358979 / 2};
    *doc->m_guideLines.Append() = GuideLine{200, 100, 0};
    const CPoint vertical = Client(500, 450), horizontal = Client(700, 100);

    SdGdiImage pic = Picture();
    EXPECT_EQ(pic.at(vertical.x, vertical.y), kGuide);
    EXPECT_EQ(pic.at(horizontal.x, horizontal.y), kGuide);

    view->editedGuideLine = 0;
    pic = Picture();
    EXPECT_EQ(pic.at(vertical.x, vertical.y), kWhite);
    EXPECT_EQ(pic.at(horizontal.x, horizontal.y), kGuide);

    view->guideLinesShown = FALSE;
    pic = Picture();
    EXPECT_EQ(pic.at(horizontal.x, horizontal.y), kWhite);
}

TEST_F(SignViewPaintTest, MarkedBoxDrawnTwiceRestoresTheSurface) {
    StartApp();
    DibCanvas canvas(800, 600);
    canvas.Clear(kWhite);
    const SdGdiImage before = canvas.Read();
    view->markedBox = floatBBox(100, 100, 400, 400);

    view->DrawMarkedBox(&canvas.dc, view->worldToDevice);
    const SdGdiImage drawn = canvas.Read();
    // The middle of the bottom edge; the centre, where the diagonals cross, twice inverted.
    const CPoint edge = Client(250, 100), centre = Client(250, 250);
    EXPECT_EQ(drawn.at(edge.x, edge.y), RGB(0, 0, 0));
    EXPECT_EQ(drawn.at(centre.x, centre.y), kWhite);
    EXPECT_NE(drawn.pixels, before.pixels);

    view->DrawMarkedBox(&canvas.dc, view->worldToDevice);
    EXPECT_EQ(canvas.Read().pixels, before.pixels);
}

TEST_F(SignViewPaintTest, MarkedBoxShownByItsFlagAndSetAtTheFirstUpdate) {
    StartApp(1000, 600);
    // The middle half of the page.
    EXPECT_FLOAT_EQ(view->markedBox.left, 250);
    EXPECT_FLOAT_EQ(view->markedBox.right, 750);
    EXPECT_FLOAT_EQ(view->markedBox.bottom, 150);
    EXPECT_FLOAT_EQ(view->markedBox.top, 450);
    EXPECT_EQ(view->markedBoxShown, 0);
    const CPoint edge = Client(500, 150);
    EXPECT_EQ(Picture().at(edge.x, edge.y), kWhite);
    view->markedBoxShown = 1;
    EXPECT_EQ(Picture().at(edge.x, edge.y), RGB(0, 0, 0));
}

TEST_F(SignViewPaintTest, FontEditingGuidesBaseLineThreePixelsWide) {
    StartApp(620, 300);
    const SdGdiImage plain = Picture();
    doc->m_bFontEditing = 1;
    const SdGdiImage pic = Picture();
    // Between two cell lines, away from the dotted verticals.
    const CPoint base = Client(60, FontEditLayout::A), cap = Client(60, FontEditLayout::B);
    int baseRows = 0, capRows = 0;
    for (int dy = -4; dy <= 4; ++dy) {
        baseRows += pic.at(base.x, base.y + dy) == kGuide;
        capRows += pic.at(cap.x, cap.y + dy) == kGuide;
    }
    EXPECT_EQ(baseRows, 3);
    EXPECT_EQ(capRows, 1);
    EXPECT_EQ(plain.at(base.x, base.y), kWhite);
    // The first cell line runs from B down to A at x = D.
    const CPoint cell = Client(FontEditLayout::D, 150);
    int cellPixels = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            cellPixels += pic.at(cell.x + dx, cell.y + dy) == kGuide;
    EXPECT_GT(cellPixels, 0);
    EXPECT_LT(cellPixels, 13); // dotted
}

// ---- bands ----

TEST(SignViewBands, RowsPerBandKeepEveryBandWithinAMegabyteAndAtLeastOneRow) {
    struct Case {
        int w, h, rows;
    };
    for (const Case& c :
         {Case{1000, 349, 349}, Case{1000, 350, 349}, Case{800, 600, 436}, Case{349525, 1, 1},
          Case{349526, 2, 1}, Case{400000, 3, 1}, Case{0, 10, 0}, Case{10, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(CSignView::BandRows(c.w, c.h), c.rows);
    }
}

TEST_F(SignViewPaintTest, ClipBoxesSplitIntoBandsFromTheTop) {
    StartApp();
    LoggingMode* mode = InstallLoggingMode();
    {
        DibCanvas canvas(1000, 349);
        view->PaintBanded(&canvas.dc);
        EXPECT_EQ(mode->bands, (std::vector<CRect>{CRect(0, 0, 1000, 349)}));
    }
    mode->bands.clear();
    {
        DibCanvas canvas(1000, 350);
        view->PaintBanded(&canvas.dc);
        EXPECT_EQ(mode->bands,
                  (std::vector<CRect>{CRect(0, 0, 1000, 349), CRect(0, 349, 1000, 350)}));
    }
    mode->bands.clear();
    {
        // Wider than a band's bytes: one row at a time, and the paint ends.
        DibCanvas canvas(400000, 3);
        view->PaintBanded(&canvas.dc);
        EXPECT_EQ(mode->bands.size(), 3u);
    }
}

TEST_F(SignViewPaintTest, BandedPaintMatchesOnePaintAcrossTheSeam) {
    StartApp();
    // One pixel a millimetre, y up from the canvas's bottom row.
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 350);
    AddSquare(100, 0, 200, RGB(200, 30, 30));
    AddSquare(500, -20, 60, RGB(20, 30, 200));
    DibCanvas banded(1000, 350), whole(1000, 350);
    view->PaintBanded(&banded.dc);
    view->DrawSheetBackground(&whole.dc, &view->worldToDevice);
    view->DrawContent(&whole.dc, &view->worldToDevice);
    EXPECT_EQ(banded.Read().pixels, whole.Read().pixels);
    EXPECT_EQ(banded.Read().at(150, 349), RGB(200, 30, 30));
    EXPECT_EQ(banded.Read().at(150, 348), RGB(200, 30, 30));
}

TEST_F(SignViewPaintTest, AThickOutlineReachesIntoTheBandsBesideItsBox) {
    StartApp();
    // Ten pixels a millimetre: a 2 mm outline is 20 pixels wide.
    view->worldToDevice = floatTMatrix(10, 0, 0, -10, 0, 350);
    // An open line 0.5 mm above the first band's last row, its stroke reaching 10 pixels
    // either side, and a closed square with an outline.
    auto* line = new CPathObj;
    line->m_path.MoveTo({10, 0.5f + 1 / 10.0f});
    line->m_path.LineTo({60, 0.5f + 1 / 10.0f});
    line->m_path.ClosePath();
    line->m_path.Prepare();
    line->SetColor(RGB(0, 0, 0));
    line->SetOutlineColor(RGB(0, 160, 0));
    line->m_fOutlineWidth = 2;
    line->SetLayer(1, 1);
    line->RefreshBBox();
    doc->AddObject(line, FALSE, -1);
    DibCanvas banded(1000, 350), whole(1000, 350);
    view->PaintBanded(&banded.dc);
    view->DrawSheetBackground(&whole.dc, &view->worldToDevice);
    view->DrawContent(&whole.dc, &view->worldToDevice);
    const SdGdiImage a = banded.Read(), b = whole.Read();
    EXPECT_EQ(b.at(300, 349), RGB(0, 160, 0));
    EXPECT_EQ(b.at(300, 340), RGB(0, 160, 0));
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST_F(SignViewPaintTest, BandWithoutMemoryIsSkippedAndThePaintGoesOn) {
    StartApp();
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 350);
    AddSquare(0, 0, 400, RGB(200, 30, 30));
    LoggingMode* mode = InstallLoggingMode();
    DibCanvas canvas(1000, 350);
    canvas.Clear(RGB(1, 2, 3));
    const long skipped = view->SkippedBands;
    SdGdiFailCall("CreateDIBSection", 1);
    view->PaintBanded(&canvas.dc);
    SdGdiClearFailures();
    EXPECT_EQ(view->SkippedBands, skipped + 1);
    EXPECT_EQ(mode->bands, (std::vector<CRect>{CRect(0, 349, 1000, 350)}));
    const SdGdiImage pic = canvas.Read();
    EXPECT_EQ(pic.at(100, 100), RGB(1, 2, 3));
    EXPECT_EQ(pic.at(100, 349), RGB(200, 30, 30));
}

TEST_F(SignViewPaintTest, ABandPaintsTheObjectsInItNotTheDesign) {
    StartApp();
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 600); // a pixel a millimetre
    // 2,000 squares of 5 mm: 40 rows of 50, 20 mm apart across, 15 mm apart up.
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 50; ++col) {
            auto* obj = new CountingSquare;
            const float x = 20.0f * float(col), y = 15.0f * float(row);
            obj->m_path.MoveTo({x, y});
            obj->m_path.LineTo({x + 5, y});
            obj->m_path.LineTo({x + 5, y + 5});
            obj->m_path.LineTo({x, y + 5});
            obj->m_path.ClosePath();
            obj->SetColor(RGB(200, 30, 30));
            obj->SetLayer(1, 1);
            obj->RefreshBBox();
            doc->AddObject(obj, FALSE, -1);
        }
    DibCanvas whole(1000, 600), band(1000, 600);
    CountingSquare::painted = 0;
    view->PaintBanded(&whole.dc);
    EXPECT_EQ(CountingSquare::painted, 2000);
    // The top left 100 x 30 pixels hold 5 squares across (a sixth touches) and 2 rows (a
    // third within the pixel the boxes grow by).
    ::IntersectClipRect(band.dc.m_hDC, 0, 0, 100, 30);
    CountingSquare::painted = 0;
    view->ObjectsVisited = 0;
    view->PaintBanded(&band.dc);
    EXPECT_LE(CountingSquare::painted, 6 * 3);
    EXPECT_GE(CountingSquare::painted, 5 * 2);
    // Only what lies near the band is looked at, not the design's 2,000 objects.
    EXPECT_LE(view->ObjectsVisited, 30);
    const SdGdiImage a = whole.Read(), b = band.Read();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << ',' << y;
    int drawn = 0; // the squares' pixels in the band: they were painted
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            drawn += b.at(x, y) != a.at(999, 0);
    EXPECT_GT(drawn, 0);
}

namespace {

// The ring of cell (col, row) of a 25 mm grid: circles of 10 and 6 mm about the cell's middle,
// the inner one reversed.
void AddRing(Path& p, int col, int row) {
    for (float r : {10.0f, -6.0f}) {
        const float cx = 12.5f + 25.0f * float(col), cy = 12.5f + 25.0f * float(row);
        const float k = 0.5523f * r, a = std::fabs(r);
        p.MoveTo({cx + a, cy});
        p.CurveTo({cx + a, cy + k}, {cx + k, cy + r}, {cx, cy + r});
        p.CurveTo({cx - k, cy + r}, {cx - a, cy + k}, {cx - a, cy});
        p.CurveTo({cx - a, cy - k}, {cx - k, cy - r}, {cx, cy - r});
        p.CurveTo({cx + k, cy - r}, {cx + a, cy - k}, {cx + a, cy});
        p.ClosePath();
    }
}

} // namespace

// One paint of a path of many contours, in two bands that are each split further past the
// point limit, flattens each contour once (none reaches into both bands): the halves of a band
// take the points its painter flattened. A scroll paints only the strip it uncovers.
TEST_F(SignViewPaintTest, APaintFlattensEachContourOnceAndAScrollPaintsItsStrip) {
    StartApp();
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 600); // a pixel a millimetre
    // 40 x 24 rings of two circles 25 mm apart: 1,920 contours over the page.
    auto* rings = new CPathObj;
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 40; ++col)
            AddRing(rings->m_path, col, row);
    rings->SetColor(RGB(20, 20, 20));
    rings->SetLayer(1, 1);
    rings->RefreshBBox();
    doc->AddObject(rings, FALSE, -1);
    DibCanvas canvas(1000, 600); // two bands
    unsigned long long before = DevicePointScope::Flattenings();
    view->PaintBanded(&canvas.dc);
    EXPECT_EQ(DevicePointScope::Flattenings() - before, 1920u);
    EXPECT_EQ(canvas.Read().at(Client(12.5f, 20).x, Client(12.5f, 20).y), RGB(20, 20, 20));

    // Zoomed in, a line down: the paint is the strip the scroll uncovered.
    const CPoint centre(400, 300);
    view->ZoomAt(4, &centre);
    sdtest::PumpInput();
    view->UpdateWindow();
    LoggingMode* mode = InstallLoggingMode();
    view->UpdateWindow();
    mode->bands.clear();
    CRect client;
    view->GetClientRect(&client);
    const CPoint from = view->GetDeviceScrollPosition();
    before = DevicePointScope::Flattenings();
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    view->UpdateWindow();
    const int moved = view->GetDeviceScrollPosition().y - from.y;
    ASSERT_GT(moved, 0);
    ASSERT_EQ(mode->bands.size(), 1u);
    EXPECT_EQ(mode->bands[0].Width(), client.Width());
    EXPECT_EQ(mode->bands[0].Height(), moved);
    EXPECT_GT(DevicePointScope::Flattenings() - before, 0u);
    EXPECT_LT(DevicePointScope::Flattenings() - before, 1920u / 4);
}

// A paint of many objects holds the points of the one it is painting, not of all it has
// painted: what it takes of the heap stays far below what the points of the design take.
TEST_F(SignViewPaintTest, APaintHoldsNoPointsOfTheObjectsItHasPainted) {
    StartApp();
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 600); // a pixel a millimetre
    // 40 x 24 rings of two circles 25 mm apart, each an object: 3,840 contours of some 40 points.
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 40; ++col) {
            auto* ring = new CPathObj;
            AddRing(ring->m_path, col, row);
            ring->SetColor(RGB(20, 20, 20));
            ring->SetLayer(1, 1);
            ring->RefreshBBox();
            doc->AddObject(ring, FALSE, -1);
        }
    DibCanvas canvas(1000, 600);
    view->PaintBanded(&canvas.dc); // what the view makes once for its paints
    std::size_t peak = 0;
    {
        HeapProbe probe;
        view->PaintBanded(&canvas.dc);
        peak = probe.Peak();
    }
    EXPECT_LT(peak, std::size_t(100000)) << "bytes"; // the points alone take 1.2 MB
    EXPECT_EQ(canvas.Read().at(Client(12.5f, 20).x, Client(12.5f, 20).y), RGB(20, 20, 20));
}

TEST_F(SignViewPaintTest, BandsFollowObjectsMovedReorderedAndReplacedUnannounced) {
    StartApp();
    view->worldToDevice = floatTMatrix(1, 0, 0, -1, 0, 600);
    std::vector<CPathObj*> squares;
    for (int i = 0; i < 60; ++i)
        squares.push_back(AddSquare(float(i % 10) * 90, float(i / 10) * 90, 60,
                                    RGB(20 * (i % 10), 30 * (i / 10), 200), 1 + i % 2));
    DibCanvas first(1000, 600);
    view->PaintBanded(&first.dc);
    // Changes that tell nobody: a move onto a neighbour, two swapped in the stacking order,
    // one replaced by another at its index.
    CSign& sheet = doc->m_sheet;
    squares[0]->Transform(floatTMatrix(1, 0, 0, 1, 420, 130));
    squares[0]->RefreshBBox();
    CObject* second = sheet.GetAt(11);
    sheet.SetAt(11, sheet.GetAt(12));
    sheet.SetAt(12, second);
    auto* other = new CPathObj;
    other->m_path.MoveTo({300, 300});
    other->m_path.LineTo({700, 300});
    other->m_path.LineTo({700, 320});
    other->m_path.LineTo({300, 320});
    other->m_path.LineTo({300, 300});
    other->m_path.ClosePath();
    other->m_path.Prepare();
    other->SetColor(RGB(9, 9, 9));
    other->SetLayer(2, 1);
    other->RefreshBBox();
    delete sheet.GetObj(30);
    sheet.SetAt(30, other);
    DibCanvas followed(1000, 600);
    view->PaintBanded(&followed.dc);
    // The same design painted through a grid made afresh (one more object rebuilds it).
    doc->AddObject(new CountingObj, FALSE, -1);
    DibCanvas fresh(1000, 600);
    view->PaintBanded(&fresh.dc);
    EXPECT_EQ(followed.Read().pixels, fresh.Read().pixels);
    EXPECT_NE(followed.Read().pixels, first.Read().pixels);
    const CPoint moved = Client(450, 160);
    EXPECT_EQ(followed.Read().at(moved.x, moved.y), RGB(0, 0, 200));
    const CPoint bar = Client(615, 310);
    EXPECT_EQ(followed.Read().at(bar.x, bar.y), RGB(9, 9, 9));
}

TEST_F(SignViewPaintTest, EmptyClipBoxPaintsNothing) {
    StartApp();
    LoggingMode* mode = InstallLoggingMode();
    DibCanvas canvas(100, 100);
    ::IntersectClipRect(canvas.dc.m_hDC, 10, 10, 10, 10);
    view->PaintBanded(&canvas.dc);
    EXPECT_TRUE(mode->bands.empty());
}

TEST_F(SignViewPaintTest, CleanupSheetsAlignmentLineInXorOnTheScreenOnly) {
    services.view.cleanupSheet = [](CSignView&) { return std::make_unique<AligningSheet>(); };
    StartApp();
    const CPoint on = Client(500, 300);
    // White paper XOR yellow.
    EXPECT_EQ(Picture().at(on.x, on.y), RGB(0, 0, 255));
    view->OwnPage = TRUE;
    EXPECT_EQ(Picture().at(on.x, on.y), kWhite);
}

TEST_F(SignViewPaintTest, WaitCursorWhilePaintingUnlessTheViewHoldsTheMouse) {
    StartApp();
    LoggingMode* mode = InstallLoggingMode();
    Picture();
    ASSERT_FALSE(mode->waitCursors.empty());
    EXPECT_EQ(mode->waitCursors.back(), 1);
    view->SetCapture();
    mode->waitCursors.clear();
    Picture();
    ::ReleaseCapture();
    ASSERT_FALSE(mode->waitCursors.empty());
    EXPECT_EQ(mode->waitCursors.back(), 0);
    EXPECT_EQ(SdWaitCursorCount(), 0);
}

// A change inside one small rectangle of the view is composed, and so put on the display, as
// about that rectangle: the composer finds only the tiles whose pixels changed, and paints no
// window's frame, menu bar or scroll bars again.
TEST_F(SignViewPaintTest, ASmallChangeIsComposedAsAboutItsRectangle) {
    StartApp();
    CPathObj* square = AddSquare(300, 300, 60, RGB(200, 30, 30));
    view->Invalidate();
    view->UpdateWindow();
    CRect window;
    frame->GetWindowRect(&window);
    DibCanvas kept(window.Width(), window.Height(), 32);
    HRGN changed = ::CreateRectRgn(0, 0, 0, 0);
    auto compose = [&] {
        SdGdiResetComposeCounts();
        EXPECT_TRUE(SdComposeWindowChanges(frame->m_hWnd, kept.dc.m_hDC, changed));
        return SdGdiComposeCounts();
    };
    EXPECT_GT(compose().pixels, window.Width() * window.Height() / 2) << "the first picture";
    EXPECT_EQ(compose().pixels, 0) << "nothing changed";
    EXPECT_EQ(SdGdiComposeCounts().nonClientPaints, 0);

    CPoint a, b;
    view->WorldToClient(300, 300, a);
    view->WorldToClient(360, 360, b);
    CRect box(a, b);
    box.NormalizeRect();
    box.InflateRect(2, 2);
    square->SetColor(RGB(20, 30, 200));
    view->InvalidateRect(&box, FALSE);
    const SdComposeCounts counts = compose();
    EXPECT_GT(counts.pixels, 0);
    // Whole tiles of 8 pixels about the rectangle.
    EXPECT_LE(counts.pixels, (long long)(box.Width() + 16) * (box.Height() + 16));
    EXPECT_EQ(counts.nonClientPaints, 0);
    EXPECT_EQ(counts.frames, 1);
    ::DeleteObject(changed);
    SdForgetComposedWindow(frame->m_hWnd);
}
