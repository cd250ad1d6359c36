// Printing the design: the print matrix, raster bands, PostScript pass-through or image bands,
// the preview, the cut lines over the page and the outline print.

#include <algorithm>
#include <cmath>
#include <regex>
#include <utility>

#include <app/AppSettings.h>
#include <content/CBitmapObj.h>
#include <mfc/CPreviewDC.h>
#include <mfc/CPrintInfo.h>
#include <mfc/FrameworkIds.h>
#include <model/CGroupObj.h>
#include <pathkit/Path.h>
#include <rasterkit/CDib.h>
#include <testing/DibCanvas.h>
#include <win32/SpoolerTesting.h>

#include "SignViewTestSupport.h"
#include "view/Services.h"
#include "view/SignViewIds.h"

namespace {

// Records how it was painted.
class WatchingObj : public CSignObj {
public:
    // Reporting NO_LAYER puts the object on the mixed layer, so the view paints it once for each
    // shown layer that holds objects, and each paint adds one entry to the vectors below.
    signed char GetLayer() override { return NO_LAYER; }
    // Each paint records whether the paint context called it a preview and whether the device
    // context reports printing; the frame's print counter is added only when the main window is a
    // CSignFrame.
    void Paint(CDC* dc, const floatTMatrix&, int, int, int, const PaintContext& context) override {
        previews.push_back(context.printPreview);
        printing.push_back(dc->IsPrinting());
        // When the main window is not a CSignFrame the cast yields null and nothing is pushed, so
        // frames can be shorter than previews and printing, and a check that all its entries are 1
        // then passes on an empty vector.
        if (auto* f = dynamic_cast<CSignFrame*>(AfxGetMainWnd())) frames.push_back(f->printing);
    }
    // One entry per Paint call, in call order; the tests only ask whether all or none of the
    // entries are true.
    std::vector<BOOL> previews, printing;
    std::vector<int> frames;
};

// Every print test starts with the base fixture's set-up followed by the fake printers, so that
// printers named "Raster" and "PS" can be opened with CreateDC.
class SignViewPrintTest : public SignViewTest {
protected:
    void SetUp() override {
        SignViewTest::SetUp();
        // Comes after the base SetUp, because the printers are added to the environment the base
        // set-up builds.
        StartPrinters();
    }

