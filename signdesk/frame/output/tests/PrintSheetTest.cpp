// The output sheet run as the view's output command, and print-and-cut through its cut page.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

#include <mfc/CPrintDialog.h>
#include <mfc/CPropertySheet.h>
#include <plot/CutPageSettings.h>
#include <plot/PlotIni.h>
#include <settings/ProgramFolders.h>
#include <testing/DialogDriver.h>
#include <testing/FakeSpooler.h>
#include <win32/UserTesting.h>
#include <win32/user.h>

#include "OutputFixture.h"
#include "output/CCutPage.h"
#include "output/CPrintEngine.h"
#include "output/CPrintSheet.h"
#include "output/CTileLayout.h"
#include "output/OutputIds.h"

namespace {

// In the calibration dialog of a file cutter: types mark i's position as the cutter shows it
// and records it with the mark's button.
void TypeMark(HWND dialog, int i, double x, double y) {
    char text[2][32];
    std::snprintf(text[0], sizeof text[0], "%.2f", x);
    std::snprintf(text[1], sizeof text[1], "%.2f", y);
    sdtest::Type(dialog, 2600, text[0]);
    sdtest::Type(dialog, 2601, text[1]);
    sdtest::Click(dialog, 2700 + i);
}

class PrintSheetTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        output = (DataFolder() / "cut.plt").string();
        WriteDevices("[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                     "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nAbsoluteCoords=1\nInitialize=IN;\n"
                     "CutInit=SP1;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n");
        std::ofstream(std::string(GetPlotIni())) << "[Plotter]\nCurrentPlotter=Test HP-GL\n";
        // The worked example's layout, the design marked for cutting.
        Options(10, 5, 1, 1);
        Set("General", "EnablePrintAndCut", "1");
        design.AddRect(0, 0, 80, 40, RGB(0, 0, 0), true);
        design.x = design.y = 10;
        design.copies = 2;
        design.gap = 5;
    }
    void WriteDevices(const std::string& text) {
        std::ofstream(std::string(GetDataFilePath("Devices.ini"))) << text;
    }
    std::string Cutfile() {
        std::ifstream in(output);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the sheet and cuts from its cut page: marks accepted, then Cut.
    void RunCut() {
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            HWND page = sheet->GetActivePage()->m_hWnd;
            sdtest::Click(page, 2705);
            sdtest::Click(page, 2709);
        });
    }
    static CPropertySheet* Sheet(HWND d) {
        return static_cast<CPropertySheet*>(CWnd::FromHandle(d));
    }
    // Runs the sheet; the script gets the sheet and ends it.
    void Run(std::function<void(HWND, CPropertySheet*)> script) {
        SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
            script(d, Sheet(d));
            if (::IsWindow(d)) Sheet(d)->EndDialog(IDCANCEL);
        });
        RunPrintSheet(nullptr, &design, *engine, printOptions);
    }
    // The program's printer becomes the fake spooler's "Draft".
    void UseDraftPrinter() {
        HGLOBAL mode = nullptr, names = nullptr;
        ASSERT_TRUE(AfxMakePrinterSetup("Draft", &mode, &names));
        app.SelectPrinter(names, mode);
    }
    // The design becomes one copy of a w x h rectangle marked for cutting.
    void OneCutRect(float w, float h) {
        design.paths.clear();
        design.AddRect(0, 0, w, h, RGB(0, 0, 0), true);
        design.copies = 1;
    }
    std::string Text(UINT id) {
        CString s;
        s.LoadString(id);
        return std::string(s);
    }
    // The end of a cut, which names the file it went to.
    std::string Finished() const {
        return "The job is finished: it was written to the file " + output + ".";
    }
    std::string output;
    FakeSpooler spooler;
};

} // namespace

TEST_F(PrintSheetTest, AnUnchangedLayoutLeavesTheDocumentAlone) {
    int pages = 0;
    Run([&](HWND, CPropertySheet* sheet) {
        pages = sheet->GetPageCount();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(sheet->SetActivePage(i));
    });
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(design.setCalls, 0);
    EXPECT_EQ(engine->source, nullptr);
    EXPECT_EQ(engine->outlinePaths, nullptr);
}

TEST_F(PrintSheetTest, ChangedCopiesAreStoredWhateverClosesTheSheet) {
    Run([&](HWND, CPropertySheet* sheet) {
        HWND page = sheet->GetActivePage()->m_hWnd;
        sdtest::Type(page, 2605, "3");
        EXPECT_EQ(engine->copies, 3);
        // Enter does not close the sheet: it moves on, and from the last page to the first.
        sheet->SetActivePage(4);
        ::SendMessageA(sheet->m_hWnd, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
    });
    EXPECT_EQ(design.setCalls, 1);
    EXPECT_EQ(design.copies, 3);
}

TEST_F(PrintSheetTest, TheCutPageRefusesATiledLayout) {
    design.paths.clear();
    design.AddRect(0, 0, 400, 250, RGB(0, 0, 0), true);
    PushMessageBoxAnswer(IDOK);
    Run([&](HWND, CPropertySheet* sheet) {
        EXPECT_FALSE(sheet->SetActivePage(4));
        EXPECT_NE(sheet->GetActiveIndex(), 4);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Text(IDS_OUT_TILED_NO_CUT));
}

// Each run has an engine and a tile layout of its own: the tile choices of the options carry
// over to the next run, nothing else of the first run does.
TEST_F(PrintSheetTest, EachRunStartsCleanFromTheTileChoicesOfTheOptions) {
    design.paths.clear();
    design.AddRect(0, 0, 400, 250, RGB(0, 0, 0), true);
    struct Seen {
        CPrintEngine* engine = nullptr;
        CString documentPath;
        int mode = -1, selected = -1, count = -1, testPrint = -1;
        float overlapX = -1;
    };
    std::vector<Seen> runs;
    SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
        auto* sheet = static_cast<CPrintSheet*>(CWnd::FromHandle(d));
        CPrintEngine* e = sheet->Engine();
        ASSERT_NE(e, nullptr);
        runs.push_back({e, e->documentPath, e->tiles.mode, e->tiles.selectedCount,
                        e->tiles.tileCount, e->testPrint, e->tiles.overlapX});
        if (runs.size() == 1) {
            // The user picks a tile mode and an overlap and prints no tile.
            ASSERT_TRUE(sheet->SetActivePage(1));
            HWND page = sheet->GetActivePage()->m_hWnd;
            EXPECT_TRUE(sdtest::Click(page, 2642));
            EXPECT_TRUE(sdtest::Type(page, 2602, "7"));
            e->tiles.SetSelection(0);
            e->testPrint = 1;
        }
        sheet->EndDialog(IDCANCEL);
    });
    RunPrintSheet(nullptr, &design, printOptions, "/designs/first.wtp");
    EXPECT_EQ(printOptions.tiling.mode, 2);
    EXPECT_FLOAT_EQ(printOptions.tiling.overlapX, 7);
    RunPrintSheet(nullptr, &design, printOptions);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].mode, 0);
    EXPECT_EQ(std::string(runs[0].documentPath), "/designs/first.wtp");
    EXPECT_EQ(std::string(runs[1].documentPath), "");
    // The choices carried over; the selection and the test print did not.
    EXPECT_EQ(runs[1].mode, 2);
    EXPECT_FLOAT_EQ(runs[1].overlapX, 7);
    EXPECT_GT(runs[1].count, 1);
    EXPECT_EQ(runs[1].selected, runs[1].count);
    EXPECT_EQ(runs[1].testPrint, 0);
}

