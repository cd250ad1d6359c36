// Print-and-cut from end to end: a star and a square marked for cutting are printed with three
// registration marks and cut on a sheet lying face up, moved on the cutter. Taken back through
// the sheet's placement, every cut point lies on a printed edge and every printed edge on the
// cut, through a cutter whose axes mirror the plot library's and through the shipped HP-GL
// section, whose axes turn as the plot library's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include <mfc/CPropertySheet.h>
#include <plot/PlotIni.h>
#include <settings/ProgramFolders.h>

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

    void Run(bool laser) {
        PrintCalibrateCut(laser);
        CheckCutOnPrint();
    }

    // Every cut point on the page lies on a printed edge and every printed edge of the
    // designs on the cut.
    void CheckCutOnPrint() {
        ASSERT_GT(cut.size(), 20u);
        int off = 0;
        for (const CutPoint& p : cut)
            if (OnPage(p) && !OnPrintedEdge(p.x, p.y, 0.2)) ++off;
        EXPECT_EQ(off, 0);
        // Only the designs' edges, not the marks between the copies.
        auto edges = InkEdges(15, 15, 190, 55, [](float x, float) { return !(x > 95 && x < 110); });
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

// The cut page says where the sheet lies for Accept, in the cutter's own axes: the page's top
// and right edge each towards one end of an axis, and Mark 1's place. A sheet laid there, as a
// user reads it off the screen, is cut on its print by Accept, through a cutter whose axes
// mirror the plot library's and through the shipped HP-GL section.
TEST_F(PrintAndCutEndToEndTest, AcceptCutsOnThePrintOfASheetLaidWhereTheCutPageSays) {
    for (bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "shipped HP-GL section" : "OrigoPos=0");
        if (shipped) UseShippedHpglSection();
        SdClearMessageBoxes();
        LayOut();
        // The program's device list.
        std::filesystem::copy_file(devices, std::string(GetDataFilePath("Devices.ini")),
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(std::string(GetPlotIni())) << "[Plotter]\nCurrentPlotter=" << section << "\n";
        Set("General", "EnablePrintAndCut", "1");
        CDC& dc = Printer("Raster");
        ASSERT_EQ(PrintPages(dc, *engine, "Raster", "sign", false), PrintRunResult::Printed);
        ReleasePrinter();
        auto pages = SdGdiPrintedPages();
        ASSERT_EQ(pages.size(), 1u);
        page = pages[0].image;
        px = double(page.width) / 210.0;
        SdGdiClearPrintedPages();

        std::string words;
        PushMessageBoxAnswer(IDOK); // the cut is finished
        SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
            auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandle(d));
            ASSERT_TRUE(sheet->SetActivePage(4));
            HWND cutPage = sheet->GetActivePage()->m_hWnd;
            words = sdtest::TextOf(cutPage, 1572);
            sdtest::Click(cutPage, 2705);
            sdtest::Click(cutPage, 2709);
            if (::IsWindow(d)) sheet->EndDialog(IDCANCEL);
        });
        RunPrintSheet(nullptr, &design, *engine, printOptions);
        ASSERT_FALSE(MessageBoxLog().empty());
        CString finished;
        finished.LoadString(IDS_OUT_CUT_FINISHED);
        EXPECT_EQ(MessageBoxLog().back().text, std::string(finished));

        // The lie as the words give it: where the page's up and right run among the cutter's
        // axes, and Mark 1's registration point.
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(words, m,
                              std::regex("top of the page towards (higher|lower) ([XY]) "
                                         "and its right edge towards (higher|lower) ([XY])")))
            << words;
        auto direction = [](const std::string& way, const std::string& axis) {
            const float s = way == "higher" ? 1.0f : -1.0f;
            return axis == "X" ? floatPoint(s, 0) : floatPoint(0, s);
        };
        const floatPoint up = direction(m[1], m[2]), right = direction(m[3], m[4]);
        ASSERT_TRUE(
            std::regex_search(words, m, std::regex("Mark 1 at X (-?[0-9.]+) mm, Y (-?[0-9.]+) mm")))
            << words;
        const float markX = std::stof(m[1]), markY = std::stof(m[2]);
        floatPoint marks[3];
        DefaultRegistrationPoints(*engine, marks);
        // Page (x, y down) onto the cutter's millimetres: x along `right`, y against `up`.
        floatTMatrix onCutter(right.x, right.y, -up.x, -up.y, 0, 0);
        float x = marks[0].x, y = marks[0].y;
        onCutter.Transform(x, y);
        onCutter.dx = markX - x;
        onCutter.dy = markY - y;
        placement = onCutter * cutterAxes;

        cut = ReadCut(true);
        SCOPED_TRACE(words);
        CheckCutOnPrint();
    }
}
