// Cutting printed copies through a bound cutter: the worked example's calibration into an
// HP-GL file, refusals of contours past the cutter and an abort between copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <pathkit/AbortHandler.h>
#include <plot/CutSession.h>
#include <plotterdriver/DeviceFile.h>
#include <support/BoxTransforms.h>
#include <testing/DibCanvas.h>
#include <testing/FakeSpooler.h>

#include "OutputFixture.h"
#include "output/OutputIds.h"
#include "output/PrintCut.h"

namespace {

struct Step {
    long a, b;
};

class PrintCutTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        devices = (DataFolder() / "Devices.ini").string();
        output = (DataFolder() / "cut.plt").string();
        // An HP-GL cutter writing absolute coordinates into a file.
        std::ofstream(devices) << "[Test HP-GL]\nDriver=cutdrv-coral.dll\nDevice=" << output
                               << "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nPageSize=0\n"
                                  "NumberOfPens=1\nAbsoluteCoords=1\nAccuracy=0.1\nToolOffset=0\n"
                                  "PlotSpeed=400\nCutSpeed=200\nInitialize=IN;\nPlotInit=SP1;\n"
                                  "CutInit=SP1;\nSelectPen=SP#;\nSetSpeed=VS#;\nReset=IN;\n"
                                  "End=PU;SP0;\nMoveRel=PU#,#;\nLineRel=PD#,#;\nBezier=\n"
                                  "SetOrigin=\nSetDepth=\nGetPlottingArea=\nGetHeadPos=\n"
                                  "MuliplePoints=0\nisGPGL=0\nOrigoPos=0\nSwapXY=0\nMirrorToX=0\n"
                                  "MirrorToY=0\nUseAutoSync=0\n";
    }
    void TearDown() override { OutputTest::TearDown(); }
    void WorkedExample() {
        Options(10, 5, 1, 1);
        design.AddRect(0, 0, 80, 40, RGB(0, 0, 0), true);
        design.x = design.y = 10;
        design.copies = 2;
        design.gap = 5;
        engine->Attach(&design);
        engine->UpdateLayout(1);
        outlines = Path();
        lines = Path();
        design.GetCutContours(outlines, lines);
        engine->outlinePaths = &outlines;
        engine->linePaths = &lines;
    }
    floatTMatrix WorkedFit() {
        floatPoint t[3];
        DefaultRegistrationPoints(*engine, t);
        floatPoint m[3] = {{29.7f, 70}, {30, 20}, {215, 21.1f}};
        floatTMatrix fit;
        EXPECT_TRUE(MatrixFromThreePoints(fit, t[0], t[1], t[2], m[0], m[1], m[2]));
        return fit;
    }
    CutReport Cut(const floatTMatrix& calibration, bool ask, AbortHandler* handler = nullptr,
                  int sheet = 0) {
        EXPECT_TRUE(
            session.plotter.Attach("cutdrv-coral.dll", "Test HP-GL", devices.c_str(), handler));
        session.plotter.headX = session.plotter.headY = 0;
        session.plotter.Init(1);
        session.plotter.HPStart();
        session.plotter.HPEnd();
        session.plotter.Start(1);
        session.plotter.SetSpeed(1);
        CutReport r = CutSheetCopies(session, *engine, calibration, sheet, ask);
        if (!session.plotter.aborted) session.plotter.End();
        session.plotter.Exit();
        session.plotter.Detach();
        return r;
    }
    // The points of the PU and PD commands, in the file's order (HP-GL X first).
    std::vector<Step> Points(const char* command) {
        std::ifstream in(output);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        std::vector<Step> out;
        std::regex re(std::string(command) + "(-?[0-9]+),(-?[0-9]+);");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
             it != std::sregex_iterator(); ++it)
            out.push_back(Step{std::stol((*it)[1]), std::stol((*it)[2])});
        return out;
    }
    static bool Has(const std::vector<Step>& pts, long first, long second) {
        // The cutter's X is the plot library's second coordinate.
        for (const Step& p : pts)
            if (std::labs(p.a - second) <= 1 && std::labs(p.b - first) <= 1) return true;
        return false;
    }

    CutSession session;
    std::string devices, output;
    Path outlines, lines;
    FakeSpooler spooler; // no printers: the device is a file
};