// The pens of the marks and the cut contour are the program's print options, the mark
// widths kept to 0..10 mm.
TEST_F(PrintSheetTest, TheMarkPensComeFromThePrintOptions) {
    printOptions.cropMarkWidth = 0.5f;
    printOptions.syncMarkWidth = std::numeric_limits<float>::quiet_NaN();
    printOptions.cutPenStyle = PS_DOT;
    printOptions.cutPenColor = RGB(0, 0, 255);
    float crop = 0, sync = 0;
    int style = -1;
    COLORREF colour = 0;
    Run([&](HWND, CPropertySheet*) {
        crop = engine->cropMarkWidth;
        sync = engine->syncMarkWidth;
        style = engine->cutPenStyle;
        colour = engine->cutPenColor;
    });
    EXPECT_FLOAT_EQ(crop, 0.5f);
    EXPECT_FLOAT_EQ(sync, 0.2f);
    EXPECT_EQ(style, PS_DOT);
    EXPECT_EQ(colour, RGB(0, 0, 255));
}

TEST_F(PrintSheetTest, PrintAndCutThroughTheCutPage) {
    PushMessageBoxAnswer(IDOK); // finished
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(sdtest::TextOf(page, 2720), "Test HP-GL");
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 2709))); // not calibrated yet
        sdtest::Click(page, 2705);                                 // accept the marks
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        sdtest::Click(page, 2709);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Finished());
    std::string cut = Cutfile();
    // Both copies, accepted unmeasured: the paper (A4, 3508 pixels at 300 dpi, 297.01 mm long)
    // face up with its lower left corner on the cutter's origin, the page turned over. Each is
    // cut from the design's (0, 0), printed at (15, 55) and (110, 55), which lie at (15, 242.01)
    // and (110, 242.01) on the cutter: (600, 9680) and (4400, 9680) steps; the cutter's X is
    // the plot library's second coordinate.
    EXPECT_NE(cut.find("PU9680,600;"), std::string::npos) << cut;
    EXPECT_NE(cut.find("PU9680,4400;"), std::string::npos) << cut;
}

// The file takes the job only as it is closed: a close that fails (a full disk) is told once
// by the driver, and no end of the cut follows.
TEST_F(PrintSheetTest, ACutWhoseFileFailsAsItIsClosedIsNotFinished) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    PushMessageBoxAnswer(IDOK); // the failure
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        sdtest::Click(page, 2705);
        // The job stays in the file's buffer until the close; a limit on file sizes fails
        // that write as a full disk would.
        rlimit small{16, saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        sdtest::Click(page, 2709);
        ::setrlimit(RLIMIT_FSIZE, &saved);
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text,
              "Writing to " + output + " failed. The job has been cancelled.");
}

// With two registration marks only Marks 2 and 3 are printed: the calibration asks for those
// two, and the cut puts each printed mark where it was measured. Typed on the file cutter (X
// along the media, Y across from its near edge, which mirrors the plot library's axes) for a
// face-up sheet turned by 2 degrees and moved, every corner of both copies is cut where the
// sheet puts it, not off by the block's place.
TEST_F(PrintSheetTest, TwoMarksAreMeasuredAsPrintedAndCutWhereMeasured) {
    Set("General", "SyncMarks", "2");
    // The knife's corners where the contour's are.
    WriteDevices("[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                 "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nAbsoluteCoords=1\nInitialize=IN;\n"
                 "CutInit=SP1;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n"
                 "ToolOffset=0\n");
    const double a = 2 * M_PI / 180;
    auto onCutter = [&](floatPoint p) {
        return floatPoint(float(40 + p.x * std::cos(a) - p.y * std::sin(a)),
                          float(30 + p.x * std::sin(a) + p.y * std::cos(a)));
    };
    floatPoint targets[3];
    std::vector<floatPoint> corners;
    bool measured = false;
    PushMessageBoxAnswer(IDOK); // finished
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        auto* cutPage = static_cast<CCutPage*>(sheet->GetActivePage());
        HWND page = cutPage->m_hWnd;
        for (int i = 0; i < 3; ++i)
            targets[i] = cutPage->points[i];
        engine->ForEachCopy(0, [&](const floatTMatrix& placed) {
            const floatTMatrix m = engine->designMatrix * placed;
            for (floatPoint p :
                 {floatPoint(0, 0), floatPoint(80, 0), floatPoint(80, 40), floatPoint(0, 40)}) {
                m.Transform(p.x, p.y);
                corners.push_back(p);
            }
        });
        SetDialogScript(429, [&](HWND c) {
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(c, 2700)));
            EXPECT_EQ(sdtest::TextOf(c, 1562), "not printed");
            for (int i = 1; i < 3; ++i) {
                const floatPoint p = onCutter(targets[i]);
                TypeMark(c, i, p.x, p.y);
            }
            measured = true;
            sdtest::Click(c, IDOK);
        });
        sdtest::Click(page, 2704);
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        sdtest::Click(page, 2709);
    });
    EXPECT_TRUE(measured);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Finished());
    ASSERT_EQ(corners.size(), 8u);
    // The knife's points (absolute HP-GL, X first) in the cutter's millimetres.
    const std::string cut = Cutfile();
    std::vector<floatPoint> knife;
    std::regex point("P[UD](-?[0-9]+),(-?[0-9]+);");
    for (auto it = std::sregex_iterator(cut.begin(), cut.end(), point);
         it != std::sregex_iterator(); ++it)
        knife.emplace_back(std::stof((*it)[1]) * 0.025f, std::stof((*it)[2]) * 0.025f);
    for (const floatPoint& corner : corners) {
        const floatPoint want = onCutter(corner);
        double nearest = 1e9;
        for (const floatPoint& k : knife)
            nearest = std::min(nearest, std::hypot(double(k.x) - want.x, double(k.y) - want.y));
        EXPECT_LT(nearest, 0.05) << corner.x << "," << corner.y << " on the page\n" << cut;
    }
}

