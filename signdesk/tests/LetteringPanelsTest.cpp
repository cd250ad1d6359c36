// Lettering cut in panels: "SIGNO" in DejaVu Sans Bold, 20 mm high, cut in three panels of
// 35 mm one after another along the media through the shipped HP-GL definition into a file.
// Read back as the cutter reads it (X along the media, Y across), every contour that lies
// within one panel comes out closed with the turn of its outline, counters included, so the
// cut reads right; and the panels, put back together, cover every edge of the lettering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <pathkit/Path.h>
#include <pathkit/TMatrix.h>
#include <testing/PlatformTest.h>
#include <text/TrueTypeFont.h>
#include <win32/SpoolerTesting.h>
#include <win32/kernel.h>

#include "PanelCut.h"

namespace lettering_panels {

constexpr char Word[] = "SIGNO";
constexpr float CapHeight = 20, Baseline = 5; // mm
constexpr float PanelWidth = 35, PanelHeight = 30, Margin = 10;
constexpr int Panels = 3;
constexpr float StepsPerMm = 40, MediaWidth = 610;

using Polyline = std::vector<floatPoint>;

// The outline's sub-paths as polylines, curves in 32 steps.
std::vector<Polyline> Flatten(Path& path) {
    std::vector<Polyline> out;
    for (SubPath& sp : path.subPaths) {
        Polyline line;
        for (PathMember& m : sp.members) {
            if (line.empty()) line.push_back(m.start);
            if (!m.IsCurve()) {
                line.push_back(m.end);
                continue;
            }
            for (int i = 1; i <= 32; ++i) {
                float t = float(i) / 32, u = 1 - t;
                float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                line.emplace_back(a * m.start.x + b * m.ctrl1.x + c * m.ctrl2.x + d * m.end.x,
                                  a * m.start.y + b * m.ctrl1.y + c * m.ctrl2.y + d * m.end.y);
            }
        }
        out.push_back(std::move(line));
    }
    return out;
}

double SignedArea(const Polyline& l) {
    double a = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const floatPoint& p = l[i];
        const floatPoint& q = l[(i + 1) % l.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

floatBBox Box(const Polyline& l) {
    floatBBox b(l[0].x, l[0].y, l[0].x, l[0].y);
    for (const floatPoint& p : l)
        b += p;
    return b;
}

double Distance(const std::vector<Polyline>& lines, double x, double y) {
    double best = 1e9;
    for (const Polyline& l : lines)
        for (std::size_t i = 1; i < l.size(); ++i) {
            double ax = l[i - 1].x, ay = l[i - 1].y, dx = l[i].x - ax, dy = l[i].y - ay;
            double len = dx * dx + dy * dy;
            double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
        }
    return best;
}

// One closed or open stretch of the knife: in the cutter's own steps, and in design mm.
struct Piece {
    Polyline cutter, design;
    int panel = 0;
};

class LetteringPanelsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SdInstallFakeSpooler();
        TrueTypeFont font;
        font.fontName = "DejaVu Sans Bold";
        if (!font.Load()) GTEST_SKIP() << "the font DejaVu Sans Bold is not installed";
        float x = 2;
        for (const char* c = Word; *c != 0; ++c) {
            Path letter;
            ASSERT_EQ(font.GetCharPath(std::uint16_t(*c), letter), 1) << *c;
            floatTMatrix m = font.glyphMatrix;
            m.Scale(CapHeight, CapHeight);
            m.Translate(x, Baseline);
            letter.Transform(m);
            letter.Prepare();
            letters.push_back(std::move(letter));
            x += font.GetCharWidth(std::uint16_t(*c)) * CapHeight;
        }
        font.Unload();
        ASSERT_LT(x, PanelWidth * Panels);
        devices = (DataFolder() / "Devices.ini").string();
        output = (DataFolder() / "cut.plt").string();
        std::filesystem::copy_file(SHIPPED_DEVICES, devices,
                                   std::filesystem::copy_options::overwrite_existing);
        ::WritePrivateProfileStringA(Section, "Device", output.c_str(), devices.c_str());
    }
    void TearDown() override {
        SdRemoveFakeSpooler();
        PlatformTest::TearDown();
    }

    void Cut() {
        CutInPanels(letters, "cutdrv-coral.dll", Section, devices.c_str(), Panels, PanelWidth,
                    PanelHeight, Margin);
    }

    // The relative stream as the cutter follows it, each stretch put back into the design.
    std::vector<Piece> ReadBack() {
        std::ifstream in(output, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        EXPECT_NE(text.find("PR;"), std::string::npos);
        std::vector<Piece> pieces;
        // The head starts at the plot library's origin: the far edge of the media across.
        long X = 0, Y = long(MediaWidth * StepsPerMm);
        bool down = false;
        std::regex re("P([UD])(-?[0-9]+),(-?[0-9]+);");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
             it != std::sregex_iterator(); ++it) {
            const bool pd = (*it)[1] == "D";
            if (pd && !down) pieces.push_back({{floatPoint(float(X), float(Y))}, {}, 0});
            X += std::stol((*it)[2]);
            Y += std::stol((*it)[3]);
            down = pd;
            if (pd) pieces.back().cutter.emplace_back(float(X), float(Y));
        }
        for (Piece& p : pieces) {
            // The plot library's (x, y) is (media width - Y, X).
            float along = p.cutter[0].x / StepsPerMm;
            p.panel = int(std::floor((along - Margin) / PanelWidth + 0.1f));
            for (const floatPoint& c : p.cutter) {
                const float x = MediaWidth - c.y / StepsPerMm, y = c.x / StepsPerMm;
                p.design.emplace_back(x - Margin + PanelWidth * float(p.panel),
                                      y - Margin - PanelWidth * float(p.panel));
            }
        }
        return pieces;
    }

    static constexpr const char* Section = "Generic HP-GL Cutter";
    std::vector<Path> letters;
    std::string devices, output;
};

TEST_F(LetteringPanelsTest, EveryContourAndCounterIsCutRightReadingAndThePanelsCoverTheWord) {
    Cut();
    std::vector<Piece> pieces = ReadBack();
    ASSERT_FALSE(pieces.empty());
    std::vector<Polyline> cutLines;
    for (const Piece& p : pieces) {
        EXPECT_GE(p.panel, 0);
        EXPECT_LT(p.panel, Panels);
        cutLines.push_back(p.design);
    }

    int counters = 0, countersCut = 0, whole = 0, wholeCut = 0;
    std::vector<Polyline> outlines;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(Word[i]);
        std::vector<Polyline> contours = Flatten(letters[i]);
        const Polyline* outer = &contours[0];
        for (const Polyline& c : contours)
            if (std::fabs(SignedArea(c)) > std::fabs(SignedArea(*outer))) outer = &c;
        for (const Polyline& c : contours) {
            outlines.push_back(c);
            const bool counter = (SignedArea(c) > 0) != (SignedArea(*outer) > 0);
            counters += counter;
            const floatBBox b = Box(c);
            const int panel = int(std::floor(b.left / PanelWidth));
            if (b.right > PanelWidth * float(panel + 1)) {
                // Cut through by a panel edge: its pieces are checked below.
                EXPECT_FALSE(counter) << "a counter across a panel edge";
                continue;
            }
            ++whole;
            // A closed stretch of the knife in that panel along this contour, turning as the
            // outline turns when read in the cutter's own axes (a rotation of the design).
            for (const Piece& p : pieces) {
                if (p.panel != panel || p.design.size() < 4) continue;
                const floatPoint &a = p.cutter.front(), &z = p.cutter.back();
                if (std::fabs(a.x - z.x) > 1 || std::fabs(a.y - z.y) > 1) continue;
                const floatBBox pb = Box(p.design);
                if (std::fabs(pb.left - b.left) > 0.2f || std::fabs(pb.right - b.right) > 0.2f ||
                    std::fabs(pb.bottom - b.bottom) > 0.2f || std::fabs(pb.top - b.top) > 0.2f)
                    continue;
                EXPECT_EQ(SignedArea(p.cutter) > 0, SignedArea(c) > 0)
                    << "mirrored at " << b.left << "," << b.bottom;
                ++wholeCut;
                countersCut += counter;
                break;
            }
        }
    }
    // S, I, G, N have no counter; O has one.
    EXPECT_EQ(counters, 1);
    EXPECT_EQ(countersCut, counters);
    EXPECT_GE(whole, 3);
    EXPECT_EQ(wholeCut, whole);

    // Together the panels cut every edge of the lettering (sampled every 0.25 mm), and the
    // knife runs nowhere but on the lettering or along a panel edge through it.
    int samples = 0, far = 0;
    for (const Polyline& l : outlines)
        for (std::size_t i = 1; i < l.size(); ++i) {
            double dx = l[i].x - l[i - 1].x, dy = l[i].y - l[i - 1].y;
            int n = std::max(1, int(std::hypot(dx, dy) / 0.25));
            for (int k = 0; k < n; ++k, ++samples)
                if (Distance(cutLines, l[i - 1].x + dx * k / n, l[i - 1].y + dy * k / n) > 0.15)
                    ++far;
        }
    EXPECT_GT(samples, 500);
    EXPECT_EQ(far, 0);
    int off = 0;
    for (const Piece& p : pieces)
        for (const floatPoint& q : p.design) {
            const float edge = std::fabs(q.x - PanelWidth * std::round(q.x / PanelWidth));
            if (edge > 0.05f && Distance(outlines, q.x, q.y) > 0.15) ++off;
        }
    EXPECT_EQ(off, 0);
}

} // namespace lettering_panels
