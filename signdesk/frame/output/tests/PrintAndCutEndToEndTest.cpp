// Print-and-cut from end to end: a star and a square marked for cutting are printed with three
// registration marks and cut on a sheet lying face up, moved on the cutter. Taken back through
// the sheet's placement, every cut point lies on a printed edge and every printed edge on the
// cut, through a cutter whose axes mirror the plot library's and through the shipped HP-GL
// section, whose axes turn as the plot library's.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include <mfc/CPropertySheet.h>
#include <plot/PlotIni.h>
#include <settings/ProgramFolders.h>

#include <testing/DibCanvas.h>

#include "PrintAndCutRun.h"
#include "output/CPrintSheet.h"
#include "output/OutputIds.h"

namespace {

class PrintAndCutEndToEndTest : public PrintAndCutRun {
protected:
    void SetUp() override {
        PrintAndCutRun::SetUp();
        // A ten-pointed star and a square, two copies.
        SourcePath star;
        for (int i = 0; i <= 10; ++i) {
            double a = M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 12 : 30;
            float x = float(30 + r * std::cos(a)), y = float(30 + r * std::sin(a));
            if (i == 0)
                star.path.Append(PC_MOVETO, x, y);
            else
                star.path.Append(x, y);
        }
        star.path.ClosePath();
        star.cut = true;
        design.paths.push_back(std::move(star));
        design.AddRect(70, 5, 110, 55, RGB(0, 0, 0), true);
        LayOut();
    }

    // What the owner-drawn control `id` of `dialog` draws, in a picture of its size.
    static SdGdiImage DrawnPicture(HWND dialog, int id, RECT& r) {
        HWND control = ::GetDlgItem(dialog, id);
        EXPECT_NE(control, nullptr);
        ::GetClientRect(control, &r);
        DibCanvas canvas(r.right, r.bottom);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = UINT(id);
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = control;
        item.hDC = canvas.dc.m_hDC;
        item.rcItem = r;
        ::SendMessageA(dialog, WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(&item));
        return canvas.Read();
    }

    // The picture draws the paper where `placement` lays it (page mm onto the plot library's):
    // its corner on the corner of the media (the band's start and the edge across that the
    // paper lies at), its sides in the paper's proportions, and the media's width to the same
    // scale, or one and a half papers of it on a wider media.
    static void CheckPictureAgrees(const SdGdiImage& img, const floatTMatrix& placement,
                                   float mediaAcross, const float paper[4]) {
        auto box = [&](COLORREF colour) {
            RECT b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    if (img.at(x, y) == colour) {
                        b.left = std::min<LONG>(b.left, x), b.right = std::max<LONG>(b.right, x);
                        b.top = std::min<LONG>(b.top, y), b.bottom = std::max<LONG>(b.bottom, y);
                    }
            return b;
        };
        const RECT sheet = box(RGB(96, 96, 96)), media = box(RGB(220, 220, 220));
        ASSERT_LT(sheet.left, sheet.right);
        ASSERT_LT(media.left, media.right);
        float acrossLo = 1e9f, acrossHi = -1e9f, alongLo = 1e9f, alongHi = -1e9f;
        for (float x : {paper[0], paper[2]})
            for (float y : {paper[1], paper[3]}) {
                float px = x, py = y;
                placement.Transform(px, py);
                acrossLo = std::min(acrossLo, px), acrossHi = std::max(acrossHi, px);
                alongLo = std::min(alongLo, py), alongHi = std::max(alongHi, py);
            }
        // Along the media to the right from its start; across it down.
        EXPECT_NEAR(alongLo, 0, 0.01);
        EXPECT_NEAR(sheet.left, media.left, 1);
        if (acrossLo < 0.01f) {
            EXPECT_NEAR(sheet.top, media.top, 1);
        } else {
            EXPECT_NEAR(sheet.bottom, media.bottom, 1);
        }
        const double scale = double(sheet.right - sheet.left) / (alongHi - alongLo);
        EXPECT_NEAR((sheet.bottom - sheet.top) / scale, acrossHi - acrossLo,
                    0.05 * (acrossHi - acrossLo));
        const double shown = std::min<double>(mediaAcross, 1.5 * (acrossHi - acrossLo));
        EXPECT_NEAR((media.bottom - media.top) / scale, shown, 0.05 * shown);
    }