// 13 copies lie 2 x 5 on a sheet: the user picks the second sheet, which cuts its three
// copies in the first three cells after its marks are accepted anew.
TEST_F(PrintSheetTest, TheCutPageCutsTheSheetTheUserPicks) {
    design.copies = 13;
    PushMessageBoxAnswer(IDOK); // finished
    std::string sheetText;
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(sdtest::TextOf(page, 2605), "1");
        EXPECT_EQ(sdtest::TextOf(page, 2621), "of 2");
        sdtest::Click(page, 2705);
        sdtest::Type(page, 2605, "3"); // no third sheet
        EXPECT_EQ(engine->sheetIndex, 0);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_USES_ACCEPTED));
        sdtest::Type(page, 2605, "2");
        EXPECT_EQ(engine->sheetIndex, 1);
        // Another sheet on the cutter: its marks are measured or accepted again.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_NEEDS_MARKS));
        sdtest::Click(page, 2705);
        sdtest::Click(page, 2709);
        sheetText =
            std::string(static_cast<CCutPage*>(sheet->GetActivePage())->session.plotter.sheetText);
        // Fewer copies leave one sheet: the pick follows.
        ASSERT_TRUE(sheet->SetActivePage(0));
        sdtest::Type(sheet->GetActivePage()->m_hWnd, 2605, "5");
        EXPECT_EQ(engine->sheetIndex, 0);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Finished());
    EXPECT_EQ(sheetText, "2/2");
    std::string cut = Cutfile();
    // Cells (15, 15), (110, 15), (15, 70) are cut; (110, 70) holds no copy on this sheet. The
    // paper, 297.01 mm long, lies with its lower left corner on the cutter's origin, the page
    // turned over: each copy's first corner, the design's (0, 0), printed 40 mm below the
    // cell's top, lies at (15, 242.01), (110, 242.01) and (15, 187.01) on the cutter; the empty
    // cell's would lie at (110, 187.01).
    EXPECT_NE(cut.find("PU9680,600;"), std::string::npos) << cut;
    EXPECT_NE(cut.find("PU9680,4400;"), std::string::npos) << cut;
    EXPECT_NE(cut.find("PU7480,600;"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("PU7480,4400;"), std::string::npos) << cut;
}

// Contours past the cutter's area are asked about before the device is opened: No leaves the
// file device holding the previous job byte for byte, Yes cuts.
TEST_F(PrintSheetTest, ContoursPastTheCutterAreAskedAboutBeforeTheDeviceIsOpened) {
    // 100 mm each way: the second copy, 110 to 190 mm across, reaches past.
    WriteDevices("[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                 "\nStepSize=0.025\nMaxX=100\nMaxY=100\nAbsoluteCoords=1\nInitialize=IN;\n"
                 "CutInit=SP1;\nEnd=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n");
    std::string previous;
    for (int i = 0; previous.size() < 24543; ++i)
        previous += "PD" + std::to_string(i) + ",0;";
    previous.resize(24543);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        SdClearMessageBoxes();
        std::ofstream(output, std::ios::binary | std::ios::trunc) << previous;
        PushMessageBoxAnswer(answer);
        if (answer == IDYES) PushMessageBoxAnswer(IDOK); // finished
        // The paper does not fit on this media to be accepted, and the page says so; a
        // calibration that turns the page over about the block (10 to 60 mm down), as measured
        // marks of a sheet lying there give.
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            auto* cutPage = static_cast<CCutPage*>(sheet->GetActivePage());
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(cutPage->m_hWnd, 2705)));
            EXPECT_EQ(sdtest::TextOf(cutPage->m_hWnd, 1572),
                      "The printed paper, 210.0 mm across the media and 297.0 mm along it, does "
                      "not fit on this cutter's media (100.0 mm by 100.0 mm): Accept cannot take "
                      "it. Lay the paper on the media and measure its marks with Calibrate.");
            cutPage->calibration = floatTMatrix(1, 0, 0, -1, 0, 70);
            engine->calibrationValid = 1;
            ::SendMessageA(cutPage->m_hWnd, WM_COMMAND, 2709, 0);
        });
        ASSERT_FALSE(MessageBoxLog().empty());
        EXPECT_EQ(MessageBoxLog()[0].text, Text(IDS_OUT_CONTOURS_CLIPPED));
        if (answer == IDNO) {
            EXPECT_EQ(MessageBoxLog().size(), 1u);
            EXPECT_EQ(Cutfile(), previous);
        } else {
            ASSERT_EQ(MessageBoxLog().size(), 2u);
            EXPECT_EQ(MessageBoxLog()[1].text, Finished());
            // The first copy, cut from the design's (0, 0): printed at (15, 55), on the cutter
            // (15, 15) mm.
            EXPECT_NE(Cutfile().find("PU600,600;"), std::string::npos) << Cutfile();
        }
    }
}

// Plot mode starts a plot job (the section's plot set-up and speed), cutting a cut job.
TEST_F(PrintSheetTest, PlotModeStartsAPlotJob) {
    for (int plotMode : {0, 1}) {
        SCOPED_TRACE(plotMode);
        WriteDevices("[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                     "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nAbsoluteCoords=1\nInitialize=IN;\n"
                     "PlotInit=PLOT;\nCutInit=CUT;\nSetSpeed=VS#;\nPlotSpeed=400\nCutSpeed=200\n"
                     "End=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nOrigoPos=0\n");
        std::ofstream(std::string(GetPlotIni()))
            << "[Plotter]\nCurrentPlotter=Test HP-GL\nPlotMode=" << plotMode << "\n";
        PushMessageBoxAnswer(IDOK);
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            HWND page = sheet->GetActivePage()->m_hWnd;
            EXPECT_EQ(::IsDlgButtonChecked(page, 2661), UINT(plotMode));
            sdtest::Click(page, 2705);
            sdtest::Click(page, 2709);
        });
        std::string cut = Cutfile();
        EXPECT_NE(cut.find(plotMode ? "PLOT;" : "CUT;"), std::string::npos) << cut;
        EXPECT_EQ(cut.find(plotMode ? "CUT;" : "PLOT;"), std::string::npos) << cut;
    }
}