    // One page on the printer, as the framework's print command runs it. The printer's call
    // log is kept.
    void Print(const char* printer) {
        // The DC is a real printer DC with m_bPrinting set, so IsPrinting reports true as it does
        // under the framework's print loop; logging is turned on before any view call so every GDI
        // call of the page is recorded.
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, printer, nullptr, nullptr));
        dc.m_bPrinting = TRUE;
        SdGdiSetLogging(dc.m_hDC, true);
        SdGdiClearPrintedPages();
        CPrintInfo info;
        // The calls follow the framework's order: begin printing, start the document and page,
        // prepare the DC, print, end the page and document, end printing.
        view->OnBeginPrinting(&dc, &info);
        // The view always lays the design on a single page, so the page range must end at 1.
        EXPECT_EQ(info.GetMaxPage(), 1u);
        ASSERT_GT(dc.StartDoc("design"), 0);
        dc.StartPage();
        view->OnPrepareDC(&dc, &info);
        // OnPrepareDC can clear m_bContinuePrinting, as on a device without a usable page; OnPrint
        // is then skipped, but the page, the document and OnEndPrinting are still run so the
        // spooler state is closed.
        if (info.m_bContinuePrinting) view->OnPrint(&dc, &info);
        // The log is read while the page is still open, so it holds the calls OnPrint made and
        // nothing that EndPage or EndDoc may log.
        printerLog = SdGdiCallLog(dc.m_hDC);
        dc.EndPage();
        dc.EndDoc();
        view->OnEndPrinting(&dc, &info);
    }

    // Returns the bytes of the most recent spooled job, or an empty string when nothing was
    // spooled, so a find on it then returns npos.
    std::string Spooled() const {
        const auto jobs = SdSpooledJobs();
        return jobs.empty() ? std::string() : jobs.back().bytes;
    }

    // The last printed page's picture; with no page it is a default image, which is why the tests
    // check its width before reading pixels.
    SdGdiImage Page() const {
        const auto pages = SdGdiPrintedPages();
        return pages.empty() ? SdGdiImage{} : pages.back().image;
    }

    // Maps a world point in millimetres through the last print matrix and rounds to the nearest
    // pixel with floor(x + 0.5): 12.5 gives 13 and -0.4 gives 0, where a plain int cast would
    // round both towards zero.
    CPoint OnPaper(float x, float y) const {
        view->printMatrix.Transform(x, y);
        return CPoint(int(std::floor(x + 0.5f)), int(std::floor(y + 0.5f)));
    }

    // Pixels of the colour within r of p.
    static int Near(const SdGdiImage& img, CPoint p, int r, COLORREF colour) {
        // Counts matching pixels in the (2r + 1) by (2r + 1) square about p, skipping coordinates
        // outside the image; with r = 2 at most 25 pixels are looked at.
        int n = 0;
        for (int y = p.y - r; y <= p.y + r; ++y)
            for (int x = p.x - r; x <= p.x + r; ++x)
                if (x >= 0 && y >= 0 && x < img.width && y < img.height && img.at(x, y) == colour)
                    ++n;
        return n;
    }

    // Counts log entries that begin with prefix: rfind(prefix, 0) only matches at position 0, so
    // "Poly" counts every entry whose call name starts with Poly.
    int Count(const std::string& prefix) const {
        return int(std::count_if(printerLog.begin(), printerLog.end(),
                                 [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

    // Replaced by each Print call, so it only ever holds the calls of the last printed page.
    std::vector<std::string> printerLog;
};

// Counts occurrences, overlapping ones included, because the next search starts one character
// after the last hit: "aa" in "aaa" counts 2.
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// The print matrix fills the paper's width with the objects' box and keeps a millimetre the same
// length both ways, even on a printer whose HORZSIZE and VERTSIZE round differently.
TEST_F(SignViewPrintTest, PrintMatrixFitsTheObjectsUpsideDownWithSquareMillimetres) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    AddSquare(100, 20, 40, RGB(0, 0, 255));
    // A4, and 210.5 x 298.5 mm, whose HORZSIZE (210) and VERTSIZE (299) round the printable
    // area one down and one up.
    SdAddFakePrinter("Odd");
    SdGdiDescribePrinter("Odd", SdPrinterKind::Raster, SdPrinterPage{2105, 2985, 300, false});
    for (const char* printer : {"Raster", "Odd"}) {
        SCOPED_TRACE(printer);
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, printer, nullptr, nullptr));
        dc.m_bPrinting = TRUE;
        CPrintInfo info;
        // Only the matrix is wanted here: OnPrepareDC computes printMatrix without a document
        // being started.
        view->OnPrepareDC(&dc, &info);
        const int hr = dc.GetDeviceCaps(HORZRES), vr = dc.GetDeviceCaps(VERTRES);
        // The objects' box (10, 10)-(140, 60) across the paper's width, centred on its height;
        // y grows downwards.
        const floatTMatrix& m = view->printMatrix;
        // The box (10, 10)-(140, 60) is 130 mm wide and 50 mm high; its top-left corner is (10,
        // 60) with y up, and after the transform y grows downwards, so y1 must exceed y0.
        float x0 = 10, y0 = 60, x1 = 140, y1 = 10;
        m.Transform(x0, y0);
        m.Transform(x1, y1);
        // Left edge on pixel 0 and right edge on pixel HORZRES - 1; with a HORZRES of 2400 that is
        // 2399 / 130, about 18.45 pixels a millimetre.
        EXPECT_NEAR(x0, 0, 0.5);
        EXPECT_NEAR(x1, hr - 1, 0.5);
        EXPECT_GT(y1, y0);
        // The vertical centre of the box falls within 2 pixels of the middle of the printable
        // height.
        EXPECT_NEAR((y0 + y1) / 2, (vr - 1) / 2.0, 2);
        // Both printers have 300 pixels an inch each way: a millimetre as many pixels down as
        // across.
        const double scaleX = (x1 - x0) / 130.0, scaleY = (y1 - y0) / 50.0;
        // Equal scales to 1e-4; scales taken from the rounded 210 and 299 mm of the odd page would
        // differ by about 0.4 %, far beyond this tolerance.
        EXPECT_NEAR(scaleY / scaleX, 1, 1e-4);
        // On paper, the red square as many pixels across as down.
        Print(printer);
        const SdGdiImage page = Page();
        ASSERT_GT(page.width, 0);
        // (35, 35) is the middle of the red square, which spans 10 to 60 mm both ways.
        const CPoint centre = OnPaper(35, 35);
        int across = 0, down = 0;
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, centre.y) == RGB(255, 0, 0)) ++across;
        for (int y = 0; y < page.height; ++y)
            if (page.at(centre.x, y) == RGB(255, 0, 0)) ++down;
        // Across the middle row the red run must be 50 mm at the matrix's x scale within 1.5
        // pixels, and the column's run within a pixel of it, so the square stays square on paper.
        EXPECT_NEAR(across, 50 * scaleX, 1.5);
        EXPECT_NEAR(down, across, 1);
    }
}

TEST_F(SignViewPrintTest, RasterPrintingDrawsOnlyBandsThatAreNotWhite) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    AddSquare(100, 20, 40, RGB(0, 0, 255));
    // Added to the sheet directly rather than through the document, so the layer counts are
    // refreshed by hand for the mixed-layer object to be painted.
    auto* watching = new WatchingObj;
    doc->m_sheet.Add(watching);
    doc->m_sheet.CountLayerObjects();
    Print("Raster");

    CDC dc;
    ASSERT_TRUE(dc.CreateDC(nullptr, "Raster", nullptr, nullptr));
    const int hr = dc.GetDeviceCaps(HORZRES), vr = dc.GetDeviceCaps(VERTRES);
    // The same row count the view uses for its bands; the bands covering the page are the height
    // divided by it, rounded up.
    const int rows = CSignView::BandRows(hr, vr);
    const int bands = (vr + rows - 1) / rows;
    const int drawn = Count("SetDIBitsToDevice") + Count("StretchDIBits");
    // The objects fill the paper's width and 50 / 130 of it in height.
    const int expected = (int(std::ceil((hr - 1) * 50.0 / 130.0)) + rows - 1) / rows;
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, expected + 1);
    // Fewer blits than bands: the white bands below the design are never sent.
    EXPECT_LT(drawn, bands);

    const SdGdiImage page = Page();
    ASSERT_GT(page.width, 0);
    const CPoint red = OnPaper(35, 35), blue = OnPaper(120, 40), empty = OnPaper(80, 40);
    EXPECT_EQ(page.at(red.x, red.y), RGB(255, 0, 0));
    EXPECT_EQ(page.at(blue.x, blue.y), RGB(0, 0, 255));
    EXPECT_EQ(page.at(empty.x, empty.y), RGB(255, 255, 255));
    // Near the bottom of the page, below the design, the paper stays white.
    EXPECT_EQ(page.at(hr / 2, vr - 10), RGB(255, 255, 255));
    // Painted for the printer, not as a preview, while the frame counted the print.
    ASSERT_FALSE(watching->printing.empty());
    EXPECT_TRUE(std::all_of(watching->printing.begin(), watching->printing.end(),
                            [](BOOL b) { return b; }));
    EXPECT_TRUE(std::none_of(watching->previews.begin(), watching->previews.end(),
                             [](BOOL b) { return b; }));
    EXPECT_TRUE(std::all_of(watching->frames.begin(), watching->frames.end(),
                            [](int n) { return n == 1; }));
    // The frame's counter is 1 during every paint and back to 0 once printing has ended.
    EXPECT_EQ(frame->printing, 0);
}

