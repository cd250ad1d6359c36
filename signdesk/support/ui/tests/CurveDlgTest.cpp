// The colour-correction curves dialog on the program's templates, worked as a user works it:
// profiles refused or read, saved under the name typed, points dragged on the graph with
// their neighbours following, the menu buttons, the sliders, the point dialog, deleting, the
// question before closing, the corrected preview and the printed test chart.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <mfc/afx.h>
#include <rasterkit/CDib.h>
#include <win32/GdiTesting.h>
#include <win32/MenuTesting.h>
#include <win32/SpoolerTesting.h>
#include <win32/UserTesting.h>
#include <win32/commdlg.h>
#include <win32/controls.h>
#include <win32/module.h>

#include "support/CCurveDlg.h"
#include "testing/DialogDriver.h"
#include "testing/InputDriver.h"
#include "testing/PlatformTest.h"

namespace {

CColorCurve Curve(std::initializer_list<std::pair<float, float>> points) {
    CColorCurve c;
    for (auto [x, y] : points) {
        c.input.Append(x);
        c.output.Append(y);
    }
    return c;
}

std::vector<std::pair<float, float>> PointsOf(const CColorCurve& c) {
    std::vector<std::pair<float, float>> out;
    for (std::uint16_t i = 0; i < c.input.Filled(); ++i)
        out.push_back({c.input[i], c.output[i]});
    return out;
}

void ExpectPoints(const CColorCurve& c, std::initializer_list<std::pair<float, float>> points,
                  const std::string& what) {
    const auto got = PointsOf(c);
    ASSERT_EQ(got.size(), points.size()) << what;
    size_t i = 0;
    for (auto [x, y] : points) {
        EXPECT_NEAR(got[i].first, x, 1e-6) << what << " point " << i;
        EXPECT_NEAR(got[i].second, y, 1e-6) << what << " point " << i;
        ++i;
    }
}

std::vector<unsigned char> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Text(UINT id) {
    CString s;
    s.LoadString(id);
    return LPCSTR(s);
}

class CurveDlgTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        ColorCurves curves;
        curves.curve[0] = Curve({{0, 0.2f}, {1, 0.8f}});
        curves.curve[2] = Curve({{0, 0}, {0.5f, 0.3f}, {1, 1}});
        profile = (DataFolder() / "Press.wcl").string();
        ASSERT_TRUE(SaveColorProfile(profile.c_str(), curves));
    }
    void TearDown() override {
        SdClearPopupMenus();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        PlatformTest::TearDown();
    }

    // The graph control's client point of a curve point.
    static POINT At(const CCurveDlg& dialog, float x, float y) {
        float px, py;
        dialog.GraphToClient(x, y, px, py);
        return POINT{int(std::lround(px)), int(std::lround(py))};
    }
    static HWND Graph(HWND dialog) { return ::GetDlgItem(dialog, IDC_CURVE_GRAPH); }

    // The file dialog answered with a name.
    void AnswerFileDialog(const std::string& name) {
        SetDialogScriptForClass("CFileDialog", [name](HWND hwnd) {
            sdtest::Type(hwnd, edt1, name);
            sdtest::Click(hwnd, IDOK);
        });
    }

    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
    std::string profile;
};

} // namespace