// Registration points placed by hand snap onto a copy's corner within 6 preview pixels.
TEST_F(PrintSheetTest, APointDroppedNearACopyCornerSnapsOntoIt) {
    PushMessageBoxAnswer(IDYES); // place the marks by hand
    int beeps = 0;
    floatPoint dropped(-1, -1);
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        auto* page = static_cast<CCutPage*>(sheet->GetActivePage());
        HWND preview = ::GetDlgItem(page->m_hWnd, 2770);
        ::InvalidateRect(preview, nullptr, TRUE);
        ::UpdateWindow(preview);
        sdtest::Click(page->m_hWnd, 2660);
        ASSERT_EQ(page->editPoints, 1);
        // Point 2 (the block's top-left mark) dragged to 5 pixels right of the second copy's
        // top-left corner, page (110, 15).
        POINT from = engine->PageToPreview(page->points[1]);
        POINT corner = engine->PageToPreview(floatPoint(110, 15));
        int before = SdBeepCount();
        ::SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        // Dragged, the point shows its own cursor.
        HCURSOR dragged = ::LoadCursorA(module, MAKEINTRESOURCE(209));
        EXPECT_NE(dragged, nullptr);
        EXPECT_EQ(::GetCursor(), dragged);
        ::SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(corner.x + 5, corner.y));
        beeps = SdBeepCount() - before;
        dropped = page->points[1];
    });
    EXPECT_EQ(beeps, 1);
    EXPECT_NEAR(dropped.x, 110, 1e-3);
    EXPECT_NEAR(dropped.y, 15, 1e-3);
}

// The preview shows each registration point as its icon, the icon's red dot on the point: the
// three printed marks, the printed Marks 2 and 3 only (nothing is printed at Mark 1's place), or
// without marks the three points the user places.
TEST_F(PrintSheetTest, TheCutPreviewShowsEachPointAsItsIcon) {
    for (int marks : {1, 2, 0}) {
        SCOPED_TRACE(marks);
        Set("General", "SyncMarks", std::to_string(marks).c_str());
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            auto* page = static_cast<CCutPage*>(sheet->GetActivePage());
            HWND preview = ::GetDlgItem(page->m_hWnd, 2770);
            ::InvalidateRect(preview, nullptr, TRUE);
            ::UpdateWindow(preview);
            HDC dc = ::GetDC(preview);
            SdGdiImage img = SdGdiReadDC(dc);
            ::ReleaseDC(preview, dc);
            ASSERT_GT(img.width, 0);
            for (int i = 0; i < 3; ++i) {
                POINT p = engine->PageToPreview(page->points[i]);
                ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < img.width && p.y < img.height) << i;
                if (marks == 2 && i == 0)
                    EXPECT_NE(img.at(p.x, p.y), RGB(220, 0, 0)) << "Mark 1 is not printed";
                else
                    EXPECT_EQ(img.at(p.x, p.y), RGB(220, 0, 0)) << i;
            }
        });
    }
}

// Points at their default places follow the layout: with the marks accepted and the block
// moved down from 10 to 120 mm on the Layout page, the preview shows them on the marks of the
// print as it now is. Points measured with Calibrate, or placed by hand, stay where they were.
TEST_F(PrintSheetTest, PointsAtTheirDefaultPlacesFollowTheLayout) {
    enum class Placed { Default, Measured, Dragged };
    for (Placed placed : {Placed::Default, Placed::Measured, Placed::Dragged}) {
        SCOPED_TRACE(int(placed));
        design.y = 10; // the sheet stores the layout it closes with
        if (placed == Placed::Dragged) PushMessageBoxAnswer(IDYES); // place the marks by hand
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            auto* page = static_cast<CCutPage*>(sheet->GetActivePage());
            HWND preview = ::GetDlgItem(page->m_hWnd, 2770);
            if (placed == Placed::Measured) {
                // The printed marks typed as the file cutter counts them, the sheet moved.
                SetDialogScript(429, [&](HWND c) {
                    for (int i = 0; i < 3; ++i)
                        TypeMark(c, i, double(page->points[i].x) + 30,
                                 double(page->points[i].y) + 20);
                    sdtest::Click(c, IDOK);
                });
                sdtest::Click(page->m_hWnd, 2704);
            } else {
                if (placed == Placed::Dragged) {
                    // Point 3 dropped on the page's open paper, below the copies.
                    sdtest::Click(page->m_hWnd, 2660);
                    POINT from = engine->PageToPreview(page->points[2]);
                    POINT to = engine->PageToPreview(floatPoint(150, 120));
                    ::SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
                    ::SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
                }
                sdtest::Click(page->m_hWnd, 2705);
            }
            ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, 2709)));
            floatPoint before[3];
            std::copy(page->points, page->points + 3, before);

            ASSERT_TRUE(sheet->SetActivePage(0));
            sdtest::Type(sheet->GetActivePage()->m_hWnd, 2604, "120"); // Y
            ASSERT_TRUE(sheet->SetActivePage(4));
            floatPoint printed[3];
            DefaultRegistrationPoints(*engine, printed);
            ASSERT_NEAR(printed[1].y, before[1].y + 110, 1e-3) << "the block moved down";

            ::InvalidateRect(preview, nullptr, TRUE);
            ::UpdateWindow(preview);
            HDC dc = ::GetDC(preview);
            SdGdiImage img = SdGdiReadDC(dc);
            ::ReleaseDC(preview, dc);
            for (int i = 0; i < 3; ++i) {
                const floatPoint want = placed == Placed::Default ? printed[i] : before[i];
                EXPECT_NEAR(page->points[i].x, want.x, 1e-3) << i;
                EXPECT_NEAR(page->points[i].y, want.y, 1e-3) << i;
                POINT p = engine->PageToPreview(want);
                ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < img.width && p.y < img.height) << i;
                EXPECT_EQ(img.at(p.x, p.y), RGB(220, 0, 0)) << i;
            }
            // The marks in use are still those the cut takes.
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, 2709)));
        });
    }
}

