// The head-positioning dialog driven as a user would: jogs by buttons and keys, records by
// keys, and OK that refuses unusable measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>

#include <plot/CutSession.h>
#include <testing/DialogDriver.h>
#include <testing/FakeSpooler.h>
#include <win32/GdiTesting.h>
#include <win32/UserTesting.h>
#include <win32/userdraw.h>

#include "OutputFixture.h"
#include "output/CCalibrationDlg.h"
#include "output/CPrintEngine.h"
#include "output/OutputIds.h"
#include "output/PrintCut.h"

namespace {

class CalibrationDlgTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        devices = (DataFolder() / "Devices.ini").string();
        std::ofstream(devices) << "[Test]\nDriver=cutdrv-coral.dll\nDevice="
                               << (DataFolder() / "jog.plt").string()
                               << "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nAbsoluteCoords=1\n"
                                  "MoveRel=PU#,#;\nLineRel=PD#,#;\nInitialize=IN;\n";
        ASSERT_TRUE(cut_.plotter.Attach("cutdrv-coral.dll", "Test", devices.c_str(), nullptr));
        cut_.plotter.Init(1);
    }
    void TearDown() override {
        SdResetKeyState();
        cut_.plotter.Exit();
        cut_.plotter.Detach();
        OutputTest::TearDown();
    }
    INT_PTR Run(CCalibrationDlg& dlg, SdDialogScript script) {
        SetDialogScript(CCalibrationDlg::IDD, std::move(script));
        return dlg.DoModal();
    }
    const floatPoint targets[3] = {{10, 60}, {10, 10}, {195, 10}};
    CutSession cut_;
    std::string devices;
    FakeSpooler spooler;
};

} // namespace

TEST_F(CalibrationDlgTest, JogStepsFollowCtrlAndShiftAndStopAtZero) {
    CCalibrationDlg dlg(cut_.plotter, targets);
    cut_.plotter.headX = 100;
    cut_.plotter.headY = 0;
    struct Seen {
        LONG x, y;
    };
    std::vector<Seen> seen;
    Run(dlg, [&](HWND d) {
        sdtest::Click(d, 1558); // up by 400
        seen.push_back({cut_.plotter.headX, cut_.plotter.headY});
        SdSetKeyDown(VK_CONTROL, true);
        sdtest::Click(d, 1558); // by 40
        seen.push_back({cut_.plotter.headX, cut_.plotter.headY});
        SdSetKeyDown(VK_SHIFT, true);
        sdtest::PressKey(d, VK_UP); // by 4
        seen.push_back({cut_.plotter.headX, cut_.plotter.headY});
        SdResetKeyState();
        sdtest::Click(d, 1556);        // left adds 400 to x
        sdtest::Click(d, 1557);        // right takes it back
        sdtest::PressKey(d, VK_RIGHT); // from 100 by 400: stops at 0
        seen.push_back({cut_.plotter.headX, cut_.plotter.headY});
        EXPECT_EQ(sdtest::TextOf(d, 2601), "11.1");
        sdtest::Click(d, IDCANCEL);
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].y, 400);
    EXPECT_EQ(seen[1].y, 440);
    EXPECT_EQ(seen[2].y, 444);
    EXPECT_EQ(seen[3].x, 0);
}