// A profile that cannot be opened is named, a damaged or later one refused: the curves and
// tables stay as they were. A good one fills every table.
TEST_F(CurveDlgTest, LoadingRefusesWhatIsNotAProfileAndKeepsTheCurves) {
    const std::vector<unsigned char> good = Bytes(profile);
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::vector<unsigned char> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        UINT message;
    };
    std::vector<unsigned char> magic = good;
    magic[3] = 'X';
    const Case cases[] = {
        {"wrong magic", magic, IDS_CURVE_DAMAGED},
        {"version 2", with(4, 2), IDS_CURVE_DAMAGED},
        {"a count the file cannot hold", with(12, 3), IDS_CURVE_DAMAGED},
        {"no file", {}, IDS_CURVE_CANNOT_OPEN},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = DataFolder() / "bad.wcl";
        std::filesystem::remove(file);
        if (!c.bytes.empty()) Write(file, c.bytes);
        CCurveDlg dialog;
        dialog.curves.curve[1] = Curve({{0, 0.5f}, {1, 0.5f}});
        dialog.BuildTables();
        const size_t boxes = MessageBoxLog().size();
        PushMessageBoxAnswer(IDOK);
        EXPECT_EQ(dialog.LoadProfile(file.string().c_str()), -1) << c.what;
        ASSERT_EQ(MessageBoxLog().size(), boxes + 1) << c.what;
        std::string expected = Text(c.message);
        if (c.message == IDS_CURVE_CANNOT_OPEN) expected += file.string();
        EXPECT_EQ(MessageBoxLog().back().text, expected) << c.what;
        EXPECT_EQ(PointsOf(dialog.curves.curve[1]), PointsOf(Curve({{0, 0.5f}, {1, 0.5f}})))
            << c.what;
        EXPECT_EQ(dialog.tables[1][0], 128) << c.what;
        EXPECT_EQ(dialog.tables[0][0], 0) << c.what;
    }
    CCurveDlg dialog;
    EXPECT_EQ(dialog.LoadProfile(profile.c_str()), 0);
    EXPECT_EQ(dialog.tables[0][0], 51);
    EXPECT_EQ(dialog.tables[0][255], 204);
    EXPECT_EQ(dialog.tables[0][128], 128);
    EXPECT_EQ(dialog.tables[3][77], 77);
}

// Open and Save As: the profile read back and written again is the same file byte for byte;
// a name without the extension gets ".wcl", one ending in ".WCL" is kept as typed, and a bare
// name whose profile exists is asked about first; the profile's folder becomes the kept one.
TEST_F(CurveDlgTest, ProfilesOpenAndSaveUnderTheNameTyped) {
    const std::filesystem::path saved = DataFolder() / "out";
    std::filesystem::create_directories(saved);
    CString folder;
    CCurveDlg dialog;
    dialog.profileFolder = &folder;
    SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_CURVE_FILE), "");
        AnswerFileDialog(profile);
        sdtest::Click(hwnd, IDC_CURVE_OPEN);
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_CURVE_FILE), profile);
        EXPECT_EQ(std::string(LPCSTR(folder)), DataFolder().string());
        EXPECT_EQ(PointsOf(dialog.curves.curve[2]),
                  PointsOf(Curve({{0, 0}, {0.5f, 0.3f}, {1, 1}})));
        AnswerFileDialog((saved / "Copy").string());
        sdtest::Click(hwnd, IDC_CURVE_SAVE_AS);
        EXPECT_EQ(sdtest::TextOf(hwnd, IDC_CURVE_FILE), (saved / "Copy.wcl").string());
        AnswerFileDialog((saved / "Proof.WCL").string());
        sdtest::Click(hwnd, IDC_CURVE_SAVE_AS);
        EXPECT_EQ(std::string(LPCSTR(dialog.fileName)), (saved / "Proof.WCL").string());
        // The bare name of a profile that exists is asked about before it is replaced.
        SetDialogScriptForClass("CFileDialog", [&](HWND files) {
            sdtest::Type(files, edt1, (saved / "Copy").string());
            PushMessageBoxAnswer(IDNO);
            sdtest::Click(files, IDOK);
            sdtest::Click(files, IDCANCEL);
        });
        sdtest::Click(hwnd, IDC_CURVE_SAVE_AS);
        EXPECT_EQ(std::string(LPCSTR(dialog.fileName)), (saved / "Proof.WCL").string());
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Bytes(saved / "Copy.wcl"), Bytes(profile));
    EXPECT_EQ(Bytes(saved / "Proof.WCL"), Bytes(profile));
    EXPECT_FALSE(std::filesystem::exists(saved / "Proof.WCL.wcl"));
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find((saved / "Copy.wcl").string() + " already exists"),
              std::string::npos)
        << MessageBoxLog()[0].text;
}