// Calibrate and Cancel leave the marks in use as they were, as does a calibration that stops
// before its dialog opens (the cutter's port cannot be opened): after Accept or a measured
// calibration Cut stays enabled, says the same marks and cuts where it cut before. The dialog
// shows the measured marks in use, which OK takes as they are; new ones replace them.
TEST_F(PrintSheetTest, CalibrateLeavesTheMarksInUseUnlessOkTakesNewOnes) {
    enum class Then { Cancel, Stopped, Ok, Measure };
    const struct Row {
        const char* name;
        bool measured; // the marks in use; else accepted
        Then then;
    } rows[] = {
        {"accepted, cancelled", false, Then::Cancel},
        {"measured, cancelled", true, Then::Cancel},
        {"accepted, stopped", false, Then::Stopped},
        {"measured, stopped", true, Then::Stopped},
        {"measured, OK at once", true, Then::Ok},
        {"accepted, measured", false, Then::Measure},
        {"measured, measured anew", true, Then::Measure},
    };
    const std::string fileCutter = [&] {
        std::ifstream in{std::string(GetDataFilePath("Devices.ini"))};
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SdClearMessageBoxes();
        std::string firstCut, secondCut;
        std::vector<std::string> earlier, shown;
        bool opened = false;
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            auto* cutPage = static_cast<CCutPage*>(sheet->GetActivePage());
            HWND page = cutPage->m_hWnd;
            // The printed marks typed as the file cutter counts them, on a sheet moved by
            // (dx, dy): what the dialog showed beside each mark as it opened goes to `seen`,
            // what it showed once recorded to `recorded`.
            auto measure = [&](double dx, double dy, std::vector<std::string>& seen,
                               std::vector<std::string>& recorded) {
                SetDialogScript(429, [&, dx, dy](HWND c) {
                    opened = true;
                    for (int id : {1562, 1563, 1564})
                        seen.push_back(sdtest::TextOf(c, id));
                    for (int i = 0; i < 3; ++i) {
                        TypeMark(c, i, double(cutPage->points[i].x) + dx,
                                 double(cutPage->points[i].y) + dy);
                        recorded.push_back(sdtest::TextOf(c, 1562 + i));
                    }
                    sdtest::Click(c, IDOK);
                });
                sdtest::Click(page, 2704);
            };
            std::vector<std::string> unused;
            if (row.measured)
                measure(30, 20, unused, earlier);
            else
                sdtest::Click(page, 2705);
            const std::string words =
                Text(row.measured ? IDS_OUT_CUT_USES_MEASURED : IDS_OUT_CUT_USES_ACCEPTED);
            ASSERT_EQ(sdtest::TextOf(page, 1252), words);
            const floatTMatrix before = cutPage->calibration;
            PushMessageBoxAnswer(IDOK); // finished
            sdtest::Click(page, 2709);
            firstCut = Cutfile();
            if (!row.measured) earlier.assign(3, "");
            opened = false;
            switch (row.then) {
            case Then::Cancel:
                SetDialogScript(429, [&](HWND c) {
                    opened = true;
                    for (int id : {1562, 1563, 1564})
                        shown.push_back(sdtest::TextOf(c, id));
                    sdtest::Click(c, IDCANCEL);
                });
                sdtest::Click(page, 2704);
                EXPECT_TRUE(opened);
                break;
            case Then::Stopped:
                WriteDevices("[Test HP-GL]\nDriver=cutdrv-coral.dll\n"
                             "Device=/dev/signdesk-test-unplugged\nStepSize=0.025\nMaxX=5000\n"
                             "MaxY=610\n");
                PushMessageBoxAnswer(IDOK); // the port does not open
                SetDialogScript(429, [&](HWND c) {
                    opened = true;
                    sdtest::Click(c, IDCANCEL);
                });
                sdtest::Click(page, 2704);
                EXPECT_FALSE(opened);
                WriteDevices(fileCutter);
                break;
            case Then::Ok:
                SetDialogScript(429, [&](HWND c) {
                    opened = true;
                    for (int id : {1562, 1563, 1564})
                        shown.push_back(sdtest::TextOf(c, id));
                    sdtest::Click(c, IDOK);
                    EXPECT_FALSE(::IsWindowVisible(c)) << "OK refused the marks in use";
                    if (::IsWindowVisible(c)) sdtest::Click(c, IDCANCEL);
                });
                sdtest::Click(page, 2704);
                EXPECT_TRUE(opened);
                break;
            case Then::Measure:
                measure(32, 21, shown, unused);
                EXPECT_TRUE(opened);
                break;
            }
            const bool replaced = row.then == Then::Measure;
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
            EXPECT_EQ(sdtest::TextOf(page, 1252),
                      replaced ? Text(IDS_OUT_CUT_USES_MEASURED) : words);
            EXPECT_EQ(cutPage->calibration == before, !replaced);
            PushMessageBoxAnswer(IDOK); // finished
            sdtest::Click(page, 2709);
            secondCut = Cutfile();
        });
        EXPECT_NE(firstCut.find("PD"), std::string::npos) << firstCut;
        if (row.then == Then::Measure)
            EXPECT_NE(secondCut, firstCut);
        else
            EXPECT_EQ(secondCut, firstCut);
        // Reopened, the dialog shows the measured marks in use beside their buttons.
        if (row.then != Then::Stopped) {
            ASSERT_EQ(earlier.size(), 3u);
            ASSERT_EQ(shown.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(shown[i], earlier[i]) << i;
        }
        EXPECT_EQ(MessageBoxLog().size(), row.then == Then::Stopped ? 3u : 2u);
    }
}

// Cut enabled says which marks it uses: the sheet lying as the page shows after Accept, the
// marks measured after Calibrate, each whole in its label; a measure cancelled keeps them.
TEST_F(PrintSheetTest, TheCutPageSaysWhichMarksTheNextCutUses) {
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        auto* cutPage = static_cast<CCutPage*>(sheet->GetActivePage());
        HWND page = cutPage->m_hWnd;
        HWND label = ::GetDlgItem(page, 1252);
        auto says = [&](UINT id) {
            const std::string text = sdtest::TextOf(page, 1252);
            EXPECT_EQ(text, Text(id));
            // Wrapped in the label's font, the words fit its box.
            RECT box{}, need{};
            ::GetClientRect(label, &box);
            need.right = box.right;
            HDC dc = ::GetDC(label);
            HGDIOBJ old = ::SelectObject(
                dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(label, WM_GETFONT, 0, 0)));
            ::DrawTextA(dc, text.c_str(), int(text.size()), &need, DT_CALCRECT | DT_WORDBREAK);
            ::SelectObject(dc, old);
            ::ReleaseDC(label, dc);
            EXPECT_LE(need.right, box.right) << text;
            EXPECT_LE(need.bottom, box.bottom) << text;
        };
        says(IDS_OUT_CUT_NEEDS_MARKS);
        sdtest::Click(page, 2705);
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        says(IDS_OUT_CUT_USES_ACCEPTED);
        // The printed marks typed as the file cutter counts them (its axes mirror the plot
        // library's: the page's figure moved is the face-up sheet).
        for (bool measure : {true, false}) {
            SetDialogScript(429, [&](HWND c) {
                if (!measure) {
                    sdtest::Click(c, IDCANCEL);
                    return;
                }
                for (int i = 0; i < 3; ++i)
                    TypeMark(c, i, double(cutPage->points[i].x) + 30,
                             double(cutPage->points[i].y) + 20);
                sdtest::Click(c, IDOK);
            });
            sdtest::Click(page, 2704);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
            says(IDS_OUT_CUT_USES_MEASURED);
        }
    });
    EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog()[0].text;
}