TEST_F(SignViewPrintTest, CutLinesOverThePage) {
    StartApp();
    // A solid blue cut pen makes the cut lines the only blue pixels on the page, since none of the
    // squares is filled.
    Settings().Print.cutPenStyle = PS_SOLID;
    Settings().Print.cutPenColor = RGB(0, 0, 255);
    // Two touching cut contours, one cut line of its own, one object not cut; none is filled.
    CPathObj* a = AddSquare(10, 10, 50, NO_COLOR);
    CPathObj* b = AddSquare(60, 10, 50, NO_COLOR);
    CPathObj* alone = AddSquare(10, 80, 30, NO_COLOR);
    CPathObj* uncut = AddSquare(60, 80, 30, NO_COLOR);
    // As the test uses them, m_bFlag1 marks a contour as cut and m_bFlag2 joins cut contours into
    // one outline; alone is cut by itself and uncut is not cut at all.
    a->m_bFlag1 = b->m_bFlag1 = alone->m_bFlag1 = 1;
    a->m_bFlag2 = b->m_bFlag2 = 1;
    alone->m_bFlag2 = 0;
    uncut->m_bFlag1 = 0;
    Print("Raster");
    const SdGdiImage page = Page();
    ASSERT_GT(page.width, 0);
    const COLORREF cut = RGB(0, 0, 255);
    // Points on the joined outline's left edge, right edge and bottom edge each have blue within 2
    // pixels.
    EXPECT_GT(Near(page, OnPaper(10, 35), 2, cut), 0);
    EXPECT_GT(Near(page, OnPaper(110, 35), 2, cut), 0);
    EXPECT_GT(Near(page, OnPaper(85, 10), 2, cut), 0);
    // One outline: the edge the two squares share is not cut.
    EXPECT_EQ(Near(page, OnPaper(60, 35), 2, cut), 0);
    // The separately cut square's left edge is drawn; the uncut square's right edge at x = 90 is
    // not.
    EXPECT_GT(Near(page, OnPaper(10, 95), 2, cut), 0);
    EXPECT_EQ(Near(page, OnPaper(90, 95), 2, cut), 0);
}

TEST_F(SignViewPrintTest, CutPathsOutsideThePrintableAreaAreClipped) {
    StartApp();
    // A recording DC of 200 by 100 pixels; its call log is what the checks read, and the
    // world-to-device matrix is the identity so coordinates are pixels.
    HDC recording = SdCreateRecordingDC(200, 100);
    CDC dc;
    dc.Attach(recording);
    const floatTMatrix identity;
    auto square = [](float x, float y, float s) {
        Path p;
        p.MoveTo({x, y});
        p.LineTo({x + s, y});
        p.LineTo({x + s, y + s});
        p.LineTo({x, y + s});
        p.LineTo({x, y});
        p.ClosePath();
        p.Prepare();
        return p;
    };
    // Collects the coordinates of line-drawing calls from the log: the integers of each MoveTo,
    // LineTo or Poly entry are read in x, y pairs, the first integer of a Poly entry is skipped,
    // and a leftover odd integer is dropped.
    auto drawnPoints = [&] {
        std::vector<CPoint> points;
        const std::regex number(R"(-?\d+)");
        for (const std::string& line : SdGdiCallLog(recording)) {
            if (line.rfind("MoveTo", 0) != 0 && line.rfind("LineTo", 0) != 0 &&
                line.rfind("Poly", 0) != 0)
                continue;
            std::vector<int> v;
            for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it)
                v.push_back(std::stoi(it->str()));
            for (std::size_t i = line.rfind("Poly", 0) == 0 ? 1 : 0; i + 1 < v.size(); i += 2)
                points.emplace_back(v[i], v[i + 1]);
        }
        return points;
    };

    // A square from x = 300 to 350 lies wholly beyond the 200-pixel width, so no line-drawing call
    // may be logged at all.
    Path outside = square(300, 20, 50);
    SdGdiClearCallLog(recording);
    view->DrawCutPath(&dc, &outside, identity);
    EXPECT_TRUE(drawnPoints().empty());

    // A square from 150 to 200 crosses the right border, and no drawn point may lie beyond column
    // 199, the last pixel of the device.
    Path crossing = square(150, 20, 50);
    SdGdiClearCallLog(recording);
    view->DrawCutPath(&dc, &crossing, identity);
    const std::vector<CPoint> points = drawnPoints();
    ASSERT_FALSE(points.empty());
    int maxX = 0;
    for (const CPoint& p : points)
        maxX = std::max(maxX, int(p.x));
    EXPECT_EQ(maxX, 199);

    // A square well inside is drawn as usual.
    Path inside = square(20, 20, 50);
    SdGdiClearCallLog(recording);
    view->DrawCutPath(&dc, &inside, identity);
    EXPECT_FALSE(drawnPoints().empty());
    dc.Detach();
    ::DeleteDC(recording);

    // An open cut line crossing the border stops there as well.
    HDC device = SdCreateRecordingDC(200, 100);
    ASSERT_EQ(::GetDeviceCaps(device, HORZRES), 200);
    dc.Attach(device);
    Path line;
    line.MoveTo({100, 50});
    line.LineTo({300, 50});
    line.ClosePath();
    line.Prepare();
    view->DrawCutPath(&dc, &line, identity);
    const std::vector<std::string> log = SdGdiCallLog(device);
    dc.Detach();
    ::DeleteDC(device);
    bool clipped = false, drawn = false;
    for (const std::string& entry : log) {
        // drawn only turns true for a line call logged after the clip rectangle, so a line drawn
        // before the clip does not count.
        clipped = clipped || entry == "IntersectClipRect(1,1,199,99)";
        drawn =
            drawn || (clipped && (entry.rfind("LineTo", 0) == 0 || entry.rfind("Poly", 0) == 0));
    }
    EXPECT_TRUE(drawn) << ::testing::PrintToString(log);
}

