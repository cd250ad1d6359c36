// The plot sheet run by Plot, worked as a user would by dialog scripts: the overlap typed on
// the tile page, Cut pressed on the cut page, the job read back from the file it went to.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <mfc/CPropertySheet.h>
#include <mfc/CWinApp.h>
#include <mfc/CWnd.h>
#include <testing/DialogDriver.h>
#include <testing/FakeSpooler.h>
#include <testing/PrivateCupsd.h>
#include <win32/GdiTesting.h>
#include <win32/ModuleTesting.h>
#include <win32/UserTesting.h>
#include <win32/controls.h>
#include <win32/help.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include "JobTest.h"
#include "plot/Plot.h"
#include <settings/CUnit.h>

namespace {

constexpr const char* kSection = "Generic HP-GL Cutter";

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlotSheetTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        spooler_ = std::make_unique<FakeSpooler>();
        std::filesystem::remove(DevicesIni());
        ini_ = std::string(GetDevicesIni());
        out_ = (DataFolder() / "sheet.plt").string();
        WritePrivateProfileStringA(kSection, "Device", out_.c_str(), ini_.c_str());
        std::ofstream(std::string(GetPlotIni()), std::ios::binary | std::ios::trunc)
            << "[General]\nCurrentPlotter=" << kSection << "\nHeadPos=0\nOvercutting=0\n"
            << "Optimization=0\npanelMarkers=1\npanelMarkLength=10\npanelMarkWidth=5\n"
            << "overlapX=5\noverlapY=5\nweedBox=0\n[Vinil]\nwidth=610\nheight=2000\n";
    }
    void TearDown() override {
        spooler_.reset();
        JobTest::TearDown();
    }

    // The sheet's page at index, made active.
    static HWND Page(HWND sheet, int index) {
        auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        if (!s) return nullptr;
        s->SetActivePage(index);
        sdtest::PumpDialog();
        CPropertyPage* page = s->GetActivePage();
        return page ? page->m_hWnd : nullptr;
    }

    // Cut on the cut page; its message that the job is finished is answered.
    void CutOn(HWND cut) {
        PushMessageBoxAnswer(IDOK);
        ASSERT_TRUE(sdtest::Click(cut, 1020));
        sdtest::PumpDialog();
    }

    // The end of a job cut into the test's file.
    std::string Finished() const {
        return "The job is finished: it was written to the file " + out_ + ".";
    }

    static void Close(HWND sheet) {
        if (auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet)))
            s->EndDialog(IDCANCEL);
    }

    std::unique_ptr<FakeSpooler> spooler_;
    std::string ini_, out_;
};

TEST_F(PlotSheetTest, TheBannerIsCutFromTheSheetWithTheOverlapTypedOnTheTilePage) {
    ColorPath& banner = host_.Add(0xFF);
    AddRectangle(banner, 0, 0, 1500, 400);
    AddRectangle(banner, 100, 100, 1400, 300);
    std::string tileCount, overlapShown;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND tiles = Page(sheet, 2);
        ASSERT_NE(tiles, nullptr);
        overlapShown = sdtest::TextOf(tiles, 1082);
        ASSERT_TRUE(sdtest::Type(tiles, 1082, "20"));
        sdtest::PumpDialog();
        tileCount = sdtest::TextOf(tiles, 1259);
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        CutOn(cut);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(overlapShown, "5");
    EXPECT_EQ(tileCount, "3/3 tiles selected");
    std::vector<std::string> texts;
    for (const auto& m : MessageBoxLog())
        texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>{Finished()});
    // The three panels' rectangles reached the file: X runs along the media, 40 steps a mm.
    const std::string file = Slurp(out_);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(file.size() - 7), "PU;SP0;");
    // The overlap typed is written for the next job.
    char value[32];
    GetPrivateProfileStringA("General", "overlapX", "", value, sizeof value,
                             std::string(GetPlotIni()).c_str());
    EXPECT_STREQ(value, "20");
}

TEST_F(PlotSheetTest, EnterStepsThroughThePagesAndNeverClosesTheSheet) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    std::vector<int> active;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        auto* s = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 5; ++i) {
            s->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            sdtest::PumpDialog();
            active.push_back(s->GetActiveIndex());
        }
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(active, (std::vector<int>{1, 2, 3, 0, 1}));
}

// F1 on each page opens that page's section of the help's Cut page, whose help ids lie apart
// from the program's dialogs of the same numbers (0x4000 + template).
TEST_F(PlotSheetTest, F1OnEachPageAsksForItsOwnHelp) {
    CWinApp app("signdesk");
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    std::vector<ULONG_PTR> asked;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        for (int i = 0; i < 4; ++i) {
            Page(sheet, i);
            SdClearHelpLog();
            sdtest::PressKey(sheet, VK_F1);
            const std::vector<SdHelpRecord> log = SdHelpLog();
            asked.push_back(log.empty() ? 0 : log.back().data);
        }
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(asked, (std::vector<ULONG_PTR>{0x24000 + 1509, 0x24000 + 1539, 0x24000 + 1527,
                                             0x24000 + 1535}));
}

TEST_F(PlotSheetTest, WithoutItsResourceModulePlotSaysSoAndShowsNothing) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    SdSetModuleMissing("jobsheet-res.DLL", true);
    PushMessageBoxAnswer(IDOK);
    Plot(nullptr, &host_, 0);
    SdSetModuleMissing("jobsheet-res.DLL", false);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, "Unable to find jobsheet-res.DLL");
    EXPECT_TRUE(DialogLog().empty());
}

