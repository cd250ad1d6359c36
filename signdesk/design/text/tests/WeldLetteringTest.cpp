// Welding lettering: overlapping letters of DejaVu Sans Bold and the joined letters of a script
// face become one outline per connected group with every counter a hole, the region that
// FreeType's rasteriser fills for the same letters.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "LetteringTestSupport.h"
#include "PathArea.h"
#include "model/CPathObj.h"
#include "model/CSign.h"
#include "model/Weld.h"
#include "pathkit/Bez3Engines.h"
#include "pathkit/PathCombination.h"
#include "pathkit/PathDraw.h"
#include "testing/DibCanvas.h"
#include "text/CTextObj.h"
#include "text/FontCache.h"
#include "text/LetteringSettings.h"

namespace weldletters {

const char* const ScriptFile = "/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf";
constexpr double PixelsPerMm = 100; // 0.01 mm pixels
// Pieces of ink or ground under 0.01 mm² (the square of the paths' accuracy) are not counted:
// where two contours of a glyph touch, the rasteriser leaves pin holes of a pixel or two.
constexpr long long SpeckPixels = 100;

struct Topology {
    double area = 0;
    int parts = 0, holes = 0;
};

// The letters' outlines filled together (non-zero winding: overlapping letters unite, each
// letter's counters stay open) at 0.01 mm pixels; pixel centres inside count.
Topology Raster(const std::vector<const Path*>& letters, const floatBBox& box) {
    std::vector<FT_Vector> points;
    std::vector<unsigned char> tags;
    std::vector<short> contours;
    const double x0 = box.left - 1, y0 = box.bottom - 1;
    auto at = [&](const floatPoint& p) {
        return FT_Vector{FT_Pos(std::lround((p.x - x0) * PixelsPerMm * 64)),
                         FT_Pos(std::lround((p.y - y0) * PixelsPerMm * 64))};
    };
    for (const Path* letter : letters)
        for (const SubPath& sp : letter->subPaths) {
            for (const PathMember& m : sp.members) {
                points.push_back(at(m.start));
                tags.push_back(FT_CURVE_TAG_ON);
                if (m.IsCurve()) {
                    points.push_back(at(m.ctrl1));
                    tags.push_back(FT_CURVE_TAG_CUBIC);
                    points.push_back(at(m.ctrl2));
                    tags.push_back(FT_CURVE_TAG_CUBIC);
                }
            }
            contours.push_back(short(points.size() - 1));
        }
    const int width = int((box.right - box.left + 2) * PixelsPerMm);
    const int height = int((box.top - box.bottom + 2) * PixelsPerMm);
    const int pitch = (width + 7) / 8;
    std::vector<unsigned char> bits(std::size_t(pitch) * std::size_t(height));
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    FT_Outline all{};
    all.n_points = decltype(all.n_points)(points.size());
    all.n_contours = decltype(all.n_contours)(contours.size());
    all.points = points.data();
    all.tags = reinterpret_cast<decltype(all.tags)>(tags.data());
    all.contours = reinterpret_cast<decltype(all.contours)>(contours.data());
    all.flags = FT_OUTLINE_NONE;
    FT_Library library;
    EXPECT_EQ(0, FT_Init_FreeType(&library));
    EXPECT_EQ(0, FT_Outline_Get_Bitmap(library, &all, &bitmap));
    FT_Done_FreeType(library);

    // Components by runs: ink 8-connected, ground 4-connected, the ground around all of it
    // not a hole (the frame of one blank millimetre makes the border ground one piece).
    struct Run {
        int from, to, label;
    };
    std::vector<int> parent;
    auto find = [&](int a) {
        while (parent[std::size_t(a)] != a)
            a = parent[std::size_t(a)] = parent[std::size_t(parent[std::size_t(a)])];
        return a;
    };
    auto count = [&](bool ink) {
        parent.clear();
        std::vector<long long> runLen;
        std::vector<Run> previous, current;
        long long cells = 0;
        for (int y = 0; y < height; ++y) {
            current.clear();
            const unsigned char* row = bits.data() + std::size_t(y) * std::size_t(pitch);
            for (int x = 0; x < width;) {
                auto set = [&](int i) { return ((row[i >> 3] >> (7 - (i & 7))) & 1) != 0; };
                if (set(x) != ink) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < width && set(end) == ink)
                    ++end;
                cells += end - x;
                int label = int(parent.size());
                parent.push_back(label);
                const int reach = ink ? 1 : 0;
                for (const Run& r : previous)
                    if (r.from < end + reach && x < r.to + reach)
                        parent[std::size_t(find(r.label))] = find(label);
                current.push_back({x, end, label});
                runLen.push_back(end - x);
                x = end;
            }
            previous.swap(current);
        }
        std::vector<long long> size(parent.size());
        for (std::size_t i = 0; i < parent.size(); ++i)
            size[std::size_t(find(int(i)))] += runLen[i];
        int roots = 0;
        for (std::size_t i = 0; i < parent.size(); ++i)
            roots += find(int(i)) == int(i) && size[i] >= SpeckPixels;
        if (getenv("WELD_DEBUG")) {
            std::map<int, long long> sizes;
            (void)sizes;
        }
        return std::pair<int, long long>(roots, cells);
    };
    Topology t;
    auto [parts, ink] = count(true);
    t.parts = parts;
    t.area = double(ink) / (PixelsPerMm * PixelsPerMm);
    t.holes = count(false).first - 1;
    return t;
}