TEST_F(SignViewPrintTest, OutlinePrintLeavesTheDesignAsItWas) {
    StartApp();
    CPathObj* framed = AddSquare(10, 10, 50, RGB(255, 0, 0));
    // An outlined square, so outline printing also meets a stroke width of its own.
    framed->m_fOutlineWidth = 1.5f;
    framed->SetOutlineColor(RGB(0, 0, 0));
    AddSquare(100, 20, 40, RGB(0, 0, 255), 2);
    // A group with one triangle child checks that outline printing descends into groups without
    // changing them.
    auto* group = new CGroupObj;
    auto* child = new CPathObj;
    child->m_path.MoveTo({200, 10});
    child->m_path.LineTo({240, 10});
    child->m_path.LineTo({220, 50});
    child->m_path.LineTo({200, 10});
    child->m_path.ClosePath();
    child->SetColor(RGB(0, 128, 0));
    child->RefreshBBox();
    group->m_children.Add(child);
    group->RefreshBBox();
    doc->AddObject(group, FALSE, -1);
    // A bitmap object, printed by its contour.
    CDib picture;
    ASSERT_TRUE(picture.Create(8, 8, 24));
    picture.Fill(200, 100, 0, 0, 0, 0, 0);
    // The DIB is handed to the bitmap object, which is then moved to (150, 80) before being added.
    auto* bitmap = new CBitmapObj(static_cast<HGLOBAL>(picture.ChangeToDIB()), nullptr);
    floatTMatrix place;
    place.Translate(150, 80);
    bitmap->Transform(place);
    doc->AddObject(bitmap, FALSE, -1);
    // The bitmap's contour count before printing; outline printing must leave it as it was.
    const int contours = bitmap->m_path.subPaths.Filled();
    ASSERT_GT(contours, 0);
    // The document's stored bytes before any outline print, compared after each print.
    const std::vector<BYTE> before = StoredBytes();
    view->OutlinePrinting = TRUE;
    // Both a zero and a 2 mm distance are printed; after each, the stored bytes, the framed
    // square's single filled contour and the bitmap's contours must be as they began.
    for (float distance : {0.0f, 2.0f}) {
        SCOPED_TRACE(distance);
        view->OutlineDistance = distance;
        Print("Raster");
        EXPECT_EQ(StoredBytes(), before);
        EXPECT_EQ(framed->m_path.subPaths.Filled(), 1);
        EXPECT_EQ(bitmap->m_path.subPaths.Filled(), contours);
    }
}

TEST_F(SignViewPrintTest, PostScriptPrinterGetsTheObjectsPostScript) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    Print("PS");
    const std::string ps = Spooled();
    // The filled square goes out as PostScript path operators with its red colour, and no image
    // data is sent.
    EXPECT_NE(ps.find("eofill"), std::string::npos);
    EXPECT_NE(ps.find("1 0 0 setrgbcolor"), std::string::npos);
    EXPECT_EQ(ps.find("colorimage"), std::string::npos);
    // The flag is back to false after the job, and no question was asked for a plain design.
    EXPECT_FALSE(view->PostScriptFlag);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(SignViewPrintTest, DesignNeedingRasterAsksWhetherToSendImages) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    CPathObj* veiled = AddSquare(30, 30, 50, RGB(0, 0, 255));
    // A half-transparent square makes the design need raster printing, which brings up the
    // question.
    veiled->m_fTransparency = 0.5f;
    CString question;
    question.LoadString(SignViewIds::PrintAsImageQuestion);
    ASSERT_FALSE(question.IsEmpty());

    // The queued Yes sends image bands: at least one, fewer than the bands of the page, and no
    // vector fill.
    PushMessageBoxAnswer(IDYES);
    Print("PS");
    std::string ps = Spooled();
    // Image bands for the rows the objects cover; the white ones are not sent.
    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, "PS", nullptr, nullptr));
    const int hr = printer.GetDeviceCaps(HORZRES), vr = printer.GetDeviceCaps(VERTRES);
    const int rows = CSignView::BandRows(hr, vr);
    EXPECT_GE(Occurrences(ps, "colorimage"), 1);
    EXPECT_LT(Occurrences(ps, "colorimage"), (vr + rows - 1) / rows);
    EXPECT_EQ(ps.find("eofill"), std::string::npos);

    // No sends the objects as PostScript instead, with no image.
    PushMessageBoxAnswer(IDNO);
    Print("PS");
    ps = Spooled();
    EXPECT_EQ(ps.find("colorimage"), std::string::npos);
    EXPECT_NE(ps.find("eofill"), std::string::npos);

    const auto boxes = MessageBoxLog();
    // Exactly one question per print, the first one matching the loaded resource text.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, std::string(LPCSTR(question)));
    EXPECT_FALSE(view->PostScriptFlag);
}