// Whatever hands the marks over, a fit that flattens the page onto a point or a line is never
// the calibration: the marks typed as one point, refused by the dialog, then forced through.
TEST_F(PrintSheetTest, TheCutPageNeverTakesAFlatteningFit) {
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        SetDialogScript(429, [&](HWND c) {
            for (int i = 0; i < 3; ++i) {
                sdtest::Type(c, 2600, "30");
                sdtest::Type(c, 2601, "20");
                sdtest::Click(c, 2700 + i);
            }
            PushMessageBoxAnswer(IDOK);
            sdtest::Click(c, IDOK);
            ASSERT_TRUE(::IsWindow(c)) << "one point taken as marks";
            PushMessageBoxAnswer(IDOK);
            static_cast<CDialog*>(CWnd::FromHandlePermanent(c))->EndDialog(IDOK);
        });
        sdtest::Click(page, 2704);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(engine->calibrationValid, 0);
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_NEEDS_MARKS));
    });
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].text, Text(IDS_OUT_BAD_TRIANGLE));
    EXPECT_EQ(MessageBoxLog()[1].text, Text(IDS_OUT_BAD_TRIANGLE));
}

TEST_F(PrintSheetTest, DeviceListOvercutAndSpooledCutCancelled) {
    WriteDevices("[First]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                 "\n[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" + output +
                 "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nMoveRel=PU#,#;\nLineRel=PD#,#;\n");
    std::ofstream(std::string(GetPlotIni()))
        << "[Plotter]\nCurrentPlotter=Test HP-GL\nUseSpooler=1\n";
    PushMessageBoxAnswer(IDOK);  // the overcut's range
    PushMessageBoxAnswer(IDYES); // delete "Test HP-GL"?
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        sdtest::Click(page, 2705);
        // A spooled cut shows the job's settings first; Cancel sends nothing.
        SetDialogScript(1544, [](HWND d) { sdtest::Click(d, IDCANCEL); });
        sdtest::Click(page, 2709);
        EXPECT_EQ(DialogLog().back().templateId, 1544);
        // 12 mm of overcut is past the page's 10.
        sdtest::Type(page, 2600, "12");
        sdtest::Click(page, 2709);
        sdtest::Type(page, 2600, "0");
        // The last entry deleted: the one before it is chosen.
        sdtest::Click(page, 2701);
        EXPECT_EQ(sdtest::TextOf(page, 2720), "First");
    });
    EXPECT_FALSE(std::ifstream(output).good());
    char text[64];
    ::GetPrivateProfileStringA("Test HP-GL", "Driver", "", text, sizeof text,
                               std::string(GetDataFilePath("Devices.ini")).c_str());
    EXPECT_STREQ(text, "");
    ::GetPrivateProfileStringA("Plotter", "CurrentPlotter", "", text, sizeof text,
                               std::string(GetPlotIni()).c_str());
    EXPECT_STREQ(text, "First");
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_NE(MessageBoxLog()[1].text.find("\"Test HP-GL\""), std::string::npos);
}

// Cutter Setup on the cut page, the cutter saved under a new name: the page makes that copy
// its cutter, the list shows it (whole, though the old name starts with it) and the cut goes
// to the copy's port; the cut sheet's cutter ([General]) stays. A cancelled setup keeps the
// cutter.
TEST_F(PrintSheetTest, ACutterSavedUnderANewNameIsTheOneThatCuts) {
    const std::string devices = std::string(GetDataFilePath("Devices.ini"));
    const std::string plotIni = std::string(GetPlotIni());
    const std::string other = (DataFolder() / "shop.plt").string();
    std::ofstream(plotIni) << "[General]\nCurrentPlotter=Test HP-GL\n"
                              "[Plotter]\nCurrentPlotter=Test HP-GL\n";
    const std::string before = [&] {
        std::ifstream in(devices);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    struct Row {
        const char* name; // typed into the Name box; null: the sheet is cancelled
        const char* current;
        const std::string* cutFile;
    };
    const Row rows[] = {
        {"Shop Cutter", "Shop Cutter", &other},
        {"Test", "Test", &other},
        {nullptr, "Test HP-GL", &output},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name ? row.name : "cancelled");
        WriteDevices(before);
        WritePrivateProfileStringA("Plotter", "CurrentPlotter", "Test HP-GL", plotIni.c_str());
        std::filesystem::remove(output);
        std::filesystem::remove(other);
        SetDialogScriptForClass("CSetupSheet", [&](HWND setup) {
            if (!row.name) {
                sdtest::Click(setup, IDCANCEL);
                return;
            }
            HWND general = Sheet(setup)->GetPage(0)->m_hWnd;
            sdtest::Type(general, 1002, row.name);
            sdtest::Type(general, 1001, other);
            sdtest::Click(setup, IDOK);
        });
        PushMessageBoxAnswer(IDOK); // finished
        std::string shown;
        Run([&](HWND, CPropertySheet* sheet) {
            ASSERT_TRUE(sheet->SetActivePage(4));
            HWND page = sheet->GetActivePage()->m_hWnd;
            sdtest::Click(page, 2700);
            shown = sdtest::TextOf(page, 2720);
            sdtest::Click(page, 2705);
            sdtest::Click(page, 2709);
        });
        EXPECT_EQ(shown, row.current);
        char text[64];
        ::GetPrivateProfileStringA("Plotter", "CurrentPlotter", "", text, sizeof text,
                                   plotIni.c_str());
        EXPECT_STREQ(text, row.current);
        ::GetPrivateProfileStringA("General", "CurrentPlotter", "", text, sizeof text,
                                   plotIni.c_str());
        EXPECT_STREQ(text, "Test HP-GL") << "the cut sheet keeps its own cutter";
        std::ifstream cut(*row.cutFile);
        std::stringstream job;
        job << cut.rdbuf();
        EXPECT_NE(job.str().find("PD"), std::string::npos) << "the job goes there";
        const std::string& idle = row.cutFile == &output ? other : output;
        EXPECT_FALSE(std::filesystem::exists(idle)) << idle;
    }
}

