// Print-and-cut as a new user runs it with the shipped HP-GL cutter writing into a file: fresh
// print settings, print and cut with three registration marks, printed on a queue of a private
// print service; the marks' places are typed into the calibration dialog as the cutter counts
// them (the file moves no head) and the cut is written to the file, which held the previous job
// until the cut replaced it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

#include <mfc/CPrintDialog.h>
#include <mfc/CPropertySheet.h>
#include <plot/PlotIni.h>
#include <settings/ProgramFolders.h>
#include <testing/DialogDriver.h>
#include <testing/PrivateCupsd.h>
#include <win32/user.h>

#include "OutputFixture.h"
#include "PathSource.h"
#include "output/CCutPage.h"
#include "output/CPrintEngine.h"
#include "output/CPrintSheet.h"
#include "output/OutputIds.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A page of the PDF rendered at `dpi` by poppler, as 8-bit grey.
struct GreyPage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

bool RenderPdf(const std::filesystem::path& pdf, int dpi, GreyPage& page) {
    const std::filesystem::path stem = pdf.parent_path() / "rendered";
    const std::string command = "pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " '" +
                                pdf.string() + "' '" + stem.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    std::ifstream in(stem.string() + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> page.width >> page.height >> maxValue;
    in.get();
    if (magic != "P5" || page.width <= 0 || page.height <= 0 || maxValue != 255) return false;
    page.pixels.resize(std::size_t(page.width) * std::size_t(page.height));
    in.read(reinterpret_cast<char*>(page.pixels.data()), std::streamsize(page.pixels.size()));
    return bool(in);
}

class FileCutterPrintAndCutTest : public OutputTest {
protected:
    static void SetUpTestSuite() {
        cupsd_ = new PrivateCupsd;
        skip_ = cupsd_->Start();
    }
    static void TearDownTestSuite() {
        delete cupsd_;
        cupsd_ = nullptr;
    }
    void SetUp() override {
        OutputTest::SetUp();
        if (!skip_.empty()) GTEST_SKIP() << "no private print service: " << skip_;
        SdRemoveFakeSpooler(); // the service's queues
        job = DataFolder() / "job.plt";
        // The shipped definitions, the HP-GL cutter's device a file.
        std::string devices = Bytes(SHIPPED_DEVICES);
        const std::size_t at = devices.find("Device=COM1");
        ASSERT_NE(at, std::string::npos);
        devices.replace(at, 11, "Device=" + job.string());
        std::ofstream(std::string(GetDataFilePath("Devices.ini"))) << devices;
        // A4 landscape on the queue, as the user sets the printer up.
        HGLOBAL mode = nullptr, names = nullptr;
        ASSERT_TRUE(AfxMakePrinterSetup(PrivateCupsd::A4Queue, &mode, &names));
        auto* dm = static_cast<DEVMODEA*>(::GlobalLock(mode));
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        ::GlobalUnlock(mode);
        app.SelectPrinter(names, mode);
    }
    static CPropertySheet* Sheet(HWND d) {
        return static_cast<CPropertySheet*>(CWnd::FromHandle(d));
    }
    std::string Text(UINT id) {
        CString s;
        s.LoadString(id);
        return std::string(s);
    }

    static PrivateCupsd* cupsd_;
    static std::string skip_;
    std::filesystem::path job;
};

PrivateCupsd* FileCutterPrintAndCutTest::cupsd_ = nullptr;
std::string FileCutterPrintAndCutTest::skip_;

} // namespace