TEST_F(SignViewPrintTest, PreviewPaintsThroughThePreviewMappingAndWritesNoPostScript) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    auto* watching = new WatchingObj;
    doc->m_sheet.Add(watching);
    doc->m_sheet.CountLayerObjects();
    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, "PS", nullptr, nullptr));
    printer.m_bPrinting = TRUE;
    ASSERT_GT(printer.StartDoc("preview"), 0);
    CPrintInfo info;
    info.m_bPreview = TRUE;
    view->OnBeginPrinting(&printer, &info);
    // Starting a preview on the PostScript printer sets the preview flag and leaves the PostScript
    // flag off, so nothing is written to the spool.
    EXPECT_TRUE(view->PrintPreviewFlag);
    EXPECT_FALSE(view->PostScriptFlag);

    DibCanvas screen(400, 600);
    screen.Clear(RGB(128, 128, 128));
    // The page's picture on the screen, as the preview window shows it.
    const int pageHeight = printer.GetDeviceCaps(VERTRES) * 380 / printer.GetDeviceCaps(HORZRES);
    ::IntersectClipRect(screen.dc.m_hDC, 10, 10, 390, 10 + pageHeight);
    // The preview DC takes the printer as its attribute DC for metrics and the screen as its
    // output, scaled by 380 / HORZRES and offset by (10, 10).
    CPreviewDC dc;
    dc.m_bPrinting = TRUE;
    dc.SetAttribDC(printer.m_hDC);
    dc.SetOutputDC(screen.dc.m_hDC);
    const int pageWidth = printer.GetDeviceCaps(HORZRES);
    dc.SetScaleRatio(380, pageWidth);
    dc.SetTopLeftOffset(CSize(10, 10));
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    // The matrix is copied before the DCs are released and printing ends.
    const floatTMatrix printMatrix = view->printMatrix;
    dc.ReleaseOutputDC();
    dc.ReleaseAttribDC();
    view->OnEndPrinting(&printer, &info);
    printer.EndDoc();

    float x = 35, y = 35;
    printMatrix.Transform(x, y);
    // The red square's middle is mapped to printer pixels, then to screen pixels through the
    // preview DC's own mapping.
    POINT p{int(x), int(y)};
    dc.PrinterDPtoScreenDP(&p);
    EXPECT_EQ(screen.Read().at(p.x, p.y), RGB(255, 0, 0));
    // (5, 5) lies outside the page's clip and keeps the grey background.
    EXPECT_EQ(screen.Read().at(5, 5), RGB(128, 128, 128));
    EXPECT_EQ(Spooled().find("setrgbcolor"), std::string::npos);
    EXPECT_EQ(Spooled().find("colorimage"), std::string::npos);
    ASSERT_FALSE(watching->previews.empty());
    EXPECT_TRUE(std::all_of(watching->previews.begin(), watching->previews.end(),
                            [](BOOL b) { return b; }));
    // OnEndPrinting clears the preview flag, the PostScript flag and the preview-painting state.
    EXPECT_FALSE(view->PrintPreviewFlag);
    EXPECT_FALSE(view->PostScriptFlag);
    EXPECT_FALSE(view->previewPainting);
}

TEST_F(SignViewPrintTest, PrinterWithoutAPageEndsTheJobWithAMessage) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    const floatTMatrix before = view->printMatrix;
    // A device of a single pixel: no page to fit the design on.
    HDC device = SdCreateRecordingDC(1, 1);
    CDC dc;
    dc.Attach(device);
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    // Answers the single message box that OnPrepareDC shows.
    PushMessageBoxAnswer(IDOK);
    view->OnPrepareDC(&dc, &info);
    EXPECT_FALSE(info.m_bContinuePrinting);
    EXPECT_TRUE(view->printMatrix == before);
    const auto boxes = MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    CString text;
    text.LoadString(SignViewIds::PrinterUnusable);
    EXPECT_EQ(boxes[0].text, std::string(LPCSTR(text)));
    dc.Detach();
    ::DeleteDC(device);
}

TEST_F(SignViewPrintTest, WithoutCalibrationPlainDesignsPrintDirectly) {
    StartApp();
    // With calibration off, a plain design is drawn straight to the printer: no DIB blits, yet the
    // red square still shows.
    Settings().Print.enableWCL = 0;
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    Print("Raster");
    EXPECT_EQ(Count("SetDIBitsToDevice") + Count("StretchDIBits"), 0);
    const CPoint red = OnPaper(35, 35);
    EXPECT_EQ(Page().at(red.x, red.y), RGB(255, 0, 0));

    // A transparent object needs the bands again.
    AddSquare(100, 20, 40, RGB(0, 0, 255))->m_fTransparency = 0.5f;
    // The transparent square needs raster bands even without calibration.
    Print("Raster");
    EXPECT_GE(Count("SetDIBitsToDevice") + Count("StretchDIBits"), 1);
}