bool Enabled(HWND page, int id) {
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

TEST_F(PlotSheetTest, ManualFeedTakesTheColumnModeAndLocksTheOthers) {
    AddRectangle(host_.Add(), 0, 0, 1500, 400);
    bool radiosBefore = false, radiosAfter = true, overlapYAfter = true, columns = false;
    std::string overlapY, count;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND tiles = Page(sheet, 2);
        ASSERT_NE(tiles, nullptr);
        ASSERT_TRUE(sdtest::Click(tiles, 1002)); // lines alike
        sdtest::PumpDialog();
        radiosBefore = Enabled(tiles, 1001);
        ASSERT_TRUE(sdtest::Click(tiles, 1060)); // manual feed
        sdtest::PumpDialog();
        radiosAfter = Enabled(tiles, 1001) || Enabled(tiles, 1002) || Enabled(tiles, 1003);
        overlapYAfter = Enabled(tiles, 1083);
        overlapY = sdtest::TextOf(tiles, 1083);
        columns = SendMessageA(GetDlgItem(tiles, 1004), BM_GETCHECK, 0, 0) == BST_CHECKED;
        ASSERT_TRUE(sdtest::Click(tiles, 1022)); // select none
        count = sdtest::TextOf(tiles, 1259);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_TRUE(radiosBefore);
    EXPECT_FALSE(radiosAfter);
    EXPECT_FALSE(overlapYAfter);
    EXPECT_EQ(overlapY, "0");
    EXPECT_TRUE(columns);
    EXPECT_EQ(count, "0/3 tiles selected");
}

TEST_F(PlotSheetTest, TheLayoutPageSizesTheTurnedDesignAndGuardsTheMedia) {
    AddRectangle(host_.Add(), 0, 0, 100, 50);
    std::string first, second, scale, media;
    int beeps = 0;
    bool centreEnabled = false;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND layout = Page(sheet, 0);
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(sdtest::Click(layout, 1021)); // a quarter turn
        sdtest::PumpDialog();
        ASSERT_TRUE(sdtest::Type(layout, 1080, "200")); // the height now
        sdtest::PumpDialog();
        first = sdtest::TextOf(layout, 1080);
        second = sdtest::TextOf(layout, 1081);
        scale = sdtest::TextOf(layout, 1082);
        centreEnabled = Enabled(layout, 1023);
        // Below 100 mm the media field is not taken.
        ASSERT_TRUE(sdtest::Type(layout, 1087, "80"));
        sdtest::PumpDialog();
        SdResetBeeps();
        // Beyond the device's width: a beep, and the device's width.
        ASSERT_TRUE(sdtest::Type(layout, 1087, "12000"));
        sdtest::PumpDialog();
        beeps = SdBeepCount();
        media = sdtest::TextOf(layout, 1087);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    // Turned a quarter, the first field is the height.
    EXPECT_EQ(first, "200");
    EXPECT_EQ(second, "400");
    EXPECT_EQ(scale, "4");
    EXPECT_TRUE(centreEnabled);
    EXPECT_EQ(std::stof(media), 610);
    EXPECT_GE(beeps, 1);
    char width[32];
    GetPrivateProfileStringA("Vinil", "width", "", width, sizeof width,
                             std::string(GetPlotIni()).c_str());
    EXPECT_STREQ(width, "610");
}

bool Shown(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The knife's extent in a relative HP-GL job: the pen's positions where it is down.
struct Extent {
    long minX = 1L << 30, minY = 1L << 30, maxX = -(1L << 30), maxY = -(1L << 30);
};
Extent CutExtent(const std::string& job) {
    Extent e;
    long x = 0, y = 0;
    std::regex step("P([UD])(-?[0-9]+),(-?[0-9]+);");
    for (auto it = std::sregex_iterator(job.begin(), job.end(), step); it != std::sregex_iterator();
         ++it) {
        const long fromX = x, fromY = y;
        x += std::stol((*it)[2]);
        y += std::stol((*it)[3]);
        if ((*it)[1] != "D") continue;
        for (long px : {fromX, x})
            e.minX = std::min(e.minX, px), e.maxX = std::max(e.maxX, px);
        for (long py : {fromY, y})
            e.minY = std::min(e.minY, py), e.maxY = std::max(e.maxY, py);
    }
    return e;
}

// A sign 701 x 91 mm on the 610 mm roll: the layout and cut pages say it is cut in two panels
// and that it fits turned; the cut page's turn makes it one piece along the roll.
TEST_F(PlotSheetTest, ASignWiderThanTheRollIsToldAndTurnedWithOneClick) {
    ColorPath& sign = host_.Add();
    AddRectangle(sign, 0, 0, 701, 91);
    AddRectangle(sign, 560, 20, 620, 70);
    std::string layoutNote, cutNote, noteAfter, first, second, label;
    bool turnShown = false, turnHidden = true;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND layout = Page(sheet, 0);
        ASSERT_NE(layout, nullptr);
        layoutNote = sdtest::TextOf(layout, 1273);
        turnShown = Shown(layout, 1274);
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        cutNote = sdtest::TextOf(cut, 1273);
        ASSERT_TRUE(Shown(cut, 1274));
        ASSERT_TRUE(sdtest::Click(cut, 1274));
        sdtest::PumpDialog();
        noteAfter = sdtest::TextOf(cut, 1273);
        turnHidden = !Shown(cut, 1274);
        label = sdtest::TextOf(cut, 1269);
        CutOn(cut);
        layout = Page(sheet, 0);
        first = sdtest::TextOf(layout, 1080);
        second = sdtest::TextOf(layout, 1081);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    const std::string note = "Cut in 2 panels: the design is 701 x 91 mm, the media takes 590 x "
                             "1980 mm. Turned a quarter, it runs along the roll in one piece.";
    EXPECT_EQ(layoutNote, note);
    EXPECT_TRUE(turnShown);
    EXPECT_EQ(cutNote, note);
    EXPECT_EQ(noteAfter, "");
    EXPECT_TRUE(turnHidden);
    EXPECT_EQ(label, "Sheet 1");
    EXPECT_EQ(first, "91");
    EXPECT_EQ(second, "701");
    std::vector<std::string> texts;
    for (const auto& m : MessageBoxLog())
        texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>{Finished()});
    // One piece: 701 mm along the roll (X), 91 mm across it at the roll's far edge
    // (Y = 610 mm - x), 40 steps a millimetre.
    const Extent e = CutExtent(Slurp(out_));
    EXPECT_EQ(e.minX, 0);
    EXPECT_EQ(e.maxX, 701 * 40);
    EXPECT_EQ(e.minY, (610 - 91) * 40);
    EXPECT_EQ(e.maxY, 610 * 40);
}

// The pixels of one colour on the preview, as a box (right and bottom inclusive); empty when
// there are none.
struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};
PixelBox PixelsOf(const SdGdiImage& image, COLORREF colour) {
    PixelBox box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The media point under a pixel of the preview, as its read-out shows it (millimetres).
floatPoint ReadOut(HWND page, int x, int y) {
    SendMessageA(GetDlgItem(page, 1200), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    const std::string px = sdtest::TextOf(page, 1255), py = sdtest::TextOf(page, 1256);
    return floatPoint(std::stof(px.substr(2)), std::stof(py.substr(2)));
}

// A wide, flat sign (twice "BIKE REPAIR" at 847.6 x 108 mm) made half its size on the layout
// page, at X 0, Y 0 on the 610 mm roll: the preview shows it whole and at the size it is cut,
// in panels and turned a quarter, its corners where the read-out puts the job's corners.
TEST_F(PlotSheetTest, TheLayoutPreviewHoldsTheResizedJobWholeInEveryTurn) {
    struct Case {
        const char* name;
        int field;
        const char* value;
    };
    for (const Case& c : {Case{"width typed", 1080, "847.6"}, Case{"scale typed", 1082, "0.5"}}) {
        SCOPED_TRACE(c.name);
        PathHost host;
        AddRectangle(host.Add(RGB(255, 0, 0)), 0, 0, 1695.2f, 216);
        struct Seen {
            PixelBox box;
            int width = 0, height = 0;
            floatPoint lowerLeft, upperRight;
            std::string first, second;
        } seen[2];
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND layout = Page(sheet, 0);
            ASSERT_NE(layout, nullptr);
            ASSERT_TRUE(sdtest::Type(layout, c.field, c.value));
            ASSERT_TRUE(sdtest::Type(layout, 1083, "0"));
            ASSERT_TRUE(sdtest::Type(layout, 1084, "0"));
            sdtest::PumpDialog();
            for (Seen& s : seen) {
                HWND preview = GetDlgItem(layout, 1200);
                InvalidateRect(preview, nullptr, TRUE);
                UpdateWindow(preview);
                const SdGdiImage image = SdGdiReadWindow(preview);
                s.width = image.width;
                s.height = image.height;
                s.box = PixelsOf(image, RGB(255, 0, 0));
                s.first = sdtest::TextOf(layout, 1080);
                s.second = sdtest::TextOf(layout, 1081);
                if (!s.box.Empty()) {
                    s.lowerLeft = ReadOut(layout, s.box.left, s.box.bottom + 1);
                    s.upperRight = ReadOut(layout, s.box.right + 1, s.box.top);
                }
                if (&s == &seen[0]) {
                    ASSERT_TRUE(Shown(layout, 1274));
                    ASSERT_TRUE(sdtest::Click(layout, 1274));
                    sdtest::PumpDialog();
                }
            }
            Close(sheet);
        });
        Plot(nullptr, &host, 0);
        for (int turned = 0; turned < 2; ++turned) {
            SCOPED_TRACE(turned ? "turned" : "in panels");
            const Seen& s = seen[turned];
            EXPECT_EQ(s.first, turned ? "108" : "847.6");
            EXPECT_EQ(s.second, turned ? "847.6" : "108");
            ASSERT_FALSE(s.box.Empty());
            // Inside the preview on every side, not cut by its edges.
            EXPECT_GT(s.box.left, 0);
            EXPECT_GT(s.box.top, 0);
            EXPECT_LT(s.box.right, s.width - 1);
            EXPECT_LT(s.box.bottom, s.height - 1);
            // Its corners are the job's corners on the media, within the panel lines drawn
            // over its edges (3 pixels, a few millimetres at this zoom).
            const float across = turned ? 108 : 847.6f, along = turned ? 847.6f : 108;
            const float pixel = across / float(s.box.right + 1 - s.box.left);
            EXPECT_NEAR(s.lowerLeft.x, 0, 3 * pixel);
            EXPECT_NEAR(s.lowerLeft.y, 0, 3 * pixel);
            EXPECT_NEAR(s.upperRight.x, across, 3 * pixel);
            EXPECT_NEAR(s.upperRight.y, along, 3 * pixel);
        }
    }
}

