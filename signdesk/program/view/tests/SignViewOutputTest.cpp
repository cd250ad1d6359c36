// The view's output side: the cut commands through the plot library's own sheet into a file,
// the paths, job and layer names they hand over, the print source the output sheet and the
// print engine read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include <doc/CSignDoc.h>
#include <mfc/CDC.h>
#include <mfc/CPropertySheet.h>
#include <output/CPrintEngine.h>
#include <output/CPrintSheet.h>
#include <output/CTileLayout.h>
#include <output/PrintRun.h>
#include <pathkit/ColorPath.h>
#include <pathkit/Path.h>
#include <plot/PlotIni.h>
#include <settings/ProgramFolders.h>
#include <testing/DialogDriver.h>
#include <win32/SpoolerTesting.h>
#include <win32/UserTesting.h>
#include <win32/user.h>

#include "SignViewTestSupport.h"
#include "view/DesignPlottable.h"
#include "view/Services.h"
#include "view/SignViewOutput.h"
#include "view/ToolSettings.h"

namespace {

// The engine of the output sheet's run.
CPrintEngine& EngineOf(HWND sheet) {
    return *static_cast<CPrintSheet*>(CWnd::FromHandlePermanent(sheet))->Engine();
}

class SignViewOutputTest : public SignViewTest {
protected:
    void SetUp() override {
        SignViewTest::SetUp();
        output = (DataFolder() / "cut.plt").string();
        std::ofstream(std::string(GetDataFilePath("Devices.ini")))
            << "[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" << output
            << "\nStepSize=0.025\nMaxX=40000\nMaxY=40000\nAbsoluteCoords=1\nInitialize=IN;\n"
               "CutInit=SP1;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n";
        std::ofstream(std::string(GetPlotIni()))
            << "[General]\nCurrentPlotter=Test HP-GL\nHeadPos=0\n"
            << "Overcutting=0\nOptimization=0\n";
        BindOutputHooks(services.view);
        StartApp();
    }
    // The layers and colours of the paths a cut command hands over.
    std::vector<std::pair<int, std::uint32_t>> Handed(bool selection) {
        std::vector<std::pair<int, std::uint32_t>> seen;
        DesignPlottable design(*doc, selection);
        for (int i = 0; i < design.Count(); ++i)
            seen.emplace_back(design.PathAt(i).layer, design.PathAt(i).colour);
        return seen;
    }
    // Runs a cut command; the plot sheet's script cuts into the file, after turning the layout
    // a quarter when asked.
    void Cut(bool selection, bool rotate = false) {
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
            if (rotate) {
                s->SetActivePage(0);
                sdtest::PumpDialog();
                sdtest::Click(s->GetActivePage()->m_hWnd, 1021);
            }
            s->SetActivePage(3);
            sdtest::PumpDialog();
            PushMessageBoxAnswer(IDOK); // finished
            sdtest::Click(s->GetActivePage()->m_hWnd, 1020);
            sdtest::PumpDialog();
            s->EndDialog(IDCANCEL);
        });
        view->SendMessage(WM_COMMAND, selection ? 33139 : 33138, 0);
    }
    std::string Cutfile() {
        std::ifstream in(output);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string output;
};

} // namespace

TEST_F(SignViewOutputTest, CutWholeDesignGoesLayerByLayerThroughPlot) {
    AddSquare(10, 10, 20, RGB(255, 0, 0), 3);
    AddSquare(40, 10, 20, RGB(0, 255, 0), -5);
    AddSquare(70, 10, 20, RGB(0, 0, 255), 3);
    auto* empty = new CPathObj; // no sub-path: never handed over
    doc->AddObject(empty, FALSE, -1);
    auto seen = Handed(false);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(-5, std::uint32_t(RGB(0, 255, 0))));
    EXPECT_EQ(seen[1], std::make_pair(3, std::uint32_t(RGB(255, 0, 0))));
    EXPECT_EQ(seen[2], std::make_pair(3, std::uint32_t(RGB(0, 0, 255))));
    // The model's paths keep their own colour and layer fields: the copies carry the objects'.
    CPathObj* first = static_cast<CPathObj*>(doc->m_sheet.GetObj(0));
    const std::uint32_t colour = first->m_path.colour;
    const int layer = first->m_path.layer;
    Cut(false);
    EXPECT_EQ(first->m_path.colour, colour);
    EXPECT_EQ(first->m_path.layer, layer);
    // The job went to the file.
    EXPECT_NE(Cutfile().find("PD"), std::string::npos);
}