TEST_F(SignViewPrintTest, ColourCorrectionOnPrintedBandsNotOnPreviews) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    // Every entry of the M table is half its index; printed, red (255, 0, 0) comes out as (255,
    // 128, 0), while white paper stays white.
    for (int i = 0; i < 256; ++i)
        Settings().Print.correction.M[i] = BYTE(i / 2);
    Print("Raster");
    const CPoint red = OnPaper(35, 35);
    const SdGdiImage page = Page();
    EXPECT_EQ(page.at(red.x, red.y), RGB(255, 128, 0));
    EXPECT_EQ(page.at(page.width / 2, page.height - 10), RGB(255, 255, 255));

    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, "Raster", nullptr, nullptr));
    printer.m_bPrinting = TRUE;
    CPrintInfo info;
    info.m_bPreview = TRUE;
    view->OnBeginPrinting(&printer, &info);
    DibCanvas screen(400, 600);
    screen.Clear(RGB(128, 128, 128));
    CPreviewDC dc;
    dc.m_bPrinting = TRUE;
    dc.SetAttribDC(printer.m_hDC);
    dc.SetOutputDC(screen.dc.m_hDC);
    dc.SetScaleRatio(380, printer.GetDeviceCaps(HORZRES));
    dc.SetTopLeftOffset(CSize(10, 10));
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    float x = 35, y = 35;
    view->printMatrix.Transform(x, y);
    POINT p{int(x), int(y)};
    dc.PrinterDPtoScreenDP(&p);
    dc.ReleaseOutputDC();
    dc.ReleaseAttribDC();
    view->OnEndPrinting(&printer, &info);
    // The preview of the same design keeps pure red: the correction is applied to printed bands
    // only.
    EXPECT_EQ(screen.Read().at(p.x, p.y), RGB(255, 0, 0));
}

TEST_F(SignViewPrintTest, PrintCommandsRunThroughTheView) {
    StartApp();
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    // The direct print command goes through the frame to the view and spools one job of one ended
    // page on "Raster".
    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintDirect, 0);
    PumpMessages();
    const auto jobs = SdSpooledJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_EQ(jobs[0].printer, "Raster");
    const CPoint red = OnPaper(35, 35);
    EXPECT_EQ(Page().at(red.x, red.y), RGB(255, 0, 0));
    EXPECT_FALSE(view->PostScriptFlag);
    EXPECT_EQ(frame->printing, 0);

    // The preview shows the page and prints nothing.
    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintPreview, 0);
    PumpMessages();
    // The preview command opens the preview window; closing it with the framework's close command
    // must spool nothing more and clear the preview flag.
    CWnd* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(view->PrintPreviewFlag);
    preview->UpdateWindow();
    const SdGdiImage shown = SdGdiReadWindow(preview->m_hWnd);
    int reds = 0;
    for (COLORREF c : shown.pixels)
        reds += c == RGB(255, 0, 0);
    // More than 100 red pixels show the square was painted into the preview window.
    EXPECT_GT(reds, 100);
    EXPECT_FALSE(view->previewPainting);
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    PumpMessages();
    EXPECT_EQ(SdSpooledJobs().size(), 1u);
    EXPECT_FALSE(view->PrintPreviewFlag);
}

// The services' outputAllowed hook is asked before a cut of the design or of its selection,
// the output sheet and a print (not the preview); its No stops each before anything is sent.
TEST_F(SignViewPrintTest, TheOutputQuestionCanStopEveryOutputButThePreview) {
    bool allow = false;
    std::vector<bool> asked; // selectionOnly of each question
    int cuts = 0, selectionCuts = 0, sheets = 0;
    // Records the selectionOnly argument of each question and answers with allow, so the test can
    // check both answers for every command.
    services.view.outputAllowed = [&](CSignView& v, bool selectionOnly) {
        EXPECT_EQ(&v, view);
        asked.push_back(selectionOnly);
        return allow;
    };
    // Stubs for the cut, the selection cut and the output sheet count how often each job actually
    // ran.
    services.view.cutJob = [&](CSignView&) { ++cuts; };
    services.view.plotJob = [&](CSignView&) { ++selectionCuts; };
    services.view.runPrintSheet = [&](CWnd*, CSignView&) { ++sheets; };
    StartApp();
    // The square is selected so the selection cut has something to work on.
    AddSquare(10, 10, 50, RGB(255, 0, 0))->Select();
    doc->m_sheet.UpdateSelection();
    const UINT commands[] = {SignViewIds::CutJob,      SignViewIds::PlotJob,
                             SignViewIds::OutputSheet, SignViewIds::OutputSheetPrint,
                             SignViewIds::FilePrint,   SignViewIds::FilePrintDirect};
    // One entry per command in order: only PlotJob asks for the selection alone.
    const std::vector<bool> questions = {false, true, false, false, false, false};
    for (bool yes : {false, true}) {
        allow = yes;
        asked.clear();
        for (UINT id : commands) {
            // With Yes, FilePrint would open the print dialog, so it is skipped and its question
            // removed from the expected list at index 4.
            if (id == SignViewIds::FilePrint && yes)
                continue; // Yes would open the print dialog; the direct print asks alike
            frame->SendMessage(WM_COMMAND, id, 0);
            PumpMessages();
        }
        std::vector<bool> expected = questions;
        if (yes) expected.erase(expected.begin() + 4);
        EXPECT_EQ(asked, expected) << yes;
        EXPECT_EQ(cuts, yes ? 1 : 0);
        EXPECT_EQ(selectionCuts, yes ? 1 : 0);
        // Both output sheet commands run the sheet, hence 2; the one spooled job comes from the
        // direct print.
        EXPECT_EQ(sheets, yes ? 2 : 0);
        EXPECT_EQ(SdSpooledJobs().size(), yes ? 1u : 0u);
    }
    // The preview shows what would be printed without asking.
    asked.clear();
    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintPreview, 0);
    PumpMessages();
    ASSERT_NE(view->GetPrintPreview(), nullptr);
    EXPECT_TRUE(asked.empty());
    view->GetPrintPreview()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    PumpMessages();
}