// A value of the cut page's settings that is not a finite number or lies outside the page's
// range stops the cut before anything is sent, naming the key, the value and the file; the
// file keeps it. The page's own value, once the user sets one, replaces it.
TEST_F(PrintSheetTest, BadCutSettingsInTheFileStopTheCutAndStayInTheFile) {
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"Overcutting=1e40", "Overcutting = 1e40 mm in "},
        {"Overcutting=inf", "Overcutting = inf mm in "},
        {"Overcutting=nan", "Overcutting = nan mm in "},
        {"Overcutting=abc", "Overcutting = abc mm in "},
        {"Overcutting=-5", "Overcutting = -5 mm in "},
        {"Overcutting=99", "Overcutting = 99 mm in "},
        {"Overcutting=10.5", "Overcutting = 10.5 mm in "},
        {"Optimization=-5", "Optimization = -5 in "},
        {"Optimization=99", "Optimization = 99 in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(output);
        SdClearMessageBoxes();
        const std::string settings =
            std::string("[Plotter]\nCurrentPlotter=Test HP-GL\n") + c.line + "\n";
        std::ofstream(std::string(GetPlotIni()), std::ios::trunc) << settings;
        PushMessageBoxAnswer(IDOK);
        RunCut();
        EXPECT_FALSE(std::ifstream(output).good());
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        const std::string told = MessageBoxLog()[0].text;
        EXPECT_NE(told.find(std::string(c.named) + std::string(GetPlotIni())), std::string::npos)
            << told;
        EXPECT_NE(told.find(c.line[0] == 'O' && c.line[1] == 'v' ? "0 to 10 mm" : "0 to 1"),
                  std::string::npos)
            << told;
        std::ifstream in{std::string(GetPlotIni())};
        std::stringstream now;
        now << in.rdbuf();
        EXPECT_NE(now.str().find(std::string(c.line) + "\n"), std::string::npos) << now.str();
    }
    // An overcut typed on the page replaces the refused one, and the cut goes.
    SdClearMessageBoxes();
    std::ofstream(std::string(GetPlotIni()), std::ios::trunc)
        << "[Plotter]\nCurrentPlotter=Test HP-GL\nOvercutting=abc\n";
    PushMessageBoxAnswer(IDOK);
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        sdtest::Click(page, 2705);
        sdtest::Type(page, 2600, "1");
        sdtest::Click(page, 2709);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Finished());
    EXPECT_EQ(
        ::GetPrivateProfileIntA("Plotter", "Overcutting", -1, std::string(GetPlotIni()).c_str()),
        1);
}

// The cut page's options in [Plotter] as the plot library's reader and writer keep them: what
// the one writes the other reads, the page writes the file the shared writer would, and the
// plot sheet's [General] stays as it was.
TEST_F(PrintSheetTest, TheCutPagesOptionsAreThePlotLibrarysSettingsOfItsSection) {
    const std::string general = "[General]\r\nCurrentPlotter=Other\r\nOvercutting=7\r\n";
    std::ofstream(std::string(GetPlotIni()), std::ios::binary | std::ios::trunc) << general;
    CutPageSettings written(CutPageSettings::ProgramPageSection);
    written.currentPlotter = "Test HP-GL";
    written.overCut = 1.5f;
    written.optimization = 0;
    written.plotMode = 1;
    written.spoolDirectory = "/spool";
    written.media = "Flex";
    written.color = "Red";
    written.Write();

    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        auto* page = static_cast<CCutPage*>(sheet->GetActivePage());
        EXPECT_EQ(page->currentPlotter, "Test HP-GL");
        EXPECT_EQ(page->overcutting, 1.5f);
        EXPECT_EQ(page->optimization, 0);
        EXPECT_EQ(page->plotMode, 1);
        EXPECT_EQ(page->session.overCut, 1.5f);
        EXPECT_EQ(page->session.plotter.spoolDirectory, "/spool");
        EXPECT_EQ(page->session.plotter.media, "Flex");
        EXPECT_EQ(page->session.plotter.color, "Red");
        sdtest::Type(page->m_hWnd, 2600, "2.25");
        ASSERT_TRUE(sheet->SetActivePage(0)); // leaving the page saves it
    });

    CutPageSettings read(CutPageSettings::ProgramPageSection);
    read.Read();
    EXPECT_EQ(read.currentPlotter, "Test HP-GL");
    EXPECT_EQ(read.overCut, 2.25f);
    EXPECT_EQ(read.optimization, 0);
    EXPECT_EQ(read.plotMode, 1);
    EXPECT_EQ(read.media, "Flex");
    std::ifstream in(std::string(GetPlotIni()), std::ios::binary);
    std::stringstream byPage;
    byPage << in.rdbuf();
    in.close();
    EXPECT_EQ(byPage.str().substr(0, general.size()), general);

    // The same settings written again by the shared writer give the same bytes.
    std::ofstream(std::string(GetPlotIni()), std::ios::binary | std::ios::trunc) << general;
    read.Write();
    std::ifstream again(std::string(GetPlotIni()), std::ios::binary);
    std::stringstream byWriter;
    byWriter << again.rdbuf();
    EXPECT_EQ(byWriter.str(), byPage.str());
}

TEST_F(PrintSheetTest, EscapeMidCutSaysWhereItStopped) {
    PushMessageBoxAnswer(IDYES); // stop cutting?
    PushMessageBoxAnswer(IDOK);  // where it stopped
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        sdtest::Click(page, 2705);
        // Escape waits in the queue while the cut runs inside the click.
        ::PostMessageA(page, WM_KEYDOWN, VK_ESCAPE, 0);
        ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(2709, BN_CLICKED),
                       LPARAM(::GetDlgItem(page, 2709)));
    });
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].text, Text(IDS_OUT_STOP_CUTTING));
    EXPECT_NE(MessageBoxLog()[1].text.find("after 0 of 2"), std::string::npos)
        << MessageBoxLog()[1].text;
    EXPECT_EQ(Cutfile().find("PD"), std::string::npos);
}

TEST_F(PrintSheetTest, ACutterWithoutDriverIsNamedAndNothingIsSent) {
    WriteDevices("[Broken]\nDriver=cutdrv-missing.dll\nDevice=" + output + "\n");
    std::ofstream(std::string(GetPlotIni())) << "[Plotter]\nCurrentPlotter=Broken\n";
    AllowUnscriptedMessageBoxes();
    RunCut();
    ASSERT_FALSE(MessageBoxLog().empty());
    EXPECT_NE(MessageBoxLog().back().text.find("\"Broken\" has no working driver"),
              std::string::npos);
    for (const auto& box : MessageBoxLog())
        EXPECT_EQ(box.text.find("finished"), std::string::npos);
    EXPECT_FALSE(std::ifstream(output).good());
}

TEST_F(PrintSheetTest, AnEmptyDeviceListBindsNothingAndSaysSo) {
    WriteDevices("");
    std::ofstream(std::string(GetPlotIni())) << "[Plotter]\n";
    PushMessageBoxAnswer(IDOK);
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(::SendMessageA(::GetDlgItem(page, 2720), CB_GETCOUNT, 0, 0), 0);
        sdtest::Click(page, 2705);
        sdtest::Click(page, 2709);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("No cutter is chosen"), std::string::npos);
    EXPECT_FALSE(std::ifstream(output).good());
}

TEST_F(PrintSheetTest, PrinterSetupStartsOnTheProgramsPrinterAndKeepsItsChoice) {
    UseDraftPrinter();
    std::string shown;
    float media[2] = {};
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(2));
        SetDialogScriptForClass("CPrintDialog", [&](HWND d) {
            shown = sdtest::TextOf(d, SD_PRINT_PRINTER);
            sdtest::Select(d, SD_PRINT_PAPER, "A3");
            sdtest::Click(d, IDOK);
        });
        ASSERT_TRUE(sdtest::Click(sheet->GetActivePage()->m_hWnd, 2702));
        media[0] = engine->mediaWidth;
        media[1] = engine->mediaHeight;
    });
    EXPECT_EQ(shown, "Draft");
    // The fake printer's A3 has no margins.
    EXPECT_NEAR(media[0], 297.0f, 0.5f);
    EXPECT_NEAR(media[1], 420.0f, 0.5f);
    CPrintDialog kept(TRUE);
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&kept.m_pd));
    EXPECT_EQ(std::string(kept.GetDeviceName()), "Draft");
    const DEVMODEA* dm = kept.GetDevMode();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A3);
    ::GlobalUnlock(kept.m_pd.hDevMode);
}

