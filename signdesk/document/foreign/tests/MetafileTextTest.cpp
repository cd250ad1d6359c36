// Text of metafiles converted into character outlines: each text record a group of letters in
// the record's face, placed, sized and turned as the record says, compared with the same
// letters set by the lettering library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <content/BitmapDialogIds.h>
#include <mfc/CWinApp.h>
#include <model/CGroupObj.h>
#include <model/CPathObj.h>
#include <testing/DialogDriver.h>
#include <testing/PlatformTest.h>
#include <text/CCharacter.h>
#include <text/CTextLine.h>
#include <text/CTextObj.h>
#include <text/FontCache.h>
#include <text/LetteringSettings.h>
#include <text/TrueTypeFont.h>
#include <win32/FontTesting.h>
#include <win32/gdifont.h>
#include <win32/module.h>
#include <win32/wingdi.h>

#include "foreign/CEMFObj.h"
#include "foreign/CWMFObj.h"
#include "foreign/MetafileToObjects.h"

namespace {

constexpr const char* SansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* SerifFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

class MetafileTextApp : public CWinApp {
public:
    MetafileTextApp() : CWinApp("Metafile Text Test") {}
};

class MetafileTextTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        app = std::make_unique<MetafileTextApp>();
        module = ::LoadLibraryA(SIGNDESK_RES);
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        SdUseFontFiles({SansFile, SerifFile});
    }
    void TearDown() override {
        SdUseSystemFonts();
        AfxSetResourceHandle(previous);
        if (module) ::FreeLibrary(module);
        app.reset();
        PlatformTest::TearDown();
    }
    // The object converted as the user converts it: the precision asked is taken, and the
    // note that the text became outlines is acknowledged.
    std::unique_ptr<CSignObj> Converted(CSignObj& obj) {
        SetDialogScript(IDD_SLIDER_VALUE, [](HWND hwnd) { sdtest::Click(hwnd, IDOK); });
        PushMessageBoxAnswer(IDOK);
        return std::unique_ptr<CSignObj>(obj.ConvertToPaths());
    }
    std::unique_ptr<MetafileTextApp> app;
    HMODULE module = nullptr;
    HINSTANCE previous = nullptr;
};

// The letters' boxes (blanks left out) of the text set by the lettering library in the face,
// along a horizontal baseline, each moved to where the font's advances put it: the lettering
// spaces letters by their outlines, a metafile by the advances, and the letters' shapes,
// sizes and heights on the baseline are the lettering's.
std::vector<floatBBox> LetteringBoxes(const char* face, const char* text) {
    constexpr float Size = 10;
    LetteringSettings settings;
    settings.DefaultFont = face;
    settings.Style.size = Size;
    settings.Style.charSpacing = 0;
    std::unique_ptr<CTextObj> obj(new CTextObj(0, 0, nullptr, 0, 0));
    CTextLine* line = obj->GetLine(0);
    line->m_bAutoKerning = 0;
    line->m_bCustomKerning = 0;
    line->m_nAlign = 0;
    CFontCache cache(FontFolders{});
    for (const char* c = text; *c != '\0'; ++c)
        line->m_children.Add(
            MakeCharacter(std::uint16_t(BYTE(*c)), nullptr, obj.get(), line, cache, settings));
    obj->LayoutText(0, cache);
    TrueTypeFont font;
    font.fontName = face;
    EXPECT_NE(font.Load(), 0) << face;
    std::vector<floatBBox> boxes;
    float pen = 0;
    for (int k = 0; k < line->GetCount(); ++k) {
        const std::uint16_t code = std::uint16_t(BYTE(text[k]));
        CCharacter* ch = line->GetChar(k);
        floatTMatrix m;
        line->GetCharMatrix(k, ch, m, 0);
        float ox = 0, oy = 0;
        m.Transform(ox, oy);
        const float advance = font.GetCharWidth(code) * Size;
        if (text[k] != ' ') {
            ch->RefreshBBox();
            floatBBox b = *ch->GetBBox();
            b.left += pen - ox;
            b.right += pen - ox;
            boxes.push_back(b);
        }
        pen += advance;
    }
    return boxes;
}