MarkFrame Frame(Handedness expected) {
    MarkFrame frame;
    frame.expected = expected;
    return frame;
}

class AbortAfter : public AbortHandler {
public:
    AbortAfter(int polls, Plotter& plotter) : left(polls), plotter_(plotter) {}
    void CheckAbort() override {
        if (--left <= 0) aborted = plotter_.aborted = 1;
    }
    int left;

private:
    Plotter& plotter_;
};

} // namespace

TEST_F(PrintCutTest, WorkedExampleCutsEveryCornerThroughTheCalibration) {
    WorkedExample();
    floatTMatrix fit = WorkedFit();
    CutReport r = Cut(fit, true);
    EXPECT_EQ(r.result, CutResult::Done);
    EXPECT_EQ(r.copiesCut, 2);
    std::vector<Step> all = Points("PU");
    std::vector<Step> down = Points("PD");
    all.insert(all.end(), down.begin(), down.end());
    // The second copy's top-left corner, page (110, 15), is (5199, 1024) steps.
    EXPECT_TRUE(Has(all, 5199, 1024));
    // Every corner of both copies, mapped by the fit.
    const float pages[8][2] = {{15, 15},  {95, 15},  {95, 55},  {15, 55},
                               {110, 15}, {190, 15}, {190, 55}, {110, 55}};
    for (const auto& p : pages) {
        float x = p[0], y = p[1];
        fit.Transform(x, y);
        long sx = long(std::floor(x / 0.025f + 0.5f)), sy = long(std::floor(y / 0.025f + 0.5f));
        EXPECT_TRUE(Has(all, sx, sy)) << p[0] << "," << p[1] << " -> " << sx << "," << sy;
    }
}

TEST_F(PrintCutTest, TwoSyncMarksCutFromTheFirstMark) {
    WorkedExample();
    engine->syncMarks = 2;
    engine->UpdateLayout(1);
    Cut(floatTMatrix(), false);
    std::vector<Step> all = Points("PD");
    // The first copy's design corner (15, 15) lies 5 mm from the block's corner (10, 10).
    EXPECT_TRUE(Has(all, 200, 200));
    EXPECT_TRUE(Has(all, 200 + 3200, 200 + 1600));
}

TEST_F(PrintCutTest, ContoursPastTheCutterAreAskedAbout) {
    WorkedExample();
    floatTMatrix far(1, 0, 0, 1, 0, 5000); // 5 m along: past MaxY
    PushMessageBoxAnswer(IDNO);
    CutReport r = Cut(far, true);
    EXPECT_EQ(r.result, CutResult::NothingCut);
    EXPECT_TRUE(Points("PD").empty());
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("past the cutter"), std::string::npos);
}

TEST_F(PrintCutTest, AnAbortStopsBetweenCopiesAndSaysWhere) {
    WorkedExample();
    AbortAfter handler(2, session.plotter);
    CutReport r = Cut(WorkedFit(), false, &handler);
    EXPECT_EQ(r.result, CutResult::Aborted);
    EXPECT_LT(r.copiesCut, 2);
    EXPECT_EQ(r.copiesOnSheet, 2);
}