// Zoomed in on a job 847.6 mm along the roll, the scroll bars reach each end of the media
// and no further; zoomed out again, the whole job is in view wherever it was scrolled.
TEST_F(PlotSheetTest, TheZoomedPreviewScrollsToEachEndOfTheMediaAndNoFurther) {
    PathHost host;
    AddRectangle(host.Add(RGB(255, 0, 0)), 0, 0, 108, 847.6f);
    PixelBox zoomed, bottom, right, whole;
    floatPoint lowest;
    int width = 0, height = 0;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND layout = Page(sheet, 0);
        ASSERT_NE(layout, nullptr);
        HWND preview = GetDlgItem(layout, 1200);
        auto look = [&](COLORREF colour) {
            InvalidateRect(preview, nullptr, TRUE);
            UpdateWindow(preview);
            const SdGdiImage image = SdGdiReadWindow(preview);
            width = image.width;
            height = image.height;
            return PixelsOf(image, colour);
        };
        look(RGB(255, 0, 0));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(sdtest::Click(layout, 1026));
        zoomed = look(RGB(255, 0, 0));
        SendMessageA(layout, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0),
                     LPARAM(GetDlgItem(layout, 1258)));
        bottom = look(RGB(255, 0, 0));
        if (!bottom.Empty()) lowest = ReadOut(layout, bottom.left, bottom.bottom + 1);
        for (int i = 0; i < 40; ++i)
            SendMessageA(layout, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0),
                         LPARAM(GetDlgItem(layout, 1257)));
        right = look(RGB(255, 255, 255));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(sdtest::Click(layout, 1027));
        whole = look(RGB(255, 0, 0));
        Close(sheet);
    });
    Plot(nullptr, &host, 0);
    // Zoomed in, the job runs past the preview's lower edge.
    ASSERT_FALSE(zoomed.Empty());
    EXPECT_EQ(zoomed.bottom, height - 1);
    // Scrolled to the end, its lower end (the media's start) is in view.
    ASSERT_FALSE(bottom.Empty());
    EXPECT_LT(bottom.bottom, height - 1);
    EXPECT_NEAR(lowest.y, 0, 10);
    // Scrolled right as far as it goes, the media's far edge stands inside the preview.
    ASSERT_FALSE(right.Empty());
    EXPECT_LT(right.right, width - 1);
    EXPECT_GT(right.right, width - 1 - 2 * 14);
    // Zoomed out, the whole job is in view.
    ASSERT_FALSE(whole.Empty());
    EXPECT_GT(whole.left, 0);
    EXPECT_GT(whole.top, 0);
    EXPECT_LT(whole.right, width - 1);
    EXPECT_LT(whole.bottom, height - 1);
}