namespace {

// The first and the last pixel of a colour along a row or a column; {-1, -1} when none.
std::pair<int, int> ColourRun(const SdGdiImage& img, bool row, int at, COLORREF colour) {
    // Scans a row when row is true, otherwise a column; first is set once at the first match and
    // last moves with every match.
    const int n = row ? img.width : img.height;
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        if ((row ? img.at(i, at) : img.at(at, i)) != colour) continue;
        if (first < 0) first = i;
        last = i;
    }
    return {first, last};
}

} // namespace

// A4 with 18-point margins: the preview shows the whole sheet with the design where and as
// large as the printed sheet has it, inside the margins.
TEST_F(SignViewPrintTest, ThePreviewShowsTheDesignWhereThePrintedSheetHasIt) {
    StartApp();
    SdPrinterPage a4;
    // 100 dots an inch; margins of 64 tenths of a millimetre give a physical offset of 6.4 / 25.4
    // * 100 = 25.2, asserted as 25 pixels.
    a4.dpi = 100;
    for (int& margin : a4.marginTenthsMm)
        margin = 64;
    SdGdiDescribePrinter("Raster", SdPrinterKind::Raster, a4);
    AddSquare(10, 10, 50, RGB(255, 0, 0));
    const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);

    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintDirect, 0);
    PumpMessages();
    const SdGdiImage area = Page();
    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, "Raster", nullptr, nullptr));
    const double sheetWidth = printer.GetDeviceCaps(PHYSICALWIDTH);
    const double sheetHeight = printer.GetDeviceCaps(PHYSICALHEIGHT);
    const int offsetX = printer.GetDeviceCaps(PHYSICALOFFSETX);
    const int offsetY = printer.GetDeviceCaps(PHYSICALOFFSETY);
    ASSERT_EQ(offsetX, 25);
    // The printed image covers only the printable area: the sheet's width less the offset on both
    // sides.
    ASSERT_EQ(area.width, int(sheetWidth) - 2 * offsetX);
    const auto paperX = ColourRun(area, true, area.height / 2, red);
    const auto paperY = ColourRun(area, false, area.width / 2, red);
    ASSERT_GE(paperX.first, 0);
    ASSERT_GE(paperY.first, 0);
    // The square's edges on the sheet, as parts of its width and height.
    const double paper[] = {
        (offsetX + paperX.first) / sheetWidth, (offsetX + paperX.second + 1) / sheetWidth,
        (offsetY + paperY.first) / sheetHeight, (offsetY + paperY.second + 1) / sheetHeight};

    // The frame is enlarged so the previewed sheet is more than 300 pixels wide.
    frame->MoveWindow(0, 0, 800, 900);
    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintPreview, 0);
    PumpMessages();
    CWnd* preview = view->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    preview->UpdateWindow();
    const SdGdiImage shown = SdGdiReadWindow(preview->m_hWnd);
    // The sheet is white at its edges, beyond the printable area.
    const auto sheetX = ColourRun(shown, true, shown.height / 2, white);
    const auto sheetY = ColourRun(shown, false, sheetX.first + 1, white);
    const int sheetLeft = sheetX.first, sheetTop = sheetY.first;
    const int across = sheetX.second + 1 - sheetLeft, down = sheetY.second + 1 - sheetTop;
    ASSERT_GT(across, 300);
    // The previewed sheet keeps the physical sheet's aspect ratio within 0.01.
    EXPECT_NEAR(double(down) / across, sheetHeight / sheetWidth, 0.01);
    const auto squareX = ColourRun(shown, true, sheetTop + down / 2, red);
    const auto squareY = ColourRun(shown, false, sheetLeft + across / 2, red);
    const int edges[] = {squareX.first, squareX.second + 1, squareY.first, squareY.second + 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Within the rounding of a pixel or two; the margin is some 17 pixels here.
        if (i < 2)
            EXPECT_NEAR(edges[i], sheetLeft + paper[i] * across, 2);
        else
            EXPECT_NEAR(edges[i], sheetTop + paper[i] * down, 2);
    }
    preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    PumpMessages();
}