// 10 copies of 55 x 100 mm without marks lie 3 x 2 on a sheet: the first sheet cuts six, the
// second the four left, in the first four cells; a third sheet has none.
TEST_F(PrintCutTest, EachSheetCutsItsOwnCopies) {
    Options(10, 5, 0, 0);
    design.AddRect(0, 0, 55, 100, RGB(0, 0, 0), true);
    design.x = design.y = 10;
    design.copies = 10;
    design.gap = 5;
    engine->Attach(&design);
    engine->UpdateLayout(1);
    design.GetCutContours(outlines, lines);
    engine->outlinePaths = &outlines;
    engine->linePaths = &lines;
    ASSERT_EQ(engine->columnsPerPage, 3);
    ASSERT_EQ(engine->rowsPerPage, 2);
    // Top-left corners of the six cells, in steps of 0.025 mm.
    const long cells[6][2] = {{400, 400},  {2800, 400},  {5200, 400},
                              {400, 4600}, {2800, 4600}, {5200, 4600}};
    struct Case {
        int sheet, cut;
        CutResult result;
    } cases[] = {{0, 6, CutResult::Done}, {1, 4, CutResult::Done}, {2, 0, CutResult::NothingCut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        std::remove(output.c_str());
        CutReport r = Cut(floatTMatrix(), false, nullptr, c.sheet);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.copiesCut, c.cut);
        EXPECT_EQ(r.copiesOnSheet, c.cut);
        std::vector<Step> all = Points("PU");
        std::vector<Step> down = Points("PD");
        all.insert(all.end(), down.begin(), down.end());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Has(all, cells[i][0], cells[i][1]), i < c.cut) << "cell " << i;
        // The cut page's preview shows the same copies.
        DibCanvas canvas(300, 400);
        RECT rect{0, 0, 300, 400};
        design.draws = 0;
        design.onDraw = [](int) {}; // counts the drawings
        engine->PaintPreview(&canvas.dc, rect, nullptr, c.sheet);
        EXPECT_EQ(design.draws, c.cut);
    }
}

TEST(PrintCut, JogStepsReadingsAndChecks) {
    EXPECT_EQ(JogStep(0.025f, false, false), 400);
    EXPECT_EQ(JogStep(0.025f, true, false), 40);
    EXPECT_EQ(JogStep(0.025f, true, true), 4);
    EXPECT_EQ(JogStep(0, false, false), 0);
    EXPECT_EQ(JogTo(100, -400, 1000000), 0);
    EXPECT_EQ(JogTo(999900, 400, 1000000), 1000000);
    floatPoint laser = HeadReading(1188, 2800, 0.025f, true, 20, -3);
    EXPECT_NEAR(laser.x, 49.7, 1e-4);
    EXPECT_NEAR(laser.y, 67, 1e-4);

    // Page y down: Mark 1 below Mark 2. On the cutter (y up) a face-up sheet shows Mark 1
    // nearer the origin than Mark 2.
    const floatPoint t[3] = {{0, 100}, {0, 0}, {100, 0}};
    constexpr Handedness mirrored = Handedness::Mirrored;
    struct Case {
        floatPoint m[3];
        bool laser;
        Handedness frame;
        int want;
    } cases[] = {
        {{{0, 0}, {0, 100}, {100, 100}}, false, mirrored, 0},
        {{{0, 0.5f}, {0, 100}, {99.5f, 100}}, false, mirrored, 0},                // within 1 mm
        {{{0, 2.5f}, {0, 100}, {97.5f, 100}}, false, mirrored, IDS_OUT_MARK_OFF}, // 2.5 mm short
        {{{0, 0}, {-1, -1}, {100, 100}}, false, mirrored, 381},                   // never recorded
        {{{15, 0}, {25, 100}, {120, 100}}, true, mirrored, 381}, // x below the laser offset 20
        {{{0, 0}, {50, 0}, {100, 0}}, false, mirrored, 380},     // collinear
        {{{0, 100}, {0, 0}, {100, 0}}, false, mirrored, IDS_OUT_MARKS_MIRRORED}, // y down
        // A frame that mirrors the cutter's takes the figure as printed and refuses the other;
        // marks a device found itself are taken either way.
        {{{0, 100}, {0, 0}, {100, 0}}, false, Handedness::Same, 0},
        {{{0, 0}, {0, 100}, {100, 100}}, false, Handedness::Same, IDS_OUT_MARKS_MIRRORED},
        {{{0, 100}, {0, 0}, {100, 0}}, false, Handedness::Any, 0},
        {{{0, 0}, {0, 100}, {100, 100}}, false, Handedness::Any, 0},
    };
    for (const Case& c : cases) {
        MarkFrame frame = Frame(c.frame);
        frame.useLaser = c.laser;
        frame.laserX = 20;
        EXPECT_EQ(CheckCalibration(t, c.m, frame), c.want);
    }
}

