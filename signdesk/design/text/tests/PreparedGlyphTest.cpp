// Glyphs kept between layouts: every character of a line, laid out and converted again, from
// kept glyphs, in another text, and after its outline was changed behind the layout's back,
// matches what a layout with nothing kept makes, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../src/PreparedGlyphs.h"
#include "TextTestSupport.h"
#include "model/CGroupObj.h"
#include "model/CPathObj.h"
#include "text/CCharacter.h"
#include "text/CTextLine.h"
#include "text/CTextObj.h"

namespace {

template <class T> void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void PutBox(std::string& out, const floatBBox& b) {
    Put(out, b.left);
    Put(out, b.top);
    Put(out, b.right);
    Put(out, b.bottom);
}

// Every stored number of the finished sub-paths and the path's boxes.
std::string Bytes(const Path& p) {
    std::string out;
    Put(out, p.accuracy);
    PutBox(out, p.ctrlBox);
    PutBox(out, p.accBox);
    for (const SubPath& sp : p.subPaths) {
        Put(out, sp.state);
        Put(out, sp.depth);
        Put(out, sp.rotation);
        Put(out, sp.accuracy);
        PutBox(out, sp.ctrlBox);
        PutBox(out, sp.accBox);
        for (const PathMember& pm : sp.members) {
            Put(out, pm.flags);
            for (const floatPoint* q : {&pm.start, &pm.ctrl1, &pm.ctrl2, &pm.end}) {
                Put(out, q->x);
                Put(out, q->y);
            }
        }
        out += '|';
    }
    return out;
}

void Collect(CSignObj* obj, std::vector<std::string>& out) {
    if (obj == nullptr) return;
    if (auto* group = dynamic_cast<CGroupObj*>(obj)) {
        for (int i = 0; i < group->m_children.GetSize(); ++i)
            Collect(static_cast<CSignObj*>(group->m_children[i]), out);
        return;
    }
    out.push_back(Bytes(static_cast<CPathObj*>(obj)->m_path));
}

// The characters' outlines, widths and stamps, then the converted paths.
std::vector<std::string> Outlines(CTextObj& text) {
    std::vector<std::string> out;
    for (int i = 0; i < text.GetLineCount(); ++i) {
        CTextLine* line = text.GetLine(i);
        for (int k = 0; k < line->GetCount(); ++k) {
            CCharacter* ch = line->GetChar(k);
            std::string s = Bytes(ch->m_path);
            Put(s, ch->m_fWidth);
            Put(s, ch->m_fBottom);
            Put(s, ch->m_fTop);
            Put(s, ch->m_nStamp);
            out.push_back(s);
        }
    }
    std::unique_ptr<CSignObj> paths(text.ConvertToPaths());
    Collect(paths.get(), out);
    return out;
}

std::unique_ptr<CTextObj> Line(const char* face, const char* chars, std::uint32_t slant) {
    auto text = std::make_unique<CTextObj>();
    text->m_fontNames.Add(face);
    for (int n = 0; n < 2; ++n) {
        auto* line = new CTextLine(0, 0, nullptr, 0, 0);
        line->m_bAutoKerning = 0;
        for (const char* c = chars; *c != 0; ++c) {
            auto* ch = new CCharacter;
            ch->m_nCode = std::uint16_t(std::uint8_t(*c));
            ch->m_style.size = 12.5f;
            ch->m_style.slant = slant;
            line->m_children.Add(ch);
        }
        text->m_children.Add(line);
    }
    return text;
}

class PreparedGlyphTest : public TextTest {};

TEST_F(PreparedGlyphTest, KeptGlyphsGiveTheOutlinesOfAFreshLayout) {
    const char* const chars = "Signs & Lettering: AVENUE Waq 0123 {x} ";
    struct Case {
        const char* face;
        std::uint32_t slant;
    };
    for (Case c : {Case{"DejaVu Sans Book", 0}, Case{"Nimbus Sans", 0},
                   Case{"DejaVu Sans Book", 1}}) {
        SCOPED_TRACE(std::string(c.face) + (c.slant ? " vertical" : ""));
        PreparedGlyphs::ForgetAll();
        auto fresh = Line(c.face, chars, c.slant);
        fresh->LayoutText(0);
        const std::vector<std::string> expected = Outlines(*fresh);
        ASSERT_GT(expected.size(), 2 * std::strlen(chars));

        // The same text again: nothing changed, nothing rebuilt.
        fresh->LayoutText(0);
        EXPECT_EQ(expected, Outlines(*fresh));
        EXPECT_EQ(expected, Outlines(*fresh));

        // Another text of the same characters takes the kept glyphs.
        auto second = Line(c.face, chars, c.slant);
        second->LayoutText(0);
        EXPECT_EQ(expected, Outlines(*second));

        // An outline moved outside the layout is placed again.
        floatTMatrix shift;
        shift.Translate(3, 4);
        second->GetLine(0)->GetChar(0)->m_path.Transform(shift);
        second->GetLine(1)->GetChar(2)->Transform(shift);
        second->LayoutText(0);
        EXPECT_EQ(expected, Outlines(*second));

        // A character changed to another code takes that glyph.
        second->GetLine(0)->GetChar(1)->m_nCode = 'Q';
        second->LayoutText(0);
        std::vector<std::string> changed = Outlines(*second);
        EXPECT_NE(expected[1], changed[1]);
        second->GetLine(0)->GetChar(1)->m_nCode = std::uint16_t(chars[1]);
        second->LayoutText(0);
        EXPECT_EQ(expected, Outlines(*second));
    }
}

} // namespace