// The window closed while the preview is up: the preview ends first, so that a changed
// design is asked for and the bars are kept as they were before it; asked again meanwhile,
// nothing changes, and the window then closes cleanly.
TEST_F(SignViewPrintTest, ClosedDuringThePreviewTheWindowEndsItFirstAndKeepsItsBars) {
    StartApp();
    // The bar state is read back from the profile in the test's data folder.
    const std::string profile = (DataFolder() / "Application.ini").string();
    // Reads the saved bars as (id, visible) pairs: the count from the summary section, then one
    // section per bar, -1 for a missing key.
    auto bars = [&] {
        std::vector<std::pair<int, int>> idAndShown;
        const int count =
            int(::GetPrivateProfileIntA("General-Summary", "Bars", 0, profile.c_str()));
        for (int i = 0; i < count; ++i) {
            const std::string section = "General-Bar" + std::to_string(i);
            idAndShown.emplace_back(
                int(::GetPrivateProfileIntA(section.c_str(), "BarID", -1, profile.c_str())),
                int(::GetPrivateProfileIntA(section.c_str(), "Visible", -1, profile.c_str())));
        }
        return idAndShown;
    };
    // The bar state as it is before the preview, for comparison once the window has closed.
    frame->SaveBarState("General");
    const auto before = bars();
    ASSERT_GT(before.size(), 3u);
    const HMENU menu = ::GetMenu(frame->m_hWnd);
    ASSERT_NE(menu, nullptr);

    doc->SetModifiedFlag();
    frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintPreview, 0);
    PumpMessages();
    ASSERT_NE(view->GetPrintPreview(), nullptr);
    // The preview takes the menu off the frame.
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    // Cancel on the save question stops the close: the preview has ended, the frame stays the main
    // window and its menu is back.
    PushMessageBoxAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    PumpMessages();
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text.rfind("Save changes to ", 0), 0u) << MessageBoxLog()[0].text;
    EXPECT_EQ(app->m_pMainWnd, frame);
    EXPECT_EQ(view->GetPrintPreview(), nullptr);
    EXPECT_FALSE(view->PrintPreviewFlag);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), menu);

    doc->SetModifiedFlag(FALSE);
    // With the design unchanged, a second preview command while the preview is up changes nothing,
    // and closing then asks nothing.
    for (int i = 0; i < 2; ++i) {
        frame->SendMessage(WM_COMMAND, SignViewIds::FilePrintPreview, 0);
        PumpMessages();
    }
    ASSERT_NE(view->GetPrintPreview(), nullptr);
    const HWND frameWnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    PumpMessages();
    // The frame window is gone and no further message box was shown.
    EXPECT_FALSE(::IsWindow(frameWnd));
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    // These pointers no longer name live objects once the window has closed.
    frame = nullptr;
    view = nullptr;
    doc = nullptr;
    // The bars saved at the close are those saved before the preview.
    EXPECT_EQ(bars(), before);
    MSG quit;
    // Drains whatever messages the close left in the queue.
    while (::PeekMessageA(&quit, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(SignViewPrintTest, OutlinePrintPaintsWhiteShapesGrownByTheDistance) {
    StartApp();
    AddSquare(20, 20, 40, RGB(255, 0, 0));
    // A foreign object: its hook gives the square it prints as.
    auto* foreign = new WatchingObj;
    doc->m_sheet.Add(foreign);
    doc->m_sheet.CountLayerObjects();
    // The hook answers FALSE for any other object; for the foreign one it adds a 40 mm square from
    // (100, 20) to (140, 60), which outline printing paints in its place.
    services.view.metafileOutline = [foreign](CSignObj* obj, OutlineObjects& out) {
        if (obj != foreign) return FALSE;
        auto* stand = new CPathObj;
        stand->m_path.MoveTo({100, 20});
        stand->m_path.LineTo({140, 20});
        stand->m_path.LineTo({140, 60});
        stand->m_path.LineTo({100, 60});
        stand->m_path.LineTo({100, 20});
        stand->m_path.ClosePath();
        stand->RefreshBBox();
        out.emplace_back(stand);
        return TRUE;
    };
    view->OutlinePrinting = TRUE;
    // One pixel a millimetre, y up; black paper shows the white outlines.
    const floatTMatrix m(1, 0, 0, -1, 0, 100);
    auto paint = [&](float distance) {
        view->OutlineDistance = distance;
        DibCanvas canvas(200, 100);
        canvas.Clear(RGB(0, 0, 0));
        // The DC reports printing, so DrawSheetObjects takes the outline print path.
        canvas.dc.m_bPrinting = TRUE;
        view->DrawSheetObjects(&canvas.dc, m, 0);
        return canvas.Read();
    };
    const COLORREF white = RGB(255, 255, 255);
    SdGdiImage pic = paint(0);
    EXPECT_EQ(pic.at(40, 60), white);  // the square, filled white
    EXPECT_EQ(pic.at(120, 60), white); // the foreign object's stand-in
    EXPECT_EQ(pic.at(18, 60), RGB(0, 0, 0));
    EXPECT_TRUE(foreign->previews.empty()); // printed only through its stand-in

    // Grown by 2 mm the square's left edge moves from column 20 to column 18, which turns white,
    // while column 15 stays black.
    pic = paint(2);
    EXPECT_EQ(pic.at(40, 60), white);
    EXPECT_EQ(pic.at(18, 60), white); // grown by 2 mm
    EXPECT_EQ(pic.at(15, 60), RGB(0, 0, 0));
}

// The print engine's detail level is what the objects are drawn with; the program's setting
// is neither changed for it nor while it draws.
TEST_F(SignViewPrintTest, TheEnginesDetailLevelIsDrawnWithAndTheSettingLeftAlone) {
    // Records, at each paint, the mode it was called with and the detail setting as it reads at
    // that moment.
    struct DetailObj : CSignObj {
        explicit DetailObj(const AppSettings& s) : settings(s) {}
        signed char GetLayer() override { return NO_LAYER; }
        void Paint(CDC*, const floatTMatrix&, int mode, int, int, const PaintContext&) override {
            modes.push_back(mode);
            details.push_back(settings.Doc.Detail);
        }
        // Holds a reference to the fixture's settings, so each paint sees their current value, not
        // a copy.
        const AppSettings& settings;
        std::vector<int> modes, details;
    };
    StartApp();
    AddSquare(10, 10, 10, RGB(1, 1, 1), 1);
    auto* obj = new DetailObj(settings);
    doc->m_sheet.Add(obj);
    doc->m_sheet.CountLayerObjects();
    settings.Doc.Detail = 2;
    DibCanvas canvas(200, 200);
    canvas.dc.m_bPrinting = TRUE;
    // Called through the PrintSource interface with mode 3 while the setting is 2: every paint
    // must get mode 3, every paint must see the setting still at 2, and the setting must stay 2
    // afterwards.
    static_cast<PrintSource*>(view)->DrawDocument(&canvas.dc, view->worldToDevice, 3);
    ASSERT_FALSE(obj->modes.empty());
    EXPECT_EQ(obj->modes, std::vector<int>(obj->modes.size(), 3));
    EXPECT_EQ(obj->details, std::vector<int>(obj->details.size(), 2));
    EXPECT_EQ(settings.Doc.Detail, 2);
}