Topology Measure(const Path& p) {
    Topology t;
    t.area = SignedArea(p);
    for (const SubPath& sp : p.subPaths)
        (sp.IsHole() ? t.holes : t.parts) += 1;
    return t;
}

class WeldLetteringTest : public LetteringTest {
protected:
    void SetUp() override {
        LetteringTest::SetUp();
        if (std::filesystem::exists(ScriptFile))
            SdUseFontFiles({DejaVuBoldFile, DejaVuBookFile, ScriptFile});
    }

    // The word in the face at size 30, each letter `spacing` (of the size) closer.
public:
    std::unique_ptr<CTextObj> Word(const char* face, const char* word, float spacing, float y = 0) {
        LetteringSettings settings;
        settings.DefaultFont = face;
        settings.Style.size = 30;
        settings.Style.charSpacing = spacing;
        std::unique_ptr<CTextObj> text(new CTextObj(0, y, nullptr, 0, 0));
        CTextLine* line = text->GetLine(0);
        line->m_bAutoKerning = 0;
        line->m_bCustomKerning = 0;
        line->m_nAlign = 0;
        CFontCache cache;
        for (const char* c = word; *c; ++c)
            line->m_children.Add(
                MakeCharacter(std::uint16_t(*c), nullptr, text.get(), line, cache, settings));
        text->LayoutText(0);
        text->RefreshBBox();
        return text;
    }

    // The word welded two ways: the text clicked alone (fused), and its letters as path
    // objects, all but the first selected and the first clicked. Both against the raster.
    void Check(CTextObj* text) {
        CTextLine* line = text->GetLine(0);
        std::vector<const Path*> letters;
        for (int k = 0; k < line->GetCount(); ++k)
            if (line->GetChar(k)->m_path.subPaths.Filled())
                letters.push_back(&line->GetChar(k)->m_path);
        ASSERT_GT(letters.size(), 1u);
        const Topology raster = Raster(letters, *text->GetBBox());

        CSign fused;
        fused.Add(text->Duplicate());
        fused.GetObj(0)->Select();
        fused.CountLayerObjects();
        fused.RefreshBounds(1);
        Weld w(fused, Weld::Union);
        ASSERT_EQ(Weld::Done, w.Click(fused.GetObj(0)));
        ASSERT_EQ(1, fused.GetSize());

        CSign separate;
        for (const Path* letter : letters) {
            auto* o = new CPathObj;
            static_cast<Path&>(o->m_path) = Path(*letter);
            o->RefreshBBox();
            if (separate.GetSize()) o->Select();
            separate.Add(o);
        }
        separate.CountLayerObjects();
        separate.RefreshBounds(1);
        Weld clicks(separate, Weld::Union);
        ASSERT_EQ(Weld::Done, clicks.Click(separate.GetObj(0)));
        ASSERT_EQ(1, separate.GetSize());

        for (CSign* sign : {&fused, &separate}) {
            SCOPED_TRACE(sign == &fused ? "text fused" : "letters welded");
            const Topology ours = Measure(*sign->GetObj(0)->GetPath());
            EXPECT_NEAR(raster.area, ours.area, 0.002 * raster.area);
            EXPECT_EQ(raster.parts, ours.parts);
            EXPECT_EQ(raster.holes, ours.holes);
            welded_ = ours;
        }
    }