TEST_F(SignViewOutputTest, CutSelectionKeepsDocumentOrder) {
    CPathObj* a = AddSquare(10, 10, 20, RGB(255, 0, 0), 3);
    AddSquare(40, 10, 20, RGB(0, 255, 0), -5);
    CPathObj* c = AddSquare(70, 10, 20, RGB(0, 0, 255), -7);
    a->Select();
    c->Select();
    doc->m_sheet.m_nSelected = 2;
    auto seen = Handed(true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 3);
    EXPECT_EQ(seen[1].first, -7);
    Cut(true);
    EXPECT_NE(Cutfile().find("PD"), std::string::npos);
}

// Cut Design run by its key on an empty design opens nothing and says why on the status bar;
// with an object the same key opens the cut sheet.
TEST_F(SignViewOutputTest, CutDesignOnAnEmptyDesignSaysWhyOnTheStatusBar) {
    int sheets = 0;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        ++sheets;
        static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->EndDialog(IDCANCEL);
    });
    auto ctrlK = [&] {
        SdSetKeyDown(VK_CONTROL, true);
        MSG msg{view->m_hWnd, WM_KEYDOWN, 'K', 0, 0, {}};
        EXPECT_TRUE(app->PreTranslateMessage(&msg));
        PumpMessages();
        SdSetKeyDown(VK_CONTROL, false);
    };
    const std::string said = "Nothing to cut: the design is empty.";
    ctrlK();
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(std::string(LPCSTR(frame->statusBar.GetPaneText(0))), said);
    EXPECT_TRUE(MessageBoxLog().empty());
    AddSquare(10, 10, 20, RGB(0, 0, 0), 1);
    ctrlK();
    EXPECT_EQ(sheets, 1);
}

TEST_F(SignViewOutputTest, JobAndLayerNames) {
    EXPECT_STREQ(DesignPlottable(*doc, false).getJobName(), ""); // untitled
    doc->m_strFilePath = "/signs/shop.front.wtp";
    DesignPlottable design(*doc, false);
    EXPECT_STREQ(design.getJobName(), "shop.front");
    EXPECT_STREQ(design.getJobName(), "shop.front"); // asked again: the same
    // One document's name never sticks to the next job.
    doc->m_strFilePath = "/signs/other.wtp";
    EXPECT_STREQ(DesignPlottable(*doc, false).getJobName(), "other");
    Plottable* plottable = &design;
    CString name = "x";
    plottable->getLayerName(name, -127);
    EXPECT_TRUE(name.IsEmpty());
    name = "x";
    plottable->getLayerName(name, 127);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(plottable->isCutAllowed(), 1);
}