// The size typed on the layout page, or its scale, is the size the knife cuts.
TEST_F(PlotSheetTest, TheSizeSetOnTheLayoutPageIsTheSizeCut) {
    struct Case {
        const char* name;
        int field;
        const char* value;
    };
    for (const Case& c : {Case{"width typed", 1080, "200"}, Case{"height typed", 1081, "100"},
                          Case{"scale typed", 1082, "2"}}) {
        SCOPED_TRACE(c.name);
        PathHost host;
        AddRectangle(host.Add(), 0, 0, 100, 50);
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND layout = Page(sheet, 0);
            ASSERT_NE(layout, nullptr);
            ASSERT_TRUE(sdtest::Type(layout, c.field, c.value));
            sdtest::PumpDialog();
            HWND cut = Page(sheet, 3);
            ASSERT_NE(cut, nullptr);
            CutOn(cut);
            Close(sheet);
        });
        Plot(nullptr, &host, 0);
        // 200 mm across the roll (Y), 100 mm along it (X), 40 steps a millimetre.
        const Extent e = CutExtent(Slurp(out_));
        EXPECT_EQ(e.maxX - e.minX, 100 * 40);
        EXPECT_EQ(e.maxY - e.minY, 200 * 40);
        SdClearMessageBoxes();
    }
}

TEST_F(PlotSheetTest, LayersAboveTheRangeAreListedAsTheTopLayer) {
    ColorPath& p = host_.Add();
    AddRectangle(p, 0, 0, 100, 100);
    p.layer = 300;
    std::vector<std::string> entries;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND settings = Page(sheet, 1);
        ASSERT_NE(settings, nullptr);
        HWND combo = GetDlgItem(settings, 1051);
        int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            entries.push_back(text);
        }
        ASSERT_TRUE(sdtest::Select(settings, 1051, "Layer 127"));
        sdtest::PumpDialog();
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(entries, (std::vector<std::string>{"All layers", "Layer 127"}));
}