    Topology welded_;
};

TEST_F(WeldLetteringTest, OverlappingBoldLettersKeepTheirCounters) {
    auto text = Word("DejaVu Sans Bold", "Hello", -0.12f);
    CTextLine* line = text->GetLine(0);
    // Neighbours overlap: the word is narrower than its letters side by side.
    double widths = 0;
    for (int k = 0; k < line->GetCount(); ++k) {
        const floatBBox& b = line->GetChar(k)->m_path.accBox;
        widths += b.right - b.left;
    }
    EXPECT_LT(text->GetBBox()->right - text->GetBBox()->left, widths);
    // One outline, the counters of e and o its holes.
    Check(text.get());
    EXPECT_EQ(1, welded_.parts);
    EXPECT_EQ(2, welded_.holes);
}

TEST_F(WeldLetteringTest, JoinedScriptLettersBecomeOneOutline) {
    if (!std::filesystem::exists(ScriptFile))
        GTEST_SKIP() << ScriptFile << " (fonts-dancingscript) is missing";
    auto text = Word("Dancing Script", "signdesk", 0);
    Check(text.get());
}

// "FRESH BREAD" at 80 mm, its letters closed up by 4 mm and then by 2 mm, fused by the weld:
// filled at about the view's zoom, whole and in two bands cut through the counters as the
// view paints, every counter stays open.
TEST_F(WeldLetteringTest, WeldedWordPaintsItsCountersWholeAndInBands) {
    const float size = 80;
    LetteringSettings settings;
    settings.DefaultFont = "DejaVu Sans Bold";
    settings.Style.size = size;
    settings.Style.charSpacing = -4 / size;
    std::unique_ptr<CTextObj> text(new CTextObj(0, 0, nullptr, 0, 0));
    CTextLine* line = text->GetLine(0);
    CFontCache cache;
    for (const char* c = "FRESH BREAD"; *c; ++c)
        line->m_children.Add(
            MakeCharacter(std::uint16_t(*c), nullptr, text.get(), line, cache, settings));
    text->LayoutText(0);
    for (int k = 0; k < line->GetCount(); ++k)
        line->GetChar(k)->m_style.charSpacing = -2 / size;
    text->LayoutText(0);
    text->RefreshBBox();

    CSign sign;
    sign.Add(text->Duplicate());
    sign.GetObj(0)->Select();
    sign.CountLayerObjects();
    sign.RefreshBounds(1);
    Weld weld(sign, Weld::Union);
    ASSERT_EQ(Weld::Done, weld.Click(sign.GetObj(0)));
    ASSERT_EQ(1, sign.GetSize());
    Path& path = *sign.GetObj(0)->GetPath();
    path.RefreshBBoxes();

    // 1.2 pixels a millimetre, y down, a margin of 10 pixels.
    const float scale = 1.2f;
    const floatBBox box = path.ctrlBox;
    const int width = int((box.right - box.left) * scale) + 20;
    const int height = int((box.top - box.bottom) * scale) + 20;
    floatTMatrix m;
    m.BoxTransformation(box.left, box.top, box.right, box.bottom, 10, 10,
                        10 + (box.right - box.left) * scale, 10 + (box.top - box.bottom) * scale);
    // A point inside each counter: the middle of its box where that lies inside it.
    std::vector<POINT> counters;
    for (SubPath& sp : path.subPaths) {
        if (!sp.IsHole()) continue;
        floatPoint c((sp.ctrlBox.left + sp.ctrlBox.right) / 2,
                     (sp.ctrlBox.top + sp.ctrlBox.bottom) / 2);
        if (sp.IsInside(c, 0) != 1) continue;
        m.Transform(c.x, c.y);
        counters.push_back(POINT{LONG(std::lround(c.x)), LONG(std::lround(c.y))});
    }
    // R, B (two), R, A, D at least.
    ASSERT_GE(counters.size(), 6u);
    const LONG split = counters.front().y;

    auto paint = [&](int top, int bottom) {
        auto canvas = std::make_unique<DibCanvas>(width, bottom - top);
        canvas->Clear();
        canvas->dc.SetViewportOrg(0, -top);
        CBrush ink(RGB(0, 0, 0));
        CBrush* old = canvas->dc.SelectObject(&ink);
        EXPECT_EQ(1, ::Paint(&canvas->dc, m, path, PP_FILL));
        canvas->dc.SelectObject(old);
        return canvas;
    };
    struct Band {
        int top, bottom;
    };
    for (const std::vector<Band>& bands :
         {std::vector<Band>{{0, height}},
          std::vector<Band>{{0, int(split)}, {int(split), height}}}) {
        SCOPED_TRACE(bands.size() == 1 ? "whole" : "in bands");
        for (const Band& b : bands) {
            const SdGdiImage image = paint(b.top, b.bottom)->Read();
            for (const POINT& c : counters) {
                if (c.y >= b.top && c.y < b.bottom) {
                    EXPECT_EQ(RGB(255, 255, 255), image.at(int(c.x), int(c.y - b.top)))
                        << "counter at " << c.x << "," << c.y;
                }
            }
            // The stems are ink: the left edge of the F, a few pixels in.
            const int y = height / 2;
            if (y >= b.top && y < b.bottom) {
                floatPoint f(box.left, 0);
                m.Transform(f.x, f.y);
                EXPECT_EQ(RGB(0, 0, 0), image.at(int(f.x) + 4, y - b.top));
            }
        }
    }
}