// A press on a segment adds a point there and drags it; on a monotone curve the points before
// it follow it down and come back when it goes up again within the same drag. A press on
// another curve makes it current.
TEST_F(CurveDlgTest, DragsMoveTheCurveAndKeepItRising) {
    CCurveDlg dialog;
    dialog.fileName = profile.c_str();
    SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
        HWND graph = Graph(hwnd);
        EXPECT_EQ(dialog.channel, 4);
        // Yellow's middle point at (0.5, 0.3); the press lands on its curve: yellow current.
        POINT p = At(dialog, 0.75f, 0.65f);
        sdtest::Click(graph, p.x, p.y);
        EXPECT_EQ(dialog.channel, 2);
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, 2642), BST_CHECKED);
        // A new point on the segment from (0.5, 0.3) to (1, 1), dragged down to 0.1.
        sdtest::MouseEvent(graph, WM_LBUTTONDOWN, p.x, p.y);
        ASSERT_EQ(dialog.curves.curve[2].input.Filled(), 4);
        EXPECT_EQ(dialog.selectedPoint, 2);
        const POINT low = At(dialog, 0.75f, 0.1f);
        sdtest::MouseEvent(graph, WM_MOUSEMOVE, low.x, low.y);
        const auto down = PointsOf(dialog.curves.curve[2]);
        ASSERT_EQ(down.size(), 4u);
        EXPECT_NEAR(down[1].second, down[2].second, 1e-6) << "the earlier point follows";
        EXPECT_NEAR(down[2].second, 0.1f, 0.02f);
        EXPECT_EQ(down[3].second, 1.0f);
        sdtest::MouseEvent(graph, WM_MOUSEMOVE, p.x, p.y);
        EXPECT_NEAR(PointsOf(dialog.curves.curve[2])[1].second, 0.3f, 1e-6) << "and comes back";
        sdtest::MouseEvent(graph, WM_LBUTTONUP, p.x, p.y);
        EXPECT_EQ(dialog.curves.curve[2].input.Filled(), 4);
        EXPECT_EQ(dialog.curves.curve[0].input.Filled(), 2) << "other curves untouched";
        EXPECT_TRUE(dialog.modified);
        // Up past a later point: it follows up. The table follows the curve.
        const POINT middle = At(dialog, 0.5f, 0.3f);
        sdtest::MouseEvent(graph, WM_LBUTTONDOWN, middle.x, middle.y);
        EXPECT_EQ(dialog.selectedPoint, 1);
        const POINT high = At(dialog, 0.5f, 0.9f);
        sdtest::MouseEvent(graph, WM_MOUSEMOVE, high.x, high.y);
        sdtest::MouseEvent(graph, WM_LBUTTONUP, high.x, high.y);
        const auto up = PointsOf(dialog.curves.curve[2]);
        EXPECT_NEAR(up[1].second, up[2].second, 1e-6);
        EXPECT_GE(up[2].second, up[1].second);
        EXPECT_EQ(dialog.tables[2][255], 255);
        EXPECT_NEAR(dialog.tables[2][128], int(up[1].second * 255 + 0.5), 3);
        PushMessageBoxAnswer(IDNO);
        sdtest::Click(hwnd, IDCANCEL);
    });
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    // The question came, No kept the file as it was.
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, Text(IDS_CURVE_SAVE_CHANGES));
    CCurveDlg reread;
    ASSERT_EQ(reread.LoadProfile(profile.c_str()), 0);
    EXPECT_EQ(reread.curves.curve[2].input.Filled(), 3);
}