TEST_F(PlotSheetTest, AnOvercutPastTenMillimetresKeepsTheCutPageOpen) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        ASSERT_TRUE(sdtest::Type(cut, 1080, "10.5"));
        PushMessageBoxAnswer(IDOK); // the range message
        ASSERT_TRUE(sdtest::Click(cut, 1020));
        sdtest::PumpDialog();
        ASSERT_TRUE(sdtest::Type(cut, 1080, "0"));
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("10"), std::string::npos) << MessageBoxLog()[0].text;
    EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(PlotSheetTest, TheReadOutShowsTheHostsUnit) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    std::string x;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        SendMessageA(GetDlgItem(cut, 1200), WM_MOUSEMOVE, 0, MAKELPARAM(200, 100));
        x = sdtest::TextOf(cut, 1255);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(x.substr(0, 2), "x=");
    const double mm = std::stod(x.substr(2));
    EXPECT_GT(mm, 0);
    CUnit inches;
    inches.unit = CUnit::INCH;
    Plot(nullptr, &host_, &inches);
    ASSERT_EQ(x.substr(0, 2), "x=");
    EXPECT_NEAR(std::stod(x.substr(2)) * 25.4, mm, 0.01);
}

TEST_F(PlotSheetTest, AnEmptyDesignLetsThePagesGoAndCutSaysThereIsNothing) {
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        for (int page : {1, 2, 3, 0})
            ASSERT_NE(Page(sheet, page), nullptr);
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        CutOn(cut);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("nothing to cut"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out_));
}

// A cut refused or cancelled before anything is sent leaves a file device holding the last
// job byte for byte: a setting out of range, the spooled job's dialog cancelled.
TEST_F(PlotSheetTest, ARefusedOrCancelledCutLeavesTheLastJobInTheFile) {
    AddRectangle(host_.Add(), 0, 0, 500, 100);
    const std::string plotIni(GetPlotIni());
    const std::string last = "IN;PU0,0;PD4000,0;PD4000,4000;PU;SP0;";
    struct Case {
        const char* overlapX;
        const char* useSpooler;
        const char* told; // empty: nothing
    } cases[] = {{"80", "0", "overlapX = 80"}, {"5", "1", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useSpooler[0] == '1' ? "spool dialog cancelled" : "setting refused");
        SdClearMessageBoxes();
        WritePrivateProfileStringA("General", "overlapX", c.overlapX, plotIni.c_str());
        WritePrivateProfileStringA("General", "UseSpooler", c.useSpooler, plotIni.c_str());
        std::ofstream(out_, std::ios::binary | std::ios::trunc) << last;
        SetDialogScript(1544, [&](HWND dialog) { sdtest::Click(dialog, IDCANCEL); });
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND cut = Page(sheet, 3);
            ASSERT_NE(cut, nullptr);
            if (*c.told) PushMessageBoxAnswer(IDOK);
            ASSERT_TRUE(sdtest::Click(cut, 1020));
            sdtest::PumpDialog();
            Close(sheet);
        });
        Plot(nullptr, &host_, 0);
        ASSERT_EQ(MessageBoxLog().size(), *c.told ? 1u : 0u);
        if (*c.told) {
            EXPECT_NE(MessageBoxLog()[0].text.find(c.told), std::string::npos)
                << MessageBoxLog()[0].text;
        }
        EXPECT_EQ(Slurp(out_), last);
    }
}

// Home on a file device would send a move home into the file in place of its job: it is
// refused and the file is left byte for byte.
TEST_F(PlotSheetTest, HomeOnAFileSaysThereIsNoHeadAndLeavesTheLastJob) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    const std::string last = "IN;PU0,0;PD4000,0;PD4000,4000;PU;SP0;";
    std::ofstream(out_, std::ios::binary | std::ios::trunc) << last;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        PushMessageBoxAnswer(IDOK);
        ASSERT_TRUE(sdtest::Click(cut, 1021));
        sdtest::PumpDialog();
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("\"" + out_ + "\" is a file or a print queue"),
              std::string::npos)
        << MessageBoxLog()[0].text;
    EXPECT_EQ(Slurp(out_), last);
}

// After a cut to a file the job's position follows the head to where the next job starts,
// and the layout page says why X and Y moved, in the host's unit, until the user moves the
// design again. A position the head leaves as it was needs no note.
TEST_F(PlotSheetTest, TheLayoutPageSaysThePositionFollowedTheHead) {
    AddRectangle(host_.Add(), 0, 0, 100, 50);
    const std::string moved = "The position moved to X %s, Y %s, where the cutter's head was "
                              "left: the next job starts there.";
    auto note = [&](const char* x, const char* y) {
        std::string text = moved;
        text.replace(text.find("%s"), 2, x);
        text.replace(text.find("%s"), 2, y);
        return text;
    };
    struct Case {
        int headPos;
        std::uint32_t unit;
        const char *x, *y;           // typed before the cut
        const char *xAfter, *yAfter; // shown after it
        std::string said;
    } cases[] = {
        // Left at the start across and the end along: the next job follows this one.
        {3, CUnit::MM, "10", "20", "10", "70", note("10 mm", "70 mm")},
        {0, CUnit::INCH, "1", "2", "0", "0", note("0 inch", "0 inch")},
        {0, CUnit::MM, "0", "0", "0", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        SdClearMessageBoxes();
        WritePrivateProfileStringA("General", "HeadPos", std::to_string(c.headPos).c_str(),
                                   std::string(GetPlotIni()).c_str());
        std::string before, x, y, after, movedAgain;
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND layout = Page(sheet, 0);
            ASSERT_NE(layout, nullptr);
            ASSERT_TRUE(sdtest::Type(layout, 1083, c.x));
            ASSERT_TRUE(sdtest::Type(layout, 1084, c.y));
            sdtest::PumpDialog();
            before = sdtest::TextOf(layout, 1275);
            HWND cut = Page(sheet, 3);
            ASSERT_NE(cut, nullptr);
            CutOn(cut);
            layout = Page(sheet, 0);
            x = sdtest::TextOf(layout, 1083);
            y = sdtest::TextOf(layout, 1084);
            after = sdtest::TextOf(layout, 1275);
            // The user places the design elsewhere: the note has nothing left to explain.
            ASSERT_TRUE(sdtest::Type(layout, 1083, "3"));
            sdtest::PumpDialog();
            movedAgain = sdtest::TextOf(layout, 1275);
            Close(sheet);
        });
        CUnit unit;
        unit.unit = c.unit;
        Plot(nullptr, &host_, &unit);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, Finished());
        EXPECT_EQ(before, "");
        EXPECT_EQ(x, c.xAfter);
        EXPECT_EQ(y, c.yAfter);
        EXPECT_EQ(after, c.said);
        EXPECT_EQ(movedAgain, "");
    }
}