// The letters of one text group, turned back by `degrees` (counter-clockwise) first.
std::vector<floatBBox> LetterBoxes(CSignObj* textGroup, double degrees = 0) {
    std::vector<floatBBox> boxes;
    auto* group = dynamic_cast<CGroupObj*>(textGroup);
    if (group == nullptr) return boxes;
    const double a = -degrees * 0.017453292519943295;
    const floatTMatrix back(float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)),
                            float(std::cos(a)), 0, 0);
    for (int i = 0; i < group->m_children.GetSize(); ++i) {
        std::unique_ptr<CSignObj> letter(group->GetChild(i)->Duplicate());
        letter->Transform(back);
        letter->RefreshBBox();
        boxes.push_back(*letter->GetBBox());
    }
    return boxes;
}

// The letters stand as the lettering library sets them, up to one scale and a shift: every
// side of every box, measured from the first box's corner, within 0.5 % of the line.
void ExpectSameSetting(const std::vector<floatBBox>& letters,
                       const std::vector<floatBBox>& lettering, const char* what) {
    ASSERT_EQ(letters.size(), lettering.size()) << what;
    ASSERT_FALSE(letters.empty()) << what;
    const floatBBox& a0 = letters.front();
    const floatBBox& b0 = lettering.front();
    const double span = letters.back().right - a0.left;
    const double s = span / (lettering.back().right - b0.left);
    ASSERT_GT(s, 0) << what;
    const double tolerance = 0.005 * span;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        const floatBBox& a = letters[k];
        const floatBBox& b = lettering[k];
        EXPECT_NEAR(a.left - a0.left, s * (b.left - b0.left), tolerance) << what << " " << k;
        EXPECT_NEAR(a.right - a0.left, s * (b.right - b0.left), tolerance) << what << " " << k;
        EXPECT_NEAR(a.bottom - a0.bottom, s * (b.bottom - b0.bottom), tolerance)
            << what << " " << k;
        EXPECT_NEAR(a.top - a0.bottom, s * (b.top - b0.bottom), tolerance) << what << " " << k;
    }
}

LOGFONTA Font(const char* face, LONG height, LONG escapement) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = 400;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// An enhanced metafile 500 x 300 mm recorded as a program records one: "Tagy " in the sans
// face, 400 units to the em (a negative height), on its baseline at (300, 900); "Mgy" in the
// serif face, 60 units of cell height, turned a quarter to the left, its top-left at
// (1200, 900).
HENHMETAFILE RecordedText(POINT& sansAt) {
    const RECT frame{0, 0, 50000, 30000};
    HDC dc = ::CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
    if (dc == nullptr) return nullptr;
    LOGFONTA sans = Font("DejaVu Sans", -400, 0);
    LOGFONTA serif = Font("DejaVu Serif", 60, 900);
    HFONT a = ::CreateFontIndirectA(&sans), b = ::CreateFontIndirectA(&serif);
    HGDIOBJ old = ::SelectObject(dc, a);
    ::SetTextColor(dc, RGB(200, 0, 0));
    ::SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    sansAt = POINT{300, 900};
    ::TextOutA(dc, sansAt.x, sansAt.y, "Tagy ", 5);
    ::SelectObject(dc, b);
    ::SetTextColor(dc, RGB(0, 0, 200));
    ::SetTextAlign(dc, TA_TOP | TA_LEFT);
    ::TextOutA(dc, 1200, 900, "Mgy", 3);
    ::SelectObject(dc, old);
    ::DeleteObject(a);
    ::DeleteObject(b);
    return ::CloseEnhMetaFile(dc);
}