    void Run(bool laser) {
        PrintCalibrateCut(laser);
        CheckCutOnPrint();
    }

    // Every cut point on the page lies on a printed edge and every printed edge of the
    // designs on the cut; the block's top `top` mm down the page.
    void CheckCutOnPrint(float top = 10) {
        ASSERT_GT(cut.size(), 20u);
        int off = 0;
        for (const CutPoint& p : cut)
            if (OnPage(p) && !OnPrintedEdge(p.x, p.y, 0.2)) ++off;
        EXPECT_EQ(off, 0);
        // Only the designs' edges, not the marks between the copies.
        auto edges = InkEdges(15, top + 5, 190, top + 45,
                              [](float x, float) { return !(x > 95 && x < 110); });
        EXPECT_GT(edges.size(), 50u);
        int far = 0;
        for (const floatPoint& e : edges)
            if (DistanceToCut(e.x, e.y) > 0.2 + 0.5 / px) ++far;
        EXPECT_EQ(far, 0);
    }
};

} // namespace

TEST_F(PrintAndCutEndToEndTest, CutsThePrintedShapesOnAMovedSheet) {
    Run(false);
}

TEST_F(PrintAndCutEndToEndTest, CutsThePrintedShapesWithTheLaserPointer) {
    Run(true);
}

TEST_F(PrintAndCutEndToEndTest, CutsThePrintedShapesThroughTheShippedHpglSection) {
    UseShippedHpglSection();
    Run(false);
}