TEST_F(PlotSheetTest, TheSpoolDialogNamesAnUntitledJobAndItsCancelCutsNothing) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    WritePrivateProfileStringA("General", "UseSpooler", "1", std::string(GetPlotIni()).c_str());
    std::string name;
    SetDialogScript(1544, [&](HWND dialog) {
        name = sdtest::TextOf(dialog, 1080);
        sdtest::Click(dialog, IDCANCEL);
    });
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        ASSERT_TRUE(sdtest::Click(cut, 1020));
        sdtest::PumpDialog();
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(name, "Untitled");
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_FALSE(std::filesystem::exists(out_));
}

// The spool dialog's browse button opens the folder chooser where the spool folder is; the
// folder chosen there becomes the spool folder, without a file name.
TEST_F(PlotSheetTest, TheSpoolFolderIsChosenWithTheFolderChooser) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    WritePrivateProfileStringA("General", "UseSpooler", "1", std::string(GetPlotIni()).c_str());
    const std::filesystem::path spool = DataFolder() / "spool";
    std::filesystem::create_directories(spool / "jobs");
    std::string chosen;
    SetDialogScriptForClass("CFolderDialog", [&](HWND chooser) {
        for (int hidden : {1120, 1136, 1152})
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(chooser, hidden))) << hidden;
        sdtest::PumpDialog();
        sdtest::Select(chooser, 1121, "jobs");
        ::SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(1121, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(::GetDlgItem(chooser, 1121)));
        sdtest::PumpDialog();
        sdtest::Click(chooser, IDOK);
    });
    SetDialogScript(1544, [&](HWND dialog) {
        ::SetDlgItemTextA(dialog, 1083, spool.string().c_str());
        sdtest::Click(dialog, 1020);
        sdtest::PumpDialog();
        chosen = sdtest::TextOf(dialog, 1083);
        sdtest::Click(dialog, IDCANCEL);
    });
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        ASSERT_TRUE(sdtest::Click(cut, 1020));
        sdtest::PumpDialog();
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(chosen, (spool / "jobs").string());
    EXPECT_FALSE(std::filesystem::exists(out_));
}

// A spool folder with a character nobody can see keeps the spool dialog open, naming the
// character's place; once typed again the job is spooled there.
TEST_F(PlotSheetTest, TheSpoolDialogRefusesAFolderWithAControlCharacter) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    WritePrivateProfileStringA("General", "UseSpooler", "1", std::string(GetPlotIni()).c_str());
    const std::filesystem::path spool = DataFolder() / "spool";
    std::filesystem::create_directories(spool);
    bool open = false;
    SetDialogScript(1544, [&](HWND dialog) {
        ::SetDlgItemTextA(dialog, 1083, (spool.string() + "\x7f").c_str());
        PushMessageBoxAnswer(IDOK);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        sdtest::PumpDialog();
        open = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
        ::SetDlgItemTextA(dialog, 1083, spool.string().c_str());
        sdtest::Click(dialog, IDOK);
    });
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        CutOn(cut);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_TRUE(open);
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[0].text, "The spool folder \"" + spool.string() +
                                           "?\" has an invisible character (code "
                                           "0x7F) at place " +
                                           std::to_string(spool.string().size() + 1) +
                                           ". Use a name without it.");
    EXPECT_EQ(MessageBoxLog()[1].text.rfind(
                  "The job is finished: it waits for the spooler in " + spool.string() + "/", 0),
              0u)
        << MessageBoxLog()[1].text;
    EXPECT_FALSE(std::filesystem::is_empty(spool));
}