// The cutter counts X along the media and Y across it from the far edge (HP-GL's axes). The
// user lays the sheet face up as the dialog's picture shows it, its left edge along the media
// and the top of the page towards higher X, and types the marks as the cutter shows them; the
// cut reads as the design (a right triangle tells a mirror), as Cut Design's does on this
// cutter, and lies on the printed contour.
TEST_F(FileCutterPrintAndCutTest, PrintTypeTheMarksAndCutLeavesTheLastJobUntilTheCut) {
    const std::string previous(10042, 'J');
    std::ofstream(job, std::ios::binary) << previous;
    // The sample scaled to 240 x 131 mm, red, marked for cutting, and a right triangle in it:
    // the right angle at (150, 40), legs 60 mm along x and 30 mm along y.
    design.AddRect(0, 0, 240, 131, RGB(255, 0, 0), true);
    {
        SourcePath triangle;
        triangle.path.Append(PC_MOVETO, 150, 40);
        triangle.path.Append(210, 40);
        triangle.path.Append(150, 70);
        triangle.path.Append(150, 40);
        triangle.path.ClosePath();
        triangle.fill = RGB(255, 255, 255);
        triangle.cut = true;
        design.paths.push_back(std::move(triangle));
    }
    floatPoint targets[3];
    floatPoint copyCorner;
    bool calibrated = false;
    std::string refusal;
    // How the cutter's axes run against the marks of the sheet so lying.
    const std::string axes = "X runs from Mark 1 towards Mark 2 and Y from Mark 3 towards Mark 2";
    auto onCutter = [](floatPoint p) { return floatPoint(250 - p.y, 600 - p.x); };
    PushMessageBoxAnswer(IDOK); // the cut is finished
    SetDialogScriptForClass("CPrintSheet", [&](HWND d) {
        CPropertySheet* sheet = Sheet(d);
        // Options: print and cut, three registration marks; nothing else touched.
        ASSERT_TRUE(sheet->SetActivePage(2));
        HWND options = sheet->GetActivePage()->m_hWnd;
        sdtest::Click(options, 2661);
        sdtest::Click(options, 2648);
        ASSERT_TRUE(sheet->SetActivePage(3));
        SetDialogScriptForClass("CPrintDialog", [](HWND p) { sdtest::Click(p, IDOK); });
        sdtest::Click(sheet->GetActivePage()->m_hWnd, 2700);
        ASSERT_GE(cupsd_->WaitIdle(), 0);

        ASSERT_TRUE(sheet->SetActivePage(4));
        auto* cutPage = static_cast<CCutPage*>(sheet->GetActivePage());
        HWND page = cutPage->m_hWnd;
        // Cut is greyed and says what it waits for.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_NEEDS_MARKS));
        for (int i = 0; i < 3; ++i)
            targets[i] = cutPage->points[i];
        copyCorner = floatPoint(engine->xPosition + engine->GetCopyMargin(),
                                engine->yPosition + engine->GetCopyMargin());
        // The user measures each mark on the cutter and types it: first as the page counts
        // (y down), the mirror image, which OK refuses by name; then as the cutter counts, on
        // the point the note names.
        SetDialogScript(429, [&](HWND c) {
            EXPECT_EQ(Bytes(job), previous) << "opening the calibration touched the last job";
            const std::string note = sdtest::TextOf(c, 1560);
            EXPECT_NE(note.find(job.string()), std::string::npos);
            EXPECT_NE(note.find(axes), std::string::npos) << note;
            EXPECT_NE(note.find("where the centre lines of the mark's two bars cross"),
                      std::string::npos)
                << note;
            for (int id : {1556, 1557, 1558, 1559, 1561})
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(c, id))) << id;
            auto type = [&](auto place) {
                for (int i = 0; i < 3; ++i) {
                    const floatPoint p = place(targets[i]);
                    char x[32], y[32];
                    std::snprintf(x, sizeof x, "%.2f", double(p.x));
                    std::snprintf(y, sizeof y, "%.2f", double(p.y));
                    sdtest::Type(c, 2600, x);
                    sdtest::Type(c, 2601, y);
                    sdtest::Click(c, 2700 + i);
                }
            };
            type([](floatPoint p) { return floatPoint(p.x + 20, p.y + 10); });
            PushMessageBoxAnswer(IDOK);
            sdtest::Click(c, IDOK);
            ASSERT_TRUE(::IsWindow(c)) << "the mirror image was taken";
            refusal = MessageBoxLog().back().text;
            type(onCutter);
            calibrated = true;
            sdtest::Click(c, IDOK);
        });
        sdtest::Click(page, 2704);
        EXPECT_TRUE(calibrated);
        EXPECT_EQ(Bytes(job), previous);
        ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page, 2709)));
        EXPECT_EQ(sdtest::TextOf(page, 1252), Text(IDS_OUT_CUT_USES_MEASURED));
        sdtest::Click(page, 2709);
        if (::IsWindow(d)) sheet->EndDialog(IDCANCEL);
    });
    RunPrintSheet(nullptr, &design, *engine, printOptions);
    ASSERT_FALSE(MessageBoxLog().empty());
    EXPECT_EQ(MessageBoxLog().back().text,
              "The job is finished: it was written to the file " + job.string() + ".");
    EXPECT_NE(refusal.find("mirror image of the printed ones"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(axes), std::string::npos) << refusal;

    // The cut (relative HP-GL from the cutter's origin, where its initialisation puts the
    // head): the knife's points, in the cutter's millimetres, are the printed contour as the
    // sheet lies, which the typed marks tell.
    const std::string cut = Bytes(job);
    ASSERT_NE(cut, previous);
    ASSERT_EQ(cut.rfind("IN;PR;SP1;", 0), 0u) << cut;
    std::vector<floatPoint> knife; // each point the knife cut to
    long X = 0, Y = 0;
    std::regex any("P([UD])(-?[0-9]+),(-?[0-9]+);");
    for (auto it = std::sregex_iterator(cut.begin(), cut.end(), any); it != std::sregex_iterator();
         ++it) {
        X += std::stol((*it)[2]);
        Y += std::stol((*it)[3]);
        if ((*it)[1] == "D") knife.emplace_back(float(X) * 0.025f, float(Y) * 0.025f);
    }
    ASSERT_FALSE(knife.empty()) << cut;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const floatPoint& p : knife) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The copy's bottom-left corner has the least X, its top-left the most Y.
    EXPECT_NEAR(minX, onCutter(floatPoint(copyCorner.x, copyCorner.y + 131)).x, 0.1) << cut;
    EXPECT_NEAR(maxY, onCutter(copyCorner).y, 0.1);
    EXPECT_NEAR(maxX - minX, 131, 0.1);
    EXPECT_NEAR(maxY - minY, 240, 0.1);
    // The triangle's corners: the right angle at design (150, 40), printed at page
    // (copy x + 150, copy y + 131 - 40). Its 60 mm leg (the design's x) runs towards lower Y
    // and its 30 mm leg (the design's y) towards higher X, a quarter turn of the design, where
    // the mirror image would have the short leg run to lower X.
    const floatPoint right = onCutter(floatPoint(copyCorner.x + 150, copyCorner.y + 91));
    auto near = [&](floatPoint p) {
        for (const floatPoint& k : knife)
            if (std::hypot(k.x - p.x, k.y - p.y) < 0.1) return true;
        return false;
    };
    EXPECT_TRUE(near(right)) << right.x << "," << right.y;
    EXPECT_TRUE(near(floatPoint(right.x, right.y - 60)));
    EXPECT_TRUE(near(floatPoint(right.x + 30, right.y)));

    // The printed page, at the queue's 100 dpi: the marks solid black with arms 1 mm wide
    // reaching 10 mm from their centre lines' corner, numbered, the red design (mid grey here)
    // standing the default mark distance off them.
    GreyPage page;
    ASSERT_TRUE(RenderPdf(cupsd_->A4Output(), 100, page)) << "pdftoppm could not render the job";
    ASSERT_NEAR(page.width, 1169, 3);
    const double px = 100 / 25.4;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < page.width && y < page.height && page.at(x, y) < 40;
    };
    auto red = [&](int x, int y) { return page.at(x, y) >= 40 && page.at(x, y) < 200; };
    // Mark 2's corner: the start of the first run of dark pixels 9 mm long, row by row from
    // the top (the digits and crop marks are shorter).
    int cx = -1, cy = -1;
    for (int y = 0; y < page.height && cx < 0; ++y)
        for (int x = 0, run = 0; x < page.width; ++x) {
            run = dark(x, y) ? run + 1 : 0;
            if (run >= int(9 * px)) {
                cx = x - run + 1, cy = y;
                break;
            }
        }
    ASSERT_GE(cx, 0) << "no mark printed";
    int across = 0, down = 0, wide = 0;
    while (dark(cx + across, cy))
        ++across;
    while (dark(cx, cy + down))
        ++down;
    while (dark(cx + int(5 * px), cy + wide))
        ++wide;
    // Mark 2 stands on the printable area's corner: the outer half of its width is off it.
    EXPECT_NEAR(across / px, 10.0, 0.5);
    EXPECT_NEAR(down / px, 10.0, 0.5);
    EXPECT_NEAR(wide / px, 0.5, 0.3);
    // Dark pixels in a box given in mm off Mark 2's corner.
    auto darkIn = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = cy + int(std::floor(y0 * px)); y <= cy + int(std::ceil(y1 * px)); ++y)
            for (int x = cx + int(std::floor(x0 * px)); x <= cx + int(std::ceil(x1 * px)); ++x)
                n += dark(x, y) ? 1 : 0;
        return n;
    };
    // The block starts at the printable area's corner, leaving no room outside it: the digits,
    // 2.5 mm high, stand in the marks' corners 1 mm clear of them, short of the design. "2"
    // in Mark 2's, "3" in Mark 3's (boxes in mm off Mark 2's corner).
    EXPECT_GT(darkIn(1.25, 1.25, 4.25, 4.25), 10) << "no number by Mark 2";
    const double blockWidth = engine->blockWidth;
    EXPECT_GT(darkIn(blockWidth - 4.25, 1.25, blockWidth - 1.25, 4.25), 10)
        << "no number by Mark 3";
    // The design starts at least the mark distance right of and below the corner.
    int gx = cx, gy = cy;
    while (gx < page.width && !red(gx, cy + int(20 * px)))
        ++gx;
    while (gy < page.height && !red(cx + int(20 * px), gy))
        ++gy;
    EXPECT_GE((gx - cx) / px, 5.0 - 1 / px);
    EXPECT_GE((gy - cy) / px, 5.0 - 1 / px);
}