// The calibration of marks accepted unmeasured: the page's y turned over, the paper laid with
// its corner lowest in the cutter's X and Y on the media's corner lowest in them, wherever the
// block lies on the page. Hand-checked on A4 paper whose printable area starts 5 mm from its
// left and 4 mm from its top edge (the paper from (-5, -4) to (205, 293) on the page), on a
// media 610 mm wide: the plot library's own axes, and the shipped HP-GL section's (X along,
// Y = 610 - x across), where the paper's lower right corner lies at the cutter's origin.
TEST_F(PrintCutTest, AcceptedMarksLayThePaperOnTheMediasCorner) {
    WorkedExample();
    engine->paperWidth = 210;
    engine->paperHeight = 297;
    engine->paperOffsetX = 5;
    engine->paperOffsetY = 4;
    floatPoint t[3];
    DefaultRegistrationPoints(*engine, t);
    EXPECT_NEAR(t[0].y, 60, 1e-4);
    EXPECT_NEAR(t[2].x, 195, 1e-4);
    struct Case {
        const char* name;
        floatTMatrix deviceToPlot;
        float marks[3][2]; // plot library's mm of Marks 1, 2, 3
    } cases[] = {
        // (x, y) -> (x + 5, 293 - y): the paper's lower left corner on (0, 0).
        {"plot library's axes", floatTMatrix(), {{15, 233}, {15, 283}, {200, 283}}},
        // (x, y) -> (x + 405, 293 - y): its lower right corner on X 0, Y 0, at x 610.
        {"shipped HP-GL", floatTMatrix(0, 1, -1, 0, 610, 0), {{415, 233}, {415, 283}, {600, 283}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutterMedia media;
        media.deviceToPlot = c.deviceToPlot;
        media.across = 610;
        media.along = 5000;
        engine->syncMarks = 1;
        for (float blockTop : {10.0f, 200.0f}) {
            engine->yPosition = blockTop;
            DefaultRegistrationPoints(*engine, t);
            const floatTMatrix m = DefaultCalibration(*engine, media);
            for (int i = 0; i < 3; ++i) {
                // The block moved down the page moves the marks on the paper, not the paper.
                const float wantX = c.marks[i][0], wantY = c.marks[i][1] - (blockTop - 10);
                float x = t[i].x, y = t[i].y;
                m.Transform(x, y);
                EXPECT_NEAR(x, wantX, 1e-3) << i << " block at " << blockTop;
                EXPECT_NEAR(y, wantY, 1e-3) << i << " block at " << blockTop;
            }
        }
        engine->yPosition = 10;
        DefaultRegistrationPoints(*engine, t);
        // A face-up sheet: the marks so laid are taken in the plot library's frame.
        floatPoint laid[3];
        const floatTMatrix m = DefaultCalibration(*engine, media);
        for (int i = 0; i < 3; ++i) {
            laid[i] = t[i];
            m.Transform(laid[i].x, laid[i].y);
        }
        EXPECT_EQ(CheckCalibration(t, laid, Frame(Handedness::Mirrored)), 0);
        // With two marks the copies reach the calibration moved to the block's corner: the
        // same page lies in the same place.
        engine->syncMarks = 2;
        const floatTMatrix two = DefaultCalibration(*engine, media);
        float x = 0, y = 0;
        two.Transform(x, y);
        EXPECT_NEAR(x, c.marks[1][0], 1e-3);
        EXPECT_NEAR(y, c.marks[1][1], 1e-3);
    }
}

// Millimetres on a cutter's own axes into the plot library's: the template driver's axes
// (its second axis across the media, 610 mm wide, paper the size of the media) for each way
// the device counts.
TEST_F(PrintCutTest, TheCuttersOwnAxesMapOntoThePlotLibrarys) {
    struct Case {
        const char* keys;
        floatPoint device, plot; // mm
        Handedness faceUp;
    } cases[] = {
        // X along and Y across from the far edge: turned, as the design.
        {"OrigoPos=1\n", {30, 290}, {320, 30}, Handedness::Mirrored},
        // X along and Y across from the near edge: a mirror of the plot library's axes.
        {"OrigoPos=0\n", {30, 290}, {290, 30}, Handedness::Same},
        {"OrigoPos=0\nSwapXY=1\n", {30, 290}, {30, 290}, Handedness::Mirrored},
        {"OrigoPos=1\nSwapXY=1\n", {30, 290}, {580, 290}, Handedness::Same},
        // From the middle of 610 x 5000 mm; MirrorToY turns the first axis' sense.
        {"OrigoPos=2\n", {30, 290}, {15, 2530}, Handedness::Mirrored},
        {"OrigoPos=2\nMirrorToY=1\n", {30, 290}, {15, 2470}, Handedness::Same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::ofstream(devices) << "[Axes]\nDriver=cutdrv-coral.dll\nDevice=" << output
                               << "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nPaperWidth=0\n"
                                  "PaperHeight=0\n"
                               << c.keys;
        ASSERT_TRUE(session.plotter.Attach("cutdrv-coral.dll", "Axes", devices.c_str(), nullptr));
        const floatTMatrix m = DeviceFrameToPlot(session.plotter);
        session.plotter.Detach();
        float x = c.device.x, y = c.device.y;
        m.Transform(x, y);
        EXPECT_NEAR(x, c.plot.x, 1e-3);
        EXPECT_NEAR(y, c.plot.y, 1e-3);
        EXPECT_EQ(FaceUpHandedness(m), c.faceUp);
    }
}

// The typed marks of a printed block 240 x 131 mm against the printed figure (Mark 1
// bottom-left, Mark 2 top-left, Mark 3 top-right, page y down), the sheet lying 20 mm across
// and 10 mm along from where it was printed: which mark is off and by how much, hand-checked.
TEST(PrintCut, TypedMarksMustFormThePrintedFigure) {
    const floatPoint t[3] = {{0, 131}, {0, 0}, {240, 0}};
    const double turn = 30 * 3.14159265358979 / 180;
    auto turned = [&](floatPoint p) { // 30 degrees about Mark 2, then moved
        return floatPoint(float(200 + p.x * std::cos(turn) - p.y * std::sin(turn)),
                          float(10 + p.x * std::sin(turn) + p.y * std::cos(turn)));
    };
    struct Case {
        const char* name;
        floatPoint m[3];
        int want;
        int mark;
        float off;
    } cases[] = {
        {"moved", {{20, 141}, {20, 10}, {260, 10}}, 0, 0, 0},
        {"moved and turned", {turned(t[0]), turned(t[1]), turned(t[2])}, 0, 0, 0},
        {"Mark 3 0.9 mm long", {{20, 141}, {20, 10}, {260.9f, 10}}, 0, 0, 0},
        // 1.4 % of 240 mm: 3.36 mm along the block's top edge.
        {"Mark 3 1.4 % long", {{20, 141}, {20, 10}, {263.36f, 10}}, IDS_OUT_MARK_OFF, 3, 3.36f},
        {"Mark 3 1.5 mm long", {{20, 141}, {20, 10}, {261.5f, 10}}, IDS_OUT_MARK_OFF, 3, 1.5f},
        // Marks 2 and 3 keep 240 mm: Mark 1 belongs at (20, 141).
        {"Mark 1 2 mm across", {{22, 141}, {20, 10}, {260, 10}}, IDS_OUT_MARK_OFF, 1, 2},
        // Marks 1 and 3 keep their diagonal: Mark 2 belongs at (20, 10).
        {"Mark 2 3 mm down", {{20, 141}, {20, 13}, {260, 10}}, IDS_OUT_MARK_OFF, 2, 3},
        {"Y typed upwards", {{20, 10}, {20, 141}, {260, 141}}, IDS_OUT_MARKS_MIRRORED, 0, 0},
        {"X and Y exchanged", {{141, 20}, {10, 20}, {10, 260}}, IDS_OUT_MARKS_MIRRORED, 0, 0},
    };
    // Typed on a cutter whose axes mirror the plot library's (OrigoPos=0), the printed figure
    // moved and turned is the face-up sheet. On one whose axes turn as the plot library's (the
    // shipped HP-GL section) the sheet shows the same marks with y turned over (here about the
    // line y = 150 mm), and they get the same answers.
    auto over = [](floatPoint p) { return floatPoint(p.x, 300 - p.y); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkFigure figure;
        EXPECT_EQ(CheckCalibration(t, c.m, Frame(Handedness::Same), &figure), c.want);
        EXPECT_EQ(figure.mark, c.mark);
        EXPECT_NEAR(figure.off, c.off, 0.01);
        EXPECT_NEAR(figure.printed[2], 273.42, 0.01); // Mark 1 to Mark 3
        const floatPoint turnedOver[3] = {over(c.m[0]), over(c.m[1]), over(c.m[2])};
        MarkFigure onRightHanded;
        EXPECT_EQ(CheckCalibration(t, turnedOver, Frame(Handedness::Mirrored), &onRightHanded),
                  c.want);
        EXPECT_EQ(onRightHanded.mark, c.mark);
        EXPECT_NEAR(onRightHanded.off, c.off, 0.01);
    }
}

// The fit of a block 0.5 x 50 mm printed at (10, 10) mm onto marks in the plot library's
// millimetres: a sheet moved, turned or lying face up is taken; marks that are one point (a
// cutter counting from the middle adds 2500 mm to marks typed 0.01 um apart), on a line or a
// block a twentieth as wide would cut every copy all but flat, and are no calibration.
TEST(PrintCut, AFitThatFlattensThePageIsNoCalibration) {
    const floatPoint page[3] = {{10, 60}, {10, 10}, {10.5f, 10}};
    const double turn = 30 * 3.14159265358979 / 180;
    auto turned = [&](floatPoint p) {
        return floatPoint(float(300 + p.x * std::cos(turn) - p.y * std::sin(turn)),
                          float(2500 + p.x * std::sin(turn) + p.y * std::cos(turn)));
    };
    const float merged = 2500.0f + 0.00001f;
    struct Case {
        const char* name;
        floatPoint from[3], marks[3];
        bool taken;
        double det;
    } cases[] = {
        {"moved and turned",
         {page[0], page[1], page[2]},
         {turned(page[0]), turned(page[1]), turned(page[2])},
         true,
         1},
        {"face up",
         {page[0], page[1], page[2]},
         {{305, 2450}, {305, 2500}, {305.5f, 2500}},
         true,
         -1},
        {"Marks 2 and 3 one point",
         {page[0], page[1], page[2]},
         {{255, 2500}, {305, 2500}, {305, merged}},
         false,
         0},
        {"on a line",
         {page[0], page[1], page[2]},
         {{305, 2450}, {305, 2500}, {305, 2550}},
         false,
         0},
        // The block's width measured a fifth and a twentieth of its printed 0.5 mm.
        {"a fifth as wide",
         {page[0], page[1], page[2]},
         {{305, 2450}, {305, 2500}, {305.1f, 2500}},
         true,
         -0.2},
        {"a twentieth as wide",
         {page[0], page[1], page[2]},
         {{305, 2450}, {305, 2500}, {305.025f, 2500}},
         false,
         0},
        {"the page's points on a line",
         {{10, 60}, {10, 10}, {10, 35}},
         {{305, 2450}, {305, 2500}, {305.5f, 2500}},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floatTMatrix fit(2, 0, 0, 2, 7, 7);
        EXPECT_EQ(CalibrationFit(fit, c.from, c.marks), c.taken);
        const double det = double(fit.m11) * fit.m22 - double(fit.m12) * fit.m21;
        if (!c.taken) {
            EXPECT_EQ(det, 4) << "a refused fit changed the matrix";
            continue;
        }
        EXPECT_NEAR(det, c.det, 1e-3);
        for (int i = 0; i < 3; ++i) {
            floatPoint p = c.from[i];
            fit.Transform(p.x, p.y);
            EXPECT_NEAR(p.x, c.marks[i].x, 1e-3);
            EXPECT_NEAR(p.y, c.marks[i].y, 1e-3);
        }
    }
}

// What may be opened for head moves: ports, device files and USB; never a file or a queue.
TEST(PrintCut, OnlyPortsAndDevicesTakeHeadMoves) {
    struct Case {
        const char* device;
        bool moves;
    } cases[] = {
        {"COM1", true},          {"com2:", true},
        {"LPT1:", true},         {" USB ", true},
        {"/dev/ttyS0", true},    {"\\dev\\usb\\lp0", true},
        {"/tmp/job.plt", false}, {"C:\\cut\\job.plt", false},
        {"SignPdf", false},      {"", false},
        {"COM", false},          {"COM10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceTakesHeadMoves(c.device), c.moves) << c.device;
}