// A design wider than A4 portrait's printable width but not landscape's: tiled in two while
// portrait; after Print Setup turns the paper, every page (the Print page's preview too) has
// it on one page.
TEST_F(PrintSheetTest, PrintSetupLandscapeLaysTheDesignOutAnewOnEveryPage) {
    UseDraftPrinter();
    OneCutRect(250, 100);
    struct Seen {
        bool tiled;
        int pages;
    };
    std::vector<Seen> seen;
    Run([&](HWND, CPropertySheet* sheet) {
        ASSERT_TRUE(sheet->SetActivePage(3)); // Print
        seen.push_back({engine->tiles.IsTiled(), engine->GetPageCount()});
        ASSERT_TRUE(sheet->SetActivePage(2)); // Options
        SetDialogScriptForClass("CPrintDialog", [&](HWND d) {
            sdtest::Select(d, SD_PRINT_PAPER, "A4");
            sdtest::Click(d, SD_PRINT_LANDSCAPE);
            sdtest::Click(d, IDOK);
        });
        ASSERT_TRUE(sdtest::Click(sheet->GetActivePage()->m_hWnd, 2702));
        for (int page : {3, 1, 0, 3}) { // Print, Tiles, Layout, Print
            ASSERT_TRUE(sheet->SetActivePage(page));
            seen.push_back({engine->tiles.IsTiled(), engine->GetPageCount()});
        }
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].tiled);
    EXPECT_EQ(seen[0].pages, 2);
    for (size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(seen[i].tiled);
        EXPECT_EQ(seen[i].pages, 1);
    }
}

// The previews show the paper Print Setup chose when their page comes back, not the picture of
// their last visit: a 200 mm print-and-cut job lies on two portrait tiles (red frames) and on
// one landscape page, back and forth.
TEST_F(PrintSheetTest, ThePreviewsFollowEachPrintSetupWhenTheirPageComesBack) {
    UseDraftPrinter();
    OneCutRect(200, 25.35f);
    struct Shown {
        bool tileFrames = false;
        float aspect = 0; // the white page's width over its height
    };
    // The preview of the active page as the queue leaves it painted.
    auto look = [](CPropertySheet* sheet) {
        sdtest::PumpDialog();
        SdGdiImage img = SdGdiReadWindow(::GetDlgItem(sheet->GetActivePage()->m_hWnd, 2770));
        Shown shown;
        int left = img.width, top = img.height, right = -1, bottom = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                COLORREF c = img.at(x, y);
                shown.tileFrames = shown.tileFrames || c == RGB(255, 0, 0);
                if (c != RGB(255, 255, 255)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (right > left && bottom > top) shown.aspect = float(right - left) / float(bottom - top);
        return shown;
    };
    auto setUp = [this](CPropertySheet* sheet, int orientation) {
        ASSERT_TRUE(sheet->SetActivePage(2)); // Options
        SetDialogScriptForClass("CPrintDialog", [orientation](HWND d) {
            sdtest::Select(d, SD_PRINT_PAPER, "A4");
            sdtest::Click(d, orientation);
            sdtest::Click(d, IDOK);
        });
        ASSERT_TRUE(sdtest::Click(sheet->GetActivePage()->m_hWnd, 2702));
    };
    Run([&](HWND, CPropertySheet* sheet) {
        for (int page : {1, 3}) { // Tiles, Print: each painted once on portrait
            ASSERT_TRUE(sheet->SetActivePage(page));
            EXPECT_TRUE(look(sheet).tileFrames) << page;
        }
        for (int orientation : {SD_PRINT_LANDSCAPE, SD_PRINT_PORTRAIT, SD_PRINT_LANDSCAPE}) {
            setUp(sheet, orientation);
            const bool landscape = orientation == SD_PRINT_LANDSCAPE;
            ASSERT_EQ(engine->GetPageCount(), landscape ? 1 : 2);
            for (int page : {3, 1}) {
                SCOPED_TRACE(testing::Message() << "landscape " << landscape << ", page " << page);
                ASSERT_TRUE(sheet->SetActivePage(page));
                Shown shown = look(sheet);
                EXPECT_EQ(shown.tileFrames, !landscape);
                if (landscape) {
                    EXPECT_NEAR(shown.aspect, 297.0f / 210.0f, 0.03f);
                }
            }
        }
    });
}

// A greyed Cut says what it waits for; Home on a file says there is no head, in a box over the
// sheet, and leaves the file alone.
TEST_F(PrintSheetTest, AGreyedCutSaysWhatItWaitsForAndHomeLeavesAFileAlone) {
    design.paths.clear();
    design.AddRect(0, 0, 80, 40); // not marked for cutting
    std::ofstream(output) << "the last job";
    PushMessageBoxAnswer(IDOK);
    HWND sheetWindow = nullptr;
    Run([&](HWND d, CPropertySheet* sheet) {
        sheetWindow = d;
        ASSERT_TRUE(sheet->SetActivePage(4));
        HWND page = sheet->GetActivePage()->m_hWnd;
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_NEEDS_CONTOURS));
        sdtest::Click(page, 2705);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_NEEDS_CONTOURS));
        sdtest::Click(page, 2710);
    });
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find(output), std::string::npos);
    // The box belongs to the sheet, which it holds still while it is up.
    EXPECT_EQ(MessageBoxLog()[0].owner, sheetWindow);
    EXPECT_EQ(Cutfile(), "the last job");
}

// The sheet is named as its command and ends with its Close button.
TEST_F(PrintSheetTest, TheSheetIsTitledOutputAndClosesWithClose) {
    bool ran = false;
    SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
        ran = true;
        char title[64] = "";
        ::GetWindowTextA(d, title, sizeof title);
        EXPECT_STREQ(title, "Output");
        HWND close = ::GetDlgItem(d, IDCANCEL);
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(::IsWindowVisible(close));
        EXPECT_EQ(sdtest::TextOf(d, IDCANCEL), "Close");
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(d, IDOK)));
        sdtest::Click(d, IDCANCEL);
        EXPECT_FALSE(::IsWindow(d) && ::IsWindowVisible(d)) << "Close ends the sheet";
    });
    RunPrintSheet(nullptr, &design, *engine, printOptions);
    EXPECT_TRUE(ran);
}
