// The head-positioning dialog driven as a user would: jogs by buttons and keys, records by
// keys, and OK that refuses unusable measurements.
#include <gtest/gtest.h>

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
    CString format, axes, mirrored;
    ASSERT_TRUE(format.LoadString(IDS_OUT_MARKS_MIRRORED));
    ASSERT_TRUE(axes.LoadString(IDS_OUT_AXES_Y_UP));
    mirrored.Format(format, static_cast<const char*>(axes));
    EXPECT_NE(std::string(mirrored).find("Y from Mark 1 towards Mark 2"), std::string::npos);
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

// The dialog's picture numbers the marks where the print has them (Mark 1 below Mark 2, Mark 3
// right of it) and shows the axes the positions are given in, X pointing right; the text
// beside it says the same. The head counts y up, and so does a typed cutter whose axes turn
// as the plot library's; one whose axes mirror them counts y down the page.
TEST_F(CalibrationDlgTest, ThePictureNumbersTheMarksAndShowsTheAxes) {
    struct Case {
        const char* name;
        bool manual;
        const char* origoPos;
        bool yUp;
    } cases[] = {
        {"head", false, "0", true},
        {"typed, OrigoPos=1", true, "1", true},
        {"typed, OrigoPos=0", true, "0", false},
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
        std::map<std::string, POINT> at;
        std::regex text(R"re(TextOutA\((-?\d+),(-?\d+),"(.)"\))re");
        for (const std::string& line : log) {
            std::smatch m;
            if (std::regex_match(line, m, text)) at[m[3]] = POINT{std::stoi(m[1]), std::stoi(m[2])};
        }
        ASSERT_EQ(at.size(), 5u) << ::testing::PrintToString(log);
        EXPECT_EQ(at["1"].x, at["2"].x);
        EXPECT_GT(at["1"].y, at["2"].y);
        EXPECT_EQ(at["3"].y, at["2"].y);
        EXPECT_GT(at["3"].x, at["2"].x);
        EXPECT_GT(at["X"].x, at["2"].x);
        // X runs along the block's edge next to the axes' start; Y's tip lies towards Mark 2
        // (above X) or towards Mark 1 (below X).
        EXPECT_GT(at["Y"].y, at["2"].y);
        EXPECT_LT(at["Y"].y, at["1"].y);
        if (c.yUp) {
            EXPECT_LT(at["Y"].y, at["X"].y);
            EXPECT_NE(words.find("Y from Mark 1 towards Mark 2"), std::string::npos) << words;
        } else {
            EXPECT_GT(at["Y"].y, at["X"].y);
            EXPECT_NE(words.find("Y from Mark 2 towards Mark 1"), std::string::npos) << words;
        }
        // Typing, the note says the same.
        if (c.manual) {
            EXPECT_NE(note.find(words.substr(0, words.size() - 1)), std::string::npos) << note;
        }
    }
}