// The menu buttons: Copy To offers the other three inks and makes the target current; the
// options toggle the rising rule and the grid and switch the unit, which the point dialog
// uses. Delete Point beeps on two points.
TEST_F(CurveDlgTest, MenusPointDialogAndDelete) {
    CCurveDlg dialog;
    dialog.fileName = profile.c_str();
    SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_CURVE_COPY_TO)));
        sdtest::Click(hwnd, IDC_CURVE_CYAN);
        EXPECT_EQ(dialog.channel, 0);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_CURVE_DELETE_POINT)));
        sdtest::ChooseFromPopupMenus({ID_CURVE_COPY_CYAN + 3});
        sdtest::Click(hwnd, IDC_CURVE_COPY_TO);
        const SdPopupMenuRecord copy = sdtest::LastPopupMenu();
        ASSERT_EQ(copy.items.size(), 4u);
        EXPECT_TRUE(copy.items[0].state & MF_GRAYED) << "the current ink";
        EXPECT_FALSE(copy.items[3].state & MF_GRAYED);
        EXPECT_EQ(dialog.channel, 3);
        EXPECT_EQ(PointsOf(dialog.curves.curve[3]), PointsOf(Curve({{0, 0.2f}, {1, 0.8f}})));
        EXPECT_EQ(dialog.tables[3][0], 51);
        EXPECT_EQ(::IsDlgButtonChecked(hwnd, 2643), BST_CHECKED);

        // Disabled with two points; sent anyway, it only beeps.
        SdResetBeeps();
        HWND remove = ::GetDlgItem(hwnd, IDC_CURVE_DELETE_POINT);
        ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_CURVE_DELETE_POINT, BN_CLICKED),
                       LPARAM(remove));
        EXPECT_EQ(SdBeepCount(), 1);
        EXPECT_EQ(dialog.curves.curve[3].input.Filled(), 2);
        // The unit: 0-100; the rising rule off.
        sdtest::ChooseFromPopupMenus({ID_CURVE_SCALE_100});
        sdtest::Click(hwnd, IDC_CURVE_OPTIONS);
        const SdPopupMenuRecord options = sdtest::LastPopupMenu();
        ASSERT_EQ(options.items.size(), 5u);
        EXPECT_TRUE(options.items[0].state & MF_CHECKED);
        EXPECT_TRUE(options.items[3].state & MF_CHECKED);
        EXPECT_FALSE(options.items[4].state & MF_CHECKED);
        EXPECT_EQ(dialog.displayScale, 100.0f);
        sdtest::ChooseFromPopupMenus({ID_CURVE_KEEP_MONOTONE});
        sdtest::Click(hwnd, IDC_CURVE_OPTIONS);
        EXPECT_FALSE(dialog.Switches().keepMonotone);
        EXPECT_TRUE(sdtest::LastPopupMenu().items[4].state & MF_CHECKED);

        // The point dialog on the selected point, in the unit: 20 -> 35 moves it to 0.35.
        HWND graph = Graph(hwnd);
        const POINT first = At(dialog, 0, 0.2f);
        sdtest::Click(graph, first.x, first.y);
        EXPECT_EQ(dialog.selectedPoint, 0);
        SetDialogScript(IDD_CURVE_POINT, [](HWND point) {
            EXPECT_EQ(sdtest::TextOf(point, IDC_CURVE_POINT_OUTPUT), "20");
            sdtest::Type(point, IDC_CURVE_POINT_OUTPUT, "35");
            sdtest::Click(point, IDOK);
        });
        sdtest::Click(graph, first.x, first.y, true);
        EXPECT_NEAR(dialog.curves.curve[3].output[0], 0.35f, 1e-6);
        EXPECT_EQ(dialog.tables[3][0], 89);

        // A third point, then deleted again: the selection stays on the curve.
        const POINT middle = At(dialog, 0.5f, 0.575f);
        sdtest::Click(graph, middle.x, middle.y);
        ASSERT_EQ(dialog.curves.curve[3].input.Filled(), 3);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_CURVE_DELETE_POINT)));
        sdtest::Click(hwnd, IDC_CURVE_DELETE_POINT);
        EXPECT_EQ(dialog.curves.curve[3].input.Filled(), 2);
        EXPECT_EQ(dialog.selectedPoint, 1);
        // Revert: black as the file has it.
        sdtest::Click(hwnd, IDC_CURVE_REVERT);
        EXPECT_EQ(PointsOf(dialog.curves.curve[3]), PointsOf(Curve({{0, 0}, {1, 1}})));
        // Close: Yes saves into the profile.
        sdtest::Click(hwnd, IDC_CURVE_RESET);
        PushMessageBoxAnswer(IDYES);
        sdtest::Click(hwnd, IDCANCEL);
    });
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    CCurveDlg reread;
    ASSERT_EQ(reread.LoadProfile(profile.c_str()), 0);
    EXPECT_EQ(PointsOf(reread.curves.curve[0]), PointsOf(Curve({{0, 0.2f}, {1, 0.8f}})));
    EXPECT_EQ(PointsOf(reread.curves.curve[3]), PointsOf(Curve({{0, 0}, {1, 1}})));
}