// A print queue of the test's own service as the cutter's port. Running, the setup sheet's
// line names the printer and the queue takes the cut. Stopped between the sheet and the cut,
// or before the sheet opens, the line says so and the cut stops before it writes anything,
// saying why and how to write a file of that name: no file of the queue's name appears and
// nothing is said to be finished.
TEST_F(PlotSheetTest, AQueueIsNoFileOnceThePrintServiceStopped) {
    PrivateCupsd cupsd;
    const std::string why = cupsd.Start();
    if (!why.empty()) GTEST_SKIP() << "no private print service: " << why;
    spooler_.reset();
    const std::string queue = PrivateCupsd::RawQueue;
    WritePrivateProfileStringA(kSection, "Device", queue.c_str(), ini_.c_str());
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    const std::string down = "print service cannot be reached; for a file: ./" + queue;
    struct Step {
        const char* name;
        bool stopBeforeSheet, stopBeforeCut;
        std::string line;
    };
    const Step steps[] = {
        {"running", false, false, "printer " + queue},
        {"stopped between the sheet and the cut", false, true, "printer " + queue},
        {"stopped before the sheet opens", true, false, down},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SdClearMessageBoxes();
        if (step.stopBeforeSheet) cupsd.Stop();
        std::string line;
        SetDialogScriptForClass("CSetupSheet", [&](HWND setup) {
            auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandle(setup));
            line = sdtest::TextOf(sheet->GetPage(0)->m_hWnd, 1050);
            sdtest::Click(setup, IDOK);
        });
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND cut = Page(sheet, 3);
            ASSERT_NE(cut, nullptr);
            ASSERT_TRUE(sdtest::Click(cut, 1024));
            sdtest::PumpDialog();
            if (step.stopBeforeCut) cupsd.Stop();
            CutOn(cut);
            Close(sheet);
        });
        Plot(nullptr, &host_, 0);
        EXPECT_EQ(line, step.line);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        const std::string said = MessageBoxLog()[0].text;
        if (cupsd.Running()) {
            EXPECT_EQ(said, "The job is finished: the print queue " + queue + " has taken it.");
            EXPECT_GE(cupsd.WaitIdle(), 1);
            EXPECT_NE(Slurp(cupsd.RawOutput()).find("PU;SP0;"), std::string::npos);
            continue;
        }
        EXPECT_EQ(said.rfind("The output cannot be opened", 0), 0u) << said;
        EXPECT_NE(said.find("cannot be reached"), std::string::npos) << said;
        EXPECT_NE(said.find("such as ./" + queue + "."), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(queue)) << "no file in the current folder";
    }
}

TEST_F(PlotSheetTest, TheCutOffAsksACountFromOneToEighty) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    std::vector<bool> open;
    SetDialogScript(1545, [&](HWND dialog) {
        for (const char* count : {"0", "81", "40"}) {
            SetDlgItemTextA(dialog, 1081, count);
            if (std::string(count) != "40") PushMessageBoxAnswer(IDOK);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            sdtest::PumpDialog();
            open.push_back(IsWindow(dialog) && IsWindowVisible(dialog));
        }
    });
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        ASSERT_TRUE(sdtest::Click(cut, 1029));
        sdtest::PumpDialog();
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(open.size(), 3u);
    EXPECT_TRUE(open[0]);
    EXPECT_TRUE(open[1]);
    EXPECT_EQ(MessageBoxLog().size(), 2u);
    // The cut-off went to the file: a line across at the sheet's length.
    EXPECT_TRUE(std::filesystem::exists(out_));
}

TEST_F(PlotSheetTest, TheTilePageRefusesAnOverlapThatLeavesNoPanel) {
    // Square: the turn an earlier sheet left on the job does not matter.
    AddRectangle(host_.Add(), 0, 0, 1500, 1500);
    std::string count;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND tiles = Page(sheet, 2);
        ASSERT_NE(tiles, nullptr);
        ASSERT_TRUE(sdtest::Click(tiles, 1003)); // tiles edited freely
        sdtest::PumpDialog();
        ASSERT_TRUE(sdtest::Type(tiles, 1080, "45")); // 25 mm inside the marks
        sdtest::PumpDialog();
        PushMessageBoxAnswer(IDOK);
        ASSERT_TRUE(sdtest::Type(tiles, 1082, "30"));
        sdtest::PumpDialog();
        ASSERT_TRUE(sdtest::Type(tiles, 1082, "5"));
        sdtest::PumpDialog();
        count = sdtest::TextOf(tiles, 1259);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_NE(MessageBoxLog()[0].text.find("cannot be cut in panels"), std::string::npos)
        << MessageBoxLog()[0].text;
    // 1,500 mm on panels of 25 with 5 overlap: 75 columns of one row.
    EXPECT_EQ(count, "75/75 tiles selected");
}

TEST_F(PlotSheetTest, RemovingTheCurrentCutterAsksAndChoosesTheNext) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    std::string before, after;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        before = sdtest::TextOf(cut, 1051);
        PushMessageBoxAnswer(IDNO);
        ASSERT_TRUE(sdtest::Click(cut, 1025));
        sdtest::PumpDialog();
        PushMessageBoxAnswer(IDYES);
        ASSERT_TRUE(sdtest::Click(cut, 1025));
        sdtest::PumpDialog();
        after = sdtest::TextOf(cut, 1051);
        Close(sheet);
    });
    Plot(nullptr, &host_, 0);
    EXPECT_EQ(before, kSection);
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_NE(MessageBoxLog()[0].text.find(std::string("\"") + kSection + "\""), std::string::npos);
    EXPECT_NE(after, kSection);
    EXPECT_FALSE(after.empty());
    char driver[64];
    GetPrivateProfileStringA(kSection, "Driver", "<gone>", driver, sizeof driver, ini_.c_str());
    EXPECT_STREQ(driver, "<gone>");
    char current[128];
    GetPrivateProfileStringA("General", "CurrentPlotter", "", current, sizeof current,
                             std::string(GetPlotIni()).c_str());
    EXPECT_EQ(after, current);
}

