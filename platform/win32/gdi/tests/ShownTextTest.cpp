// Text as windows show it: a file name in UTF-8 in its letters under every code page, the
// characters of a double-byte code page whole, letters the face lacks borrowed from another
// face, and a word too wide for its line broken between its characters.

#include <string>

#include "GdiFixture.h"
#include "testing/ScopedCodePage.h"
#include "win32/nls.h"
#include "win32/userdraw.h"

namespace shown_text_test {

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);

class ShownTextTest : public ::testing::Test {
protected:
    // The text drawn by DrawText on a fresh canvas with the interface font.
    SdGdiImage Drawn(const std::string& text, UINT format = DT_LEFT | DT_NOPREFIX,
                     RECT rect = RECT{4, 4, 236, 76}) {
        DibCanvas canvas(240, 80);
        canvas.Clear(white);
        SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(canvas.dc, TRANSPARENT);
        SetTextColor(canvas.dc, black);
        DrawTextA(canvas.dc, text.data(), int(text.size()), &rect, format);
        return canvas.Read();
    }
    // The rectangle DT_CALCRECT gives the text in a box `width` wide.
    RECT Measured(const std::string& text, int width, UINT format) {
        DibCanvas canvas(8, 8);
        SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT r{0, 0, width, 0};
        DrawTextA(canvas.dc, text.data(), int(text.size()), &r, format | DT_CALCRECT);
        return r;
    }
};

// The same letters, as a file name in UTF-8 and as text of each code page that has them,
// come out pixel for pixel the same.
TEST_F(ShownTextTest, AFileNameInUtf8ShowsTheLettersOfTheTextInItsCodePage) {
    struct Case {
        UINT codePage;
        const char* ansi;
        const char* utf8;
    } cases[] = {
        {1252, "Caf\xE9.wtp", "Caf\xC3\xA9.wtp"},
        {1250, "\xA3\xF3" "d\x9F.wtp", "\xC5\x81\xC3\xB3" "d\xC5\xBA.wtp"},
        {1251, "\xCC\xEE\xF1\xEA\xE2\xE0", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
        {1253, "\xD9\xEC\xDD\xE3\xE1", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
        {932, "\x83\x4A\x83\x74\x83\x46.wtp", "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7.wtp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        SdGdiImage asText, asName, asNameUnderWestern;
        {
            ScopedCodePage page(c.codePage);
            asText = Drawn(c.ansi);
            asName = Drawn(c.utf8);
        }
        asNameUnderWestern = Drawn(c.utf8);
        EXPECT_GT(countColor(asText, black), 20);
        EXPECT_EQ(asText.pixels, asName.pixels);
        EXPECT_EQ(asText.pixels, asNameUnderWestern.pixels);
    }
}

// Letters the interface face has none of (kana) are drawn from a face that has them, and
// measured as drawn; text of the ANSI code page is read as before, byte by byte.
TEST_F(ShownTextTest, LettersTheFaceLacksAreBorrowedAndMeasuredAsDrawn) {
    const std::string name = "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7";
    const SdGdiImage kana = Drawn(name);
    const SdGdiImage questionMarks = Drawn("???");
    EXPECT_GT(countColor(kana, black), 3 * 15);
    EXPECT_NE(kana.pixels, questionMarks.pixels);
    const RECT r = Measured(name, 400, DT_SINGLELINE);
    // Three full-width letters of a 13-pixel font.
    EXPECT_GE(r.right - r.left, 3 * 9);
    EXPECT_LE(r.right - r.left, 3 * 16);

    // TextOutA reads its bytes in the ANSI code page unless the context is told otherwise.
    DibCanvas canvas(8, 8);
    SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::string lWithStroke = "\xC5\x81";
    SIZE asAnsi{}, asUtf8{}, oneL{};
    GetTextExtentPoint32A(canvas.dc, lWithStroke.data(), 2, &asAnsi);
    EXPECT_EQ(UINT(CP_ACP), SdSetTextCodePage(canvas.dc, CP_UTF8));
    GetTextExtentPoint32A(canvas.dc, lWithStroke.data(), 2, &asUtf8);
    GetTextExtentPoint32A(canvas.dc, "L", 1, &oneL);
    EXPECT_EQ(asUtf8.cx, oneL.cx); // one letter as wide as L
    EXPECT_GT(asAnsi.cx, asUtf8.cx); // two letters: A ring and a control character's box
    EXPECT_EQ(UINT(-1), SdSetTextCodePage(canvas.dc, 1250));
    EXPECT_EQ(UINT(CP_UTF8), SdGetTextCodePage(canvas.dc));
}

// DT_EDITCONTROL breaks a word wider than the rectangle after its last character that fits,
// a double-byte or UTF-8 character whole; without it the word stands alone on its line.
TEST_F(ShownTextTest, AWordWiderThanItsLineIsBrokenBetweenCharacters) {
    const std::string word(60, 'm');
    EXPECT_EQ(Measured(word, 80, DT_WORDBREAK).bottom, 13);
    const RECT broken = Measured(word, 80, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_GE(broken.bottom, 13 * 6);
    EXPECT_LE(broken.right, 80);
    // Long file names in letters of several bytes: broken between letters, so that each
    // line shows what the same text in its code page shows.
    std::string ansi, utf8;
    for (int i = 0; i < 30; ++i) ansi += "\x83\x4A", utf8 += "\xE3\x82\xAB";
    SdGdiImage asText;
    {
        ScopedCodePage japanese(932);
        EXPECT_EQ(Measured(ansi, 90, DT_WORDBREAK | DT_EDITCONTROL).bottom,
                  Measured(utf8, 90, DT_WORDBREAK | DT_EDITCONTROL).bottom);
        asText = Drawn(ansi, DT_WORDBREAK | DT_EDITCONTROL, RECT{4, 4, 94, 76});
    }
    const SdGdiImage asName = Drawn(utf8, DT_WORDBREAK | DT_EDITCONTROL, RECT{4, 4, 94, 76});
    EXPECT_GT(countColor(asText, black), 100);
    EXPECT_EQ(asText.pixels, asName.pixels);
}

} // namespace shown_text_test
