// Lettering recorded member for member (tests/data/identity-lettering.txt): lines of DejaVu
// Sans Bold set left, centred and right, on a straight and on an arc baseline, with mixed
// styles and automatic kerning, the characters' placed outlines after a first and a repeated
// layout, their conversion to paths and the text outline of the dimension labels. Faster ways
// to the same lettering must keep them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "IdentityFixture.h"
#include "TextTestSupport.h"
#include "model/CGroupObj.h"
#include "model/CObjTreeIterator.h"
#include "model/CPathObj.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"
#include "text/LetteringSettings.h"
#include "text/TrueTypeFont.h"

using pathtest::Identity;
using pathtest::IdentityTable;

namespace {

constexpr double Pi = 3.14159265358979323846;
const char* const Sample = "AVENUE Tower, Waterloo: 0123 fifi WAVY";

// A half circle of radius 60 in cubics, the text standing on its outside.
SubPath Arc() {
    Path p;
    const int n = 8;
    const double r = 60, t = Pi / n, h = 4.0 / 3 * std::tan(t / 4) * r;
    p.MoveTo({float(-r), 0});
    for (int i = 0; i < n; ++i) {
        const double u = Pi - i * t, v = u - t;
        p.CurveTo(
            {float(r * std::cos(u) + h * std::sin(u)), float(r * std::sin(u) - h * std::cos(u))},
            {float(r * std::cos(v) - h * std::sin(v)), float(r * std::sin(v) + h * std::cos(v))},
            {float(r * std::cos(v)), float(r * std::sin(v))});
    }
    p.ClosePath();
    SubPath sp(p.subPaths[0]);
    sp.SetAccuracy(0.01f);
    return sp;
}

Identity OfCharacters(CTextObj& text) {
    Identity id;
    for (int i = 0; i < text.GetLineCount(); ++i) {
        CTextLine* line = text.GetLine(i);
        for (int k = 0; k < line->GetCount(); ++k)
            id.Add(line->GetChar(k)->m_path);
    }
    return id;
}

Identity OfConverted(CSignObj* converted) {
    Identity id;
    std::unique_ptr<CSignObj> owned(converted);
    if (!owned) return id;
    if (Path* p = owned->GetPath()) id.Add(*p);
    if (auto* group = dynamic_cast<CGroupObj*>(owned.get())) {
        CObjTreeIterator it(&group->m_children);
        for (it.First(); !it.IsDone(); it.Next())
            if (CSignObj* obj = it.Current())
                if (Path* p = obj->GetPath()) id.Add(*p);
    }
    return id;
}

class LetteringIdentityTest : public TextTest {};

TEST_F(LetteringIdentityTest, LaidOutLetteringKeepsTheRecordedOutlines) {
    ASSERT_EQ(0, FindTrueTypeFace("DejaVu Sans Bold")) << "installed by the setup";
    IdentityTable table(SD_TEST_DATA_DIR "/identity-lettering.txt");
    struct Case {
        const char* name;
        int align;
        bool arc;
        bool mixed; // sizes, italic, baseline shift and aspect vary along the line
        bool autoKerning;
    };
    const Case cases[] = {
        {"left", 0, false, false, false},      {"centred", 1, false, false, false},
        {"right", 2, false, false, false},     {"arc-left", 0, true, false, false},
        {"arc-centred", 1, true, true, false}, {"mixed-right", 2, false, true, false},
        {"kerned", 0, false, false, true},
    };
    const SubPath arc = Arc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LetteringSettings settings;
        settings.DefaultFont = "DejaVu Sans Bold";
        settings.Style.size = 10;
        CTextObj text(0, 0, c.arc ? &arc : nullptr, c.arc ? 20.0f : 0.0f, 0);
        CTextLine* line = text.GetLine(0);
        line->m_nAlign = std::uint8_t(c.align);
        line->m_bAutoKerning = c.autoKerning ? 1 : 0;
        line->m_bCustomKerning = 0;
        CFontCache cache;
        int k = 0;
        for (const char* p = Sample; *p != 0; ++p, ++k) {
            if (c.mixed) {
                settings.Style.size = 6.0f + float(k % 5);
                settings.Style.italicAngle = k % 3 == 0 ? 12.0f : 0.0f;
                settings.Style.baselineShift = k % 4 == 1 ? 0.25f : 0.0f;
                settings.Style.aspect = k % 2 == 0 ? 1.0f : 0.8f;
            }
            line->m_children.Add(MakeCharacter(std::uint16_t(std::uint8_t(*p)), nullptr, &text,
                                               line, cache, settings));
        }
        text.LayoutText(0, cache);
        table.Check(std::string(c.name) + "/layout", OfCharacters(text));
        // Laid out again where it stands: the same outlines.
        text.LayoutText(0, cache);
        table.Check(std::string(c.name) + "/again", OfCharacters(text));
        table.Check(std::string(c.name) + "/paths", OfConverted(text.ConvertToPaths()));
        // Converted once more: from what the text keeps of its conversions.
        for (int again = 0; again < 2; ++again)
            table.Check(std::string(c.name) + "/paths-again", OfConverted(text.ConvertToPaths()));
    }
    // Labels in fonts made for them alone, then in the fonts the program keeps: the same.
    for (bool keep : {false, true}) {
        if (keep) App().KeepFonts();
        for (std::uint8_t merge : {0, 1}) {
            Path out;
            TextToPath(out, "12.5 mm\nAVE", "DejaVu Sans Bold", 4, 1, 0.08f, 0.35f, 0, 1, 1.2f,
                       merge);
            Identity id;
            id.Add(out);
            table.Check(std::string("text-to-path/") + char('0' + merge), id);
        }
    }
}

TEST_F(LetteringIdentityTest, LabelsUseTheKeptFontsOnlyForFontsTheListsKnow) {
    App().KeepFonts();
    CFontCache& kept = *ProgramFontCache();
    Path out;
    TextToPath(out, "12", "DejaVu Sans Bold", 4, 1, 0.08f, 0.35f, 0, 1, 1.2f, 0);
    ASSERT_GE(kept.Find("DejaVu Sans Bold"), 0);
    GeneralFont* font = kept.GetFont(kept.Find("DejaVu Sans Bold"));
    EXPECT_NE(0, out.subPaths.Filled());
    // Another label finds the same font.
    TextToPath(out, "3", "DejaVu Sans Bold", 4, 1, 0.08f, 0.35f, 0, 1, 1.2f, 0);
    EXPECT_EQ(font, kept.GetFont(kept.Find("DejaVu Sans Bold")));
    // A name no list knows is stood in for as in fonts of its own, and not kept: by the
    // default font, as every layout stands in for it.
    Path alone;
    PushMessageBoxAnswer(IDOK); // the user is told of the stand-in once
    TextToPath(alone, "12", "No Such Label Font", 4, 1, 0.08f, 0.35f, 0, 1, 1.2f, 0);
    EXPECT_EQ(-1, kept.Find("No Such Label Font"));
    EXPECT_NE(0, alone.subPaths.Filled());
    Path book;
    TextToPath(book, "12", "DejaVu Sans Book", 4, 1, 0.08f, 0.35f, 0, 1, 1.2f, 0);
    Identity stoodIn, inBook;
    stoodIn.Add(alone);
    inBook.Add(book);
    EXPECT_EQ(inBook.Line(), stoodIn.Line());
    ASSERT_EQ(1u, MessageBoxLog().size());
    EXPECT_NE(std::string::npos, MessageBoxLog()[0].text.find("\"DejaVu Sans Book\""));
}

} // namespace