// Lines of overlapping bold letters, 0.8 of the size apart so that the lines overlap too:
// `count` letters in all.
std::vector<Path> Block(WeldLetteringTest& test, int count);

// The letters are united pairwise in a balanced tree: each member goes through a few merges,
// where merging them one by one into the growing outline took each through every merge after
// it (quadratic: 630 letters took about 100 times the work of 63).
TEST_F(WeldLetteringTest, ManyLettersAtOnceAsTheLetterByLetterMergeAndInNearLinearWork) {
    struct Work {
        std::uint64_t members, halvings;
    };
    auto weld = [](const std::vector<Path>& letters, Work& work) {
        CSign sign;
        for (const Path& letter : letters) {
            auto* o = new CPathObj;
            static_cast<Path&>(o->m_path) = Path(letter);
            o->RefreshBBox();
            if (sign.GetSize()) o->Select();
            sign.Add(o);
        }
        sign.CountLayerObjects();
        sign.RefreshBounds(1);
        Weld w(sign, Weld::Union);
        const Work before{CombinedMembers(), CubicHalvings()};
        EXPECT_EQ(Weld::Done, w.Click(sign.GetObj(0)));
        work = {CombinedMembers() - before.members, CubicHalvings() - before.halvings};
        return Measure(*sign.GetObj(0)->GetPath());
    };
    const std::vector<Path> few = Block(*this, 63), many = Block(*this, 630);
    ASSERT_EQ(630u, many.size());
    Work small{}, large{};
    weld(few, small);
    const Topology ours = weld(many, large);

    Path merged;
    for (const Path& letter : many) {
        Path copy(letter);
        MergePaths(copy, merged);
    }
    const Topology reference = Measure(merged);
    EXPECT_NEAR(reference.area, ours.area, 1e-4 * reference.area);
    EXPECT_EQ(reference.parts, ours.parts);
    EXPECT_EQ(reference.holes, ours.holes);
    // Ten times the letters: about ten times the members merged (13 times: the tree has a level
    // more), and the crossing searches' halvings within a few times that (19 times); one by one
    // both were a hundred times.
    ASSERT_GT(small.members, 0u);
    ASSERT_GT(small.halvings, 0u);
    EXPECT_LT(large.members, 20 * small.members) << small.members << " members for 63 letters";
    EXPECT_LT(large.halvings, 40 * small.halvings) << small.halvings << " halvings for 63 letters";
}

std::vector<Path> Block(WeldLetteringTest& test, int count) {
    static const char* const Line = "WeldingOverlappingLettersAtOnce";
    std::vector<Path> letters;
    for (int line = 0; int(letters.size()) < count; ++line) {
        auto text = test.Word("DejaVu Sans Bold", Line, -0.12f, -24.0f * float(line));
        CTextLine* l = text->GetLine(0);
        for (int k = 0; k < l->GetCount() && int(letters.size()) < count; ++k)
            if (l->GetChar(k)->m_path.subPaths.Filled())
                letters.push_back(Path(l->GetChar(k)->m_path));
    }
    return letters;
}

} // namespace weldletters