// The options' switches belong to the record the opener hands: a later dialog with the same
// record shows them as the last one left them (also after Cancel), one without a record
// starts with both on.
TEST_F(CurveDlgTest, TheSwitchesOutliveTheDialogInTheOpenersRecord) {
    CurveSwitches program;
    const auto checks = [](HWND hwnd) {
        sdtest::ChooseFromPopupMenus({0});
        sdtest::Click(hwnd, IDC_CURVE_OPTIONS);
        const SdPopupMenuRecord options = sdtest::LastPopupMenu();
        return std::make_pair((options.items.at(0).state & MF_CHECKED) != 0,
                              (options.items.at(1).state & MF_CHECKED) != 0);
    };
    {
        CCurveDlg first;
        first.switches = &program;
        SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
            EXPECT_EQ(checks(hwnd), std::make_pair(true, true));
            sdtest::ChooseFromPopupMenus({ID_CURVE_KEEP_MONOTONE});
            sdtest::Click(hwnd, IDC_CURVE_OPTIONS);
            sdtest::ChooseFromPopupMenus({ID_CURVE_SHOW_GRID});
            sdtest::Click(hwnd, IDC_CURVE_OPTIONS);
            sdtest::Click(hwnd, IDCANCEL);
        });
        ASSERT_EQ(first.DoModal(), IDCANCEL);
    }
    EXPECT_FALSE(program.keepMonotone);
    EXPECT_FALSE(program.showGrid);
    for (const bool shared : {true, false}) {
        CCurveDlg next;
        if (shared) next.switches = &program;
        std::pair<bool, bool> shown;
        SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
            shown = checks(hwnd);
            sdtest::Click(hwnd, IDCANCEL);
        });
        ASSERT_EQ(next.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, std::make_pair(!shared, !shared)) << shared;
    }
}