TEST_F(MetafileTextTest, EnhancedMetafileTextBecomesLettersAsTheLetteringSetsThem) {
    POINT sansAt{};
    HENHMETAFILE h = RecordedText(sansAt);
    ASSERT_NE(h, nullptr);
    ENHMETAHEADER header{};
    ASSERT_NE(::GetEnhMetaFileHeader(h, sizeof header, &header), 0u);
    CEMFObj emf(h);
    const floatBBox clip = emf.m_bbClip;
    SdClearMessageBoxes();
    std::unique_ptr<CSignObj> made = Converted(emf);
    ASSERT_NE(made, nullptr);
    // The conversion says once that text was in the picture.
    EXPECT_EQ(MessageBoxLog().size(), 1u);
    auto* group = dynamic_cast<CGroupObj*>(made.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_children.GetSize(), 2);
    auto* sans = dynamic_cast<CGroupObj*>(group->GetChild(0));
    auto* serif = dynamic_cast<CGroupObj*>(group->GetChild(1));
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(serif, nullptr);
    // Four letters of five characters (the blank has none), three of three; each a filled
    // outline in the text's colour.
    EXPECT_EQ(sans->m_children.GetSize(), 4);
    EXPECT_EQ(serif->m_children.GetSize(), 3);
    for (CGroupObj* g : {sans, serif})
        for (int i = 0; i < g->m_children.GetSize(); ++i) {
            auto* letter = dynamic_cast<CPathObj*>(g->GetChild(i));
            ASSERT_NE(letter, nullptr);
            EXPECT_EQ(letter->GetColor(), g == sans ? RGB(200, 0, 0) : RGB(0, 0, 200));
            EXPECT_EQ(letter->m_clrOutline, NO_COLOR);
        }

    ExpectSameSetting(LetterBoxes(sans), LetteringBoxes("DejaVu Sans Book", "Tagy "), "sans");
    // Turned back a quarter to the right, the serif letters stand as set; a mirror would put
    // the descenders of g and y on the wrong side.
    ExpectSameSetting(LetterBoxes(serif, 90), LetteringBoxes("DejaVu Serif Book", "Mgy"), "serif");

    // In place: T stands on the record's baseline and starts at its reference point (the
    // picture's frame in device units is the object's clip box). Its em is 400 units: the
    // T is as high as the face's capitals at that size.
    const double perUnitX =
        (clip.right - clip.left) /
        (header.rclFrame.right / 100.0 * header.szlDevice.cx / header.szlMillimeters.cx);
    const double perUnitY =
        (clip.top - clip.bottom) /
        (header.rclFrame.bottom / 100.0 * header.szlDevice.cy / header.szlMillimeters.cy);
    const floatBBox t = LetterBoxes(sans).front();
    EXPECT_NEAR(t.bottom, clip.top - sansAt.y * perUnitY, 0.01 * 400 * perUnitY);
    EXPECT_NEAR(t.left, clip.left + sansAt.x * perUnitX, 0.05 * 400 * perUnitX);
    EXPECT_NEAR(t.top - t.bottom, 0.729 * 400 * perUnitY, 0.02 * 400 * perUnitY);
    // The turned text runs upwards from its reference point.
    const std::vector<floatBBox> up = LetterBoxes(serif);
    EXPECT_LT(up[0].bottom, up[1].bottom);
    EXPECT_LT(up[1].bottom, up[2].bottom);
}

// --- a Windows metafile with its own text records ---

using Words = std::vector<int>;
void Record(std::vector<BYTE>& body, unsigned function, const Words& params, unsigned& longest) {
    const unsigned words = 3 + unsigned(params.size());
    longest = std::max(longest, words);
    for (int i = 0; i < 4; ++i)
        body.push_back(BYTE(words >> (8 * i)));
    body.push_back(BYTE(function));
    body.push_back(BYTE(function >> 8));
    for (int p : params) {
        body.push_back(BYTE(p));
        body.push_back(BYTE(unsigned(p) >> 8));
    }
}
// The text as 16-bit words, padded to whole words.
Words TextWords(const std::string& text) {
    Words w;
    for (std::size_t i = 0; i < text.size(); i += 2)
        w.push_back(BYTE(text[i]) | (i + 1 < text.size() ? BYTE(text[i + 1]) << 8 : 0));
    return w;
}
Words FontRecord(const char* face, int height, int escapement) {
    Words w = {height, 0, escapement, escapement, 400, 0, 0, 0, 0};
    std::string name(face);
    name.push_back('\0');
    const Words f = TextWords(name);
    w.insert(w.end(), f.begin(), f.end());
    return w;
}
Words TextOutRecord(const std::string& text, int x, int y) {
    Words w = {int(text.size())};
    const Words t = TextWords(text);
    w.insert(w.end(), t.begin(), t.end());
    w.push_back(y);
    w.push_back(x);
    return w;
}