// Two cut jobs from the view, one after the other, on different cutters: one turned, the other
// cut in panels on media half as wide as the design. Each job's bytes are those of the same job run
// alone.
TEST_F(SignViewOutputTest, EachCutJobStartsAfresh) {
    const std::string narrow = (DataFolder() / "narrow.plt").string();
    std::ofstream(std::string(GetDataFilePath("Devices.ini")), std::ios::app)
        << "[Narrow]\nDriver=cutdrv-coral.dll\nDevice=" << narrow
        << "\nStepSize=0.025\nMaxX=40000\nMaxY=40000\nAbsoluteCoords=1\nInitialize=IN;DF;\n"
           "CutInit=SP2;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n";
    AddSquare(10, 10, 20, RGB(0, 0, 0), 1);
    AddSquare(110, 10, 20, RGB(0, 0, 0), 1);
    struct Job {
        const char* device;
        const char* media; // [Vinil]
        bool rotate;
        std::string file;
    };
    const Job turned{"Test HP-GL", "", true, output};
    const Job panels{"Narrow", "[Vinil]\nwidth=60\n", false, narrow};
    auto run = [&](const Job& job) {
        std::ofstream(std::string(GetPlotIni()))
            << "[General]\nCurrentPlotter=" << job.device << "\nHeadPos=0\n"
            << "Overcutting=0\nOptimization=0\n"
            << job.media;
        std::filesystem::remove(job.file);
        SdClearMessageBoxes();
        Cut(false, job.rotate);
        EXPECT_EQ(MessageBoxLog().size(), 1u) << job.device; // finished
        std::ifstream in(job.file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string panelsAlone = run(panels);
    const std::string turnedAlone = run(turned);
    ASSERT_NE(panelsAlone.find("PD"), std::string::npos);
    ASSERT_NE(turnedAlone.find("PD"), std::string::npos);
    // The panels with their boxes and marks take many more knife-up moves than two squares.
    auto moves = [](const std::string& cut) {
        std::size_t n = 0;
        for (std::size_t at = cut.find("PU"); at != std::string::npos; at = cut.find("PU", at + 1))
            ++n;
        return n;
    };
    EXPECT_GT(moves(panelsAlone), 2 * moves(turnedAlone));
    EXPECT_EQ(run(panels), panelsAlone);
    EXPECT_EQ(run(turned), turnedAlone);
}

TEST_F(SignViewOutputTest, TheOutputSheetGetsThePrintSourceAndStoresOnlyAChange) {
    AddSquare(10, 10, 40, RGB(0, 0, 0), 1);
    doc->SetModifiedFlag(FALSE);
    PrintSource* seen = nullptr;
    SetDialogScriptForClass("CPrintSheet", [&](HWND sheet) {
        seen = EngineOf(sheet).source;
        static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 32940, 0);
    EXPECT_EQ(seen, static_cast<PrintSource*>(view));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_bHasPlotLayout, 0u);
    SetDialogScriptForClass("CPrintSheet", [&](HWND sheet) {
        EngineOf(sheet).copies = 4;
        static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 33140, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_bHasPlotLayout, 1u);
    int copies = 0, mirror = 0, rotation = 0;
    float x = 0, y = 0, scale = 0, gap = 0;
    view->GetPrintSettings(x, y, scale, gap, copies, mirror, rotation);
    EXPECT_EQ(copies, 4);
}

TEST_F(SignViewOutputTest, ASettingChangedReachesTheToolsTheViewAndTheOutputSheetUncopied) {
    // The one record the program owns is what the document, the view and a tool on it read.
    ToolSettings tool;
    EXPECT_EQ(&view->Settings(), &settings);
    EXPECT_EQ(&view->Sheet(), &settings.Sheet);
    EXPECT_EQ(&doc->DocSettings(), &settings.Doc);
    EXPECT_EQ(&tool.Of(view), &settings);
    EXPECT_EQ(&tool.DocOf(view), &settings.Doc);
    // A change made after the start is seen at once.
    settings.Sheet.MouseSens = 9;
    settings.Doc.Detail = 1;
    EXPECT_EQ(view->Sheet().UsableMouseSens(), 9);
    EXPECT_EQ(tool.DocOf(view).Detail, 1);
    // The output sheet's engine corrects with the program's tables themselves.
    AddSquare(10, 10, 40, RGB(0, 0, 0), 1);
    settings.Print.correction.M[7] = 3;
    const PrintCorrection* seen = nullptr;
    SetDialogScriptForClass("CPrintSheet", [&](HWND sheet) {
        seen = EngineOf(sheet).correction;
        static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, 32940, 0);
    ASSERT_EQ(seen, &settings.Print.correction);
    EXPECT_EQ(seen->M[7], 3);
}

TEST_F(SignViewOutputTest, PassThroughIsDecidedAfreshAndClearedAtTheEnd) {
    StartPrinters();
    AddSquare(10, 10, 40, RGB(0, 0, 0), 1);
    PrintSource* source = view;
    for (const char* printer : {"PS", "Raster"}) {
        HDC h = ::CreateDCA(nullptr, printer, nullptr, nullptr);
        CDC dc;
        dc.Attach(h);
        dc.m_bPrinting = TRUE;
        view->PostScriptFlag = TRUE; // left by an earlier printer
        EXPECT_TRUE(source->BeginPrinting(&dc));
        EXPECT_EQ(view->PostScriptFlag, std::string(printer) == "PS") << printer;
        source->EndPrinting(&dc);
        EXPECT_FALSE(view->PostScriptFlag);
        ::DeleteDC(dc.Detach());
    }
}

namespace {

// Whether a cut right triangle reads as the design (1) or mirrored (-1) on the cutter's own
// axes, from the cut file's points (relative HP-GL): its right angle, its long leg and its
// short leg keep their turn, as the design's x and y. 0 when the file cuts no triangle; other
// contours (a weeding box) are passed over.
int CutHandedness(const std::string& hpgl) {
    std::vector<std::vector<std::pair<long, long>>> contours;
    long x = 0, y = 0;
    bool down = false;
    std::regex any("P([UD])(-?[0-9]+),(-?[0-9]+);");
    for (auto it = std::sregex_iterator(hpgl.begin(), hpgl.end(), any);
         it != std::sregex_iterator(); ++it) {
        x += std::stol((*it)[2]);
        y += std::stol((*it)[3]);
        const bool pen = (*it)[1] == "D";
        if (pen && !down) contours.emplace_back();
        down = pen;
        if (!pen) continue;
        auto& corners = contours.back();
        if (std::find(corners.begin(), corners.end(), std::make_pair(x, y)) == corners.end())
            corners.emplace_back(x, y);
    }
    for (const auto& corners : contours) {
        if (corners.size() != 3) continue;
        for (int a = 0; a < 3; ++a) {
            const auto& A = corners[a];
            auto B = corners[(a + 1) % 3], C = corners[(a + 2) % 3];
            const double bx = B.first - A.first, by = B.second - A.second;
            const double cx = C.first - A.first, cy = C.second - A.second;
            if (std::fabs(bx * cx + by * cy) > 1e-3 * std::hypot(bx, by) * std::hypot(cx, cy))
                continue;
            // B the long leg's end, C the short leg's.
            const bool swap = std::hypot(bx, by) < std::hypot(cx, cy);
            const double turn = bx * cy - by * cx;
            return (turn > 0) != swap ? 1 : -1;
        }
    }
    return 0;
}

} // namespace

// A right triangle (legs 60 mm along x and 30 mm along y) cut through one cutter by Cut Design
// and by print-and-cut with its marks accepted unmeasured: both cuts read alike on the cutter,
// through the shipped HP-GL section, where the design reads as drawn, and through the same
// section made to mirror on purpose (OrigoPos=0).
TEST_F(SignViewOutputTest, PrintAndCutCutsAsCutDesignDoesThroughOneCutter) {
    auto* triangle = new CPathObj;
    triangle->m_path.MoveTo({20, 20});
    triangle->m_path.LineTo({80, 20});
    triangle->m_path.LineTo({20, 50});
    triangle->m_path.LineTo({20, 20});
    triangle->m_path.ClosePath();
    triangle->SetColor(RGB(0, 0, 0));
    triangle->SetLayer(1, 1);
    triangle->RefreshBBox();
    triangle->m_bFlag1 = 1; // a cut contour
    doc->AddObject(triangle, FALSE, -1);
    const std::string profile = (DataFolder() / "Application.ini").string();
    ::WritePrivateProfileStringA("General", "EnablePrintAndCut", "1", profile.c_str());
    ::WritePrivateProfileStringA("General", "SyncMarks", "1", profile.c_str());
    for (const char* setting : {"OrigoPos=1", "OrigoPos=0"}) {
        SCOPED_TRACE(setting);
        std::ifstream in(SHIPPED_DEVICES);
        std::stringstream shipped;
        shipped << in.rdbuf();
        std::string devices = shipped.str();
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"Device=COM1", "Device=" + output},
              {"\nOrigoPos=1\n", "\n" + std::string(setting) + "\n"}}) {
            const std::size_t at = devices.find(key);
            ASSERT_NE(at, std::string::npos) << key;
            devices.replace(at, key.size(), value);
        }
        std::ofstream(std::string(GetDataFilePath("Devices.ini"))) << devices;
        std::ofstream(std::string(GetPlotIni()))
            << "[General]\nCurrentPlotter=Generic HP-GL Cutter\nHeadPos=0\nOvercutting=0\n"
               "[Plotter]\nCurrentPlotter=Generic HP-GL Cutter\n";
        Cut(false);
        const int cutDesign = CutHandedness(Cutfile());
        EXPECT_NE(cutDesign, 0) << Cutfile();
        std::remove(output.c_str());
        PushMessageBoxAnswer(IDOK); // finished
        SetDialogScriptForClass("CPrintSheet", [&](HWND sheet) {
            auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
            ASSERT_TRUE(s->SetActivePage(4));
            HWND page = s->GetActivePage()->m_hWnd;
            sdtest::Click(page, 2705); // Accept
            sdtest::Click(page, 2709); // Cut
            s->EndDialog(IDCANCEL);
        });
        view->SendMessage(WM_COMMAND, 32940, 0);
        const int printAndCut = CutHandedness(Cutfile());
        EXPECT_EQ(printAndCut, cutDesign) << Cutfile();
        if (std::string(setting) == "OrigoPos=1") {
            EXPECT_EQ(cutDesign, 1);
        }
    }
}

TEST_F(SignViewOutputTest, CutContoursUniteOuterOutlinesAndKeepLines) {
    CPathObj* a = AddSquare(10, 10, 20, RGB(0, 0, 0), 1);
    CPathObj* b = AddSquare(20, 20, 20, RGB(0, 0, 0), 1);
    CPathObj* line = AddSquare(60, 10, 10, RGB(0, 0, 0), 1);
    AddSquare(80, 10, 10, RGB(0, 0, 0), 1); // not for cutting
    a->m_bFlag1 = b->m_bFlag1 = line->m_bFlag1 = 1;
    line->m_bFlag2 = 0;
    Path outlines(0), lines(0);
    view->GetCutContours(outlines, lines);
    EXPECT_EQ(outlines.subPaths.Filled(), 1); // the overlapping squares, one contour
    EXPECT_EQ(lines.subPaths.Filled(), 1);
}

TEST_F(SignViewOutputTest, TheEnginePrintsTheViewsDesignWithoutItsCutLines) {
    StartPrinters();
    CPathObj* square = AddSquare(0, 0, 40, RGB(255, 0, 0), 1);
    square->m_bFlag1 = 1;
    CTileLayout tiles;
    CPrintEngine engine(tiles);
    Path outlines(0), lines(0);
    view->GetCutContours(outlines, lines);
    engine.outlinePaths = &outlines;
    engine.linePaths = &lines;
    engine.Attach(view);
    engine.xPosition = engine.yPosition = 20;
    engine.UpdateLayout(1);
    HDC h = ::CreateDCA(nullptr, "Raster", nullptr, nullptr);
    CDC dc;
    dc.Attach(h);
    dc.m_bPrinting = TRUE;
    ASSERT_EQ(PrintPages(dc, engine, "Raster", "view", false), PrintRunResult::Printed);
    ::DeleteDC(dc.Detach());
    auto pages = SdGdiPrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    const SdGdiImage& img = pages[0].image;
    const double px = img.width / 210.0;
    EXPECT_EQ(img.at(int(40 * px), int(40 * px)),
              RGB(255, 0, 0)); // the square at (20, 20)-(60, 60)
    EXPECT_EQ(img.at(int(70 * px), int(40 * px)), RGB(255, 255, 255));
    // Without print-and-cut nothing but the square: the view's own cut lines stay off.
    int other = 0;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x < img.width; x += 2) {
            COLORREF c = img.at(x, y);
            if (c != RGB(255, 255, 255) && c != RGB(255, 0, 0)) ++other;
        }
    EXPECT_EQ(other, 0);
}