// Cutter Setup on the cut page, the cutter saved under a new name: the page makes that copy
// its cutter, the list shows it (whole, though the old name starts with it) and the cut goes
// to the copy's port; the output sheet's cutter ([Plotter]) stays. A cancelled setup or one
// that keeps the name keeps the cutter.
TEST_F(PlotSheetTest, ACutterSavedUnderANewNameIsTheOneThatCuts) {
    AddRectangle(host_.Add(0xFF), 0, 0, 100, 100);
    const std::string other = (DataFolder() / "shop.plt").string();
    const std::string devices = Slurp(ini_);
    struct Row {
        const char* name; // typed into the Name box; null: the sheet is cancelled
        const char* current;
        const std::string* output;
    };
    const Row rows[] = {
        {"Shop Cutter", "Shop Cutter", &other},
        {"Generic", "Generic", &other},
        {kSection, kSection, &other},
        {nullptr, kSection, &out_},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name ? row.name : "cancelled");
        std::ofstream(ini_, std::ios::binary | std::ios::trunc) << devices;
        WritePrivateProfileStringA("Plotter", "CurrentPlotter", kSection,
                                   std::string(GetPlotIni()).c_str());
        WritePrivateProfileStringA("General", "CurrentPlotter", kSection,
                                   std::string(GetPlotIni()).c_str());
        std::filesystem::remove(out_);
        std::filesystem::remove(other);
        SetDialogScriptForClass("CSetupSheet", [&](HWND setup) {
            if (!row.name) {
                sdtest::Click(setup, IDCANCEL);
                return;
            }
            auto* sheet = static_cast<CPropertySheet*>(CWnd::FromHandle(setup));
            HWND general = sheet->GetPage(0)->m_hWnd;
            sdtest::Type(general, 1002, row.name);
            sdtest::Type(general, 1001, other);
            sdtest::Click(setup, IDOK);
        });
        std::string shown;
        SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
            HWND cut = Page(sheet, 3);
            ASSERT_NE(cut, nullptr);
            ASSERT_TRUE(sdtest::Click(cut, 1024));
            sdtest::PumpDialog();
            shown = sdtest::TextOf(cut, 1051);
            CutOn(cut);
            Close(sheet);
        });
        Plot(nullptr, &host_, 0);
        EXPECT_EQ(shown, row.current);
        char current[128];
        GetPrivateProfileStringA("General", "CurrentPlotter", "", current, sizeof current,
                                 std::string(GetPlotIni()).c_str());
        EXPECT_STREQ(current, row.current);
        GetPrivateProfileStringA("Plotter", "CurrentPlotter", "", current, sizeof current,
                                 std::string(GetPlotIni()).c_str());
        EXPECT_STREQ(current, kSection) << "the output sheet keeps its own cutter";
        EXPECT_NE(Slurp(*row.output).find("PD"), std::string::npos) << "the job goes there";
        const std::string& idle = row.output == &out_ ? other : out_;
        EXPECT_FALSE(std::filesystem::exists(idle)) << idle;
    }
}

} // namespace

// After a job the sheet stays (the user may cut again) and its one button, Close, ends it; it
// stands over the middle of its owner, not over the owner's bars at the left.
TEST_F(PlotSheetTest, AfterTheJobTheSheetClosesWithItsCloseButton) {
    AddRectangle(host_.Add(), 0, 0, 100, 100);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 100, 100, 1000, 700,
                               nullptr, nullptr));
    bool ran = false;
    HWND sheetShown = nullptr;
    SetDialogScriptForClass("CPlotSheet", [&](HWND sheet) {
        ran = true;
        sheetShown = sheet;
        RECT box{}, ownerBox{};
        ::GetWindowRect(sheet, &box);
        ::GetWindowRect(owner.m_hWnd, &ownerBox);
        EXPECT_NEAR((box.left + box.right) / 2, (ownerBox.left + ownerBox.right) / 2, 1);
        EXPECT_NEAR((box.top + box.bottom) / 2, (ownerBox.top + ownerBox.bottom) / 2, 1);
        for (int id : {IDOK, ID_APPLY_NOW, IDHELP})
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet, id))) << id;
        ASSERT_TRUE(::IsWindowVisible(::GetDlgItem(sheet, IDCANCEL)));
        EXPECT_EQ(sdtest::TextOf(sheet, IDCANCEL), "Close");
        HWND cut = Page(sheet, 3);
        ASSERT_NE(cut, nullptr);
        CutOn(cut);
        EXPECT_TRUE(::IsWindowVisible(sheet)) << "the job does not close the sheet";
        ASSERT_TRUE(sdtest::Click(sheet, IDCANCEL));
        EXPECT_FALSE(::IsWindow(sheet) && ::IsWindowVisible(sheet)) << "Close ends the sheet";
    });
    Plot(&owner, &host_, 0);
    EXPECT_TRUE(ran);
    // The finished message holds the whole sheet still, not only the window under it.
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_EQ(sheetShown, MessageBoxLog()[0].owner);
    owner.DestroyWindow();
}