// 6000 x 3000 units over 60 x 30 mm: "Tagy" in the sans face 800 units to the em on its
// baseline, and "Mgy" in the serif face 600 units of cell height turned a quarter to the left.
HMETAFILE WindowsText() {
    std::vector<BYTE> body;
    unsigned longest = 3;
    Record(body, 0x020B, {0, 0}, longest);       // window origin
    Record(body, 0x020C, {3000, 6000}, longest); // window extent (y, x)
    Record(body, 0x02FB, FontRecord("DejaVu Sans", -800, 0), longest);
    Record(body, 0x02FB, FontRecord("DejaVu Serif", 600, 900), longest);
    Record(body, 0x012D, {0}, longest);
    Record(body, 0x012E, {TA_BASELINE}, longest);
    Record(body, 0x0209, {0x0000C8, 0}, longest); // text colour
    Record(body, 0x0521, TextOutRecord("Tagy", 500, 2000), longest);
    Record(body, 0x012D, {1}, longest);
    Record(body, 0x012E, {TA_TOP}, longest);
    Record(body, 0x0521, TextOutRecord("Mgy", 4000, 2500), longest);
    Record(body, 0, {}, longest); // end
    std::vector<BYTE> b;
    auto u16 = [&](unsigned v) {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
    };
    u16(1);
    u16(9);
    u16(0x300);
    const std::uint32_t size = std::uint32_t(9 + body.size() / 2);
    u16(size & 0xFFFF);
    u16(size >> 16);
    u16(2); // objects
    u16(longest & 0xFFFF);
    u16(longest >> 16);
    u16(0);
    b.insert(b.end(), body.begin(), body.end());
    return ::SetMetaFileBitsEx(UINT(b.size()), b.data());
}

TEST_F(MetafileTextTest, WindowsMetafileTextBecomesLettersAsTheLetteringSetsThem) {
    HMETAFILE h = WindowsText();
    ASSERT_NE(h, nullptr);
    CWMFObj wmf(h, 60, 30);
    std::unique_ptr<CSignObj> made = Converted(wmf);
    ASSERT_NE(made, nullptr);
    auto* group = dynamic_cast<CGroupObj*>(made.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->m_children.GetSize(), 2);
    auto* sans = dynamic_cast<CGroupObj*>(group->GetChild(0));
    auto* serif = dynamic_cast<CGroupObj*>(group->GetChild(1));
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(sans->m_children.GetSize(), 4);
    EXPECT_EQ(serif->m_children.GetSize(), 3);
    EXPECT_EQ(static_cast<CPathObj*>(sans->GetChild(0))->GetColor(), RGB(200, 0, 0));
    ExpectSameSetting(LetterBoxes(sans), LetteringBoxes("DejaVu Sans Book", "Tagy"), "sans");
    ExpectSameSetting(LetterBoxes(serif, 90), LetteringBoxes("DejaVu Serif Book", "Mgy"), "serif");
    // 100 units a millimetre: the baseline 20 mm below the top, T 8 mm to the em.
    const floatBBox t = LetterBoxes(sans).front();
    EXPECT_NEAR(t.bottom, 30 - 20, 0.1);
    EXPECT_NEAR(t.left, 5, 0.4);
    EXPECT_NEAR(t.top - t.bottom, 0.729 * 8, 0.15);
}

} // namespace