// The cut page says where the paper lies for Accept: face up, one corner on the media's corner
// where the cutter counts from, its edges along the media's, and which way the page runs in the
// cutter's own axes; Mark 1's place to check by. Printed on a printer whose margins the paper
// shows (A4 landscape at 300 dpi, 12.7 mm unprinted on the left and 6.6 mm at the bottom), with the
// block above and below the page's middle, a paper laid there, as a user reads it off the screen,
// lies on the media and is cut on its print by Accept, through a cutter whose axes mirror the plot
// library's and through the shipped HP-GL section. The picture beside the words draws the paper
// at the media's corner they name, to scale.
TEST_F(PrintAndCutEndToEndTest, AcceptCutsOnThePrintOfAPaperLaidAtTheMediasCorner) {
    SdAddFakePrinter("Margins");
    SdGdiDescribePrinter("Margins", SdPrinterKind::Raster,
                         SdPrinterPage{2100, 2970, 300, true, {127, 42, 42, 66}});
    {
        HGLOBAL mode = nullptr, names = nullptr;
        ASSERT_TRUE(AfxMakePrinterSetup("Margins", &mode, &names));
        auto* dm = static_cast<DEVMODEA*>(::GlobalLock(mode));
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        ::GlobalUnlock(mode);
        app.SelectPrinter(names, mode);
    }
    for (bool shipped : {false, true})
        for (float top : {10.0f, 110.0f}) {
            SCOPED_TRACE(std::string(shipped ? "shipped HP-GL section" : "OrigoPos=0") +
                         ", block at " + std::to_string(top) + " mm");
            if (shipped) UseShippedHpglSection();
            SdClearMessageBoxes();
            LayOut(top);
            // The program's device list.
            std::filesystem::copy_file(devices, std::string(GetDataFilePath("Devices.ini")),
                                       std::filesystem::copy_options::overwrite_existing);
            std::ofstream(std::string(GetPlotIni()))
                << "[Plotter]\nCurrentPlotter=" << section << "\n";
            Set("General", "EnablePrintAndCut", "1");
            CDC& dc = Printer("Margins");
            px = 300 / 25.4;
            // The paper on the page (mm), whole device pixels: the printable area's corner is
            // the page's origin.
            const float paperLeft = float(-dc.GetDeviceCaps(PHYSICALOFFSETX) / px),
                        paperTop = float(-dc.GetDeviceCaps(PHYSICALOFFSETY) / px),
                        paperRight = float(paperLeft + dc.GetDeviceCaps(PHYSICALWIDTH) / px),
                        paperBottom = float(paperTop + dc.GetDeviceCaps(PHYSICALHEIGHT) / px);
            ASSERT_NEAR(paperLeft, -12.7f, 0.01f);
            ASSERT_NEAR(paperBottom - dc.GetDeviceCaps(VERTRES) / px, 6.6f, 0.2f);
            ASSERT_EQ(PrintPages(dc, *engine, "Margins", "sign", false), PrintRunResult::Printed);
            ReleasePrinter();
            auto pages = SdGdiPrintedPages();
            ASSERT_EQ(pages.size(), 1u);
            page = pages[0].image;
            SdGdiClearPrintedPages();

            std::string words;
            SdGdiImage picture;
            RECT pictureRect{};
            PushMessageBoxAnswer(IDOK); // the cut is finished
            SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
                auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandle(d));
                ASSERT_TRUE(sheet->SetActivePage(4));
                HWND cutPage = sheet->GetActivePage()->m_hWnd;
                words = sdtest::TextOf(cutPage, 1572);
                picture = DrawnPicture(cutPage, 1571, pictureRect);
                sdtest::Click(cutPage, 2705);
                sdtest::Click(cutPage, 2709);
                if (::IsWindow(d)) sheet->EndDialog(IDCANCEL);
            });
            RunPrintSheet(nullptr, &design, *engine, printOptions);
            ASSERT_FALSE(MessageBoxLog().empty());
            EXPECT_EQ(MessageBoxLog().back().text.rfind(
                          "The job is finished: it was written to the file ", 0),
                      0u);
            SCOPED_TRACE(words);

            // The lie as the words give it: the paper's corner on the media's, where the page's
            // up and right run among the cutter's axes, and Mark 1's registration point.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(
                words, m,
                std::regex("with its (upper|lower) (left|right) corner on the corner of the media "
                           "at X (-?[0-9.]+) mm, Y (-?[0-9.]+) mm")));
            const floatPoint corner(m[2] == "left" ? paperLeft : paperRight,
                                    m[1] == "upper" ? paperTop : paperBottom);
            const float cornerX = std::stof(m[3]), cornerY = std::stof(m[4]);
            // Both cutters count from the media's corner.
            EXPECT_EQ(cornerX, 0.0f);
            EXPECT_EQ(cornerY, 0.0f);
            ASSERT_TRUE(std::regex_search(
                words, m,
                std::regex("top of the page towards (higher|lower) ([XY]), its right edge towards "
                           "(higher|lower) ([XY])")));
            auto direction = [](const std::string& way, const std::string& axis) {
                const float s = way == "higher" ? 1.0f : -1.0f;
                return axis == "X" ? floatPoint(s, 0) : floatPoint(0, s);
            };
            const floatPoint up = direction(m[1], m[2]), right = direction(m[3], m[4]);
            // Page (x, y down) onto the cutter's millimetres: x along `right`, y against `up`,
            // the named corner where the words put it.
            floatTMatrix onCutter(right.x, right.y, -up.x, -up.y, 0, 0);
            float x = corner.x, y = corner.y;
            onCutter.Transform(x, y);
            onCutter.dx = cornerX - x;
            onCutter.dy = cornerY - y;
            placement = onCutter * cutterAxes;
            // The paper so laid lies on the media (the plot library's 0 to its width across,
            // from 0 along).
            const float mediaAcross = shipped ? 610.0f : 20000.0f;
            for (float cx : {paperLeft, paperRight})
                for (float cy : {paperTop, paperBottom}) {
                    float px2 = cx, py2 = cy;
                    placement.Transform(px2, py2);
                    EXPECT_GE(px2, -0.01f);
                    EXPECT_LE(px2, mediaAcross + 0.01f);
                    EXPECT_GE(py2, -0.01f);
                }
            // Mark 1 lies where the words say, to their tenth of a millimetre.
            ASSERT_TRUE(std::regex_search(
                words, m, std::regex("Mark 1 then lies at X (-?[0-9.]+) mm, Y (-?[0-9.]+) mm")));
            floatPoint marks[3];
            DefaultRegistrationPoints(*engine, marks);
            x = marks[0].x, y = marks[0].y;
            onCutter.Transform(x, y);
            EXPECT_NEAR(x, std::stof(m[1]), 0.051);
            EXPECT_NEAR(y, std::stof(m[2]), 0.051);

            cut = ReadCut(true);
            CheckCutOnPrint(top);

            const float paper[4] = {paperLeft, paperTop, paperRight, paperBottom};
            CheckPictureAgrees(picture, placement, mediaAcross, paper);
        }
}