// The brightness slider on all four inks: every output moves while the thumb moves, from the
// curves as they were when it began; released, the thumb goes back to 0 and the change stays.
TEST_F(CurveDlgTest, TheSlidersMoveEveryCurveFromWhereTheyBegan) {
    CCurveDlg dialog;
    SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
        HWND slider = ::GetDlgItem(hwnd, IDC_CURVE_BRIGHTNESS);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(::SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), -100);
        EXPECT_EQ(::SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 100);
        auto track = [&](int position, WORD code) {
            ::SendMessageA(slider, TBM_SETPOS, TRUE, position);
            ::SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(code, WORD(position)), LPARAM(slider));
        };
        track(-10, TB_THUMBTRACK);
        track(-30, TB_THUMBTRACK);
        for (int c = 0; c < 4; ++c)
            ExpectPoints(dialog.curves.curve[c], {{0, 0.3f}, {1, 1}},
                         "brightness " + std::to_string(c));
        EXPECT_EQ(dialog.tables[1][0],
                  int(std::floor(dialog.curves.curve[1].output[0] * 255 + 0.5)));
        EXPECT_GE(dialog.tables[1][0], 76);
        track(-30, TB_ENDTRACK);
        EXPECT_EQ(::SendMessageA(slider, TBM_GETPOS, 0, 0), 0);
        // The next movement starts from the changed curves.
        sdtest::Click(hwnd, IDC_CURVE_CYAN);
        HWND contrast = ::GetDlgItem(hwnd, IDC_CURVE_CONTRAST);
        ::SendMessageA(contrast, TBM_SETPOS, TRUE, -50);
        ::SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), LPARAM(contrast));
        ExpectPoints(dialog.curves.curve[0], {{0.25f, 0.3f}, {0.75f, 1}}, "contrast on cyan");
        ExpectPoints(dialog.curves.curve[1], {{0, 0.3f}, {1, 1}}, "magenta kept");
        PushMessageBoxAnswer(IDNO);
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// The preview shows the opener's picture through the dialog's tables: a cyan curve that
// takes every cyan away leaves a cyan picture white.
TEST_F(CurveDlgTest, ThePreviewIsCorrectedByTheCurves) {
    CDib picture(8, 8, 24);
    picture.Fill(0, 255, 255, 0, 0, 0, 0); // full cyan
    CCurveDlg dialog;
    dialog.preview = &picture;
    SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
        HWND preview = ::GetDlgItem(hwnd, IDC_CURVE_PREVIEW);
        auto middle = [&] {
            ::InvalidateRect(preview, nullptr, FALSE);
            ::UpdateWindow(preview);
            const SdGdiImage shown = SdGdiReadWindow(preview);
            EXPECT_GT(shown.width, 4);
            return shown.width > 4 ? shown.at(shown.width / 2, shown.height / 2) : COLORREF(-1);
        };
        EXPECT_EQ(middle(), RGB(0, 255, 255));
        dialog.curves.curve[0] = Curve({{0, 0}, {1, 0}});
        dialog.BuildTables();
        EXPECT_EQ(middle(), RGB(255, 255, 255));
        sdtest::Click(hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
}

// The test chart on a raster printer: one page, four framed strips from the top (cyan,
// magenta, yellow, black), each the plain ink ramp from left to right, as wide as the sample on
// the screen (96 pixels an inch) less 2.34 %; also on a page of 210.5 x 298.5 mm, whose
// HORZSIZE (210) rounds its printable width.
TEST_F(CurveDlgTest, TheChartPrintsFourRampsOnThePrinterChosen) {
    SdInstallFakeSpooler();
    SdAddFakePrinter("Proof");
    SdAddFakePrinter("Odd");
    SdGdiDescribePrinter("Odd", SdPrinterKind::Raster, SdPrinterPage{2105, 2985, 300, false});
    for (const char* printer : {"Proof", "Odd"}) {
        SCOPED_TRACE(printer);
        SdGdiClearPrintedPages();
        CCurveDlg dialog;
        int sampleWidth = 0;
        SetDialogScriptForClass("CPrintDialog", [&](HWND hwnd) {
            sdtest::Select(hwnd, SD_PRINT_PRINTER, printer);
            sdtest::Click(hwnd, IDOK);
        });
        SetDialogScript(IDD_CURVES, [&](HWND hwnd) {
            RECT r;
            ::GetClientRect(::GetDlgItem(hwnd, IDC_CURVE_SAMPLE), &r);
            sampleWidth = r.right;
            sdtest::Click(hwnd, IDC_CURVE_PRINT_CHART);
            sdtest::Click(hwnd, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        const auto pages = SdGdiPrintedPages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].printer, printer);
        EXPECT_EQ(pages[0].document, Text(IDS_CURVE_CHART_DOCUMENT));
        const double mm = double(sampleWidth) * 25.4 / 96 * 0.9765625;
        const int width = int(mm * 300 / 25.4 + 0.5), height = width / 8;
        ASSERT_GT(height, 8);
        const SdGdiImage& page = pages[0].image;
        for (int c = 0; c < 4; ++c) {
            const int top = (c + 1) * (width / 4);
            const int y = top + height / 2;
            EXPECT_EQ(page.at(0, y), RGB(0, 0, 0)) << "frame " << c;
            EXPECT_EQ(page.at(width - 1, y), RGB(0, 0, 0)) << "frame " << c;
            EXPECT_EQ(page.at(width, y), RGB(255, 255, 255)) << "frame " << c;
            for (int x : {1, width / 4, width / 2, width - 2}) {
                EXPECT_EQ(page.at(x, y), InkRampColor(c, double(x) / width)) << c << " at " << x;
            }
            EXPECT_EQ(page.at(width / 2, top + height + 2), RGB(255, 255, 255)) << "gap " << c;
        }
    }
    EXPECT_EQ(InkRampColor(0, 1), RGB(0, 255, 255));
    EXPECT_EQ(InkRampColor(3, 0.5), RGB(127, 127, 127));
    SdRemoveFakeSpooler();
}