// The worked example's marks, typed on a file cutter that counts X along the media and Y
// across it from the near edge (OrigoPos=0, the section's default): its axes mirror the plot
// library's, so the printed figure moved is the face-up sheet. The fit takes the marks in the
// plot library's axes.
TEST_F(CalibrationDlgTest, RecordsTheWorkedExampleTypedAsTheCutterCountsAndAcceptsIt) {
    CCalibrationDlg dlg(cut_.plotter, targets);
    dlg.manualEntry = true;
    dlg.deviceAxes = DeviceFrameToPlot(cut_.plotter);
    const char* typed[3][2] = {{"29.7", "70"}, {"30", "20"}, {"215", "21.1"}};
    INT_PTR result = Run(dlg, [&](HWND d) {
        for (int i = 0; i < 3; ++i) {
            sdtest::Type(d, 2600, typed[i][0]);
            sdtest::Type(d, 2601, typed[i][1]);
            sdtest::Click(d, 2700 + i);
        }
        EXPECT_EQ(sdtest::TextOf(d, 1564), "X=215.00 Y=21.10");
        sdtest::Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_NEAR(dlg.measured[0].x, 29.7, 1e-4);
    EXPECT_NEAR(dlg.measured[0].y, 70, 1e-4);
    EXPECT_NEAR(dlg.measured[2].x, 215, 1e-4);
    floatPoint marks[3];
    dlg.MarksOnCutter(marks);
    EXPECT_NEAR(marks[0].x, 70, 1e-4);
    EXPECT_NEAR(marks[0].y, 29.7, 1e-4);
    EXPECT_NEAR(marks[2].x, 21.1, 1e-4);
    EXPECT_NEAR(marks[2].y, 215, 1e-4);
}

TEST_F(CalibrationDlgTest, OkRefusesUnusableMeasurements) {
    // Targets 50 mm down and 185 mm across from Mark 2; heads in steps of 0.025 mm. The head
    // counts y up: on a face-up sheet Mark 1 lies 50 mm before Mark 2.
    CString format, mirrored;
    ASSERT_TRUE(format.LoadString(IDS_OUT_MARKS_MIRRORED));
    mirrored.Format(format, "X runs from Mark 2 towards Mark 3 and Y from Mark 1 towards Mark 2");
    const std::string mark3Off =
        "Mark 3 does not form the printed figure with the other two marks: it lies 20.0 mm from "
        "where they put it.\nPrinted, the marks are 1-2: 50.0, 2-3: 185.0, 1-3: 191.6 mm apart; "
        "as given, 1-2: 50.0, 2-3: 165.0, 1-3: 172.4 mm.\nMeasure Mark 3 again.";
    struct Case {
        const char* name;
        LONG heads[3][2];
        int laser;
        bool closes;
        int message; // the one box shown, as loaded; 0: `text`
        std::string text;
    } cases[] = {
        {"never recorded", {{-1, -1}, {0, 0}, {0, 0}}, 0, false, IDS_OUT_POINT_NOT_MEASURED, ""},
        {"collinear", {{400, 400}, {400, 2400}, {400, 4400}}, 0, false, IDS_OUT_BAD_TRIANGLE, ""},
        {"Mark 3 20 mm short", {{400, 400}, {400, 2400}, {7000, 2400}}, 0, false, 0, mark3Off},
        {"as printed, y down",
         {{400, 2400}, {400, 400}, {7800, 400}},
         0,
         false,
         0,
         std::string(mirrored)},
        {"below the laser offset",
         {{600, 400}, {600, 2400}, {8000, 2400}},
         1,
         false,
         IDS_OUT_POINT_NOT_MEASURED,
         ""},
        {"the face-up sheet moved", {{800, 800}, {800, 2800}, {8200, 2800}}, 0, true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdClearMessageBoxes();
        CCalibrationDlg dlg(cut_.plotter, targets);
        dlg.laserAllowed = 1;
        dlg.laserX = 20;
        if (c.message >= 0) PushMessageBoxAnswer(IDOK);
        INT_PTR result = Run(dlg, [&](HWND d) {
            for (int i = 0; i < 3; ++i) {
                if (c.heads[i][0] < 0) continue;
                cut_.plotter.headX = c.heads[i][0];
                cut_.plotter.headY = c.heads[i][1];
                sdtest::Click(d, 2700 + i);
            }
            // Recorded with the head, then switched to the laser pointer 20 mm off.
            if (c.laser) sdtest::Click(d, 2660);
            sdtest::Click(d, IDOK);
            // A refused measurement leaves the dialog open.
            if (!c.closes) sdtest::Click(d, IDCANCEL);
        });
        EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL);
        if (c.message < 0) {
            EXPECT_TRUE(MessageBoxLog().empty());
            continue;
        }
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        CString want;
        if (c.message) want.LoadString(UINT(c.message));
        EXPECT_EQ(MessageBoxLog().back().text, c.message ? std::string(want) : c.text);
    }
}

// The dialog's picture shows the sheet as it lies for Accept, as the cut page does: seen from
// above with the media running to the right, the page's top towards the media's far end (Mark 2
// right of Mark 1) and its right edge across (Mark 3 below Mark 2), and the axes the positions
// are given in; the text beside it says how they run against the marks. The head counts the
// plot library's axes (X across, Y along); a typed cutter its own: X along the media, Y across
// from the far edge (OrigoPos=1) or the near one (OrigoPos=0).
TEST_F(CalibrationDlgTest, ThePictureShowsTheSheetAsItLiesForAcceptWithTheAxes) {
    struct Case {
        const char* name;
        bool manual;
        const char* origoPos;
        POINT x, y; // the arrows' directions on the screen
        const char* words;
        bool twoMarks; // Mark 1 not printed
    } cases[] = {
        {"head",
         false,
         "0",
         {0, 1},
         {1, 0},
         "X runs from Mark 2 towards Mark 3 and Y from Mark 1 towards Mark 2",
         false},
        {"typed, OrigoPos=1",
         true,
         "1",
         {1, 0},
         {0, -1},
         "X runs from Mark 1 towards Mark 2 and Y from Mark 3 towards Mark 2",
         false},
        {"typed, OrigoPos=0",
         true,
         "0",
         {1, 0},
         {0, 1},
         "X runs from Mark 1 towards Mark 2 and Y from Mark 2 towards Mark 3",
         false},
        {"typed, OrigoPos=1, two marks",
         true,
         "1",
         {1, 0},
         {0, -1},
         "X runs from the printed design towards Mark 2 and Y from Mark 3 towards Mark 2",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cut_.plotter.Exit();
        cut_.plotter.Detach();
        std::ofstream(devices) << "[Test]\nDriver=cutdrv-coral.dll\nDevice="
                               << (DataFolder() / "jog.plt").string()
                               << "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nOrigoPos=" << c.origoPos
                               << "\n";
        ASSERT_TRUE(cut_.plotter.Attach("cutdrv-coral.dll", "Test", devices.c_str(), nullptr));
        cut_.plotter.Init(1);
        CCalibrationDlg dlg(cut_.plotter, targets);
        dlg.manualEntry = c.manual;
        dlg.deviceAxes = DeviceFrameToPlot(cut_.plotter);
        dlg.lie.printed[0] = !c.twoMarks;
        std::vector<std::string> log;
        std::string words, note;
        Run(dlg, [&](HWND d) {
            HWND picture = ::GetDlgItem(d, 1569);
            ASSERT_NE(picture, nullptr);
            RECT r{};
            ::GetClientRect(picture, &r);
            HDC rec = SdCreateRecordingDC(r.right, r.bottom);
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_STATIC;
            item.CtlID = 1569;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = picture;
            item.hDC = rec;
            item.rcItem = r;
            ::SendMessageA(d, WM_DRAWITEM, 1569, reinterpret_cast<LPARAM>(&item));
            log = SdGdiCallLog(rec);
            ::DeleteDC(rec);
            words = sdtest::TextOf(d, 1570);
            note = sdtest::TextOf(d, 1560);
            // Both texts show whole in their boxes, wrapped in the dialog's font.
            for (int id : {1560, 1570}) {
                HWND box = ::GetDlgItem(d, id);
                RECT client{};
                ::GetClientRect(box, &client);
                const std::string shown = sdtest::TextOf(d, id);
                HDC dc = ::CreateCompatibleDC(nullptr);
                HGDIOBJ old = ::SelectObject(
                    dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(box, WM_GETFONT, 0, 0)));
                RECT need{0, 0, client.right, 0};
                ::DrawTextA(dc, shown.c_str(), int(shown.size()), &need,
                            DT_CALCRECT | DT_WORDBREAK);
                ::SelectObject(dc, old);
                ::DeleteDC(dc);
                EXPECT_LE(need.bottom, client.bottom) << id << ": " << shown;
            }
            sdtest::Click(d, IDCANCEL);
        });
        // Each label's place, and for X and Y the arrow drawn just before it (from the third
        // move back: the shaft, then the head's two strokes).
        std::map<std::string, POINT> at;
        std::map<std::string, POINT> arrow;
        std::regex text(R"re(TextOutA\((-?\d+),(-?\d+),"(.)"\))re");
        std::regex point(R"re((MoveToEx|LineTo)\((-?\d+),(-?\d+)\))re");
        for (std::size_t i = 0; i < log.size(); ++i) {
            std::smatch m;
            if (!std::regex_match(log[i], m, text)) continue;
            at[m[3]] = POINT{std::stoi(m[1]), std::stoi(m[2])};
            if (m[3] != "X" && m[3] != "Y") continue;
            ASSERT_GE(i, 6u);
            std::smatch from, to;
            ASSERT_TRUE(std::regex_match(log[i - 6], from, point)) << log[i - 6];
            ASSERT_TRUE(std::regex_match(log[i - 5], to, point)) << log[i - 5];
            arrow[m[3]] =
                POINT{std::stoi(to[2]) - std::stoi(from[2]), std::stoi(to[3]) - std::stoi(from[3])};
        }
        // Mark 1 is drawn where it is printed.
        ASSERT_EQ(at.size(), c.twoMarks ? 4u : 5u) << ::testing::PrintToString(log);
        // The page's up runs right, its right edge down: turned, not mirrored.
        if (!c.twoMarks) {
            EXPECT_GT(at["2"].x, at["1"].x);
            EXPECT_NEAR(at["2"].y, at["1"].y, 10);
        }
        EXPECT_GT(at["3"].y, at["2"].y);
        EXPECT_NEAR(at["3"].x, at["2"].x, 10);
        auto along = [](POINT a, POINT unit) {
            return a.x * unit.x + a.y * unit.y >
                   4 * (std::abs(a.x * unit.y) + std::abs(a.y * unit.x));
        };
        EXPECT_TRUE(along(arrow["X"], c.x)) << arrow["X"].x << "," << arrow["X"].y;
        EXPECT_TRUE(along(arrow["Y"], c.y)) << arrow["Y"].x << "," << arrow["Y"].y;
        EXPECT_EQ(words, std::string(c.words) + ".");
        // The note says which point of a mark to measure and, typing, how the axes run.
        EXPECT_NE(note.find("where the centre lines of the mark's two bars cross (0.5 mm inside"),
                  std::string::npos)
            << note;
        if (c.manual) {
            EXPECT_NE(note.find(c.words), std::string::npos) << note;
        }
    }
}

// Marks measured at the outer corners of the printed Ls, on a face-up sheet turned by 1
// degree, do not form the printed figure of the registration points (the diagonal is 1.2 mm
// long): the refusal says to measure where the bars' centre lines cross. The same sheet
// measured there is taken.
TEST_F(CalibrationDlgTest, MarksMeasuredAtTheOuterCornersAreRefusedWithWhereToMeasure) {
    // Head readings are the plot library's: the face-up sheet's y turned over, turned, moved.
    const double a = M_PI / 180;
    auto onCutter = [&](floatPoint p) {
        const double x = p.x, y = -p.y;
        return floatPoint(float(40 + x * std::cos(a) - y * std::sin(a)),
                          float(200 + x * std::sin(a) + y * std::cos(a)));
    };
    floatPoint corners[3];
    for (int i = 0; i < 3; ++i) {
        const floatPoint arms = CPrintEngine::SyncMarkArms(i + 1);
        corners[i] = floatPoint(targets[i].x - arms.x * 0.5f, targets[i].y - arms.y * 0.5f);
    }
    CString format, hint;
    ASSERT_TRUE(format.LoadString(IDS_OUT_MEASURED_AT_CORNERS));
    hint.Format(format, "0.5 mm");
    for (bool atCorners : {true, false}) {
        SCOPED_TRACE(atCorners ? "outer corners" : "crossings");
        SdClearMessageBoxes();
        CCalibrationDlg dlg(cut_.plotter, targets);
        dlg.lie.markHalfWidth = 0.5f;
        if (atCorners) PushMessageBoxAnswer(IDOK);
        INT_PTR result = Run(dlg, [&](HWND d) {
            for (int i = 0; i < 3; ++i) {
                const floatPoint p = onCutter(atCorners ? corners[i] : targets[i]);
                cut_.plotter.headX = LONG(std::lround(p.x / 0.025));
                cut_.plotter.headY = LONG(std::lround(p.y / 0.025));
                sdtest::Click(d, 2700 + i);
            }
            sdtest::Click(d, IDOK);
            if (atCorners) sdtest::Click(d, IDCANCEL);
        });
        EXPECT_EQ(result, atCorners ? IDCANCEL : IDOK);
        if (atCorners) {
            ASSERT_EQ(MessageBoxLog().size(), 1u);
            EXPECT_EQ(MessageBoxLog()[0].text, std::string(hint));
        } else {
            EXPECT_TRUE(MessageBoxLog().empty());
        }
    }
}

// Typed marks are positions on the cutter once its own axes are mapped: the printed figure
// typed past the media or the steps is refused as outside the cutter's area, and a section that
// counts from the middle of the media takes the figure typed with negative numbers. Media
// 610 mm across and 5000 mm along, the paper as large; the block (10, 10) to (195, 60) mm.
// There half the media's length is added to the typed X in float: marks typed 0.01 um apart
// (closer than the figure's tolerance to a block 0.5 mm wide) are one point where the fit takes
// them, and 0.5 um apart all but one: both are refused as no triangle; the same block's marks
// typed 0.5 mm apart are taken.
TEST_F(CalibrationDlgTest, TypedMarksMustLieOnTheCuttersMedia) {
    const floatPoint narrow[3] = {{10, 60}, {10, 10}, {10.5f, 10}};
    struct Case {
        const char* name;
        const char* origoPos;
        const char* typed[3][2];
        int refusal; // 0: taken
        // The narrow block, with Mark 1 printed or not (left untyped).
        bool narrowBlock = false, twoMarks = false;
    } cases[] = {
        {"1e9 mm along",
         "0",
         {{"1000000000", "60"}, {"1000000050", "60"}, {"1000000050", "245"}},
         IDS_OUT_POINT_NOT_MEASURED},
        {"10 m along, past the media",
         "0",
         {{"10000", "60"}, {"10050", "60"}, {"10050", "245"}},
         IDS_OUT_POINT_NOT_MEASURED},
        {"on the media", "0", {{"100", "60"}, {"150", "60"}, {"150", "245"}}, 0},
        // The face-up figure turned by 3 degrees at (30, 20) mm in the plot library's axes,
        // as a cutter counting from the middle shows it, and the same 2600 mm further along.
        {"from the middle, near half",
         "2",
         {{"-2480", "275"}, {"-2430.07", "272.38"}, {"-2439.75", "87.64"}},
         0},
        {"from the middle, far half",
         "2",
         {{"120", "275"}, {"169.93", "272.38"}, {"160.25", "87.64"}},
         0},
        {"from the middle, past the media's end",
         "2",
         {{"2480", "275"}, {"2529.93", "272.38"}, {"2520.25", "87.64"}},
         IDS_OUT_POINT_NOT_MEASURED},
        {"from the middle, two marks 0.01 um apart",
         "2",
         {{nullptr, nullptr}, {"0", "0"}, {"0.00001", "0"}},
         IDS_OUT_BAD_TRIANGLE,
         true,
         true},
        {"from the middle, three marks, two 0.01 um apart",
         "2",
         {{"0", "-50"}, {"0", "0"}, {"0.00001", "0"}},
         IDS_OUT_BAD_TRIANGLE,
         true},
        // Two steps of float apart at 2500 mm: a triangle, but one that flattens the page.
        {"from the middle, two marks 0.5 um apart",
         "2",
         {{nullptr, nullptr}, {"0", "0"}, {"0.0005", "0"}},
         IDS_OUT_BAD_TRIANGLE,
         true,
         true},
        {"from the middle, two marks 0.5 mm apart",
         "2",
         {{nullptr, nullptr}, {"0", "0"}, {"0.5", "0"}},
         0,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdClearMessageBoxes();
        cut_.plotter.Exit();
        cut_.plotter.Detach();
        std::ofstream(devices) << "[Test]\nDriver=cutdrv-coral.dll\nDevice="
                               << (DataFolder() / "jog.plt").string()
                               << "\nStepSize=0.025\nMaxX=5000\nMaxY=610\nPaperWidth=0\n"
                                  "PaperHeight=0\nOrigoPos="
                               << c.origoPos << "\n";
        ASSERT_TRUE(cut_.plotter.Attach("cutdrv-coral.dll", "Test", devices.c_str(), nullptr));
        cut_.plotter.Init(1);
        CCalibrationDlg dlg(cut_.plotter, c.narrowBlock ? narrow : targets);
        dlg.manualEntry = true;
        dlg.deviceAxes = DeviceFrameToPlot(cut_.plotter);
        if (c.twoMarks) dlg.lie.printed[0] = false;
        if (c.refusal) PushMessageBoxAnswer(IDOK);
        INT_PTR result = Run(dlg, [&](HWND d) {
            for (int i = 0; i < 3; ++i) {
                if (!c.typed[i][0]) continue;
                sdtest::Type(d, 2600, c.typed[i][0]);
                sdtest::Type(d, 2601, c.typed[i][1]);
                sdtest::Click(d, 2700 + i);
            }
            sdtest::Click(d, IDOK);
            if (c.refusal) sdtest::Click(d, IDCANCEL);
        });
        EXPECT_EQ(result, c.refusal ? IDCANCEL : IDOK);
        if (!c.refusal) {
            EXPECT_TRUE(MessageBoxLog().empty()) << MessageBoxLog()[0].text;
            continue;
        }
        CString refusal;
        refusal.LoadString(UINT(c.refusal));
        EXPECT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog().empty() ? "" : MessageBoxLog()[0].text, std::string(refusal));
    }
}
